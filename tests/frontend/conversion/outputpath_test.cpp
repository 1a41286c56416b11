// The output path of one job: name by the pattern, cleaning, numbering, the playlist
// subfolder, and names that would leave the folder, outgrow it or come out empty.
#include "frontend/conversion/outputpath.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

#include "frontend/conversion/frmnameformat.h"
#include "frontend/i18n/commondata.h"
#include "frontend/settings/regedit.h"
#include "platform/registry/registry.h"
#include "tests/support/qttestmain.h"
#include "tests/support/temporaryregistry.h"

namespace {

// Registry key that InitNameFormat reads its settings from; emptyNameFallsBackToTheTitle writes a
// value here before it builds a second dialog, so that dialog picks the value up.
const QString ProductKey = QStringLiteral("SOFTWARE\\Varnelo\\Sonvale");

// Makes an empty file so the next call finds the name taken. If the open fails, QVERIFY returns
// only from this helper, and the calling test records the failure and goes on.
void Create(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

// Each test slot runs between init and cleanup, so every test gets its own registry, loaded
// translations, name-format dialog and empty output folder.
class OutputPathTest final : public QObject {
    Q_OBJECT

private:
    // The registry is held in an optional so that init can emplace a fresh one for each test and
    // cleanup can drop it after the registry connection is closed.
    std::optional<TemporaryRegistry> m_registry;
    std::unique_ptr<TdmCommonData> m_commonData;
    std::unique_ptr<TfrmNameFormat> m_dialog;
    std::optional<QTemporaryDir> m_output;
    // Holds the text of every message dialog raised during a test; the answerer installed in init
    // adds to it and shows nothing.
    QStringList m_messages;

    QString Output() const { return m_output->path(); }
    // Runs MakeJobOutputPath with the shared dialog and output folder. A playlist of nullopt means
    // no subfolder, and the extension defaults to ".mp3".
    QString PathFor(const QString& title, const std::optional<QString>& playlist = std::nullopt,
                    const QString& extension = QStringLiteral(".mp3")) {
        return MakeJobOutputPath(*m_dialog, Output(), title, playlist, extension);
    }

private Q_SLOTS:
    void init() {
        // The order matters: the temporary registry must exist before InitNameFormat reads
        // settings, and the translations must be loaded before any message text is looked up.
        m_registry.emplace();
        m_commonData = std::make_unique<TdmCommonData>();
        QVERIFY(LoadTranslationFile(m_commonData->siLangDispatcher1, TranslationFilePath(), 1));
        m_dialog = std::make_unique<TfrmNameFormat>(nullptr);
        m_dialog->InitNameFormat(ProductKey);
        m_output.emplace();
        m_messages.clear();
        // Every message dialog is answered with mrOk and only recorded, so a failing path shows up
        // in m_messages and does not block the test.
        SetMessageDlgAnswerer([this](const TMessageDlgRequest& request) {
            m_messages << request.text;
            return mrOk;
        });
    }
    // Teardown runs roughly in reverse. The answerer that captures this is removed first, and the
    // dialog and common data go before the registry connection is closed and the temporary
    // registry is dropped.
    void cleanup() {
        SetMessageDlgAnswerer({});
        m_dialog.reset();
        m_commonData.reset();
        RegistryCloseConnection();
        m_registry.reset();
        m_output.reset();
    }

    // "A: B?" becomes "A- B.": ':' turns into '-' and '?' into '.'. Once that file exists, the
    // same title gets "_1" before the extension. A different extension is a free name, so it gets
    // no number.
    void titleIsCleanedAndNumbered() {
        const QString first = PathFor(QStringLiteral("A: B?"));
        QCOMPARE(first, Output() + QStringLiteral("/A- B..mp3"));
        Create(first);
        QCOMPARE(PathFor(QStringLiteral("A: B?")), Output() + QStringLiteral("/A- B._1.mp3"));
        QCOMPARE(PathFor(QStringLiteral("A: B?"), std::nullopt, QStringLiteral(".wav")),
                 Output() + QStringLiteral("/A- B..wav"));
    }

    // Index 2 of the separator list puts a comma into the name that BuildOutputName returns
    // ("a,b"), yet the finished path has a dot there instead: "a.b.mp3".
    void commaSeparatorEndsUpAsADot() {
        m_dialog->edPrefix->setText(QStringLiteral("a"));
        m_dialog->cbSeparatingChar->setCurrentIndex(2);
        QCOMPARE(m_dialog->BuildOutputName(QStringLiteral("b"), false), QStringLiteral("a,b"));
        QCOMPARE(PathFor(QStringLiteral("b")), Output() + QStringLiteral("/a.b.mp3"));
    }

    // The playlist title is cleaned like a file name, with ':' becoming '-' and '/' becoming '_'.
    // The subfolder is created along the way, and no message is raised.
    void playlistJobsGoIntoACleanedSubfolder() {
        const QString path = PathFor(QStringLiteral("Song"), QStringLiteral("Best of: 2009/2010"));
        QCOMPARE(path, Output() + QStringLiteral("/Best of- 2009_2010/Song.mp3"));
        QVERIFY(QFileInfo(Output() + QStringLiteral("/Best of- 2009_2010")).isDir());
        QVERIFY(m_messages.isEmpty());
    }

    // Each row pairs a playlist title with the folder expected for it. Leading dots become '_', so
    // "." and ".." can never name the current or the parent folder. '?' ends up as '_' too.
    // "../../etc" becomes "___.._etc": the leading dots and every slash turn into '_', and the
    // inner ".." stays.
    void playlistTitlesNeverLeaveTheOutputFolder_data() {
        QTest::addColumn<QString>("playlist");
        QTest::addColumn<QString>("folder");
        QTest::newRow("..") << ".."
                            << "__";
        QTest::newRow(".") << "."
                           << "_";
        QTest::newRow("...") << "..."
                             << "___";
        QTest::newRow("question marks") << "??"
                                        << "__";
        QTest::newRow("slashes") << "../../etc"
                                 << "___.._etc";
    }
    void playlistTitlesNeverLeaveTheOutputFolder() {
        QFETCH(QString, playlist);
        QFETCH(QString, folder);
        const QString path = PathFor(QStringLiteral("Song"), playlist);
        QCOMPARE(path, Output() + u'/' + folder + QStringLiteral("/Song.mp3"));
        QVERIFY(QFileInfo(Output() + u'/' + folder).isDir());
        // Besides the exact name, this checks that the folder the file lands in sits inside the
        // output folder.
        QVERIFY(QFileInfo(path).absolutePath().startsWith(Output() + u'/'));
    }

    void titlesBeginningWithDotsStayVisibleFiles_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("file");
        QTest::newRow("two dots") << ".."
                                  << "__.mp3";
        QTest::newRow("question marks") << "???"
                                        << "___.mp3";
        QTest::newRow("leading dots") << "...And Justice for All"
                                      << "___And Justice for All.mp3";
        QTest::newRow("a path") << "../../AC/DC"
                                << "___.._AC_DC.mp3";
        QTest::newRow("dots inside") << "Mr. Blue Sky..."
                                     << "Mr. Blue Sky....mp3";
    }
    void titlesBeginningWithDotsStayVisibleFiles() {
        QFETCH(QString, title);
        QFETCH(QString, file);
        QCOMPARE(PathFor(title), Output() + u'/' + file);
    }

    // Writing 7 to SeparatingChar before a new dialog reads its settings makes BuildOutputName
    // return an empty name. MakeJobOutputPath then uses the title itself, and with an empty title
    // it uses "Untitled".
    void emptyNameFallsBackToTheTitle() {
        TRegedit(ProductKey, HKEY_CURRENT_USER).WriteInteger(QStringLiteral("SeparatingChar"), 7);
        auto dialog = std::make_unique<TfrmNameFormat>(nullptr);
        dialog->InitNameFormat(ProductKey);
        QCOMPARE(dialog->BuildOutputName(QStringLiteral("Song"), false), QString());
        QCOMPARE(MakeJobOutputPath(*dialog, Output(), QStringLiteral("Song"), std::nullopt,
                                   QStringLiteral(".mp3")),
                 Output() + QStringLiteral("/Song.mp3"));
        QCOMPARE(MakeJobOutputPath(*dialog, Output(), QString(), std::nullopt, QStringLiteral(".mp3")),
                 Output() + QStringLiteral("/Untitled.mp3"));
    }

    // 200 copies of a 3-byte UTF-8 character and 300 copies of a 2-byte one are 600 bytes each,
    // far over the 255-byte limit checked on the encoded names. Three rounds with Create in
    // between also make the shortened names take a number.
    void longTitlesAndPlaylistTitlesFitTheFileSystem() {
        const QString title = QString(200, QChar(0x65E5));    // 600 bytes
        const QString playlist = QString(300, QChar(0x00E9)); // 600 bytes
        for (int i = 0; i < 3; ++i) {
            const QString path = PathFor(title, playlist);
            // If the path is empty, the recorded dialog texts are printed to tell why.
            QVERIFY2(!path.isEmpty(), qPrintable(m_messages.join(u'|')));
            QVERIFY(QFile::encodeName(QFileInfo(path).fileName()).size() <= 255);
            QVERIFY(QFile::encodeName(QFileInfo(path).dir().dirName()).size() <= 255);
            Create(path);
            QVERIFY(QFileInfo::exists(path));
        }
    }

    // The folder passed in is a regular file, so the "List" subfolder cannot be created. The path
    // comes back empty, and exactly one message is raised: two translated texts around the
    // subfolder path, joined by blank lines.
    void playlistFolderThatCannotBeCreatedIsReportedAndStopsTheRun() {
        const QString blocker = Output() + QStringLiteral("/file");
        Create(blocker);
        const QString path = MakeJobOutputPath(*m_dialog, blocker, QStringLiteral("Song"),
                                               QStringLiteral("List"), QStringLiteral(".mp3"));
        QCOMPARE(path, QString());
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0], SharedTranslator().LookupText(QStringLiteral("IDS_83")) +
                                    QStringLiteral("\n\n") + blocker + QStringLiteral("/List\n\n") +
                                    SharedTranslator().LookupText(QStringLiteral("IDS_84")));
    }

    // An empty playlist title, unlike nullopt, is still a playlist, yet it produces no subfolder.
    void emptyPlaylistTitlePutsTheFileIntoTheOutputFolder() {
        QCOMPARE(PathFor(QStringLiteral("Song"), QString()), Output() + QStringLiteral("/Song.mp3"));
    }
};

VARNELO_QT_TEST(OutputPathTest)
#include "outputpath_test.moc"
