// Tests of the reading routines (pages, downloads in passes, bodies in memory) over a
// scripted in-memory back-end.
#include "resolver/transport/httpfilebase.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

#include "resolver/transport/transfersettings.h"
#include "scriptedhttpfile.h"

namespace fs = std::filesystem;

namespace {

// Tests the reading routines of the HTTP file base: ReadPage, DownloadToFile with its reconnects
// and passes, and ReadToMemory. They run over CScriptedHttpFile, a back-end whose successive opens
// follow a script of ScriptedResponse entries that can drop, fail, omit the length or replace the
// body. The script counts opens, reads and seek offsets. RecordingTarget collects every progress
// value and can cancel from a chosen event on. The fixture shortens the reconnect pause and gives
// each test its own temporary folder. The checks cover the files written, the progress sequence
// and the return codes.
class RecordingTarget : public CEventBase {
public:
    void Fire(std::int32_t value, std::int16_t* cancel) override {
        values.push_back(value);
        // The comparison uses the size after the push, so cancelAt = 0 cancels at the very first
        // event and cancelAt = 2 at the third.
        if (cancelAt >= 0 && static_cast<int>(values.size()) > cancelAt)
            *cancel = -1;
    }
    std::vector<std::int32_t> values;
    int cancelAt = -1; // cancel from this (0-based) event on
};

std::string MakeBody(std::size_t size) {
    std::string body(size, '\0');
    // The fixed seed makes the same size always give the same bytes. Tests can call MakeBody again
    // to rebuild an expected prefix.
    std::mt19937 random(1234);
    for (char& c : body)
        c = static_cast<char>(random() & 0xFF);
    return body;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ReadingRoutinesTest : public testing::Test {
protected:
    void SetUp() override {
        m_saved = CurrentTransferTimeouts();
        TransferTimeouts quick = m_saved;
        // A 1 ms pause between reconnect attempts keeps the retry tests fast. Tests that time the
        // pause set it higher themselves.
        quick.reconnectPauseMilliseconds = 1;
        SetTransferTimeouts(quick);
        // The pid and the test name make each test's folder unique, so TearDown's remove_all
        // cannot touch another run's files.
        m_dir = fs::temp_directory_path() / ("vidrake-transport-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        SetTransferTimeouts(m_saved);
        fs::remove_all(m_dir);
    }
    WideString Target(const std::string& name) const { return NarrowToWide((m_dir / name).string()); }
    fs::path TargetPath(const std::string& name) const { return m_dir / name; }

    TransferTimeouts m_saved;
    fs::path m_dir;
    RecordingTarget m_events;
};

TEST_F(ReadingRoutinesTest, DownloadCompletesInOnePassAndReportsBytesWritten) {
    const std::string body = MakeBody(5000);
    CScriptedHttpFile file(body, &m_events, true);
    ASSERT_EQ(file.Open(u"http://h/s", u""), TR_OK);
    EXPECT_EQ(file.DownloadToFile(Target("s.mp4")), TR_OK);
    EXPECT_EQ(ReadFile(TargetPath("s.mp4")), body);
    EXPECT_EQ(file.opens, 1);
    // One event comes before the first read and one after each 1024-byte block. 5000 is 4 * 1024 +
    // 904, so the last block is short and reports the total.
    EXPECT_EQ(m_events.values, (std::vector<std::int32_t>{0, 1024, 2048, 3072, 4096, 5000}));
}

TEST_F(ReadingRoutinesTest, DroppedDownloadResumesAtTheOffsetWhenTheBackEndSeeks) {
    const std::string body = MakeBody(500'000);
    CScriptedHttpFile file(body, &m_events, true);
    file.script = {ScriptedResponse{.dropAfter = 307'200}};
    ASSERT_EQ(file.Open(u"http://h/s", u""), TR_OK);
    EXPECT_EQ(file.DownloadToFile(Target("s.mp4")), TR_OK);
    EXPECT_EQ(ReadFile(TargetPath("s.mp4")), body);
    EXPECT_EQ(file.opens, 2);
    // 307,200 is exactly 300 blocks. The second open seeks to that offset once, and the file is
    // not rewritten from the start.
    EXPECT_EQ(file.seeks, (std::vector<std::int64_t>{307'200}));
    // The second pass starts by reporting where it resumes, then only larger values follow.
    const auto resume = std::find(m_events.values.begin() + 1, m_events.values.end(), 307'200);
    ASSERT_NE(resume, m_events.values.end());
    ASSERT_NE(resume + 1, m_events.values.end());
    EXPECT_EQ(*(resume + 1), 307'200); // the pass's first event repeats the offset
    // Values never go down during a seeking resume, and the last one is the full size.
    EXPECT_TRUE(std::is_sorted(m_events.values.begin(), m_events.values.end()));
    EXPECT_EQ(m_events.values.back(), 500'000);
}

TEST_F(ReadingRoutinesTest, DroppedDownloadRestartsTheFileWhenTheBackEndCannotSeek) {
    const std::string body = MakeBody(500'000);
    CScriptedHttpFile file(body, &m_events, false);
    file.script = {ScriptedResponse{.dropAfter = 307'200}};
    ASSERT_EQ(file.Open(u"http://h/s", u""), TR_OK);
    EXPECT_EQ(file.DownloadToFile(Target("s.mp4")), TR_OK);
    EXPECT_EQ(ReadFile(TargetPath("s.mp4")), body);
    // After the offset is reported, the counts start again from small values.
    const auto resume = std::find(m_events.values.begin() + 1, m_events.values.end(), 307'200);
    ASSERT_NE(resume, m_events.values.end());
    ASSERT_GE(m_events.values.end() - resume, 3);
    EXPECT_EQ(*(resume + 1), 307'200);
    // Without seeking, the second pass writes the file from the start again, so after the repeated
    // offset the counts restart at 1024.
    EXPECT_EQ(*(resume + 2), 1024);
    EXPECT_EQ(m_events.values.back(), 500'000);
}

TEST_F(ReadingRoutinesTest, StreamThatChangedBeforeTheReconnectIsDownloadedAgainNotJoined) {
    const std::string before = MakeBody(500'000);
    const std::string after(420'000, 'n'); // another file, of another length
    CScriptedHttpFile file(before, &m_events, true);
    file.script = {ScriptedResponse{.dropAfter = 307'200}, ScriptedResponse{.body = after}};
    ASSERT_EQ(file.Open(u"http://h/s", u""), TR_OK);
    EXPECT_EQ(file.DownloadToFile(Target("s.mp4")), TR_OK);
    EXPECT_EQ(ReadFile(TargetPath("s.mp4")), after);
    // The second response is a different body of another length. It is downloaded whole with no
    // seek, and the final count is the new total, 420,000.
    EXPECT_TRUE(file.seeks.empty()); // nothing of the new file is placed after the old bytes
    EXPECT_EQ(m_events.values.back(), 420'000);
}

TEST_F(ReadingRoutinesTest, PauseBetweenReconnectAttemptsKeepsReportingAndCanBeCancelled) {
    TransferTimeouts slow = CurrentTransferTimeouts();
    slow.reconnectPauseMilliseconds = 2000;
    SetTransferTimeouts(slow);
    CScriptedHttpFile file(MakeBody(50'000), &m_events, true);
    // The script's first response drops after 2048 bytes. Each later openFails entry makes one
    // reconnect attempt fail.
    file.script = {ScriptedResponse{.dropAfter = 2048}, ScriptedResponse{.openFails = true},
                   ScriptedResponse{.openFails = true}};
    // 0, 1024, 2048 from the first pass, 2048 for the failed attempt, then the reports of
    // the pause: the second of them cancels.
    m_events.cancelAt = 5;
    ASSERT_EQ(file.Open(u"http://h/s", u""), TR_OK);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(file.DownloadToFile(Target("s.mp4")), TR_CANCELLED);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500)); // within the pause
    // The initial Open counts as the first of the two opens.
    EXPECT_EQ(file.opens, 2); // no further attempt after the cancel
    EXPECT_EQ(ReadFile(TargetPath("s.mp4")), MakeBody(50'000).substr(0, 2048)); // partial file kept
    // Six events are recorded: the sixth, at index 5, set the cancel, and no more followed.
    EXPECT_EQ(m_events.values, (std::vector<std::int32_t>{0, 1024, 2048, 2048, 2048, 2048}));
}

TEST_F(ReadingRoutinesTest, BodyWithoutLengthIsFetchedOnce) {
    const std::string body = MakeBody(20'000);
    CScriptedHttpFile file(body, &m_events, true);
    file.script = {ScriptedResponse{.sendLength = false}};
    ASSERT_EQ(file.Open(u"http://h/s", u""), TR_OK);
    EXPECT_EQ(file.DownloadToFile(Target("p.jpg")), TR_OK);
    EXPECT_EQ(ReadFile(TargetPath("p.jpg")), body);
    // With no length there is nothing to compare the bytes against, so the body that arrives is
    // taken as whole.
    EXPECT_EQ(file.opens, 1);
}

TEST_F(ReadingRoutinesTest, BodyWithoutLengthThatDropsIsFetchedAgain) {
    const std::string body = MakeBody(20'000);
    CScriptedHttpFile file(body, &m_events, false);
    file.script = {ScriptedResponse{.dropAfter = 5000, .sendLength = false},
                   ScriptedResponse{.sendLength = false}};
    ASSERT_EQ(file.Open(u"http://h/s", u""), TR_OK);
    EXPECT_EQ(file.DownloadToFile(Target("p.jpg")), TR_OK);
    EXPECT_EQ(ReadFile(TargetPath("p.jpg")), body);
    // The drop makes the second response run, and the second pass rewrites the whole body because
    // this back-end cannot seek.
    EXPECT_EQ(file.opens, 2);
}

TEST_F(ReadingRoutinesTest, DownloadThatNeverReachesTheTotalIsNotASuccess) {
    const std::string body = MakeBody(50'000);
    CScriptedHttpFile file(body, &m_events, false);
    for (int i = 0; i < 20; ++i)
        file.script.push_back(ScriptedResponse{.dropAfter = 1000});
    ASSERT_EQ(file.Open(u"http://h/s", u""), TR_OK);
    EXPECT_EQ(file.DownloadToFile(Target("s.mp4")), TR_CONNECT_FAILED);
    // Each of the MaxDownloadPasses passes is a fresh open.
    EXPECT_EQ(file.opens, MaxDownloadPasses);
    // Each pass restarts the non-seeking file, so only the last pass's 1000 bytes remain.
    EXPECT_EQ(fs::file_size(TargetPath("s.mp4")), 1000u); // what arrived stays for the caller
}

TEST_F(ReadingRoutinesTest, ReconnectGivesUpAfterTenFailedAttempts) {
    const std::string body = MakeBody(50'000);
    CScriptedHttpFile file(body, &m_events, true);
    file.script.push_back(ScriptedResponse{.dropAfter = 2048});
    for (int i = 0; i < 20; ++i)
        file.script.push_back(ScriptedResponse{.openFails = true});
    ASSERT_EQ(file.Open(u"http://h/s", u""), TR_OK);
    EXPECT_EQ(file.DownloadToFile(Target("s.mp4")), TR_CONNECT_FAILED);
    EXPECT_EQ(file.opens, 1 + MaxReconnectAttempts);
    // The bytes of the first pass stay, and no failed attempt adds to them.
    EXPECT_EQ(ReadFile(TargetPath("s.mp4")), body.substr(0, 2048));
    // Every failed attempt reports the offset reached, so that a handler can stop waiting,
    // and so does the pause after it (one slice here: the pause is 1 ms).
    EXPECT_EQ(std::count(m_events.values.begin(), m_events.values.end(), 2048), 1 + 2 * MaxReconnectAttempts);
}

TEST_F(ReadingRoutinesTest, CancelWhileReconnectingStopsTheDownload) {
    const std::string body = MakeBody(50'000);
    CScriptedHttpFile file(body, &m_events, true);
    file.script = {ScriptedResponse{.dropAfter = 2048}, ScriptedResponse{.openFails = true}};
    // The fourth event, the report of the first failed reconnect attempt, cancels the download.
    m_events.cancelAt = 3; // 0, 1024, 2048, then the failed attempt's report
    ASSERT_EQ(file.Open(u"http://h/s", u""), TR_OK);
    EXPECT_EQ(file.DownloadToFile(Target("s.mp4")), TR_CANCELLED);
    EXPECT_EQ(file.opens, 2);
}

TEST_F(ReadingRoutinesTest, CancelAtTheFirstEventLeavesAnEmptyFile) {
    CScriptedHttpFile file(MakeBody(5000), &m_events, true);
    m_events.cancelAt = 0;
    ASSERT_EQ(file.Open(u"http://h/s", u""), TR_OK);
    // The cancel comes before any Read, yet the target has already been created, so an empty file
    // remains.
    EXPECT_EQ(file.DownloadToFile(Target("s.mp4")), TR_CANCELLED);
    ASSERT_TRUE(fs::exists(TargetPath("s.mp4")));
    EXPECT_EQ(fs::file_size(TargetPath("s.mp4")), 0u);
    EXPECT_EQ(file.reads, 0);
}

TEST_F(ReadingRoutinesTest, ExistingFileIsReplaced) {
    // The existing 100,000-byte file is longer than the body. The result must be exactly the body,
    // which shows the old file is truncated rather than overwritten in place.
    std::ofstream(TargetPath("s.mp4")) << std::string(100'000, 'x');
    const std::string body = MakeBody(3000);
    CScriptedHttpFile file(body, nullptr, true);
    ASSERT_EQ(file.Open(u"http://h/s", u""), TR_OK);
    EXPECT_EQ(file.DownloadToFile(Target("s.mp4")), TR_OK);
    EXPECT_EQ(ReadFile(TargetPath("s.mp4")), body);
}

TEST_F(ReadingRoutinesTest, UncreatableOrUnwritableTargetsAreFileErrors) {
    const std::vector<WideString> targets = {
        Target("missing-folder/s.mp4"), // no such folder
        NarrowToWide(m_dir.string()),   // a folder, not a file
        u"",                            // no name at all
        u"/dev/full",                   // created, but every write fails
    };
    for (const WideString& target : targets) {
        CScriptedHttpFile file(MakeBody(3000), nullptr, true);
        ASSERT_EQ(file.Open(u"http://h/s", u""), TR_OK);
        // Each failure must be TR_FILE_ERROR, not a transfer error, and the message names the
        // target that failed.
        EXPECT_EQ(file.DownloadToFile(target), TR_FILE_ERROR) << WideToUtf8(target);
    }
}

TEST_F(ReadingRoutinesTest, NameTheFileSystemEncodingCannotCarryIsRefused) {
    // The tests run in the C locale, whose narrow encoding is ASCII: "é" has no byte there
    // and would silently become "?" - another file.
    CScriptedHttpFile file(MakeBody(3000), nullptr, true);
    ASSERT_EQ(file.Open(u"http://h/s", u""), TR_OK);
    EXPECT_EQ(file.DownloadToFile(Target("caf") + u"\u00e9.mp4"), TR_FILE_ERROR);
    EXPECT_FALSE(fs::exists(TargetPath("caf?.mp4")));
}

TEST_F(ReadingRoutinesTest, PageIsDecodedFromUtf8) {
    // The literal is split after "\xC3\x9F" because a hex escape continues through any hex digits.
    // Unsplit, "\x9Fe" would form a single escape.
    CScriptedHttpFile file("<title>Gr\xC3\xBC\xC3\x9F"
                           "e \xFF</title>",
                           &m_events, true);
    ASSERT_EQ(file.Open(u"http://h/p", u""), TR_OK);
    WideString text = u"old";
    EXPECT_EQ(file.ReadPage(text), TR_OK);
    // The invalid byte 0xFF becomes U+FFFD, and the previous contents "old" are replaced, not
    // appended to.
    EXPECT_EQ(text, u"<title>Gr\u00fc\u00dfe \ufffd</title>");
    EXPECT_EQ(m_events.values.front(), 0);
}

TEST_F(ReadingRoutinesTest, PageIsCutAtOneMebibyte) {
    CScriptedHttpFile file(std::string(1'200'000, 'a'), &m_events, true);
    ASSERT_EQ(file.Open(u"http://h/p", u""), TR_OK);
    WideString text;
    EXPECT_EQ(file.ReadPage(text), TR_OK);
    // The body is all ASCII, so each byte becomes one UTF-16 unit and the text length equals
    // MaxPageBytes.
    EXPECT_EQ(text.size(), MaxPageBytes);
    EXPECT_EQ(m_events.values.back(), static_cast<std::int32_t>(MaxPageBytes));
}

TEST_F(ReadingRoutinesTest, PageCancelledAtTheFirstEventReadsNothing) {
    CScriptedHttpFile file("body", &m_events, true);
    m_events.cancelAt = 0;
    ASSERT_EQ(file.Open(u"http://h/p", u""), TR_OK);
    WideString text = u"old";
    EXPECT_EQ(file.ReadPage(text), TR_CANCELLED);
    EXPECT_EQ(file.reads, 0);
    // A cancelled page read also clears the text it was given.
    EXPECT_TRUE(text.empty());
}

TEST_F(ReadingRoutinesTest, MemoryReadKeepsTheWholeBody) {
    const std::string body = MakeBody(20'000);
    CScriptedHttpFile file(body, &m_events, true);
    ASSERT_EQ(file.Open(u"http://h/p", u""), TR_OK);
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(file.ReadToMemory(bytes), TR_OK);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), body);
}

TEST_F(ReadingRoutinesTest, MemoryReadNeverGoesBeyondItsCapacity) {
    // Without a length the capacity is 1 MiB.
    CScriptedHttpFile unknown(std::string(1'500'000, 'b'), nullptr, true);
    unknown.script = {ScriptedResponse{.sendLength = false}};
    ASSERT_EQ(unknown.Open(u"http://h/p", u""), TR_OK);
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(unknown.ReadToMemory(bytes), TR_OK);
    EXPECT_EQ(bytes.size(), MaxUnknownBodyBytes);

    // A body longer than its announced length is cut at that length.
    CScriptedHttpFile longer(std::string(5000, 'c'), nullptr, true);
    longer.claimedLength = 1500;
    ASSERT_EQ(longer.Open(u"http://h/p", u""), TR_OK);
    // bytes still holds the first body, so a size of 1500 also shows that ReadToMemory replaces
    // the vector's contents.
    EXPECT_EQ(longer.ReadToMemory(bytes), TR_OK);
    EXPECT_EQ(bytes.size(), 1500u);
}

TEST_F(ReadingRoutinesTest, MemoryReadOfABrokenBodyFails) {
    CScriptedHttpFile file(MakeBody(20'000), nullptr, true);
    file.script = {ScriptedResponse{.dropAfter = 7000}};
    ASSERT_EQ(file.Open(u"http://h/p", u""), TR_OK);
    std::vector<std::uint8_t> bytes = {1, 2, 3};
    EXPECT_EQ(file.ReadToMemory(bytes), TR_CONNECT_FAILED);
    // A broken body fails and empties the vector, including its earlier {1, 2, 3}.
    EXPECT_TRUE(bytes.empty());
}

TEST_F(ReadingRoutinesTest, MemoryReadCancelledReturnsNothing) {
    CScriptedHttpFile file(MakeBody(20'000), &m_events, true);
    // The third event cancels, and none of the bytes read before it are returned.
    m_events.cancelAt = 2;
    ASSERT_EQ(file.Open(u"http://h/p", u""), TR_OK);
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(file.ReadToMemory(bytes), TR_CANCELLED);
    EXPECT_TRUE(bytes.empty());
}

} // namespace
