// The video object's proxy setting against a real proxy server: tinyproxy in front of the
// simulated site carries the resolution and the stream, and a proxy that is down is a connect
// error that names why.
#include <string>

#include <gtest/gtest.h>

#include "resolver/objectsupport/resultcodes.h"
#include "resolver/video/httpvideodownload.h"
#include "tests/resolver/transport/scopedtransfertimeouts.h"
#include "tests/support/chainedproxy.h"
#include "tests/support/sitesimulatortest.h"
#include "tests/support/testfiles.h"
#include "tests/support/testfolder.h"

namespace {

constexpr char Address[] = "http://www.youtube.com/watch?v=vidOk000001";

class ProxiedVideo : public CHttpVideoDownload {
public:
    void UseProxy(const std::string& proxy) {
        Bstr name(NarrowToWide(proxy));
        EXPECT_EQ(SetProxy(name.Get()), S_OK);
    }
    WideString Title() {
        BSTR text = nullptr;
        EXPECT_EQ(get_Title(&text), S_OK);
        return Bstr::Attach(text).Str();
    }
    std::string ErrorBox() {
        BSTR text = nullptr;
        EXPECT_EQ(GetErrorBox(&text), S_OK);
        return WideToUtf8(Bstr::Attach(text).Str());
    }
};

class ProxyChainTest : public testsupport::SiteSimulatorTest {
protected:
    void SetUp() override {
        SiteSimulatorTest::SetUp();
        m_video.UseProxy(m_proxy.Address());
    }

    ScopedTransferTimeouts m_timeouts{ScopedTransferTimeouts::Quick()};
    testsupport::ChainedProxy m_proxy{Simulator().Port()};
    ProxiedVideo m_video;
    TestFolder m_folder;
};

TEST_F(ProxyChainTest, ResolutionAndStreamTravelThroughTheProxyServer) {
    ASSERT_EQ(m_video.PreOpen(Address), S_OK) << m_video.ErrorBox() << "\n" << m_proxy.Log();
    EXPECT_EQ(m_video.Title(), u"Plain Song");
    ASSERT_EQ(m_video.Open(Address), S_OK);
    const std::string target = m_folder.File("v.mp4");
    ASSERT_EQ(m_video.Save(target.c_str()), S_OK) << m_proxy.Log();
    EXPECT_EQ(FileContents(target), FileContents(Simulator().Media("vidOk000001").path));

    // Everything the site saw came by way of the proxy server, which marks what it forwards.
    const auto requests = Requests();
    ASSERT_FALSE(Requests("stream").empty());
    for (const auto& request : requests)
        EXPECT_NE(request.Header("via").find("tinyproxy"), std::string::npos) << request.url;
}

TEST_F(ProxyChainTest, ProxyThatIsDownIsAConnectErrorNamingTheTransportsReason) {
    m_proxy.Stop();
    EXPECT_EQ(m_video.PreOpen(Address), VD_E_CONNECT);
    const std::string reason = m_video.ErrorBox();
    EXPECT_NE(reason.find(std::to_string(m_proxy.Port())), std::string::npos) << reason;
    EXPECT_TRUE(Requests().empty()) << "nothing may reach the site past a dead proxy";
}

} // namespace
