// The creatable class CHttpVideoDownload: the video object behind IHttpVideoDownload.
#pragma once

#include "interfaces/vidrakecomponentobject.h"
#include "resolver/com/vidraketypelibrary.h"
#include "resolver/video/httpvideodownload.h"

// Defined in the object map; the class template below takes it by reference as a template
// argument.
extern const ComponentClassInfo HttpVideoDownloadInfo;

// Joins the video implementation to the interface through CComponentObject and inherits its
// constructor, which takes the outer object; the class factory creates objects through that
// constructor.
class CHttpVideoDownloadObject final
    : public CComponentObject<CHttpVideoDownload, IHttpVideoDownload, HttpVideoDownloadInfo> {
public:
    using CComponentObject::CComponentObject;

    // Every method forwards to the implementation's method of the same name; the qualified call is
    // needed because, unqualified, the name would resolve to this override again and recurse.
    HRESULT Open(const char* URL) noexcept override { return CHttpVideoDownload::Open(URL); }
    HRESULT Save(const char* fileName) noexcept override { return CHttpVideoDownload::Save(fileName); }
    HRESULT get_videoFilesCount(LONG* pVal) noexcept override {
        return CHttpVideoDownload::get_videoFilesCount(pVal);
    }
    HRESULT get_videoFileCurrent(LONG* pVal) noexcept override {
        return CHttpVideoDownload::get_videoFileCurrent(pVal);
    }
    HRESULT put_videoFileCurrent(LONG newVal) noexcept override {
        return CHttpVideoDownload::put_videoFileCurrent(newVal);
    }
    // Size, Width, Height and Duration have only get_ accessors, while videoFileCurrent also has a
    // put_ accessor.
    HRESULT get_Size(LONG* pVal) noexcept override { return CHttpVideoDownload::get_Size(pVal); }
    HRESULT get_Width(LONG* pVal) noexcept override { return CHttpVideoDownload::get_Width(pVal); }
    HRESULT get_Height(LONG* pVal) noexcept override { return CHttpVideoDownload::get_Height(pVal); }
    HRESULT get_Title(BSTR* pVal) noexcept override { return CHttpVideoDownload::get_Title(pVal); }
    HRESULT SetProxy(BSTR ProxyName) noexcept override { return CHttpVideoDownload::SetProxy(ProxyName); }
    // The play list's cover lookup calls PreOpen on each entry and reads the thumbnail only after
    // it returns S_OK.
    HRESULT PreOpen(const char* URL) noexcept override { return CHttpVideoDownload::PreOpen(URL); }
    HRESULT SaveCover(const char* fileName) noexcept override {
        return CHttpVideoDownload::SaveCover(fileName);
    }
    HRESULT GetCover(VARIANT* pVal) noexcept override { return CHttpVideoDownload::GetCover(pVal); }
    HRESULT GetErrorBox(BSTR* pVal) noexcept override { return CHttpVideoDownload::GetErrorBox(pVal); }
    HRESULT get_Duration(double* pVal) noexcept override { return CHttpVideoDownload::get_Duration(pVal); }
    HRESULT GetResponseURL(BSTR* pVal) noexcept override { return CHttpVideoDownload::GetResponseURL(pVal); }
};
