// CID3ComTag: the tag editor's COM object, IID3ComTag over the tag engine.
#pragma once

#include "components/tageditor/tagdocument.h"
#include "interfaces/tageditorinterface.h"
#include "platform/com/componentmodule.h"
#include "platform/com/dispatchimpl.h"
#include "platform/com/refcountedobject.h"

// Holds one CTagDocument: property puts change only its memory, and SaveV1Tag or SaveV2Tag write
// it to the linked file. Picture frames handed out by FindFrameINT32 share their pictures with the
// document, so their edits are saved too.
class CID3ComTag final : public CRefCountedObject<CDispatchImpl<CID3ComTag, IID3ComTag>, IDispatch> {
public:
    /// Made by the class factory, linked to no file.
    CID3ComTag() = default;
    static const InterfaceDescription& Description();

    // Rereads the tags of path; the document is cleared first, so unsaved changes are dropped and
    // a failed Link leaves no file linked.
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
    HRESULT get_TrackCount(LONG* value) noexcept override;
    HRESULT set_TrackCount(LONG value) noexcept override;
    HRESULT get_UserText(BSTR description, BSTR* text) noexcept override;
    HRESULT set_UserText(BSTR description, BSTR text) noexcept override;

private:
    ~CID3ComTag() override = default;
    // Shared by the five text properties, each passing its TagText value.
    HRESULT GetText(TagText field, BSTR* text) noexcept;
    HRESULT SetText(TagText field, BSTR text) noexcept;

    CModuleLock m_moduleLock;
    // Owns the tag values, their changed flags and the linked path.
    CTagDocument m_document;
};
