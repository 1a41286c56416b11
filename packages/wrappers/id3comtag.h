// TID3ComTag: the program's server wrapper of the tag editor's ID3ComTag class.
#pragma once

#include <string>

#include "packages/wrappers/oleserver.h"
#include "interfaces/tageditorinterface.h"

/// Reaches an ID3ComTag object on first use (a running one, else a new one) and forwards
/// the calls of a tag-writing pass to it. No events. Creation failures raise
/// EOleServerError; the calls themselves return the object's result codes.
class TID3ComTag final : public TOleServer {
public:
    TID3ComTag() : TOleServer(CLSID_ID3ComTag, IID_IID3ComTag, TConnectKind::ckRunningOrNew) {}

    /// The object's interface, reaching the object first when needed.
    IID3ComTag* DefaultInterface() { return static_cast<IID3ComTag*>(Server()); }

    HRESULT Link(const std::u16string& path);
    HRESULT set_Track(LONG track) { return DefaultInterface()->set_Track(track); }
    HRESULT set_TrackCount(LONG count) { return DefaultInterface()->set_TrackCount(count); }
    HRESULT set_Genre(LONG genre) { return DefaultInterface()->set_Genre(genre); }
    HRESULT set_Year(const std::u16string& text) { return SetText(&IID3ComTag::set_Year, text); }
    HRESULT set_Title(const std::u16string& text) { return SetText(&IID3ComTag::set_Title, text); }
    HRESULT set_Artist(const std::u16string& text) { return SetText(&IID3ComTag::set_Artist, text); }
    HRESULT set_Album(const std::u16string& text) { return SetText(&IID3ComTag::set_Album, text); }
    HRESULT set_Comment(const std::u16string& text) { return SetText(&IID3ComTag::set_Comment, text); }
    /// The frame of that type whose field holds value; null when there is none (or the
    /// object refused).
    ComPtr<IID3ComFrame> FindFrameINT32(LONG frameType, LONG fieldType, LONG value, bool create);
    /// The user-defined text with that description; "" removes it.
    HRESULT set_UserText(const std::u16string& description, const std::u16string& text);
    HRESULT SaveV1Tag() { return DefaultInterface()->SaveV1Tag(); }
    HRESULT SaveV2Tag() { return DefaultInterface()->SaveV2Tag(); }

private:
    HRESULT SetText(HRESULT (IID3ComTag::*setter)(BSTR) noexcept, const std::u16string& text);
};
