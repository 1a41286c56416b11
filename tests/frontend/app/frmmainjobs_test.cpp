// The main window with its job list, driven by keys against the simulated site: pasting,
// cancelling, removing, the suspended actions, and closing during an analysis.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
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
#include "tests/frontend/jobs/jobtestenvironment.h"
#include "tests/support/qttestmain.h"
#include "tests/support/scopedenvironment.h"
#include "tests/support/sitesimulator.h"

namespace {

const QString VideoUrl = QStringLiteral("http://www.youtube.com/watch?v=vidOk000001");
const QString UmlautUrl = QStringLiteral("http://www.youtube.com/watch?v=vidUmlaut01");
const QString LongListUrl = QStringLiteral("http://www.youtube.com/view_play_list?p=PL120ENTRIES");

QStringList Types(QTreeWidget* view) {
    QStringList types;
    for (int row = 0; row < view->topLevelItemCount(); ++row)
        types << view->topLevelItem(row)->text(jcType);
    return types;
}

QStringList Names(QTreeWidget* view) {
    QStringList names;
    for (int row = 0; row < view->topLevelItemCount(); ++row)
        names << view->topLevelItem(row)->text(jcName);
    return names;
}

} // namespace

class FrmMainJobsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SiteEnvironment::Shared(); }
    void init() {
        SiteEnvironment::Shared().Reset();
        m_home.emplace();
        m_homeVariable.emplace("HOME", QFile::encodeName(m_home->path()).constData());
        m_texts = std::make_unique<TranslatedTexts>();
        m_messages = std::make_unique<MessageLog>();
    }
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
        QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Names(window.lvFiles), (QStringList{"Plain Song", "Hundred & Twenty Tracks",
                                                     QStringLiteral("Grüße aus Köln – Straßenmusik")}));
        QVERIFY(window.pnlHelp->isHidden());
        QVERIFY(window.acSaveList->isEnabled());
        window.lvFiles->clearSelection();
        window.lvFiles->setCurrentItem(window.lvFiles->topLevelItem(1));
        QVERIFY(window.Button2->isEnabled()); // Videos... for the list job
        QDir().mkpath(QStringLiteral(SONVALE_SCREENSHOT_DIR));
        QVERIFY(window.grab().save(QStringLiteral(SONVALE_SCREENSHOT_DIR "/main-window-with-jobs.png")));

        // Typing in the output folder box: Del edits the box and removes no job.
        window.edOutputFolder->setFocus();
        QTest::keyClick(&window, Qt::Key_Delete);
        QCOMPARE(window.lvFiles->topLevelItemCount(), 3);
        window.lvFiles->setFocus();
        QTest::keyClick(&window, Qt::Key_Delete);
        QCOMPARE(window.lvFiles->topLevelItemCount(), 2);

        // Esc while the next list is read: its placeholder goes, the jobs before it stay.
        SiteEnvironment::Shared().Simulator().SetFault("item=PL120ENTRIES&kind=feed&rate=20000");
        QApplication::clipboard()->setText(
            QStringLiteral("http://www.youtube.com/view_play_list?p=PL120ENTRIES&x=1"));
        bool sawCancel = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            QTreeWidgetItem* last = window.lvFiles->topLevelItem(window.lvFiles->topLevelItemCount() - 1);
            if (last && !JobRecord(last)) {
                watch.stop();
                sawCancel = window.btnCancel->isVisible() && !window.btnConvert->isEnabled();
                QTest::keyClick(&window, Qt::Key_Escape);
            }
        });
        watch.start(5);
        QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(sawCancel);
        QCOMPARE(window.lvFiles->topLevelItemCount(), 2);
        QVERIFY(!window.btnCancel->isVisible());
        QVERIFY(window.btnConvert->isEnabled());
        QVERIFY(m_messages->Count(TranslatedTexts::Text("IDS_125")) == 0);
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
        list->EntryChecks[0] = QStringLiteral("0");
        ShowCheckedEntries(window.lvFiles->topLevelItem(1), *list);

        TLangDispatcher& languages = m_texts->data.siLangDispatcher1;
        QVERIFY(languages.SetActiveLanguage(3)); // Japanese
        QApplication::clipboard()->setText(UmlautUrl);
        QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Types(window.lvFiles),
                 (QStringList{QStringLiteral("ビデオ"), QStringLiteral("119 本のビデオ"),
                              QStringLiteral("ビデオ")}));
        QVERIFY(languages.SetActiveLanguage(2)); // German
        QCOMPARE(Types(window.lvFiles), (QStringList{QStringLiteral("Video"), QStringLiteral("119 Videos"),
                                                     QStringLiteral("Video")}));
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
        QPointer<TfrmMain> window = new TfrmMain;
        window->setAttribute(Qt::WA_DeleteOnClose);
        ShowAndSettle(*window);
        SiteEnvironment::Shared().Simulator().SetFault("item=PL120ENTRIES&kind=feed&rate=40000");
        QApplication::clipboard()->setText(LongListUrl + "\n" + VideoUrl);
        bool refused = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (window->lvFiles->topLevelItemCount() == 1 && !JobRecord(window->lvFiles->topLevelItem(0))) {
                watch.stop();
                refused = !window->close();
            }
        });
        watch.start(5);
        window->ActionList1->Execute(window->acPaste);
        QVERIFY(refused);
        QVERIFY(window);
        QTRY_VERIFY(!window);
    }

private:
    void ShowAndSettle(TfrmMain& window) {
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The start-up step has run: the command line was taken in.
        QTRY_VERIFY(!window.tmShow->isActive());
        window.lvFiles->setFocus();
    }

    std::optional<QTemporaryDir> m_home;
    std::optional<ScopedEnvironment> m_homeVariable;
    std::unique_ptr<TranslatedTexts> m_texts;
    std::unique_ptr<MessageLog> m_messages;
};

VARNELO_QT_TEST(FrmMainJobsTest)
#include "frmmainjobs_test.moc"
