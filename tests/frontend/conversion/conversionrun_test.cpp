// The conversion run against the simulated site with the real converter and tag editor:
// results and their tags, failures of every stage, Stop in each state, the input checks.
#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <utility>

#include "frontend/conversion/conversionrun.h"
#include "frontend/conversion/convertedfiles.h"
#include "frontend/conversion/frmprocess.h"
#include "frontend/conversion/outputfolder.h"
#include "frontend/i18n/commondata.h"
#include "frontend/jobs/downloadinginfo.h"
#include "frontend/jobs/jobitem.h"
#include "frontend/shell/resultsound.h"
#include "frontend/shell/shutdown.h"
#include "packages/wrappers/converterclient.h"
#include "packages/wrappers/vidrakewrappers.h"
#include "platform/com/runtime.h"
#include "tests/components/tageditor/tagreader.h"
#include "tests/support/componentregistration.h"
#include "tests/support/qttestmain.h"
#include "tests/support/showntitle.h"
#include "tests/support/sitesimulator.h"

namespace {

// A video id appended to this prefix gives a watch address, used both for single jobs and for list
// entries.
const QString Watch = QStringLiteral("http://www.youtube.com/watch?v=");
// Red and Grey are the only line colours the tests compare frmProcess->LineColour against; other
// colours are checked only as "not red".
const QColor Red(255, 0, 0);
const QColor Grey(128, 128, 128);

/// The file name the test's naming gives a title.
QString Cleaned(const QString& text) {
    // Only ':' becomes '-' and '?' becomes '.'. For example, "Second: Song?" becomes "Second-
    // Song." and, with ".mp3", the file "Second- Song..mp3". The run gets this same function as
    // makeSafeFileName and as part of outputPath, so the names the tests expect and the names
    // written on disk agree.
    QString name = text;
    name.replace(QLatin1Char(':'), QLatin1Char('-')).replace(QLatin1Char('?'), QLatin1Char('.'));
    return name;
}

// One dialog the run asked for. The answerer installed in init records it here instead of showing
// it.
struct ShownMessage {
    TMsgDlgType type;
    QString text;
};

// Clicks a button once, when the timer it watches comes due.
class StopWhenDue final : public QObject {
public:
    // Keeps the button without owning it. The button must outlive the time the filter is
    // installed.
    explicit StopWhenDue(QPushButton* button) : m_button(button) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the first timer event counts. presses keeps a later firing of the same timer from
        // clicking again before the filter is removed.
        if (event->type() == QEvent::Timer && presses == 0) {
            ++presses;
            m_button->click();
        }
        // The base class returns false, so the timer event is not swallowed and still reaches the
        // timer's receiver after the click.
        return QObject::eventFilter(watched, event);
    }
    // The test expects exactly 1. That proves the watched timer came due during the run and Stop
    // was pressed once.
    int presses = 0;

private:
    QPushButton* m_button;
};

} // namespace

// Drives TConversionRun end to end. initTestCase sets up the process-wide pieces once. init builds
// fresh widgets, downloader, converter and run for each test. Each test adds jobs to lvFiles, runs
// until runEnded, then inspects files, tags, process lines, messages and sounds.
class ConversionRunTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // HOME and XDG_CONFIG_HOME point into m_home before anything else is set up. As a result, the
    // temporary downloads that TemporaryFolder looks for are written inside the temporary
    // directory.
    void initTestCase() {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/.config")).toUtf8());
        // COM must be initialised before the libraries are registered and before any component
        // object is created; cleanupTestCase uninitialises it last.
        CoInitialize(nullptr);
        // Registers each of the three component libraries (true as second argument). Any result
        // other than S_OK stops the test case here.
        for (const char* library :
             {VARNELO_VIDRAKE_LIBRARY, VARNELO_KALVEX_LIBRARY, VARNELO_TAGRELLE_LIBRARY}) {
            QCOMPARE(CallRegistrationEntry(library, true), S_OK);
        }
        // Created once for all tests and reset in init before each one. Its ProxyAddress is what
        // every downloader and playlist object is pointed at.
        m_simulator = std::make_unique<testsupport::SiteSimulator>(VARNELO_RUN_SCENARIO);
        m_data = std::make_unique<TdmCommonData>();
        // The tests compare process lines and messages as exact English strings, so the
        // translation file must load.
        dmCommonData->siLangDispatcher1.SetFileName(TranslationFilePath());
        QVERIFY(dmCommonData->siLangDispatcher1.LoadAllFromFile());
        // Power requests are counted and refused by returning false. The previous sender is kept
        // in m_powerOff and restored in cleanupTestCase.
        m_powerOff = SetPowerRequestSender([this](const QDBusMessage&) {
            ++m_powerRequests;
            return false;
        });
        // Sound kinds are recorded instead of played. The tests read 0 as the success chime and 1
        // as the failure sound.
        m_soundPlayer = SetResultSoundPlayer([this](int kind) {
            m_sounds.append(kind);
            return true;
        });
    }

    // Puts back the saved hooks before releasing the shared data and the simulator. CoUninitialize
    // comes last, matching CoInitialize in initTestCase.
    void cleanupTestCase() {
        SetResultSoundPlayer(m_soundPlayer);
        SetPowerRequestSender(m_powerOff);
        m_data.reset();
        m_simulator.reset();
        CoUninitialize();
    }

    // Only the simulator is shared between tests, and it is reset here. The output folder, window,
    // timers, job list, downloader, converter and run are all rebuilt, so nothing carries over
    // from one test to the next.
    void init() {
        m_simulator->Reset();
        m_output = std::make_unique<QTemporaryDir>();
        m_main = std::make_unique<QWidget>();
        m_main->setWindowTitle(QStringLiteral("Sonvale 2.4.1"));
        // These widgets are children of m_main, so resetting m_main in cleanup deletes them. The
        // raw pointers are dangling after cleanup until init sets them again.
        lvFiles = new QTreeWidget(m_main.get());
        SetUpJobListView(lvFiles);
        // By default the output goes to this test's temporary directory. Input-check tests replace
        // the text to provoke each message.
        edOutputFolder = new QLineEdit(m_output->path(), m_main.get());
        acPaste = new QAction(m_main.get());
        acPasteAndDownload = new QAction(m_main.get());
        // The tests treat an active Timer1 as a conversion in progress. tmBatch's 50 ms interval
        // is the wait before the tagging step, which stopWhileTaggingEndsAtTheNextVideo
        // intercepts.
        Timer1 = new QTimer(m_main.get());
        Timer1->setInterval(1000);
        tmBatch = new QTimer(m_main.get());
        tmBatch->setInterval(50);
        frmProcess = new TfrmProcess(m_main.get());
        // All downloads go through the simulator's proxy. If SetProxy or the converter's Create
        // fails, the test stops in init.
        m_video = std::make_unique<TCHttpVideoDownload>();
        const Bstr proxy(QString::fromStdString(m_simulator->ProxyAddress()).toStdU16String());
        QCOMPARE(m_video->SetProxy(proxy.Get()), S_OK);
        m_converter = std::make_unique<TVideoConverter>();
        QCOMPARE(m_converter->Create(), S_OK);
        m_main->show();

        // Besides widgets, the controls hold callbacks that read the test's fields each time they
        // are called. A test can therefore change m_variant, m_format, m_extension, m_shutdown or
        // m_library after init and before RunToTheEnd.
        TRunControls controls;
        controls.window = m_main.get();
        controls.lvFiles = lvFiles;
        controls.edOutputFolder = edOutputFolder;
        controls.acPaste = acPaste;
        controls.acPasteAndDownload = acPasteAndDownload;
        controls.Timer1 = Timer1;
        controls.tmBatch = tmBatch;
        controls.frmProcess = frmProcess;
        controls.video = m_video.get();
        controls.converter = m_converter.get();
        controls.listCoverBusy = &m_listCoverBusy;
        controls.streamVariant = [this] { return m_variant; };
        controls.audioFormat = [this] { return m_format; };
        controls.presetExtension = [this] { return m_extension; };
        controls.makeSafeFileName = Cleaned;
        // A non-empty m_outputOverride is taken once; std::exchange clears it, so only the next
        // video uses it. List entries otherwise go into a subfolder named after the cleaned list
        // title, which is created first; an empty path is returned if that fails. For example,
        // list "Run & List", entry "Second: Song?", ".mp3" gives folder + "/Run & List/Second-
        // Song..mp3".
        controls.outputPath = [this](const QString& folder, const TDownloadingInfo& record) {
            if (!m_outputOverride.isEmpty()) {
                return std::exchange(m_outputOverride, QString());
            }
            QString target = folder;
            if (record.FromPlaylist) {
                target += QLatin1Char('/') + Cleaned(record.PlaylistTitle);
                if (!QDir().mkpath(target)) {
                    return QString();
                }
            }
            return target + QLatin1Char('/') + Cleaned(record.PageTitle) + m_extension;
        };
        controls.shutdownChecked = [this] { return m_shutdown; };
        controls.saveMainSettings = [this] { ++m_settingsSaved; };
        controls.libraryOptions = [this] { return m_library; };
        // The run is built before the fields below are reset. This works only because the
        // callbacks read those fields when they are called, not when they are created.
        m_run = std::make_unique<TConversionRun>(controls);

        m_variant = 4;
        m_format = {1, 192000, 48000, 2};
        m_extension = QStringLiteral(".mp3");
        m_shutdown = false;
        m_library = TLibraryOptions{};
        m_outputOverride.clear();
        m_settingsSaved = 0;
        m_powerRequests = 0;
        m_sounds.clear();
        m_messages.clear();
        // Confirmations are answered No and every other dialog OK. The offer made after failures
        // is therefore declined and the run ends with just that one message recorded.
        SetMessageDlgAnswerer([this](const TMessageDlgRequest& request) {
            m_messages.append({request.type, request.text});
            return request.type == TMsgDlgType::Confirmation ? mrNo : mrOk;
        });
    }

    // The hooks are cleared first. The run is released before the window whose widgets it points
    // to and before the downloader and converter it uses. The output directory goes last.
    void cleanup() {
        SetMessageDlgAnswerer({});
        SetFileSystemTypeLookup({});
        m_run.reset();
        m_main.reset();
        m_video.reset();
        m_converter.reset();
        m_output.reset();
    }

    // One single video plus a three-entry list whose middle entry is unmarked ("0") and has the
    // same video and title as the single. Three videos are converted, and the unmarked entry gets
    // no file in the list folder.
    void singleVideosAndAListBecomeTaggedFiles() {
        AddVideo(QStringLiteral("vidRunOne01"), QStringLiteral("First Song"));
        TDownloadingInfo& list = AddList(
            QStringLiteral("Run & List"),
            {QStringLiteral("vidRunTwo01"), QStringLiteral("vidRunOne01"), QStringLiteral("vidRunThree")},
            {QStringLiteral("Second: Song?"), QStringLiteral("First Song"), QStringLiteral("Third Song")},
            {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1")});
        // The list job gets its own playlist object, opened through the simulator's proxy. The
        // checks below expect the list's cover only on the entries and the list's Current to end
        // at 2.
        list.PlayList = std::make_unique<TCYoutubePlayList>();
        const Bstr proxy(QString::fromStdString(m_simulator->ProxyAddress()).toStdU16String());
        list.PlayList->SetProxy(proxy.Get());
        QCOMPARE(list.PlayList->Open("http://www.youtube.com/view_play_list?p=PLRUNLIST01"), S_OK);

        RunToTheEnd();

        // Only marked videos count: the single plus two marked entries.
        QCOMPARE(m_run->videoTotal, 3);
        QCOMPARE(m_run->failedCount, 0);
        const QString single = m_output->filePath(QStringLiteral("First Song.mp3"));
        const QString entry = m_output->filePath(QStringLiteral("Run & List/Second- Song..mp3"));
        QVERIFY(QFile::exists(single));
        QVERIFY(QFile::exists(entry));
        QVERIFY(QFile::exists(m_output->filePath(QStringLiteral("Run & List/Third Song.mp3"))));
        // The unmarked entry's title matches the single's, so this file must not exist in the list
        // folder.
        QVERIFY(!QFile::exists(m_output->filePath(QStringLiteral("Run & List/First Song.mp3"))));

        auto singleTags = ReadTags(single.toStdString());
        EXPECT_TAG(singleTags, "TIT2.text", "First Song");
        EXPECT_TAG(singleTags, "TRCK.text", "1");
        // The tests treat the APIC.0 picture as the video's thumbnail and APIC.3 as the list's
        // cover, as their own comments say.
        QVERIFY(singleTags.count("APIC.0.size")); // the video's thumbnail
        QVERIFY(!singleTags.count("APIC.3.size"));
        auto entryTags = ReadTags(entry.toStdString());
        EXPECT_TAG(entryTags, "TIT2.text", "Second- Song.");
        EXPECT_TAG(entryTags, "TALB.text", "Run & List");
        QVERIFY(!entryTags.count("APIC.0.size")); // this video has no thumbnail
        QVERIFY(entryTags.count("APIC.3.size"));  // the list's cover

        // Lines show the original titles, not the cleaned names. Entries are indented three spaces
        // under their list's line.
        QCOMPARE(Lines(), (QStringList{QStringLiteral("First Song"), QStringLiteral("Run & List"),
                                       QStringLiteral("   Second: Song?"), QStringLiteral("   Third Song")}));
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, QStringLiteral("All videos have been converted successfully."));
        QCOMPARE(m_sounds, QList<int>{0}); // the success chime
        QVERIFY(frmProcess->isVisible());
        QCOMPARE(frmProcess->windowTitle(), QStringLiteral("Conversion finished"));
        QVERIFY(acPaste->isEnabled() && acPasteAndDownload->isEnabled());
        QVERIFY(TemporaryDownloads().isEmpty());
        // Current is left at index 2, the list's last entry.
        QCOMPARE(list.Current, 2);
    }

    // The ".wav" extension and this format give a file that starts with "RIFF" and contains no
    // "ID3" anywhere in the rest.
    void theWavPresetWritesUntaggedWaveFiles() {
        m_format = {9, 0, 44100, 2};
        m_extension = QStringLiteral(".wav");
        AddVideo(QStringLiteral("vidRunThree"), QStringLiteral("Third Song"));
        RunToTheEnd();
        const QString wav = m_output->filePath(QStringLiteral("Third Song.wav"));
        QFile file(wav);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(4), QByteArray("RIFF"));
        QVERIFY(!file.readAll().contains("ID3"));
    }

    // The stream requests in the simulator's log start with format "34", asked for variant 4, and
    // end with "none". The video is still converted, and the fallback is not counted as a failure.
    void aVariantWithoutStreamFallsBackToTheDefault() {
        AddVideo(QStringLiteral("vidDefault1"), QStringLiteral("Only The Default"));
        RunToTheEnd();
        QVERIFY(QFile::exists(m_output->filePath(QStringLiteral("Only The Default.mp3"))));
        QStringList formats;
        for (const auto& request : m_simulator->RequestLog()) {
            if (request.kind == "stream") {
                formats << QString::fromStdString(request.format);
            }
        }
        QCOMPARE(formats.first(), QStringLiteral("34")); // variant 4 asked first
        QCOMPARE(formats.last(), QStringLiteral("none"));
        QCOMPARE(m_run->failedCount, 0);
    }

    // A removed video, a video without streams, the same stream-less video as a list entry, and
    // then a working single. Each failure adds a reason line after its title, and the run still
    // converts the last single.
    void failedVideosAreReportedAndTheRunGoesOn() {
        AddVideo(QStringLiteral("vidGone0001"), QStringLiteral("Removed Video"));
        AddVideo(QStringLiteral("vidNoStream"), QStringLiteral("No Streams At All"));
        AddList(QStringLiteral("A list"), {QStringLiteral("vidNoStream")}, {QStringLiteral("Broken entry")},
                {QStringLiteral("1")});
        AddVideo(QStringLiteral("vidRunOne01"), QStringLiteral("First Song"));
        RunToTheEnd();

        // The failed list entry counts as well, so three failures.
        QCOMPARE(m_run->failedCount, 3);
        QVERIFY(QFile::exists(m_output->filePath(QStringLiteral("First Song.mp3"))));
        QCOMPARE(
            Lines(),
            (QStringList{QStringLiteral("Removed Video"),
                         QStringLiteral("(This video has been removed by the user.)"),
                         QStringLiteral("No Streams At All"),
                         QStringLiteral("(No video that can be converted was found at this address.)"),
                         QStringLiteral("A list"), QStringLiteral("   Broken entry"),
                         QStringLiteral("   (No video that can be converted was found at this address.)"),
                         QStringLiteral("First Song")}));
        QCOMPARE(frmProcess->LineColour(0), Red);
        QCOMPARE(frmProcess->LineColour(1), Red);
        QCOMPARE(frmProcess->LineColour(5), Red);
        QCOMPARE(frmProcess->LineColour(6), Grey);
        QVERIFY(frmProcess->LineColour(7) != Red);
        // The failure offer, not the success message.
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].type, TMsgDlgType::Confirmation);
        QVERIFY(m_messages[0].text.startsWith(QStringLiteral("Not all videos could be converted.")));
        QCOMPARE(m_sounds, QList<int>{1}); // the failure sound
    }

    // Both the info and the watch request for the first video get a connection reset, so it fails
    // while being resolved. Its title line turns red with no reason line after it, and the next
    // video still converts.
    void aVideoThatCannotBeReachedWhileResolvingFailsWithoutReason() {
        m_simulator->SetFault("item=vidRunOne01&kind=info&reset=1");
        m_simulator->SetFault("item=vidRunOne01&kind=watch&reset=1");
        AddVideo(QStringLiteral("vidRunOne01"), QStringLiteral("First Song"));
        AddVideo(QStringLiteral("vidRunThree"), QStringLiteral("Third Song"));
        RunToTheEnd();
        QCOMPARE(Lines(), (QStringList{QStringLiteral("First Song"), QStringLiteral("Third Song")}));
        QCOMPARE(frmProcess->LineColour(0), Red);
        QCOMPARE(m_run->failedCount, 1);
    }

    // When the download cannot connect, the process window holds only this one line, no later
    // video is converted, and no download is left behind.
    void aDownloadThatCannotConnectEndsTheRunAtOnce() {
        // The probe of the stream passes; the download itself is refused.
        m_simulator->SetFault("item=vidRunOne01&kind=stream&drop_after=0");
        AddVideo(QStringLiteral("vidRunOne01"), QStringLiteral("First Song"));
        AddVideo(QStringLiteral("vidRunThree"), QStringLiteral("Third Song"));
        RunToTheEnd();
        QCOMPARE(Lines(),
                 QStringList{QStringLiteral("Cannot connect to the server. The process has been aborted.")});
        QCOMPARE(frmProcess->LineColour(0), Red);
        QVERIFY(!QFile::exists(m_output->filePath(QStringLiteral("Third Song.mp3"))));
        QVERIFY(TemporaryDownloads().isEmpty());
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].type, TMsgDlgType::Confirmation);
    }

    // The stream's body is plain text. The converter fails on it, this counts as one failed video,
    // and the run goes on to the next job.
    void aDownloadTheConverterCannotReadIsAFailedVideo() {
        m_simulator->SetFault("item=vidRunOne01&kind=stream&body=this+is+no+video");
        AddVideo(QStringLiteral("vidRunOne01"), QStringLiteral("First Song"));
        AddVideo(QStringLiteral("vidRunThree"), QStringLiteral("Third Song"));
        RunToTheEnd();
        QCOMPARE(Lines(), (QStringList{QStringLiteral("First Song"), QStringLiteral("Third Song")}));
        QCOMPARE(frmProcess->LineColour(0), Red);
        QCOMPARE(m_run->failedCount, 1);
        // The refused download must be deleted as well.
        QVERIFY(TemporaryDownloads().isEmpty()); // also the download the converter refused
    }

    void aConversionThatFailsMidwayIsAFailedVideo() {
        // The download is cut short under the running conversion, which then fails on the
        // missing rest and removes what it had written: that is how the converter tells.
        m_variant = 0; // MPEG-4, whose index points past the cut
        AddVideo(QStringLiteral("vidLongConv"), QStringLiteral("A Long Conversion"));
        AddVideo(QStringLiteral("vidRunThree"), QStringLiteral("Third Song"));
        // The poll lives on the stack until RunToTheEnd returns, so it keeps firing during the
        // run. It stops itself after cutting the download once.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [this, &poll] {
            if (Timer1->isActive() && !TemporaryDownloads().isEmpty()) {
                poll.stop();
                const QString download = TemporaryFolder() + QLatin1Char('/') + TemporaryDownloads().first();
                // QFile::resize truncates the download in place to a tenth of its current size.
                // For example, 8 MB shrinks to 800 KB while the converter is still reading it.
                QFile(download).resize(QFileInfo(download).size() / 10);
            }
        });
        // Polls every 20 ms, so the cut lands early enough in the conversion.
        poll.start(20);
        RunToTheEnd();
        QCOMPARE(Lines(), (QStringList{QStringLiteral("A Long Conversion"), QStringLiteral("Third Song")}));
        QCOMPARE(frmProcess->LineColour(0), Red);
        QCOMPARE(m_run->failedCount, 1);
        QVERIFY(!QFile::exists(m_output->filePath(QStringLiteral("A Long Conversion.mp3"))));
        QCOMPARE(m_messages.last().type, TMsgDlgType::Confirmation);
        QVERIFY(TemporaryDownloads().isEmpty());
    }

    // The override points the first video's output into a folder that does not exist. The
    // converter refuses to start, which ends the run with one line and one confirmation, and the
    // second video is never converted.
    void aConverterThatRefusesToStartEndsTheRunAtOnce() {
        m_outputOverride = m_output->filePath(QStringLiteral("no such folder/First Song.mp3"));
        AddVideo(QStringLiteral("vidRunOne01"), QStringLiteral("First Song"));
        AddVideo(QStringLiteral("vidRunThree"), QStringLiteral("Third Song"));
        RunToTheEnd();
        QCOMPARE(Lines(), QStringList{QStringLiteral("Converter error. The process has been aborted.")});
        QCOMPARE(frmProcess->LineColour(0), Red);
        QVERIFY(!QFile::exists(m_output->filePath(QStringLiteral("Third Song.mp3"))));
        QVERIFY(TemporaryDownloads().isEmpty()); // the download the converter never took
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].type, TMsgDlgType::Confirmation);
    }

    // The rate fault keeps the first download running; the check inside the single shot confirms
    // it is still under way at 1500 ms. Clicking Close then stops the run. The window hides, no
    // message appears, the download is deleted, no output file exists, stopRequested is cleared
    // again, and the title shows no percentage.
    void stopDuringTheDownloadClosesTheWindowAndDeletesTheDownload() {
        m_simulator->SetFault("item=vidRunOne01&kind=stream&rate=60000");
        AddVideo(QStringLiteral("vidRunOne01"), QStringLiteral("First Song"));
        AddVideo(QStringLiteral("vidRunThree"), QStringLiteral("Third Song"));
        // The single shot has frmProcess as its context, so it is dropped if the window is deleted
        // before it fires.
        QTimer::singleShot(1500, frmProcess, [this] {
            QVERIFY(!TemporaryDownloads().isEmpty()); // the download is under way
            frmProcess->btnClose->click();
        });
        RunToTheEnd();
        QVERIFY(!frmProcess->isVisible());
        QVERIFY(m_main->isEnabled());
        QVERIFY(m_messages.isEmpty());
        QVERIFY(TemporaryDownloads().isEmpty());
        QVERIFY(QDir(m_output->path()).entryList(QDir::Files).isEmpty());
        QVERIFY(acPaste->isEnabled());
        QVERIFY(!m_run->stopRequested);
        QCOMPARE(ShownTitle(m_main.get()), QStringLiteral("Sonvale 2.4.1")); // no percentage left
    }

    // Closing the window while Timer1 is active stops the conversion. No message is shown, the
    // download is removed and Timer1 stops. The partly written output file is left in place.
    void stopDuringTheConversionLeavesThePartialFile() {
        AddVideo(QStringLiteral("vidLongConv"), QStringLiteral("A Long Conversion"));
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [this] {
            if (Timer1->isActive()) {
                frmProcess->close(); // the close box acts as Stop
            }
        });
        poll.start(50);
        RunToTheEnd();
        QVERIFY(!frmProcess->isVisible());
        QVERIFY(m_messages.isEmpty());
        QVERIFY(TemporaryDownloads().isEmpty());
        QVERIFY(!Timer1->isActive());
        QVERIFY(QFile::exists(m_output->filePath(QStringLiteral("A Long Conversion.mp3"))));
    }

    void stopWhileTaggingEndsAtTheNextVideo() {
        AddVideo(QStringLiteral("vidRunOne01"), QStringLiteral("First Song"));
        AddVideo(QStringLiteral("vidRunThree"), QStringLiteral("Third Song"));
        // Stop is pressed the moment the tagging step of the first video comes due: seen by a
        // filter on the step's timer, so that no poll can miss the 50 ms it waits.
        StopWhenDue stop(frmProcess->btnClose);
        // Installed before the run starts and removed after it ends, while stop is still alive on
        // this stack frame.
        tmBatch->installEventFilter(&stop);
        RunToTheEnd();
        tmBatch->removeEventFilter(&stop);
        // Exactly one press shows that tmBatch came due during the run. The first file exists and
        // the second does not, so the run ended before the next video.
        QCOMPARE(stop.presses, 1);
        QVERIFY(!frmProcess->isVisible());
        QVERIFY(QFile::exists(m_output->filePath(QStringLiteral("First Song.mp3"))));
        QVERIFY(!QFile::exists(m_output->filePath(QStringLiteral("Third Song.mp3"))));
        QVERIFY(TemporaryDownloads().isEmpty());
        QVERIFY(m_messages.isEmpty());
    }

    // Records every value the bar takes during two videos.
    void progressFillsEachVideosShareInTwoHalves() {
        AddVideo(QStringLiteral("vidRunOne01"), QStringLiteral("First Song"));
        AddVideo(QStringLiteral("vidRunThree"), QStringLiteral("Third Song"));
        QList<int> positions;
        connect(frmProcess->pbProgress, &QProgressBar::valueChanged, this,
                [&](int value) { positions << value; });
        RunToTheEnd();
        QVERIFY(!positions.isEmpty());
        // Rises to 50 with the first video, to 100 with the second, and is set back to 0 at the end.
        QVERIFY(positions.contains(50));
        QVERIFY(positions.contains(100));
        QCOMPARE(positions.last(), 0);
        // The bar only has to rise steadily up to the first 50, the first video's full share.
        // After that it may drop when the second video starts its share.
        const int atHalf = positions.indexOf(50);
        for (int i = 1; i <= atHalf; ++i) {
            QVERIFY2(positions[i] >= positions[i - 1], "the bar never goes back during a run");
        }
    }

    // With shutdown checked and no failure, settings are saved once and one power request is sent.
    void aRunWithoutFailuresSwitchesOffWhenAskedAndTheSystemAgrees() {
        m_shutdown = true;
        AddVideo(QStringLiteral("vidRunThree"), QStringLiteral("Third Song"));
        RunToTheEnd();
        QCOMPARE(m_settingsSaved, 1);
        QCOMPARE(m_powerRequests, 1);
        // Here the system refuses, so the run ends as usual instead of a silent exit.
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, QStringLiteral("All videos have been converted successfully."));
    }

    // Four rows, each expecting one exact message and no run. With withJob false, the only job is
    // a list whose single entry is unmarked, which counts as nothing to convert.
    void nothingToConvertOrABadFolderStartsNoRun_data() {
        QTest::addColumn<bool>("withJob");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("cdRom");
        QTest::addColumn<QString>("message");
        QTest::newRow("no job")
            << false << "" << false
            << "There is nothing to convert. Please paste the address of a YouTube video first.";
        QTest::newRow("no folder") << true << "" << false << "Please choose an output folder.";
        QTest::newRow("CD-ROM")
            << true << "disc" << true
            << "The output folder is on a CD-ROM drive. Please choose another output folder.";
        QTest::newRow("cannot be created")
            << true << "file/sub" << false
            << "The output folder cannot be created. Please choose another output folder.";
    }
    void nothingToConvertOrABadFolderStartsNoRun() {
        QFETCH(bool, withJob);
        QFETCH(QString, folder);
        QFETCH(bool, cdRom);
        QFETCH(QString, message);
        if (withJob) {
            AddVideo(QStringLiteral("vidRunOne01"), QStringLiteral("First Song"));
            // Only unmarked entries count for nothing.
        } else {
            AddList(QStringLiteral("Unmarked"), {QStringLiteral("vidRunOne01")}, {QStringLiteral("x")},
                    {QStringLiteral("0")});
        }
        // A plain file named "file" in the output directory, so the "file/sub" row's folder cannot
        // be created.
        QFile(m_output->filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly);
        // An empty folder cell leaves the field empty. Otherwise the cell is made into a path
        // under the temporary directory.
        edOutputFolder->setText(folder.isEmpty() ? QString() : m_output->filePath(folder));
        // The "no job" row gets a valid folder, so only the missing job can cause its message.
        if (!withJob) {
            edOutputFolder->setText(m_output->path());
        }
        if (cdRom) {
            // Every path reports the "iso9660" file system, which the run treats as a CD-ROM
            // drive. cleanup clears the lookup.
            SetFileSystemTypeLookup([](const QString&) { return QStringLiteral("iso9660"); });
        }
        // Called directly instead of through RunToTheEnd: with bad input no run starts, so there
        // is no runEnded to wait for.
        m_run->StartRun();
        QVERIFY(!m_run->Active());
        QVERIFY(!frmProcess->isVisible());
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, message);
    }

    void aMissingOutputFolderIsCreatedFirst() {
        // Two levels that do not exist yet. The run has to create both before writing the file.
        const QString folder = m_output->filePath(QStringLiteral("new/deeper"));
        edOutputFolder->setText(folder);
        AddVideo(QStringLiteral("vidRunOne01"), QStringLiteral("First Song"));
        RunToTheEnd();
        QVERIFY(QFile::exists(folder + QStringLiteral("/First Song.mp3")));
    }

    // A single plus a list of four entries with the second left out. The single's track is "1".
    // The three marked entries count among themselves: 1/3, 2/3, 3/3. Every file lacks TCON and
    // has 255 in the ID3v1 genre byte. There is no replay gain, because evenLoudness is off in a
    // default TLibraryOptions.
    void listEntriesAreNumberedAsSelectedAndNoFileGetsAGenreNobodyChose() {
        AddVideo(QStringLiteral("vidRunThree"), QStringLiteral("Third Song"));
        AddList(QStringLiteral("Numbered"),
                {QStringLiteral("vidRunOne01"), QStringLiteral("vidDefault1"), QStringLiteral("vidRunTwo01"),
                 QStringLiteral("vidRunThree")},
                {QStringLiteral("One"), QStringLiteral("Left out"), QStringLiteral("Two"),
                 QStringLiteral("Three")},
                {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1")});
        RunToTheEnd();
        QCOMPARE(m_run->failedCount, 0);
        const QStringList files{m_output->filePath(QStringLiteral("Third Song.mp3")),
                                m_output->filePath(QStringLiteral("Numbered/One.mp3")),
                                m_output->filePath(QStringLiteral("Numbered/Two.mp3")),
                                m_output->filePath(QStringLiteral("Numbered/Three.mp3"))};
        const QStringList tracks{QStringLiteral("1"), QStringLiteral("1/3"), QStringLiteral("2/3"),
                                 QStringLiteral("3/3")};
        for (int i = 0; i < files.size(); ++i) {
            auto tags = ReadTags(files[i].toStdString());
            QVERIFY2(!tags.empty(), qPrintable(files[i]));
            QCOMPARE(QString::fromStdString(tags["TRCK.text"]), tracks[i]);
            QVERIFY2(!tags.count("TCON.text"), qPrintable(files[i]));
            QCOMPARE(QString::fromStdString(tags["v1.genre.byte"]), QStringLiteral("255"));
            QVERIFY(!tags.count("TXXX.REPLAYGAIN_TRACK_GAIN.text")); // "even loudness" is off
        }
    }

    void artistAndTitleComeApartOnlyWhileTheOptionIsOn_data() {
        QTest::addColumn<bool>("split");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    // The single's en dash and the entry's spaced hyphen are split only while splitArtist is on.
    // "Intro - Part 1 - Live" has two separators and stays whole in both rows. The hand-edited
    // record keeps its chosen artist and its whole title in both rows.
    void artistAndTitleComeApartOnlyWhileTheOptionIsOn() {
        QFETCH(bool, split);
        m_library.splitArtist = split;
        TDownloadingInfo& single =
            AddVideo(QStringLiteral("vidRunThree"), QStringLiteral("The Band – Third Song"));
        AddList(QStringLiteral("Mixed"), {QStringLiteral("vidRunOne01"), QStringLiteral("vidRunTwo01")},
                {QStringLiteral("Some Band - First Song (Live)"), QStringLiteral("Intro - Part 1 - Live")},
                {QStringLiteral("1"), QStringLiteral("1")});
        TDownloadingInfo& edited = AddVideo(QStringLiteral("vidDefault1"), QStringLiteral("Typed - By Hand"));
        edited.Artist = QStringLiteral("Chosen Artist"); // as if set in the tag dialog
        RunToTheEnd();
        QCOMPARE(m_run->failedCount, 0);

        // The names follow the pattern, whole titles as before.
        auto singleTags =
            ReadTags(m_output->filePath(QStringLiteral("The Band – Third Song.mp3")).toStdString());
        auto entryTags = ReadTags(
            m_output->filePath(QStringLiteral("Mixed/Some Band - First Song (Live).mp3")).toStdString());
        auto wholeTags =
            ReadTags(m_output->filePath(QStringLiteral("Mixed/Intro - Part 1 - Live.mp3")).toStdString());
        auto editedTags = ReadTags(m_output->filePath(QStringLiteral("Typed - By Hand.mp3")).toStdString());
        if (split) {
            EXPECT_TAG(singleTags, "TPE1.text", "The Band");
            EXPECT_TAG(singleTags, "TIT2.text", "Third Song");
            EXPECT_TAG(entryTags, "TPE1.text", "Some Band");
            EXPECT_TAG(entryTags, "TIT2.text", "First Song (Live)");
            // Splitting writes the artist back into the job's record.
            QCOMPARE(single.Artist, QStringLiteral("The Band")); // the tag dialog shows it from now on
        } else {
            QVERIFY(!singleTags.count("TPE1.text"));
            // The en dash is spelled as its UTF-8 bytes, because EXPECT_TAG reads the expected
            // value as UTF-8.
            EXPECT_TAG(singleTags, "TIT2.text", "The Band \xE2\x80\x93 Third Song");
            QVERIFY(!entryTags.count("TPE1.text"));
        }
        QVERIFY(!wholeTags.count("TPE1.text"));
        EXPECT_TAG(wholeTags, "TIT2.text", "Intro - Part 1 - Live");
        EXPECT_TAG(editedTags, "TPE1.text", "Chosen Artist");
        EXPECT_TAG(editedTags, "TIT2.text", "Typed - By Hand");
    }

    void aSecondRunWithSkipOnDownloadsNothingAndNamesTheSkippedFiles() {
        // Removing the record first means conversions from earlier tests cannot cause skips in the
        // first run here.
        QFile::remove(TConvertedFiles::DefaultPath());
        m_library.skipConverted = true;
        AddVideo(QStringLiteral("vidRunOne01"), QStringLiteral("First Song"));
        AddList(QStringLiteral("Run & List"), {QStringLiteral("vidRunTwo01"), QStringLiteral("vidRunThree")},
                {QStringLiteral("Second: Song?"), QStringLiteral("Third Song")},
                {QStringLiteral("1"), QStringLiteral("1")});
        RunToTheEnd();
        QCOMPARE(m_run->failedCount, 0);
        const QString first = m_output->filePath(QStringLiteral("First Song.mp3"));
        const QString second = m_output->filePath(QStringLiteral("Run & List/Second- Song..mp3"));
        const QString third = m_output->filePath(QStringLiteral("Run & List/Third Song.mp3"));
        const QByteArray firstBytes = [&] {
            QFile file(first);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();

        // The second run uses the same jobs with skip on. It must send no stream request, must
        // report success, and must list each skipped path in a grey line under its job.
        m_simulator->ClearLog();
        m_messages.clear();
        RunToTheEnd();
        for (const auto& request : m_simulator->RequestLog()) {
            QVERIFY2(request.kind != "stream", request.url.c_str());
        }
        QCOMPARE(m_run->failedCount, 0);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, QStringLiteral("All videos have been converted successfully."));
        const QString skipped = QStringLiteral("Already converted, skipped:");
        QCOMPARE(
            Lines(),
            (QStringList{QStringLiteral("First Song"), QStringLiteral("(%1 %2)").arg(skipped, first),
                         QStringLiteral("Run & List"), QStringLiteral("   Second: Song?"),
                         QStringLiteral("   (%1 %2)").arg(skipped, second), QStringLiteral("   Third Song"),
                         QStringLiteral("   (%1 %2)").arg(skipped, third)}));
        for (int line : {0, 1, 3, 4, 5, 6}) {
            QCOMPARE(frmProcess->LineColour(line), Grey);
        }
        // Only "First Song.mp3" sits at the top level; the list's files are in their subfolder.
        // The file's bytes must match the first run's exactly.
        QVERIFY(QDir(m_output->path()).entryList(QDir::Files).size() == 1); // nothing new
        QFile kept(first);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), firstBytes);

        // A file that was moved away is converted again; the others are still skipped.
        QVERIFY(QFile::rename(third, m_output->filePath(QStringLiteral("moved.mp3"))));
        m_simulator->ClearLog();
        RunToTheEnd();
        QStringList streamed;
        for (const auto& request : m_simulator->RequestLog()) {
            if (request.kind == "stream") {
                streamed << QString::fromStdString(request.item);
            }
        }
        // One video can show up in several stream requests, for example a probe and the download.
        // Duplicates are removed so the check is only about which videos were streamed.
        streamed.removeDuplicates();
        QCOMPARE(streamed, QStringList{QStringLiteral("vidRunThree")});
        QVERIFY(QFile::exists(third));
    }

    // The first run keeps a record even with skip off. The record is then overwritten with 4096
    // 'x' bytes, and its "-wal" and "-shm" side files are deleted, so only the damaged bytes
    // remain at the path.
    void aDamagedRecordIsAFreshStartNotAFailedRun() {
        AddVideo(QStringLiteral("vidRunOne01"), QStringLiteral("First Song"));
        RunToTheEnd(); // skip is off, and the record is kept all the same
        const QString path = TConvertedFiles::DefaultPath();
        QFile record(path);
        QVERIFY(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
        record.write(QByteArray(4096, 'x'));
        record.close();
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));

        m_library.skipConverted = true;
        m_messages.clear();
        m_simulator->ClearLog();
        // With skip on, the damaged record must not fail the run. Streams are requested again, the
        // success message appears, and exactly one "<name>.damaged-*" file is left beside the
        // record.
        RunToTheEnd();
        QCOMPARE(m_run->failedCount, 0);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, QStringLiteral("All videos have been converted successfully."));
        QVERIFY(StreamRequested()); // nothing was known any more
        QCOMPARE(QFileInfo(path)
                     .dir()
                     .entryList({QFileInfo(path).fileName() + QStringLiteral(".damaged-*")})
                     .size(),
                 1);

        // The fresh record works: the next run skips.
        m_simulator->ClearLog();
        RunToTheEnd();
        QVERIFY(!StreamRequested());
    }

    // Two tones, the second 12 dB quieter according to the test's comment. The track gains must
    // differ by 12 dB within 0.5 dB. The loud peak must lie in (0.05, 1.0] and the quiet peak must
    // be below it.
    void evenLoudnessGivesGainsThatDifferByTheLevelDifference() {
        m_library.evenLoudness = true;
        AddVideo(QStringLiteral("vidLoudTone"), QStringLiteral("Loud Tone"));
        AddVideo(QStringLiteral("vidQuietTon"), QStringLiteral("Quiet Tone"));
        RunToTheEnd();
        QCOMPARE(m_run->failedCount, 0);
        double gains[2] = {};
        double peaks[2] = {};
        int i = 0;
        for (const char* name : {"Loud Tone.mp3", "Quiet Tone.mp3"}) {
            auto tags = ReadTags(m_output->filePath(QString::fromLatin1(name)).toStdString());
            const QString gain = QString::fromStdString(tags["TXXX.REPLAYGAIN_TRACK_GAIN.text"]);
            QVERIFY2(gain.endsWith(QStringLiteral(" dB")), qPrintable(gain));
            bool ok = false;
            // chopped(3) removes the " dB" suffix. For example, "-3.20 dB" gives -3.20.
            gains[i] = gain.chopped(3).toDouble(&ok);
            QVERIFY(ok);
            peaks[i] = QString::fromStdString(tags["TXXX.REPLAYGAIN_TRACK_PEAK.text"]).toDouble(&ok);
            QVERIFY(ok);
            // name is a const char*, so it is wrapped in QByteArray to compare text rather than
            // pointers.
            EXPECT_TAG(tags, "TIT2.text", name == QByteArray("Loud Tone.mp3") ? "Loud Tone" : "Quiet Tone");
            ++i;
        }
        // The quiet stream is 12 dB down, so it needs 12 dB more gain.
        QVERIFY2(std::abs(gains[1] - gains[0] - 12.0) <= 0.5,
                 qPrintable(QStringLiteral("%1 and %2").arg(gains[0]).arg(gains[1])));
        QVERIFY(peaks[0] > 0.05 && peaks[0] <= 1.0);
        QVERIFY(peaks[1] < peaks[0]);

        // WAV results carry no tags, with the option on as well.
        m_format = {9, 0, 44100, 2};
        m_extension = QStringLiteral(".wav");
        // The two jobs are still in lvFiles, so this second run converts them again, now as WAV.
        RunToTheEnd();
        for (const char* name : {"Loud Tone.wav", "Quiet Tone.wav"}) {
            QFile file(m_output->filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.read(4), QByteArray("RIFF"));
            QVERIFY(!file.readAll().contains("ID3"));
        }
    }

private:
    // operator[] inserts an empty string for a missing key, so a missing tag compares as empty. A
    // failing QCOMPARE returns only from this helper; the failure is still recorded, but the
    // calling test goes on.
    static void EXPECT_TAG(std::map<std::string, std::string>& tags, const char* key, const char* value) {
        QCOMPARE(QString::fromStdString(tags[key]), QString::fromUtf8(value));
    }

    TDownloadingInfo& AddJob(std::unique_ptr<TDownloadingInfo> record) {
        // The reference is taken before the record is moved into the row. It stays valid while the
        // row holds the record, and the row is deleted with lvFiles in cleanup.
        TDownloadingInfo& added = *record;
        auto* row = new TJobItem();
        lvFiles->addTopLevelItem(row);
        row->Attach(std::move(record));
        return added;
    }
    TDownloadingInfo& AddVideo(const QString& id, const QString& title) {
        // PageTitle keeps the title as shown in the window; Title gets the cleaned name.
        auto record = std::make_unique<TDownloadingInfo>();
        record->Url = Watch + id;
        record->PageTitle = title;
        record->Title = Cleaned(title);
        return AddJob(std::move(record));
    }
    TDownloadingInfo& AddList(const QString& title, const QStringList& ids, const QStringList& titles,
                              const QStringList& checks) {
        // ids, titles and checks are parallel lists. A check of "1" marks the entry and "0" leaves
        // it out. Every entry gets a 4-second duration, and every list uses the same list address.
        auto record = std::make_unique<TDownloadingInfo>();
        record->IsPlaylist = true;
        record->PageTitle = title;
        record->Url = QStringLiteral("http://www.youtube.com/view_play_list?p=PLRUNLIST01");
        record->EntryCount = static_cast<std::int32_t>(ids.size());
        for (const QString& id : ids) {
            record->EntryUrls << Watch + id;
            record->EntryDurations << QStringLiteral("00:00:04");
            record->EntrySeconds << QStringLiteral("4");
        }
        record->EntryTitles = titles;
        record->EntryChecks = checks;
        return AddJob(std::move(record));
    }

    void RunToTheEnd() {
        // The spy is created before StartRun, so a runEnded emitted during StartRun itself is not
        // missed. Otherwise the wait lasts up to 240 s. A failing QVERIFY here returns only from
        // this helper.
        QSignalSpy ended(m_run.get(), &TConversionRun::runEnded);
        m_run->StartRun();
        if (ended.isEmpty()) {
            QVERIFY(ended.wait(240000));
        }
        QVERIFY(!m_run->Active());
    }

    // True if any stream request was logged since the last ClearLog or simulator reset.
    bool StreamRequested() const {
        for (const auto& request : m_simulator->RequestLog()) {
            if (request.kind == "stream") {
                return true;
            }
        }
        return false;
    }

    /// The lines of the process window, whole: a line too long for its column is shown cut
    /// short and keeps its whole text as tool tip.
    QStringList Lines() const {
        QStringList lines;
        for (int i = 0; i < frmProcess->lvProcess->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* line = frmProcess->lvProcess->topLevelItem(i);
            lines << (line->toolTip(0).isEmpty() ? line->text(0) : line->toolTip(0));
        }
        return lines;
    }

    // Must match the folder where the run keeps its temporary downloads under the home set in
    // initTestCase. Several tests check that this folder is empty after a run.
    QString TemporaryFolder() const { return m_home.path() + QStringLiteral("/Documents/Varnelo/Temp"); }
    QStringList TemporaryDownloads() const { return QDir(TemporaryFolder()).entryList(QDir::Files); }

    QTemporaryDir m_home;
    TemporaryRegistry m_registry;
    std::unique_ptr<testsupport::SiteSimulator> m_simulator;
    std::unique_ptr<TdmCommonData> m_data;
    // The hooks in place before initTestCase, put back in cleanupTestCase.
    TPowerRequestSender m_powerOff;
    int m_powerRequests = 0;
    TResultSoundPlayer m_soundPlayer;
    QList<int> m_sounds; // the result sounds the run asked for

    std::unique_ptr<QTemporaryDir> m_output;
    std::unique_ptr<QWidget> m_main;
    QTreeWidget* lvFiles = nullptr;
    QLineEdit* edOutputFolder = nullptr;
    QAction* acPaste = nullptr;
    QAction* acPasteAndDownload = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* tmBatch = nullptr;
    TfrmProcess* frmProcess = nullptr;
    std::unique_ptr<TCHttpVideoDownload> m_video;
    std::unique_ptr<TVideoConverter> m_converter;
    std::unique_ptr<TConversionRun> m_run;
    // Handed to the run as listCoverBusy and never changed by the tests.
    bool m_listCoverBusy = false;

    // These defaults are set again in init before each test.
    std::int32_t m_variant = 4;
    TAudioFormat m_format;
    QString m_extension;
    QString m_outputOverride; ///< the output path of the next video, instead of the naming
    bool m_shutdown = false;
    TLibraryOptions m_library;
    int m_settingsSaved = 0;
    QList<ShownMessage> m_messages;
};

VARNELO_QT_TEST(ConversionRunTest)
#include "conversionrun_test.moc"
