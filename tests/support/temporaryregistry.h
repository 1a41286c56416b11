// A registry database in a fresh temporary folder, for tests that register or store things.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "tests/support/scopedenvironment.h"

class TemporaryRegistry {
public:
    /// Points VARNELO_REGISTRY at a new database; the registry uses it from its next call.
    TemporaryRegistry() {
        std::string pattern = (std::filesystem::temp_directory_path() / "varnelo-registry-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::filesystem::filesystem_error("cannot make a temporary folder", pattern,
                                                    std::error_code(errno, std::generic_category()));
        m_folder = pattern;
        m_database = (m_folder / "registry.db").string();
        m_registryVariable.Set(m_database.c_str());
    }
    /// Restores the variable as it was and removes the folder.
    ~TemporaryRegistry() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    TemporaryRegistry(const TemporaryRegistry&) = delete;
    TemporaryRegistry& operator=(const TemporaryRegistry&) = delete;

    const std::string& Database() const { return m_database; }
    const std::filesystem::path& Folder() const { return m_folder; }

private:
    ScopedEnvironment m_registryVariable{"VARNELO_REGISTRY"};
    std::filesystem::path m_folder;
    std::string m_database;
};
