// The loudness a conversion measures on the way: levels that follow the sound, the written
// audio left exactly as it is, and no value where there is no whole track to measure.
#include "components/converter/audioconverter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/components/converter/conversionpoll.h"
#include "tests/support/testfiles.h"
#include "tests/support/testmedia.h"

namespace {

class LoudnessMeasurementTest : public ::testing::Test {
protected:
    /// Converts the medium into name with the measurement as asked; the loudness found.
    std::optional<CLoudness> Convert(TestMedia media, const std::string& name, bool measure,
                                     CAudioFormat format = {AudioContainer::Mp3, 192000, 44100, 2}) {
        CAudioConverter converter;
        converter.SetMeasureLoudness(measure);
        EXPECT_TRUE(converter.Open(CopyMedia(media, m_out)).Ok());
        EXPECT_TRUE(converter.SetAudioFormat(format).Ok());
        EXPECT_TRUE(converter.Start(m_out.File(name)).Ok());
        PollConversion([&] { return converter.TimeProcessed(); });
        EXPECT_EQ(converter.LastOutcome(), ConversionOutcome::Completed) << converter.LastError();
        return converter.LastLoudness();
    }

    static std::string Contents(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    TestFolder m_out;
};

TEST_F(LoudnessMeasurementTest, ATwelveDecibelQuieterToneMeasuresTwelveDecibelsLower) {
    const auto loud = Convert(TestMedia::Mp4Aac, "loud.mp3", true);
    const auto quiet = Convert(TestMedia::Mp4AacQuiet, "quiet.mp3", true);
    ASSERT_TRUE(loud && quiet);
    // A 440 Hz sine at 1/8 of full scale, spread onto two channels at -3 dB each by the
    // medium's making: about -21.8 LUFS, peak 0.088.
    EXPECT_NEAR(loud->integratedLufs, -21.8, 1.0);
    EXPECT_NEAR(loud->samplePeak, 0.088, 0.01);
    EXPECT_NEAR(loud->integratedLufs - quiet->integratedLufs, 12.0, 0.5);
    EXPECT_NEAR(20.0 * std::log10(loud->samplePeak / quiet->samplePeak), 12.0, 0.5);
}

TEST_F(LoudnessMeasurementTest, MeasuringLeavesTheWrittenAudioByteForByteAsItWas) {
    for (const bool wav : {false, true}) {
        const CAudioFormat format = wav ? CAudioFormat{AudioContainer::Wav, 0, 44100, 2}
                                        : CAudioFormat{AudioContainer::Mp3, 128000, 48000, 2};
        const std::string extension = wav ? ".wav" : ".mp3";
        ASSERT_TRUE(Convert(TestMedia::FlvMp3, "measured" + extension, true, format));
        ASSERT_FALSE(Convert(TestMedia::FlvMp3, "plain" + extension, false, format));
        EXPECT_EQ(Contents(m_out.File("measured" + extension)), Contents(m_out.File("plain" + extension)))
            << extension;
    }
}

TEST_F(LoudnessMeasurementTest, AClosedConversionHasNoLoudnessAndTheNextCompletedOneHas) {
    CAudioConverter converter;
    converter.SetMeasureLoudness(true);
    ASSERT_TRUE(converter.Open(CopyMedia(TestMedia::LongMp4Aac, m_out)).Ok());
    ASSERT_TRUE(converter.Start(m_out.File("stopped.mp3")).Ok());
    while (converter.TimeProcessed() < 1.0 && converter.TimeProcessed() != -1.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(converter.LastLoudness()); // not while it runs
    converter.Close();
    EXPECT_EQ(converter.LastOutcome(), ConversionOutcome::Cancelled);
    EXPECT_FALSE(converter.LastLoudness()); // part of a track is no track

    ASSERT_TRUE(converter.Open(CopyMedia(TestMedia::Mp3, m_out)).Ok());
    ASSERT_TRUE(converter.Start(m_out.File("whole.mp3")).Ok());
    PollConversion([&] { return converter.TimeProcessed(); });
    EXPECT_TRUE(converter.LastLoudness());

    // Switched off again, the next conversion forgets the last value.
    converter.SetMeasureLoudness(false);
    ASSERT_TRUE(converter.Open(CopyMedia(TestMedia::Mp3, m_out)).Ok());
    ASSERT_TRUE(converter.Start(m_out.File("unmeasured.mp3")).Ok());
    PollConversion([&] { return converter.TimeProcessed(); });
    EXPECT_FALSE(converter.LastLoudness());
}

} // namespace
