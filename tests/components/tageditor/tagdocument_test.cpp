// The tag engine: two writing passes read back by mutagen, kept tags, ID3v1 rules, and
// saves that fail without damaging the file.
#include "components/tageditor/tagdocument.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "tests/components/tageditor/tagreader.h"
#include "tests/support/shellcommand.h"
#include "tests/support/testfiles.h"
#include "tests/support/testmedia.h"

namespace {

// Six UTF-16 code units that the tests expect to be stored as UTF-16 in ID3v2 and as six '?' in
// ID3v1, one for each unit.
const std::u16string kJapaneseTitle = u"\u65E5\u672C\u8A9E\u306E\u984C\u540D"; // 日本語の題名
// The bytes that readtags.py is expected to print for kJapaneseTitle, compared against the TIT2
// text after each save.
const std::string kJapaneseTitleUtf8 =
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE9\xA1\x8C\xE5\x90\x8D";

// Copies each char as one byte, so test strings can be compared with, or stored in, picture data
// vectors.
std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Each test gets its own folder, a fresh copy of the test MP3 and the two picture files, so saves
// never touch the shared media. The picture files exist only so their SHA-1 can be compared with
// what the reader reports for the saved pictures.
class TagDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_mp3 = CopyMedia(TestMedia::Mp3, m_folder);
        // The temporary ofstream is flushed and closed at the end of the statement, so sha1sum
        // later reads the full file.
        std::ofstream(m_folder.File("video.jpg"), std::ios::binary) << m_videoPicture;
        std::ofstream(m_folder.File("cover.jpg"), std::ios::binary) << m_coverPicture;
    }

    /// The two passes of the program: the texts, then the pictures, each ending with both saves.
    void WriteBothPasses() {
        // Each pass uses its own document, linked afresh, so the picture pass has to read back the
        // texts the first pass saved and keep them while adding pictures.
        CTagDocument texts;
        ASSERT_TRUE(texts.Link(m_mp3).Ok());
        texts.SetTrack(7);
        texts.SetGenre(17);
        texts.SetText(TagText::Year, u"2024");
        texts.SetText(TagText::Title, kJapaneseTitle);
        texts.SetText(TagText::Artist, u"Caf\u00E9 Artist");
        texts.SetText(TagText::Album, u"The Album");
        texts.SetText(TagText::Comment, u"http://www.example.com");
        // Both passes save ID3v1 first and ID3v2 second; a separate test covers the reverse order.
        ASSERT_TRUE(texts.SaveV1().Ok());
        ASSERT_TRUE(texts.SaveV2().Ok());

        CTagDocument pictures;
        ASSERT_TRUE(pictures.Link(m_mp3).Ok());
        for (auto [type, bytes] : {std::pair{0, &m_videoPicture}, std::pair{3, &m_coverPicture}}) {
            // With true, FindPicture creates the entry when the type is missing, and the
            // assignments below go through the returned pointer. Type 0 carries the video picture
            // and type 3 the cover, matching the two files written in SetUp.
            std::shared_ptr<CTagPicture> picture = pictures.FindPicture(type, true);
            ASSERT_TRUE(picture);
            picture->data = Bytes(*bytes);
            picture->mimeType = "image/jpg";
            picture->type = type;
        }
        ASSERT_TRUE(pictures.SaveV1().Ok());
        ASSERT_TRUE(pictures.SaveV2().Ok());
    }

    TestFolder m_folder;
    std::string m_mp3;
    // The explicit length 19 is the 4 leading escaped bytes plus the 15 characters of "video
    // thumbnail"; for the cover, 4 plus the 10 of "list cover" gives 14. The different paddings of
    // 3000 and 5000 keep the two pictures from having equal bytes.
    std::string m_videoPicture = std::string("\xFF\xD8\xFF\xE0video thumbnail", 19) + std::string(3000, 'v');
    std::string m_coverPicture = std::string("\xFF\xD8\xFF\xE0list cover", 14) + std::string(5000, 'c');
};

TEST_F(TagDocumentTest, TwoPassesEndWithAllTextsBothPicturesAndBothTagVersions) {
    WriteBothPasses();
    auto tags = ReadTags(m_mp3);
    // ReadTags returns an empty map when the reader fails, and every lookup below would then
    // silently compare against "".
    ASSERT_FALSE(tags.empty());
    EXPECT_EQ(tags["v2.version"], "2.3.0");
    EXPECT_EQ(tags["TIT2.text"], kJapaneseTitleUtf8);
    EXPECT_EQ(tags["TIT2.encoding"], "1"); // UTF-16: the title does not fit Latin-1
    EXPECT_EQ(tags["TPE1.text"], "Caf\xC3\xA9 Artist");
    EXPECT_EQ(tags["TPE1.encoding"], "0"); // Latin-1 is enough
    EXPECT_EQ(tags["TALB.text"], "The Album");
    EXPECT_EQ(tags["TYER.text"], "2024");
    EXPECT_EQ(tags["TRCK.text"], "7");
    // The genre number 17 set in the first pass is expected back under the name "Rock".
    EXPECT_EQ(tags["TCON.genres"], "Rock");
    EXPECT_EQ(tags["COMM..text"], "http://www.example.com");
    EXPECT_EQ(tags["COMM..lang"], "eng");

    EXPECT_EQ(tags["APIC.0.mime"], "image/jpg");
    // The hashes are compared instead of the bytes; the file written in SetUp holds exactly the
    // bytes given to the picture.
    EXPECT_EQ(tags["APIC.0.sha1"], Sha1OfFile(m_folder.File("video.jpg")));
    EXPECT_EQ(tags["APIC.3.mime"], "image/jpg");
    EXPECT_EQ(tags["APIC.3.sha1"], Sha1OfFile(m_folder.File("cover.jpg")));

    EXPECT_EQ(tags["v1.present"], "1");
    EXPECT_EQ(tags["v1.TIT2"], "??????"); // one '?' per character Latin-1 cannot hold
    // The artist's accented letter fits the ID3v1 field, unlike every character of the title.
    EXPECT_EQ(tags["v1.TPE1"], "Caf\xC3\xA9 Artist");
    EXPECT_EQ(tags["v1.TRCK"], "7");
    EXPECT_EQ(tags["v1.TCON"], "Rock");
    EXPECT_EQ(tags["v1.TDRC"], "2024");
    // The ID3v1 track goes into its own byte after the comment, and the genre into the genre byte,
    // both as plain numbers.
    EXPECT_EQ(tags["v1.comment.track.byte"], "7");
    EXPECT_EQ(tags["v1.genre.byte"], "17");

    // The audio stays playable and as long as before.
    EXPECT_NEAR(ProbeAudio(m_mp3).duration, 3.0, 0.1);
}

// Readers that merge both tags (mutagen among them) list every comment they find: one in each
// tag would be shown twice.
std::vector<std::string> CommentTexts(const std::map<std::string, std::string>& tags) {
    // Only ID3v2 comment frames match, one key per frame, with an empty middle part when the frame
    // has no description. The ID3v1 comment is reported as "v1.COMM" and is not collected. The
    // result follows the map's key order.
    std::vector<std::string> texts;
    for (const auto& [key, value] : tags)
        if (key.starts_with("COMM.") && key.ends_with(".text"))
            texts.push_back(key + "=" + value);
    return texts;
}

TEST_F(TagDocumentTest, TheProgramsTwoPassesLeaveTheCommentInTheFileOnce) {
    WriteBothPasses();
    // Exactly one COMM frame, so the two passes and their four saves did not add a second one.
    EXPECT_EQ(CommentTexts(ReadTags(m_mp3)), std::vector<std::string>{"COMM..text=http://www.example.com"});
}

TEST_F(TagDocumentTest, AnId3v1SaveAfterTheId3v2SaveLeavesTheCommentToTheId3v2Tag) {
    CTagDocument document;
    ASSERT_TRUE(document.Link(m_mp3).Ok());
    document.SetText(TagText::Title, u"A title"); // an ID3v1 tag with nothing in it is left out
    document.SetText(TagText::Comment, u"the comment");
    ASSERT_TRUE(document.SaveV2().Ok());
    ASSERT_TRUE(document.SaveV1().Ok());
    auto tags = ReadTags(m_mp3);
    EXPECT_EQ(CommentTexts(tags), std::vector<std::string>{"COMM..text=the comment"});
    // The ID3v1 tag is still written after the ID3v2 save, but the comment count above shows there
    // is still only the one ID3v2 frame.
    EXPECT_EQ(tags["v1.present"], "1");
}

TEST_F(TagDocumentTest, AFileWithOnlyAnId3v1TagKeepsItsComment) {
    CTagDocument document;
    ASSERT_TRUE(document.Link(m_mp3).Ok());
    document.SetText(TagText::Comment, u"only here");
    ASSERT_TRUE(document.SaveV1().Ok());
    auto tags = ReadTags(m_mp3);
    // Saving only ID3v1 creates no ID3v2 tag, so the comment lives in the ID3v1 tag alone.
    EXPECT_EQ(tags["v2.none"], "1");
    EXPECT_EQ(tags["v1.COMM"], "only here"); // players that read only ID3v1 still show it
}

// Link fills the document from the file, and a later save writes back what was read, together with
// what was set afterwards.
TEST_F(TagDocumentTest, LinkReadsTheTagsAlreadyThereAndKeepsWhatIsNotSetAgain) {
    WriteBothPasses();
    CTagDocument document;
    ASSERT_TRUE(document.Link(m_mp3).Ok());
    EXPECT_EQ(document.Text(TagText::Title), kJapaneseTitle);
    EXPECT_EQ(document.Text(TagText::Year), u"2024");
    EXPECT_EQ(document.Track(), 7);
    EXPECT_EQ(document.Genre(), 17);
    ASSERT_EQ(document.Pictures().size(), 2u);
    ASSERT_TRUE(document.FindPicture(3, false));
    EXPECT_EQ(document.FindPicture(3, false)->data, Bytes(m_coverPicture));
    // With false, a type the file lacks gives a null pointer instead of a new entry.
    EXPECT_FALSE(document.FindPicture(4, false));

    document.SetText(TagText::Artist, u"Another");
    // Only the artist changed; the title and both pictures are written again from what Link read.
    ASSERT_TRUE(document.SaveV2().Ok());
    auto tags = ReadTags(m_mp3);
    EXPECT_EQ(tags["TPE1.text"], "Another");
    EXPECT_EQ(tags["TIT2.text"], kJapaneseTitleUtf8);
    EXPECT_EQ(tags["APIC.0.sha1"], Sha1OfFile(m_folder.File("video.jpg")));
    EXPECT_EQ(tags["APIC.3.sha1"], Sha1OfFile(m_folder.File("cover.jpg")));
    EXPECT_EQ(tags["v1.TPE1"], "Caf\xC3\xA9 Artist"); // the ID3v1 tag was not saved again
}

TEST_F(TagDocumentTest, TagsOfOtherProgramsSurviveAndEmptyTextsRemoveTheirFields) {
    // Replaces the fixture's copy with a file tagged by another program, which holds frames this
    // document has no setter for.
    m_mp3 = CopyMedia(TestMedia::Mp3TaggedElsewhere, m_folder);
    CTagDocument document;
    ASSERT_TRUE(document.Link(m_mp3).Ok());
    EXPECT_EQ(document.Text(TagText::Title), u"Old");
    // An empty text removes the album frame instead of writing an empty one.
    document.SetText(TagText::Album, u"");
    ASSERT_TRUE(document.SaveV2().Ok());
    auto tags = ReadTags(m_mp3);
    EXPECT_EQ(tags["TIT2.text"], "Old");
    // The composer frame, unknown to the document, is carried through the save unchanged.
    EXPECT_EQ(tags["TCOM.text"], "Someone");
    EXPECT_EQ(tags.count("TALB.text"), 0u);
    EXPECT_EQ(tags["v1.none"], "1"); // no ID3v1 tag appears unasked
}

TEST_F(TagDocumentTest, APictureThatNeverReceivedDataIsNotWritten) {
    CTagDocument document;
    ASSERT_TRUE(document.Link(m_mp3).Ok());
    document.SetText(TagText::Title, u"Title");
    // The entry gets a MIME type but never any data, so the save leaves it out.
    auto picture = document.FindPicture(3, true);
    picture->mimeType = "image/jpg";
    ASSERT_TRUE(document.SaveV2().Ok());
    auto tags = ReadTags(m_mp3);
    // The version check shows an ID3v2 tag was written, so the missing APIC is not just a save
    // that did nothing.
    EXPECT_EQ(tags["v2.version"], "2.3.0");
    EXPECT_EQ(tags.count("APIC.3.mime"), 0u);
}

TEST_F(TagDocumentTest, WithoutAReadableFileNothingIsLinked) {
    CTagDocument document;
    // Before any Link, both saves report NotLinked rather than touching a file.
    EXPECT_EQ(document.SaveV2().status, TagStatus::NotLinked);
    EXPECT_EQ(document.SaveV1().status, TagStatus::NotLinked);
    EXPECT_EQ(document.Link(m_folder.File("missing.mp3")).status, TagStatus::CannotRead);
    EXPECT_FALSE(document.Linked());
}

/// A file that is no MP3 file, and how to make it in a test's folder.
struct NotMpegCase {
    // Used as the name suffix of the parameterized test.
    const char* name;
    // Builds the file inside the given folder and returns its path.
    std::string (*make)(const TestFolder& folder);
};

// Writes the bytes into the folder and returns the path. It uses EXPECT because gtest's ASSERT
// macros only work in functions that return void.
std::string Written(const TestFolder& folder, const char* name, const std::string& bytes) {
    const std::string path = folder.File(name);
    EXPECT_TRUE(WriteFile(path, bytes));
    return path;
}

/// The leading ID3v2 tag of an MP3 file that has one.
std::string LeadingTag(const std::string& bytes) {
    // Each of header bytes 6 to 9 gives 7 bits of the tag size, and the 10-byte header is added to
    // it. For example, 00 00 02 01 gives 2<<7|1 = 257, so the first 267 bytes are kept. The input
    // must already start with a tag header at least 10 bytes long.
    const auto byte = [&](std::size_t i) { return static_cast<std::size_t>(bytes[i] & 0x7F); };
    return bytes.substr(0, 10 + (byte(6) << 21 | byte(7) << 14 | byte(8) << 7 | byte(9)));
}

const NotMpegCase kNotMpegFiles[] = {
    {"Text",
     [](const TestFolder& f) { return Written(f, "notes.mp3", "just some words, no audio frames here\n"); }},
    {"ErrorPage",
     [](const TestFolder& f) {
         return Written(f, "page.mp3", "<html>an error page saved as the output</html>");
     }},
    // Its video data holds two MPEG audio frame headers in a row, far from the start.
    {"Mp4WithAFrameSyncInside",
     [](const TestFolder& f) { return CopyMedia(TestMedia::Mp4WithFrameSync, f); }},
    // What saving tags into that file used to leave: a tag, then the video.
    {"Mp4BehindAnId3v2Tag",
     [](const TestFolder& f) {
         // Only the MP3's leading tag is kept and put in front of the whole MP4.
         const std::string tag = LeadingTag(FileContents(CopyMedia(TestMedia::Mp3TaggedElsewhere, f)));
         return Written(f, "tagged.mp4", tag + FileContents(CopyMedia(TestMedia::Mp4WithFrameSync, f)));
     }},
    {"Mp3BehindOtherBytes",
     [](const TestFolder& f) {
         // A complete MP3 that starts after 11 bytes of text is still refused.
         return Written(f, "late.mp3", "not audio: " + FileContents(CopyMedia(TestMedia::Mp3, f)));
     }},
    // MP3 frames inside another container.
    {"FlashVideoWithMp3Sound", [](const TestFolder& f) { return CopyMedia(TestMedia::FlvMp3, f); }},
};

// Derives from the tag fixture, so each case also gets its own folder and the SetUp copies.
class NotMpegTest : public TagDocumentTest, public ::testing::WithParamInterface<NotMpegCase> {};

TEST_P(NotMpegTest, IsRefusedAtLinkAndLeftAlone) {
    // The refused Link must name the path, leave the document unlinked, turn later saves into
    // NotLinked and leave every byte of the file as it was.
    const std::string path = GetParam().make(m_folder);
    const std::string before = FileContents(path);
    ASSERT_FALSE(before.empty());
    CTagDocument document;
    const TagResult linked = document.Link(path);
    EXPECT_EQ(linked.status, TagStatus::NotMpeg);
    EXPECT_NE(linked.reason.find(path), std::string::npos) << linked.reason;
    EXPECT_FALSE(document.Linked());
    document.SetText(TagText::Title, u"x");
    EXPECT_EQ(document.SaveV1().status, TagStatus::NotLinked);
    EXPECT_EQ(document.SaveV2().status, TagStatus::NotLinked);
    EXPECT_EQ(FileContents(path), before);
}

// Names each instantiated test after the case's name field.
INSTANTIATE_TEST_SUITE_P(Files, NotMpegTest, ::testing::ValuesIn(kNotMpegFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TagDocumentTest, ASaveIntoAFileThatBecameSomethingElseThanMp3FailsAndLeavesIt) {
    CTagDocument document;
    ASSERT_TRUE(document.Link(m_mp3).Ok());
    // Another program puts a video where the linked MP3 file was.
    const std::string video = FileContents(CopyMedia(TestMedia::Mp4WithFrameSync, m_folder));
    // The document stays linked to the path, so the saves below have to check the file's contents
    // again instead of trusting the earlier Link.
    ASSERT_TRUE(WriteFile(m_mp3, video));
    document.SetText(TagText::Title, u"Never written");
    const TagResult v2 = document.SaveV2();
    EXPECT_EQ(v2.status, TagStatus::SaveFailed);
    EXPECT_NE(v2.reason.find("not an MPEG audio file"), std::string::npos) << v2.reason;
    // The ID3v1 save fails the same way, and the file is left holding exactly the video bytes.
    EXPECT_EQ(document.SaveV1().status, TagStatus::SaveFailed);
    EXPECT_EQ(FileContents(m_mp3), video);
}

TEST_F(TagDocumentTest, ASaveThatRunsOutOfSpaceLeavesTheFileAsItWas) {
    CTagDocument document;
    ASSERT_TRUE(document.Link(m_mp3).Ok());
    document.SetText(TagText::Title, u"Never written");
    auto picture = document.FindPicture(0, true);
    // A 200000-byte picture makes the tagged file far larger than the limit set below.
    picture->data = Bytes(std::string(200000, 'x'));
    const std::string before = FileContents(m_mp3);

    // A file size limit below the tagged size makes the writes fail as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // The limit is the original size plus 50000, so a save larger than that cannot be written.
    limited.rlim_cur = static_cast<rlim_t>(before.size() + 50000);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const TagResult result = document.SaveV2();
    // The old limit is restored before any check, so the reads and the shell command below are not
    // limited.
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_EQ(result.status, TagStatus::SaveFailed);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_EQ(FileContents(m_mp3), before);
    // No copy is left behind in the folder.
    EXPECT_TRUE(RunCommand("test -z \"$(ls -A " + ShellQuote(m_folder.Path()) + " | grep tagsave)\""));
}

TEST_F(TagDocumentTest, ASaveAfterTheFileVanishedFailsAndCreatesNothing) {
    CTagDocument document;
    ASSERT_TRUE(document.Link(m_mp3).Ok());
    // The file is removed after a successful Link, so both saves meet a missing path.
    ASSERT_EQ(::unlink(m_mp3.c_str()), 0);
    document.SetText(TagText::Title, u"x");
    EXPECT_EQ(document.SaveV2().status, TagStatus::SaveFailed);
    EXPECT_EQ(document.SaveV1().status, TagStatus::SaveFailed);
    // A failed save must not create the file again at the old path.
    EXPECT_FALSE(FileExists(m_mp3));
}

TEST_F(TagDocumentTest, Id3v1CutsTextsToTheirFieldsAndLeavesOutOfRangeNumbers) {
    CTagDocument document;
    ASSERT_TRUE(document.Link(m_mp3).Ok());
    document.SetText(TagText::Title, u"A title that is much longer than thirty characters");
    document.SetText(TagText::Comment, u"A comment that is longer than twenty-eight");
    // A track of 300 and a genre of 500 do not fit a byte, so the ID3v1 save writes 0 and 255 for
    // them.
    document.SetTrack(300);
    document.SetGenre(500);
    ASSERT_TRUE(document.SaveV1().Ok());
    auto tags = ReadTags(m_mp3);
    // The title is cut to 30 characters: "A title that is much longer th".
    EXPECT_EQ(tags["v1.TIT2"], "A title that is much longer th");
    EXPECT_EQ(tags["v1.genre.byte"], "255");
    EXPECT_EQ(tags["v1.comment.track.byte"], "0");
    EXPECT_EQ(tags["v2.none"], "1"); // no ID3v2 tag appears unasked
}

TEST_F(TagDocumentTest, ATrackCountMakesTrackSlashCountInId3v2AndOnlyTheTrackInId3v1) {
    CTagDocument document;
    ASSERT_TRUE(document.Link(m_mp3).Ok());
    document.SetTrack(2);
    document.SetTrackCount(3);
    ASSERT_TRUE(document.SaveV1().Ok());
    ASSERT_TRUE(document.SaveV2().Ok());
    auto tags = ReadTags(m_mp3);
    // The ID3v2 track frame is written as track/count, 2/3 here, while the ID3v1 byte holds only
    // 2.
    EXPECT_EQ(tags["TRCK.text"], "2/3");
    EXPECT_EQ(tags["v1.comment.track.byte"], "2");

    CTagDocument again;
    ASSERT_TRUE(again.Link(m_mp3).Ok());
    EXPECT_EQ(again.Track(), 2);
    EXPECT_EQ(again.TrackCount(), 3);
    // A count of 0 drops the "/count" part from the frame.
    again.SetTrackCount(0); // back to a plain number
    ASSERT_TRUE(again.SaveV2().Ok());
    EXPECT_EQ(ReadTags(m_mp3)["TRCK.text"], "2");
}

TEST_F(TagDocumentTest, NoGenreWritesNoGenreFrameAnd255InId3v1) {
    WriteBothPasses(); // genre 17 first: it has to go
    CTagDocument document;
    ASSERT_TRUE(document.Link(m_mp3).Ok());
    // A genre of -1 stands for no genre: no TCON frame in ID3v2 and no genre text in ID3v1, with
    // the genre byte set to 255.
    document.SetGenre(-1);
    ASSERT_TRUE(document.SaveV1().Ok());
    ASSERT_TRUE(document.SaveV2().Ok());
    auto tags = ReadTags(m_mp3);
    EXPECT_EQ(tags.count("TCON.text"), 0u);
    EXPECT_EQ(tags["v1.genre.byte"], "255");
    EXPECT_EQ(tags.count("v1.TCON"), 0u);
}

TEST_F(TagDocumentTest, UserTextsAreWrittenReadReplacedAndRemovedByTheirDescription) {
    CTagDocument document;
    ASSERT_TRUE(document.Link(m_mp3).Ok());
    // Each user text is stored as a TXXX frame keyed by its description. The reader prints the
    // values as TXXX.<description>.text and .encoding.
    document.SetUserText(u"REPLAYGAIN_TRACK_GAIN", u"-3.21 dB");
    document.SetUserText(u"REPLAYGAIN_TRACK_PEAK", u"0.988831");
    document.SetUserText(u"Note", u"日本");
    ASSERT_TRUE(document.SaveV2().Ok());
    auto tags = ReadTags(m_mp3);
    EXPECT_EQ(tags["TXXX.REPLAYGAIN_TRACK_GAIN.text"], "-3.21 dB");
    // ASCII values are written with encoding 0, while the Japanese note needs encoding 1.
    EXPECT_EQ(tags["TXXX.REPLAYGAIN_TRACK_GAIN.encoding"], "0");
    EXPECT_EQ(tags["TXXX.REPLAYGAIN_TRACK_PEAK.text"], "0.988831");
    EXPECT_EQ(tags["TXXX.Note.encoding"], "1");

    CTagDocument again;
    ASSERT_TRUE(again.Link(m_mp3).Ok());
    EXPECT_EQ(again.UserText(u"REPLAYGAIN_TRACK_GAIN"), u"-3.21 dB");
    // A description that is absent gives an empty text.
    EXPECT_EQ(again.UserText(u"Missing"), u"");
    again.SetUserText(u"REPLAYGAIN_TRACK_GAIN", u"+1.50 dB");
    // An empty value removes the TXXX frame with that description.
    again.SetUserText(u"Note", u"");
    ASSERT_TRUE(again.SaveV2().Ok());
    tags = ReadTags(m_mp3);
    EXPECT_EQ(tags["TXXX.REPLAYGAIN_TRACK_GAIN.text"], "+1.50 dB");
    EXPECT_EQ(tags["TXXX.REPLAYGAIN_TRACK_PEAK.text"], "0.988831"); // not set again: kept
    EXPECT_EQ(tags.count("TXXX.Note.text"), 0u);
}

} // namespace
