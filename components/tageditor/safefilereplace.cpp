// Copy, edit, flush and rename: the file is either the old one or the new one.
#include "components/tageditor/safefilereplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

std::string SystemError(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool CopyContents(int from, int to) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(got)))
            return false;
    }
}

bool SyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool ReplaceFileSafely(const std::string& path,
                       const std::function<bool(const std::string& copyPath, std::string& error)>& edit,
                       const std::function<bool(const std::string& original, const std::string& copy,
                                                std::string& error)>& check,
                       std::string& error) {
    const int source = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        error = SystemError(path, errno);
        return false;
    }
    struct stat info {};
    if (::fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = path + ": not a regular file";
        ::close(source);
        return false;
    }

    // A hidden name in the same folder, so the final rename never crosses file systems; of
    // a fixed length, so a file whose name is already as long as the file system allows
    // can be tagged as well.
    std::string copyPath = FolderOf(path) + "/.tagsave-XXXXXX";
    const int copy = ::mkstemp(copyPath.data());
    if (copy < 0) {
        error = SystemError(FolderOf(path), errno);
        ::close(source);
        return false;
    }
    bool ok = CopyContents(source, copy);
    if (!ok)
        error = SystemError(path + ": copying failed", errno);
    ::close(source);
    if (ok && ::fchmod(copy, info.st_mode & 07777) != 0) {
        error = SystemError(copyPath, errno);
        ok = false;
    }
    if (::close(copy) != 0 && ok) {
        error = SystemError(copyPath, errno);
        ok = false;
    }

    try {
        ok = ok && edit(copyPath, error);
        ok = ok && check(path, copyPath, error);
    } catch (...) {
        error = path + ": the change could not be made (out of memory)";
        ok = false;
    }
    // Delayed write errors (a full disk) surface here at the latest.
    if (ok && !SyncFile(copyPath)) {
        error = SystemError(copyPath + ": flushing failed", errno);
        ok = false;
    }
    if (ok && ::rename(copyPath.c_str(), path.c_str()) != 0) {
        error = SystemError(path + ": replacing failed", errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(copyPath.c_str());
        return false;
    }
    SyncFile(FolderOf(path)); // make the rename itself durable; the file is already right
    return true;
}
