// The creatable class CYoutubePlayList: the list object behind IYoutubePlayList.
#pragma once

#include "interfaces/vidrakecomponentobject.h"
#include "resolver/com/vidraketypelibrary.h"
#include "resolver/playlist/youtubeplaylist.h"

// Defined in the object map and passed by reference to the class template below.
extern const ComponentClassInfo YoutubePlayListInfo;

// Joins the play-list implementation to its interface through CComponentObject, inheriting its
// constructor that takes the outer object.
class CYoutubePlayListObject final
    : public CComponentObject<CYoutubePlayList, IYoutubePlayList, YoutubePlayListInfo> {
public:
    using CComponentObject::CComponentObject;

    // Each method forwards to the implementation's method of the same name, qualified so the call
    // does not land on this override again.
    HRESULT GetType(const char* URL, LONG* pVal) noexcept override {
        return CYoutubePlayList::GetType(URL, pVal);
    }
    HRESULT Open(const char* URL) noexcept override { return CYoutubePlayList::Open(URL); }
    HRESULT GetTitle(BSTR* pVal) noexcept override { return CYoutubePlayList::GetTitle(pVal); }
    HRESULT GetLinksCount(LONG* pVal) noexcept override { return CYoutubePlayList::GetLinksCount(pVal); }
    // The link getters take an entry's index nIndex and return that entry's title, address or
    // duration.
    HRESULT GetLinkTitle(LONG nIndex, BSTR* pVal) noexcept override {
        return CYoutubePlayList::GetLinkTitle(nIndex, pVal);
    }
    HRESULT GetLinkURL(LONG nIndex, BSTR* pVal) noexcept override {
        return CYoutubePlayList::GetLinkURL(nIndex, pVal);
    }
    HRESULT GetLinkDuration(LONG nIndex, double* pVal) noexcept override {
        return CYoutubePlayList::GetLinkDuration(nIndex, pVal);
    }
    // SetProxy takes a BSTR, unlike the narrow-string URL arguments.
    HRESULT SetProxy(BSTR ProxyName) noexcept override { return CYoutubePlayList::SetProxy(ProxyName); }
    HRESULT SaveCover(const char* fileName) noexcept override {
        return CYoutubePlayList::SaveCover(fileName);
    }
    HRESULT GetCover(VARIANT* pVal) noexcept override { return CYoutubePlayList::GetCover(pVal); }
    HRESULT GetErrorBox(BSTR* pVal) noexcept override { return CYoutubePlayList::GetErrorBox(pVal); }
};
