// The result sounds: the installed files are small valid WAVs, and playing never hangs or
// fails loudly on a machine without a sound device.
#include "frontend/shell/resultsound.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {

class InstalledSound : public testing::TestWithParam<int> {};

TEST_P(InstalledSound, IsASmallPcmWave) {
    QFile file(ResultSoundFile(GetParam()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 44);
    EXPECT_LT(bytes.size(), 32 * 1024);
    EXPECT_EQ(bytes.left(4), "RIFF");
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(static_cast<unsigned char>(bytes[20]), 1u) << "PCM";
}

INSTANTIATE_TEST_SUITE_P(Kinds, InstalledSound, testing::Values(0, 1));

TEST(PlayResultSoundTest, ReturnsForEveryKind) {
    // The test machines may have no sound device: the call must come back all the same, and
    // a kind without a sound must not play one.
    for (int kind : {0, 1}) {
        PlayResultSound(kind);
    }
    for (int kind : {2, -1, 100}) {
        EXPECT_FALSE(PlayResultSound(kind)) << "kind " << kind;
        EXPECT_EQ(ResultSoundFile(kind), QString()) << "kind " << kind;
    }
}

TEST(PlayResultSoundTest, AnInstalledPlayerTakesEveryKindUntilItIsRemoved) {
    std::vector<int> asked;
    const TResultSoundPlayer before = SetResultSoundPlayer([&asked](int kind) {
        asked.push_back(kind);
        return kind == 0;
    });
    EXPECT_FALSE(before); // the sound system, until now
    EXPECT_TRUE(PlayResultSound(0));
    EXPECT_FALSE(PlayResultSound(1));
    EXPECT_EQ(asked, (std::vector<int>{0, 1}));
    EXPECT_TRUE(SetResultSoundPlayer({}));
    EXPECT_FALSE(PlayResultSound(2)); // back to the sound system: a kind without a sound
    EXPECT_EQ(asked.size(), 2u);
}

TEST(PlaySoundFileSyncTest, MissingFileAsksForTheDefaultSoundAndReturns) {
    QTemporaryDir dir;
    const SoundRequest bell{QString(), QStringLiteral("bell")};
    EXPECT_EQ(SoundRequestFor(dir.filePath(QStringLiteral("missing.wav"))), bell);
    EXPECT_EQ(SoundRequestFor(dir.path()), bell) << "a folder is no sound file";
    EXPECT_EQ(SoundRequestFor(QString()), bell);
    const QString installed = ResultSoundFile(0);
    EXPECT_EQ(SoundRequestFor(installed), (SoundRequest{installed, QString()}));
    PlaySoundFileSync(dir.filePath(QStringLiteral("missing.wav")));
}

/// Runs only where ALSA's default device is the null device (a test registration gives
/// such a home folder): the sound is then played to its end without being heard.
class NullDevice : public testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("SONVALE_TEST_NULL_SOUND_DEVICE")) {
            GTEST_SKIP() << "needs the null sound device registration";
        }
    }
};

TEST_F(NullDevice, ResultSoundsPlayToTheirEnd) {
    EXPECT_TRUE(PlaySoundFileSync(ResultSoundFile(0)));
    EXPECT_TRUE(PlaySoundFileSync(ResultSoundFile(1)));
}

TEST_F(NullDevice, EachResultKindPlaysItsOwnSoundOrNothing) {
    EXPECT_TRUE(PlayResultSound(0));
    EXPECT_TRUE(PlayResultSound(1));
    EXPECT_FALSE(PlayResultSound(2));
    EXPECT_FALSE(PlayResultSound(-1));
}

TEST_F(NullDevice, AFileThatIsNoSoundIsNotPlayed) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("noise.wav")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a wave file");
    file.close();
    EXPECT_FALSE(PlaySoundFileSync(file.fileName()));
}

} // namespace
