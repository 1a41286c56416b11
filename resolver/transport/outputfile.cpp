// The local file a download writes.
#include "resolver/transport/outputfile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// Close flushes the gathered bytes, so a file dropped after a cancel or an error still keeps what
// had arrived; the result of that flush is lost here.
COutputFile::~COutputFile() {
    Close();
}

// Close comes first, so a reused object releases its earlier file. The round trip refuses a name
// that the narrow encoding would change, and an embedded NUL would cut the path short.
bool COutputFile::Create(const WideString& fileName) {
    Close();
    m_pending.reserve(WriteBlockBytes);
    const std::string narrow = WideToNarrow(fileName, CP_ACP);
    if (narrow.empty() || NarrowToWide(narrow, CP_ACP) != fileName || narrow.find('\0') != std::string::npos)
        return false;
    do {
        m_fd = ::open(narrow.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (m_fd < 0 && errno == EINTR);
    return m_fd >= 0;
}

bool COutputFile::Write(const void* data, std::size_t count) {
    if (m_fd < 0)
        return false;
    const auto* bytes = static_cast<const char*>(data);
    // The gathered bytes go out first so that the order holds: with 63 KB pending, a 2 KB write
    // flushes them and then gathers the 2 KB.
    if (m_pending.size() + count > WriteBlockBytes && !Flush())
        return false;
    // A block-sized chunk is written straight through instead of being copied into the buffer.
    if (count >= WriteBlockBytes)
        return WriteThrough(bytes, count);
    m_pending.insert(m_pending.end(), bytes, bytes + count);
    return true;
}

bool COutputFile::Flush() {
    const bool ok = WriteThrough(m_pending.data(), m_pending.size());
    // The buffer is emptied even when the write failed, so those bytes are never retried.
    m_pending.clear();
    return ok;
}

bool COutputFile::WriteThrough(const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(m_fd, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        // A zero-byte write counts as a failure, so the loop cannot spin forever.
        if (written <= 0)
            return false;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

bool COutputFile::Truncate() {
    // Pending bytes of the abandoned pass must not reach the restarted file.
    m_pending.clear();
    return m_fd >= 0 && ::ftruncate(m_fd, 0) == 0 && ::lseek(m_fd, 0, SEEK_SET) == 0;
}

bool COutputFile::Close() {
    if (m_fd < 0)
        return true;
    // What was received so far reaches the file on every way out, also after a cancel.
    const bool flushed = Flush();
    const int result = ::close(m_fd);
    // With the descriptor reset, a later Close or the destructor returns true without closing it
    // again.
    m_fd = -1;
    return flushed && result == 0;
}
