// Tests of the HTTP file and its two back-ends against the site simulator: proxies, fallback,
// redirects, error replies, stalls and resumption by Range requests.
#include "resolver/transport/httpfile.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "resolver/text/urlparam.h"
#include "resolver/transport/fetch.h"
#include "resolver/transport/transfersettings.h"
#include "resolver/transport/useragent.h"
#include "resolver/transport/winhttpfile.h"
#include "resolver/transport/wininetfile.h"
#include "tests/resolver/transport/scopedtransfertimeouts.h"
#include "tests/support/scopedenvironment.h"
#include "tests/support/sitesimulatortest.h"

using testsupport::SimulatorRequest;
namespace fs = std::filesystem;

namespace {

// A port on 127.0.0.1 where nothing listens: a proxy that refuses every connection.
constexpr char DeadProxy[] = "127.0.0.1:1";

// Runs the HTTP facade CHttpFile and its two back-ends, CWinInetFile and CWinHttpFile, against the
// site simulator. The simulator acts as proxy and server, records each request, and injects faults
// that SetFault describes as query strings. Each test opens a file, reads it with ReadAll or Seek,
// then checks the body, the return codes and the recorded requests. The fixture shortens transfer
// timeouts so that failures come quickly, and StoppingTarget plays a user who presses Stop after a
// delay. This lets the tests measure how fast a cancel ends a stalled transfer.
std::string ReadAll(CHttpFileBase& file) {
    std::string body;
    char block[1024];
    for (std::int32_t n; (n = file.Read(block, sizeof block)) > 0;)
        body.append(block, static_cast<std::size_t>(n));
    return body;
}

// A progress handler like the front end's: it reports, and from the moment Stop is
// "pressed" (a time after the start) it cancels at every event.
class StoppingTarget : public CEventBase {
public:
    explicit StoppingTarget(std::chrono::milliseconds stopAfter)
        : stopAt(std::chrono::steady_clock::now() + stopAfter) {}
    void Fire(std::int32_t value, std::int16_t* cancel) override {
        values.push_back(value);
        // Once stopAt has passed, every later event cancels, not just the first. A transfer that
        // fires again after ignoring one cancel is still stopped.
        if (std::chrono::steady_clock::now() >= stopAt)
            *cancel = -1;
    }
    std::chrono::steady_clock::time_point stopAt;
    std::vector<std::int32_t> values;
};

class HttpFileTest : public testsupport::SiteSimulatorTest {
protected:
    // Passing this proxy sends each request through the simulator, which then answers for the
    // site's host names.
    WideString Proxy() const { return NarrowToWide(Simulator().ProxyAddress()); }

    // The stream address of a video's default variant, with the token the site hands out.
    WideString StreamUrl(const std::string& id) const {
        const auto reply = Simulator().Fetch("http://www.youtube.com/get_video_info?video_id=" + id);
        // The info reply is a bare query string. The "?" in front lets GetUrlParam find the token
        // even when it is the reply's first parameter, which has no "&" before it.
        const WideString token = GetUrlParam(WideString(u"?").append(NarrowToWide(reply.body)), u"token");
        return u"http://youtube.com/get_video?video_id=" + NarrowToWide(id) + u"&t=" + token;
    }

    // Stalls are left to the handler: the transfer itself would give up only much later.
    void WaitLongForStalls() const {
        TransferTimeouts patient = CurrentTransferTimeouts();
        patient.stallSeconds = 30;
        // With a 30-second stall limit, only the handler's cancel can end a stalled transfer
        // within the tests' time bounds.
        SetTransferTimeouts(patient);
    }

    fs::path TempFile(const std::string& name) const {
        // The process id in the name keeps parallel test runs from writing to the same file.
        return fs::temp_directory_path() / ("vidrake-httpfile-" + std::to_string(::getpid()) + "-" + name);
    }

    // Each test starts with the quick timeouts of ScopedTransferTimeouts::Quick(). Stall tests
    // raise them again through WaitLongForStalls.
    ScopedTransferTimeouts m_timeouts{ScopedTransferTimeouts::Quick()};
};

const WideString InfoUrl = u"http://www.youtube.com/get_video_info?video_id=vidOk000001";

TEST_F(HttpFileTest, BothBackEndsUseTheNamedProxyAndTheOneUserAgent) {
    // The environment points at a dead proxy. Both opens still succeed, which shows that an
    // explicitly named proxy takes precedence over http_proxy for both back-ends.
    ScopedEnvironment proxyVariable("http_proxy", (std::string("http://") + DeadProxy).c_str());
    CWinInetFile first(Proxy(), nullptr);
    CWinHttpFile second(Proxy(), nullptr);
    for (CHttpFileBase* file : {static_cast<CHttpFileBase*>(&first), static_cast<CHttpFileBase*>(&second)}) {
        ASSERT_EQ(file->Open(InfoUrl, u""), TR_OK);
        EXPECT_NE(ReadAll(*file).find("status=ok"), std::string::npos);
        EXPECT_TRUE(file->BodyComplete());
    }
    const auto requests = Requests("info");
    // There is one info request per back-end. Both carry the site's host name through the proxy
    // and the shared UserAgent string.
    ASSERT_EQ(requests.size(), 2u);
    for (const SimulatorRequest& request : requests) {
        EXPECT_EQ(request.host, "www.youtube.com");
        EXPECT_EQ(request.Header("user-agent"), UserAgent);
    }
}

TEST_F(HttpFileTest, FirstBackEndTakesTheProxyFromTheEnvironment) {
    // Both spellings of no_proxy are cleared so that nothing exempts the simulator's host from the
    // environment proxy.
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
    // The first back-end, given no proxy of its own, routes through the dead proxy from the
    // environment and fails.
    EXPECT_EQ(first.Open(direct, u""), TR_CONNECT_FAILED); // through the dead proxy

    CHttpFile facade(u"", nullptr);
    // The facade's first attempt fails the same way. Success here comes from the second back-end
    // connecting directly, which the dynamic_cast confirms.
    ASSERT_EQ(facade.Open(direct, u""), TR_OK);
    EXPECT_NE(dynamic_cast<const CWinHttpFile*>(facade.BackEnd()), nullptr);
    EXPECT_NE(ReadAll(facade).find("status=ok"), std::string::npos);
}

TEST_F(HttpFileTest, FailureOfBothBackEndsIsAConnectFailure) {
    CHttpFile facade(NarrowToWide(DeadProxy), nullptr);
    EXPECT_EQ(facade.Open(InfoUrl, u""), TR_CONNECT_FAILED);
    // After both back-ends fail, the facade still holds the second one, and its length reads 0,
    // not the -1 of a facade with no back-end.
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
    // GetLength, taken before reading, matches the final reply's body, not the redirect reply's.
    EXPECT_EQ(length, static_cast<std::int32_t>(body.size()));
}

TEST_F(HttpFileTest, RedirectIsNotFollowedWhenTheFlagIsCleared) {
    Simulator().SetFault(
        "kind=info&item=vidOk000001&redirect=http://www.youtube.com/get_video_info%3Fvideo_id%3DvidUmlaut01");
    CHttpFile file(Proxy(), nullptr);
    file.m_bFollowRedirects = 0;
    ASSERT_EQ(file.Open(InfoUrl, u""), TR_OK);
    EXPECT_NE(ReadAll(file).find("moved"), std::string::npos);
    // Only one info request is recorded, so neither back-end followed the redirect. The body read
    // is the redirect reply's own page.
    EXPECT_EQ(Requests("info").size(), 1u);
}

TEST_F(HttpFileTest, RedirectToAnotherProtocolFails) {
    for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/x"}) {
        // Faults are cleared in each round so that only the current scheme's redirect rule is
        // active.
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
    // A 404 reply still opens with TR_OK. The caller reads the error page and its type like any
    // other body.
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
    // A missing Content-Length reads as 0, and the body still ends with BodyComplete true.
    EXPECT_EQ(file.GetLength(), 0);
    EXPECT_NE(ReadAll(file).find("status=ok"), std::string::npos);
    EXPECT_TRUE(file.BodyComplete());
}

TEST_F(HttpFileTest, ServerStalledBeforeAnsweringFailsTheOpenInsteadOfHanging) {
    // stall_after=-1 makes the server stall before sending headers.
    Simulator().SetFault("kind=info&stall=30&stall_after=-1");
    CHttpFile file(Proxy(), nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(file.Open(InfoUrl, u""), TR_CONNECT_FAILED);
    // The 20-second bound only holds because the fixture's quick timeouts make the open give up
    // early.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(HttpFileTest, BodyStalledHalfWayEndsTheReadAsIncomplete) {
    Simulator().SetFault("kind=stream&stall=30&stall_after=5000");
    CHttpFile file(Proxy(), nullptr);
    ASSERT_EQ(file.Open(StreamUrl("vidOk000001"), u""), TR_OK);
    const std::string body = ReadAll(file);
    // Exactly the 5000 bytes sent before the stall are returned, and the read ends instead of
    // waiting out the 30-second stall.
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
    // Seek is the first call after Open, with no bytes read yet. The back-end answers it with a
    // new request for the rest of the body.
    ASSERT_EQ(file.Seek(307'200, SeekOrigin::Begin), 307'200);
    EXPECT_EQ(ReadAll(file), source.substr(307'200));
    EXPECT_TRUE(file.BodyComplete());
    const auto streams = Requests("stream");
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[1].Header("range"), "bytes=307200-");
    // The second stream request carries an open-ended Range from the asked byte, and the simulator
    // answers 206.
    EXPECT_EQ(streams[1].status, 206);
}

TEST_F(HttpFileTest, SeekSkipsWhenTheServerIgnoresTheRange) {
    Simulator().SetFault("kind=stream&ignore_range=1");
    const std::string source = FileContents(Simulator().Media("vidOk000001").path);
    CWinInetFile file(Proxy(), nullptr);
    ASSERT_EQ(file.Open(StreamUrl("vidOk000001"), u""), TR_OK);
    // The server answers the Range with the whole body. Seek still reports 307,200, which it can
    // only reach by reading and discarding the first 307,200 bytes.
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
    // The body breaks off at 100,000 bytes, so the reported position stays at or below what
    // actually arrived.
    EXPECT_LE(reached, 100'000);
    char block[16];
    EXPECT_EQ(file.Read(block, sizeof block), 0); // nothing left to place at a wrong position
}

TEST_F(HttpFileTest, SeekBackwardsOrOnTheSecondBackEndFails) {
    CWinInetFile first(Proxy(), nullptr);
    ASSERT_EQ(first.Open(StreamUrl("vidOk000001"), u""), TR_OK);
    char block[1024];
    ASSERT_EQ(first.Read(block, sizeof block), 1024);
    // A backward Seek fails with -1, while Seek(0, Current) reports the 1024 bytes already read.
    EXPECT_EQ(first.Seek(0, SeekOrigin::Begin), -1);
    EXPECT_EQ(first.Seek(0, SeekOrigin::Current), 1024);

    CWinHttpFile second(Proxy(), nullptr);
    ASSERT_EQ(second.Open(StreamUrl("vidOk000001"), u""), TR_OK);
    // The second back-end cannot seek at all, even on a fresh response.
    EXPECT_EQ(second.Seek(307'200, SeekOrigin::Begin), -1);
}

// A resumed request continues the file only with a range that starts at the asked byte
// and belongs to a file of the same length; anything else is replaced by the whole body.
struct ResumeFault {
    const char* name;
    const char* rule;
};

class ResumeCheckTest : public HttpFileTest, public testing::WithParamInterface<ResumeFault> {};

TEST_P(ResumeCheckTest, SeekTakesOnlyARangeOfTheSameFileFromTheAskedByte) {
    Simulator().SetFault(GetParam().rule);
    const std::string source = FileContents(Simulator().Media("vidOk000001").path);
    CWinInetFile file(Proxy(), nullptr);
    ASSERT_EQ(file.Open(StreamUrl("vidOk000001"), u""), TR_OK);
    ASSERT_EQ(file.Seek(307'200, SeekOrigin::Begin), 307'200);
    EXPECT_EQ(ReadAll(file), source.substr(307'200)); // not a byte of the wrong range or file
    const auto streams = Requests("stream");
    // The first request is the plain open, and the second is the Range request whose 206 reply was
    // refused. The third asks again without a Range, and its body is skipped up to the position.
    ASSERT_EQ(streams.size(), 3u); // the plain request, the refused range, the whole body again
    EXPECT_EQ(streams[1].status, 206);
    EXPECT_EQ(streams[2].Header("range"), "");
}

TEST_P(ResumeCheckTest, DroppedDownloadNeverJoinsAWrongRange) {
    // count=1 limits the drop to one stream reply, so a later request can run to the end.
    Simulator().SetFault("kind=stream&drop_after=307200&count=1");
    Simulator().SetFault(GetParam().rule);
    const std::string source = FileContents(Simulator().Media("vidOk000001").path);
    const fs::path target = TempFile(GetParam().name);
    CHttpFile file(Proxy(), nullptr);
    ASSERT_EQ(file.Open(StreamUrl("vidOk000001"), u""), TR_OK);
    EXPECT_EQ(file.DownloadToFile(NarrowToWide(target.string())), TR_OK);
    // The file must match the source byte for byte, which shows that DownloadToFile never wrote a
    // refused range after the dropped part.
    EXPECT_EQ(FileContents(target.string()), source);
    fs::remove(target);
}

INSTANTIATE_TEST_SUITE_P(Faults, ResumeCheckTest,
                         testing::Values(ResumeFault{"shifted", "kind=stream&range_shift=1000"},
                                         // the stream changed on the server: another total
                                         ResumeFault{"changed", "kind=stream&range_total=400000"}),
                         [](const testing::TestParamInfo<ResumeFault>& info) {
                             // Each instance is named after its fault, for example "shifted", so
                             // failures show which rule caused them.
                             return std::string(info.param.name);
                         });

TEST_F(HttpFileTest, SeekSkipsNothingWhenTheWholeBodyIsNowAnotherFile) {
    CWinInetFile file(Proxy(), nullptr);
    ASSERT_EQ(file.Open(StreamUrl("vidOk000001"), u""), TR_OK);
    // The stream changes on the server after the first answer: the range and the whole body
    // that replaces it are of another, shorter file.
    const std::string changed(1000, 'x');
    Simulator().SetFault("kind=stream&body=" + changed);
    // The range and the whole body now come from a 1000-byte file. Skipping to byte 100 of that
    // file would mix two files, so Seek reports 0 and keeps the new body from its start.
    EXPECT_EQ(file.Seek(100, SeekOrigin::Begin), 0); // at the start of the other file
    EXPECT_EQ(ReadAll(file), changed);
}

TEST_F(HttpFileTest, StalledStreamIsCancelledFromTheHandlerWithinHalfASecond) {
    WaitLongForStalls();
    Simulator().SetFault("kind=stream&stall=30&stall_after=5000");
    const fs::path target = TempFile("stalled.mp4");
    // Stop is pressed at 1000 ms, after the 5000 bytes have arrived and the stall has begun.
    StoppingTarget stop(std::chrono::milliseconds(1000)); // long after the stall began
    const FetchResult result =
        FetchToFile({StreamUrl("vidOk000001"), Proxy(), &stop, std::nullopt}, NarrowToWide(target.string()));
    const auto ended = std::chrono::steady_clock::now();
    EXPECT_EQ(result.code, TR_CANCELLED);
    EXPECT_LT(ended - stop.stopAt, std::chrono::milliseconds(500));
    // While nothing arrived the handler kept hearing the unchanged byte count.
    ASSERT_GE(stop.values.size(), 3u);
    // While stalled, the transfer keeps firing events with an unchanged byte count. That steady
    // firing is what lets the handler cancel promptly.
    EXPECT_EQ(stop.values.back(), stop.values[stop.values.size() - 2]);
    EXPECT_LE(fs::file_size(target), 5000u); // the partial file stays, as for any cancel
    EXPECT_GT(fs::file_size(target), 0u);
    fs::remove(target);
}

TEST_F(HttpFileTest, PageRequestWaitingForHeadersIsCancelledFromTheHandler) {
    WaitLongForStalls();
    Simulator().SetFault("kind=info&stall=30&stall_after=-1");
    StoppingTarget stop(std::chrono::milliseconds(600));
    WideString page;
    // The progress range 0 to 100 maps the bytes read onto percent values, so with no body read
    // every report is 0.
    const FetchResult result = FetchPage({InfoUrl, Proxy(), &stop, ProgressRange{0, 100}}, page);
    EXPECT_EQ(result.code, TR_CANCELLED);
    EXPECT_LT(std::chrono::steady_clock::now() - stop.stopAt, std::chrono::milliseconds(500));
    EXPECT_GE(stop.values.size(), 2u); // reported while waiting for the headers
    for (const std::int32_t value : stop.values)
        EXPECT_EQ(value, 0);                // the low end of the range: nothing has been read
    // A cancel ends the fetch outright. It does not count as a failure that sends the request
    // through the second back-end.
    EXPECT_EQ(Requests("info").size(), 1u); // a cancel is not retried through the second back-end
}

TEST_F(HttpFileTest, FailedTransferKeepsTheTransportsReason) {
    CHttpFile refused(NarrowToWide(DeadProxy), nullptr);
    EXPECT_EQ(refused.Open(InfoUrl, u""), TR_CONNECT_FAILED);
    // The failure reason passed up from the transport names the proxy address that refused the
    // connection. Streaming it with the assertion shows the reason when the check fails.
    EXPECT_NE(refused.FailureReason().find("127.0.0.1"), std::string::npos) << refused.FailureReason();

    Simulator().SetFault("kind=stream&drop_after=307200");
    std::vector<std::uint8_t> body;
    const FetchResult dropped = FetchBytes({StreamUrl("vidOk000001"), Proxy(), nullptr, std::nullopt}, body);
    EXPECT_EQ(dropped.code, TR_CONNECT_FAILED);
    // A body dropped part way is a connect failure, and the result carries a non-empty reason.
    EXPECT_FALSE(dropped.reason.empty());

    CHttpFile fine(Proxy(), nullptr);
    ASSERT_EQ(fine.Open(InfoUrl, u""), TR_OK);
    ReadAll(fine);
    // After a successful open and read, FailureReason is empty.
    EXPECT_EQ(fine.FailureReason(), "");
}

} // namespace
