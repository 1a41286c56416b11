// The yt-dlp engine through its component: the real yt-dlp resolving and downloading pages
// of the present-day kind from the simulated site, used as its proxy; a stop; every way a
// run of yt-dlp can fail.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "interfaces/siteengineinterface.h"
#include "packages/wrappers/vidrakewrappers.h"
#include "tests/support/scopedenvironment.h"
#include "tests/support/sitesimulatortest.h"
#include "tests/support/temporaryregistry.h"
#include "tests/support/testfolder.h"

namespace {

using testsupport::SiteSimulatorTest;
using Clock = std::chrono::steady_clock;

// Pages of the simulated site, reached through the simulator's proxy set on each engine object.
const char* const MediaPage = "http://clips.today.example/v/vidOk000001";
const char* const UmlautPage = "http://clips.today.example/v/vidUmlaut01";
const char* const ListPage = "http://clips.today.example/lists/PLUMLAUTMIX1.rss";

// The whole file as bytes; an unreadable path gives an empty vector.
std::vector<char> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Bare names of the folder's entries, in directory order, for the checks that exactly the expected
// files are left.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// The processes this test process started and that still exist (zombies included); the
// shared simulator is one of them.
std::vector<pid_t> LiveChildren() {
    // A run that leaves a yt-dlp child behind, or loses one, makes the result differ from the
    // snapshot taken in SetUp.
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The command name in /proc/<pid>/stat is in parentheses and can itself contain spaces or
        // ')'. So the text is read after the last ')'. For example, "1234 (yt dlp) S 999 ..."
        // gives state S and parent 999.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == getpid())
            children.push_back(std::stoi(name));
    }
    return children;
}

// Converts an engine string to UTF-8 so it can be compared with the UTF-8 literals in these tests.
std::string Text(const Bstr& text) {
    return WideToUtf8(text.View());
}

/// A sink that records every Progress value and cancels once a value reaches cancelAt.
class ProgressSink final : public IDispatch {
public:
    // Answers QueryInterface for whatever events IID it was built with, so one class can serve any
    // event interface. A cancelAt below 0 never cancels.
    explicit ProgressSink(const IID& events, LONG cancelAt = -1) : m_events(events), m_cancelAt(cancelAt) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) noexcept override {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == m_events) {
            *ppv = static_cast<IDispatch*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the sink lives in the test's stack frame and is never deleted
    // through Release.
    ULONG AddRef() noexcept override { return 2; }
    ULONG Release() noexcept override { return 1; }
    HRESULT GetTypeInfoCount(UINT*) noexcept override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) noexcept override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) noexcept override {
        // DISPPARAMS holds the arguments in reverse order, so rgvarg[1] is the first argument, the
        // progress value, and rgvarg[0] is the cancel flag passed by reference.
        const LONG value = params->rgvarg[1].lVal;
        values.push_back(value);
        if (m_cancelAt >= 0 && value >= m_cancelAt) {
            *params->rgvarg[0].piVal = -1;
            // Only the first cancel is timed, so the stop test measures from the first request.
            if (!cancelledAt)
                cancelledAt = Clock::now();
        }
        return S_OK;
    }

    std::vector<LONG> values;
    std::optional<Clock::time_point> cancelledAt;

private:
    IID m_events;
    LONG m_cancelAt;
};

class YtdlpEngine : public SiteSimulatorTest {
protected:
    static void SetUpTestSuite() {
        // A temporary registry is set up once for the suite, and the component library is
        // registered into it. It is reset in TearDownTestSuite.
        s_registry = std::make_unique<TemporaryRegistry>();
        ASSERT_EQ(std::system((std::string(REGSVR_PATH) + " " + VIDRAKE_YTDLP_PATH + " >/dev/null").c_str()),
                  0);
    }
    static void TearDownTestSuite() { s_registry.reset(); }
    void SetUp() override {
        SiteSimulatorTest::SetUp();
        CoInitialize(nullptr);
        // Taken after the simulator is set up, so its process is part of the baseline every test
        // compares against.
        m_childrenBefore = LiveChildren();
    }
    void TearDown() override { CoUninitialize(); }

    template <class Interface> ComPtr<Interface> Create(const CLSID& clsid) {
        ComPtr<Interface> object;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, Interface::iid, object.PutVoid()), S_OK);
        // Every object is pointed at the simulator's proxy, so yt-dlp reaches the simulated site.
        Bstr proxy(Utf8ToWide(Simulator().ProxyAddress()));
        object->SetProxy(proxy.Get());
        return object;
    }
    static void Advise(IUnknown* object, const IID& events, IDispatch* sink) {
        auto container = ComPtr<IUnknown>(object).As<IConnectionPointContainer>();
        ComPtr<IConnectionPoint> point;
        ASSERT_EQ(container->FindConnectionPoint(events, point.Put()), S_OK);
        // The cookie is not kept; the connection stays for the object's lifetime.
        std::uint32_t cookie = 0;
        ASSERT_EQ(point->Advise(sink, &cookie), S_OK);
    }
    static std::vector<std::uint8_t> CoverOf(VARIANT& cover) {
        std::vector<std::uint8_t> bytes;
        // Only a byte SAFEARRAY is read, using its first dimension's element count; any other
        // variant gives an empty vector. The caller still clears the VARIANT.
        if (cover.vt != (VT_ARRAY | VT_UI1))
            return bytes;
        const auto* data = static_cast<const std::uint8_t*>(cover.parray->pvData);
        bytes.assign(data, data + cover.parray->rgsabound[0].cElements);
        return bytes;
    }

    static std::unique_ptr<TemporaryRegistry> s_registry;
    std::vector<pid_t> m_childrenBefore;
};
std::unique_ptr<TemporaryRegistry> YtdlpEngine::s_registry;

TEST_F(YtdlpEngine, AMediaPageResolvesIntoTitleDurationSizeAndAJpegPicture) {
    auto video = Create<IHttpVideoDownload>(CLSID_CYtdlpVideoDownload);
    ASSERT_EQ(video->PreOpen(UmlautPage), S_OK);
    Bstr title, responses;
    double duration = 0;
    video->get_Title(title.Put());
    video->get_Duration(&duration);
    video->GetResponseURL(responses.Put());
    EXPECT_EQ(Text(title), "Grüße aus Köln – Straßenmusik");
    EXPECT_EQ(duration, 215.0);
    // A single page gives an empty response list.
    EXPECT_EQ(Text(responses), "");

    video->put_videoFileCurrent(4); // every variant is the engine's one default stream
    ASSERT_EQ(video->Open(UmlautPage), S_OK);
    LONG size = 0;
    video->get_Size(&size);
    // After Open, the size is the exact size of the file the simulator serves.
    EXPECT_EQ(size, Simulator().Media("vidUmlaut01").size);

    VARIANT cover;
    ASSERT_EQ(video->GetCover(&cover), S_OK);
    const std::vector<std::uint8_t> picture = CoverOf(cover);
    VariantClear(&cover);
    ASSERT_GE(picture.size(), 3u) << "the site serves WebP; the tag gets a JPEG";
    EXPECT_EQ(picture[0], 0xFF);
    EXPECT_EQ(picture[1], 0xD8);
    EXPECT_EQ(picture[2], 0xFF);
    // At most two requests reach the media, so resolving did not download it.
    EXPECT_TRUE(Requests("today-media").size() <= 2) << "resolution reads no more than the media's head";
}

TEST_F(YtdlpEngine, AnRssListResolvesIntoItsEntriesDurationsAndCover) {
    auto list = Create<IYoutubePlayList>(CLSID_CYtdlpPlayList);
    LONG kind = ADDR_UNKNOWN;
    ASSERT_EQ(list->GetType(ListPage, &kind), S_OK);
    EXPECT_EQ(kind, ADDR_PLAYLIST);
    ASSERT_EQ(list->Open(ListPage), S_OK);
    Bstr title;
    list->GetTitle(title.Put());
    EXPECT_EQ(Text(title), "Lieder für Übermorgen – ÄÖÜ");
    LONG count = 0;
    list->GetLinksCount(&count);
    ASSERT_EQ(count, 3);
    const char* ids[] = {"vidUmlaut01", "vidJapan001", "vidOk000001"};
    const double durations[] = {215, 3723, 247};
    // The entries come back in list order, each with its own URL and duration.
    for (LONG i = 0; i < count; ++i) {
        Bstr url;
        double seconds = 0;
        list->GetLinkURL(i, url.Put());
        list->GetLinkDuration(i, &seconds);
        EXPECT_EQ(Text(url), std::string("http://clips.today.example/v/") + ids[i]);
        EXPECT_EQ(seconds, durations[i]);
    }
    Bstr second;
    list->GetLinkTitle(1, second.Put());
    EXPECT_EQ(Text(second), "東京の夜 (ライブ)");
    VARIANT cover;
    ASSERT_EQ(list->GetCover(&cover), S_OK);
    EXPECT_EQ(cover.vt, VT_ARRAY | VT_UI1) << "the first entry's picture is the list's cover";
    VariantClear(&cover);

    // A single page is no list, and the classification says so.
    EXPECT_EQ(list->GetType(MediaPage, &kind), S_OK);
    EXPECT_EQ(kind, ADDR_VIDEO);
    // Opening a single page as a list fails and leaves the list with no links.
    EXPECT_EQ(list->Open(MediaPage), VD_E_SITEERROR);
    list->GetLinksCount(&count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list->GetType("ftp://clips.today.example/x", &kind), S_OK);
    EXPECT_EQ(kind, ADDR_UNKNOWN);
}

TEST_F(YtdlpEngine, SaveWritesTheServedFileByteForByteAndReportsBytes) {
    TestFolder folder;
    ProgressSink sink(DIID__IHttpVideoDownloadEvents);
    auto video = Create<IHttpVideoDownload>(CLSID_CYtdlpVideoDownload);
    Advise(video.Get(), DIID__IHttpVideoDownloadEvents, &sink);
    ASSERT_EQ(video->Open(MediaPage), S_OK);
    // Open's progress reports are dropped, so only Save's values are checked.
    sink.values.clear();
    const std::string target = folder.File("video_download_temp_1.mp4");
    ASSERT_EQ(video->Save(target.c_str()), S_OK);
    const testsupport::SimulatorMedia served = Simulator().Media("vidOk000001");
    EXPECT_EQ(ReadFile(target), ReadFile(served.path));
    ASSERT_FALSE(sink.values.empty());
    // The last report equals the served size, and the values never go down.
    EXPECT_EQ(sink.values.back(), served.size);
    EXPECT_TRUE(std::is_sorted(sink.values.begin(), sink.values.end()));
    // Only the target remains, so no part file or other temporary file is left.
    EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"video_download_temp_1.mp4"});
    EXPECT_EQ(LiveChildren(), m_childrenBefore);
}

TEST_F(YtdlpEngine, StopDuringADownloadEndsYtdlpAndLeavesNoFileWithinASecond) {
    TestFolder folder;
    // The fault rule slows the media so the download is still running when progress passes 40000.
    Simulator().SetFault("kind=today-media&rate=30000");
    ProgressSink sink(DIID__IHttpVideoDownloadEvents, 40000);
    auto video = Create<IHttpVideoDownload>(CLSID_CYtdlpVideoDownload);
    ASSERT_EQ(video->Open(MediaPage), S_OK);
    // The sink is advised only after Open, so cancelling can only happen during Save.
    Advise(video.Get(), DIID__IHttpVideoDownloadEvents, &sink);
    const std::string target = folder.File("video_download_temp_2.mp4");
    EXPECT_EQ(video->Save(target.c_str()), VD_E_CANCELLED);
    const auto returned = Clock::now();
    ASSERT_TRUE(sink.cancelledAt);
    // Save has to return less than a second after the first cancel request, with yt-dlp reaped and
    // no file left.
    EXPECT_LT(returned - *sink.cancelledAt, std::chrono::seconds(1));
    EXPECT_EQ(LiveChildren(), m_childrenBefore);
    EXPECT_TRUE(FilesIn(folder.Path()).empty());
}

TEST_F(YtdlpEngine, ASaveThatCannotCreateItsFileIsAFileError) {
    auto video = Create<IHttpVideoDownload>(CLSID_CYtdlpVideoDownload);
    ASSERT_EQ(video->Open(MediaPage), S_OK);
    EXPECT_EQ(video->Save("/nonexistent-folder/x.mp4"), VD_S_FILEERROR);
}

TEST_F(YtdlpEngine, TheEngineSaysWhichYtdlpItRuns) {
    auto video = Create<IHttpVideoDownload>(CLSID_CYtdlpVideoDownload);
    auto info = ComPtr<IHttpVideoDownload>(video).As<ISiteEngineInfo>();
    ASSERT_TRUE(info);
    Bstr path, version;
    ASSERT_EQ(info->GetEngineProgram(path.Put(), version.Put()), S_OK);
    EXPECT_EQ(access(Text(path).c_str(), X_OK), 0) << Text(path);
    EXPECT_EQ(Text(path).substr(Text(path).rfind('/')), "/yt-dlp");
    // A version like 2023.03.04 has 10 characters.
    EXPECT_EQ(Text(version).size(), 10u) << Text(version);

    // PATH is replaced for the rest of the test. The same object then finds no yt-dlp and puts its
    // reason in the second output.
    ScopedEnvironment path_("PATH", "/nonexistent");
    Bstr nowhere, reason;
    EXPECT_EQ(info->GetEngineProgram(nowhere.Put(), reason.Put()), VD_E_CONNECT);
    EXPECT_EQ(Text(nowhere), "");
    EXPECT_NE(Text(reason).find("not installed"), std::string::npos) << Text(reason);
}

TEST_F(YtdlpEngine, TheCommandLineClientDrivesTheEngineWithTheSameJson) {
    const std::string command = std::string(VIDRAKE_CLI_PATH) + " --engine yt-dlp --proxy " +
                                Simulator().ProxyAddress() + " " + MediaPage + " 2>/dev/null";
    // stderr is discarded in the command, so the output read until end of file is only the
    // client's stdout.
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, got);
    const int status = pclose(pipe);
    // pclose gives the wait status, and WEXITSTATUS takes the client's exit code from it.
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    for (const char* expected :
         {"\"kindName\":\"ADDR_VIDEO\"", "\"title\":\"Plain Song\"", "\"duration\":247", "\"open\":\"S_OK\""})
        EXPECT_NE(output.find(expected), std::string::npos) << expected << " in " << output;
}

/// One way a run of yt-dlp fails: what stands on the PATH as yt-dlp (a script, nothing, or
/// the real program), what the site does, and what the caller gets.
struct FailureCase {
    // Used as the name of each instantiated case.
    const char* name;
    const char* script; ///< the fake yt-dlp's shell script; "" for none on the PATH, null for the real one
    const char* address;
    const char* fault; ///< a fault rule of the simulator, or null
    HRESULT expected;
    const char* reason; ///< part of the error text
};

class YtdlpFailures : public YtdlpEngine, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(YtdlpFailures, EndWithTheMatchingCodeAndYtdlpsReason) {
    const FailureCase& c = GetParam();
    TestFolder bin;
    std::optional<ScopedEnvironment> path;
    if (c.script) {
        // A script is written as an executable named yt-dlp in a fresh folder. With "" the folder
        // stays empty, and the PATH below then finds no yt-dlp.
        if (*c.script) {
            const std::string fake = bin.File("yt-dlp");
            std::ofstream(fake) << "#!/bin/sh\n" << c.script << "\n";
            chmod(fake.c_str(), 0755);
        }
        // The PATH holds only that folder, so the fake script or nothing is found instead of the
        // real program.
        path.emplace("PATH", bin.Path().c_str());
    }
    // A stalling site meets a stall limit short enough for a test; yt-dlp itself may be
    // silent for a few seconds while it starts on a busy machine.
    std::optional<ScopedEnvironment> stallLimit;
    if (c.fault) {
        // The 2 here is what the Stalled case's reason text expects.
        stallLimit.emplace("VARNELO_YTDLP_STALL_SECONDS", "2");
        Simulator().SetFault(c.fault);
    }
    auto video = Create<IHttpVideoDownload>(CLSID_CYtdlpVideoDownload);
    const auto started = Clock::now();
    EXPECT_EQ(video->PreOpen(c.address), c.expected);
    if (c.fault) {
        // The site would stay silent for two minutes; the stall limit ends the wait long before.
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(60)) << "nothing hangs";
    }
    Bstr reason;
    video->GetErrorBox(reason.Put());
    EXPECT_NE(Text(reason).find(c.reason), std::string::npos) << Text(reason);
    // Every failing run has to leave no child process behind.
    EXPECT_EQ(LiveChildren(), m_childrenBefore);
}

// TooOld prints an old version for every call. Killed answers --version with a passing version,
// then kills itself with SIGKILL on the real call, so the reason names signal 9. NotAWebAddress
// has no scheme, and its empty reason matches any error text.
INSTANTIATE_TEST_SUITE_P(
    Cases, YtdlpFailures,
    ::testing::Values(FailureCase{"Missing", "", MediaPage, nullptr, VD_E_CONNECT, "not installed"},
                      FailureCase{"Broken", "echo \"ImportError: cannot import name 'x'\" >&2; exit 1",
                                  MediaPage, nullptr, VD_E_CONNECT, "ImportError: cannot import name 'x'"},
                      FailureCase{"TooOld", "echo 2020.01.01", MediaPage, nullptr, VD_E_CONNECT, "too old"},
                      FailureCase{"Killed",
                                  "case \"$*\" in *--version*) echo 2023.03.04;; *) kill -9 $$;; esac",
                                  MediaPage, nullptr, VD_E_CONNECT, "signal 9"},
                      FailureCase{"ErrorLine", nullptr, "http://clips.today.example/about", nullptr,
                                  VD_E_SITEERROR, "Unsupported URL: http://clips.today.example/about"},
                      FailureCase{"MediaGone", nullptr, "http://clips.today.example/v/vidNoStream", nullptr,
                                  VD_E_SITEERROR, "HTTP Error 404"},
                      FailureCase{"Stalled", nullptr, MediaPage, "kind=today-page&stall=120&stall_after=-1",
                                  VD_E_CONNECT, "sent nothing for 2 seconds"},
                      FailureCase{"NotAWebAddress", nullptr, "clips.today.example/v/vidOk000001", nullptr,
                                  VD_E_BADADDRESS, ""}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

} // namespace
