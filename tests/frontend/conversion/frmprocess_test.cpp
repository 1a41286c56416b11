// The process window: lines and their colours and icons, progress texts, Stop and Close,
// the priority list, minimizing, the language change, and how it looks.
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include "frontend/conversion/frmprocess.h"
#include "frontend/conversion/pathellipsis.h"
#include "frontend/conversion/progresstext.h"
#include "frontend/i18n/commondata.h"
#include "frontend/i18n/langdispatcher.h"
#include "platform/process/processpriority.h"
#include "tests/support/qttestmain.h"
#include "tests/support/showntitle.h"

namespace {

// Drives the process window (TfrmProcess) as the user sees it: lines with their colours, icons and
// shortened paths, the percentage in the bar and both titles, Stop and Close, the priority list,
// minimizing and the language switch. Each test gets fresh common data with loaded translations, a
// shown main window and a process window parented to it, so no run state carries over between
// tests. The calls follow the window's life: StartProcessDisplay opens a run, AddLine and
// SetProgress report on it, ShowFinished ends it, and close or the button dismisses it. A few
// tests save screenshots to a build-time folder.
const QColor ProgressBlue(58, 88, 177);
const QColor Red(255, 0, 0);
const QColor Grey(128, 128, 128);

/// Receives the addresses the desktop would open.
class OpenedUrls final : public QObject {
    Q_OBJECT

public:
    // Every URL the desktop was asked to open, in order, so a test can compare the whole list with
    // one expected entry.
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

class FrmProcessTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The main window is resized and shown before the process window is made, so that the process
    // window has a visible, titled parent whose enabled state and title the tests can check.
    void init() {
        m_data = std::make_unique<TdmCommonData>();
        // Translations are loaded from file here, so the German and every-language tests see real
        // captions and not just the built-in English ones.
        dmCommonData->siLangDispatcher1.SetFileName(TranslationFilePath());
        QVERIFY(dmCommonData->siLangDispatcher1.LoadAllFromFile());
        m_main = std::make_unique<QWidget>();
        m_main->setWindowTitle(QStringLiteral("Sonvale 2.4.1"));
        m_main->resize(644, 455);
        m_main->show();
        // Raw pointer: the main window owns the process window as its child, so resetting m_main
        // in cleanup deletes it.
        m_process = new TfrmProcess(m_main.get());
    }

    // The main window, and with it the process window, goes first, so the window is gone before
    // the common data it reads its texts from.
    void cleanup() {
        m_main.reset();
        m_data.reset();
    }

    void progressTextHasThreeSignificantDigitsAndTwoDecimals_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0.00";
        QTest::newRow("two decimals kept") << 6.25 << "6.25";
        QTest::newRow("third digit rounds") << 43.712 << "43.70";
        QTest::newRow("half rounds up") << 31.25 << "31.30";
        QTest::newRow("hundred") << 100.0 << "100.00";
        QTest::newRow("carry into a new digit") << 99.96 << "100.00";
        QTest::newRow("small value at two decimals") << 0.125 << "0.13";
        QTest::newRow("below half a hundredth") << 0.004 << "0.00";
        QTest::newRow("above half a hundredth") << 0.006 << "0.01";
        // 100·30/480 + 25 + 12.5 = 6.25 + 25 + 12.5 = 43.75; three significant digits give 43.8,
        // and two decimals give "43.80".
        QTest::newRow("one conversion step") << 100.0 * 30 / (2 * 60 * 4) + 100.0 / 4 + 100.0 / 8 << "43.80";
    }
    // Each row checks that the value is first rounded to three significant digits and then printed
    // with two decimals. For example 43.712 becomes 43.7 and so "43.70", and 0.125 keeps three
    // digits but then prints as "0.13".
    void progressTextHasThreeSignificantDigitsAndTwoDecimals() {
        QFETCH(double, percent);
        QFETCH(QString, text);
        QCOMPARE(ProgressPercentText(percent), text);
    }

    void startShowsAnEmptyRunningWindowAndDisablesTheMainWindow() {
        // A whole earlier run, with a red line and a finished state, comes first, so the checks
        // below show that a new start clears lines, progress and the Close caption left from it.
        m_process->StartProcessDisplay(QStringLiteral("/tmp/first"));
        m_process->AddLine(QStringLiteral("Failed video"), Red);
        m_process->ShowFinished();
        m_process->close();

        m_process->StartProcessDisplay(QStringLiteral("/tmp/out"));
        QVERIFY(m_process->isVisible());
        QVERIFY(!m_main->isEnabled());
        QVERIFY(m_process->isEnabled());
        QVERIFY(m_process->btnClose->isEnabled());
        QVERIFY(m_process->Running());
        QCOMPARE(m_process->OutputFolder(), QStringLiteral("/tmp/out"));
        QCOMPARE(m_process->btnClose->text(), QStringLiteral("Stop"));
        QCOMPARE(m_process->lvProcess->topLevelItemCount(), 0);
        // While running, the line list is disabled and only the Stop button is usable.
        QVERIFY(!m_process->lvProcess->isEnabled());
        QCOMPARE(m_process->pbProgress->value(), 0);
        QCOMPARE(m_process->windowTitle(), QStringLiteral("0.00% completed"));
    }

    void progressGoesToTheBarTheCaptionAndTheApplicationTitle() {
        m_process->StartProcessDisplay(QStringLiteral("/tmp/out"));
        m_process->SetProgress(43.712);
        // The bar takes the whole-number part: 43.712 becomes 43, not 44.
        QCOMPARE(m_process->pbProgress->value(), 43);
        // Each title as the window system shows it: the percentage once, nothing appended.
        QCOMPARE(ShownTitle(m_process), QStringLiteral("43.70% completed"));
        QCOMPARE(ShownTitle(m_main.get()), QStringLiteral("43.70% Sonvale 2.4.1"));
        QWidget messageBox;
        messageBox.setWindowTitle(QStringLiteral("Information"));
        QCOMPARE(ShownTitle(&messageBox), QStringLiteral("Information"));
        m_process->SetProgress(99.999);
        // The bar truncates 99.999 to 99, while the text rounds it to three significant digits and
        // so to "100.00".
        QCOMPARE(m_process->pbProgress->value(), 99);
        QCOMPARE(ShownTitle(m_process), QStringLiteral("100.00% completed"));
        QCOMPARE(ShownTitle(m_main.get()), QStringLiteral("100.00% Sonvale 2.4.1"));
    }

    void aStoppedRunLeavesTheMainTitleWithoutItsPercentage() {
        m_process->StartProcessDisplay(QStringLiteral("/tmp/out"));
        m_process->SetProgress(40);
        m_process->close();
        // Closing during a run strips the percentage prefix, so the main window is back to its own
        // title.
        QCOMPARE(ShownTitle(m_main.get()), QStringLiteral("Sonvale 2.4.1"));
        // The next run starts from the main window's own title again.
        m_process->StartProcessDisplay(QStringLiteral("/tmp/out"));
        QCOMPARE(ShownTitle(m_main.get()), QStringLiteral("0.00% Sonvale 2.4.1"));
    }

    void longLinesEndInAnEllipsisAndKeepTheirWholeText() {
        m_process->StartProcessDisplay(QStringLiteral("/tmp/out"));
        const QString longLine = QStringLiteral("   ") + QStringLiteral("Wonderful Long Title ").repeated(8);
        m_process->AddLine(longLine, Red);
        m_process->AddLine(QStringLiteral("   Short"), Red);
        QTreeWidgetItem* line = m_process->lvProcess->topLevelItem(0);
        QVERIFY(line->text(0).endsWith(QChar(0x2026)));
        QVERIFY(longLine.startsWith(line->text(0).chopped(1)));
        // The elided text must fit in the column after the 16 and 3 pixels the test keeps free
        // beside it.
        QVERIFY(QFontMetrics(m_process->lvProcess->font()).horizontalAdvance(line->text(0)) <=
                m_process->lvProcess->columnWidth(0) - 16 - 3);
        // The cut-off text is only on screen; the tooltip and the accessible text keep the whole
        // line.
        QCOMPARE(line->toolTip(0), longLine);
        QCOMPARE(line->data(0, Qt::AccessibleTextRole).toString(), longLine);
        QCOMPARE(m_process->lvProcess->topLevelItem(1)->text(0), QStringLiteral("   Short"));
        Screenshot(QStringLiteral("frmprocess-long-line.png"));
    }

    void linesKeepTheirColoursAndTheLastCanBeRemoved() {
        m_process->StartProcessDisplay(QStringLiteral("/tmp/out"));
        // Removing from an empty list must leave it empty and not fail.
        m_process->RemoveLastLine(); // nothing there: no harm
        m_process->AddLine(QStringLiteral("A list"), QColor());
        m_process->AddLine(QStringLiteral("   A video"), ProgressBlue);
        m_process->AddLine(QStringLiteral("   (reason)"), Grey);
        m_process->AddLine(QStringLiteral("Stopped"), Red);
        // Only the red "Stopped" line is dropped; the three lines before it stay in their places.
        m_process->RemoveLastLine();
        QTreeWidget* lines = m_process->lvProcess;
        QCOMPARE(lines->topLevelItemCount(), 3);
        QCOMPARE(lines->topLevelItem(1)->text(0), QStringLiteral("   A video"));
        // An invalid QColor means no colour was chosen, and the line takes the window's normal
        // text colour.
        QCOMPARE(m_process->LineColour(0), m_process->palette().color(QPalette::WindowText));
        QCOMPARE(m_process->LineColour(1), ProgressBlue);
        QCOMPARE(m_process->LineColour(2), Grey);
        QCOMPARE(m_process->LineIcon(1), -1);
        // Asking for a line past the end gives an invalid colour instead of failing.
        QVERIFY(!m_process->LineColour(3).isValid());
    }

    void aLineNamingAFileIsShortenedAndShowsTheFilesIcon() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(
            QStringLiteral("a rather long folder name for the output of songs/and one more level"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/Song title.mp3");
        // The file has to exist on disk: only a path naming a real file gets the middle shortening
        // and an icon.
        QFile(file).open(QIODevice::WriteOnly);
        m_process->StartProcessDisplay(folder);
        m_process->AddLine(file, QColor());
        m_process->AddLine(folder, QColor());
        m_process->AddLine(folder + QStringLiteral("/missing.mp3"), QColor());

        const QString caption = m_process->lvProcess->topLevelItem(0)->text(0);
        QVERIFY2(caption.contains(QStringLiteral("...")) &&
                     caption.endsWith(QStringLiteral("/Song title.mp3")),
                 qPrintable(caption));
        // 380 is the fixed width this test allows for the path, less the same 16 and 3 pixels as
        // for long lines.
        QVERIFY(QFontMetrics(m_process->lvProcess->font()).horizontalAdvance(caption) <= 380 - 16 - 3);
        QVERIFY(m_process->LineIcon(0) >= 0);
        QCOMPARE(m_process->LineIcon(1), -1); // a folder is shortened but has no icon
        QVERIFY(m_process->lvProcess->topLevelItem(1)->text(0).contains(QStringLiteral("...")));
        // A path that names nothing is an ordinary line: too long, it ends in "…".
        const QString missing = m_process->lvProcess->topLevelItem(2)->text(0);
        // A missing file is cut at its end like any long text, so the visible part is a prefix of
        // the folder path.
        QVERIFY2(missing.endsWith(QChar(0x2026)) && folder.startsWith(missing.chopped(1)),
                 qPrintable(missing));
        QCOMPARE(m_process->lvProcess->topLevelItem(2)->toolTip(0), folder + QStringLiteral("/missing.mp3"));
        QCOMPARE(m_process->LineIcon(2), -1);
    }

    void pathEllipsisKeepsTheFileName() {
        // A fixed font makes the pixel widths stable, so the halving below really forces a cut.
        const QFontMetrics metrics(QFont(QStringLiteral("Tahoma"), 8));
        const QString path = QStringLiteral("/home/user/Documents/Varnelo/Sonvale/A playlist/Song.mp3");
        QCOMPARE(PathEllipsis(path, metrics, 10000), path);
        // At half the full width the middle is dropped: the start of the path and the last "/"
        // plus file name stay, joined by "...".
        const QString shortened = PathEllipsis(path, metrics, metrics.horizontalAdvance(path) / 2);
        QVERIFY(shortened.startsWith(QStringLiteral("/home")));
        QVERIFY(shortened.endsWith(QStringLiteral(".../Song.mp3")));
        // With room for only "Song", even the file name cannot be kept whole, but the result must
        // still fit.
        const QString tiny = PathEllipsis(path, metrics, metrics.horizontalAdvance(QStringLiteral("Song")));
        QVERIFY(metrics.horizontalAdvance(tiny) <= metrics.horizontalAdvance(QStringLiteral("Song")));
    }

    void stopWhileRunningAsksTheRunOnceAndKeepsTheWindow() {
        QSignalSpy stops(m_process, &TfrmProcess::stopRequested);
        m_process->StartProcessDisplay(QStringLiteral("/tmp/out"));
        // The first click while running only asks for a stop; the window stays and the main window
        // stays disabled until the run closes it.
        QTest::mouseClick(m_process->btnClose, Qt::LeftButton);
        QCOMPARE(stops.count(), 1);
        QVERIFY(m_process->isVisible());
        QVERIFY(!m_main->isEnabled());
        // A second click while the stop is pending must not ask again, so the count stays at one.
        m_process->btnClose->click();
        m_process->close(); // the run closes the window after the stop
        QCOMPARE(stops.count(), 1);
        QVERIFY(!m_process->isVisible());
        QVERIFY(m_main->isEnabled());
    }

    void closingWhileRunningStopsTheRun() {
        QSignalSpy stops(m_process, &TfrmProcess::stopRequested);
        m_process->StartProcessDisplay(QStringLiteral("/tmp/out"));
        // Closing the window during a run counts as asking for a stop, once.
        m_process->close();
        QCOMPARE(stops.count(), 1);
        QVERIFY(m_main->isEnabled());
        // The next run asks again.
        m_process->StartProcessDisplay(QStringLiteral("/tmp/out"));
        // The request is made once per run, not once per window: a new run can ask again.
        m_process->btnClose->click();
        QCOMPARE(stops.count(), 2);
    }

    void escapeNeitherHidesNorStops() {
        QSignalSpy stops(m_process, &TfrmProcess::stopRequested);
        m_process->StartProcessDisplay(QStringLiteral("/tmp/out"));
        // Escape on a running window must neither hide it nor ask for a stop.
        QTest::keyClick(m_process, Qt::Key_Escape);
        QVERIFY(m_process->isVisible());
        QCOMPARE(stops.count(), 0);
    }

    void afterTheEndCloseClosesAndTheMainWindowBecomesUsable() {
        QSignalSpy stops(m_process, &TfrmProcess::stopRequested);
        m_process->StartProcessDisplay(QStringLiteral("/tmp/out"));
        m_process->SetProgress(40);
        m_process->ShowFinished();
        QVERIFY(!m_process->Running());
        QCOMPARE(m_process->btnClose->text(), QStringLiteral("Close"));
        QVERIFY(m_process->btnClose->isEnabled());
        QVERIFY(m_process->lvProcess->isEnabled());
        // The bar is reset to 0 at the end, while the title switches to the finished caption.
        QCOMPARE(m_process->pbProgress->value(), 0);
        QCOMPARE(ShownTitle(m_process), QStringLiteral("Conversion finished"));
        QCOMPARE(ShownTitle(m_main.get()), QStringLiteral("Sonvale 2.4.1"));
        // The main window stays disabled until the finished window is actually closed.
        QVERIFY(!m_main->isEnabled());
        m_process->btnClose->click();
        QVERIFY(!m_process->isVisible());
        QVERIFY(m_main->isEnabled());
        QCOMPARE(stops.count(), 0);
    }

    void enterClosesTheFinishedWindowAndNeverStopsARun() {
        QSignalSpy stops(m_process, &TfrmProcess::stopRequested);
        m_process->StartProcessDisplay(QStringLiteral("/tmp/out"));
        // The window must be active before the key press, or Return would go elsewhere and the
        // test would show nothing.
        QVERIFY(QTest::qWaitForWindowActive(m_process));
        QTest::keyClick(m_process, Qt::Key_Return);
        // While running, Return does nothing: Stop is not the default button.
        QVERIFY(m_process->isVisible());
        QCOMPARE(stops.count(), 0);
        m_process->ShowFinished();
        QVERIFY(m_process->btnClose->isDefault());
        // Return goes to the widget with focus if there is one, as a real key press would, and
        // falls back to the window.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_process,
                        Qt::Key_Return);
        QVERIFY(!m_process->isVisible());
        QVERIFY(m_main->isEnabled());
        // The next run's window has no default button again.
        m_process->StartProcessDisplay(QStringLiteral("/tmp/out"));
        // Starting again removes the default flag, so Return cannot stop the new run.
        QVERIFY(!m_process->btnClose->isDefault());
    }

    void theCaptionsFitTheWindowInEveryLanguage() {
        // The title bar holds the caption beside the window's icon and its two buttons.
        const int room = m_process->width() - 3 * 24;
        QFont titleFont = QApplication::font();
        titleFont.setBold(true);
        // A bold version of the application font is used for the measurement.
        const QFontMetrics metrics(titleFont);
        TLangDispatcher& languages = dmCommonData->siLangDispatcher1;
        // Languages are numbered from 1 up to LanguageCount.
        for (int language = 1; language <= languages.LanguageCount(); ++language) {
            QVERIFY(languages.SetActiveLanguage(language));
            m_process->StartProcessDisplay(QStringLiteral("/tmp/out"));
            // At 100 the running caption has its longest number, "100.00".
            m_process->SetProgress(100);
            const QString running = ShownTitle(m_process);
            m_process->ShowFinished();
            for (const QString& caption : {running, ShownTitle(m_process)}) {
                QVERIFY2(metrics.horizontalAdvance(caption) <= room, qPrintable(caption));
            }
            m_process->close();
        }
    }

    void minimizingTheWindowMinimizesTheWholeProgram() {
        m_process->StartProcessDisplay(QStringLiteral("/tmp/out"));
        m_process->showMinimized();
        // The window system changes the state later, so QTRY_VERIFY polls until the main window is
        // minimized.
        QTRY_VERIFY(m_main->isMinimized());
        // The program comes back with the run's window.
        m_main->showNormal();
        QTRY_VERIFY(!m_process->isMinimized());
        QVERIFY(m_process->isVisible());
    }

    void theOutputButtonOpensTheFolderOfTheRun() {
        OpenedUrls opened;
        // Every file URL now goes to opened.open instead of the desktop, so the click can be
        // checked without opening a file manager.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
        m_process->StartProcessDisplay(QStringLiteral("/tmp/some output"));
        m_process->btnOutput->click();
        // The handler is removed before any check, because a failing QCOMPARE returns at once and
        // would leave the handler pointing at the local object after it is destroyed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // The folder with a space must reach the desktop as one local-file URL, not split or
        // unescaped.
        QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/some output"))});
        QCOMPARE(m_process->btnOutput->toolTip(), QStringLiteral("Open the output folder"));
    }

    void thePriorityListOffersTheFiveClassesWithNormalSelected() {
        QComboBox* list = m_process->cbPriority;
        // The list runs from the highest class to the lowest, each entry holding its class as item
        // data.
        const QList<std::uint32_t> classes{HIGH_PRIORITY_CLASS, ABOVE_NORMAL_PRIORITY_CLASS,
                                           NORMAL_PRIORITY_CLASS, BELOW_NORMAL_PRIORITY_CLASS,
                                           IDLE_PRIORITY_CLASS};
        QCOMPARE(list->count(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(list->itemData(i).toUInt(), classes[i]);
        }
        QCOMPARE(list->itemText(0), QStringLiteral("High priority"));
        QCOMPARE(list->itemText(4), QStringLiteral("Idle priority"));
        // Index 2, the middle entry, is the normal class.
        QCOMPARE(list->currentIndex(), 2);
    }

    void aLanguageChangeRenamesThePrioritiesAndKeepsTheChoice() {
        // A non-default choice, so that keeping it across the language switch shows in the index.
        m_process->cbPriority->setCurrentIndex(3);
        m_process->StartProcessDisplay(QStringLiteral("/tmp/out"));
        m_process->SetProgress(12.5);
        QVERIFY(dmCommonData->siLangDispatcher1.SetActiveLanguage(2));
        QCOMPARE(m_process->cbPriority->currentIndex(), 3);
        QCOMPARE(m_process->cbPriority->itemText(3), QString::fromUtf8("Niedrigere Priorität"));
        QCOMPARE(m_process->btnOutput->toolTip(), QString::fromUtf8("Ausgabeordner öffnen"));
        QCOMPARE(m_process->btnClose->text(), QStringLiteral("Stopp"));
        // The running title is rebuilt in the new language with the current 12.5, shown as
        // "12.50".
        QCOMPARE(m_process->windowTitle(), QStringLiteral("12.50% abgeschlossen"));
        Screenshot(QStringLiteral("frmprocess-de.png"));
    }

    void choosingAPriorityAppliesItToTheProcess() {
        const std::uint32_t before = GetProcessPriorityClass();
        QCOMPARE(before, NORMAL_PRIORITY_CLASS); // the initial selection is not applied
        m_process->StartProcessDisplay(QStringLiteral("/tmp/out"));
        m_process->cbPriority->setCurrentIndex(3);
        // setCurrentIndex does not emit activated, which only comes from the user, so the test
        // emits it to reach the handler that sets the priority.
        Q_EMIT m_process->cbPriority->activated(3);
        QCOMPARE(GetProcessPriorityClass(), BELOW_NORMAL_PRIORITY_CLASS);
    }

    void theRunningWindowLooksRight() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Song title.mp3"));
        QFile(file).open(QIODevice::WriteOnly);
        // The run's folder holds the real file, so its line below is shortened and shown with an
        // icon in the screenshot.
        m_process->StartProcessDisplay(dir.path());
        m_process->AddLine(QStringLiteral("A playlist with four videos"), QColor());
        m_process->AddLine(QStringLiteral("   First video"), QColor());
        m_process->AddLine(QStringLiteral("   Second video"), Red);
        m_process->AddLine(QStringLiteral("   (The video is not available.)"), Grey);
        m_process->AddLine(file, QColor());
        m_process->AddLine(QStringLiteral("   Third video"), ProgressBlue);
        m_process->AddLine(QStringLiteral("   Downloading and converting..."), ProgressBlue);
        m_process->SetProgress(62.5);
        Screenshot(QStringLiteral("frmprocess-running.png"));
        m_process->ShowFinished();
        Screenshot(QStringLiteral("frmprocess-finished.png"));
    }

private:
    // The folder is made first, since grab().save() does not create missing folders.
    void Screenshot(const QString& name) {
        QVERIFY(QDir().mkpath(QStringLiteral(SONVALE_SCREENSHOT_DIR)));
        QVERIFY(m_process->grab().save(QStringLiteral(SONVALE_SCREENSHOT_DIR "/") + name));
    }

    std::unique_ptr<TdmCommonData> m_data;
    std::unique_ptr<QWidget> m_main;
    TfrmProcess* m_process = nullptr;
};

VARNELO_QT_TEST(FrmProcessTest)
#include "frmprocess_test.moc"
