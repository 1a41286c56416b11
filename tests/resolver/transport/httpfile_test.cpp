// Tests of the HTTP file and its two back-ends against the site simulator: proxies, fallback,
// redirects, error replies, stalls and resumption by Range requests.
#include "resolver/transport/httpfile.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "resolver/text/urlparam.h"
#include "resolver/transport/transfersettings.h"
#include "resolver/transport/useragent.h"
#include "resolver/transport/winhttpfile.h"
#include "resolver/transport/wininetfile.h"
#include "tests/support/scopedenvironment.h"
#include "tests/support/sitesimulatortest.h"

using testsupport::SimulatorRequest;

namespace {

// A port on 127.0.0.1 where nothing listens: a proxy that refuses every connection.
constexpr char DeadProxy[] = "127.0.0.1:1";

std::string ReadAll(CHttpFileBase& file) {
    std::string body;
    char block[1024];
    for (std::int32_t n; (n = file.Read(block, sizeof block)) > 0;)
        body.append(block, static_cast<std::size_t>(n));
    return body;
}

class HttpFileTest : public testsupport::SiteSimulatorTest {
protected:
    void SetUp() override {
        SiteSimulatorTest::SetUp();
        m_saved = CurrentTransferTimeouts();
        SetTransferTimeouts(
            {.connectMilliseconds = 2000, .stallSeconds = 1, .reconnectPauseMilliseconds = 10});
    }
    void TearDown() override { SetTransferTimeouts(m_saved); }

    WideString Proxy() const { return NarrowToWide(Simulator().ProxyAddress()); }

    // The stream address of a video's default variant, with the token the site hands out.
    WideString StreamUrl(const std::string& id) const {
        const auto reply = Simulator().Fetch("http://www.youtube.com/get_video_info?video_id=" + id);
        const WideString token = GetUrlParam(WideString(u"?").append(NarrowToWide(reply.body)), u"token");
        return u"http://youtube.com/get_video?video_id=" + NarrowToWide(id) + u"&t=" + token;
    }

    std::vector<SimulatorRequest> Requests(const std::string& kind) const {
        std::vector<SimulatorRequest> matching;
        for (const SimulatorRequest& request : Simulator().RequestLog()) {
            if (request.kind == kind)
                matching.push_back(request);
        }
        return matching;
    }

    TransferTimeouts m_saved;
};

const WideString InfoUrl = u"http://www.youtube.com/get_video_info?video_id=vidOk000001";

TEST_F(HttpFileTest, BothBackEndsUseTheNamedProxyAndTheOneUserAgent) {
    ScopedEnvironment proxyVariable("http_proxy", (std::string("http://") + DeadProxy).c_str());
    CWinInetFile first(Proxy(), nullptr);
    CWinHttpFile second(Proxy(), nullptr);
    for (CHttpFileBase* file : {static_cast<CHttpFileBase*>(&first), static_cast<CHttpFileBase*>(&second)}) {
        ASSERT_EQ(file->Open(InfoUrl, u""), TR_OK);
        EXPECT_NE(ReadAll(*file).find("status=ok"), std::string::npos);
        EXPECT_TRUE(file->BodyComplete());
    }
    const auto requests = Requests("info");
    ASSERT_EQ(requests.size(), 2u);
    for (const SimulatorRequest& request : requests) {
        EXPECT_EQ(request.host, "www.youtube.com");
        EXPECT_EQ(request.Header("user-agent"), UserAgent);
    }
}

TEST_F(HttpFileTest, FirstBackEndTakesTheProxyFromTheEnvironment) {
    ScopedEnvironment noProxy("no_proxy", nullptr);
    ScopedEnvironment noProxyUpper("NO_PROXY", nullptr);
    ScopedEnvironment proxyVariable("http_proxy", ("http://" + Simulator().ProxyAddress()).c_str());
    CWinInetFile file(u"", nullptr);
    ASSERT_EQ(file.Open(InfoUrl, u""), TR_OK);
    EXPECT_NE(ReadAll(file).find("status=ok"), std::string::npos);
    EXPECT_EQ(Requests("info").size(), 1u);
}

TEST_F(HttpFileTest, SecondBackEndIgnoresTheEnvironmentAndTheFacadeFallsBackToIt) {
    ScopedEnvironment noProxy("no_proxy", nullptr);
    ScopedEnvironment noProxyUpper("NO_PROXY", nullptr);
    ScopedEnvironment proxyVariable("http_proxy", (std::string("http://") + DeadProxy).c_str());
    // The simulator answers requests made to its own address for every host of the site.
    const WideString direct = NarrowToWide(Simulator().BaseUrl()) + u"/get_video_info?video_id=vidOk000001";

    CWinInetFile first(u"", nullptr);
    EXPECT_EQ(first.Open(direct, u""), TR_CONNECT_FAILED); // through the dead proxy

    CHttpFile facade(u"", nullptr);
    ASSERT_EQ(facade.Open(direct, u""), TR_OK);
    EXPECT_NE(dynamic_cast<const CWinHttpFile*>(facade.BackEnd()), nullptr);
    EXPECT_NE(ReadAll(facade).find("status=ok"), std::string::npos);
}

TEST_F(HttpFileTest, FailureOfBothBackEndsIsAConnectFailure) {
    CHttpFile facade(NarrowToWide(DeadProxy), nullptr);
    EXPECT_EQ(facade.Open(InfoUrl, u""), TR_CONNECT_FAILED);
    EXPECT_NE(dynamic_cast<const CWinHttpFile*>(facade.BackEnd()), nullptr); // kept after failing
    EXPECT_EQ(facade.GetLength(), 0);
}

TEST_F(HttpFileTest, RedirectIsFollowedToTheFinalReply) {
    Simulator().SetFault(
        "kind=info&item=vidOk000001&redirect=http://www.youtube.com/get_video_info%3Fvideo_id%3DvidUmlaut01");
    CHttpFile file(Proxy(), nullptr);
    ASSERT_EQ(file.Open(InfoUrl, u""), TR_OK);
    const std::int32_t length = file.GetLength();
    const std::string body = ReadAll(file);
    EXPECT_NE(body.find("video_id=vidUmlaut01"), std::string::npos);
    EXPECT_EQ(length, static_cast<std::int32_t>(body.size()));
}

TEST_F(HttpFileTest, RedirectIsNotFollowedWhenTheFlagIsCleared) {
    Simulator().SetFault(
        "kind=info&item=vidOk000001&redirect=http://www.youtube.com/get_video_info%3Fvideo_id%3DvidUmlaut01");
    CHttpFile file(Proxy(), nullptr);
    file.m_bFollowRedirects = 0;
    ASSERT_EQ(file.Open(InfoUrl, u""), TR_OK);
    EXPECT_NE(ReadAll(file).find("moved"), std::string::npos);
    EXPECT_EQ(Requests("info").size(), 1u);
}

TEST_F(HttpFileTest, RedirectToAnotherProtocolFails) {
    for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/x"}) {
        Simulator().ClearFaults();
        Simulator().SetFault(std::string("kind=info&item=vidOk000001&redirect=") + target);
        CHttpFile file(Proxy(), nullptr);
        EXPECT_EQ(file.Open(InfoUrl, u""), TR_CONNECT_FAILED) << target;
    }
}

TEST_F(HttpFileTest, EndlessRedirectsFail) {
    Simulator().SetFault(
        "kind=info&item=vidOk000001&redirect=http://www.youtube.com/get_video_info%3Fvideo_id%3DvidOk000001");
    CHttpFile file(Proxy(), nullptr);
    EXPECT_EQ(file.Open(InfoUrl, u""), TR_CONNECT_FAILED);
    EXPECT_LE(Requests("info").size(), 2u * (MaxRedirects + 1)); // both back-ends, each within the limit
}

TEST_F(HttpFileTest, NotFoundReplyIsOpenedAndItsPageRead) {
    CHttpFile file(Proxy(), nullptr);
    ASSERT_EQ(file.Open(u"http://www.youtube.com/no/such/page", u""), TR_OK);
    const std::int32_t length = file.GetLength();
    const std::string page = ReadAll(file);
    EXPECT_NE(page.find("was not found"), std::string::npos);
    EXPECT_EQ(length, static_cast<std::int32_t>(page.size()));
    EXPECT_NE(file.QueryContentType().find(u"text/html"), WideString::npos);
}

TEST_F(HttpFileTest, ReplyWithoutLengthHasLengthZeroAndEndsCleanly) {
    Simulator().SetFault("kind=info&no_length=1");
    CHttpFile file(Proxy(), nullptr);
    ASSERT_EQ(file.Open(InfoUrl, u""), TR_OK);
    EXPECT_EQ(file.GetLength(), 0);
    EXPECT_NE(ReadAll(file).find("status=ok"), std::string::npos);
    EXPECT_TRUE(file.BodyComplete());
}

TEST_F(HttpFileTest, ServerStalledBeforeAnsweringFailsTheOpenInsteadOfHanging) {
    Simulator().SetFault("kind=info&stall=30&stall_after=-1");
    CHttpFile file(Proxy(), nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(file.Open(InfoUrl, u""), TR_CONNECT_FAILED);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(HttpFileTest, BodyStalledHalfWayEndsTheReadAsIncomplete) {
    Simulator().SetFault("kind=stream&stall=30&stall_after=5000");
    CHttpFile file(Proxy(), nullptr);
    ASSERT_EQ(file.Open(StreamUrl("vidOk000001"), u""), TR_OK);
    const std::string body = ReadAll(file);
    EXPECT_EQ(body.size(), 5000u);
    EXPECT_FALSE(file.BodyComplete());
}

TEST_F(HttpFileTest, DroppedConnectionEndsTheReadAsIncomplete) {
    Simulator().SetFault("kind=stream&drop_after=307200");
    CHttpFile file(Proxy(), nullptr);
    ASSERT_EQ(file.Open(StreamUrl("vidOk000001"), u""), TR_OK);
    EXPECT_EQ(ReadAll(file).size(), 307'200u);
    EXPECT_FALSE(file.BodyComplete());
}

TEST_F(HttpFileTest, SeekOnAFreshResponseResumesWithARangeRequest) {
    const auto media = Simulator().Media("vidOk000001");
    const std::string source = FileContents(media.path);
    CWinInetFile file(Proxy(), nullptr);
    ASSERT_EQ(file.Open(StreamUrl("vidOk000001"), u""), TR_OK);
    ASSERT_EQ(file.Seek(307'200, SeekOrigin::Begin), 307'200);
    EXPECT_EQ(ReadAll(file), source.substr(307'200));
    EXPECT_TRUE(file.BodyComplete());
    const auto streams = Requests("stream");
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[1].Header("range"), "bytes=307200-");
    EXPECT_EQ(streams[1].status, 206);
}

TEST_F(HttpFileTest, SeekSkipsWhenTheServerIgnoresTheRange) {
    Simulator().SetFault("kind=stream&ignore_range=1");
    const std::string source = FileContents(Simulator().Media("vidOk000001").path);
    CWinInetFile file(Proxy(), nullptr);
    ASSERT_EQ(file.Open(StreamUrl("vidOk000001"), u""), TR_OK);
    ASSERT_EQ(file.Seek(307'200, SeekOrigin::Begin), 307'200);
    EXPECT_EQ(ReadAll(file), source.substr(307'200));
}

TEST_F(HttpFileTest, SeekNeverReportsAPositionWhoseBytesDidNotArrive) {
    // The range reply is refused and the whole body breaks off before the position.
    Simulator().SetFault("kind=stream&ignore_range=1&drop_after=100000");
    CWinInetFile file(Proxy(), nullptr);
    ASSERT_EQ(file.Open(StreamUrl("vidOk000001"), u""), TR_OK);
    const std::int64_t reached = file.Seek(307'200, SeekOrigin::Begin);
    EXPECT_NE(reached, 307'200);
    EXPECT_LE(reached, 100'000);
    char block[16];
    EXPECT_EQ(file.Read(block, sizeof block), 0); // nothing left to place at a wrong position
}

TEST_F(HttpFileTest, SeekBackwardsOrOnTheSecondBackEndFails) {
    CWinInetFile first(Proxy(), nullptr);
    ASSERT_EQ(first.Open(StreamUrl("vidOk000001"), u""), TR_OK);
    char block[1024];
    ASSERT_EQ(first.Read(block, sizeof block), 1024);
    EXPECT_EQ(first.Seek(0, SeekOrigin::Begin), -1);
    EXPECT_EQ(first.Seek(0, SeekOrigin::Current), 1024);

    CWinHttpFile second(Proxy(), nullptr);
    ASSERT_EQ(second.Open(StreamUrl("vidOk000001"), u""), TR_OK);
    EXPECT_EQ(second.Seek(307'200, SeekOrigin::Begin), -1);
}

} // namespace
