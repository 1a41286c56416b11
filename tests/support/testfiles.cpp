// Small file helpers of the tests.
#include "tests/support/testfiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

// Reads in binary mode so the bytes come back unchanged. A file that cannot be opened leaves the
// stream failed, and the iterator range is then empty.
std::string FileContents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Any existing content is truncated. The result tests the stream after flush, so a failed open or
// a failed write also turns into false.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

long long FileSize(const std::string& path) {
    struct stat info {};
    // Gives -1 whenever stat fails, which includes the file being missing.
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// Gives false for a missing or empty file and leaves it untouched. The new length is size times
// fraction, cut toward zero: 1000 bytes at 0.5 become 500.
bool TruncateFile(const std::string& path, double fraction) {
    const long long size = FileSize(path);
    return size > 0 &&
           ::truncate(path.c_str(), static_cast<off_t>(static_cast<double>(size) * fraction)) == 0;
}
