// The program's folders under a temporary home folder and a temporary program drive.
#include "frontend/shell/datafolders.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>
#include <string>

#include "frontend/shell/resultsound.h"
#include "tests/support/scopedenvironment.h"

namespace {

// Fixture that points HOME at one fresh temporary folder, clears XDG_CONFIG_HOME and overrides the
// program drive with a second temporary folder. Each folder lookup in a test then depends only on
// what that test writes there.
class DataFoldersTest : public testing::Test {
protected:
    // A failed ASSERT returns from SetUp before any variable is touched, and gtest then does not
    // run the test body.
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_drive.isValid());
        // The path is set in the file-system encoding through QFile::encodeName, so a home path
        // with non-ASCII characters comes back unchanged.
        m_homeVariable.Set(QFile::encodeName(m_home.path()).constData());
        // With XDG_CONFIG_HOME unset, the user-dirs file is looked for under HOME/.config, which
        // is where the tests that call WriteUserDirs with Home() + "/.config" put it.
        m_configVariable.Unset();
        OverrideProgramDrive(m_drive.path());
    }
    // An empty drive ends the override, so later tests, such as ProgramDriveTest, see the real
    // mount point again.
    void TearDown() override { OverrideProgramDrive({}); }

    // Always writes a desktop entry before the given documents line, so the reader must pick the
    // documents entry out of several lines.
    void WriteUserDirs(const QString& folder, const QByteArray& documentsEntry) {
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# written by the test\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" + documentsEntry + "\n");
    }

    QString Home() const { return m_home.path(); }
    // The expected fallback: the program's folder at the root of the overridden drive, with a
    // trailing slash.
    QString Fallback() const { return m_drive.path() + QStringLiteral("/Varnelo/"); }

    QTemporaryDir m_home;
    QTemporaryDir m_drive;
    // The environment members are declared after the temporary folders, so they are destroyed
    // before the folders are removed.
    ScopedEnvironment m_homeVariable{"HOME"};
    ScopedEnvironment m_configVariable{"XDG_CONFIG_HOME"};
};

// With no user-dirs file, Documents under HOME is used. GetUserDataFolder appends the program's
// folder and the given name with a trailing slash, and creates the folder.
TEST_F(DataFoldersTest, DocumentsIsHomeDocumentsWithoutUserDirsFile) {
    EXPECT_EQ(DocumentsFolder(), Home() + QStringLiteral("/Documents"));
    const QString folder = GetUserDataFolder(QStringLiteral("Sonvale"));
    EXPECT_EQ(folder, Home() + QStringLiteral("/Documents/Varnelo/Sonvale/"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// $HOME inside the entry is replaced by the home path, so a localized folder name takes the place
// of Documents.
TEST_F(DataFoldersTest, DocumentsFollowsTheXdgUserDirsEntry) {
    WriteUserDirs(Home() + QStringLiteral("/.config"), "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"");
    EXPECT_EQ(GetUserDataFolder(QStringLiteral("Temp")), Home() + QStringLiteral("/Dokumente/Varnelo/Temp/"));
}

// When XDG_CONFIG_HOME is set, the file is read from that folder, and an absolute documents path
// containing a blank is taken as written.
TEST_F(DataFoldersTest, DocumentsMayBeAnAbsolutePathInXdgConfigHome) {
    const QString config = Home() + QStringLiteral("/elsewhere");
    m_configVariable.Set(QFile::encodeName(config).constData());
    const QString documents = Home() + QStringLiteral("/abs docs");
    WriteUserDirs(config, "XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(documents) + "\"");
    EXPECT_EQ(DocumentsFolder(), documents);
    EXPECT_EQ(GetUserDataFolder(QStringLiteral("X")), documents + QStringLiteral("/Varnelo/X/"));
}

// The three ways a test can leave no usable documents folder.
enum class NoDocuments { NoHomeFolder, DisabledInUserDirs, CannotBeCreated };

class WithoutDocuments : public DataFoldersTest, public testing::WithParamInterface<NoDocuments> {};

// In every case, output and temporary data both go to the one fallback folder itself, with no
// subfolder per name, and that folder gets created.
TEST_P(WithoutDocuments, OutputAndTemporaryFilesShareTheFallbackFolder) {
    switch (GetParam()) {
    case NoDocuments::NoHomeFolder:
        m_homeVariable.Unset();
        EXPECT_EQ(DocumentsFolder(), QString());
        break;
    case NoDocuments::DisabledInUserDirs:
        // An entry that names only $HOME/ counts as no documents folder, so the result is empty.
        WriteUserDirs(Home() + QStringLiteral("/.config"), "XDG_DOCUMENTS_DIR=\"$HOME/\"");
        EXPECT_EQ(DocumentsFolder(), QString());
        break;
    // DocumentsFolder is not checked here: only creating the folder fails, because a plain file
    // already holds its name.
    case NoDocuments::CannotBeCreated: {
        // A file where the folder would be: creating it fails even for root.
        QFile blocker(Home() + QStringLiteral("/Documents"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        break;
    }
    }
    EXPECT_EQ(GetFallbackDataFolder(), Fallback());
    EXPECT_EQ(GetUserDataFolder(QStringLiteral("Sonvale")), Fallback());
    EXPECT_EQ(GetUserDataFolder(QStringLiteral("Temp")), Fallback());
    EXPECT_TRUE(MakeTempDownloadName().startsWith(Fallback()));
    EXPECT_TRUE(QFileInfo(Fallback()).isDir());
}

// Gives each case a readable test name. The final empty return is reached only for a value outside
// the enum.
INSTANTIATE_TEST_SUITE_P(Cases, WithoutDocuments,
                         testing::Values(NoDocuments::NoHomeFolder, NoDocuments::DisabledInUserDirs,
                                         NoDocuments::CannotBeCreated),
                         [](const testing::TestParamInfo<NoDocuments>& info) {
                             switch (info.param) {
                             case NoDocuments::NoHomeFolder:
                                 return std::string("NoHomeFolder");
                             case NoDocuments::DisabledInUserDirs:
                                 return std::string("DisabledInUserDirs");
                             case NoDocuments::CannotBeCreated:
                                 return std::string("CannotBeCreated");
                             }
                             return std::string();
                         });

// A plain file at the drive's program folder forces the next fallback, the cache folder. It is
// HOME/.cache plus the lower-case program folder when no cache variable applies, and it is
// created.
TEST_F(DataFoldersTest, FallbackIsTheCacheFolderWhenTheDrivesFolderCannotBeCreated) {
    QFile blocker(m_drive.path() + QStringLiteral("/Varnelo"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    ScopedEnvironment cacheVariable("XDG_CACHE_HOME", nullptr);
    const QString cache = Home() + QStringLiteral("/.cache/varnelo/");
    EXPECT_EQ(FallbackDataFolderOn(m_drive.path()), cache);
    EXPECT_EQ(GetFallbackDataFolder(), cache);
    EXPECT_TRUE(QFileInfo(cache).isDir());

    // Setting the variable afterwards changes the result, so the fallback is worked out again on
    // every call and not kept from the first call.
    const QTemporaryDir configured;
    cacheVariable.Set(QFile::encodeName(configured.path()).constData());
    EXPECT_EQ(GetFallbackDataFolder(), configured.path() + QStringLiteral("/varnelo/"));
}

TEST_F(DataFoldersTest, WithoutHomeOrUsableDriveTheTemporaryDownloadsGoToTheTemporaryFolder) {
    // The case that made every run fail with "cannot write": no Documents, no home, and a
    // program drive whose root takes no folder.
    QFile blocker(m_drive.path() + QStringLiteral("/Varnelo"));
    // Holding that name with a file makes creating the folder fail on the drive as well.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    m_homeVariable.Unset();
    const ScopedEnvironment cacheVariable("XDG_CACHE_HOME", nullptr);
    const QString folder = GetUserDataFolder(QStringLiteral("Temp"));
    // The last resort is a created, writable folder in the system temp path, named with the
    // program's prefix and a dash. The temporary download name follows it there.
    EXPECT_TRUE(folder.startsWith(QDir::tempPath() + QStringLiteral("/varnelo-"))) << folder.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir() && QFileInfo(folder).isWritable());
    EXPECT_TRUE(MakeTempDownloadName().startsWith(folder));
}

// The name is the Temp data folder plus a fixed prefix, three two-digit groups, a three-digit
// group and .mp4, for example ..._09_05_03_007.mp4.
TEST_F(DataFoldersTest, TempDownloadNameLiesInTheTempDataFolder) {
    const QString name = MakeTempDownloadName();
    const QString folder = Home() + QStringLiteral("/Documents/Varnelo/Temp/");
    ASSERT_TRUE(name.startsWith(folder)) << name.toStdString();
    static const QRegularExpression shape(
        QStringLiteral("^video_download_temp_\\d\\d_\\d\\d_\\d\\d_\\d\\d\\d\\.mp4$"));
    EXPECT_TRUE(shape.match(name.mid(folder.size())).hasMatch()) << name.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Making the name creates its folder but not the file.
    EXPECT_FALSE(QFileInfo::exists(name)) << "only the name is made, not the file";
}

// Without an override, the drive is the root path of the storage that holds the test program. A
// non-fixture test must clear its own override with an empty string.
TEST(ProgramDriveTest, IsTheMountPointOfTheProgramFile) {
    EXPECT_EQ(ProgramDrive(), QStorageInfo(QCoreApplication::applicationFilePath()).rootPath());
    OverrideProgramDrive(QStringLiteral("/some/drive"));
    EXPECT_EQ(ProgramDrive(), QStringLiteral("/some/drive"));
    OverrideProgramDrive({});
}

// The expected value is bin/../share cleaned to share beside bin, with one trailing slash added.
TEST(CommonDataFolderTest, IsTheShareFolderBesideTheProgramsBin) {
    // The test programs run from build/bin, like the program; the build fills build/share.
    const QString common = CommonDataFolder();
    EXPECT_EQ(common,
              QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share")) + u'/');
}

struct SoundCase {
    int kind;
    const char* file; // "" for none
};

class ResultSoundFileTest : public testing::TestWithParam<SoundCase> {};

// An empty expected name means the kind must give an empty path. Otherwise the path is the share
// folder plus the relative name, and that file must exist in the build.
TEST_P(ResultSoundFileTest, NamesTheInstalledSoundOfTheKind) {
    const QString file = ResultSoundFile(GetParam().kind);
    if (*GetParam().file == '\0') {
        EXPECT_EQ(file, QString());
        return;
    }
    EXPECT_EQ(file, CommonDataFolder() + QString::fromLatin1(GetParam().file));
    EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
}

// Only kinds 0 and 1 have sounds; 2 and -1 stand for the kinds without one.
INSTANTIATE_TEST_SUITE_P(Kinds, ResultSoundFileTest,
                         testing::Values(SoundCase{0, "varnelo/chimes.wav"},
                                         SoundCase{1, "varnelo/information.wav"}, SoundCase{2, ""},
                                         SoundCase{-1, ""}));

} // namespace
