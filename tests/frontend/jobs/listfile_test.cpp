// List files: writing in the ANSI code page with CR LF, reading by byte-order mark, the
// site filter, and the Save list... and Load list... actions.
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include "frontend/jobs/listfile.h"
#include "frontend/jobs/listfiledialog.h"
#include "tests/frontend/jobs/jobfixtures.h"
#include "tests/frontend/jobs/jobtestenvironment.h"
#include "tests/frontend/jobs/jobwindow.h"
#include "tests/support/qttestmain.h"
#include "tests/support/scopedenvironment.h"

namespace {

// Fixed addresses the tests save and expect to read back, in row order.
const QString VideoUrl = QStringLiteral("http://www.youtube.com/watch?v=vidOk000001");
const QString ListUrl = QStringLiteral("http://www.youtube.com/view_play_list?p=PL120ENTRIES");

// Builds a UTF-16 file image: the byte-order mark for the chosen order, then each QChar's 16-bit
// code as two bytes. For example, 'h' (0x0068) becomes 68 00 when little-endian and 00 68 when
// big-endian.
QByteArray Utf16(const QString& text, bool littleEndian) {
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    for (QChar c : text) {
        const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
        bytes += littleEndian ? QByteArray{&low, 1} + QByteArray{&high, 1}
                              : QByteArray{&high, 1} + QByteArray{&low, 1};
    }
    return bytes;
}

} // namespace

class ListFileTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each test function gets a new translation module, message log, temporary folder and window.
    void init() {
        m_texts = std::make_unique<TranslatedTexts>();
        m_messages = std::make_unique<MessageLog>();
        m_folder = std::make_unique<QTemporaryDir>();
        m_window = std::make_unique<TestJobWindow>();
    }
    void cleanup() {
        // The answerer is cleared first because test lambdas capture locals by reference and must
        // not outlive their test.
        SetFileDialogAnswerer({});
        m_window.reset();
        m_folder.reset();
        m_messages.reset();
        m_texts.reset();
    }

    // The window creates Save list disabled, so the list actions are updated after the rows are
    // added and before the action is executed.
    void savingWritesEveryAddressWithCrLf() {
        TestJobWindow& w = *m_window;
        AddJobRow(w.lvFiles, MakeVideoJob(VideoUrl, QStringLiteral("Plain Song"), 247));
        AddJobRow(w.lvFiles, MakeListJob(ListUrl, QStringLiteral("Tracks"), 3, {1}));
        w.jobList->UpdateListActions();
        const QString path = Path("jobs.list");
        QList<TFileDialogRequest> asked;
        SetFileDialogAnswerer([&](const TFileDialogRequest& request) {
            asked << request;
            return path;
        });
        QVERIFY(w.ActionList1.Execute(w.acSaveList));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].kind, TFileDialogKind::Save);
        QCOMPARE(asked[0].nameFilters, (QStringList{"(*.list)", "(*.*)"}));
        QCOMPARE(asked[0].defaultSuffix, QStringLiteral("list"));
        QCOMPARE(asked[0].owner, &w);
        // Each address is followed by CR LF. The addresses are plain ASCII, so the Latin-1 bytes
        // are what the ANSI code page gives.
        QCOMPARE(Contents(path), (VideoUrl + "\r\n" + ListUrl + "\r\n").toLatin1());
        QCOMPARE(ReadJobListFile(path), std::optional<QStringList>({VideoUrl, ListUrl}));
    }

    // Calling acSaveListExecute directly skips the action's disabled state. With no rows, the only
    // result is one information message with an OK button; no dialog is shown and no file is
    // written.
    void savingAnEmptyListSaysSoAndAsksForNoFile() {
        int dialogs = 0;
        SetFileDialogAnswerer([&](const TFileDialogRequest&) {
            ++dialogs;
            return Path("never.list");
        });
        m_window->jobList->acSaveListExecute();
        QCOMPARE(dialogs, 0);
        QCOMPARE(m_messages->asked.size(), 1);
        QCOMPARE(m_messages->asked[0].text, TranslatedTexts::Text("IDS_45"));
        QCOMPARE(m_messages->asked[0].type, TMsgDlgType::Information);
        QCOMPARE(m_messages->asked[0].buttons, TMsgDlgButtons(mbOK));
        QVERIFY(!QFile::exists(Path("never.list")));
    }

    // SaveJobList returns false both for a cancelled dialog (empty path) and for a path whose
    // folder does not exist, and shows no message in either case.
    void aCancelledOrFailedSaveWritesNothingAndSaysNothing() {
        AddJobRow(m_window->lvFiles, MakeVideoJob(VideoUrl, QStringLiteral("Plain Song"), 247));
        SetFileDialogAnswerer([](const TFileDialogRequest&) { return QString(); });
        QVERIFY(!SaveJobList(m_window->lvFiles, m_window.get()));
        SetFileDialogAnswerer([this](const TFileDialogRequest&) { return Path("no/such/folder/jobs.list"); });
        QVERIFY(!SaveJobList(m_window->lvFiles, m_window.get()));
        QVERIFY(m_messages->asked.isEmpty());
    }

    // The rows cover each mark and each line ending (CR LF, LF, lone CR). The last row shows that
    // a line is kept only if it contains the lower-case site name: "YouTube" is dropped, and blank
    // lines and note lines give no entry.
    void readingRecognisesTheEncodingByItsMark_data() {
        const QString umlaut = QStringLiteral("http://www.youtube.com/watch?v=Grüße_東京");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + (umlaut + "\r\n" + VideoUrl).toUtf8()
                                         << QStringList{umlaut, VideoUrl};
        QTest::newRow("UTF-16 little-endian")
            << Utf16(umlaut + "\n" + VideoUrl + "\n", true) << QStringList{umlaut, VideoUrl};
        QTest::newRow("UTF-16 big-endian")
            << Utf16(umlaut + "\r" + VideoUrl, false) << QStringList{umlaut, VideoUrl};
        QTest::newRow("no mark: ANSI")
            << (VideoUrl + "\r\n\r\n" + ListUrl + "\r\n").toLatin1() << QStringList{VideoUrl, ListUrl};
        QTest::newRow("only lines with youtube stay")
            << QByteArray("http://www.YouTube.com/watch?v=a\r\nnotes\r\n\r\nwww.youtube.com/watch?v=b\r\n")
            << QStringList{"www.youtube.com/watch?v=b"};
    }
    void readingRecognisesTheEncodingByItsMark() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        const QString path = Write("read.list", bytes);
        QCOMPARE(ReadJobListFile(path), std::optional<QStringList>(lines));
    }

    // Each of these gives std::nullopt, not an empty list: an empty file, lines without the
    // lower-case site name, a file that is only a mark, and a file that does not exist.
    void aFileWithoutAddressesOrUnreadableGivesNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("exists");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("only other lines") << QByteArray("YouTube only\r\nhttp://example.com\r\n") << true;
        QTest::newRow("only a mark") << QByteArray("\xEF\xBB\xBF") << true;
        QTest::newRow("missing") << QByteArray() << false;
    }
    void aFileWithoutAddressesOrUnreadableGivesNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, exists);
        const QString path = exists ? Write("nothing.list", bytes) : Path("missing.list");
        QCOMPARE(ReadJobListFile(path), std::nullopt);
    }

    // Only the Open request gets the path. The message is the file's path, a blank line, then the
    // shared text, and no row is added.
    void loadingAFileWithoutAddressesSaysSoWithItsName() {
        const QString path = Write("empty.list", "no addresses here\r\n");
        SetFileDialogAnswerer([&](const TFileDialogRequest& request) {
            return request.kind == TFileDialogKind::Open ? path : QString();
        });
        QVERIFY(m_window->ActionList1.Execute(m_window->acLoadList));
        QCOMPARE(m_messages->asked.size(), 1);
        QCOMPARE(m_messages->asked[0].text, path + "\n\n" + TranslatedTexts::Text("IDS_121"));
        QCOMPARE(m_messages->asked[0].buttons, TMsgDlgButtons(mbOK));
        QCOMPARE(m_window->lvFiles->topLevelItemCount(), 0);
    }

    // A cancelled Load list still counts as executed but shows no message.
    void aCancelledLoadDoesNothing() {
        SetFileDialogAnswerer([](const TFileDialogRequest&) { return QString(); });
        QVERIFY(m_window->ActionList1.Execute(m_window->acLoadList));
        QVERIFY(m_messages->asked.isEmpty());
    }

    void theDialogsOpenInTheDocumentsFolder_data() {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("hasDocuments");
        QTest::newRow("Save list...") << true << true;
        QTest::newRow("Load list...") << false << true;
        QTest::newRow("no Documents folder: home") << false << false;
    }
    void theDialogsOpenInTheDocumentsFolder() {
        QFETCH(bool, save);
        QFETCH(bool, hasDocuments);
        QTemporaryDir home;
        // HOME points at a temporary folder and XDG_CONFIG_HOME is unset, so the Documents folder
        // is looked up only under that home.
        const ScopedEnvironment homeVariable("HOME", QFile::encodeName(home.path()).constData());
        const ScopedEnvironment configVariable("XDG_CONFIG_HOME", nullptr);
        const QString documents = home.path() + QStringLiteral("/Documents");
        if (hasDocuments)
            QVERIFY(QDir().mkpath(documents));
        // Started from another folder, as from a terminal.
        const QString working = QDir::currentPath();
        // The working folder is moved to the test's temporary folder, so a dialog that fell back
        // to the current folder would fail the comparison.
        QVERIFY(QDir::setCurrent(m_folder->path()));
        AddJobRow(m_window->lvFiles, MakeVideoJob(VideoUrl, QStringLiteral("Plain Song"), 247));
        m_window->jobList->UpdateListActions();

        // The real dialog: where it opens is noted, then it is cancelled.
        std::optional<QString> opened;
        // Execute blocks inside the modal dialog, so a timer polls every 20 ms. It records the
        // first file dialog's folder and rejects the dialog, which lets Execute return.
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, this, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                opened = QDir(dialog->directory()).canonicalPath();
                dialog->reject();
            }
        });
        watcher.start(20);
        QVERIFY(m_window->ActionList1.Execute(save ? m_window->acSaveList : m_window->acLoadList));
        // The working folder is restored before QCOMPARE, so a failing comparison does not leave
        // the process in the temporary folder.
        QDir::setCurrent(working);
        // Both sides are canonical paths, so symbolic links in the temporary path still compare
        // equal.
        QCOMPARE(opened,
                 std::optional<QString>(QDir(hasDocuments ? documents : home.path()).canonicalPath()));
        QVERIFY(m_messages->asked.isEmpty());
    }

    // Only a lower-case ".list" suffix counts; other letter case, a longer suffix and an address
    // all do not.
    void onlyAnExactListExtensionMakesAListFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("list");
        QTest::newRow("jobs.list") << QStringLiteral("/tmp/jobs.list") << true;
        QTest::newRow("JOBS.LIST") << QStringLiteral("/tmp/JOBS.LIST") << false;
        QTest::newRow("jobs.List") << QStringLiteral("/tmp/jobs.List") << false;
        QTest::newRow("jobs.lists") << QStringLiteral("/tmp/jobs.lists") << false;
        QTest::newRow("an address") << QStringLiteral("http://www.youtube.com/watch?v=a") << false;
    }
    void onlyAnExactListExtensionMakesAListFile() {
        QFETCH(QString, name);
        QFETCH(bool, list);
        QCOMPARE(IsJobListFileName(name), list);
    }

private:
    // Path names a file in this test's temporary folder. Write stops the whole test program with
    // qFatal if a fixture cannot be written in full.
    QString Path(const char* name) const { return m_folder->filePath(QString::fromLatin1(name)); }
    QString Write(const char* name, const QByteArray& bytes) {
        QFile file(Path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the fixture %s", name);
        return file.fileName();
    }
    // An unreadable file gives an empty array, so the comparison fails instead of the test
    // crashing.
    static QByteArray Contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<TranslatedTexts> m_texts;
    std::unique_ptr<MessageLog> m_messages;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TestJobWindow> m_window;
};

VARNELO_QT_TEST(ListFileTest)
#include "listfile_test.moc"
