// The engine's readers of what yt-dlp prints: its JSON and its progress lines.
#include <gtest/gtest.h>

#include "components/ytdlp/downloadprogress.h"
#include "components/ytdlp/mediainfo.h"

namespace {

// One line of progress output and what the parser must make of it. The numbers are only checked
// when parsed is true.
struct ProgressCase {
    const char* line;
    bool parsed;
    std::int64_t downloaded;
    std::int64_t total;
};

class DownloadProgressLines : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(DownloadProgressLines, GiveBytesAndTheBestKnownTotal) {
    const ProgressCase& c = GetParam();
    const std::optional<DownloadProgress> progress = ParseDownloadProgress(c.line);
    ASSERT_EQ(progress.has_value(), c.parsed) << c.line;
    if (progress) {
        EXPECT_EQ(progress->downloaded, c.downloaded);
        EXPECT_EQ(progress->total, c.total);
    }
}

// The fields are downloaded bytes, total and an estimate. When the total is NA, the estimate is
// used and truncated, so 3000000.5 gives 3000000. NA counts as 0. A line with only two fields, or
// with any other text, is refused.
INSTANTIATE_TEST_SUITE_P(Cases, DownloadProgressLines,
                         ::testing::Values(ProgressCase{"1024 415681 NA", true, 1024, 415681},
                                           ProgressCase{"2048 NA 3000000.5", true, 2048, 3000000},
                                           ProgressCase{"NA NA NA", true, 0, 0},
                                           ProgressCase{"0 100 NA", true, 0, 100},
                                           ProgressCase{"4096 NA", false, 0, 0},
                                           ProgressCase{"[download] 10.0% of 4.00MiB", false, 0, 0}));

TEST(MediaInfo, AMediaItemGivesItsChosenStream) {
    // "filesize" is null, so the size has to come from "filesize_approx".
    const auto info = ParseMediaInfo(R"({"_type":"video","title":"A é","duration":215.4,
        "thumbnail":"http://x/p.webp","url":"http://x/m.m4a","protocol":"https","filesize":null,
        "filesize_approx":3440000.0})");
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->isPlaylist);
    EXPECT_EQ(info->title, "A é");
    EXPECT_DOUBLE_EQ(info->duration, 215.4);
    EXPECT_EQ(info->thumbnail, "http://x/p.webp");
    EXPECT_EQ(info->streamUrl, "http://x/m.m4a");
    EXPECT_EQ(info->streamSize, 3440000) << "an estimate stands in for an unknown exact size";
}

TEST(MediaInfo, APlaylistGivesItsEntriesAndTheFirstPictureAsItsCover) {
    // The first entry's URL carries a smuggle fragment that has to be stripped. The second entry
    // has an empty URL and is dropped, leaving two entries. The third has two thumbnails.
    const auto info = ParseMediaInfo(R"({"_type":"playlist","title":"L","entries":[
        {"_type":"url_transparent","url":"http://x/v/1#__youtubedl_smuggle=%7B%7D","title":"One","duration":10},
        {"_type":"url","url":"","title":"no address"},
        {"_type":"url","url":"http://x/v/2","title":"Two","thumbnails":[{"url":"s.jpg"},{"url":"l.jpg"}]}]})");
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->isPlaylist);
    ASSERT_EQ(info->entries.size(), 2u);
    EXPECT_EQ(info->entries[0].url, "http://x/v/1");
    EXPECT_DOUBLE_EQ(info->entries[0].duration, 10.0);
    // A missing duration reads as 0.
    EXPECT_EQ(info->entries[1].duration, 0.0);
    EXPECT_EQ(info->entries[1].thumbnail, "l.jpg");
    // Of the two entries kept, only the second has pictures, and its last thumbnail, l.jpg,
    // becomes both its own picture and the list's cover.
    EXPECT_EQ(info->thumbnail, "l.jpg");
}

TEST(MediaInfo, TextThatIsNoJsonObjectIsRefused) {
    EXPECT_FALSE(ParseMediaInfo(""));
    EXPECT_FALSE(ParseMediaInfo("null"));
    // An empty text, a JSON null and a truncated object all give no result.
    EXPECT_FALSE(ParseMediaInfo("{\"title\": "));
}

} // namespace
