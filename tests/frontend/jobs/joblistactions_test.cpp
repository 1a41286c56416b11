// The row actions of the job list and the rules that enable them.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QTimer>
#include <QtTest>

#include "frontend/jobs/joblist.h"
#include "tests/frontend/jobs/jobfixtures.h"
#include "tests/frontend/jobs/jobtestenvironment.h"
#include "tests/frontend/jobs/jobwindow.h"
#include "tests/support/qttestmain.h"

/// Stands in for the browser: records the addresses the shell was asked to open.
class UrlRecorder final : public QObject {
    Q_OBJECT

public:
    // Every URL passed to Open, in the order it was asked for.
    QList<QUrl> opened;

public Q_SLOTS:
    // Called by QDesktopServices::openUrl for http URLs once init registers this object. Its name
    // must match the "Open" string given to setUrlHandler.
    void Open(const QUrl& url) { opened << url; }
};

namespace {

const QString VideoUrl = QStringLiteral("http://www.youtube.com/watch?v=vidOk000001");
const QString ListUrl = QStringLiteral("http://www.youtube.com/view_play_list?p=PL120ENTRIES");

} // namespace

// Each test builds a new TestJobWindow, with its message log and translated texts, and routes http
// openings to m_browser instead of a browser.
class JobListActionsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // m_browser is a plain member that lives as long as the test object, so its record of opened
    // URLs is cleared here before each test.
    void init() {
        m_texts = std::make_unique<TranslatedTexts>();
        m_messages = std::make_unique<MessageLog>();
        m_window = std::make_unique<TestJobWindow>();
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "Open");
        m_browser.opened.clear();
    }
    // The handler is removed before anything else is torn down. The window is then destroyed
    // before the log and the texts, the reverse of init.
    void cleanup() {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        m_window.reset();
        m_messages.reset();
        m_texts.reset();
    }

    // Remove All, Select All and Save List are enabled only when the list has rows. Once rows
    // exist and UpdateListActions has run, the selection holds only the last row.
    void listActionsFollowTheListsSize() {
        TestJobWindow& w = *m_window;
        w.jobList->UpdateListActions();
        QVERIFY(!w.acRemoveAll->isEnabled() && !w.acSelectAll->isEnabled() && !w.acSaveList->isEnabled());
        AddRows(3);
        w.jobList->UpdateListActions();
        QVERIFY(w.acRemoveAll->isEnabled() && w.acSelectAll->isEnabled() && w.acSaveList->isEnabled());
        QCOMPARE(SelectedRows(w.lvFiles), QList<QTreeWidgetItem*>{w.lvFiles->topLevelItem(2)});
    }

    // The six flags follow the order of the actions list in the test: Remove, Copy Title, Copy
    // URL, Open URL, Videos and Tags.
    void jobActionsFollowTheSelection_data() {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QList<bool>>(
            "enabled"); // Remove, Copy Title, Copy URL, Open URL, Videos..., Tags...
        // Rows: 0 a video, 1 a list, 2 a placeholder.
        QTest::newRow("nothing") << QList<int>{} << QList<bool>{false, false, false, false, false, false};
        // For a single video, Tags is enabled but the list-only Videos action is not.
        QTest::newRow("a video") << QList<int>{0} << QList<bool>{true, true, true, true, false, true};
        QTest::newRow("a list") << QList<int>{1} << QList<bool>{true, true, true, true, true, false};
        // With two rows, Remove and both copies stay enabled, while Open URL, Videos and Tags need
        // exactly one row.
        QTest::newRow("two rows") << QList<int>{0, 1} << QList<bool>{true, true, true, false, false, false};
    }
    void jobActionsFollowTheSelection() {
        QFETCH(QList<int>, selected);
        QFETCH(QList<bool>, enabled);
        TestJobWindow& w = *m_window;
        AddJobRow(w.lvFiles, MakeVideoJob(VideoUrl, QStringLiteral("Plain Song"), 247));
        AddJobRow(w.lvFiles, MakeListJob(ListUrl, QStringLiteral("Tracks"), 4));
        AppendPlaceholderRow(w.lvFiles);
        // No update call follows the selection, so the enabled states must react to selection
        // changes by themselves.
        for (int row : selected)
            w.lvFiles->topLevelItem(row)->setSelected(true);
        const QList<QAction*> actions{w.acRemove,  w.acCopyTitle,    w.acCopyURL,
                                      w.acOpenURL, w.acEditPlaylist, w.acTags};
        for (int i = 0; i < actions.size(); ++i)
            QVERIFY2(actions[i]->isEnabled() == enabled[i], qPrintable(actions[i]->objectName()));
    }

    // setCurrentItem leaves row 2 as the only selected row. After it is removed, the one selected
    // row is the current item and Remove stays enabled.
    void removingTheSelectedMiddleRowLeavesTheFocusedRowSelected() {
        TestJobWindow& w = *m_window;
        AddRows(5);
        w.lvFiles->setCurrentItem(w.lvFiles->topLevelItem(2));
        QCOMPARE(SelectedRows(w.lvFiles).size(), 1);
        // Execute returns true when the action actually ran.
        QVERIFY(w.ActionList1.Execute(w.acRemove));
        QCOMPARE(Names(), (QStringList{"Song 0", "Song 1", "Song 3", "Song 4"}));
        const QList<QTreeWidgetItem*> selected = SelectedRows(w.lvFiles);
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first(), w.lvFiles->currentItem());
        QVERIFY(w.acRemove->isEnabled());
    }

    // Rows 0, 3 and 4 go, leaving Song 1 and Song 2, and afterwards exactly one row is selected.
    void removingSeveralRowsRemovesExactlyThose() {
        TestJobWindow& w = *m_window;
        AddRows(5);
        w.lvFiles->topLevelItem(0)->setSelected(true);
        w.lvFiles->topLevelItem(3)->setSelected(true);
        w.lvFiles->topLevelItem(4)->setSelected(true);
        QVERIFY(w.ActionList1.Execute(w.acRemove));
        QCOMPARE(Names(), (QStringList{"Song 1", "Song 2"}));
        QCOMPARE(SelectedRows(w.lvFiles).size(), 1);
    }

    // Remove All clears video and list rows alike, and afterwards every action that needs rows or
    // a selection is disabled.
    void removeAllEmptiesTheListAndDisablesItsActions() {
        TestJobWindow& w = *m_window;
        AddRows(3);
        AddJobRow(w.lvFiles, MakeListJob(ListUrl, QStringLiteral("Tracks"), 4));
        w.jobList->UpdateListActions();
        QVERIFY(w.ActionList1.Execute(w.acRemoveAll));
        QCOMPARE(w.lvFiles->topLevelItemCount(), 0);
        for (QAction* action : {w.acRemove, w.acRemoveAll, w.acSelectAll, w.acSaveList, w.acCopyTitle})
            QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
    }

    // The window must be shown and active for focus and key events to work. Select All from code
    // does nothing while the convert button has the focus, but Ctrl+A with the list focused
    // selects all three rows.
    void selectAllNeedsTheListToHaveTheFocus() {
        TestJobWindow& w = *m_window;
        AddRows(3);
        w.jobList->UpdateListActions();
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.btnConvert->setFocus();
        w.jobList->acSelectAllExecute();
        QCOMPARE(SelectedRows(w.lvFiles).size(), 1);
        w.lvFiles->setFocus();
        QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(SelectedRows(w.lvFiles).size(), 3);
    }

    // While the output folder edit has the focus, the action list is suspended. The Delete key,
    // Execute and even a direct trigger all leave the rows alone. With the focus back on the list,
    // Delete removes one row.
    void theActionListIsSuspendedWhileTheOutputFolderHasTheFocus() {
        TestJobWindow& w = *m_window;
        AddRows(3);
        w.jobList->UpdateListActions();
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.edOutputFolder->setFocus();
        QVERIFY(w.ActionList1.Suspended());
        QTest::keyClick(&w, Qt::Key_Delete);
        QVERIFY(!w.ActionList1.Execute(w.acRemove));
        w.acRemove->trigger(); // as a menu would
        QCOMPARE(w.lvFiles->topLevelItemCount(), 3);
        w.lvFiles->setFocus();
        QVERIFY(!w.ActionList1.Suspended());
        QTest::keyClick(&w, Qt::Key_Delete);
        QCOMPARE(w.lvFiles->topLevelItemCount(), 2);
    }

    // Disabling is repeated after the selection because selecting a row enables Remove again.
    // Execute then refuses the disabled action.
    void aDisabledActionIsNotExecutedFromCode() {
        TestJobWindow& w = *m_window;
        AddRows(2);
        w.acRemove->setEnabled(false);
        w.lvFiles->topLevelItem(0)->setSelected(true);
        w.acRemove->setEnabled(false);
        QVERIFY(!w.ActionList1.Execute(w.acRemove));
        QCOMPARE(w.lvFiles->topLevelItemCount(), 2);
    }

    // Entries are joined with CRLF and no trailing line break.
    void copyJoinsTheSelectedRowsWithLineBreaks_data() {
        QTest::addColumn<bool>("urls");
        QTest::addColumn<QString>("text");
        QTest::newRow("titles") << false << QStringLiteral("Song 0\r\nSong 2\r\nSong 3");
        QTest::newRow("addresses") << true
                                   << QStringLiteral("http://www.youtube.com/watch?v=song0\r\n"
                                                     "http://www.youtube.com/watch?v=song2\r\n"
                                                     "http://www.youtube.com/watch?v=song3");
    }
    // The clipboard is cleared first, so a value left from an earlier test cannot make the
    // comparison pass.
    void copyJoinsTheSelectedRowsWithLineBreaks() {
        QFETCH(bool, urls);
        QFETCH(QString, text);
        TestJobWindow& w = *m_window;
        AddRows(4);
        // Selected in another order than the list's: the copy follows the list.
        for (int row : {3, 0, 2})
            w.lvFiles->topLevelItem(row)->setSelected(true);
        QApplication::clipboard()->clear();
        QVERIFY(w.ActionList1.Execute(urls ? w.acCopyURL : w.acCopyTitle));
        QCOMPARE(QApplication::clipboard()->text(), text);
    }

    // With no row selected, both copy handlers leave the clipboard holding "before".
    void copyWithoutSelectionLeavesTheClipboard() {
        TestJobWindow& w = *m_window;
        AddRows(2);
        QApplication::clipboard()->setText(QStringLiteral("before"));
        w.jobList->acCopyTitleExecute();
        w.jobList->acCopyURLExecute();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    }

    // The URL of the selected row reaches m_browser through QDesktopServices. After the selection
    // is cleared, calling the handler directly opens nothing further.
    void openURLOpensTheFirstSelectedJobInTheBrowser() {
        TestJobWindow& w = *m_window;
        AddRows(3);
        w.lvFiles->topLevelItem(1)->setSelected(true);
        QVERIFY(w.ActionList1.Execute(w.acOpenURL));
        QCOMPARE(m_browser.opened, QList<QUrl>{QUrl(QStringLiteral("http://www.youtube.com/watch?v=song1"))});
        w.lvFiles->clearSelection();
        w.jobList->acOpenURLExecute();
        QCOMPARE(m_browser.opened.size(), 1);
    }

    // Executing Videos shows the playlist dialog modally. The zero-delay timer queues the clicks
    // so they run inside the dialog's event loop. Clicking "all" on a fully checked list unchecks
    // every entry, and OK writes ten "0" marks and refreshes the row.
    void videosWritesTheMarksOnOkAndRefreshesTheRow() {
        TestJobWindow& w = *m_window;
        TJobItem* row = AddJobRow(w.lvFiles, MakeListJob(ListUrl, QStringLiteral("Tracks"), 10));
        row->setSelected(true);
        QTimer::singleShot(0, this, [&w] {
            w.frmYouTubePlaylist->chAll->click();
            w.frmYouTubePlaylist->btnOk->click();
        });
        QVERIFY(w.ActionList1.Execute(w.acEditPlaylist));
        QCOMPARE(JobRecord(row)->EntryChecks, QStringList(10, QStringLiteral("0")));
        QCOMPARE(row->text(jcType), QStringLiteral("0 videos"));
        QCOMPARE(row->text(jcDuration), QStringLiteral("00:00:00"));
    }

    // The row starts at "4 videos" even though entry 0 is unchecked. Cancel keeps the marks, but
    // the row is still refreshed from them: three videos lasting 61 + 62 + 63 s.
    void videosCancelledKeepsTheMarksButStillRefreshesTheRow() {
        TestJobWindow& w = *m_window;
        TJobItem* row = AddJobRow(w.lvFiles, MakeListJob(ListUrl, QStringLiteral("Tracks"), 4, {0}));
        QCOMPARE(row->text(jcType), QStringLiteral("4 videos")); // as made: every entry
        row->setSelected(true);
        QTimer::singleShot(0, this, [&w] {
            w.frmYouTubePlaylist->chAll->click();
            w.frmYouTubePlaylist->btnCancel->click();
        });
        QVERIFY(w.ActionList1.Execute(w.acEditPlaylist));
        QCOMPARE(JobRecord(row)->EntryChecks, (QStringList{"0", "1", "1", "1"}));
        QCOMPARE(row->text(jcType), QStringLiteral("3 videos"));
        QCOMPARE(row->text(jcDuration), FormatDuration(61 + 62 + 63));
    }

    // Double-clicking a video opens nothing, and Videos stays disabled. For a list, the queued
    // lambda sees the modal dialog visible and closes it with reject, so the double-click handler
    // can return.
    void doubleClickOpensTheDialogOnlyForAListJob() {
        TestJobWindow& w = *m_window;
        TJobItem* video = AddJobRow(w.lvFiles, MakeVideoJob(VideoUrl, QStringLiteral("Plain Song"), 247));
        TJobItem* list = AddJobRow(w.lvFiles, MakeListJob(ListUrl, QStringLiteral("Tracks"), 3));
        int shown = 0;
        video->setSelected(true);
        w.jobList->lvFilesDblClick();
        QCOMPARE(shown, 0);
        QVERIFY(!w.acEditPlaylist->isEnabled());
        w.lvFiles->clearSelection();
        list->setSelected(true);
        QTimer::singleShot(0, this, [&] {
            shown = w.frmYouTubePlaylist->isVisible() ? 1 : 0;
            w.frmYouTubePlaylist->reject();
        });
        w.jobList->lvFilesDblClick();
        QCOMPARE(shown, 1);
    }

private:
    // Row i gets the URL "...song" followed by i, the title "Song i" and a duration of 100 + i
    // seconds.
    void AddRows(int count) {
        for (int i = 0; i < count; ++i) {
            AddJobRow(m_window->lvFiles,
                      MakeVideoJob(QStringLiteral("http://www.youtube.com/watch?v=song%1").arg(i),
                                   QStringLiteral("Song %1").arg(i), 100 + i));
        }
    }
    // The name column of every top-level row, in list order.
    QStringList Names() const {
        QStringList names;
        for (int row = 0; row < m_window->lvFiles->topLevelItemCount(); ++row)
            names << m_window->lvFiles->topLevelItem(row)->text(jcName);
        return names;
    }

    std::unique_ptr<TranslatedTexts> m_texts;
    std::unique_ptr<MessageLog> m_messages;
    std::unique_ptr<TestJobWindow> m_window;
    UrlRecorder m_browser;
};

VARNELO_QT_TEST(JobListActionsTest)
#include "joblistactions_test.moc"
