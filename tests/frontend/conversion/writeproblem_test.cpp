// Why a result cannot be written, told without a full disk or a read-only mount: the
// folder states and their reasons, and the room a result needs before it is converted.
#include "frontend/conversion/writeproblem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <QTemporaryDir>

#include "frontend/conversion/resultroom.h"
#include "frontend/i18n/commondata.h"

namespace {

// One case holds a folder state, the bytes needed and the errno that FolderWriteError should
// return, where 0 means the folder can take the result.
struct StateCase {
    const char* name;
    TFolderState state;
    qint64 needed;
    int expected;
};

class FolderWriteErrorTest : public testing::TestWithParam<StateCase> {};

TEST_P(FolderWriteErrorTest, NamesTheFirstCauseTheStateShows) {
    EXPECT_EQ(FolderWriteError(GetParam().state, GetParam().needed), GetParam().expected);
}

// The rows set the order of causes. A missing folder comes before read-only, and read-only wins
// even with no free space. A folder that is not writable gives EACCES before space is looked at.
// 99 free bytes for 100 needed is ENOSPC, while exactly 100 passes. Free space of -1 counts as
// unknown and is never reported as full.
INSTANTIATE_TEST_SUITE_P(States, FolderWriteErrorTest,
                         testing::Values(StateCase{"Missing", {false, false, false, -1}, 10, ENOENT},
                                         StateCase{"ReadOnly", {true, true, true, 1000}, 10, EROFS},
                                         StateCase{"ReadOnlyAndFull", {true, true, true, 0}, 10, EROFS},
                                         StateCase{"NotOurs", {true, false, false, 1000}, 10, EACCES},
                                         StateCase{"Full", {true, false, true, 99}, 100, ENOSPC},
                                         StateCase{"JustEnough", {true, false, true, 100}, 100, 0},
                                         StateCase{"FreeSpaceUnknown", {true, false, true, -1}, 100, 0}),
                         [](const testing::TestParamInfo<StateCase>& info) { return info.param.name; });

class WriteProblemTextTest : public testing::Test {
protected:
    // The texts come from the translation file, so each test loads it into its own common data
    // first.
    void SetUp() override {
        ASSERT_TRUE(LoadTranslationFile(m_data.siLangDispatcher1, TranslationFilePath(), 1));
    }
    TdmCommonData m_data;
};

// EDQUOT gets the same text as ENOSPC. Any errno without its own text falls back to the system's
// strerror text after the folder.
TEST_F(WriteProblemTextTest, SaysTheCauseAndThePlace) {
    const QString folder = QStringLiteral("/media/stick/Music");
    EXPECT_EQ(WriteProblemText(folder, EROFS), "cannot write to /media/stick/Music: read-only file system");
    EXPECT_EQ(WriteProblemText(folder, EACCES), "cannot write to /media/stick/Music: permission denied");
    EXPECT_EQ(WriteProblemText(folder, ENOENT),
              "cannot write to /media/stick/Music: the folder does not exist");
    EXPECT_EQ(WriteProblemText(folder, ENOSPC), "no space left on /media/stick/Music");
    EXPECT_EQ(WriteProblemText(folder, EDQUOT), "no space left on /media/stick/Music");
    EXPECT_EQ(WriteProblemText(folder, EIO),
              "cannot write to /media/stick/Music: " + QString::fromLocal8Bit(std::strerror(EIO)));
}

// With language 2 active, the same message comes from that language's texts.
TEST_F(WriteProblemTextTest, FollowsTheLanguage) {
    ASSERT_TRUE(m_data.siLangDispatcher1.SetActiveLanguage(2));
    EXPECT_EQ(WriteProblemText(QStringLiteral("/x"), ENOSPC), "kein Speicherplatz mehr in /x");
}

// DiagnosedWriteProblem looks at the folder itself. A missing folder is named even when 0 bytes
// are needed, and an existing folder with room returns the fallback unchanged. 2^60 bytes is more
// than any folder has free, so it is reported as no space.
TEST_F(WriteProblemTextTest, ADiagnosisNamesAMissingFolderAndOtherwiseKeepsTheFallback) {
    QTemporaryDir folder;
    const QString gone = folder.filePath(QStringLiteral("gone"));
    EXPECT_EQ(DiagnosedWriteProblem(gone, 0, QStringLiteral("fallback")),
              "cannot write to " + gone + ": the folder does not exist");
    EXPECT_EQ(DiagnosedWriteProblem(folder.path(), 1, QStringLiteral("fallback")), "fallback");
    // No folder has room for this much.
    EXPECT_EQ(DiagnosedWriteProblem(folder.path(), qint64(1) << 60, QStringLiteral("fallback")),
              "no space left on " + folder.path());
}

// A fresh temporary folder exists, is writable, is not read-only and has some free space. A path
// inside it that was never created reads as not existing.
TEST(ReadFolderState, ReportsAWritableFolderWithItsFreeSpace) {
    QTemporaryDir folder;
    const TFolderState state = ReadFolderState(folder.path());
    EXPECT_TRUE(state.exists);
    EXPECT_FALSE(state.readOnly);
    EXPECT_TRUE(state.writable);
    EXPECT_GT(state.freeBytes, 0);
    EXPECT_FALSE(ReadFolderState(folder.filePath(QStringLiteral("missing"))).exists);
}

// One case holds the converter values of a format, a duration in seconds and the audio bytes
// expected.
struct RoomCase {
    const char* name;
    TAudioFormat format;
    double seconds;
    qint64 audio;
};

class EstimatedAudioBytesTest : public testing::TestWithParam<RoomCase> {};

TEST_P(EstimatedAudioBytesTest, FollowsThePresetsRate) {
    EXPECT_EQ(EstimatedAudioBytes(GetParam().format, GetParam().seconds), GetParam().audio);
}

// MP3 bytes are bit rate × seconds / 8: 192000 × 60 / 8 = 1440000 and 64000 × 10 / 8 = 80000. WAV
// works out to 2 bytes per sample: 44100 × 2 channels × 2 × 10 = 1764000. Format 5 and a zero
// duration both give 0.
INSTANTIATE_TEST_SUITE_P(Presets, EstimatedAudioBytesTest,
                         testing::Values(RoomCase{"Mp3At192", {1, 192000, 48000, 2}, 60.0, 1440000},
                                         RoomCase{"Mp3At64Mono", {1, 64000, 22050, 1}, 10.0, 80000},
                                         RoomCase{"Wav", {9, 0, 44100, 2}, 10.0, 1764000},
                                         RoomCase{"UnknownFormat", {5, 128000, 44100, 2}, 10.0, 0},
                                         RoomCase{"NoDuration", {1, 192000, 48000, 2}, 0.0, 0}),
                         [](const testing::TestParamInfo<RoomCase>& info) { return info.param.name; });

// A tagged MP3 needs room for at least twice its audio plus pictures. A folder with one byte more
// than a single copy is therefore reported as ENOSPC.
TEST(RoomNeededForResult, AnMp3NeedsItsSizeTwiceForTheTagEditorsCopy) {
    const TAudioFormat mp3{1, 192000, 48000, 2};
    const qint64 audio = EstimatedAudioBytes(mp3, 900.0);
    const qint64 pictures = 40000;
    const qint64 tagged = RoomNeededForResult(mp3, 900.0, true, pictures);
    EXPECT_GE(tagged, 2 * (audio + pictures));
    // A folder with room for the file once, but not for its copy, is too small.
    const TFolderState onceOnly{true, false, true, audio + pictures + 1};
    EXPECT_EQ(FolderWriteError(onceOnly, tagged), ENOSPC);
}

// An untagged WAV needs at least its audio size but less than twice that.
TEST(RoomNeededForResult, AWaveFileIsNotTaggedAndNeedsItsSizeOnce) {
    const TAudioFormat wav{9, 0, 44100, 2};
    const qint64 audio = EstimatedAudioBytes(wav, 60.0);
    const qint64 needed = RoomNeededForResult(wav, 60.0, false, 40000);
    EXPECT_GE(needed, audio);
    EXPECT_LT(needed, 2 * audio);
}

// PictureBytes returns the length of a byte-array variant and 0 for a VT_NULL one.
TEST(PictureBytes, CountsTheBytesOfAPictureAndNothingForNone) {
    Variant picture;
    const char bytes[] = "0123456789";
    ASSERT_EQ(MakeByteArrayVariant(bytes, 10, &picture), S_OK);
    EXPECT_EQ(PictureBytes(picture), 10);
    Variant none;
    none.Put()->vt = VT_NULL;
    EXPECT_EQ(PictureBytes(none), 0);
}

} // namespace
