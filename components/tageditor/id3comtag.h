// CID3ComTag: the tag editor's COM object, IID3ComTag over the tag engine.
#pragma once

#include <atomic>

#include "components/common/componentmodule.h"
#include "platform/com/dispatchimpl.h"
#include "components/tageditor/tagdocument.h"
#include "interfaces/tageditorinterface.h"

class CID3ComTag final : public CDispatchImpl<CID3ComTag, IID3ComTag> {
public:
    /// The class factory's creation function.
    static HRESULT CreateInstance(REFIID riid, void** ppv) noexcept;
    static const InterfaceDescription& Description();

    HRESULT QueryInterface(REFIID riid, void** ppv) noexcept override;
    ULONG AddRef() noexcept override;
    ULONG Release() noexcept override;

    HRESULT Link(BSTR path) noexcept override;
    HRESULT get_Track(LONG* value) noexcept override;
    HRESULT set_Track(LONG value) noexcept override;
    HRESULT get_Genre(LONG* value) noexcept override;
    HRESULT set_Genre(LONG value) noexcept override;
    HRESULT get_Year(BSTR* text) noexcept override;
    HRESULT set_Year(BSTR text) noexcept override;
    HRESULT get_Title(BSTR* text) noexcept override;
    HRESULT set_Title(BSTR text) noexcept override;
    HRESULT get_Artist(BSTR* text) noexcept override;
    HRESULT set_Artist(BSTR text) noexcept override;
    HRESULT get_Album(BSTR* text) noexcept override;
    HRESULT set_Album(BSTR text) noexcept override;
    HRESULT get_Comment(BSTR* text) noexcept override;
    HRESULT set_Comment(BSTR text) noexcept override;
    HRESULT FindFrameINT32(LONG frameType, LONG fieldType, LONG value, VARIANT_BOOL create,
                           IID3ComFrame** frame) noexcept override;
    HRESULT SaveV1Tag() noexcept override;
    HRESULT SaveV2Tag() noexcept override;

private:
    CID3ComTag() = default;
    ~CID3ComTag() = default;
    HRESULT GetText(TagText field, BSTR* text) noexcept;
    HRESULT SetText(TagText field, BSTR text) noexcept;

    CModuleLockHolder m_moduleLock;
    std::atomic<ULONG> m_references{1};
    CTagDocument m_document;
};
