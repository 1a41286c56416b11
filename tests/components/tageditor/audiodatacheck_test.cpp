// Whether a file's MPEG audio starts where its tags end: the check that keeps the tag editor
// from writing into files that only hold a frame sync somewhere inside.
#include "components/tageditor/audiodatacheck.h"

#include <gtest/gtest.h>

#include "tests/support/testfiles.h"
#include "tests/support/testmedia.h"

namespace {

struct AudioStartCase {
    const char* name;
    std::string (*make)(const TestFolder& folder);
    bool mpeg;
};

std::string Written(const TestFolder& folder, const char* name, const std::string& bytes) {
    const std::string path = folder.File(name);
    EXPECT_TRUE(WriteFile(path, bytes));
    return path;
}

std::string Mp3Bytes(const TestFolder& folder) {
    return FileContents(CopyMedia(TestMedia::Mp3, folder));
}

const AudioStartCase kFiles[] = {
    {"PlainMp3", [](const TestFolder& f) { return CopyMedia(TestMedia::Mp3, f); }, true},
    {"Mp3WithAnId3v2Tag", [](const TestFolder& f) { return CopyMedia(TestMedia::Mp3TaggedElsewhere, f); },
     true},
    {"Mp3WithAnId3v1Tag",
     [](const TestFolder& f) { return Written(f, "v1.mp3", Mp3Bytes(f) + "TAG" + std::string(125, ' ')); },
     true},
    {"Mp3ThatChangesRateMidway", [](const TestFolder& f) { return CopyMedia(TestMedia::Mp3RateChange, f); },
     true},
    // A download cut short inside its first frame is still the start of an MP3 file.
    {"Mp3CutInsideItsFirstFrame",
     [](const TestFolder& f) { return Written(f, "cut.mp3", Mp3Bytes(f).substr(0, 100)); }, true},
    {"Mp4WithAFrameSyncInside", [](const TestFolder& f) { return CopyMedia(TestMedia::Mp4WithFrameSync, f); },
     false},
    {"FlashVideoWithMp3Sound", [](const TestFolder& f) { return CopyMedia(TestMedia::FlvMp3, f); }, false},
    {"Mp3BehindOtherBytes", [](const TestFolder& f) { return Written(f, "late.mp3", "junk" + Mp3Bytes(f)); },
     false},
    // The first frame is fine, the next one is not where its length says.
    {"OneFrameThenOtherBytes",
     [](const TestFolder& f) {
         return Written(f, "one.mp3", Mp3Bytes(f).substr(0, 4) + std::string(2000, 'x'));
     },
     false},
    {"Empty", [](const TestFolder& f) { return Written(f, "empty.mp3", ""); }, false},
    {"OnlyAnId3v1Tag",
     [](const TestFolder& f) { return Written(f, "tag.mp3", "TAG" + std::string(125, ' ')); }, false},
};

class AudioStartTest : public ::testing::TestWithParam<AudioStartCase> {
protected:
    TestFolder m_folder;
};

TEST_P(AudioStartTest, IsMpegAudioOnlyWhenFramesFollowTheTags) {
    const std::string path = GetParam().make(m_folder);
    std::string error;
    EXPECT_EQ(MpegAudioFollowsTags(path, error), GetParam().mpeg);
    if (!GetParam().mpeg) {
        EXPECT_EQ(error, path + ": not an MPEG audio file");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, AudioStartTest, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioStart, AMissingFileCannotBeRead) {
    TestFolder folder;
    std::string error;
    EXPECT_FALSE(MpegAudioFollowsTags(folder.File("missing.mp3"), error));
    EXPECT_EQ(error, folder.File("missing.mp3") + ": the file cannot be read");
}

} // namespace
