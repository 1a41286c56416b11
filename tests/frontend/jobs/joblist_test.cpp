// Job records, their rows and the questions about the job list.
#include <QDate>
#include <QtTest>

#include "frontend/jobs/downloadinginfo.h"
#include "frontend/jobs/jobitem.h"
#include "frontend/jobs/joblist.h"
#include "tests/frontend/jobs/jobfixtures.h"
#include "tests/frontend/jobs/jobtestenvironment.h"
#include "tests/support/qttestmain.h"

// Each test function gets its own translated texts and a new tree view configured by
// SetUpJobListView, so no rows or records carry over between tests.
class JobListTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function. It replaces both members, so the view always starts with no
    // rows.
    void init() {
        m_texts = std::make_unique<TranslatedTexts>();
        m_view = std::make_unique<QTreeWidget>();
        SetUpJobListView(m_view.get());
    }
    // The view is destroyed first, which deletes its rows and with them the records they own. The
    // texts go after it, in the reverse order of init.
    void cleanup() {
        m_view.reset();
        m_texts.reset();
    }

    void aNewRecordHasEveryDefault() {
        const TDownloadingInfo record;
        QCOMPARE(record.Track, 1);
        QCOMPARE(record.TrackCount, 0);
        QCOMPARE(record.Genre, NoGenre);
        // The expected year is computed from today's date at run time, not fixed, so the check
        // holds in any year.
        QCOMPARE(record.Year, QString::number(QDate::currentDate().year()));
        QVERIFY(record.Title.isEmpty() && record.Artist.isEmpty() && record.Album.isEmpty());
        QCOMPARE(record.Comment, QStringLiteral("http://www.varnelo.example"));
        QVERIFY(!record.IsPlaylist && !record.FromPlaylist);
        QCOMPARE(record.EntryCount, 0);
        QCOMPARE(record.Current, -1);
        QVERIFY(record.Url.isEmpty() && record.PageTitle.isEmpty() && record.PlaylistTitle.isEmpty());
        // All five parallel entry lists start empty, matching EntryCount of 0.
        for (const QStringList* list : {&record.EntryUrls, &record.EntryTitles, &record.EntryChecks,
                                        &record.EntryDurations, &record.EntrySeconds})
            QVERIFY(list->isEmpty());
        QVERIFY(!record.PlayList);
        // Both picture fields of a new record are variants tagged VT_NULL.
        QCOMPARE(record.VideoPicture.vt, VARTYPE(VT_NULL));
        QCOMPARE(record.PlaylistPicture.vt, VARTYPE(VT_NULL));
        QCOMPARE(record.Duration, 0.0);
    }

    // When the page title is empty, both the name column and JobName fall back to the job's URL. A
    // non-empty title is shown as it is.
    void aJobWithoutATitleIsShownByItsAddress() {
        const QString url = QStringLiteral("http://www.youtube.com/view_play_list?p=NOTITLE");
        TJobItem* list = AddJobRow(m_view.get(), MakeListJob(url, QString(), 3));
        QCOMPARE(list->text(jcName), url);
        QCOMPARE(JobName(*JobRecord(list)), url);
        TJobItem* titled = AddJobRow(m_view.get(), MakeVideoJob(url, QStringLiteral("Plain Song"), 1));
        QCOMPARE(titled->text(jcName), QStringLiteral("Plain Song"));
    }

    // A placeholder row has no record and shows the analysis progress as "N %". Attaching a record
    // afterwards turns it into an ordinary job row that owns the record.
    void aRowOwnsItsRecordAndAPlaceholderHasNone() {
        TJobItem* placeholder = AppendPlaceholderRow(m_view.get());
        QCOMPARE(placeholder->text(jcName), QStringLiteral("0 %"));
        QCOMPARE(JobRecord(placeholder), nullptr);
        ShowAnalysisProgress(placeholder, 37);
        QCOMPARE(placeholder->text(jcName), QStringLiteral("37 %"));

        // The record goes with its row (the sanitizer reports a leak or a second release).
        auto record =
            MakeListJob(QStringLiteral("http://www.youtube.com/view_play_list?p=A"), QStringLiteral("A"), 3);
        TDownloadingInfo* kept = record.get();
        placeholder->Attach(std::move(record));
        // The placeholder is the only row, so top-level item 0 is it, and after Attach it hands
        // back the same record pointer.
        QCOMPARE(JobRecord(m_view->topLevelItem(0)), kept);
        // Deleting the item also removes it from the view, so the count drops to zero.
        delete m_view->topLevelItem(0);
        QCOMPARE(m_view->topLevelItemCount(), 0);
        // JobRecord accepts a null item or a plain QTreeWidgetItem that is not a TJobItem and
        // returns nullptr for both.
        QCOMPARE(JobRecord(nullptr), nullptr);
        QTreeWidgetItem foreign;
        QCOMPARE(JobRecord(&foreign), nullptr);
    }

    // Columns are: whether the job is a list, the video's duration in seconds, the expected type
    // text and the expected duration text.
    void columnsShowTitleTypeAndDuration_data() {
        QTest::addColumn<bool>("list");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("shown");
        // 3725.9 s is 3600 + 120 + 5.9. The fraction is dropped, giving 01:02:05.
        QTest::newRow("a video, fraction cut off")
            << false << 3725.9 << QStringLiteral("Video") << QStringLiteral("01:02:05");
        // 360000 s is 100 hours. The hours field grows past two digits instead of wrapping.
        QTest::newRow("a video of 100 hours")
            << false << 360000.0 << QStringLiteral("Video") << QStringLiteral("100:00:00");
        // The duration column is ignored for a list. Its four entries last 60 + 61 + 62 + 63 = 246
        // s, which shows as 00:04:06.
        QTest::newRow("a list of 4 entries")
            << true << 0.0 << QStringLiteral("4 videos") << QStringLiteral("00:04:06");
    }
    void columnsShowTitleTypeAndDuration() {
        QFETCH(bool, list);
        QFETCH(double, duration);
        QFETCH(QString, type);
        QFETCH(QString, shown);
        auto record = list ? MakeListJob(QStringLiteral("u"), QStringLiteral("Title"), 4)
                           : MakeVideoJob(QStringLiteral("u"), QStringLiteral("Title"), duration);
        TJobItem* row = AddJobRow(m_view.get(), std::move(record));
        QCOMPARE(row->text(jcName), QStringLiteral("Title"));
        QCOMPARE(row->text(jcType), type);
        QCOMPARE(row->text(jcDuration), shown);
        // The alignment is tested with a bitwise and, so other alignment bits, such as vertical
        // ones, may also be set.
        QVERIFY(row->textAlignment(jcDuration) & Qt::AlignRight);
    }

    void theListViewHasThreeHiddenColumns() {
        QCOMPARE(m_view->columnCount(), 3);
        QVERIFY(m_view->isHeaderHidden());
        QCOMPARE(m_view->columnWidth(jcName), 380);
        QCOMPARE(m_view->columnWidth(jcType), 120);
        QCOMPARE(m_view->columnWidth(jcDuration), 80);
        QCOMPARE(m_view->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(m_view->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // Columns are: the number of entries, the indices made unchecked, and the expected checked
    // count and seconds.
    void checkedEntriesCountAndSum_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QList<int>>("unchecked");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("seconds");
        // Entry i lasts 60 + i seconds.
        QTest::newRow("all marked") << 3 << QList<int>{} << 3 << 183;
        // Only entries 0 and 2 count: 60 + 62 = 122.
        QTest::newRow("the middle one unmarked") << 3 << QList<int>{1} << 2 << 122;
        QTest::newRow("none marked") << 3 << QList<int>{0, 1, 2} << 0 << 0;
        QTest::newRow("no entries") << 0 << QList<int>{} << 0 << 0;
    }
    void checkedEntriesCountAndSum() {
        QFETCH(int, entries);
        QFETCH(QList<int>, unchecked);
        QFETCH(int, count);
        QFETCH(int, seconds);
        auto record = MakeListJob(QStringLiteral("u"), QStringLiteral("t"), entries,
                                  QSet<int>(unchecked.begin(), unchecked.end()));
        QCOMPARE(CheckedEntryCount(*record), count);
        QCOMPARE(CheckedEntrySeconds(*record), seconds);
    }

    // For a non-list record, both counts are zero whatever EntryChecks holds.
    void aSingleVideoHasNoCheckedEntries() {
        auto record = MakeVideoJob(QStringLiteral("u"), QStringLiteral("t"), 100);
        record->EntryChecks << QStringLiteral("1"); // never so, but a video counts none anyway
        QCOMPARE(CheckedEntryCount(*record), 0);
        QCOMPARE(CheckedEntrySeconds(*record), 0);
    }

    // AddJobRow already showed the row. The explicit ShowCheckedEntries then rewrites the type and
    // duration columns from the checked entries only, which here is none.
    void aListWhoseEntriesAreAllUncheckedShowsZeroVideos() {
        TJobItem* row = AddJobRow(m_view.get(),
                                  MakeListJob(QStringLiteral("u"), QStringLiteral("t"), 5, {0, 1, 2, 3, 4}));
        ShowCheckedEntries(row, *JobRecord(row));
        QCOMPARE(row->text(jcType), QStringLiteral("0 videos"));
        QCOMPARE(row->text(jcDuration), QStringLiteral("00:00:00"));
    }

    // The video counts 1, the ten-entry list with three unchecked counts 7, the fully unchecked
    // list counts 0, and the placeholder adds nothing. Counting also sets Current back to -1 on
    // every job record.
    void videosToConvertCountMarkedEntriesAndResetTheCursor() {
        AddJobRow(m_view.get(), MakeVideoJob(QStringLiteral("a"), QStringLiteral("A"), 10));
        AddJobRow(m_view.get(), MakeListJob(QStringLiteral("b"), QStringLiteral("B"), 10, {1, 2, 3}));
        AddJobRow(m_view.get(), MakeListJob(QStringLiteral("c"), QStringLiteral("C"), 2, {0, 1}));
        AppendPlaceholderRow(m_view.get());
        // Only rows 0 to 2 are given a cursor. Row 3 is the placeholder and has no record.
        for (int row = 0; row < 3; ++row)
            JobRecord(m_view->topLevelItem(row))->Current = 4;
        QCOMPARE(CountVideosToConvert(m_view.get()), 1 + 7 + 0);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(JobRecord(m_view->topLevelItem(row))->Current, -1);
    }

    // Columns are: the address searched for and the expected row index, where -1 means not found.
    void findingAJobComparesTheAddressExactly_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("row");
        QTest::newRow("the second job") << QStringLiteral("http://www.youtube.com/watch?v=B") << 1;
        // Letter case counts, so a lowercase "b" does not match.
        QTest::newRow("another letter case") << QStringLiteral("http://www.youtube.com/watch?v=b") << -1;
        // Blanks are not trimmed before comparing.
        QTest::newRow("a trailing blank") << QStringLiteral("http://www.youtube.com/watch?v=B ") << -1;
        // An empty address matches nothing, not even the placeholder, which has no URL.
        QTest::newRow("empty") << QString() << -1;
    }
    // The placeholder sits at row 0, and rows 1 and 2 share one URL. The expected 1 shows that the
    // first matching row is returned and the placeholder is passed over.
    void findingAJobComparesTheAddressExactly() {
        QFETCH(QString, address);
        QFETCH(int, row);
        AppendPlaceholderRow(m_view.get());
        AddJobRow(m_view.get(),
                  MakeVideoJob(QStringLiteral("http://www.youtube.com/watch?v=B"), QStringLiteral("B"), 1));
        AddJobRow(m_view.get(),
                  MakeVideoJob(QStringLiteral("http://www.youtube.com/watch?v=B"), QStringLiteral("B2"), 1));
        QCOMPARE(FindJobByAddress(address, m_view.get()), row);
    }

private:
    std::unique_ptr<TranslatedTexts> m_texts;
    std::unique_ptr<QTreeWidget> m_view;
};

VARNELO_QT_TEST(JobListTest)
#include "joblist_test.moc"
