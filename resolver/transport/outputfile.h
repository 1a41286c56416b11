// The local file a download writes: created empty, written in blocks, truncated to restart.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/text/text.h"

class COutputFile {
public:
    COutputFile() = default;
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    /// Creates the file, replacing an existing one. The name is converted to the file
    /// system's narrow encoding; a name that encoding cannot carry exactly is refused
    /// rather than written under another name.
    bool Create(const WideString& fileName);
    /// Writes all `count` bytes; false when the file system takes fewer. Bytes are
    /// gathered into blocks of WriteBlockBytes first (a download hands over 1 KB at a time),
    /// so a failure may show at a later Write or at Close.
    bool Write(const void* data, std::size_t count);
    /// Empties the file (also of bytes not yet written) and moves the write position back to its start.
    bool Truncate();
    /// Closes the file; false when the last writes could not be completed.
    bool Close();

    static constexpr std::size_t WriteBlockBytes = 64 * 1024;

private:
    bool Flush();
    bool WriteThrough(const char* bytes, std::size_t count);

    int m_fd = -1;
    std::vector<char> m_pending;
};
