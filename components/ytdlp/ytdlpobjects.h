// The engine's two creatable classes: the video object and the playlist object behind
// the contracts' interfaces, each also answering ISiteEngineInfo.
#pragma once

#include "components/ytdlp/ytdlpplaylist.h"
#include "components/ytdlp/ytdlptypelibrary.h"
#include "components/ytdlp/ytdlpvideodownload.h"
#include "interfaces/siteengineinterface.h"
#include "interfaces/vidrakecomponentobject.h"

// Defined in ytdlpmodule.cpp. They are declared here so that they can be used as template
// arguments below.
extern const ComponentClassInfo YtdlpVideoDownloadInfo;
extern const ComponentClassInfo YtdlpPlayListInfo;

// The component template is given the implementation, the main interface, the class info and
// ISiteEngineInfo. Each method below only forwards to the implementation.
class CYtdlpVideoDownloadObject final : public CComponentObject<CYtdlpVideoDownload, IHttpVideoDownload,
                                                                YtdlpVideoDownloadInfo, ISiteEngineInfo> {
public:
    using CComponentObject::CComponentObject;
    using Base = CYtdlpVideoDownload;

    // Open and Save are forwarded unchanged with the caller's narrow strings.
    HRESULT Open(const char* URL) noexcept override { return Base::Open(URL); }
    HRESULT Save(const char* fileName) noexcept override { return Base::Save(fileName); }
    HRESULT get_videoFilesCount(LONG* pVal) noexcept override { return Base::get_videoFilesCount(pVal); }
    HRESULT get_videoFileCurrent(LONG* pVal) noexcept override { return Base::get_videoFileCurrent(pVal); }
    HRESULT put_videoFileCurrent(LONG newVal) noexcept override { return Base::put_videoFileCurrent(newVal); }
    HRESULT get_Size(LONG* pVal) noexcept override { return Base::get_Size(pVal); }
    HRESULT get_Width(LONG* pVal) noexcept override { return Base::get_Width(pVal); }
    HRESULT get_Height(LONG* pVal) noexcept override { return Base::get_Height(pVal); }
    HRESULT get_Title(BSTR* pVal) noexcept override { return Base::get_Title(pVal); }
    // SetProxy is forwarded, so a proxy set here goes to the implementation for its later work.
    HRESULT SetProxy(BSTR ProxyName) noexcept override { return Base::SetProxy(ProxyName); }
    // PreOpen is forwarded with the same narrow address as Open.
    HRESULT PreOpen(const char* URL) noexcept override { return Base::PreOpen(URL); }
    HRESULT SaveCover(const char* fileName) noexcept override { return Base::SaveCover(fileName); }
    HRESULT GetCover(VARIANT* pVal) noexcept override { return Base::GetCover(pVal); }
    HRESULT GetErrorBox(BSTR* pVal) noexcept override { return Base::GetErrorBox(pVal); }
    HRESULT get_Duration(double* pVal) noexcept override { return Base::get_Duration(pVal); }
    HRESULT GetResponseURL(BSTR* pVal) noexcept override { return Base::GetResponseURL(pVal); }
    // The ISiteEngineInfo method is forwarded as well, reporting the yt-dlp path and version.
    HRESULT GetEngineProgram(BSTR* path, BSTR* version) noexcept override {
        return Base::GetEngineProgram(path, version);
    }
};

// The playlist object, built the same way with its own class info and ISiteEngineInfo.
class CYtdlpPlayListObject final
    : public CComponentObject<CYtdlpPlayList, IYoutubePlayList, YtdlpPlayListInfo, ISiteEngineInfo> {
public:
    using CComponentObject::CComponentObject;
    using Base = CYtdlpPlayList;

    // GetType receives the address and the output pointer unchanged.
    HRESULT GetType(const char* URL, LONG* pVal) noexcept override { return Base::GetType(URL, pVal); }
    HRESULT Open(const char* URL) noexcept override { return Base::Open(URL); }
    HRESULT GetTitle(BSTR* pVal) noexcept override { return Base::GetTitle(pVal); }
    HRESULT GetLinksCount(LONG* pVal) noexcept override { return Base::GetLinksCount(pVal); }
    // The index and output are passed straight through, so range checks on nIndex happen only in
    // the implementation.
    HRESULT GetLinkTitle(LONG nIndex, BSTR* pVal) noexcept override {
        return Base::GetLinkTitle(nIndex, pVal);
    }
    HRESULT GetLinkURL(LONG nIndex, BSTR* pVal) noexcept override { return Base::GetLinkURL(nIndex, pVal); }
    HRESULT GetLinkDuration(LONG nIndex, double* pVal) noexcept override {
        return Base::GetLinkDuration(nIndex, pVal);
    }
    // SetProxy, SaveCover, GetCover and GetErrorBox forward as they do on the video object.
    HRESULT SetProxy(BSTR ProxyName) noexcept override { return Base::SetProxy(ProxyName); }
    HRESULT SaveCover(const char* fileName) noexcept override { return Base::SaveCover(fileName); }
    HRESULT GetCover(VARIANT* pVal) noexcept override { return Base::GetCover(pVal); }
    HRESULT GetErrorBox(BSTR* pVal) noexcept override { return Base::GetErrorBox(pVal); }
    // The ISiteEngineInfo method is forwarded here too.
    HRESULT GetEngineProgram(BSTR* path, BSTR* version) noexcept override {
        return Base::GetEngineProgram(path, version);
    }
};
