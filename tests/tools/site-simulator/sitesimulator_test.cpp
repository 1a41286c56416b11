// The C++ fixture starts the simulator, fetches through it as a proxy and reads its log and faults.
#include "tests/support/sitesimulator.h"

#include <gtest/gtest.h>

#include "tests/support/sitesimulatortest.h"

namespace testsupport {
namespace {

// Sent as the User-Agent header so the test can check that the simulator logs request headers
// verbatim.
constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.0)";

// Inherits SiteSimulatorTest's SetUp, so each test starts with an empty log and no faults.
class SiteSimulatorFixtureTest : public SiteSimulatorTest {};

TEST_F(SiteSimulatorFixtureTest, FetchesAPageThroughTheProxyAndLogsIt) {
    SiteSimulator& sim = Simulator();
    const HttpReply reply =
        sim.Fetch("http://www.youtube.com/watch?v=vidOk000001", {std::string("User-Agent: ") + kUserAgent});
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find("<title>YouTube - Plain Song</title>"), std::string::npos);
    // Header is read in lower case here and in mixed case in the stream test. The simulator's
    // reply headers are thus matched without regard to case.
    EXPECT_EQ(reply.Header("content-length"), std::to_string(reply.body.size()));

    const auto log = sim.RequestLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].url, "http://www.youtube.com/watch?v=vidOk000001");
    // The log records how the simulator classified the URL: a watch page, with the video id as its
    // item.
    EXPECT_EQ(log[0].kind, "watch");
    EXPECT_EQ(log[0].item, "vidOk000001");
    EXPECT_EQ(log[0].Header("User-Agent"), kUserAgent);
    EXPECT_EQ(log[0].status, 200);
    // The whole body counts as sent and the request as completed, because nothing cut this reply.
    // The drop test shows the opposite case.
    EXPECT_EQ(log[0].bytesSent, static_cast<long long>(reply.body.size()));
    EXPECT_TRUE(log[0].completed);

    sim.ClearLog();
    EXPECT_TRUE(sim.RequestLog().empty());
}

TEST_F(SiteSimulatorFixtureTest, AddressesPointAtTheSimulatorPort) {
    SiteSimulator& sim = Simulator();
    // The port is nonzero once the simulator runs, and both addresses are built from it on the
    // loopback address.
    ASSERT_NE(sim.Port(), 0);
    EXPECT_EQ(sim.ProxyAddress(), "127.0.0.1:" + std::to_string(sim.Port()));
    EXPECT_EQ(sim.BaseUrl(), "http://127.0.0.1:" + std::to_string(sim.Port()));
}

TEST_F(SiteSimulatorFixtureTest, CountedFaultChangesOnlyTheFirstAnswers) {
    SiteSimulator& sim = Simulator();
    // SetFault takes a query-string rule and returns a positive id. With count=1 the rule changes
    // just one matching answer.
    const long long id = sim.SetFault("kind=info&item=vidOk000001&status=503&count=1");
    EXPECT_GT(id, 0);
    const std::string info = "http://www.youtube.com/get_video_info?video_id=vidOk000001";
    EXPECT_EQ(sim.Fetch(info).status, 503);
    EXPECT_EQ(sim.Fetch(info).status, 200);
    const auto log = sim.RequestLog();
    ASSERT_EQ(log.size(), 2u);
    // Each log entry lists the ids of the faults that changed it, so only the first request
    // carries this one.
    ASSERT_EQ(log[0].faults.size(), 1u);
    EXPECT_EQ(log[0].faults[0], id);
    EXPECT_TRUE(log[1].faults.empty());
}

TEST_F(SiteSimulatorFixtureTest, DropFaultCutsTheStreamAndRangeResumesIt) {
    SiteSimulator& sim = Simulator();
    const SimulatorMedia media = sim.Media("vidOk000001", "18");
    // The medium must be larger than the 307200-byte drop point, or the cut would not happen.
    ASSERT_GT(media.size, 307200);
    const HttpReply page = sim.Fetch("http://www.youtube.com/watch?v=vidOk000001");
    // Takes the token from the watch page's "t": "…" text. The offset 6 is the length of that
    // prefix up to the opening quote of the value.
    const size_t start = page.body.find("\"t\": \"") + 6;
    const std::string token = page.body.substr(start, page.body.find('"', start) - start);
    const std::string stream = "http://youtube.com/get_video?video_id=vidOk000001&t=" + token + "&fmt=18";

    sim.SetFault("kind=stream&drop_after=307200&count=1");
    const HttpReply cut = sim.Fetch(stream);
    EXPECT_EQ(cut.status, 200);
    // Content-Length still announces the full size while only 307200 bytes arrive, so the client
    // sees a cut download.
    EXPECT_EQ(cut.Header("Content-Length"), std::to_string(media.size));
    EXPECT_EQ(cut.body.size(), 307200u);

    // Resumes at the byte where the cut came. The 206 reply covers 307200 to size minus 1: for a
    // size of 1000000 that is bytes 307200-999999/1000000. The two bodies then add up to the whole
    // medium.
    const HttpReply rest = sim.Fetch(stream, {"Range: bytes=307200-"});
    EXPECT_EQ(rest.status, 206);
    EXPECT_EQ(rest.Header("Content-Range"),
              "bytes 307200-" + std::to_string(media.size - 1) + "/" + std::to_string(media.size));
    EXPECT_EQ(static_cast<long long>(cut.body.size() + rest.body.size()), media.size);

    const auto log = sim.RequestLog();
    // The three entries are the watch page, the cut stream stopped at the drop point, and the
    // range request with its header logged.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_FALSE(log[1].completed);
    EXPECT_EQ(log[1].bytesSent, 307200);
    EXPECT_EQ(log[1].format, "18");
    EXPECT_EQ(log[2].Header("range"), "bytes=307200-");
}

TEST_F(SiteSimulatorFixtureTest, RefusedControlRequestsThrowWithTheReason) {
    SiteSimulator& sim = Simulator();
    try {
        // A rule with an unknown key is refused by a runtime_error whose message names the key.
        // FAIL catches the call returning normally.
        sim.SetFault("kind=stream&explode=1");
        FAIL() << "a bad fault rule was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("unknown fault key 'explode'"), std::string::npos);
    }
    EXPECT_THROW(sim.LoadScenario("/nonexistent/scenario.json"), std::runtime_error);
    // Neither refusal leaves the shared simulator unable to serve.
    EXPECT_EQ(sim.Fetch("http://www.youtube.com/watch?v=vidOk000001").status, 200);
}

TEST(SiteSimulatorProcessTest, OwnSimulatorStartsWithAScenarioAndStops) {
    unsigned short port = 0;
    {
        // A separately constructed simulator gets its own port beside the shared one and stops
        // when it leaves the block.
        SiteSimulator own(SiteSimulator::DefaultScenarioPath());
        port = own.Port();
        EXPECT_NE(port, SharedSiteSimulator().Port());
        EXPECT_EQ(own.Fetch("http://www.varnelo.example/update/VRNUpdate.xml").status, 200);
    }
    SUCCEED() << "stopped simulator on port " << port;
}

TEST(SiteSimulatorProcessTest, BadScenarioFileFailsToStart) {
    // Construction throws when the scenario cannot be loaded, so no half-started simulator is
    // returned.
    EXPECT_THROW(SiteSimulator("/nonexistent/scenario.json"), std::runtime_error);
}

} // namespace
} // namespace testsupport
