// CMemoryStream: reading a borrowed buffer through IStream.
#include "resolver/playlist/memorystream.h"

#include <cstring>

HRESULT CMemoryStream::Read(void* buffer, ULONG count, ULONG* read) noexcept {
    // A null buffer is allowed only when no bytes are asked for.
    if (!buffer && count > 0)
        return STG_E_INVALIDPOINTER;
    // A position moved past the end by Seek reads as the end.
    const std::uint64_t left = m_nPosition < m_nSize ? m_nSize - m_nPosition : 0;
    // This keeps the copy within both the request and what is left, so the cast cannot truncate;
    // for example, with size 100, position 90 and count 50, 10 bytes are read and the position
    // becomes 100, and the next Read gives 0.
    const ULONG n = left < count ? static_cast<ULONG>(left) : count;
    if (n > 0) {
        std::memcpy(buffer, m_pBuffer + m_nPosition, n);
        m_nPosition += n;
    }
    if (read)
        *read = n;
    return S_OK;
}

HRESULT CMemoryStream::Write(const void*, ULONG, ULONG* written) noexcept {
    if (written)
        *written = 0;
    return S_OK;
}

HRESULT CMemoryStream::Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* newPosition) noexcept {
    std::int64_t base = 0;
    switch (origin) {
    case STREAM_SEEK_SET:
        base = 0;
        break;
    case STREAM_SEEK_CUR:
        base = static_cast<std::int64_t>(m_nPosition);
        break;
    case STREAM_SEEK_END:
        base = static_cast<std::int64_t>(m_nSize);
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    std::int64_t target = 0;
    // A position past the end is allowed and only reads as the end; for example, with size 100,
    // Seek(-10, END) gives 90, while Seek(-200, CUR) from 90 is refused.
    if (__builtin_add_overflow(base, move, &target) || target < 0)
        return STG_E_INVALIDFUNCTION;
    m_nPosition = static_cast<std::uint64_t>(target);
    if (newPosition)
        *newPosition = m_nPosition;
    return S_OK;
}

HRESULT CMemoryStream::SetSize(std::uint64_t) noexcept {
    return E_NOTIMPL;
}

HRESULT CMemoryStream::CopyTo(IStream*, std::uint64_t, std::uint64_t*, std::uint64_t*) noexcept {
    return E_NOTIMPL;
}

HRESULT CMemoryStream::Commit(std::uint32_t) noexcept {
    return E_NOTIMPL;
}

HRESULT CMemoryStream::Revert() noexcept {
    return E_NOTIMPL;
}

HRESULT CMemoryStream::LockRegion(std::uint64_t, std::uint64_t, std::uint32_t) noexcept {
    return E_NOTIMPL;
}

HRESULT CMemoryStream::UnlockRegion(std::uint64_t, std::uint64_t, std::uint32_t) noexcept {
    return E_NOTIMPL;
}

HRESULT CMemoryStream::Stat(STATSTG* stat, std::uint32_t) noexcept {
    if (!stat)
        return STG_E_INVALIDPOINTER;
    *stat = STATSTG{};
    stat->cbSize = m_nSize;
    return S_OK;
}

HRESULT CMemoryStream::Clone(IStream** copy) noexcept {
    // The out pointer is cleared even on E_NOTIMPL, so a caller never finds an unset value there.
    if (copy)
        *copy = nullptr;
    return E_NOTIMPL;
}
