// Address intake and analysis against the simulated site: pastes, messages, list jobs,
// cancelling, list files and the command line, and the events pumped meanwhile.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <optional>

#include "frontend/jobs/downloadinginfo.h"
#include "frontend/jobs/jobitem.h"
#include "frontend/jobs/joblist.h"
#include "frontend/jobs/listfile.h"
#include "frontend/shell/timetext.h"
#include "platform/registry/registry.h"
#include "tests/frontend/jobs/jobtestenvironment.h"
#include "tests/frontend/jobs/jobwindow.h"
#include "tests/support/qttestmain.h"
#include "tests/support/sitesimulator.h"
#include "tests/support/temporaryregistry.h"

namespace {

// Drives address analysis end to end against the shared site simulator: each test puts text on the
// clipboard and runs the window's paste action, or calls the analysis entry points for dropped
// files, list files and the command line, then checks the rows, the job records, the asked
// messages and the simulator's request log. The paste returns only after the analysis has
// finished, so checks can follow it directly. Events pumped during the analysis let timers such as
// PlaceholderWatch act mid-run: they press Esc, cancel, close the window or try to start a second
// analysis. init resets the simulator and builds fresh texts, a fresh message log and a fresh
// window for each test, so faults and answers set by one test do not carry over to the next.
const QString VideoUrl = QStringLiteral("http://www.youtube.com/watch?v=vidOk000001");
const QString UmlautUrl = QStringLiteral("http://www.youtube.com/watch?v=vidUmlaut01");
const QString ResponsesVideoUrl = QStringLiteral("http://www.youtube.com/watch?v=vidResp0001");
const QString LongListUrl = QStringLiteral("http://www.youtube.com/view_play_list?p=PL120ENTRIES");
const QString NoDurationListUrl = QStringLiteral("http://www.youtube.com/view_play_list?p=PLNODURATION");
const QString UserPlaylistsUrl =
    QStringLiteral("http://www.youtube.com/profile?user=MusikFreundin&view=playlists");

/// Runs action once, as soon as row of the list is a placeholder showing its progress.
class PlaceholderWatch final : public QObject {
public:
    PlaceholderWatch(QTreeWidget* view, int row, std::function<void()> action)
        : m_view(view), m_row(row), m_action(std::move(action)) {
        // Polls every 5 ms, because the placeholder row exists only while the analysis pumps
        // events, and a fixed wait could miss that window.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QTreeWidgetItem* item = m_view->topLevelItem(m_row);
            // A row counts as a placeholder only when it has no job record and its name ends in "
            // %" (the progress text). A missing row, a finished job, or a placeholder still
            // without progress leaves the watch waiting.
            if (!item || JobRecord(item) || !item->text(jcName).endsWith(QStringLiteral(" %")))
                return;
            // Stopped before the action runs. The action may pump events itself, and a
            // still-running timer would then fire the action a second time.
            m_timer.stop();
            // Keeps the placeholder text for the test, because the row is gone once the action
            // cancels the analysis.
            seen = item->text(jcName);
            m_action();
        });
        m_timer.start(5);
    }
    QString seen;

private:
    QTreeWidget* m_view;
    int m_row;
    std::function<void()> m_action;
    QTimer m_timer;
};

// Collects one column's text from every top-level row, in row order, so tests can compare a whole
// column in a single QCOMPARE; an empty list gives an empty result.
QStringList Column(QTreeWidget* view, int column) {
    QStringList texts;
    for (int row = 0; row < view->topLevelItemCount(); ++row)
        texts << view->topLevelItem(row)->text(column);
    return texts;
}

} // namespace

class AddressAnalysisTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Builds the shared site environment once for the whole test case; init only resets it.
    void initTestCase() { SiteEnvironment::Shared(); }
    void init() {
        SiteEnvironment::Shared().Reset();
        m_texts = std::make_unique<TranslatedTexts>();
        m_messages = std::make_unique<MessageLog>();
        m_window = std::make_unique<TestJobWindow>();
    }
    // Tears down in the reverse order of init, so the window is destroyed while the message log
    // and texts it may still use exist.
    void cleanup() {
        m_window.reset();
        m_messages.reset();
        m_texts.reset();
    }

    void aPastedVideoAndListBecomeTwoJobs() {
        TestJobWindow& w = *m_window;
        Paste(VideoUrl + "\r\n" + LongListUrl + "\r\n");
        QCOMPARE(Column(w.lvFiles, jcName), (QStringList{"Plain Song", "Hundred & Twenty Tracks"}));
        QCOMPARE(Column(w.lvFiles, jcType), (QStringList{"Video", "120 videos"}));
        // 247 seconds is 4 min 7 s, shown as "00:04:07".
        QCOMPARE(w.lvFiles->topLevelItem(0)->text(jcDuration), QStringLiteral("00:04:07"));

        const TDownloadingInfo* video = JobRecord(w.lvFiles->topLevelItem(0));
        QCOMPARE(video->Url, VideoUrl);
        QCOMPARE(video->PageTitle, QStringLiteral("Plain Song"));
        QCOMPARE(video->Title, QStringLiteral("Plain Song"));
        // A single video carries no list data: no playlist flags and zero entries.
        QVERIFY(!video->IsPlaylist && !video->PlayList && video->EntryCount == 0);
        QCOMPARE(video->Duration, 247.0);

        const TDownloadingInfo* list = JobRecord(w.lvFiles->topLevelItem(1));
        QVERIFY(list->IsPlaylist && list->PlayList);
        QCOMPARE(list->Url, LongListUrl);
        QCOMPARE(list->EntryCount, 120);
        // The five entry lists are parallel, one element per entry, so all must be exactly
        // EntryCount long.
        for (const QStringList* entries : {&list->EntryUrls, &list->EntryTitles, &list->EntryChecks,
                                           &list->EntryDurations, &list->EntrySeconds})
            QCOMPARE(entries->size(), 120);
        // Every entry of a freshly analysed list starts checked ("1").
        QCOMPARE(list->EntryChecks, QStringList(120, QStringLiteral("1")));
        QCOMPARE(list->EntryTitles.first(), QStringLiteral("Playlist Track 001"));
        // Video n lasts 30 + (37·n mod 600) seconds.
        QCOMPARE(list->EntrySeconds.first(), QStringLiteral("67"));
        QCOMPARE(list->EntryDurations.first(), QStringLiteral("00:01:07"));
        double total = 0;
        // Sums the same formula over all 120 entries, so the list's Duration must be the total of
        // its entries.
        for (int n = 1; n <= 120; ++n)
            total += 30 + (37 * n) % 600;
        QCOMPARE(list->Duration, total);
        QCOMPARE(w.lvFiles->topLevelItem(1)->text(jcDuration), FormatDuration(qint32(total)));

        QVERIFY(m_messages->asked.isEmpty());
        QVERIFY(!w.analysis->analysisBusy);
        QVERIFY(!w.acURLParsingCancel->isVisible() && !w.acURLParsingCancel->isEnabled());
        QVERIFY(w.pnlHelp->isHidden());
        QVERIFY(w.btnConvert->isEnabled());
        QVERIFY(w.acSaveList->isEnabled() && w.acRemoveAll->isEnabled());
        // The row added last, the list, ends up as the only selected row. That is why list editing
        // is enabled and tags are not.
        QCOMPARE(SelectedRows(w.lvFiles), QList<QTreeWidgetItem*>{w.lvFiles->topLevelItem(1)});
        QVERIFY(w.acEditPlaylist->isEnabled() && !w.acTags->isEnabled());
    }

    void aVideosTagTitleIsItsTitleMadeSafeForFileNames() {
        Paste(QStringLiteral("http://www.youtube.com/watch?v=vidFileChr1"));
        const TDownloadingInfo* video = JobRecord(m_window->lvFiles->topLevelItem(0));
        QVERIFY(video);
        QCOMPARE(video->PageTitle, QStringLiteral("AC\\DC: Back/Forth *Live*? \"Yes\" <No> | Pipe"));
        // Traced character by character: backslash, slash, asterisks, angle brackets and the pipe
        // become "_", the colon becomes "-", the question mark becomes "." and the double quotes
        // become single quotes. The rest of the text stays as it is.
        QCOMPARE(video->Title, QStringLiteral("AC_DC- Back_Forth _Live_. 'Yes' _No_ _ Pipe"));
        QCOMPARE(video->Track, 1);
        QVERIFY(video->Artist.isEmpty() && video->Album.isEmpty());
    }

    void atMostTwoThousandLinesAreAnalysedAndBlankOnesSilently() {
        QStringList lines;
        // Each of the 2500 loops gives three lines: an address-like text, an empty line and a line
        // of spaces, 7500 lines in all.
        for (int i = 0; i < 2500; ++i)
            lines << QStringLiteral("not an address %1").arg(i) << QString() << QStringLiteral("   ");
        // Blank lines do not count as analysed addresses for the messages, but as lines.
        Paste(lines.join("\n"));
        QCOMPARE(m_messages->asked.size(), 667); // lines 0 … 1999: every third is an address
        QCOMPARE(m_messages->asked.last().text,
                 QStringLiteral("not an address 666\n\n") + TranslatedTexts::Text("IDS_125"));
        m_messages->asked.clear();

        lines.clear();
        for (int i = 0; i < 2500; ++i)
            lines << QStringLiteral("not an address %1").arg(i);
        Paste(lines.join("\r\n"));
        QCOMPARE(m_messages->asked.size(), 2000);
        QCOMPARE(m_messages->asked.last().text,
                 QStringLiteral("not an address 1999\n\n") + TranslatedTexts::Text("IDS_125"));
        QCOMPARE(m_window->lvFiles->topLevelItemCount(), 0);
        // When the window was never shown, isVisible is false anyway, so the following isHidden
        // check is the one that proves the help panel was not hidden.
        QVERIFY(m_window->pnlHelp->isVisible() || !m_window->isVisible());
        QVERIFY(!m_window->pnlHelp->isHidden());
    }

    void unusableAddressesAreReportedAndCancelStopsThePaste_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("key");
        QTest::newRow("not of the site")
            << QStringLiteral("http://www.varnelo.example/watch?v=vidOk000001") << QStringLiteral("IDS_125");
        QTest::newRow("groups") << QStringLiteral("http://www.youtube.com/group/varnelofans")
                                << QStringLiteral("IDS_152");
    }
    void unusableAddressesAreReportedAndCancelStopsThePaste() {
        QFETCH(QString, address);
        QFETCH(QString, key);
        // Answering Cancel to the first message must end the whole paste, so the valid video on
        // the next line is never added.
        m_messages->answer = [](const TAskedMessage&) { return mrCancel; };
        Paste(address + "\n" + VideoUrl);
        QCOMPARE(m_messages->asked.size(), 1);
        QCOMPARE(m_messages->asked[0].text, address + "\n\n" + TranslatedTexts::Text(qPrintable(key)));
        QCOMPARE(m_messages->asked[0].type, TMsgDlgType::Information);
        QCOMPARE(m_messages->asked[0].buttons, mbOK | mbCancel);
        QCOMPARE(m_window->lvFiles->topLevelItemCount(), 0);

        // With no answer set, the log's default answer applies; the same paste then goes on past
        // the rejected line and adds the video.
        m_messages->answer = {};
        Paste(address + "\n" + VideoUrl);
        QCOMPARE(Column(m_window->lvFiles, jcName), QStringList{"Plain Song"});
    }

    void aQuietPasteOfOtherTextShowsAndAddsNothing() {
        Paste(QStringLiteral("Dear diary,\nhttp://www.youtube.com/group/varnelofans\n"), true);
        QVERIFY(m_messages->asked.isEmpty());
        QCOMPARE(m_window->lvFiles->topLevelItemCount(), 0);
        QVERIFY(!m_window->analysis->quietAnalysis);
    }

    void aDuplicateIsRefusedAndItsRowSelected_data() {
        QTest::addColumn<bool>("quiet");
        QTest::newRow("by hand") << false;
        QTest::newRow("automatic") << true;
    }
    void aDuplicateIsRefusedAndItsRowSelected() {
        QFETCH(bool, quiet);
        TestJobWindow& w = *m_window;
        Paste(VideoUrl + "\n" + UmlautUrl);
        QCOMPARE(w.lvFiles->topLevelItemCount(), 2);
        // Clears the request log so the check below proves the duplicate was recognised without
        // any request to the site.
        SiteEnvironment::Shared().Simulator().ClearLog();
        // A duplicate is reported even in a quiet paste, and its existing row becomes the
        // selection.
        Paste(VideoUrl, quiet);
        QCOMPARE(w.lvFiles->topLevelItemCount(), 2);
        QCOMPARE(m_messages->asked.size(), 1);
        QCOMPARE(m_messages->asked[0].text, VideoUrl + "\n\n" + TranslatedTexts::Text("IDS_124"));
        QCOMPARE(m_messages->asked[0].buttons, TMsgDlgButtons(mbOK));
        QCOMPARE(SelectedRows(w.lvFiles), QList<QTreeWidgetItem*>{w.lvFiles->topLevelItem(0)});
        QVERIFY(SiteEnvironment::Shared().Simulator().RequestLog().empty());
    }

    void aVideoWithResponsesAsksWhetherToAddThem_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("Yes") << int(mrYes) << QStringList{"Answer Me", "Video responses"};
        QTest::newRow("No") << int(mrNo) << QStringList{"Answer Me"};
    }
    void aVideoWithResponsesAsksWhetherToAddThem() {
        QFETCH(int, answer);
        QFETCH(QStringList, names);
        // The data column holds the modal result as an int, so it is cast back here.
        m_messages->answer = [answer](const TAskedMessage&) { return TModalResult(answer); };
        // Even a quiet paste asks this Yes/No question. With Yes, a second list job is added after
        // the video; with No, only the video stays.
        Paste(ResponsesVideoUrl, true);
        QCOMPARE(m_messages->asked.size(), 1);
        QCOMPARE(m_messages->asked[0].type, TMsgDlgType::Confirmation);
        QCOMPARE(m_messages->asked[0].buttons, mbYes | mbNo);
        QCOMPARE(m_messages->asked[0].text, QStringLiteral("Answer Me\n\n") +
                                                TranslatedTexts::Text("IDS_155") + "\n\n" +
                                                TranslatedTexts::Text("IDS_156"));
        QCOMPARE(m_window->lvFiles->topLevelItemCount(), names.size());
        if (names.size() == 2) {
            const TDownloadingInfo* responses = JobRecord(m_window->lvFiles->topLevelItem(1));
            QVERIFY(responses->IsPlaylist);
            QCOMPARE(responses->EntryCount, 4);
            // The responses list is tied to the video through the video's id in its address.
            QVERIFY(responses->Url.contains(QStringLiteral("vidResp0001")));
        }
        QCOMPARE(JobRecord(m_window->lvFiles->topLevelItem(0))->Url, ResponsesVideoUrl);
    }

    void aListWithoutDurationsMakesNoJob_data() {
        QTest::addColumn<bool>("quiet");
        QTest::newRow("by hand: the list title and the offer") << false;
        QTest::newRow("automatic: silently") << true;
    }
    void aListWithoutDurationsMakesNoJob() {
        QFETCH(bool, quiet);
        // In both cases the paste goes on to the next line, so the video is still added and the
        // list is not.
        Paste(NoDurationListUrl + "\n" + VideoUrl, quiet);
        QCOMPARE(Column(m_window->lvFiles, jcName), QStringList{"Plain Song"});
        if (quiet) {
            QVERIFY(m_messages->asked.isEmpty());
            return;
        }
        QCOMPARE(m_messages->asked.size(), 1);
        QVERIFY(m_messages->asked[0].text.endsWith(QStringLiteral("\n\n") + TranslatedTexts::Text("IDS_152") +
                                                   "\n\n" + TranslatedTexts::Text("IDS_151")));
        QCOMPARE(m_messages->asked[0].type, TMsgDlgType::Confirmation);
        QCOMPARE(m_messages->asked[0].buttons, mbYes | mbNo | mbCancel);
    }

    void entriesWithoutDurationAreDropped() {
        Paste(QStringLiteral("http://www.youtube.com/view_play_list?p=PLODDENTRY00"));
        const TDownloadingInfo* list = JobRecord(m_window->lvFiles->topLevelItem(0));
        QVERIFY(list);
        // Entries without a duration are removed rather than kept with zero seconds, and the
        // parallel lists and the type column follow the reduced count.
        QVERIFY(list->EntryCount < 6);
        QVERIFY(!list->EntrySeconds.contains(QStringLiteral("0")));
        for (const QStringList* entries : {&list->EntryUrls, &list->EntryTitles, &list->EntryChecks,
                                           &list->EntryDurations, &list->EntrySeconds})
            QCOMPARE(entries->size(), list->EntryCount);
        QCOMPARE(m_window->lvFiles->topLevelItem(0)->text(jcType),
                 QStringLiteral("%1 videos").arg(list->EntryCount));
    }

    void aHostileRunTimeIsClampedToTheLargestLength() {
        // A list page may show any run time; one beyond what a qint32 holds must not wrap
        // into a negative length.
        testsupport::SiteSimulator& site = SiteEnvironment::Shared().Simulator();
        // Loads a scenario in which one entry's run time is larger than a qint32 can hold. The
        // other entry is normal, so the clamping is seen beside an unchanged value.
        const testsupport::HttpReply loaded = site.ControlPost(
            "/scenario?name=hostile-run-time",
            R"({"videos": {"vidHostile1": {"title": "Endless", "length": 60, "run_time": "99999999999:59"},
                           "vidHostile2": {"title": "Normal", "length": 60}},
                "playlists": {"PLHOSTILE001": {"title": "Hostile", "feed": "empty",
                                               "items": ["vidHostile1", "vidHostile2"]}}})");
        QCOMPARE(loaded.status, 200);
        Paste(QStringLiteral("http://www.youtube.com/view_play_list?p=PLHOSTILE001"));
        // Restores the default scenario straight after the paste, before any check can fail and
        // end the test early.
        site.LoadScenario(testsupport::SiteSimulator::DefaultScenarioPath());
        QCOMPARE(m_window->lvFiles->topLevelItemCount(), 1);
        const TDownloadingInfo* job = JobRecord(m_window->lvFiles->topLevelItem(0));
        QVERIFY(job);
        // The oversized run time becomes 2147483647, the largest qint32, instead of wrapping
        // around.
        QCOMPARE(job->EntrySeconds, (QStringList{QStringLiteral("2147483647"), QStringLiteral("60")}));
        QCOMPARE(job->EntryDurations,
                 (QStringList{QStringLiteral("596523:14:07"), QStringLiteral("00:01:00")}));
        QCOMPARE(m_window->lvFiles->topLevelItem(0)->text(jcDuration), QStringLiteral("596523:14:07"));
        // Adding the 60-second entry to 2147483647 would overflow, so the sum of checked entries
        // stays clamped at 2147483647.
        QCOMPARE(CheckedEntrySeconds(*job), 2147483647);
    }

    void failedOpensOfferTheSolutionsPage_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");
        QTest::newRow("the site's own text")
            << QStringLiteral("http://www.youtube.com/watch?v=vidGone0001") << QString()
            << QStringLiteral(
                   "http://www.youtube.com/watch?v=vidGone0001\n\nThis video has been removed by the "
                   "user.\n\n%151");
        QTest::newRow("an error without text")
            << QStringLiteral("http://www.youtube.com/watch?v=vidNoText01") << QString()
            << QStringLiteral("http://www.youtube.com/watch?v=vidNoText01\n\n%126");
        // The connection fault resets the video's request, so the text has no address in front,
        // unlike the two rows above.
        QTest::newRow("no connection") << VideoUrl << QStringLiteral("item=vidOk000001&reset=1")
                                       << QStringLiteral("%127\n\n%128\n\n%151");
    }
    void failedOpensOfferTheSolutionsPage() {
        QFETCH(QString, address);
        QFETCH(QString, fault);
        QFETCH(QString, text);
        if (!fault.isEmpty())
            SiteEnvironment::Shared().Simulator().SetFault(fault.toStdString());
        for (const char* key : {"IDS_126", "IDS_127", "IDS_128", "IDS_151"})
            text.replace(QStringLiteral("%") + QString::fromLatin1(key + 4), TranslatedTexts::Text(key));
        m_messages->answer = [](const TAskedMessage&) { return mrCancel; };
        Paste(address + "\n" + UmlautUrl);
        QCOMPARE(m_messages->asked.size(), 1);
        QCOMPARE(m_messages->asked[0].text, text);
        QCOMPARE(m_messages->asked[0].buttons, mbYes | mbNo | mbCancel);
        // Cancel removes the failed address's placeholder and ends the paste before the second
        // address is read.
        QCOMPARE(m_window->lvFiles->topLevelItemCount(), 0); // the placeholder is gone, Cancel stopped

        // No skips the failed address and lets the paste continue, so only the second video is
        // added.
        m_messages->answer = [](const TAskedMessage&) { return mrNo; };
        Paste(address + "\n" + UmlautUrl);
        QCOMPARE(Column(m_window->lvFiles, jcName),
                 QStringList{QStringLiteral("Grüße aus Köln – Straßenmusik")});
    }

    void aUsersPlaylistsPageMakesOneJobPerPlaylist() {
        // One of the three fails to open: skipped without a message.
        SiteEnvironment::Shared().Simulator().SetFault("item=PLSHORTLIST1&status=500");
        Paste(UserPlaylistsUrl);
        QVERIFY(m_messages->asked.isEmpty());
        QCOMPARE(Column(m_window->lvFiles, jcName),
                 (QStringList{QStringLiteral("Lieder für Übermorgen – ÄÖÜ"),
                              QStringLiteral("日本の歌 <Best of> \"2009\"")}));
        QCOMPARE(JobRecord(m_window->lvFiles->topLevelItem(0))->Url,
                 QStringLiteral("http://www.youtube.com/view_play_list?p=PLUMLAUTMIX1"));
        QCOMPARE(JobRecord(m_window->lvFiles->topLevelItem(1))->Url,
                 QStringLiteral("http://www.youtube.com/view_play_list?p=PLMIXEDTITL1"));
        for (int row = 0; row < 2; ++row)
            QVERIFY(JobRecord(m_window->lvFiles->topLevelItem(row))->PlayList);
    }

    void escapeDuringALongListRemovesItsPlaceholderAndStopsThePaste() {
        TestJobWindow& w = *m_window;
        // The fault on the list's feed keeps its analysis running long enough for the watch to
        // catch the list's placeholder in row 1 and press Esc.
        SiteEnvironment::Shared().Simulator().SetFault("item=PL120ENTRIES&kind=feed&rate=20000");
        // Shown and focused so the Esc key click actually reaches the window.
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.lvFiles->setFocus();
        PlaceholderWatch watch(w.lvFiles, 1, [&w] {
            QVERIFY(w.acURLParsingCancel->isVisible() && w.acURLParsingCancel->isEnabled());
            QVERIFY(!w.btnConvert->isEnabled() && !w.acLoadList->isEnabled() && !w.acRemove->isEnabled());
            QTest::keyClick(&w, Qt::Key_Escape);
        });
        // Row 0 is finished by the time the list's placeholder appears. Esc must drop only the
        // placeholder and stop the paste before the third address.
        Paste(VideoUrl + "\n" + LongListUrl + "\n" + UmlautUrl);
        QVERIFY(watch.seen.endsWith(QStringLiteral(" %")));
        QCOMPARE(Column(w.lvFiles, jcName), QStringList{"Plain Song"});
        QVERIFY(m_messages->asked.isEmpty());
        QVERIFY(!w.analysis->analysisBusy && !w.acURLParsingCancel->isVisible());
        QVERIFY(w.btnConvert->isEnabled());
        // Proof that the paste stopped: the address after the cancelled list was never requested.
        for (const auto& request : SiteEnvironment::Shared().Simulator().RequestLog())
            QVERIFY(request.item != "vidUmlaut01");
    }

    void escapeWhileTheConnectionStallsTakesEffectAtOnce() {
        // The transport reports progress while it waits for data, so the pumped events, the
        // Esc among them, reach the window during the stall.
        TestJobWindow& w = *m_window;
        // The fault stalls one feed request; the check at the end shows the cancel does not wait
        // for it.
        SiteEnvironment::Shared().Simulator().SetFault("item=PL120ENTRIES&kind=feed&stall=6&count=1");
        QElapsedTimer clock;
        qint64 cancelledAt = -1;
        PlaceholderWatch watch(w.lvFiles, 0, [&] {
            // Cancels 500 ms after the placeholder appears, through the action list instead of a
            // key, so no focus is needed.
            QTimer::singleShot(500, &w, [&] {
                cancelledAt = clock.elapsed();
                w.ActionList1.Execute(w.acURLParsingCancel);
            });
        });
        clock.start();
        Paste(LongListUrl);
        const qint64 ended = clock.elapsed();
        qInfo("Esc at %lld ms, the analysis ended at %lld ms", cancelledAt, ended);
        // A negative value means the cancel never ran before the paste returned.
        QVERIFY(cancelledAt >= 0);
        QCOMPARE(w.lvFiles->topLevelItemCount(), 0);
        QVERIFY(m_messages->asked.isEmpty());
        // Well below the 6-second stall: the cancel does not wait for the connection.
        QVERIFY2(ended < 3000, qPrintable(QString::number(ended)));
    }

    void whileAnAnalysisRunsNothingStartsASecondOneOrRemovesRows() {
        TestJobWindow& w = *m_window;
        // The slowed feed keeps the list's analysis running while the watch tries every other way
        // in.
        SiteEnvironment::Shared().Simulator().SetFault("item=PL120ENTRIES&kind=feed&rate=40000");
        QTemporaryDir folder;
        const QString listFile = folder.filePath(QStringLiteral("more.list"));
        {
            QFile file(listFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A one-line list file, so a drop could try to start its own analysis.
            file.write((UmlautUrl + "\r\n").toLatin1());
        }
        bool checked = false;
        // While row 1 is still a placeholder, each paste, drop and command-line call is ignored,
        // and removal, loading and list editing refuse to run. Both rows survive even with all of
        // them selected.
        PlaceholderWatch watch(w.lvFiles, 1, [&] {
            QApplication::clipboard()->setText(UmlautUrl);
            w.ActionList1.Execute(w.acPaste);
            w.ActionList1.Execute(w.acPasteAndDownload);
            w.analysis->HandleDroppedFiles({listFile});
            w.analysis->ProcessCommandLine({UmlautUrl});
            w.lvFiles->selectAll();
            QVERIFY(!w.ActionList1.Execute(w.acRemove));
            QVERIFY(!w.ActionList1.Execute(w.acRemoveAll));
            QVERIFY(!w.ActionList1.Execute(w.acLoadList));
            QVERIFY(!w.ActionList1.Execute(w.acEditPlaylist));
            QCOMPARE(w.lvFiles->topLevelItemCount(), 2);
            checked = true;
        });
        Paste(VideoUrl + "\n" + LongListUrl);
        QVERIFY(checked);
        QCOMPARE(Column(w.lvFiles, jcName), (QStringList{"Plain Song", "Hundred & Twenty Tracks"}));
        // The paste-and-download action started no download run while the analysis was busy.
        QCOMPARE(w.runsStarted, 0);
        // The list was read once: three feed pages of 50.
        int feedPages = 0;
        for (const auto& request : SiteEnvironment::Shared().Simulator().RequestLog()) {
            QVERIFY(request.item != "vidUmlaut01");
            // Counts only feed requests for the long list. Any second read of it would push the
            // count above three.
            feedPages += request.kind == "feed" && request.item == "PL120ENTRIES";
        }
        QCOMPARE(feedPages, 3);
    }

    void aPasteWaitingInTheQueueFindsTheAnalysisRunning() {
        // Delivered by the very first events pumped when the analysis starts.
        TestJobWindow& w = *m_window;
        // Queued before the paste, this second paste fires in the first events the running
        // analysis pumps. It is ignored, so there is no duplicate message and no second row.
        QTimer::singleShot(0, &w, [&w] { w.ActionList1.Execute(w.acPaste); });
        Paste(VideoUrl);
        QCOMPARE(Column(w.lvFiles, jcName), QStringList{"Plain Song"});
        QVERIFY(m_messages->asked.isEmpty());
    }

    void anUnregisteredComponentIsReportedAndEndsTheAnalysisCleanly() {
        // An empty temporary registry is in place only while this test's own window is built and
        // pastes. The connection is closed before and after that span.
        std::optional<TemporaryRegistry> empty(std::in_place);
        RegistryCloseConnection();
        TestJobWindow window;
        // Uses a local window created under the empty registry instead of m_window, which was
        // built in init.
        Paste(VideoUrl, false, window);
        empty.reset();
        RegistryCloseConnection();
        QCOMPARE(m_messages->asked.size(), 1);
        QCOMPARE(m_messages->asked[0].type, TMsgDlgType::Error);
        QVERIFY2(m_messages->asked[0].text.contains(QStringLiteral("ClassID")),
                 qPrintable(m_messages->asked[0].text));
        QCOMPARE(window.lvFiles->topLevelItemCount(), 0);
        // After the error, the busy flag, the cancel action and the disabled controls are all back
        // in their idle state.
        QVERIFY(!window.analysis->analysisBusy);
        QVERIFY(!window.acURLParsingCancel->isVisible());
        QVERIFY(window.btnConvert->isEnabled() && window.acLoadList->isEnabled());
    }

    void closingTheWindowDuringAnAnalysisWaitsForItsEnd() {
        // Freed on close, with the components and rows it owns.
        QPointer<TestJobWindow> window = new TestJobWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        SiteEnvironment::Shared().Simulator().SetFault("item=PL120ENTRIES&kind=feed&rate=40000");
        bool refused = false;
        // Closing while the list is a placeholder must be refused and leave the window visible.
        // The refused close cancels the analysis, so the video after the list is never analysed.
        PlaceholderWatch watch(window->lvFiles, 0, [&] {
            refused = !window->close();
            QVERIFY(window->isVisible());
        });
        QApplication::clipboard()->setText(LongListUrl + "\n" + VideoUrl);
        // Calls the action directly, because the Paste helper needs a reference and this window
        // may delete itself.
        window->ActionList1.Execute(window->acPaste);
        QVERIFY(refused);
        QVERIFY(window);                                   // still there after the analysis returned
        QCOMPARE(window->lvFiles->topLevelItemCount(), 0); // cancelled, and the rest not analysed
        // The close asked for during the analysis takes effect only after it ended, so the
        // window's deletion arrives in later events.
        QTRY_VERIFY(!window);
    }

    void droppedFilesAreLoadedOnlyWithAnExactListExtension() {
        QTemporaryDir folder;
        const QString lower = Write(folder, "jobs.list", VideoUrl);
        const QString upper = Write(folder, "MORE.LIST", UmlautUrl);
        const QString other = Write(folder, "notes.txt", UmlautUrl);
        // Only the file ending exactly in ".list" is loaded. "MORE.LIST" and "notes.txt" are
        // skipped without a message, whatever order they are dropped in.
        m_window->analysis->HandleDroppedFiles({upper, other, lower});
        QCOMPARE(Column(m_window->lvFiles, jcName), QStringList{"Plain Song"});
        QVERIFY(m_messages->asked.isEmpty());
        QVERIFY(m_window->acSaveList->isEnabled());
        QCOMPARE(SelectedRows(m_window->lvFiles).size(), 1);
    }

    void aListFileOfDuplicatesSaysSoForEveryLine() {
        QTemporaryDir folder;
        Paste(VideoUrl + "\n" + UmlautUrl);
        const QString file = Write(folder, "again.list", VideoUrl + "\r\n" + UmlautUrl + "\r\n");
        // Feeds a file that repeats both existing addresses. Each line gets its own duplicate
        // message, and no row is added.
        m_window->analysis->AnalyseAddressList(file, ReadJobListFile(file));
        QCOMPARE(m_messages->Count(TranslatedTexts::Text("IDS_124")), 2);
        QCOMPARE(m_window->lvFiles->topLevelItemCount(), 2);
    }

    void theCommandLineTakesAddressesListFilesAndTheStartSwitch() {
        QTemporaryDir folder;
        const QString file = Write(folder, "start.list", UmlautUrl + "\r\n");
        // Mixes an address, the lowercase start switch and a list file. Addresses from the file
        // follow those on the command line.
        m_window->analysis->ProcessCommandLine({VideoUrl, QStringLiteral("autostartdownload"), file});
        QVERIFY(m_window->analysis->autoStartDownload);
        QCOMPARE(Column(m_window->lvFiles, jcName),
                 (QStringList{"Plain Song", QStringLiteral("Grüße aus Köln – Straßenmusik")}));
        QVERIFY(m_window->pnlHelp->isHidden());
        QVERIFY(!m_window->analysis->analysisBusy);

        // The switch is matched case-sensitively. This differently cased word is treated as an
        // address and reported, and each command line sets the switch afresh, so it goes back to
        // false.
        m_window->analysis->ProcessCommandLine({QStringLiteral("AutoStartDownload")});
        QVERIFY(!m_window->analysis->autoStartDownload);
        QCOMPARE(m_messages->Count(TranslatedTexts::Text("IDS_125")), 1);
    }

    void theClipboardChangePastesQuietlyWhenWantedAndAllowed() {
        TestJobWindow& w = *m_window;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.lvFiles->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("no address at all"));
        // Auto-paste is off, so a clipboard change adds nothing.
        w.analysis->HandleClipboardChange();
        QCOMPARE(w.lvFiles->topLevelItemCount(), 0); // auto-paste is off

        w.autoPaste = true;
        // With auto-paste on, the change is analysed quietly: the text that is not an address asks
        // no question.
        w.analysis->HandleClipboardChange();
        QVERIFY(m_messages->asked.isEmpty()); // quiet
        QApplication::clipboard()->setText(VideoUrl);
        w.analysis->HandleClipboardChange();
        QCOMPARE(Column(w.lvFiles, jcName), QStringList{"Plain Song"});

        // With the output folder box focused the action list is suspended: no paste, and
        // the next paste by hand is not quiet.
        w.edOutputFolder->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("still no address"));
        w.analysis->HandleClipboardChange();
        QVERIFY(m_messages->asked.isEmpty());
        // The skipped clipboard change leaves the quiet flag cleared, so the hand paste that
        // follows is not quiet.
        QVERIFY(!w.analysis->quietAnalysis);
        w.lvFiles->setFocus();
        w.autoPaste = false;
        w.ActionList1.Execute(w.acPaste);
        // The hand paste of the same text now asks exactly one question, because it is not quiet.
        QCOMPARE(m_messages->asked.size(), 1);

        QApplication::clipboard()->clear();
        w.analysis->HandleClipboardChange();
        // An empty clipboard disables both paste actions.
        QVERIFY(!w.acPaste->isEnabled() && !w.acPasteAndDownload->isEnabled());
        QApplication::clipboard()->setText(VideoUrl);
        // Opening the files menu re-reads the clipboard and enables the paste actions again.
        w.analysis->pmFilesPopup();
        QVERIFY(w.acPaste->isEnabled() && w.acPasteAndDownload->isEnabled());
    }

    void pasteAndDownloadStartsTheRunWhenThereAreJobs() {
        TestJobWindow& w = *m_window;
        QApplication::clipboard()->setText(QStringLiteral("nothing"));
        // Text that is not an address makes no job, so no run starts; with the video, one does.
        w.ActionList1.Execute(w.acPasteAndDownload);
        QCOMPARE(w.runsStarted, 0);
        QApplication::clipboard()->setText(VideoUrl);
        w.ActionList1.Execute(w.acPasteAndDownload);
        QCOMPARE(w.runsStarted, 1);
    }

    void aPasteWhileABlockingWindowShowsDoesNothing() {
        // While a blocking window is shown, even the quiet paste adds nothing and leaves the quiet
        // flag cleared.
        m_window->pasteBlocked = true;
        Paste(VideoUrl, true);
        QCOMPARE(m_window->lvFiles->topLevelItemCount(), 0);
        QVERIFY(!m_window->analysis->quietAnalysis);
    }

private:
    void Paste(const QString& text, bool quiet = false) { Paste(text, quiet, *m_window); }
    // The quiet flag must be set before the action runs, since the analysis reads it. The tests
    // check that it is cleared again afterwards.
    static void Paste(const QString& text, bool quiet, TestJobWindow& window) {
        QApplication::clipboard()->setText(text);
        window.analysis->quietAnalysis = quiet;
        window.ActionList1.Execute(window.acPaste);
    }
    // Writes a file in the temporary folder and returns its full path. A failed open ends the
    // whole run via qFatal, because later checks would be meaningless.
    static QString Write(QTemporaryDir& folder, const char* name, const QString& text) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", name);
        // The UTF-8 text is prefixed with the UTF-8 byte order mark, so the list reader must skip
        // it before the first address.
        file.write(text.toUtf8().prepend("\xEF\xBB\xBF"));
        return file.fileName();
    }

    std::unique_ptr<TranslatedTexts> m_texts;
    std::unique_ptr<MessageLog> m_messages;
    std::unique_ptr<TestJobWindow> m_window;
};

VARNELO_QT_TEST(AddressAnalysisTest)
#include "addressanalysis_test.moc"
