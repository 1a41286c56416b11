// A small tmpfs mounted for one test.
#include "tests/support/scopedtmpfs.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

// Each step that fails leaves Error() set and Mounted() false, and the constructor stops there.
// m_path is set only after mkdtemp succeeds, so the destructor never removes a folder it did not
// create.
ScopedTmpfs::ScopedTmpfs(std::size_t bytes, bool readOnly) {
    // mkdtemp replaces the trailing XXXXXX in place, so pattern becomes the name of the folder it
    // created.
    std::string pattern = (std::filesystem::temp_directory_path() / "varnelo-disk-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        m_error = std::string("mkdtemp: ") + std::strerror(errno);
        return;
    }
    m_path = pattern;
    // For bytes 1048576 this gives "size=1048576,mode=0755", which caps the file system at 1 MiB.
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", m_path.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) != 0) {
        m_error = std::string("mount: ") + std::strerror(errno);
        return;
    }
    m_mounted = true;
}

ScopedTmpfs::~ScopedTmpfs() {
    // MNT_DETACH unmounts at once even while files inside are still open, so the rmdir below finds
    // a plain, empty folder.
    if (m_mounted) {
        ::umount2(m_path.c_str(), MNT_DETACH);
    }
    if (!m_path.empty()) {
        ::rmdir(m_path.c_str());
    }
}

long long ScopedTmpfs::FillUp(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return 0;
    }
    const std::vector<char> block(4096, 'f');
    long long written = 0;
    // Writing stops at the first call that writes nothing or fails, such as ENOSPC once the disk
    // is full. A partial write still counts, and the next call then fails. The result is 0 when
    // the file cannot be opened.
    for (;;) {
        const ssize_t got = ::write(fd, block.data(), block.size());
        if (got <= 0) {
            break;
        }
        written += got;
    }
    ::close(fd);
    return written;
}
