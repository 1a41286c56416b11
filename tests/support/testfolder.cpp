// A temporary folder of a test's own.
#include "tests/support/testfolder.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

TestFolder::TestFolder() {
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/varnelo-test-XXXXXX";
    // When mkdtemp fails, m_path stays empty and no folder exists.
    if (mkdtemp(pattern.data()))
        m_path = pattern;
}

TestFolder::~TestFolder() {
    std::error_code ignored;
    // The empty check keeps a failed constructor from removing anything. Removal errors are
    // ignored.
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ignored);
}
