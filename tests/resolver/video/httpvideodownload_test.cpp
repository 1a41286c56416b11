// Tests of the video object against the site simulator: resolution through the information
// request and the watch page, variant probes, stream downloads with resumption, and covers.
#include "resolver/video/httpvideodownload.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "resolver/objectsupport/resultcodes.h"
#include "resolver/text/urlparam.h"
#include "resolver/transport/transfersettings.h"
#include "resolver/transport/winhttpfile.h"
#include "tests/resolver/transport/scopedtransfertimeouts.h"
#include "tests/support/scopedenvironment.h"
#include "tests/support/sitesimulatortest.h"
#include "tests/support/testfolder.h"

namespace fs = std::filesystem;
using testsupport::SimulatorRequest;

namespace {

// A loopback address on port 1; the tests rely on no proxy answering there, so every request
// through it fails to connect.
constexpr char DeadProxy[] = "127.0.0.1:1";

// The video object with its fields opened up and its Progress event recorded.
class TestVideo : public CHttpVideoDownload {
public:
    using CHttpVideoDownload::m_strPageUrl;
    using CHttpVideoDownload::m_strStreamUrl;
    using CHttpVideoDownload::m_strThumbnailUrl;

    // Records every Progress value in order and, once the recorded count passes cancelFrom, sets
    // the cancel flag to -1. With cancelFrom 0 the very first event (size 1 > 0) cancels; with
    // cancelFrom 3 the fourth one does.
    void Fire(std::int32_t value, std::int16_t* cancel) override {
        events.push_back(value);
        if (cancelFrom >= 0 && static_cast<int>(events.size()) > cancelFrom)
            *cancel = -1;
    }

    // Each text getter checks for S_OK and hands the returned BSTR to Bstr::Attach, so a test
    // compares plain wide strings.
    WideString Title() {
        BSTR text = nullptr;
        EXPECT_EQ(get_Title(&text), S_OK);
        return Bstr::Attach(text).Str();
    }
    WideString ErrorBox() {
        BSTR text = nullptr;
        EXPECT_EQ(GetErrorBox(&text), S_OK);
        return Bstr::Attach(text).Str();
    }
    WideString ResponseUrl() {
        BSTR text = nullptr;
        EXPECT_EQ(GetResponseURL(&text), S_OK);
        return Bstr::Attach(text).Str();
    }
    // The numeric getters start from -1, so a getter that returns S_OK without writing its result
    // shows up as -1 rather than a plausible 0.
    double Duration() {
        double value = -1;
        EXPECT_EQ(get_Duration(&value), S_OK);
        return value;
    }
    LONG Size() {
        LONG value = -1;
        EXPECT_EQ(get_Size(&value), S_OK);
        return value;
    }
    LONG FilesCount() {
        LONG value = -1;
        EXPECT_EQ(get_videoFilesCount(&value), S_OK);
        return value;
    }
    // Passes the proxy as a BSTR, the same way a caller of the object would.
    void UseProxy(const std::string& proxy) {
        Bstr name(NarrowToWide(proxy));
        EXPECT_EQ(SetProxy(name.Get()), S_OK);
    }

    // Every value given to Fire, in arrival order: percent for page and cover requests, byte
    // counts for stream saves.
    std::vector<std::int32_t> events;
    int cancelFrom = -1; // cancel from this (0-based) event on
};

class VideoTest : public testsupport::SiteSimulatorTest {
protected:
    // The base set-up must run first so the simulator exists before its proxy address is read;
    // every request of the object then goes through the simulator.
    void SetUp() override {
        SiteSimulatorTest::SetUp();
        m_video.UseProxy(Simulator().ProxyAddress());
    }

    std::string Target(const std::string& name) const { return m_folder.File(name); }
    // Asks the simulator for the information reply itself and reads its token. The "?" in front
    // lets GetUrlParam read the reply body as a query string; the token is returned
    // percent-decoded and in UTF-8.
    std::string Token(const std::string& id) const {
        const auto reply = Simulator().Fetch("http://www.youtube.com/get_video_info?video_id=" + id);
        return WideToUtf8(GetUrlParam(WideString(u"?").append(NarrowToWide(reply.body)), u"token"));
    }

    // Declared before m_video, so it is built first and destroyed last: the Quick time-outs
    // (one-second stall limit) cover the video's whole life, and then the earlier values come
    // back. Because it restores its saved values, a test that sets other time-outs itself is
    // undone at the end too.
    ScopedTransferTimeouts m_timeouts{ScopedTransferTimeouts::Quick()};
    TestVideo m_video;
    TestFolder m_folder;
};

// -- resolution ----------------------------------------------------------------------------------

TEST_F(VideoTest, ResolvesThroughTheInformationRequest) {
    // The extra feature parameter must not reach the information request, which is built from the
    // id alone.
    ASSERT_EQ(m_video.PreOpen("http://www.youtube.com/watch?v=vidOk000001&feature=related"), S_OK);
    EXPECT_EQ(m_video.Title(), u"Plain Song");
    EXPECT_EQ(m_video.Duration(), 247.0);
    EXPECT_EQ(m_video.m_strThumbnailUrl, u"http://i.ytimg.com/vi/vidOk000001/default.jpg");
    // The token as received, percent-decoded and not re-encoded.
    EXPECT_EQ(WideToUtf8(m_video.m_strStreamUrl),
              "http://youtube.com/get_video?video_id=vidOk000001&t=" + Token("vidOk000001"));
    // The response address is built from the id alone, whatever the page address looked like.
    EXPECT_EQ(m_video.ResponseUrl(), u"http://www.youtube.com/video_response_view_all?v=vidOk000001");
    EXPECT_EQ(m_video.ErrorBox(), u"");
    const auto requests = Requests();
    ASSERT_GE(requests.size(), 1u);
    EXPECT_EQ(requests[0].url, "http://www.youtube.com/get_video_info?video_id=vidOk000001");
    // The information request succeeded, so the watch page is never fetched.
    EXPECT_TRUE(Requests("watch").empty());
}

TEST_F(VideoTest, TitleKeepsItsUtf8Characters) {
    ASSERT_EQ(m_video.PreOpen("youtube.com/watch?v=vidUmlaut01"), S_OK);
    // The title arrives as UTF-8 and must be decoded into UTF-16, not widened byte by byte.
    EXPECT_EQ(m_video.Title(), u"Grüße aus Köln – Straßenmusik");
    EXPECT_EQ(m_video.Duration(), 215.0);
}

struct CanonicalCase {
    const char* address;
    // Each case pairs an accepted spelling of an address with the page address the object must
    // request.
    const char* requested; // the watch page address that is requested
};

class CanonicalAddressTest : public VideoTest, public testing::WithParamInterface<CanonicalCase> {};

TEST_P(CanonicalAddressTest, PageIsRequestedAsHttpWwwFromTheSiteNameOn) {
    // The information request of this video fails, so the watch page shows the address used.
    ASSERT_EQ(m_video.PreOpen(GetParam().address), S_OK);
    EXPECT_EQ(WideToUtf8(m_video.m_strPageUrl), GetParam().address); // kept exactly as passed
    const auto info = Requests("info");
    ASSERT_EQ(info.size(), 1u);
    // The information request is always rebuilt from the id, whichever host or scheme was given.
    EXPECT_EQ(info[0].url, "http://www.youtube.com/get_video_info?video_id=vidInfoFail");
    const auto watch = Requests("watch");
    ASSERT_EQ(watch.size(), 1u);
    EXPECT_EQ(watch[0].url, GetParam().requested);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CanonicalAddressTest,
    testing::Values(
        CanonicalCase{"http://www.youtube.com/watch?v=vidInfoFail",
                      "http://www.youtube.com/watch?v=vidInfoFail"},
        CanonicalCase{"youtube.com/watch?v=vidInfoFail", "http://www.youtube.com/watch?v=vidInfoFail"},
        CanonicalCase{"www.youtube.com/watch?v=vidInfoFail", "http://www.youtube.com/watch?v=vidInfoFail"},
        CanonicalCase{"http://uk.youtube.com/watch?v=vidInfoFail&feature=related",
                      "http://www.youtube.com/watch?v=vidInfoFail&feature=related"},
        CanonicalCase{"https://m.youtube.com/watch?feature=related&v=vidInfoFail",
                      "http://www.youtube.com/watch?feature=related&v=vidInfoFail"},
        CanonicalCase{"http://www.youtube.com/watch%3Fv%3DvidInfoFail",
                      "http://www.youtube.com/watch?v=vidInfoFail"}));

class BadAddressTest : public VideoTest, public testing::WithParamInterface<const char*> {};

TEST_P(BadAddressTest, IsRefusedWithoutAnyRequest) {
    // Refusal happens before any network traffic, so the title stays empty and the simulator logs
    // nothing.
    EXPECT_EQ(m_video.PreOpen(GetParam()), VD_E_BADADDRESS);
    EXPECT_EQ(m_video.Title(), u"");
    EXPECT_TRUE(Requests().empty());
}

// The cases cover a missing v parameter, playlist and user pages, another host, a host in other
// letter case, and the empty string.
INSTANTIATE_TEST_SUITE_P(Cases, BadAddressTest,
                         testing::Values("http://www.youtube.com/watch?feature=related",
                                         "http://www.youtube.com/view_play_list?p=PL120ENTRIES",
                                         "http://www.youtube.com/user/MusikFreundin",
                                         "http://www.varnelo.example/watch?v=vidOk000001",
                                         "http://www.YouTube.com/watch?v=vidOk000001", "",
                                         // An id with a line break could only break the request line.
                                         "http://www.youtube.com/watch?v=vid%0D%0AHost:%20x"));

TEST_F(VideoTest, NullAddressIsABadAddress) {
    // A null pointer is refused like any other unusable address, not dereferenced.
    EXPECT_EQ(m_video.PreOpen(nullptr), VD_E_BADADDRESS);
}

TEST_F(VideoTest, FailedInformationRequestFallsBackToTheWatchPageAndKeepsTheReason) {
    // The information request fails, so resolution goes through the watch page.
    ASSERT_EQ(m_video.PreOpen("http://www.youtube.com/watch?v=vidInfoFail"), S_OK);
    // The reason from the failed information request is kept even though the fallback succeeded.
    EXPECT_EQ(m_video.ErrorBox(), u"Some text");
    EXPECT_EQ(m_video.Title(), u"My & Song"); // entities decoded, site prefix dropped
    EXPECT_EQ(m_video.Duration(), 200.0);
    EXPECT_EQ(m_video.m_strThumbnailUrl, u""); // this path never yields a picture
    EXPECT_EQ(m_video.ResponseUrl(), u"http://www.youtube.com/video_response_view_all?v=vidInfoFail");
    // The page's token, taken as it stands, opens the stream.
    EXPECT_EQ(m_video.m_strStreamUrl.rfind(u"http://youtube.com/get_video?video_id=vidInfoFail&t=", 0), 0u);
    // Open with the address already resolved reuses the page's stream address and probes it; the
    // size must match the simulator's media file.
    EXPECT_EQ(m_video.Open("http://www.youtube.com/watch?v=vidInfoFail"), S_OK);
    EXPECT_EQ(m_video.Size(), Simulator().Media("vidInfoFail").size);
}

TEST_F(VideoTest, InformationReplyWithoutStatusFallsBackToTheWatchPage) {
    // A reply that has no status counts as a failure but gives no reason, so the error text stays
    // empty.
    ASSERT_EQ(m_video.PreOpen("http://www.youtube.com/watch?v=vidInfoNone"), S_OK);
    EXPECT_EQ(m_video.Title(), u"Silent Info");
    EXPECT_EQ(m_video.ErrorBox(), u"");
}

TEST_F(VideoTest, WatchPageErrorBoxBecomesTheErrorText) {
    // A page that shows an error box fails with a site error, and its text becomes the error text.
    EXPECT_EQ(m_video.PreOpen("http://www.youtube.com/watch?v=vidGone0001"), VD_E_SITEERROR);
    EXPECT_NE(m_video.ErrorBox().find(u"This video has been removed by the user."), WideString::npos);
    EXPECT_EQ(m_video.Title(), u"");
}

TEST_F(VideoTest, FailureEverywhereLeavesNoDataAndOpenDoesNotResolveAgain) {
    const char* address = "http://www.youtube.com/watch?v=vidNoText01";
    // Both routes fail and neither gives any text.
    EXPECT_EQ(m_video.PreOpen(address), VD_E_SITEERROR);
    EXPECT_EQ(m_video.ErrorBox(), u"");
    EXPECT_EQ(m_video.Title(), u"");
    // The log is cleared so the next check sees only what Open sends.
    Simulator().ClearLog();
    // The same address counts as resolved even though resolving failed; with no stream address,
    // Open fails at once without a probe.
    EXPECT_EQ(m_video.Open(address), VD_E_CONNECT);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(VideoTest, ACancelAtTheInformationRequestEndsPreOpenWithoutTheWatchPage) {
    // The first event (0) of the information request cancels, so exactly one event is recorded.
    m_video.cancelFrom = 0;
    EXPECT_EQ(m_video.PreOpen("http://www.youtube.com/watch?v=vidOk000001"), VD_E_CANCELLED);
    EXPECT_EQ(Requests("info").size(), 1u);
    EXPECT_TRUE(Requests("watch").empty());
    EXPECT_EQ(m_video.events, (std::vector<std::int32_t>{0}));
}

TEST_F(VideoTest, ACancelDuringAStalledInformationRequestEndsPreOpenAtOnce) {
    // The information reply stalls for 20 seconds, far beyond the one-second stall limit.
    Simulator().SetFault("kind=info&stall=20&stall_after=-1");
    m_video.cancelFrom = 3; // the fourth repeat while nothing arrives
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m_video.PreOpen("http://www.youtube.com/watch?v=vidOk000001"), VD_E_CANCELLED);
    // Cancelling must end the repeated waits promptly, and the empty watch log shows PreOpen stops
    // there instead of falling back to the page.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(Requests("watch").empty());
}

TEST_F(VideoTest, PageProgressIsReportedInPercent) {
    ASSERT_EQ(m_video.PreOpen("http://www.youtube.com/watch?v=vidOk000001"), S_OK);
    ASSERT_GE(m_video.events.size(), 2u);
    // Page progress goes from 0 to 100, unlike stream saves, which report byte counts.
    EXPECT_EQ(m_video.events.front(), 0);
    EXPECT_EQ(m_video.events.back(), 100);
}

TEST_F(VideoTest, UnreachableSiteIsAConnectError) {
    m_video.UseProxy(DeadProxy);
    EXPECT_EQ(m_video.PreOpen("http://www.youtube.com/watch?v=vidOk000001"), VD_E_CONNECT);
}

TEST_F(VideoTest, ConnectionFailureLeavesTheTransportsReasonInTheErrorText) {
    m_video.UseProxy(DeadProxy);
    ASSERT_EQ(m_video.PreOpen("http://www.youtube.com/watch?v=vidOk000001"), VD_E_CONNECT);
    // For diagnostics: the front end shows no site text for a connection failure.
    const std::string reason = WideToUtf8(m_video.ErrorBox());
    // The transport's message names the proxy it could not reach.
    EXPECT_NE(reason.find("127.0.0.1"), std::string::npos) << reason;
}

TEST_F(VideoTest, StalledSiteEndsWithAConnectErrorInsteadOfHanging) {
    // Both resolution routes stall for 60 seconds, so only the stall time-out can end them.
    Simulator().SetFault("kind=info&stall=60&stall_after=-1");
    Simulator().SetFault("kind=watch&stall=60&stall_after=-1");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m_video.PreOpen("http://www.youtube.com/watch?v=vidOk000001"), VD_E_CONNECT);
    // The 30-second bound is half the simulated stall, so passing shows that the time-out ended
    // each request, not the server.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(VideoTest, EmptyProxyTakesTheProxyFromTheEnvironment) {
    // Both spellings of the bypass list are cleared so that no host skips the proxy named in
    // http_proxy.
    ScopedEnvironment noProxy("no_proxy", nullptr);
    ScopedEnvironment noProxyUpper("NO_PROXY", nullptr);
    ScopedEnvironment proxyVariable("http_proxy", ("http://" + Simulator().ProxyAddress()).c_str());
    // An empty proxy name makes the transport use the environment, which here points at the
    // simulator.
    m_video.UseProxy("");
    EXPECT_EQ(m_video.PreOpen("http://www.youtube.com/watch?v=vidOk000001"), S_OK);
    EXPECT_EQ(m_video.Title(), u"Plain Song");
}

TEST_F(VideoTest, ProxyNameEndsAtItsFirstNul) {
    // The BSTR length counts the text after the NUL, so only a reader that stops at the first NUL
    // gets a usable proxy address.
    const std::u16string withJunk = NarrowToWide(Simulator().ProxyAddress()) + u'\0' + u"junk";
    BSTR name = SysAllocStringLen(withJunk.data(), static_cast<UINT>(withJunk.size()));
    EXPECT_EQ(m_video.SetProxy(name), S_OK);
    // The BSTR is freed before PreOpen, so SetProxy must have kept its own copy of the name.
    SysFreeString(name);
    EXPECT_EQ(m_video.PreOpen("http://www.youtube.com/watch?v=vidOk000001"), S_OK);
    EXPECT_EQ(m_video.SetProxy(nullptr), S_OK); // a null BSTR is an empty proxy
}

// -- variant probes ------------------------------------------------------------------------------

TEST_F(VideoTest, OpenProbesTheSelectedVariantOnly) {
    const char* address = "http://www.youtube.com/watch?v=vidOnly1800";
    // This video exists only in format 18, which the object's table holds at index 2.
    const auto media = Simulator().Media("vidOnly1800", "18");
    // Open without PreOpen resolves on the first pass and then probes the selected variant on
    // every pass; a failed probe leaves the size and file count at 0.
    for (LONG variant = 0; variant < 6; ++variant) {
        ASSERT_EQ(m_video.put_videoFileCurrent(variant), S_OK);
        const HRESULT expected = variant == 2 ? S_OK : VD_E_NOSTREAM;
        EXPECT_EQ(m_video.Open(address), expected) << variant;
        EXPECT_EQ(m_video.Size(), variant == 2 ? media.size : 0) << variant;
        EXPECT_EQ(m_video.FilesCount(), variant == 2 ? 1 : 0) << variant;
    }
    // Resolved once, then one probe per variant with its suffix.
    EXPECT_EQ(Requests("info").size(), 1u);
    // One stream request per variant in selection order: index 0 sends no format, index 2 sends
    // 18, and index 5 adds fmt=35 to the address.
    const auto streams = Requests("stream");
    ASSERT_EQ(streams.size(), 6u);
    EXPECT_EQ(streams[0].format, "none");
    EXPECT_EQ(streams[2].format, "18");
    EXPECT_NE(streams[5].target.find("&fmt=35"), std::string::npos);
}

TEST_F(VideoTest, SelectionOutsideTheTableHasNoStreamAndMakesNoProbe) {
    const char* address = "http://www.youtube.com/watch?v=vidOk000001";
    ASSERT_EQ(m_video.PreOpen(address), S_OK);
    // The table has indices 0 to 5, so 6, 7 and -1 are outside it. The setter still accepts them
    // and the getter returns them unchanged; only Open refuses them.
    for (const LONG selection : {7, 6, -1}) {
        ASSERT_EQ(m_video.put_videoFileCurrent(selection), S_OK);
        LONG current = 0;
        EXPECT_EQ(m_video.get_videoFileCurrent(&current), S_OK);
        EXPECT_EQ(current, selection);
        EXPECT_EQ(m_video.Open(address), VD_E_NOSTREAM);
        EXPECT_EQ(m_video.FilesCount(), 0);
    }
    // No probe is sent for a selection that has no table entry.
    EXPECT_TRUE(Requests("stream").empty());
}

TEST_F(VideoTest, OpenResolvesOnlyAnotherAddress) {
    ASSERT_EQ(m_video.PreOpen("http://www.youtube.com/watch?v=vidOk000001"), S_OK);
    ASSERT_EQ(m_video.Open("http://www.youtube.com/watch?v=vidOk000001"), S_OK);
    EXPECT_EQ(Requests("info").size(), 1u);
    // A different address triggers a new resolution and replaces the title.
    ASSERT_EQ(m_video.Open("http://www.youtube.com/watch?v=vidUmlaut01"), S_OK);
    EXPECT_EQ(Requests("info").size(), 2u);
    EXPECT_EQ(m_video.Title(), u"Grüße aus Köln – Straßenmusik");
}

TEST_F(VideoTest, StalledProbeRepeatsZeroAndIsCancelledFromTheHandler) {
    const char* address = "http://www.youtube.com/watch?v=vidOk000001";
    ASSERT_EQ(m_video.PreOpen(address), S_OK);
    // The stall limit is raised to 30 seconds, so only the handler's cancel can end the stalled
    // probe within the 5-second bound; m_timeouts puts the old values back afterwards.
    TransferTimeouts patient = CurrentTransferTimeouts();
    patient.stallSeconds = 30; // the handler, not the time-out, ends the probe
    SetTransferTimeouts(patient);
    Simulator().SetFault("kind=stream&stall=30&stall_after=-1");
    // Events from PreOpen are cleared so that only the probe's repeats are counted.
    m_video.events.clear();
    // With cancelFrom 2 the third event cancels, so exactly three zeros must be recorded.
    m_video.cancelFrom = 2;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(m_video.Open(address), VD_E_CANCELLED);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    ASSERT_EQ(m_video.events.size(), 3u); // cancelled at the third repeat, at once
    for (const std::int32_t value : m_video.events)
        EXPECT_EQ(value, 0);
    // A cancelled probe leaves no size.
    EXPECT_EQ(m_video.Size(), 0);
}

TEST_F(VideoTest, WidthAndHeightAreAlwaysZero) {
    LONG width = -1, height = -1;
    EXPECT_EQ(m_video.get_Width(&width), S_OK);
    EXPECT_EQ(m_video.get_Height(&height), S_OK);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    // Opening a stream does not change the dimensions either.
    ASSERT_EQ(m_video.Open("http://www.youtube.com/watch?v=vidOk000001"), S_OK);
    EXPECT_EQ(m_video.get_Width(&width), S_OK);
    EXPECT_EQ(m_video.get_Height(&height), S_OK);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST_F(VideoTest, NullOutPointersAreRefused) {
    // Each getter checks its out pointer before doing any work.
    EXPECT_EQ(m_video.get_Title(nullptr), E_POINTER);
    EXPECT_EQ(m_video.get_Size(nullptr), E_POINTER);
    EXPECT_EQ(m_video.get_Duration(nullptr), E_POINTER);
    EXPECT_EQ(m_video.GetErrorBox(nullptr), E_POINTER);
    EXPECT_EQ(m_video.GetCover(nullptr), E_POINTER);
}

// -- stream download -----------------------------------------------------------------------------

class SaveTest : public VideoTest {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        // Open resolves and probes, so the stream address and size are known before any Save.
        ASSERT_EQ(m_video.Open(Address), S_OK);
        // The simulator's media file is the reference every saved byte is compared against.
        m_source = FileContents(Simulator().Media("vidOk000001").path);
        ASSERT_EQ(m_video.Size(), static_cast<LONG>(m_source.size()));
        // Clearing the log and events leaves each test only the requests and progress of its own
        // Save.
        Simulator().ClearLog();
        m_video.events.clear();
    }
    static constexpr const char* Address = "http://www.youtube.com/watch?v=vidOk000001";
    std::string m_source;
};

TEST_F(SaveTest, WholeStreamArrivesByteIdentical) {
    ASSERT_EQ(m_video.Save(Target("v.mp4").c_str()), S_OK);
    EXPECT_EQ(FileContents(Target("v.mp4")), m_source);
    ASSERT_FALSE(m_video.events.empty());
    EXPECT_EQ(m_video.events.front(), 0);
    // Save reports byte counts, so the last event equals the file size and the counts never
    // decrease.
    EXPECT_EQ(m_video.events.back(), static_cast<std::int32_t>(m_source.size()));
    EXPECT_TRUE(std::is_sorted(m_video.events.begin(), m_video.events.end()));
}

TEST_F(SaveTest, DroppedConnectionResumesWithARangeRequest) {
    // The first stream response drops after 307200 bytes (300 × 1024); later responses are whole.
    Simulator().SetFault("kind=stream&drop_after=307200&count=1");
    ASSERT_EQ(m_video.Save(Target("v.mp4").c_str()), S_OK);
    EXPECT_EQ(FileContents(Target("v.mp4")), m_source);
    // The resumed pass reports where it starts, and only larger counts follow.
    const auto& events = m_video.events;
    // The first pair of equal neighbours is the dropped pass's last count followed by the resumed
    // pass's starting count.
    const auto resume = std::adjacent_find(events.begin(), events.end());
    ASSERT_NE(resume, events.end());
    EXPECT_EQ(*resume, 307'200);
    EXPECT_TRUE(std::is_sorted(events.begin(), events.end()));
    const auto streams = Requests("stream");
    ASSERT_FALSE(streams.empty());
    // The last request resumes at the dropped byte, and the simulator answers it with a partial
    // response.
    EXPECT_EQ(streams.back().Header("range"), "bytes=307200-");
    EXPECT_EQ(streams.back().status, 206);
}

TEST_F(SaveTest, DroppedConnectionResumesAlsoWhenTheServerIgnoresRanges) {
    Simulator().SetFault("kind=stream&drop_after=307200&count=1");
    // The simulator answers the resume with no regard to the range; the saved file must still be
    // byte-identical.
    Simulator().SetFault("kind=stream&ignore_range=1");
    ASSERT_EQ(m_video.Save(Target("v.mp4").c_str()), S_OK);
    EXPECT_EQ(FileContents(Target("v.mp4")), m_source);
}

TEST_F(SaveTest, FallbackBackEndRestartsTheFileFromTheStart) {
    Simulator().SetFault("kind=stream&drop_after=307200&count=1");
    // The fallback back end is driven directly, with the video as its event sink, so Fire still
    // records its progress.
    CWinHttpFile file(NarrowToWide(Simulator().ProxyAddress()), &m_video);
    ASSERT_EQ(file.Open(m_video.m_strStreamUrl, u""), TR_OK);
    ASSERT_EQ(file.DownloadToFile(NarrowToWide(Target("v.mp4"))), TR_OK);
    EXPECT_EQ(FileContents(Target("v.mp4")), m_source);
    const auto& events = m_video.events;
    const auto resume = std::adjacent_find(events.begin(), events.end());
    ASSERT_NE(resume, events.end());
    EXPECT_EQ(*resume, 307'200);
    // At least the two equal counts and one more event must follow.
    ASSERT_GE(events.end() - resume, 3);
    // After repeating 307200, the restarted pass counts from zero, so its first read reports 1024.
    EXPECT_EQ(*(resume + 2), 1024); // counting starts again
    // The fallback never asks for a range; it restarts the whole body instead.
    for (const SimulatorRequest& request : Requests("stream"))
        EXPECT_EQ(request.Header("range"), "");
}

TEST_F(SaveTest, StreamThatNeverCompletesIsNotASuccess) {
    // Without a count every response drops after 1000 bytes, so the stream can never be completed.
    Simulator().SetFault("kind=stream&drop_after=1000");
    EXPECT_EQ(m_video.Save(Target("v.mp4").c_str()), VD_E_CONNECT);
    EXPECT_LT(fs::file_size(Target("v.mp4")), m_source.size());
}

TEST_F(SaveTest, StalledStreamEndsWithAConnectErrorInsteadOfHanging) {
    Simulator().SetFault("kind=stream&stall=60&stall_after=-1");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m_video.Save(Target("v.mp4").c_str()), VD_E_CONNECT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    // A stream that delivers no byte before the time-out leaves no file behind.
    EXPECT_FALSE(fs::exists(Target("v.mp4")));
}

TEST_F(SaveTest, CancelAtTheFirstEventLeavesAnEmptyFile) {
    // Cancelling at the first event (0) stops the save before any byte is written, though the file
    // already exists.
    m_video.cancelFrom = 0;
    EXPECT_EQ(m_video.Save(Target("v.mp4").c_str()), VD_E_CANCELLED);
    ASSERT_TRUE(fs::exists(Target("v.mp4")));
    EXPECT_EQ(fs::file_size(Target("v.mp4")), 0u);
    EXPECT_EQ(m_video.events, (std::vector<std::int32_t>{0}));
}

TEST_F(SaveTest, CancelHalfWayKeepsWhatWasWritten) {
    // The 101st event cancels; by then some bytes have been written.
    m_video.cancelFrom = 100;
    EXPECT_EQ(m_video.Save(Target("v.mp4").c_str()), VD_E_CANCELLED);
    const std::string partial = FileContents(Target("v.mp4"));
    // The last reported count equals the bytes on disk, and they are a prefix of the source.
    EXPECT_EQ(partial.size(), static_cast<std::size_t>(m_video.events.back()));
    EXPECT_EQ(partial, m_source.substr(0, partial.size()));
}

TEST_F(SaveTest, UnwritableTargetReturnsTheFileErrorValueOne) {
    // Neither a missing folder nor a folder itself can be opened for writing; Save reports this as
    // the plain value 1, not an error HRESULT.
    for (const std::string& target : {Target("no-such-folder/v.mp4"), m_folder.Path()})
        EXPECT_EQ(m_video.Save(target.c_str()), 1) << target;
    EXPECT_EQ(m_video.Save(nullptr), 1);
}

TEST_F(SaveTest, SelectionOutsideTheTableCreatesNoFile) {
    // A selection outside the table fails before the target is created and before any request.
    ASSERT_EQ(m_video.put_videoFileCurrent(7), S_OK);
    EXPECT_EQ(m_video.Save(Target("v.mp4").c_str()), VD_E_NOSTREAM);
    EXPECT_FALSE(fs::exists(Target("v.mp4")));
    EXPECT_TRUE(Requests().empty());
}

TEST_F(VideoTest, SaveBeforeResolvingIsAConnectErrorWithoutFile) {
    // Without a stream address, Save fails before creating a file.
    EXPECT_EQ(m_video.Save(Target("v.mp4").c_str()), VD_E_CONNECT);
    EXPECT_FALSE(fs::exists(Target("v.mp4")));
}

// -- covers --------------------------------------------------------------------------------------

class CoverTest : public VideoTest {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        // The information route supplies a thumbnail address; the watch page route does not.
        ASSERT_EQ(m_video.PreOpen("http://www.youtube.com/watch?v=vidOk000001"), S_OK);
        // The expected bytes are fetched directly from the simulator.
        m_picture = Simulator().Fetch(WideToUtf8(m_video.m_strThumbnailUrl)).body;
        // The picture must be larger than 1000 bytes so that the 500-byte drop test really cuts it
        // short.
        ASSERT_GT(m_picture.size(), 1000u);
        // Clearing the log removes the direct fetch, so each test counts only the object's own
        // thumbnail requests.
        Simulator().ClearLog();
        m_video.events.clear();
    }
    // Copies out a one-dimensional byte array. For any other type it returns an empty string, so
    // the comparison fails instead of reading a wrong pointer.
    static std::string ArrayBytes(const VARIANT& value) {
        EXPECT_EQ(value.vt, VT_ARRAY | VT_UI1);
        if (value.vt != (VT_ARRAY | VT_UI1))
            return {};
        LONG lower = -1, upper = -1;
        EXPECT_EQ(SafeArrayGetLBound(value.parray, 1, &lower), S_OK);
        EXPECT_EQ(SafeArrayGetUBound(value.parray, 1, &upper), S_OK);
        EXPECT_EQ(lower, 0);
        void* data = nullptr;
        EXPECT_EQ(SafeArrayAccessData(value.parray, &data), S_OK);
        // The bounds are inclusive, so the size is upper - lower + 1: bounds 0 and 1499 give 1500
        // bytes.
        std::string bytes(static_cast<const char*>(data), static_cast<std::size_t>(upper - lower + 1));
        SafeArrayUnaccessData(value.parray);
        return bytes;
    }
    std::string m_picture;
};

TEST_F(CoverTest, CoverWithLengthReportsPercentAndArrivesWhole) {
    Variant cover;
    ASSERT_EQ(m_video.GetCover(cover.Put()), S_OK);
    EXPECT_EQ(ArrayBytes(cover), m_picture);
    ASSERT_GE(m_video.events.size(), 2u);
    EXPECT_EQ(m_video.events.front(), 0);
    // With a length known, cover progress is reported in percent and ends at 100.
    EXPECT_EQ(m_video.events.back(), 100);
    EXPECT_TRUE(std::is_sorted(m_video.events.begin(), m_video.events.end()));
    EXPECT_EQ(Requests("thumbnail").size(), 1u);
}

TEST_F(CoverTest, CoverWithoutLengthIsFetchedOnce) {
    // Without a Content-Length no percentage can be computed, so every event is 0.
    Simulator().SetFault("kind=thumbnail&no_length=1");
    Variant cover;
    ASSERT_EQ(m_video.GetCover(cover.Put()), S_OK);
    EXPECT_EQ(ArrayBytes(cover), m_picture);
    EXPECT_TRUE(
        std::all_of(m_video.events.begin(), m_video.events.end(), [](std::int32_t v) { return v == 0; }));

    ASSERT_EQ(m_video.SaveCover(Target("c.jpg").c_str()), S_OK);
    EXPECT_EQ(FileContents(Target("c.jpg")), m_picture);
    // Each call fetches the picture exactly once, even without a length.
    EXPECT_EQ(Requests("thumbnail").size(), 2u); // one for each call, never ten
}

TEST_F(CoverTest, SaveCoverWritesThePicture) {
    ASSERT_EQ(m_video.SaveCover(Target("c.jpg").c_str()), S_OK);
    EXPECT_EQ(FileContents(Target("c.jpg")), m_picture);
    EXPECT_EQ(m_video.events.back(), 100);
    // SaveCover reports a target it cannot write as VD_S_FILEERROR, unlike Save's plain 1.
    EXPECT_EQ(m_video.SaveCover(Target("missing/c.jpg").c_str()), VD_S_FILEERROR);
}

TEST_F(CoverTest, BrokenPictureIsNoPicture) {
    // The picture is cut off after 500 of its more than 1000 bytes.
    Simulator().SetFault("kind=thumbnail&drop_after=500");
    Variant cover;
    ASSERT_EQ(m_video.GetCover(cover.Put()), S_OK);
    // An incomplete picture is still a success, but the result holds no data.
    EXPECT_EQ(cover.vt, VT_NULL);
}

TEST_F(CoverTest, UnreachablePictureIsNoPicture) {
    // The proxy is switched only after PreOpen, so the thumbnail address is already known but
    // unreachable.
    m_video.UseProxy(DeadProxy);
    Variant cover;
    ASSERT_EQ(m_video.GetCover(cover.Put()), S_OK);
    EXPECT_EQ(cover.vt, VT_NULL);
    // SaveCover, unlike GetCover, reports the connection failure and leaves no file.
    EXPECT_EQ(m_video.SaveCover(Target("c.jpg").c_str()), VD_E_CONNECT);
    EXPECT_FALSE(fs::exists(Target("c.jpg")));
}

TEST_F(VideoTest, WithoutThumbnailThereIsNoCover) {
    ASSERT_EQ(m_video.PreOpen("http://www.youtube.com/watch?v=vidInfoFail"), S_OK); // watch page path
    // With no thumbnail address there is nothing to fetch: SaveCover reports a site error,
    // GetCover returns an empty result, and no thumbnail request is sent.
    EXPECT_EQ(m_video.SaveCover(Target("c.jpg").c_str()), VD_E_SITEERROR);
    EXPECT_FALSE(fs::exists(Target("c.jpg")));
    Variant cover;
    EXPECT_EQ(m_video.GetCover(cover.Put()), S_OK);
    EXPECT_EQ(cover.vt, VT_NULL);
    EXPECT_TRUE(Requests("thumbnail").empty());
}

} // namespace
