// The playlist dialog: what it shows, how the check marks, the "All videos" box and the
// label follow each other, and what reaches the record.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

#include "frontend/jobs/frmyoutubeplaylist.h"
#include "tests/frontend/jobs/jobfixtures.h"
#include "tests/frontend/jobs/jobtestenvironment.h"
#include "tests/support/qttestmain.h"

/// Stands in for the browser: records the addresses the shell was asked to open.
class UrlRecorder final : public QObject {
    Q_OBJECT

public:
    // Drives the playlist dialog through its modal ShowPlaylist call. Show queues the test's steps
    // with a zero timer, so they run inside the dialog's own event loop, and it rejects the dialog
    // if the steps leave it open. The checks cover how row check marks, the "All videos" box and
    // the count label stay in step, what OK, Cancel and Esc write back into the job's EntryChecks,
    // the popup actions, language switching and minimizing. The dialog is a child of m_owner, and
    // http addresses are routed to the m_browser recorder, so opened links are counted instead of
    // reaching a browser.
    QList<QUrl> opened;

public Q_SLOTS:
    // Must stay a slot named "Open", because setUrlHandler is given that method name and calls it
    // by name.
    void Open(const QUrl& url) { opened << url; }
};

class FrmYouTubePlaylistTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_texts = std::make_unique<TranslatedTexts>();
        m_owner = std::make_unique<QWidget>();
        // Owned by m_owner and deleted with it in cleanup. The raw pointer is not used after that.
        m_dialog = new TfrmYouTubePlaylist(m_owner.get());
        // Sends every http address given to QDesktopServices to the recorder, so opened entries
        // can be checked.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "Open");
        m_browser.opened.clear();
    }
    void cleanup() {
        // Unregistered before the owner goes, so no handler stays registered past this test.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        m_owner.reset();
        m_texts.reset();
    }

    void theDialogShowsTheEntriesTheirMarksAndTheCount() {
        // Judging by the checks, the last argument lists the unchecked rows: rows 1, 4 and 7 of 10
        // are clear, leaving "7 of 10 videos" and the "All videos" box unchecked.
        auto job = MakeListJob(QStringLiteral("u"), QStringLiteral("Hundred & Twenty Tracks"), 10, {1, 4, 7});
        Show(*job, [this] {
            QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Hundred & Twenty Tracks"));
            QCOMPARE(m_dialog->lvVideos->topLevelItemCount(), 10);
            QTreeWidgetItem* second = m_dialog->lvVideos->topLevelItem(1);
            QCOMPARE(second->text(0), QStringLiteral("Track 1"));
            QCOMPARE(second->text(1), QStringLiteral("00:01:01"));
            QCOMPARE(second->checkState(0), Qt::Unchecked);
            QCOMPARE(m_dialog->lvVideos->topLevelItem(0)->checkState(0), Qt::Checked);
            QCOMPARE(m_dialog->lblVideos->text(), QStringLiteral("7 of 10 videos"));
            QVERIFY(!m_dialog->chAll->isChecked());
            QVERIFY(m_dialog->chAll->isEnabled());
            QCOMPARE(m_dialog->btnOk->text(), QStringLiteral("OK"));
            QCOMPARE(m_dialog->btnCancel->text(), QStringLiteral("Cancel"));
            QVERIFY(m_dialog->btnOk->isDefault());
            // Saves a screenshot for visual checking; the check fails if the image cannot be
            // saved.
            Grab(QStringLiteral("playlist-dialog.png"));
        });
    }

    void theDialogFollowsTheLanguage() {
        // The dialog was created in init before this switch, so its texts must follow the language
        // active when it is shown.
        m_texts->data.siLangDispatcher1.SetActiveLanguage(2);
        auto job = MakeListJob(QStringLiteral("u"), QStringLiteral("Lieder"), 10, {1, 4, 7});
        Show(*job, [this] {
            QCOMPARE(m_dialog->chAll->text(), QStringLiteral("Alle Videos"));
            QCOMPARE(m_dialog->btnCancel->text(), QStringLiteral("Abbrechen"));
            QCOMPARE(m_dialog->acUnselectAll->text(), QStringLiteral("Keine auswählen"));
            QCOMPARE(m_dialog->lblVideos->text(), QStringLiteral("7 von 10 Videos"));
            QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Lieder"));
            // The German texts are longer, so each control must be at least as wide as its size
            // hint, or the text would be clipped.
            for (QWidget* control :
                 QList<QWidget*>{m_dialog->chAll, m_dialog->lblVideos, m_dialog->btnOk, m_dialog->btnCancel})
                QVERIFY2(control->width() >= control->sizeHint().width(), qPrintable(control->objectName()));
            Grab(QStringLiteral("playlist-dialog-german.png"));
        });
    }

    void checkingTheLastUncheckedRowChecksAllVideosAndNothingElse() {
        auto job = MakeListJob(QStringLiteral("u"), QStringLiteral("t"), 4, {2});
        Show(*job, [this] {
            // Checking row 2, the only clear row, checks "All videos" too. Then clearing row 0
            // clears the box, leaving 3 checked rows.
            m_dialog->lvVideos->topLevelItem(2)->setCheckState(0, Qt::Checked);
            QVERIFY(m_dialog->chAll->isChecked());
            for (int i = 0; i < 4; ++i)
                QCOMPARE(m_dialog->lvVideos->topLevelItem(i)->checkState(0), Qt::Checked);
            QCOMPARE(m_dialog->lblVideos->text(), QStringLiteral("4 of 4 videos"));
            m_dialog->lvVideos->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
            QVERIFY(!m_dialog->chAll->isChecked());
            QCOMPARE(m_dialog->CheckedVideoCount(), 3);
        });
    }

    void allVideosSetsEveryRowAndOkWritesTheMarks_data() {
        QTest::addColumn<bool>("uncheckAll");
        QTest::addColumn<QString>("mark");
        QTest::newRow("unchecked: every entry 0") << true << QStringLiteral("0");
        QTest::newRow("checked again: every entry 1") << false << QStringLiteral("1");
    }
    void allVideosSetsEveryRowAndOkWritesTheMarks() {
        QFETCH(bool, uncheckAll);
        QFETCH(QString, mark);
        auto job = MakeListJob(QStringLiteral("u"), QStringLiteral("t"), 5, {3});
        const int result = Show(*job, [this, uncheckAll] {
            m_dialog->chAll->click(); // unchecked → all rows checked
            QCOMPARE(m_dialog->lblVideos->text(), QStringLiteral("5 of 5 videos"));
            if (uncheckAll) {
                // A second click clears every row; the box stays enabled because the list is not
                // empty.
                m_dialog->chAll->click();
                QCOMPARE(m_dialog->lblVideos->text(), QStringLiteral("0 of 5 videos"));
                QVERIFY(m_dialog->chAll->isEnabled());
            }
            m_dialog->btnOk->click();
        });
        QCOMPARE(result, int(QDialog::Accepted));
        // OK writes one mark per entry into the job: "0" for a clear row and "1" for a checked
        // one.
        QCOMPARE(job->EntryChecks, QStringList(5, mark));
    }

    void cancelAndEscapeLeaveTheMarks_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Esc key") << true;
    }
    void cancelAndEscapeLeaveTheMarks() {
        QFETCH(bool, escape);
        auto job = MakeListJob(QStringLiteral("u"), QStringLiteral("t"), 3, {0});
        const int result = Show(*job, [this, escape] {
            // The click checks every row in the dialog, but Cancel or Esc must write none of it
            // back, so the job keeps "0", "1", "1".
            m_dialog->chAll->click();
            if (escape)
                QTest::keyClick(m_dialog->lvVideos, Qt::Key_Escape);
            else
                m_dialog->btnCancel->click();
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(job->EntryChecks, (QStringList{"0", "1", "1"}));
    }

    void theMenuOffersSelectAllAndUnselectAllAsTheMarksAllow() {
        auto job = MakeListJob(QStringLiteral("u"), QStringLiteral("t"), 3);
        Show(*job, [this] {
            auto popupState = [this] {
                // Emitting the signal opens the popup and updates its actions. Their states are
                // read and the popup is closed again.
                Q_EMIT m_dialog->lvVideos->customContextMenuRequested(QPoint(5, 5));
                const bool state[2] = {m_dialog->acSelectAll->isEnabled(),
                                       m_dialog->acUnselectAll->isEnabled()};
                m_dialog->pmVideos->close();
                return QPair<bool, bool>(state[0], state[1]);
            };
            // All rows start checked, so only "Unselect all" is available; after it runs, only
            // "Select all" is.
            QCOMPARE(popupState(), qMakePair(false, true));
            m_dialog->acUnselectAll->trigger();
            QCOMPARE(m_dialog->CheckedVideoCount(), 0);
            QVERIFY(!m_dialog->chAll->isChecked());
            QCOMPARE(m_dialog->lblVideos->text(), QStringLiteral("0 of 3 videos"));
            QCOMPARE(popupState(), qMakePair(true, false));
            m_dialog->acSelectAll->trigger();
            QCOMPARE(m_dialog->CheckedVideoCount(), 3);
            QVERIFY(m_dialog->chAll->isChecked());
            m_dialog->reject();
        });
    }

    void copyAndOpenWorkOnTheSelectedEntries() {
        auto job = MakeListJob(QStringLiteral("u"), QStringLiteral("t"), 4);
        Show(*job, [this] {
            QVERIFY(!m_dialog->acCopyTitle->isEnabled() && !m_dialog->acCopyURL->isEnabled());
            QVERIFY(!m_dialog->acOpenURL->isEnabled());
            // Rows 3 and 1 are selected. Copying lists them in row order, joined by CRLF, while
            // opening a link needs exactly one selected row.
            m_dialog->lvVideos->topLevelItem(3)->setSelected(true);
            m_dialog->lvVideos->topLevelItem(1)->setSelected(true);
            QVERIFY(m_dialog->acCopyTitle->isEnabled() && !m_dialog->acOpenURL->isEnabled());
            m_dialog->acCopyTitle->trigger();
            QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Track 1\r\nTrack 3"));
            m_dialog->acCopyURL->trigger();
            QCOMPARE(QApplication::clipboard()->text(),
                     QStringLiteral("http://www.youtube.com/watch?v=entry1\r\n"
                                    "http://www.youtube.com/watch?v=entry3"));
            // With only row 3 left selected, opening the link passes its address to the recorded
            // http handler.
            m_dialog->lvVideos->topLevelItem(1)->setSelected(false);
            QVERIFY(m_dialog->acOpenURL->isEnabled());
            m_dialog->acOpenURL->trigger();
            QCOMPARE(m_browser.opened,
                     QList<QUrl>{QUrl(QStringLiteral("http://www.youtube.com/watch?v=entry3"))});
            m_dialog->reject();
        });
    }

    void openUrlOpensOnlyWebAddresses_data() {
        QTest::addColumn<QString>("entryUrl");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QStringLiteral("https://www.youtube.com/watch?v=entry0") << true;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("file, capitals") << QStringLiteral("FILE:///etc/passwd") << false;
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("path") << QStringLiteral("/etc/passwd") << false;
    }
    void openUrlOpensOnlyWebAddresses() {
        // Entry addresses come from the site's pages: a hostile one must not reach the
        // desktop opener, which would open a local file or run another program.
        QFETCH(QString, entryUrl);
        QFETCH(bool, opened);
        // Handlers for the other schemes count any attempt to open them. The sum over both
        // recorders must be 1 only for the https address and 0 for the rest, including the plain
        // path.
        UrlRecorder others;
        for (const char* scheme : {"https", "file", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &others, "Open");
        auto job = MakeListJob(QStringLiteral("u"), QStringLiteral("t"), 1);
        job->EntryUrls[0] = entryUrl;
        Show(*job, [this] {
            m_dialog->lvVideos->topLevelItem(0)->setSelected(true);
            m_dialog->acOpenURL->trigger();
            m_dialog->reject();
        });
        for (const char* scheme : {"https", "file", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        QCOMPARE(others.opened.size() + m_browser.opened.size(), opened ? 1 : 0);
    }

    void aListWithoutATitleIsNamedByItsAddress() {
        const QString url = QStringLiteral("http://www.youtube.com/view_play_list?p=NOTITLE");
        // A list without a title uses its address as the window title.
        auto job = MakeListJob(url, QString(), 3);
        Show(*job, [this, url] { QCOMPARE(m_dialog->windowTitle(), url); });
    }

    void minimizingTheDialogMinimizesTheWholeProgram() {
        m_owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
        auto job = MakeListJob(QStringLiteral("u"), QStringLiteral("Tracks"), 3);
        bool checked = false;
        Show(*job, [this, &checked] {
            // The dialog has a minimize button, and minimizing it minimizes the owner too.
            // Restoring the owner brings the dialog back still open.
            QVERIFY(m_dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
            m_dialog->showMinimized();
            QVERIFY(m_owner->isMinimized());
            // The program comes back with the dialog in front, still waiting for its answer.
            m_owner->showNormal();
            QVERIFY(!m_dialog->isMinimized());
            QVERIFY(m_dialog->isVisible());
            checked = true;
        });
        QVERIFY(checked);
    }

    void aSingleVideoJobShowsNothing() {
        auto job = MakeVideoJob(QStringLiteral("u"), QStringLiteral("Plain Song"), 247);
        // A single-video job returns Rejected at once, without showing the dialog or filling any
        // row.
        QCOMPARE(m_dialog->ShowPlaylist(*job), int(QDialog::Rejected));
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_dialog->lvVideos->topLevelItemCount(), 0);
    }

    void anEmptyListDisablesAllVideos() {
        auto job = MakeListJob(QStringLiteral("u"), QStringLiteral("t"), 0);
        Show(*job, [this] {
            QVERIFY(!m_dialog->chAll->isChecked());
            // With zero entries the "All videos" box is disabled and unchecked, and the label
            // reads "0 of 0 videos".
            QVERIFY(!m_dialog->chAll->isEnabled());
            QCOMPARE(m_dialog->lblVideos->text(), QStringLiteral("0 of 0 videos"));
            m_dialog->reject();
        });
    }

private:
    /// Shows the dialog for job, runs steps inside it (closing it with Cancel when they
    /// leave it open) and returns its result.
    int Show(TDownloadingInfo& job, const std::function<void()>& steps) {
        // Queued before ShowPlaylist enters its modal loop, so the steps run inside that loop. The
        // steps are copied into the lambda because the caller's reference would not outlive the
        // queued call.
        QTimer::singleShot(0, this, [this, steps] {
            steps();
            if (m_dialog->isVisible())
                m_dialog->reject();
        });
        return m_dialog->ShowPlaylist(job);
    }
    void Grab(const QString& name) {
        // Creates the screenshot folder, which is given by a build-time macro, before saving into
        // it.
        QDir().mkpath(QStringLiteral(SONVALE_SCREENSHOT_DIR));
        QVERIFY(m_dialog->grab().save(QStringLiteral(SONVALE_SCREENSHOT_DIR "/") + name));
    }

    std::unique_ptr<TranslatedTexts> m_texts;
    std::unique_ptr<QWidget> m_owner;
    TfrmYouTubePlaylist* m_dialog = nullptr;
    UrlRecorder m_browser;
};

VARNELO_QT_TEST(FrmYouTubePlaylistTest)
#include "frmyoutubeplaylist_test.moc"
