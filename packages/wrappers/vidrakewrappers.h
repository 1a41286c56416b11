// TCHttpVideoDownload and TCYoutubePlayList: the client-side wrappers of the video and the
// playlist contract, of Vidrake's classes unless told another class that implements them
// (the yt-dlp engine's). The object is created on first use; its Progress event reaches
// OnProgress.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "interfaces/vidrakeinterfaces.h"
#include "packages/wrappers/oleserver.h"
#include "packages/wrappers/progresssink.h"

/// The part both wrappers share: the object of one class with its Progress event.
template <class Interface, class Self> class TVidrakeServer : public TOleServer {
public:
    /// Progress handler: sender, the reported value, the cancel variable (set it non-zero to stop).
    using ProgressEvent = std::function<void(Self* sender, LONG nBytesRead, std::int16_t* Cancel)>;
    ProgressEvent OnProgress;

    TVidrakeServer(const CLSID& clsid, const IID& events, TConnectKind kind)
        : TOleServer(clsid, Interface::iid, kind), m_sink(events, [this](LONG value, std::int16_t* cancel) {
              if (OnProgress)
                  OnProgress(static_cast<Self*>(this), value, cancel);
          }) {}
    ~TVidrakeServer() override { Disconnect(); }

    /// The object's interface, created on first use (raises EOleServerError).
    Interface* DefaultInterface() { return static_cast<Interface*>(Server()); }

protected:
    void ServerConnected() override { m_sink.Connect(DefaultInterface()); }
    void ServerDisconnecting() override { m_sink.Disconnect(); }

private:
    TProgressSink m_sink;
};

class TCHttpVideoDownload final : public TVidrakeServer<IHttpVideoDownload, TCHttpVideoDownload> {
public:
    explicit TCHttpVideoDownload(const CLSID& clsid = CLSID_CHttpVideoDownload,
                                 TConnectKind kind = TConnectKind::ckRunningOrNew)
        : TVidrakeServer(clsid, DIID__IHttpVideoDownloadEvents, kind) {}

    HRESULT Open(const char* URL) { return DefaultInterface()->Open(URL); }
    HRESULT Save(const char* fileName) { return DefaultInterface()->Save(fileName); }
    HRESULT get_videoFilesCount(LONG* pVal) { return DefaultInterface()->get_videoFilesCount(pVal); }
    HRESULT get_videoFileCurrent(LONG* pVal) { return DefaultInterface()->get_videoFileCurrent(pVal); }
    HRESULT put_videoFileCurrent(LONG newVal) { return DefaultInterface()->put_videoFileCurrent(newVal); }
    HRESULT get_Size(LONG* pVal) { return DefaultInterface()->get_Size(pVal); }
    HRESULT get_Width(LONG* pVal) { return DefaultInterface()->get_Width(pVal); }
    HRESULT get_Height(LONG* pVal) { return DefaultInterface()->get_Height(pVal); }
    HRESULT get_Title(BSTR* pVal) { return DefaultInterface()->get_Title(pVal); }
    HRESULT SetProxy(BSTR ProxyName) { return DefaultInterface()->SetProxy(ProxyName); }
    HRESULT PreOpen(const char* URL) { return DefaultInterface()->PreOpen(URL); }
    HRESULT SaveCover(const char* fileName) { return DefaultInterface()->SaveCover(fileName); }
    HRESULT GetCover(VARIANT* pVal) { return DefaultInterface()->GetCover(pVal); }
    HRESULT GetErrorBox(BSTR* pVal) { return DefaultInterface()->GetErrorBox(pVal); }
    HRESULT get_Duration(double* pVal) { return DefaultInterface()->get_Duration(pVal); }
    HRESULT GetResponseURL(BSTR* pVal) { return DefaultInterface()->GetResponseURL(pVal); }
};

class TCYoutubePlayList final : public TVidrakeServer<IYoutubePlayList, TCYoutubePlayList> {
public:
    explicit TCYoutubePlayList(const CLSID& clsid = CLSID_CYoutubePlayList,
                               TConnectKind kind = TConnectKind::ckRunningOrNew)
        : TVidrakeServer(clsid, DIID__IYoutubePlayListEvents, kind) {}

    /// As TOleServer::SetClassId; an object of another class starts without a proxy.
    void SetClassId(const CLSID& clsid) {
        if (clsid != ClassId())
            m_proxy.reset();
        TOleServer::SetClassId(clsid);
    }

    /// A new object of the same class, with the same progress handler and the proxy this
    /// one was last given (none when it was given none).
    std::unique_ptr<TCYoutubePlayList> NewSibling() {
        auto sibling = std::make_unique<TCYoutubePlayList>(ClassId());
        sibling->OnProgress = OnProgress;
        if (m_proxy)
            sibling->SetProxy(m_proxy->Get());
        return sibling;
    }

    HRESULT GetType(const char* URL, LONG* pVal) { return DefaultInterface()->GetType(URL, pVal); }
    HRESULT Open(const char* URL) { return DefaultInterface()->Open(URL); }
    HRESULT GetTitle(BSTR* pVal) { return DefaultInterface()->GetTitle(pVal); }
    HRESULT GetLinksCount(LONG* pVal) { return DefaultInterface()->GetLinksCount(pVal); }
    HRESULT GetLinkTitle(LONG nIndex, BSTR* pVal) { return DefaultInterface()->GetLinkTitle(nIndex, pVal); }
    HRESULT GetLinkURL(LONG nIndex, BSTR* pVal) { return DefaultInterface()->GetLinkURL(nIndex, pVal); }
    HRESULT GetLinkDuration(LONG nIndex, double* pVal) {
        return DefaultInterface()->GetLinkDuration(nIndex, pVal);
    }
    HRESULT SetProxy(BSTR ProxyName) {
        m_proxy.emplace(ProxyName ? std::u16string_view(ProxyName) : std::u16string_view());
        return DefaultInterface()->SetProxy(ProxyName);
    }
    HRESULT SaveCover(const char* fileName) { return DefaultInterface()->SaveCover(fileName); }
    HRESULT GetCover(VARIANT* pVal) { return DefaultInterface()->GetCover(pVal); }
    HRESULT GetErrorBox(BSTR* pVal) { return DefaultInterface()->GetErrorBox(pVal); }

private:
    std::optional<Bstr> m_proxy;
};
