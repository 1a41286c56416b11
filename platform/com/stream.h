// ISequentialStream and IStream: byte streams that readers such as the feed parser pull from.
#pragma once

#include <cstdint>

#include "platform/com/unknown.h"

// Origins for Seek: move is counted from the start, from the current position, or from the end.
inline constexpr std::uint32_t STREAM_SEEK_SET = 0;
inline constexpr std::uint32_t STREAM_SEEK_CUR = 1;
inline constexpr std::uint32_t STREAM_SEEK_END = 2;

// Stat fills only the stream's total size in bytes.
struct STATSTG {
    std::uint64_t cbSize;
};

struct ISequentialStream : IUnknown {
    static constexpr IID iid = MakeGuid("0C733A30-2A1C-11CE-ADE5-00AA0044773D");
    /// Reads up to count bytes; *read receives how many. S_FALSE when fewer than asked.
    virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) noexcept = 0;
    virtual HRESULT Write(const void* buffer, ULONG count, ULONG* written) noexcept = 0;
};

// Adds seeking, sizing, copying and cloning to sequential reads and writes; since it derives from
// ISequentialStream, the same pointer serves both interfaces.
struct IStream : ISequentialStream {
    static constexpr IID iid = MakeGuid("0000000C-0000-0000-C000-000000000046");
    // move may be negative; newPosition receives the resulting position.
    virtual HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition) noexcept = 0;
    virtual HRESULT SetSize(std::uint64_t size) noexcept = 0;
    virtual HRESULT CopyTo(IStream* target, std::uint64_t count, std::uint64_t* read,
                           std::uint64_t* written) noexcept = 0;
    virtual HRESULT Commit(std::uint32_t flags) noexcept = 0;
    virtual HRESULT Revert() noexcept = 0;
    virtual HRESULT LockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t type) noexcept = 0;
    virtual HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t type) noexcept = 0;
    virtual HRESULT Stat(STATSTG* stat, std::uint32_t flags) noexcept = 0;
    // Clone gives a new stream over the same bytes with its own seek position.
    virtual HRESULT Clone(IStream** copy) noexcept = 0;
};
