// The main window with its job list, driven by keys against the simulated site: pasting,
// cancelling, removing, the suspended actions, and closing during an analysis.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <optional>

#include "frontend/app/frmmain.h"
#include "frontend/i18n/langdispatcher.h"
#include "frontend/jobs/actionlist.h"
#include "frontend/jobs/addressanalysis.h"
#include "frontend/jobs/downloadinginfo.h"
#include "frontend/jobs/jobitem.h"
#include "frontend/settings/frmoptions.h"
#include "tests/frontend/jobs/jobtestenvironment.h"
#include "tests/support/qttestmain.h"
#include "tests/support/scopedenvironment.h"
#include "tests/support/sitesimulator.h"

namespace {

// Drives TfrmMain through keys and actions while the site simulator answers, then checks the job
// rows, buttons, messages and socket connections that result. Before each test, init gives it a
// fresh home folder, the shared site reset, and new TranslatedTexts and MessageLog objects;
// cleanup drops them in reverse order. ShowAndSettle must run before any key is sent, so that the
// start-up timer has finished and the job list has the focus. A paste does not return until its
// analysis ends, so tests act during it from timers that fire inside the call: they watch for the
// placeholder row, press Esc or close the window, and save values to compare after the call
// returns.
const QString VideoUrl = QStringLiteral("http://www.youtube.com/watch?v=vidOk000001");
const QString UmlautUrl = QStringLiteral("http://www.youtube.com/watch?v=vidUmlaut01");
const QString LongListUrl = QStringLiteral("http://www.youtube.com/view_play_list?p=PL120ENTRIES");

// Returns column jcType of every top-level row, top to bottom, so that all the row types can be
// compared in one QCOMPARE.
QStringList Types(QTreeWidget* view) {
    QStringList types;
    for (int row = 0; row < view->topLevelItemCount(); ++row)
        types << view->topLevelItem(row)->text(jcType);
    return types;
}

// Does the same as Types for the name column.
QStringList Names(QTreeWidget* view) {
    QStringList names;
    for (int row = 0; row < view->topLevelItemCount(); ++row)
        names << view->topLevelItem(row)->text(jcName);
    return names;
}

/// Connections of this process to 127.0.0.1:port that are still established.
int EstablishedConnectionsTo(unsigned short port) {
    // Collects the inodes of the sockets this process holds. Each socket descriptor under
    // /proc/self/fd links to "socket:[inode]", and mid(8) with chopped(1) cut that down to the
    // inode: "socket:[4711]" gives "4711".
    QSet<QString> ownSockets;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System)) {
        const QString target = fd.symLinkTarget().section(u'/', -1);
        if (target.startsWith(QStringLiteral("socket:[")))
            ownSockets.insert(target.mid(8).chopped(1));
    }
    // The table lists the TCP sockets of the whole network namespace, not only this process's, so
    // rows are kept only when their inode is one of ownSockets. The -1 return tells a missing
    // table apart from zero connections.
    QFile table(QStringLiteral("/proc/self/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    // The remote column holds address and port in hex, with the port padded to four uppercase
    // digits: port 8080 gives "0100007F:1F90".
    const QString remote = QStringLiteral("0100007F:%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    int established = 0;
    for (const QByteArray& line : table.readAll().split('\n')) {
        // simplified collapses the aligned columns' runs of spaces, so split gives the fields by
        // index. "01" in the state field is the kernel's established state. The header line and
        // the empty last line never match the remote address.
        const QStringList fields = QString::fromLatin1(line).simplified().split(u' ');
        // sl local remote state ... inode (the tenth field)
        if (fields.size() > 9 && fields[2] == remote && fields[3] == QStringLiteral("01") &&
            ownSockets.contains(fields[9]))
            ++established;
    }
    return established;
}

/// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
public:
    // Counting starts when the counter is built, so reading paints before and after a step gives
    // the paints in between.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the paint reach the widget, so counting changes nothing that is
        // drawn.
        return false;
    }
};

} // namespace

class FrmMainJobsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Calls Shared once before the first test, so that each init only has to reset the shared
    // environment.
    void initTestCase() { SiteEnvironment::Shared(); }
    void init() {
        // Every test starts from a reset site, because several tests set faults on it.
        SiteEnvironment::Shared().Reset();
        m_home.emplace();
        // HOME points at the fresh folder for the length of the test, so whatever the window
        // writes under home starts empty and goes away with the folder.
        m_homeVariable.emplace("HOME", QFile::encodeName(m_home->path()).constData());
        m_texts = std::make_unique<TranslatedTexts>();
        m_messages = std::make_unique<MessageLog>();
    }
    // Runs in the reverse order of init: HOME is restored before the folder it named is removed.
    void cleanup() {
        m_messages.reset();
        m_texts.reset();
        m_homeVariable.reset();
        m_home.reset();
    }

    void keysPasteRemoveAndCancelInTheMainWindow() {
        TfrmMain window;
        ShowAndSettle(window);
        QApplication::clipboard()->setText(VideoUrl + "\n" + LongListUrl + "\n" + UmlautUrl);
        // Ctrl+V takes all three lines of the clipboard, and the rows appear in clipboard order
        // under the titles the simulator gives.
        QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Names(window.lvFiles), (QStringList{"Plain Song", "Hundred & Twenty Tracks",
                                                     QStringLiteral("Grüße aus Köln – Straßenmusik")}));
        // Once the list has jobs, the help panel is hidden and saving the list is enabled.
        QVERIFY(window.pnlHelp->isHidden());
        QVERIFY(window.acSaveList->isEnabled());
        window.lvFiles->clearSelection();
        // Only row 1, the list job, is selected and current, both for the button check and for the
        // Del below.
        window.lvFiles->setCurrentItem(window.lvFiles->topLevelItem(1));
        QVERIFY(window.Button2->isEnabled()); // Videos... for the list job
        // The screenshot folder is created first because saving into a missing folder fails, and
        // the QVERIFY would then fail the test.
        QDir().mkpath(QStringLiteral(SONVALE_SCREENSHOT_DIR));
        QVERIFY(window.grab().save(QStringLiteral(SONVALE_SCREENSHOT_DIR "/main-window-with-jobs.png")));

        // Typing in the output folder box: Del edits the box and removes no job.
        window.edOutputFolder->setFocus();
        QTest::keyClick(&window, Qt::Key_Delete);
        QCOMPARE(window.lvFiles->topLevelItemCount(), 3);
        window.lvFiles->setFocus();
        // The same key with the focus in the job list removes the current job, which leaves two
        // rows.
        QTest::keyClick(&window, Qt::Key_Delete);
        QCOMPARE(window.lvFiles->topLevelItemCount(), 2);

        // Esc while the next list is read: its placeholder goes, the jobs before it stay.
        SiteEnvironment::Shared().Simulator().SetFault("item=PL120ENTRIES&kind=feed&rate=20000");
        QApplication::clipboard()->setText(
            QStringLiteral("http://www.youtube.com/view_play_list?p=PL120ENTRIES&x=1"));
        // The timer's handler sets sawCancel while the paste is still blocking, and the value is
        // read after the paste returns.
        bool sawCancel = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            // While a list is being read, the last row is its placeholder and has no job record.
            // That is the moment to check the buttons and press Esc.
            QTreeWidgetItem* last = window.lvFiles->topLevelItem(window.lvFiles->topLevelItemCount() - 1);
            if (last && !JobRecord(last)) {
                // The timer is stopped first so that a later tick cannot press Esc a second time.
                watch.stop();
                sawCancel = window.btnCancel->isVisible() && !window.btnConvert->isEnabled();
                QTest::keyClick(&window, Qt::Key_Escape);
            }
        });
        // Polling every 5 ms catches the placeholder early in the read. The timer can only fire
        // because the paste keeps processing events while it blocks.
        watch.start(5);
        QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(sawCancel);
        QCOMPARE(window.lvFiles->topLevelItemCount(), 2);
        QVERIFY(!window.btnCancel->isVisible());
        QVERIFY(window.btnConvert->isEnabled());
        // Cancelling with Esc must not raise the IDS_125 message.
        QVERIFY(m_messages->Count(TranslatedTexts::Text("IDS_125")) == 0);
    }

    void aStalledVideoKeepsTheWindowPaintedAndEscEndsItWithinASecond() {
        // A site that accepts the connection and never answers, for both ways a video is
        // resolved (the information request, then the watch page).
        testsupport::SiteSimulator& site = SiteEnvironment::Shared().Simulator();
        // Both faults affect only vidOk000001, the video that VideoUrl pastes.
        site.SetFault("item=vidOk000001&kind=info&stall=20&stall_after=-1");
        site.SetFault("item=vidOk000001&kind=watch&stall=20&stall_after=-1");
        TfrmMain window;
        ShowAndSettle(window);
        // Counts paints of the list's viewport, which is the part the repaint timer invalidates.
        PaintCounter painted(window.lvFiles->viewport());
        QTimer repaint;
        connect(&repaint, &QTimer::timeout, this, [&] { window.lvFiles->viewport()->update(); });
        // A viewport update every 50 ms turns into a paint only when events are processed. The
        // paint count therefore shows whether the window stayed live inside the blocking paste.
        repaint.start(50);
        QElapsedTimer clock;
        qint64 escapeAt = -1;
        int paintsBeforeEscape = 0;
        int connectionsBeforeEscape = 0;
        // Fires 1.5 s later from inside the paste. It records the time, the paint count and the
        // open connections before pressing Esc, because the checks below compare against the state
        // just before the cancel.
        QTimer::singleShot(1500, this, [&] {
            escapeAt = clock.elapsed();
            paintsBeforeEscape = painted.paints;
            connectionsBeforeEscape = EstablishedConnectionsTo(site.Port());
            QTest::keyClick(&window, Qt::Key_Escape);
        });
        QApplication::clipboard()->setText(VideoUrl);
        const int paintsBeforePaste = painted.paints;
        // The clock starts right before the paste, so escapeAt and ended are measured from the
        // same point.
        clock.start();
        QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
        const qint64 ended = clock.elapsed();
        qInfo("Esc at %lld ms, the analysis ended at %lld ms, %d paints between paste and Esc", escapeAt,
              ended, paintsBeforeEscape - paintsBeforePaste);

        // The window was painted and took keys while the call blocked.
        QVERIFY(escapeAt >= 0 && escapeAt < ended);
        // Progress comes five times a second while nothing arrives: the window is painted
        // several times during the 1.5 s, whatever the machine's load.
        QVERIFY2(paintsBeforeEscape - paintsBeforePaste >= 3,
                 qPrintable(QString::number(paintsBeforeEscape - paintsBeforePaste)));
        // At least one connection was open at the moment of Esc, so the zero checked afterwards
        // shows that the cancel closed it.
        QVERIFY(connectionsBeforeEscape >= 1);
        // Esc ended it at once, closed its connection and asked nothing.
        QVERIFY2(ended - escapeAt < 1000, qPrintable(QString::number(ended - escapeAt)));
        QCOMPARE(EstablishedConnectionsTo(site.Port()), 0);
        QCOMPARE(m_messages->Count(TranslatedTexts::Text("IDS_127")), 0); // "cannot connect"
        QCOMPARE(m_messages->Count(VideoUrl), 0);
        // No row remains, because the cancelled video produced no job.
        QCOMPARE(window.lvFiles->topLevelItemCount(), 0);
        QVERIFY(!window.analysis->analysisBusy && !window.btnCancel->isVisible());
        // Any request for the watch page would mean the analysis went on to its second way of
        // resolving the video after Esc.
        for (const auto& request : site.RequestLog())
            QVERIFY2(request.kind != "watch", "a cancelled analysis tried the watch page");
    }

    void withAutoPasteTheProgramsOwnCopyIsNotPastedAgain() {
        TfrmMain window;
        ShowAndSettle(window);
        // Checking the box alone turns auto paste on. The options dialog is never confirmed.
        window.frmOptions->chAutoPaste->setChecked(true);
        // Another program's copy is pasted by itself.
        QApplication::clipboard()->setText(VideoUrl);
        // QTRY_COMPARE waits because this paste is triggered by the clipboard change, not by a
        // key.
        QTRY_COMPARE(window.lvFiles->topLevelItemCount(), 1);
        window.lvFiles->topLevelItem(0)->setSelected(true);
        // Copies the URL and then the title of the selected row. The wait after each copy lets its
        // clipboard change be handled before the next copy, so the program sees both of its own
        // copies.
        for (QAction* copy : {window.acCopyURL, window.acCopyTitle}) {
            window.ActionList1->Execute(copy);
            QTest::qWait(100);
        }
        // The title was copied last, so the clipboard holds it.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Plain Song"));
        // Neither "already in the list" for the address nor anything about the title.
        QCOMPARE(m_messages->Count(TranslatedTexts::Text("IDS_124")), 0);
        QCOMPARE(m_messages->Count(VideoUrl), 0);
        QCOMPARE(m_messages->Count(QStringLiteral("Plain Song")), 0);
        // Still one row, so neither of the program's own copies was pasted.
        QCOMPARE(window.lvFiles->topLevelItemCount(), 1);
        // The next copy of another program is pasted again.
        QApplication::clipboard()->setText(UmlautUrl);
        QTRY_COMPARE(window.lvFiles->topLevelItemCount(), 2);
    }

    void everyRowsTypeFollowsTheActiveLanguage() {
        TfrmMain window;
        ShowAndSettle(window);
        QApplication::clipboard()->setText(VideoUrl + "\n" + LongListUrl);
        QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(window.lvFiles->topLevelItemCount(), 2);
        // The list's marks changed in its dialog: the row counts the checked entries.
        TDownloadingInfo* list = JobRecord(window.lvFiles->topLevelItem(1));
        QVERIFY(list);
        // Unchecks the first entry of the list. The type column then counts only the checked
        // entries, which is 119 in the checks below.
        list->EntryChecks[0] = QStringLiteral("0");
        // Refreshes the row from the changed record before any language switch.
        ShowCheckedEntries(window.lvFiles->topLevelItem(1), *list);

        TLangDispatcher& languages = m_texts->data.siLangDispatcher1;
        QVERIFY(languages.SetActiveLanguage(3)); // Japanese
        QApplication::clipboard()->setText(UmlautUrl);
        QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
        // The rows that existed before the switch show Japanese too, not only the row pasted after
        // it.
        QCOMPARE(Types(window.lvFiles),
                 (QStringList{QStringLiteral("ビデオ"), QStringLiteral("119 本のビデオ"),
                              QStringLiteral("ビデオ")}));
        QVERIFY(languages.SetActiveLanguage(2)); // German
        QCOMPARE(Types(window.lvFiles), (QStringList{QStringLiteral("Video"), QStringLiteral("119 Videos"),
                                                     QStringLiteral("Video")}));
        // Language 1 is the one whose type texts are the English ones.
        QVERIFY(languages.SetActiveLanguage(1));
        QCOMPARE(Types(window.lvFiles), (QStringList{QStringLiteral("Video"), QStringLiteral("119 videos"),
                                                     QStringLiteral("Video")}));
        // A screen reader hears the row in the language of the list.
        QVERIFY(window.lvFiles->topLevelItem(1)
                    ->data(jcName, Qt::AccessibleTextRole)
                    .toString()
                    .contains(QStringLiteral(", 119 videos, ")));
    }

    void closingTheMainWindowDuringAnAnalysisClosesItAfterwards() {
        // The QPointer becomes null once the window is deleted, which WA_DeleteOnClose does after
        // a close that is accepted.
        QPointer<TfrmMain> window = new TfrmMain;
        window->setAttribute(Qt::WA_DeleteOnClose);
        ShowAndSettle(*window);
        // A fault on the list's feed keeps the list being read long enough for the timer to find
        // its placeholder.
        SiteEnvironment::Shared().Simulator().SetFault("item=PL120ENTRIES&kind=feed&rate=40000");
        QApplication::clipboard()->setText(LongListUrl + "\n" + VideoUrl);
        bool refused = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            // A single row without a record is the list's placeholder while it is read. The video
            // pasted after it has not been added yet.
            if (window->lvFiles->topLevelItemCount() == 1 && !JobRecord(window->lvFiles->topLevelItem(0))) {
                watch.stop();
                // close() returns false when the window refuses, which it is expected to do while
                // the analysis runs.
                refused = !window->close();
            }
        });
        watch.start(5);
        // Executing the paste action blocks just as Ctrl+V does, so the timer's close happens
        // inside it.
        window->ActionList1->Execute(window->acPaste);
        QVERIFY(refused);
        // The window still exists when the paste returns. QTRY_VERIFY then waits for the deferred
        // close to delete it.
        QVERIFY(window);
        QTRY_VERIFY(!window);
    }

private:
    // QVERIFY inside this helper returns only from the helper, but the failure is still recorded
    // against the calling test.
    void ShowAndSettle(TfrmMain& window) {
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The start-up step has run: the command line was taken in.
        QTRY_VERIFY(!window.tmShow->isActive());
        // The tests' keys expect the focus in the job list; the first test's Del removes a job
        // only from there.
        window.lvFiles->setFocus();
    }

    // Kept optional so that init can create a new folder for each test and cleanup can remove it.
    std::optional<QTemporaryDir> m_home;
    std::optional<ScopedEnvironment> m_homeVariable;
    std::unique_ptr<TranslatedTexts> m_texts;
    std::unique_ptr<MessageLog> m_messages;
};

VARNELO_QT_TEST(FrmMainJobsTest)
#include "frmmainjobs_test.moc"
