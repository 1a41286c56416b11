// The tag object: argument checks and result codes around the tag engine.
#include "components/tageditor/id3comtag.h"

#include <new>

#include "components/tageditor/id3comframe.h"
#include "components/tageditor/tagtypelibrary.h"
#include "platform/text/text.h"

namespace {

// Maps the engine's status to the interface's error codes; a status outside the listed cases
// yields E_FAIL.
HRESULT ToHResult(const TagResult& result) {
    switch (result.status) {
    case TagStatus::Ok:
        return S_OK;
    case TagStatus::NotLinked:
        return ID3_E_NOTLINKED;
    case TagStatus::CannotRead:
        return ID3_E_CANNOTREAD;
    case TagStatus::NotMpeg:
        return ID3_E_NOTMPEG;
    case TagStatus::SaveFailed:
        return ID3_E_SAVEFAILED;
    }
    return E_FAIL;
}

} // namespace

const InterfaceDescription& CID3ComTag::Description() {
    return ID3ComTagDescription();
}

// The BSTR is converted to UTF-8 before the engine sees it. A bad_alloc becomes E_OUTOFMEMORY and
// any other exception ID3_E_CANNOTREAD.
HRESULT CID3ComTag::Link(BSTR path) noexcept {
    try {
        // File names are UTF-8 on this file system.
        return ToHResult(m_document.Link(WideToUtf8(BstrView(path))));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return ID3_E_CANNOTREAD;
    }
}

HRESULT CID3ComTag::get_Track(LONG* value) noexcept {
    if (!value)
        return E_POINTER;
    *value = m_document.Track();
    return S_OK;
}

HRESULT CID3ComTag::set_Track(LONG value) noexcept {
    // Only the document changes; nothing reaches the file before SaveV1Tag or SaveV2Tag. A value
    // of 0 or less is kept as 0, meaning no track.
    m_document.SetTrack(value);
    return S_OK;
}

HRESULT CID3ComTag::get_Genre(LONG* value) noexcept {
    if (!value)
        return E_POINTER;
    *value = m_document.Genre();
    return S_OK;
}

HRESULT CID3ComTag::set_Genre(LONG value) noexcept {
    // Genre numbers outside 0 to 191 are kept as -1 by the document, meaning no genre.
    m_document.SetGenre(value);
    return S_OK;
}

HRESULT CID3ComTag::GetText(TagText field, BSTR* text) noexcept {
    if (!text)
        return E_POINTER;
    *text = SysAllocString(m_document.Text(field));
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT CID3ComTag::SetText(TagText field, BSTR text) noexcept {
    try {
        // Copying the BSTR into a std::u16string can throw bad_alloc, which must not leave this
        // noexcept method.
        m_document.SetText(field, std::u16string(BstrView(text)));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// The five text properties all go through GetText and SetText with their TagText value.
HRESULT CID3ComTag::get_Year(BSTR* text) noexcept {
    return GetText(TagText::Year, text);
}
HRESULT CID3ComTag::set_Year(BSTR text) noexcept {
    return SetText(TagText::Year, text);
}
HRESULT CID3ComTag::get_Title(BSTR* text) noexcept {
    return GetText(TagText::Title, text);
}
HRESULT CID3ComTag::set_Title(BSTR text) noexcept {
    return SetText(TagText::Title, text);
}
HRESULT CID3ComTag::get_Artist(BSTR* text) noexcept {
    return GetText(TagText::Artist, text);
}
HRESULT CID3ComTag::set_Artist(BSTR text) noexcept {
    return SetText(TagText::Artist, text);
}
HRESULT CID3ComTag::get_Album(BSTR* text) noexcept {
    return GetText(TagText::Album, text);
}
HRESULT CID3ComTag::set_Album(BSTR text) noexcept {
    return SetText(TagText::Album, text);
}
HRESULT CID3ComTag::get_Comment(BSTR* text) noexcept {
    return GetText(TagText::Comment, text);
}
HRESULT CID3ComTag::set_Comment(BSTR text) noexcept {
    return SetText(TagText::Comment, text);
}

HRESULT CID3ComTag::FindFrameINT32(LONG frameType, LONG fieldType, LONG value, VARIANT_BOOL create,
                                   IID3ComFrame** frame) noexcept {
    if (!frame)
        return E_POINTER;
    *frame = nullptr;
    // Pictures are the frames searched by a number: by their picture type, one byte.
    if (frameType != ID3_FRAME_PICTURE || fieldType != ID3_FIELD_PICTURETYPE || value < 0 || value > 255)
        return E_INVALIDARG;
    try {
        // create != 0 treats every nonzero VARIANT_BOOL as true, so both VARIANT_TRUE (-1) and 1
        // ask for a new empty picture when none of that type exists.
        std::shared_ptr<CTagPicture> picture = m_document.FindPicture(value, create != 0);
        if (!picture)
            return S_FALSE;
        *frame = CID3ComFrame::Create(std::move(picture));
        return *frame ? S_OK : E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CID3ComTag::SaveV1Tag() noexcept {
    try {
        // Any exception thrown by the save maps to ID3_E_SAVEFAILED.
        return ToHResult(m_document.SaveV1());
    } catch (...) {
        return ID3_E_SAVEFAILED; // the file itself is only ever replaced by a finished copy
    }
}

HRESULT CID3ComTag::SaveV2Tag() noexcept {
    try {
        return ToHResult(m_document.SaveV2());
    } catch (...) {
        return ID3_E_SAVEFAILED;
    }
}

HRESULT CID3ComTag::get_TrackCount(LONG* value) noexcept {
    if (!value)
        return E_POINTER;
    *value = m_document.TrackCount();
    return S_OK;
}

HRESULT CID3ComTag::set_TrackCount(LONG value) noexcept {
    m_document.SetTrackCount(value);
    return S_OK;
}

HRESULT CID3ComTag::get_UserText(BSTR description, BSTR* text) noexcept {
    if (!text)
        return E_POINTER;
    try {
        *text = SysAllocString(m_document.UserText(std::u16string(BstrView(description))));
        return *text ? S_OK : E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        *text = nullptr;
        return E_OUTOFMEMORY;
    }
}

HRESULT CID3ComTag::set_UserText(BSTR description, BSTR text) noexcept {
    // An empty description is refused because it is the key that tells one user text frame from
    // another.
    if (BstrView(description).empty())
        return E_INVALIDARG;
    try {
        // An empty text is stored as such and makes the next SaveV2 delete the frame with this
        // description.
        m_document.SetUserText(std::u16string(BstrView(description)), std::u16string(BstrView(text)));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
