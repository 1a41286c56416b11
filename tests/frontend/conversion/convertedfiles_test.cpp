// The converted-files record: what is remembered per video and preset, the video id of an
// address, rows that survive the program being killed, and damaged files that start afresh.
#include "frontend/conversion/convertedfiles.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/support/temporaryregistry.h"

namespace {

class ConvertedFilesTest : public testing::Test {
protected:
    QString RecordPath() const { return m_folder.filePath(QStringLiteral("converted-files.db")); }

    QTemporaryDir m_folder;
};

// Rows are keyed by the pair of video id and preset. The same video with a second preset gets its
// own row, and remembering an existing pair replaces its path. A pair never remembered looks up as
// an empty QString, and a non-ASCII path must come back unchanged.
TEST_F(ConvertedFilesTest, RemembersOneFilePerVideoAndPresetAndReplacesIt) {
    TConvertedFiles record(RecordPath());
    EXPECT_EQ(record.Lookup(QStringLiteral("vid1"), QStringLiteral("mp3")), QString());
    ASSERT_TRUE(
        record.Remember(QStringLiteral("vid1"), QStringLiteral("mp3"), QStringLiteral("/music/a.mp3")));
    ASSERT_TRUE(
        record.Remember(QStringLiteral("vid1"), QStringLiteral("wav"), QStringLiteral("/music/a.wav")));
    ASSERT_TRUE(
        record.Remember(QStringLiteral("vid2"), QStringLiteral("mp3"), QStringLiteral("/music/Grüße.mp3")));
    EXPECT_EQ(record.Lookup(QStringLiteral("vid1"), QStringLiteral("mp3")), QStringLiteral("/music/a.mp3"));
    EXPECT_EQ(record.Lookup(QStringLiteral("vid1"), QStringLiteral("wav")), QStringLiteral("/music/a.wav"));
    EXPECT_EQ(record.Lookup(QStringLiteral("vid2"), QStringLiteral("mp3")),
              QStringLiteral("/music/Grüße.mp3"));
    ASSERT_TRUE(
        record.Remember(QStringLiteral("vid1"), QStringLiteral("mp3"), QStringLiteral("/music/b.mp3")));
    EXPECT_EQ(record.Lookup(QStringLiteral("vid1"), QStringLiteral("mp3")), QStringLiteral("/music/b.mp3"));
    // A healthy file must not be reported as damaged, so DamagedCopy stays empty.
    EXPECT_TRUE(record.DamagedCopy().isEmpty());

    // A second object opened on the same path, while the first still lives, proves that the
    // replacing write reached the file and not only memory.
    TConvertedFiles reopened(RecordPath());
    EXPECT_EQ(reopened.Lookup(QStringLiteral("vid1"), QStringLiteral("mp3")), QStringLiteral("/music/b.mp3"));
}

TEST_F(ConvertedFilesTest, ARowSurvivesTheProgramBeingKilledRightAfterWritingIt) {
    // The child writes one row and then kills itself with SIGKILL, which cannot be caught, so no
    // destructor or close runs. The parent then opens the same file.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No destructor, no close: the process dies the way kill -9 ends it.
        TConvertedFiles record(RecordPath());
        record.Remember(QStringLiteral("vidKilled"), QStringLiteral("mp3"), QStringLiteral("/music/k.mp3"));
        raise(SIGKILL);
        // _exit skips atexit handlers and destructors, so even if reached, the child does not end
        // the way a normal exit would.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // This makes sure the check below really follows a killed writer and not one that ended
    // normally.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    TConvertedFiles record(RecordPath());
    EXPECT_EQ(record.Lookup(QStringLiteral("vidKilled"), QStringLiteral("mp3")),
              QStringLiteral("/music/k.mp3"));
    // An abrupt end after a write must read back as a healthy record, not as damage.
    EXPECT_TRUE(record.DamagedCopy().isEmpty());
}

// The damage function is given the bytes of a healthy record and returns the bytes written back in
// their place. The name is used for the test's name.
struct DamageCase {
    const char* name;
    QByteArray (*damage)(const QByteArray& sound);
};

// NoDatabaseAtAll ignores the input and writes 8192 'x' bytes. CutShort keeps half plus 100 bytes,
// so a 40960-byte file becomes 20580 bytes. PagesOverwritten keeps the length but overwrites bytes
// from offset 100 on.
const DamageCase kDamage[] = {
    {"NoDatabaseAtAll", [](const QByteArray&) { return QByteArray(8192, 'x'); }},
    {"CutShort", [](const QByteArray& sound) { return sound.left(sound.size() / 2 + 100); }},
    {"PagesOverwritten",
     [](const QByteArray& sound) {
         QByteArray damaged = sound;
         // Starting at 100 with step 7 gives bytes 100, 107, 114 and so on. The first 100 bytes
         // stay as they were.
         for (qsizetype i = 100; i < damaged.size(); i += 7) {
             damaged[i] = static_cast<char>(0xA5);
         }
         return damaged;
     }},
};

class DamagedRecordTest : public ConvertedFilesTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedRecordTest, IsMovedAsideAndTheRecordStartsEmptyAndWorks) {
    {
        // Filling the record happens in its own block, so the object is gone before the file is
        // read. The 200 rows give the damage functions more content to cut or overwrite.
        TConvertedFiles record(RecordPath());
        for (int i = 0; i < 200; ++i) {
            record.Remember(QStringLiteral("vid%1").arg(i), QStringLiteral("mp3"),
                            QStringLiteral("/m/%1.mp3").arg(i));
        }
    }
    QFile file(RecordPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray damaged = GetParam().damage(file.readAll());
    file.close();
    // The side files are removed so that the reopened record meets only the damaged main file.
    QFile::remove(RecordPath() + QStringLiteral("-wal"));
    QFile::remove(RecordPath() + QStringLiteral("-shm"));
    // Truncate matters for CutShort: the shorter damaged bytes must not leave the old tail in
    // place.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(damaged);
    file.close();

    TConvertedFiles record(RecordPath());
    // The damaged file must be moved aside, not deleted, to a name that starts with the record's
    // path followed by ".damaged-".
    ASSERT_FALSE(record.DamagedCopy().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(record.DamagedCopy()));
    EXPECT_TRUE(record.DamagedCopy().startsWith(RecordPath() + QStringLiteral(".damaged-")));
    // vid1 was among the 200 rows, so an empty lookup shows the record restarted empty. The write
    // after it shows the fresh record works.
    EXPECT_EQ(record.Lookup(QStringLiteral("vid1"), QStringLiteral("mp3")), QString());
    ASSERT_TRUE(record.Remember(QStringLiteral("vid1"), QStringLiteral("mp3"), QStringLiteral("/new.mp3")));
    EXPECT_EQ(record.Lookup(QStringLiteral("vid1"), QStringLiteral("mp3")), QStringLiteral("/new.mp3"));
}

// The generator uses DamageCase::name, so each case appears under its own name, such as
// NoDatabaseAtAll.
INSTANTIATE_TEST_SUITE_P(Damage, DamagedRecordTest, testing::ValuesIn(kDamage),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                             return std::string(info.param.name);
                         });

// The record's parent path is a regular file, so no record can be opened. Remember returns false
// and Lookup returns empty. This failure is not treated as damage: nothing is moved aside, and the
// blocking file still holds "kept".
TEST_F(ConvertedFilesTest, APlaceThatCannotHoldARecordMeansNoRecordAndNoFailure) {
    // The folder the record should lie in is a file: nothing can be made there.
    const QString notAFolder = m_folder.filePath(QStringLiteral("file"));
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    TConvertedFiles record(notAFolder + QStringLiteral("/converted-files.db"));
    EXPECT_FALSE(record.Remember(QStringLiteral("vid1"), QStringLiteral("mp3"), QStringLiteral("/a.mp3")));
    EXPECT_EQ(record.Lookup(QStringLiteral("vid1"), QStringLiteral("mp3")), QString());
    EXPECT_TRUE(record.DamagedCopy().isEmpty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("kept"));
}

struct AddressCase {
    const char* address;
    const char* id;
};

class VideoIdTest : public testing::TestWithParam<AddressCase> {};

TEST_P(VideoIdTest, IsTheVideoParameterOrTheWholeAddress) {
    EXPECT_EQ(TConvertedFiles::VideoIdOf(QString::fromUtf8(GetParam().address)).toStdString(), GetParam().id);
}

// The cases cover v as the only parameter, v between other parameters, "?" and "=" written as %3F
// and %3D, and a fragment after the id. An address without a video parameter comes back whole.
INSTANTIATE_TEST_SUITE_P(
    Addresses, VideoIdTest,
    testing::Values(AddressCase{"http://www.youtube.com/watch?v=vidOk000001", "vidOk000001"},
                    AddressCase{"youtube.com/watch?feature=related&v=vidUmlaut01&x=1", "vidUmlaut01"},
                    AddressCase{"http://de.youtube.com/watch%3Fv%3DvidEntity01", "vidEntity01"},
                    AddressCase{"http://www.youtube.com/watch?v=vidJapan001#t=10", "vidJapan001"},
                    AddressCase{"http://example.com/some/page", "http://example.com/some/page"}));

// With a TemporaryRegistry in place, DefaultPath must be converted-files.db inside
// registry.Folder(). The two sides are compared as strings.
TEST(ConvertedFilesPlace, LiesBesideTheRegistry) {
    const TemporaryRegistry registry;
    EXPECT_EQ(TConvertedFiles::DefaultPath().toStdString(),
              (registry.Folder() / "converted-files.db").string());
}

} // namespace
