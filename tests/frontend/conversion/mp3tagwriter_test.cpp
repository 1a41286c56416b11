// The program's two tag passes from job records into a copy of an MP3 file, read back by
// an independent reader (mutagen).
#include "frontend/conversion/mp3tagwriter.h"

#include <gtest/gtest.h>

#include <fstream>

#include <QDate>

#include "frontend/jobs/downloadinginfo.h"
#include "packages/wrappers/id3comtag.h"
#include "platform/com/runtime.h"
#include "tests/components/tageditor/tagreader.h"
#include "tests/support/componentregistration.h"
#include "tests/support/testfiles.h"
#include "tests/support/testmedia.h"

namespace {

// Writes tags from TDownloadingInfo records into a fresh copy of a test MP3 with WriteTextTags and
// WritePictureTags, then reads the file back with ReadTags and checks the frames by key. Each test
// first starts COM and registers the tag library named at build time; TearDown ends COM. The cases
// cover an edited record, a list entry's "n/count" track, defaults for untouched fields, the two
// kinds of picture, a file that is not MP3 and an unregistered library.
const std::string kLibrary = VARNELO_TAGRELLE_LIBRARY;

// Wraps the bytes of a string in a Variant, the form the record's picture fields take.
Variant ByteArray(const std::string& bytes) {
    Variant v;
    MakeByteArrayVariant(bytes.data(), bytes.size(), &v);
    return v;
}

// Returns the path it wrote to, so a file can be made and named in one expression.
std::string WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

class Mp3TagWriterTest : public ::testing::Test {
protected:
    // COM has to be up before registration and before any tag writing; the media is copied per
    // test, so no test sees another's tags.
    void SetUp() override {
        CoInitialize(nullptr);
        ASSERT_EQ(CallRegistrationEntry(kLibrary, true), S_OK);
        m_mp3 = CopyMedia(TestMedia::Mp3, m_folder);
    }
    void TearDown() override { CoUninitialize(); }

    QString Path() const { return QString::fromStdString(m_mp3); }

    TemporaryRegistry m_registry;
    TestFolder m_folder;
    std::string m_mp3;
};

TEST_F(Mp3TagWriterTest, AnEditedRecordGivesItsTextsInBothTags) {
    TDownloadingInfo record;
    record.Track = 12;
    record.Genre = 141; // "Christian Rock " in the program's list
    record.Year = QStringLiteral("1999");
    record.Title = QString::fromUtf8("Caf\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC");
    record.Artist = QStringLiteral("Some Artist");
    record.Album = QStringLiteral("Some Album");
    record.Comment = QStringLiteral("my comment");

    // The text pass runs before the picture pass, the order the tests always use.
    WriteTextTags(Path(), record);
    WritePictureTags(Path(), record);

    auto tags = ReadTags(m_mp3);
    EXPECT_EQ(tags["TIT2.text"], "Caf\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC");
    EXPECT_EQ(tags["TPE1.text"], "Some Artist");
    EXPECT_EQ(tags["TALB.text"], "Some Album");
    EXPECT_EQ(tags["TYER.text"], "1999");
    EXPECT_EQ(tags["TRCK.text"], "12");
    // A comment with an empty description; the check below shows that no second, ID3v1-labelled
    // comment frame appears.
    EXPECT_EQ(tags["COMM..text"], "my comment");
    EXPECT_EQ(tags.count("COMM.ID3v1 Comment.text"), 0u); // the comment is in the file once
    EXPECT_EQ(tags["v1.present"], "1");
    EXPECT_EQ(tags["v1.genre.byte"], "141");
    // The old-style tag holds the track as a single byte in the comment field.
    EXPECT_EQ(tags["v1.comment.track.byte"], "12");
}

TEST_F(Mp3TagWriterTest, AListEntryGetsItsTrackAsNumberSlashCount) {
    TDownloadingInfo record;
    record.Track = 2;
    record.TrackCount = 3;
    WriteTextTags(Path(), record);
    auto tags = ReadTags(m_mp3);
    EXPECT_EQ(tags["TRCK.text"], "2/3");
    // The newer tag gets "2/3", while the old-style byte can hold only the number, 2.
    EXPECT_EQ(tags["v1.comment.track.byte"], "2");
}

TEST_F(Mp3TagWriterTest, ARecordNeverEditedGetsTheDefaults) {
    TDownloadingInfo record;
    record.Title = QStringLiteral("Cleaned title");

    WriteTextTags(Path(), record);

    auto tags = ReadTags(m_mp3);
    // With no track set, the track is 1.
    EXPECT_EQ(tags["TRCK.text"], "1");
    // A genre nobody chose is none at all.
    EXPECT_EQ(tags.count("TCON.text"), 0u);
    // In the old-style tag, 255 is the byte left for no genre.
    EXPECT_EQ(tags["v1.genre.byte"], "255");
    // The year defaults to the current year at run time, so the expected value is computed and not
    // fixed.
    EXPECT_EQ(tags["TYER.text"], std::to_string(QDate::currentDate().year()));
    EXPECT_EQ(tags["TIT2.text"], "Cleaned title");
    EXPECT_EQ(tags["COMM..text"], DefaultTagComment().toStdString());
    EXPECT_EQ(tags.count("TPE1.text"), 0u);
    EXPECT_EQ(tags.count("TALB.text"), 0u);
}

TEST_F(Mp3TagWriterTest, AListEntryGetsTheThumbnailAsOtherAndTheCoverAsFrontCover) {
    // The two images differ in length, 3000 and 5000 filler bytes after the same four leading
    // bytes, so their SHA-1 sums tell them apart.
    const std::string thumbnail = WriteFile(m_folder.File("thumbnail.jpg"),
                                            std::string("\xFF\xD8\xFF\xE0", 4) + std::string(3000, 't'));
    const std::string cover =
        WriteFile(m_folder.File("cover.jpg"), std::string("\xFF\xD8\xFF\xE0", 4) + std::string(5000, 'c'));
    TDownloadingInfo record;
    record.FromPlaylist = true;
    record.Title = QStringLiteral("Entry");
    record.Album = QStringLiteral("The list");
    record.VideoPicture = ByteArray(FileContents(thumbnail));
    record.PlaylistPicture = ByteArray(FileContents(cover));

    WriteTextTags(Path(), record);
    WritePictureTags(Path(), record);

    auto tags = ReadTags(m_mp3);
    EXPECT_EQ(tags["TALB.text"], "The list");
    // Picture type 0 holds the video's thumbnail and type 3 the list's cover.
    EXPECT_EQ(tags["APIC.0.mime"], "image/jpg");
    EXPECT_EQ(tags["APIC.0.sha1"], Sha1OfFile(thumbnail));
    EXPECT_EQ(tags["APIC.3.mime"], "image/jpg");
    EXPECT_EQ(tags["APIC.3.sha1"], Sha1OfFile(cover));
    EXPECT_EQ(tags["TIT2.text"], "Entry"); // the picture pass keeps the texts
}

TEST_F(Mp3TagWriterTest, ASingleVideoWithoutPicturesGetsNoPictureData) {
    TDownloadingInfo record;
    record.Title = QStringLiteral("No pictures");
    WriteTextTags(Path(), record);
    WritePictureTags(Path(), record);
    auto tags = ReadTags(m_mp3);
    EXPECT_EQ(tags["TIT2.text"], "No pictures");
    // Without picture data no picture frame of either type is written.
    EXPECT_EQ(tags.count("APIC.0.size"), 0u);
    EXPECT_EQ(tags.count("APIC.3.size"), 0u);
}

TEST_F(Mp3TagWriterTest, AFileThatIsNoMp3StaysAsItWasWithoutAnError) {
    const std::string page = WriteFile(m_folder.File("page.mp3"), "<html>not sound</html>");
    TDownloadingInfo record;
    record.Title = QStringLiteral("x");
    record.VideoPicture = ByteArray("abc");
    EXPECT_NO_THROW(WriteTextTags(QString::fromStdString(page), record));
    EXPECT_NO_THROW(WritePictureTags(QString::fromStdString(page), record));
    // The file must be left byte for byte as it was, not just free of a thrown error.
    EXPECT_EQ(FileContents(page), "<html>not sound</html>");
}

TEST_F(Mp3TagWriterTest, AMissingTagEditorIsRaisedNamingItsClass) {
    // Unregistering the library first makes the writer unable to create its tag editor.
    ASSERT_EQ(CallRegistrationEntry(kLibrary, false), S_OK);
    TDownloadingInfo record;
    EXPECT_THROW(WriteTextTags(Path(), record), EOleServerError);
}

} // namespace
