// The Progress event protocol of both classes, and the command-line client, against the
// simulated site.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "packages/wrappers/vidrakewrappers.h"
#include "tests/support/recordingsink.h"
#include "tests/support/sitesimulatortest.h"
#include "tests/support/temporaryregistry.h"
#include "tests/support/validutf8.h"

namespace {

using testsupport::SiteSimulatorTest;

// Both addresses are served by the simulated site through the proxy each test sets. The video id
// reappears in the Simulator().Media lookup below.
const char* const VideoAddress = "http://www.youtube.com/watch?v=vidOk000001";
const char* const PlayListAddress = "http://www.youtube.com/view_play_list?p=PL120ENTRIES";

class VidrakeEvents : public SiteSimulatorTest {
protected:
    static void SetUpTestSuite() {
        s_registry = std::make_unique<TemporaryRegistry>();
        // Registers the library once per suite into a temporary registry that lives until the
        // suite ends.
        ASSERT_EQ(std::system((std::string(REGSVR_PATH) + " " + VIDRAKE_PATH + " >/dev/null").c_str()), 0);
    }
    static void TearDownTestSuite() { s_registry.reset(); }
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }

    // Every object created here talks to the simulator's proxy, which is set before any request is
    // made.
    template <class Interface> ComPtr<Interface> Create(const CLSID& clsid) {
        ComPtr<Interface> object;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, Interface::iid, object.PutVoid()), S_OK);
        Bstr proxy(Utf8ToWide(Simulator().ProxyAddress()));
        object->SetProxy(proxy.Get());
        return object;
    }
    // Finds the connection point for the given events dispinterface and connects the sink. The
    // returned cookie is not used by these tests, since objects drop their sinks when they go.
    static std::uint32_t Advise(IUnknown* object, const IID& events, IDispatch* sink) {
        auto container = ComPtr<IUnknown>(object).As<IConnectionPointContainer>();
        ComPtr<IConnectionPoint> point;
        EXPECT_EQ(container->FindConnectionPoint(events, point.Put()), S_OK);
        std::uint32_t cookie = 0;
        EXPECT_EQ(point->Advise(sink, &cookie), S_OK);
        return cookie;
    }

    static std::unique_ptr<TemporaryRegistry> s_registry;
};
std::unique_ptr<TemporaryRegistry> VidrakeEvents::s_registry;

TEST_F(VidrakeEvents, ASinkThatCancelsEndsPreOpenWithCancelled) {
    // The second argument is the cancel value the sink writes back on each event; 0 leaves the
    // call running.
    RecordingSink sink(DIID__IHttpVideoDownloadEvents, -1); // outlives the object it is connected to
    auto video = Create<IHttpVideoDownload>(CLSID_CHttpVideoDownload);
    Advise(video.Get(), DIID__IHttpVideoDownloadEvents, &sink);
    // With -1 written on the first event, PreOpen returns VD_E_CANCELLED.
    EXPECT_EQ(video->PreOpen(VideoAddress), VD_E_CANCELLED);
    // A cancel ends PreOpen at the information request: the watch page is not asked for.
    EXPECT_EQ(sink.values, (std::vector<LONG>{0}));
}

TEST_F(VidrakeEvents, EverySinkSeesEveryEventAndTheCancelOfTheOnesBefore) {
    RecordingSink first(DIID__IHttpVideoDownloadEvents, 0), second(DIID__IHttpVideoDownloadEvents, 0);
    RecordingSink canceller(DIID__IHttpVideoDownloadEvents, 1), observer(DIID__IHttpVideoDownloadEvents, 0);
    auto video = Create<IHttpVideoDownload>(CLSID_CHttpVideoDownload);
    first.failWith = E_FAIL; // a failing sink does not stop the others
    Advise(video.Get(), DIID__IHttpVideoDownloadEvents, &first);
    Advise(video.Get(), DIID__IHttpVideoDownloadEvents, &second);
    ASSERT_EQ(video->PreOpen(VideoAddress), S_OK);
    ASSERT_FALSE(first.values.empty());
    // Both sinks record the same sequence, so the first sink's E_FAIL does not skip the second.
    EXPECT_EQ(first.values, second.values);

    auto other = Create<IHttpVideoDownload>(CLSID_CHttpVideoDownload);
    Advise(other.Get(), DIID__IHttpVideoDownloadEvents, &canceller);
    Advise(other.Get(), DIID__IHttpVideoDownloadEvents, &observer);
    // The canceller writes 1, which cancels just as -1 does.
    EXPECT_EQ(other->PreOpen(VideoAddress), VD_E_CANCELLED) << "any non-zero value cancels";
    // The observer, advised after the canceller, records the cancel flag as it arrives. Seeing 1
    // each time shows that the flag passes from one sink to the next.
    ASSERT_FALSE(observer.cancelSeen.empty());
    for (std::int16_t seen : observer.cancelSeen)
        EXPECT_EQ(seen, 1) << "the second sink sees the first one's cancel";
}

TEST_F(VidrakeEvents, TheWrapperPassesProgressToItsHandlerAndItsCancelBack) {
    TCYoutubePlayList list;
    std::vector<LONG> seen;
    // Writing -1 once progress reaches 50 ends Open with VD_E_CANCELLED, so the last value
    // recorded is at least 50.
    list.OnProgress = [&](TCYoutubePlayList* sender, LONG value, std::int16_t* cancel) {
        EXPECT_EQ(sender, &list);
        seen.push_back(value);
        if (value >= 50)
            *cancel = -1;
    };
    Bstr proxy(Utf8ToWide(Simulator().ProxyAddress()));
    list.SetProxy(proxy.Get());
    EXPECT_EQ(list.Open(PlayListAddress), VD_E_CANCELLED);
    ASSERT_FALSE(seen.empty());
    EXPECT_GE(seen.back(), 50);
}

TEST_F(VidrakeEvents, ObjectsReleaseTheirSinksWhenTheyGo) {
    RecordingSink sink(DIID__IYoutubePlayListEvents, 0);
    {
        auto list = Create<IYoutubePlayList>(CLSID_CYoutubePlayList);
        Advise(list.Get(), DIID__IYoutubePlayListEvents, &sink);
        // Advising makes the object hold the sink, raising its count above the test's own single
        // reference. Destroying the object must bring the count back to 1.
        EXPECT_GT(sink.refs, 1u);
    }
    EXPECT_EQ(sink.refs, 1u);
}

struct CliResult {
    int exitCode;
    std::string output;
};

std::string FileText(const std::filesystem::path& path) {
    std::string text;
    // A file that cannot be opened yields an empty string.
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        std::array<char, 4096> buffer;
        while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file))
            text.append(buffer.data(), n);
        std::fclose(file);
    }
    return text;
}

CliResult RunCli(const std::string& arguments) {
    // Only stdout is captured because stderr is discarded. A client that does not exit normally
    // reports -1.
    const std::string command = std::string(VIDRAKE_CLI_PATH) + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST_F(VidrakeEvents, TheCommandLineClientReportsWhatTheComponentSees) {
    const std::string proxy = "--proxy " + Simulator().ProxyAddress() + " ";
    const std::string saved = s_registry->Folder() / "stream.mp4";
    // The file written by --save must be exactly the size the simulator serves for this id under
    // "18".
    auto video = RunCli(proxy + "--variant 2 --save " + saved + " " + VideoAddress);
    EXPECT_EQ(video.exitCode, 0) << video.output;
    EXPECT_NE(video.output.find("\"kindName\":\"ADDR_VIDEO\""), std::string::npos) << video.output;
    EXPECT_NE(video.output.find("\"title\":\"Plain Song\""), std::string::npos) << video.output;
    EXPECT_NE(video.output.find("\"save\":\"S_OK\""), std::string::npos) << video.output;
    EXPECT_EQ(Simulator().Media("vidOk000001", "18").size,
              static_cast<long long>(std::filesystem::file_size(saved)));

    auto list = RunCli(proxy + PlayListAddress);
    EXPECT_EQ(list.exitCode, 0) << list.output;
    EXPECT_NE(list.output.find("\"kindName\":\"ADDR_PLAYLIST\""), std::string::npos) << list.output;

    struct Case {
        std::string arguments;
        int exitCode;
    } cases[] = {{"", 1},
                 {"--variant", 1},
                 {proxy + "http://example.invalid/nothing", 5},
                 {"--proxy 127.0.0.1:9 " + std::string(VideoAddress), 4},
                 {proxy + "--variant 4 " + VideoAddress, 0},
                 {proxy + "--variant 7 --save " + saved + " " + VideoAddress, 7}};
    // Exit codes: no address, or --variant without its value, gives 1; an unrecognised address
    // gives 5; the refusing proxy gives 4; variant 4 without --save gives 0; variant 7 with --save
    // gives 7.
    for (const auto& c : cases)
        EXPECT_EQ(RunCli(c.arguments).exitCode, c.exitCode) << c.arguments;
}

TEST_F(VidrakeEvents, TheCommandLineClientShowsWhyAConnectionFailed) {
    const CliResult result = RunCli("--proxy 127.0.0.1:9 " + std::string(VideoAddress));
    EXPECT_EQ(result.exitCode, 4);
    // The failing step is PreOpen, reported by its HRESULT name.
    EXPECT_NE(result.output.find("\"preOpen\":\"VD_E_CONNECT\""), std::string::npos) << result.output;
    // The transport's own words, naming the proxy that refused.
    EXPECT_NE(result.output.find("\"errorBox\":\""), std::string::npos) << result.output;
    // The error text must carry the transport's message, which names the proxy address.
    EXPECT_NE(result.output.find("127.0.0.1"), std::string::npos) << result.output;
}

// What the client writes on stderr when stderr is a file, and when it is a terminal (the
// client runs under script(1), which gives it one).
std::string CliProgress(const std::string& arguments, bool onTerminal, const std::filesystem::path& log) {
    const std::string command = std::string(VIDRAKE_CLI_PATH) + " " + arguments;
    // Under script, the client's stdout goes to /dev/null inside the recorded session, so the log
    // keeps only what reaches the terminal. The outer redirects keep script itself quiet. In file
    // mode, stderr alone goes to the log.
    const std::string shell =
        onTerminal ? "script -qfec '" + command + " >/dev/null' " + log.string() + " >/dev/null </dev/null"
                   : command + " >/dev/null 2>" + log.string();
    EXPECT_EQ(std::system(shell.c_str()), 0) << shell;
    return FileText(log);
}

TEST_F(VidrakeEvents, TheCommandLineClientDrawsItsBarOnlyOnATerminal) {
    const std::filesystem::path folder = s_registry->Folder();
    const std::string arguments = "--proxy " + Simulator().ProxyAddress() + " --variant 2 --save " +
                                  (folder / "bar.mp4").string() + " --cover " +
                                  (folder / "bar.jpg").string() + " " + VideoAddress;

    const std::string logged = CliProgress(arguments, false, folder / "progress.log");
    // Written to a file, the progress output must contain no carriage returns, only whole lines.
    EXPECT_EQ(logged.find('\r'), std::string::npos) << logged;
    std::vector<std::string> lines;
    // Splits on '\n'; text after the last newline is not kept as a line.
    for (std::size_t start = 0, end; (end = logged.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(logged.substr(start, end - start));
    ASSERT_FALSE(lines.empty()) << logged;
    // Every progress line ends in S_OK. The stream line comes last at 100%, and exactly one line
    // reports the cover.
    for (const std::string& line : lines)
        EXPECT_TRUE(line.ends_with(" S_OK")) << line;
    EXPECT_TRUE(lines.back().starts_with("stream ")) << logged;
    EXPECT_TRUE(lines.back().ends_with("] 100% S_OK")) << logged;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("cover "); }),
              1);

    const std::string drawn = CliProgress(arguments, true, folder / "terminal.log");
    // On a terminal the bar is redrawn with '\r', more times than file mode had lines, and still
    // reaches 100%.
    EXPECT_GT(std::count(drawn.begin(), drawn.end(), '\r'), static_cast<long>(lines.size())) << drawn;
    EXPECT_NE(drawn.find("] 100% S_OK"), std::string::npos) << drawn;
}

TEST_F(VidrakeEvents, TheCommandLineClientPrintsValidUtf8WhateverBytesTheAddressHolds) {
    const std::string proxy = "--proxy " + Simulator().ProxyAddress() + " ";
    struct Case {
        std::string address;
        int exitCode;
    } cases[] = {{"'http://example.invalid/\xff\xfe'", 5},
                 {"'http://www.youtube.com/watch?v=vidOk000001&x=\xc3\x28\xe9'", 0}};
    // Whatever the exit code, the output must contain the address field and be valid UTF-8.
    for (const auto& c : cases) {
        const CliResult result = RunCli(proxy + c.address);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        EXPECT_NE(result.output.find("\"address\":\"http://"), std::string::npos) << result.output;
        EXPECT_TRUE(testsupport::IsValidUtf8(result.output)) << result.output;
    }
}

} // namespace
