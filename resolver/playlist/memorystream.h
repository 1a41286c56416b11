// CMemoryStream: an IStream over a byte buffer it does not own, the feed parser's input.
#pragma once

#include <cstdint>

#include "platform/com/refcountedobject.h"
#include "platform/com/stream.h"

/// Reads a caller's buffer as a stream. Writing is accepted and ignored; everything that
/// would change the size or need storage is E_NOTIMPL. The count starts at 1, so an
/// object on the stack is never deleted by its last Release; one made with new deletes
/// itself when the count reaches 0.
class CMemoryStream final : public CRefCountedObject<IStream, ISequentialStream> {
public:
    CMemoryStream(const void* buffer, std::uint64_t size) noexcept
        : m_pBuffer(static_cast<const std::uint8_t*>(buffer)), m_nSize(buffer ? size : 0) {}

    /// Copies up to count bytes from the position; at the end 0 bytes with S_OK.
    HRESULT Read(void* buffer, ULONG count, ULONG* read) noexcept override;
    /// Writes nothing; reports 0 bytes written and S_OK.
    HRESULT Write(const void* buffer, ULONG count, ULONG* written) noexcept override;
    /// From the start, the position or the end; a position before the start is refused
    /// (STG_E_INVALIDFUNCTION) and leaves the position unchanged.
    HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition) noexcept override;
    HRESULT SetSize(std::uint64_t size) noexcept override;
    HRESULT CopyTo(IStream* target, std::uint64_t count, std::uint64_t* read,
                   std::uint64_t* written) noexcept override;
    HRESULT Commit(std::uint32_t flags) noexcept override;
    HRESULT Revert() noexcept override;
    HRESULT LockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t type) noexcept override;
    HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t type) noexcept override;
    /// The size; every other field zero.
    HRESULT Stat(STATSTG* stat, std::uint32_t flags) noexcept override;
    HRESULT Clone(IStream** copy) noexcept override;

    std::uint64_t Position() const noexcept { return m_nPosition; }

private:
    const std::uint8_t* m_pBuffer;
    std::uint64_t m_nSize;
    std::uint64_t m_nPosition = 0;
};
