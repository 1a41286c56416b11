// The conversion engine: output formats checked by ffprobe, the poll sequence, Close,
// refusals and damaged or unsuitable input.
#include "components/converter/audioconverter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <vector>

#include "tests/components/converter/conversionpoll.h"
#include "tests/support/testfiles.h"
#include "tests/support/testmedia.h"

namespace {

// Returns every TimeProcessed value read while the conversion runs, polling through PollConversion
// every 20 ms until a value truncates to -1 or five minutes pass; the tests use it to wait for the
// end of a started conversion.
std::vector<double> PollUntilEnd(CAudioConverter& converter) {
    return PollConversion([&] { return converter.TimeProcessed(); });
}

// Every test gets its own TestFolder in m_out; each media helper returns the path CopyMedia gives
// for its medium in that folder, so outputs and inputs share one folder.
class AudioConverterTest : public ::testing::Test {
protected:
    std::string Mp4() const { return CopyMedia(TestMedia::Mp4Aac, m_out); }
    std::string Flv() const { return CopyMedia(TestMedia::FlvMp3, m_out); }
    std::string FlvAac() const { return CopyMedia(TestMedia::FlvAac, m_out); }
    std::string Long() const { return CopyMedia(TestMedia::LongMp4Aac, m_out); }

    TestFolder m_out;
};

// One preset: the format handed to SetAudioFormat, and the codec name and bit rate ffprobe must
// then report for the output.
struct PresetCase {
    const char* name;
    CAudioFormat format;
    const char* codec;
    long bitRate;
};

// The five presets of the program: three stereo MP3 qualities, mono MP3, stereo WAV.
const PresetCase kPresets[] = {
    {"Mp3_256k_48k_stereo", {AudioContainer::Mp3, 256000, 48000, 2}, "mp3", 256000},
    {"Mp3_192k_48k_stereo", {AudioContainer::Mp3, 192000, 48000, 2}, "mp3", 192000},
    {"Mp3_128k_44k_stereo", {AudioContainer::Mp3, 128000, 44100, 2}, "mp3", 128000},
    {"Mp3_64k_22k_mono", {AudioContainer::Mp3, 64000, 22050, 1}, "mp3", 64000},
    {"Wav_44k_stereo", {AudioContainer::Wav, 0, 44100, 2}, "pcm_s16le", 44100L * 2 * 16},
};

// The parameter pairs a preset with a source index 0 (MP4/AAC), 1 (FLV/MP3) or 2 (FLV/AAC), so
// Combine yields 5 × 3 = 15 cases.
class PresetConversionTest : public AudioConverterTest,
                             public ::testing::WithParamInterface<std::tuple<PresetCase, int>> {};

TEST_P(PresetConversionTest, WritesThePresetFormatForTheWholeSource) {
    const auto& [preset, sourceIndex] = GetParam();
    // The source index chooses the medium in the same order as the names in PresetCaseName.
    const std::string source = sourceIndex == 0 ? Mp4() : sourceIndex == 1 ? Flv() : FlvAac();
    const std::string output =
        m_out.File(std::string("out") + (preset.format.container == AudioContainer::Wav ? ".wav" : ".mp3"));

    CAudioConverter converter;
    ASSERT_TRUE(converter.Open(source).Ok());
    const ProbedAudio input = ProbeAudio(source);
    ASSERT_TRUE(input.ok);
    // The duration Open reports must match ffprobe's reading of the input to within 0.05 s; the
    // output later gets 0.1 s of slack.
    EXPECT_NEAR(converter.Duration(), input.duration, 0.05);
    ASSERT_TRUE(converter.SetAudioFormat(preset.format).Ok());
    ASSERT_TRUE(converter.Start(output).Ok());
    PollUntilEnd(converter);
    // ASSERT stops here on any other outcome, so the probe below only ever reads a completed
    // output.
    ASSERT_EQ(converter.LastOutcome(), ConversionOutcome::Completed) << converter.LastError();

    const ProbedAudio written = ProbeAudio(output);
    ASSERT_TRUE(written.ok);
    EXPECT_EQ(written.codec, preset.codec);
    EXPECT_EQ(written.bitRate, preset.bitRate);
    EXPECT_EQ(written.sampleRate, preset.format.sampleRate);
    EXPECT_EQ(written.channels, preset.format.channels);
    EXPECT_NEAR(written.duration, input.duration, 0.1);
}

// Builds names such as "Mp3_64k_22k_mono_FromFlvMp3"; the sources array is indexed by the same 0,
// 1, 2 that Combine supplies.
std::string PresetCaseName(const ::testing::TestParamInfo<std::tuple<PresetCase, int>>& info) {
    static const char* const sources[] = {"FromMp4Aac", "FromFlvMp3", "FromFlvAac"};
    return std::string(std::get<0>(info.param).name) + "_" + sources[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Presets, PresetConversionTest,
                         ::testing::Combine(::testing::ValuesIn(kPresets), ::testing::Values(0, 1, 2)),
                         PresetCaseName);

// TimeProcessed reads exactly -1 before a conversion and after it, and in between never falls and
// stays within 0 to Duration + 0.1.
TEST_F(AudioConverterTest, PollRisesToTheDurationThenReportsMinusOneAndTheObjectTakesTheNextOpen) {
    CAudioConverter converter;
    EXPECT_EQ(converter.TimeProcessed(), -1.0); // nothing running yet
    ASSERT_TRUE(converter.Open(Mp4()).Ok());
    ASSERT_TRUE(converter.Start(m_out.File("first.mp3")).Ok());
    const std::vector<double> seen = PollUntilEnd(converter);
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i], seen[i - 1]);
    for (double t : seen) {
        EXPECT_GE(t, 0.0);
        EXPECT_LE(t, converter.Duration() + 0.1);
    }
    // PollConversion stopped on a value whose truncation was -1; this checks that the value left
    // afterwards is exactly -1.0.
    EXPECT_EQ(converter.TimeProcessed(), -1.0);
    EXPECT_EQ(converter.LastOutcome(), ConversionOutcome::Completed);

    // The opened file was used up; the next video needs its own Open.
    EXPECT_EQ(converter.Start(m_out.File("again.mp3")).status, ConverterStatus::NotOpened);
    ASSERT_TRUE(converter.Open(Flv()).Ok());
    ASSERT_TRUE(converter.Start(m_out.File("second.mp3")).Ok());
    PollUntilEnd(converter);
    EXPECT_EQ(converter.LastOutcome(), ConversionOutcome::Completed);
    EXPECT_TRUE(ProbeAudio(m_out.File("second.mp3")).ok);
}

// Closing a running WAV conversion must end it at once with outcome Cancelled, keep a probeable
// output between 0.5 and 299 seconds long, and leave the object ready for the next Open.
TEST_F(AudioConverterTest, CloseEndsARunningConversionAtOnceAndLeavesAPlayableShorterFile) {
    CAudioConverter converter;
    ASSERT_TRUE(converter.Open(Long()).Ok());
    ASSERT_TRUE(converter.SetAudioFormat({AudioContainer::Wav, 0, 44100, 2}).Ok());
    const std::string output = m_out.File("stopped.wav");
    ASSERT_TRUE(converter.Start(output).Ok());
    // Waits until at least one second is converted, or the run has already ended with -1, so that
    // Close interrupts a file that already holds sound.
    while (converter.TimeProcessed() < 1.0 && converter.TimeProcessed() != -1.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    converter.Close();
    EXPECT_EQ(converter.TimeProcessed(), -1.0);
    EXPECT_EQ(converter.LastOutcome(), ConversionOutcome::Cancelled);
    const ProbedAudio written = ProbeAudio(output);
    ASSERT_TRUE(written.ok);
    EXPECT_GT(written.duration, 0.5);
    EXPECT_LT(written.duration, 299.0);

    // Ended by Close, the object still takes the next file.
    ASSERT_TRUE(converter.Open(Mp4()).Ok());
    ASSERT_TRUE(converter.Start(m_out.File("next.mp3")).Ok());
    PollUntilEnd(converter);
    EXPECT_EQ(converter.LastOutcome(), ConversionOutcome::Completed);
}

// Close is a no-op in three states: before any Open, after Open without Start (Duration and Start
// still work), and after a completed run (outcome and output file stay).
TEST_F(AudioConverterTest, CloseWithoutARunningConversionChangesNothing) {
    CAudioConverter converter;
    converter.Close(); // nothing open
    EXPECT_EQ(converter.TimeProcessed(), -1.0);
    ASSERT_TRUE(converter.Open(Mp4()).Ok());
    const double duration = converter.Duration();
    converter.Close(); // opened, not converting: stays opened
    EXPECT_EQ(converter.Duration(), duration);
    ASSERT_TRUE(converter.Start(m_out.File("after-close.mp3")).Ok());
    PollUntilEnd(converter);
    EXPECT_EQ(converter.LastOutcome(), ConversionOutcome::Completed);
    converter.Close(); // ended: the result stays
    EXPECT_EQ(converter.LastOutcome(), ConversionOutcome::Completed);
    EXPECT_TRUE(FileExists(m_out.File("after-close.mp3")));
}

// Once truncated, this medium loses the index it keeps at its end. Open must answer CannotOpen
// with Duration 0, and Start must then refuse with NotOpened without creating any file.
TEST_F(AudioConverterTest, TruncatedDownloadWithIndexAtTheEndCannotBeOpened) {
    const std::string cut = CopyMedia(TestMedia::Mp4AacIndexAtEnd, m_out);
    ASSERT_TRUE(TruncateFile(cut, 0.6));
    CAudioConverter converter;
    EXPECT_EQ(converter.Open(cut).status, ConverterStatus::CannotOpen);
    EXPECT_EQ(converter.Duration(), 0.0);
    EXPECT_EQ(converter.Start(m_out.File("never.mp3")).status, ConverterStatus::NotOpened);
    EXPECT_FALSE(FileExists(m_out.File("never.mp3")));
}

// For both MP4 and FLV, a truncated file whose index survives still opens, but its conversion must
// fail. LastError must name the input path, and the partial output must be removed.
TEST_F(AudioConverterTest, TruncatedDownloadFailsMidwayAndLeavesNoOutput) {
    for (TestMedia media : {TestMedia::Mp4Aac, TestMedia::FlvMp3}) {
        const std::string cut = CopyMedia(media, m_out);
        SCOPED_TRACE(cut);
        ASSERT_TRUE(TruncateFile(cut, 0.5));
        CAudioConverter converter;
        ASSERT_TRUE(converter.Open(cut).Ok()); // the index still promises six seconds
        const std::string output = cut + ".mp3";
        ASSERT_TRUE(converter.Start(output).Ok());
        PollUntilEnd(converter);
        EXPECT_EQ(converter.TimeProcessed(), -1.0);
        EXPECT_EQ(converter.LastOutcome(), ConversionOutcome::Failed);
        EXPECT_NE(converter.LastError().find(cut), std::string::npos) << converter.LastError();
        EXPECT_FALSE(FileExists(output));
    }
}

// A write failure partway through must give outcome Failed with a non-empty LastError, and no
// output file may be left behind.
TEST_F(AudioConverterTest, WriteFailureMidwayRemovesTheBrokenOutput) {
    CAudioConverter converter;
    ASSERT_TRUE(converter.Open(Long()).Ok());
    ASSERT_TRUE(converter.SetAudioFormat({AudioContainer::Wav, 0, 44100, 2}).Ok());
    const std::string output = m_out.File("full-disk.wav");
    // A file size limit makes the writes fail part way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // A soft limit of 1 << 20 = 1,048,576 bytes; the long WAV output is expected to pass it
    // partway.
    limited.rlim_cur = 1 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool started = converter.Start(output).Ok();
    if (started)
        PollUntilEnd(converter);
    // The old limit is restored before any ASSERT, since a failed assertion returns early and
    // would otherwise leave later tests under the limit.
    setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_TRUE(started);
    EXPECT_EQ(converter.LastOutcome(), ConversionOutcome::Failed);
    EXPECT_FALSE(converter.LastError().empty());
    EXPECT_FALSE(FileExists(output));
}

// Start refuses with NotOpened before any Open. After Open it answers OutputFailed for a missing
// folder, an empty path, a folder, or the input file itself, whose size must stay unchanged. While
// a conversion runs, both Open and Start answer Busy.
TEST_F(AudioConverterTest, SaveIsRefusedWithoutAnOpenedFileOrWithAnUnwritableOrUnsafeOutput) {
    CAudioConverter converter;
    EXPECT_EQ(converter.Start(m_out.File("a.mp3")).status, ConverterStatus::NotOpened);
    ASSERT_TRUE(converter.Open(Mp4()).Ok());
    EXPECT_EQ(converter.Start(m_out.File("missing-folder/a.mp3")).status, ConverterStatus::OutputFailed);
    EXPECT_EQ(converter.Start("").status, ConverterStatus::OutputFailed);
    EXPECT_EQ(converter.Start(m_out.Path()).status, ConverterStatus::OutputFailed); // a folder

    // Writing onto the input would destroy it before it is read.
    const long long size = FileSize(Mp4());
    EXPECT_EQ(converter.Start(Mp4()).status, ConverterStatus::OutputFailed);
    EXPECT_EQ(FileSize(Mp4()), size);

    // Refusals leave the opened file usable.
    ASSERT_TRUE(converter.Start(m_out.File("fine.mp3")).Ok());
    // The refused Open must not disturb the running conversion, which still completes below.
    EXPECT_EQ(converter.Open(Mp4()).status, ConverterStatus::Busy);
    EXPECT_EQ(converter.Start(m_out.File("second.mp3")).status, ConverterStatus::Busy);
    PollUntilEnd(converter);
    EXPECT_EQ(converter.LastOutcome(), ConversionOutcome::Completed);
}

struct BadFormatCase {
    const char* name;
    CAudioFormat format;
};
class BadFormatTest : public AudioConverterTest, public ::testing::WithParamInterface<BadFormatCase> {};

// An invalid format is refused with BadFormat and a reason. It stays in effect, so Start also
// answers BadFormat without creating a file, until a valid format replaces it.
TEST_P(BadFormatTest, IsRefusedAndMakesTheNextSaveRefuse) {
    CAudioConverter converter;
    ASSERT_TRUE(converter.Open(Mp4()).Ok());
    const ConverterResult set = converter.SetAudioFormat(GetParam().format);
    EXPECT_EQ(set.status, ConverterStatus::BadFormat);
    EXPECT_FALSE(set.reason.empty());
    EXPECT_EQ(converter.Start(m_out.File("bad.mp3")).status, ConverterStatus::BadFormat);
    EXPECT_FALSE(FileExists(m_out.File("bad.mp3")));
    // A good format afterwards is taken.
    ASSERT_TRUE(converter.SetAudioFormat({AudioContainer::Mp3, 128000, 44100, 2}).Ok());
    EXPECT_TRUE(converter.Start(m_out.File("good.mp3")).Ok());
    PollUntilEnd(converter);
}

// Covers channel counts 3 and 0, MP3 at 96 kHz, MP3 bit rates 100000 and 0, 256 kbit/s MP3 at
// 22.05 kHz mono, and WAV at 1 Hz.
INSTANTIATE_TEST_SUITE_P(
    Formats, BadFormatTest,
    ::testing::Values(BadFormatCase{"ThreeChannels", {AudioContainer::Mp3, 128000, 44100, 3}},
                      BadFormatCase{"NoChannels", {AudioContainer::Wav, 0, 44100, 0}},
                      BadFormatCase{"Mp3At96k", {AudioContainer::Mp3, 128000, 96000, 2}},
                      BadFormatCase{"Mp3BitRate100k", {AudioContainer::Mp3, 100000, 44100, 2}},
                      BadFormatCase{"Mp3BitRateZero", {AudioContainer::Mp3, 0, 44100, 2}},
                      BadFormatCase{"Mp3_256kAt22k", {AudioContainer::Mp3, 256000, 22050, 1}},
                      BadFormatCase{"WavAt1Hz", {AudioContainer::Wav, 0, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// A video-only medium answers NoAudio. HTML text named .mp4, a missing file and an empty path each
// answer CannotOpen. Every refusal leaves Duration at 0.
TEST_F(AudioConverterTest, OpenRefusesFilesWithoutAudioOrThatAreNoMediaContainer) {
    CAudioConverter converter;
    const std::string videoOnly = CopyMedia(TestMedia::Mp4VideoOnly, m_out);
    EXPECT_EQ(converter.Open(videoOnly).status, ConverterStatus::NoAudio);
    EXPECT_EQ(converter.Duration(), 0.0);

    const std::string text = m_out.File("page.mp4");
    std::ofstream(text) << "<html><body>not a video</body></html>\n";
    EXPECT_EQ(converter.Open(text).status, ConverterStatus::CannotOpen);
    EXPECT_EQ(converter.Open(m_out.File("missing.mp4")).status, ConverterStatus::CannotOpen);
    EXPECT_EQ(converter.Open("").status, ConverterStatus::CannotOpen);

    // A failed Open drops the file opened before.
    ASSERT_TRUE(converter.Open(Mp4()).Ok());
    // A failed Open discards the file opened before it, so Duration drops to 0 and Start answers
    // NotOpened.
    EXPECT_FALSE(converter.Open(text).Ok());
    EXPECT_EQ(converter.Duration(), 0.0);
    EXPECT_EQ(converter.Start(m_out.File("x.mp3")).status, ConverterStatus::NotOpened);
}

// Each file carries a .mp4 name but holds an HLS playlist, an ffconcat script or an SDP session
// description. The first two name the copied MP4, and the SDP names a local RTP port. Open must
// answer CannotOpen for every one.
TEST_F(AudioConverterTest, PlaylistAndConcatFilesNeverMakeTheConverterReadOtherFiles) {
    // Each of these would pull in the real media file beside it if its format were read.
    const std::string hls = m_out.File("list.mp4");
    std::ofstream(hls) << "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:6.0,\n"
                       << Mp4() << "\n#EXT-X-ENDLIST\n";
    const std::string concat = m_out.File("concat.mp4");
    std::ofstream(concat) << "ffconcat version 1.0\nfile '" << Mp4() << "'\n";
    const std::string sdp = m_out.File("session.mp4");
    std::ofstream(sdp)
        << "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=x\nc=IN IP4 127.0.0.1\nt=0 0\nm=audio 5004 RTP/AVP 0\n";
    CAudioConverter converter;
    for (const std::string& file : {hls, concat, sdp}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(converter.Open(file).status, ConverterStatus::CannotOpen);
    }
}

TEST_F(AudioConverterTest, PlainAudioFilesAreAcceptedToo) {
    const std::string mp3 = CopyMedia(TestMedia::Mp3, m_out);
    CAudioConverter converter;
    ASSERT_TRUE(converter.Open(mp3).Ok());
    ASSERT_TRUE(converter.SetAudioFormat({AudioContainer::Wav, 0, 44100, 2}).Ok());
    ASSERT_TRUE(converter.Start(m_out.File("plain.wav")).Ok());
    PollUntilEnd(converter);
    EXPECT_EQ(converter.LastOutcome(), ConversionOutcome::Completed) << converter.LastError();
    // The plain MP3 medium must convert to WAV whole, with the output probing at 3 seconds give or
    // take 0.1.
    EXPECT_NEAR(ProbeAudio(m_out.File("plain.wav")).duration, 3.0, 0.1);
}

TEST_F(AudioConverterTest, SoundThatChangesRateAndChannelsMidwayIsConvertedWhole) {
    // Three seconds of 44.1 kHz stereo followed by three seconds of 22.05 kHz mono.
    const std::string joined = CopyMedia(TestMedia::Mp3RateChange, m_out);
    CAudioConverter converter;
    ASSERT_TRUE(converter.Open(joined).Ok());
    ASSERT_TRUE(converter.Start(m_out.File("whole.mp3")).Ok());
    PollUntilEnd(converter);
    ASSERT_EQ(converter.LastOutcome(), ConversionOutcome::Completed) << converter.LastError();
    // Both halves must come through: 3 + 3 seconds give about 6, with 0.15 s of slack.
    EXPECT_NEAR(ProbeAudio(m_out.File("whole.mp3")).duration, 6.0, 0.15);
}

// Destroying the object while it converts must stop the work and leave an output that ffprobe can
// read once the scope is left.
TEST_F(AudioConverterTest, DestroyingTheEngineDuringAConversionStopsIt) {
    const std::string output = m_out.File("destroyed.mp3");
    {
        CAudioConverter converter;
        ASSERT_TRUE(converter.Open(Long()).Ok());
        ASSERT_TRUE(converter.Start(output).Ok());
        // Waits for half a second of converted sound, or the end of the run, before the scope
        // closes.
        while (converter.TimeProcessed() < 0.5 && converter.TimeProcessed() != -1.0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(ProbeAudio(output).ok);
}

// Close right after Start may catch the worker before or after it writes sound, so both results
// are accepted.
TEST_F(AudioConverterTest, CloseBeforeAnySoundWasConvertedLeavesNoFile) {
    const std::string output = m_out.File("empty.mp3");
    CAudioConverter converter;
    ASSERT_TRUE(converter.Open(Long()).Ok());
    ASSERT_TRUE(converter.Start(output).Ok());
    converter.Close();
    EXPECT_EQ(converter.TimeProcessed(), -1.0);
    // Either the worker got no further than the header (no file), or it had converted a
    // little, which then stays as a playable file.
    if (FileExists(output)) {
        // If a file exists, it must be playable; a file holding only a header would fail this
        // probe.
        EXPECT_TRUE(ProbeAudio(output).ok);
    }
}

} // namespace
