// A video object for the cover lookup's tests: the real CHttpVideoDownload behind the
// public interface, as the component library's class puts it, without the registry.
#pragma once

#include "interfaces/vidrakeinterfaces.h"
#include "platform/com/refcountedobject.h"
#include "resolver/video/httpvideodownload.h"

// Puts the reference-counted interface base and CHttpVideoDownload under one object: the IDispatch
// methods answer E_NOTIMPL, and each other method hands its call straight to the
// CHttpVideoDownload method of the same name. Two static counters let a test see whether the cover
// lookup made an object and how often it asked one to resolve an address.
class TestVideoObject final : public CRefCountedObject<IHttpVideoDownload, IDispatch>,
                              public CHttpVideoDownload {
public:
    /// Counts the objects made, so a test can tell whether the lookup asked for one.
    static inline int s_nCreated = 0;
    /// Counts PreOpen calls over all objects.
    static inline int s_nPreOpens = 0;

    // Raises s_nCreated before making the object and always returns S_OK, so a test cannot make
    // creation fail through it; a test that needs a failure replaces TestPlayList::createVideo
    // instead. Because the counters are static and only grow, PlayListTest::SetUp sets both back
    // to zero before each test.
    static HRESULT Create(IHttpVideoDownload** ppVideo) {
        ++s_nCreated;
        *ppVideo = new TestVideoObject;
        return S_OK;
    }

    // No type information is offered, so only callers that use the interface's methods directly,
    // and not late binding by name, can drive this object.
    HRESULT GetTypeInfoCount(UINT*) noexcept override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) noexcept override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) noexcept override {
        return E_NOTIMPL;
    }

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
    HRESULT get_Size(LONG* pVal) noexcept override { return CHttpVideoDownload::get_Size(pVal); }
    HRESULT get_Width(LONG* pVal) noexcept override { return CHttpVideoDownload::get_Width(pVal); }
    HRESULT get_Height(LONG* pVal) noexcept override { return CHttpVideoDownload::get_Height(pVal); }
    HRESULT get_Title(BSTR* pVal) noexcept override { return CHttpVideoDownload::get_Title(pVal); }
    HRESULT SetProxy(BSTR ProxyName) noexcept override { return CHttpVideoDownload::SetProxy(ProxyName); }
    // The count is raised before the call is handed on, so it also counts PreOpen calls that fail
    // or stall; the cancellation test relies on this to know that a video is being resolved.
    HRESULT PreOpen(const char* URL) noexcept override {
        ++s_nPreOpens;
        return CHttpVideoDownload::PreOpen(URL);
    }
    HRESULT SaveCover(const char* fileName) noexcept override {
        return CHttpVideoDownload::SaveCover(fileName);
    }
    HRESULT GetCover(VARIANT* pVal) noexcept override { return CHttpVideoDownload::GetCover(pVal); }
    HRESULT GetErrorBox(BSTR* pVal) noexcept override { return CHttpVideoDownload::GetErrorBox(pVal); }
    HRESULT get_Duration(double* pVal) noexcept override { return CHttpVideoDownload::get_Duration(pVal); }
    HRESULT GetResponseURL(BSTR* pVal) noexcept override { return CHttpVideoDownload::GetResponseURL(pVal); }

private:
    // With the destructor private, code outside the class cannot delete an object or keep one on
    // the stack; Create is how the tests get one.
    ~TestVideoObject() override = default;
};
