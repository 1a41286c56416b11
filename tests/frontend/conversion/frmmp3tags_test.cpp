// The tag dialog: its genre list, the track rule, OK against Cancel and Escape, captions.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "frontend/conversion/frmmp3tags.h"
#include "frontend/conversion/genrelist.h"
#include "frontend/i18n/commondata.h"
#include "frontend/jobs/downloadinginfo.h"
#include "tests/support/qttestmain.h"

// Each test gets fresh common data with translations loaded, a shown main window, and a
// TfrmMP3Tags that is a child of that window.
class FrmMP3TagsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_data = std::make_unique<TdmCommonData>();
        // Translations are loaded before the dialog is built. The tests below switch language
        // through dmCommonData and expect the open dialog to follow.
        dmCommonData->siLangDispatcher1.SetFileName(TranslationFilePath());
        QVERIFY(dmCommonData->siLangDispatcher1.LoadAllFromFile());
        m_main = std::make_unique<QWidget>();
        m_main->show();
        // The main window owns m_tags through Qt parenting, so resetting m_main in cleanup deletes
        // the dialog too. The raw pointer is never freed on its own.
        m_tags = new TfrmMP3Tags(m_main.get());
    }
    void cleanup() {
        // The window and its dialog go before the common data whose language dispatcher they were
        // labelled from.
        m_main.reset();
        m_data.reset();
    }

    // The rows must match exactly, including the trailing blank in item 141 and the spelling
    // "Trash Metal" in item 144.
    void theGenreListHasTheProgramsSpellings_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("first") << 0 << "Blues";
        QTest::newRow("other") << 12 << "Other";
        QTest::newRow("end of the original list") << 79 << "Hard Rock";
        QTest::newRow("Britpop") << 132 << "Britpop";
        QTest::newRow("trailing blank") << 141 << "Christian Rock ";
        QTest::newRow("Trash Metal") << 144 << "Trash Metal";
        QTest::newRow("last") << 147 << "Synthpop";
    }
    void theGenreListHasTheProgramsSpellings() {
        QFETCH(int, number);
        QFETCH(QString, name);
        QCOMPARE(GenreNames().size(), 148);
        QCOMPARE(GenreNames().at(number), name);
        // The combo index is the genre number plus one, because item 0 is "(none)". For example,
        // genre 12 "Other" is item 13.
        QCOMPARE(m_tags->cbGenre->itemText(number + 1), name); // after "(none)"
    }

    void theDialogStartsAtNoGenreWithSharedButtonTexts() {
        QVERIFY(QDir().mkpath(QStringLiteral(SONVALE_SCREENSHOT_DIR)));
        // 149 is the 148 genre names plus "(none)".
        QCOMPARE(m_tags->cbGenre->count(), 149);
        QCOMPARE(m_tags->cbGenre->currentIndex(), 0);
        QCOMPARE(m_tags->cbGenre->itemText(0), QStringLiteral("(none)"));
        QCOMPARE(m_tags->cbGenre->maxVisibleItems(), 20);
        QCOMPARE(m_tags->btnOk->text(), QStringLiteral("OK"));
        QCOMPARE(m_tags->btnCancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(m_tags->windowTitle(), QStringLiteral("MP3 Tags"));
        // Switching to language 2 relabels the already built dialog, including the "(none)" item,
        // without rebuilding it.
        QVERIFY(dmCommonData->siLangDispatcher1.SetActiveLanguage(2));
        QCOMPARE(m_tags->btnCancel->text(), QStringLiteral("Abbrechen"));
        QCOMPARE(m_tags->lblArtist->text(), QStringLiteral("Interpret:"));
        QCOMPARE(m_tags->windowTitle(), QStringLiteral("MP3-Tags"));
        QCOMPARE(m_tags->cbGenre->itemText(0), QStringLiteral("(keine)"));
        QVERIFY(m_tags->grab().save(QStringLiteral(SONVALE_SCREENSHOT_DIR "/frmmp3tags-de.png")));
    }

    // TrackFromText returns the number only when the whole text is an integer, and "-1" counts as
    // one. Anything else returns the fallback, which is 5 in these rows.
    void theTrackTextIsTakenOnlyWhenItIsAnInteger_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("track");
        QTest::newRow("number") << "7" << 7;
        QTest::newRow("no track") << "-1" << -1;
        QTest::newRow("letters after the digits") << "12a" << 5;
        QTest::newRow("empty") << "" << 5;
        QTest::newRow("not a number") << "three" << 5;
        QTest::newRow("decimal point") << "2.5" << 5;
    }
    void theTrackTextIsTakenOnlyWhenItIsAnInteger() {
        QFETCH(QString, text);
        QFETCH(int, track);
        QCOMPARE(TfrmMP3Tags::TrackFromText(text, 5), track);
    }

    void okStoresTheEditedValuesBack() {
        TDownloadingInfo record;
        record.Track = -1;
        record.Title = QStringLiteral("Old title");
        QString shownTrack;
        int shownGenre = -2;
        // The values read first are the ones EditTags put into the controls when it opened, before
        // anything is edited.
        Answer([&] {
            shownTrack = m_tags->edTrack->text();
            shownGenre = m_tags->cbGenre->currentIndex();
            m_tags->edTrack->setText(QStringLiteral("4"));
            m_tags->edTitle->setText(QStringLiteral("New title"));
            m_tags->edArtist->setText(QStringLiteral("Artist"));
            m_tags->edAlbum->setText(QStringLiteral("Album"));
            m_tags->edYear->setText(QStringLiteral("2001"));
            m_tags->edComment->setText(QString());
            m_tags->cbGenre->setCurrentIndex(18); // "Rock", after "(none)"
            QTest::mouseClick(m_tags->btnOk, Qt::LeftButton);
        });
        // EditTags blocks in its modal loop until the action clicks OK, and OK makes it return
        // true.
        QVERIFY(m_tags->EditTags(record));
        QCOMPARE(shownTrack, QString()); // -1 is shown as an empty box
        QCOMPARE(shownGenre, 0);         // "(none)": the record has no genre
        QCOMPARE(record.Track, 4);
        QCOMPARE(record.Title, QStringLiteral("New title"));
        QCOMPARE(record.Artist, QStringLiteral("Artist"));
        QCOMPARE(record.Album, QStringLiteral("Album"));
        QCOMPARE(record.Year, QStringLiteral("2001"));
        QCOMPARE(record.Comment, QString());
        // Combo item 18 is stored as genre 17, the item minus one for "(none)".
        QCOMPARE(record.Genre, 17);
    }

    // shownItem is the combo index at opening, and pickedItem -1 means leave it as shown. stored
    // is record.Genre after OK. An unknown genre such as 500 shows "(none)" and is written back as
    // NoGenre, not as 500.
    void noGenreIsTheFirstItemBothWays_data() {
        QTest::addColumn<int>("genre");
        QTest::addColumn<int>("shownItem");
        QTest::addColumn<int>("pickedItem");
        QTest::addColumn<int>("stored");
        QTest::newRow("none stays none") << int(NoGenre) << 0 << -1 << int(NoGenre);
        QTest::newRow("Blues is the second item") << 0 << 1 << -1 << 0;
        QTest::newRow("a genre set back to none") << 5 << 6 << 0 << int(NoGenre);
        QTest::newRow("none set to Blues") << int(NoGenre) << 0 << 1 << 0;
        QTest::newRow("an unknown number shows none") << 500 << 0 << -1 << int(NoGenre);
    }
    void noGenreIsTheFirstItemBothWays() {
        QFETCH(int, genre);
        QFETCH(int, shownItem);
        QFETCH(int, pickedItem);
        QFETCH(int, stored);
        TDownloadingInfo record;
        record.Genre = genre;
        int shown = -2;
        Answer([&] {
            shown = m_tags->cbGenre->currentIndex();
            if (pickedItem >= 0) {
                m_tags->cbGenre->setCurrentIndex(pickedItem);
            }
            m_tags->btnOk->click();
        });
        QVERIFY(m_tags->EditTags(record));
        QCOMPARE(shown, shownItem);
        QCOMPARE(record.Genre, stored);
    }

    void aTrackThatIsNoNumberKeepsTheOldTrack() {
        TDownloadingInfo record;
        record.Track = 3;
        Answer([&] {
            QCOMPARE(m_tags->edTrack->text(), QStringLiteral("3"));
            m_tags->edTrack->setText(QStringLiteral("12a"));
            m_tags->btnOk->click();
        });
        QVERIFY(m_tags->EditTags(record));
        // "12a" is not an integer, so the record's own track 3 serves as the fallback and stays.
        QCOMPARE(record.Track, 3);
    }

    void cancelAndEscapeLeaveTheRecordAsItWas_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }
    void cancelAndEscapeLeaveTheRecordAsItWas() {
        QFETCH(bool, escape);
        TDownloadingInfo record;
        record.Title = QStringLiteral("Kept");
        record.Genre = 9;
        Answer([&] {
            m_tags->edTitle->setText(QStringLiteral("Changed"));
            m_tags->edTrack->setText(QStringLiteral("8"));
            m_tags->cbGenre->setCurrentIndex(3);
            if (escape) {
                QTest::keyClick(m_tags, Qt::Key_Escape);
            } else {
                m_tags->btnCancel->click();
            }
        });
        // Both ways of closing make EditTags return false, and no edited value reaches the record.
        // Track was never set here, so 1 is the value TDownloadingInfo starts with, not the "8"
        // typed into the box.
        QVERIFY(!m_tags->EditTags(record));
        QCOMPARE(record.Title, QStringLiteral("Kept"));
        QCOMPARE(record.Track, 1);
        QCOMPARE(record.Genre, 9);
    }

    void theDialogLooksRight() {
        TDownloadingInfo record;
        record.Title = QStringLiteral("A video title");
        record.Artist = QStringLiteral("An artist");
        QImage shot;
        Answer([&] {
            // The image is grabbed while the dialog is shown modally. The result of EditTags is
            // not checked because only the picture matters here.
            shot = m_tags->grab().toImage();
            m_tags->btnCancel->click();
        });
        m_tags->EditTags(record);
        QVERIFY(QDir().mkpath(QStringLiteral(SONVALE_SCREENSHOT_DIR)));
        QVERIFY(shot.save(QStringLiteral(SONVALE_SCREENSHOT_DIR "/frmmp3tags.png")));
    }

private:
    /// Acts in the dialog once it is shown modally.
    void Answer(std::function<void()> action) {
        // singleShot(0) queues the action, and the modal loop that EditTags starts runs it.
        // QTRY_VERIFY waits until the dialog is visible. Using m_tags as the context object drops
        // the call if the dialog is destroyed first.
        QTimer::singleShot(0, m_tags, [this, action] {
            QTRY_VERIFY(m_tags->isVisible());
            action();
        });
    }

    std::unique_ptr<TdmCommonData> m_data;
    std::unique_ptr<QWidget> m_main;
    TfrmMP3Tags* m_tags = nullptr;
};

VARNELO_QT_TEST(FrmMP3TagsTest)
#include "frmmp3tags_test.moc"
