// Times the conversion run offscreen against the site simulator: "progress" compares the
// video object's Save with the run's progress handling against Save alone and measures how
// late the event loop gets; "run" times a whole run of a playlist's videos and the part of it
// the converter poll waits. run_progress_benchmark.sh and run_benchmark.sh drive it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include "frontend/conversion/conversionrun.h"
#include "frontend/conversion/frmprocess.h"
#include "frontend/i18n/commondata.h"
#include "frontend/i18n/messagedlg.h"
#include "frontend/jobs/downloadinginfo.h"
#include "frontend/jobs/jobitem.h"
#include "packages/wrappers/converterclient.h"
#include "packages/wrappers/vidrakewrappers.h"
#include "platform/com/runtime.h"
#include "platform/text/text.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Each character is swapped in place, so the length never changes: "/\|*<>" become '_', '?' and
// ',' become '.', ':' becomes '-' and '"' becomes an apostrophe. For example "A:B/c?" becomes
// "A-B_c.". The run uses it for file names, and the output path hook below uses it for the folder
// and the file name.
QString SafeName(const QString& text) {
    QString name = text;
    for (QChar& c : name) {
        if (QStringLiteral("/\\|*<>").contains(c))
            c = QLatin1Char('_');
        else if (c == QLatin1Char('?') || c == QLatin1Char(','))
            c = QLatin1Char('.');
        else if (c == QLatin1Char(':'))
            c = QLatin1Char('-');
        else if (c == QLatin1Char('"'))
            c = QLatin1Char('\'');
    }
    return name;
}

/// The main window's part of a run: job list, folder, actions, timers, process window.
struct RunWindow {
    // Every widget and timer is parented to main, so it is destroyed with main. All of them must
    // exist before TRunControls is filled, because it takes their raw pointers, and the run is
    // built last from those controls.
    explicit RunWindow(const QString& proxy, const QString& folder) {
        main.setWindowTitle(QStringLiteral("Sonvale"));
        lvFiles = new QTreeWidget(&main);
        SetUpJobListView(lvFiles);
        edOutputFolder = new QLineEdit(folder, &main);
        acPaste = new QAction(&main);
        acPasteAndDownload = new QAction(&main);
        Timer1 = new QTimer(&main);
        Timer1->setInterval(1000);
        tmBatch = new QTimer(&main);
        tmBatch->setInterval(50);
        frmProcess = new TfrmProcess(&main);
        const Bstr proxyName(proxy.toStdU16String());
        video.SetProxy(proxyName.Get());
        converter.Create();
        main.show();

        TRunControls controls;
        controls.window = &main;
        controls.lvFiles = lvFiles;
        controls.edOutputFolder = edOutputFolder;
        controls.acPaste = acPaste;
        controls.acPasteAndDownload = acPasteAndDownload;
        controls.Timer1 = Timer1;
        controls.tmBatch = tmBatch;
        controls.frmProcess = frmProcess;
        controls.video = &video;
        controls.converter = &converter;
        controls.listCoverBusy = &listCoverBusy;
        // Fixed answers stand in for the settings a user would pick, so every round converts with
        // the same format and extension.
        controls.streamVariant = [] { return 4; };
        controls.audioFormat = [] { return TAudioFormat{1, 192000, 48000, 2}; };
        controls.presetExtension = [] { return QStringLiteral(".mp3"); };
        controls.makeSafeFileName = SafeName;
        // A playlist record gets a subfolder named after its playlist, created on demand. For
        // example folder "/w/out", playlist "A:B" and page "x?" give "/w/out/A-B/x..mp3". Other
        // records go straight into the folder.
        controls.outputPath = [](const QString& folder, const TDownloadingInfo& record) {
            QString target = folder;
            if (record.FromPlaylist) {
                target += QLatin1Char('/') + SafeName(record.PlaylistTitle);
                QDir().mkpath(target);
            }
            return target + QLatin1Char('/') + SafeName(record.PageTitle) + QStringLiteral(".mp3");
        };
        // The shutdown hook always answers false and the settings hook does nothing, so neither
        // reads or writes stored state.
        controls.shutdownChecked = [] { return false; };
        controls.saveMainSettings = [] {};
        run = std::make_unique<TConversionRun>(controls);
    }

    // The tree takes ownership of the row, and the row takes ownership of the record.
    void Add(std::unique_ptr<TDownloadingInfo> record) {
        auto* row = new TJobItem();
        lvFiles->addTopLevelItem(row);
        row->Attach(std::move(record));
    }

    /// Runs until the end; returns when the process window shows the finished state.
    void RunToTheEnd() {
        // The connection is made before StartRun so that no runEnded can be missed. If the run
        // already ended inside StartRun, a quit would come before exec and do nothing, so exec is
        // skipped when the run is no longer active.
        QEventLoop loop;
        QObject::connect(run.get(), &TConversionRun::runEnded, &loop, &QEventLoop::quit);
        run->StartRun();
        if (run->Active())
            loop.exec();
    }

    QWidget main;
    QTreeWidget* lvFiles;
    QLineEdit* edOutputFolder;
    QAction* acPaste;
    QAction* acPasteAndDownload;
    QTimer* Timer1;
    QTimer* tmBatch;
    TfrmProcess* frmProcess;
    TCHttpVideoDownload video;
    TVideoConverter converter;
    bool listCoverBusy = false;
    // It is declared last, so it is destroyed first, before the video, converter and listCoverBusy
    // that its controls point to.
    std::unique_ptr<TConversionRun> run;
};

std::string Ansi(const QString& text) {
    return WideToNarrow(text.toStdU16String(), CP_ACP);
}

/// Save alone, as a program without windows calls it.
double PlainSave(const QString& proxy, const QString& page, const QString& file) {
    TCHttpVideoDownload video;
    const Bstr proxyName(proxy.toStdU16String());
    video.SetProxy(proxyName.Get());
    // The variants the run tries, in its order.
    HRESULT opened = VD_E_NOSTREAM;
    for (const LONG variant : {4, 2, 0}) {
        video.put_videoFileCurrent(variant);
        opened = video.Open(Ansi(page).c_str());
        // For example, if variant 4 reports VD_E_NOSTREAM and 2 opens, Save uses 2. Any other
        // failure stops the search and yields -1 below.
        if (opened != VD_E_NOSTREAM)
            break;
    }
    if (opened != S_OK)
        return -1;
    const auto start = Clock::now();
    const HRESULT saved = video.Save(Ansi(file).c_str());
    const double seconds = Seconds(start, Clock::now());
    return saved == S_OK ? seconds : -1;
}

// The figures of one DownloadInRun, which ProgressBenchmark folds into its medians and its
// lateness list.
struct RunDownload {
    double seconds = -1;
    // Counts only progress calls with a positive byte count.
    long events = 0;
    double handlerSeconds = 0;    ///< inside the run's progress handler, in all
    double handlerWorst = 0;      ///< the longest single call
    std::vector<double> lateness; ///< of a 5 ms timer while the download ran, in ms
};

/// One download inside a run: from its first to its last progress event; the conversion
/// that follows is stopped as soon as it starts.
RunDownload DownloadInRun(const QString& proxy, const QString& page, const QString& work) {
    RunWindow window(proxy, work + QStringLiteral("/out"));
    auto record = std::make_unique<TDownloadingInfo>();
    record->Url = page;
    record->PageTitle = QStringLiteral("Long stream");
    window.Add(std::move(record));

    RunDownload result;
    Clock::time_point first{};
    Clock::time_point last{};
    // This wraps the run's own progress handler so that its time can be measured. The handler
    // still gets every call, including those with no bytes, and handlerSeconds includes them. Only
    // positive byte counts move first and last.
    window.video.OnProgress = [&](TCHttpVideoDownload*, LONG bytes, std::int16_t* cancel) {
        if (bytes > 0) {
            if (result.events++ == 0)
                first = Clock::now();
            last = Clock::now();
        }
        const auto before = Clock::now();
        window.run->CHttpVideoDownload1Progress(bytes, cancel);
        const double spent = Seconds(before, Clock::now());
        result.handlerSeconds += spent;
        result.handlerWorst = std::max(result.handlerWorst, spent);
    };
    // Each tick records how much later than 5 ms it came, clipped at 0. For example a gap of 12.3
    // ms adds 7.3. Ticks count only once the download has sent bytes and before Timer1 starts, so
    // idle time and the conversion phase are left out. The clock restarts on every tick, so the
    // first counted gap starts at a real tick.
    QElapsedTimer sinceTick;
    QTimer ticker;
    // A precise timer keeps Qt from shifting the 5 ms ticks to its coarse slack, which would show
    // up as lateness.
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (sinceTick.isValid() && result.events > 0 && !window.Timer1->isActive())
            result.lateness.push_back(std::max(0.0, sinceTick.nsecsElapsed() / 1e6 - 5.0));
        sinceTick.start();
    });
    ticker.start(5);
    QTimer stopper;
    // Polls every 20 ms and takes an active Timer1 as the sign that the download is over and the
    // conversion has begun.
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (window.Timer1->isActive())
            window.frmProcess->close();
    });
    stopper.start(20);
    window.RunToTheEnd();
    // This spans the first to the last progress event, not the whole Save. If no event came, both
    // are default time points and the result is 0.
    result.seconds = Seconds(first, last);
    return result;
}

// Takes a copy, so the caller's order is kept. For an even count it takes the upper middle:
// {3,1,2,4} sorts to {1,2,3,4} and gives index 2, which is 3. An empty list gives 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The first failed download ends it with 1. Otherwise it prints medians of Save alone and inside
// the run, the handler's cost, and the event loop's lateness over all rounds pooled, and returns
// 0.
int ProgressBenchmark(const QString& proxy, const QString& page, const QString& work, int rounds) {
    std::vector<double> plain;
    std::vector<double> withRun;
    std::vector<double> lateness;
    long events = 0;
    std::vector<double> handler;
    double handlerWorst = 0;
    // Alternating rounds, so that the load of the machine falls on both alike.
    for (int round = 0; round < rounds; ++round) {
        const double alone = PlainSave(proxy, page, work + QStringLiteral("/plain.mp4"));
        // Removing the file each round means every plain Save writes a new file.
        QFile::remove(work + QStringLiteral("/plain.mp4"));
        RunDownload inRun = DownloadInRun(proxy, page, work);
        if (alone < 0 || inRun.seconds < 0) {
            std::fprintf(stderr, "a download failed\n");
            return 1;
        }
        plain.push_back(alone);
        withRun.push_back(inRun.seconds);
        lateness.insert(lateness.end(), inRun.lateness.begin(), inRun.lateness.end());
        // This holds the last round's count, not a sum over the rounds.
        events = inRun.events;
        handler.push_back(inRun.handlerSeconds);
        handlerWorst = std::max(handlerWorst, inRun.handlerWorst);
    }
    const double plainMedian = Median(plain);
    const double runMedian = Median(withRun);
    std::sort(lateness.begin(), lateness.end());
    const double worst = lateness.empty() ? 0 : lateness.back();
    // The index is size*99/100, which is always below size. For example 1000 samples give index
    // 990, and 50 samples give index 49, the worst.
    const double p99 = lateness.empty() ? 0 : lateness[lateness.size() * 99 / 100];
    std::printf(
        "median of %d rounds: Save alone %.3f s; Save inside the run with its progress handling and the "
        "process window %.3f s (%ld progress events); slowdown %.1f %% (target at most 10 %%)\n",
        rounds, plainMedian, runMedian, events, 100.0 * (runMedian - plainMedian) / plainMedian);
    std::printf("inside the run's progress handler (percentage, pumped events, Stop check): median %.3f s a "
                "download, longest call %.1f ms\n",
                Median(handler), handlerWorst * 1000);
    std::printf(
        "event loop during the downloads: %zu ticks of a 5 ms timer, lateness p99 %.1f ms, worst %.1f ms "
        "(target under 50 ms)\n",
        lateness.size(), p99, worst);
    return 0;
}

// It opens the list itself through the same proxy and fills one playlist record with every entry
// checked. It then runs it to the end and returns 0 only when nothing failed and the poll saw as
// many conversion ends as the list has entries.
int RunBenchmark(const QString& proxy, const QString& listPage, const QString& work) {
    RunWindow window(proxy, work + QStringLiteral("/out"));
    auto record = std::make_unique<TDownloadingInfo>();
    record->IsPlaylist = true;
    record->Url = listPage;
    record->PlayList = std::make_unique<TCYoutubePlayList>();
    const Bstr proxyName(proxy.toStdU16String());
    record->PlayList->SetProxy(proxyName.Get());
    if (record->PlayList->Open(Ansi(listPage).c_str()) != S_OK) {
        std::fprintf(stderr, "the list %s cannot be opened\n", qPrintable(listPage));
        return 1;
    }
    Bstr title;
    record->PlayList->GetTitle(title.Put());
    record->PageTitle = QString::fromStdU16String(title.Str());
    LONG count = 0;
    record->PlayList->GetLinksCount(&count);
    // Each entry appends exactly one item to each parallel list, so index i means the same entry
    // in all of them.
    for (LONG i = 0; i < count; ++i) {
        Bstr url;
        Bstr entryTitle;
        record->PlayList->GetLinkURL(i, url.Put());
        record->PlayList->GetLinkTitle(i, entryTitle.Put());
        record->EntryUrls << QString::fromStdU16String(url.Str());
        record->EntryTitles << QString::fromStdU16String(entryTitle.Str());
        record->EntryChecks << QStringLiteral("1");
        record->EntryDurations << QString();
        record->EntrySeconds << QStringLiteral("0");
    }
    record->EntryCount = count;
    window.Add(std::move(record));

    // When the poll sees a conversion's end, the output file's last change is when the
    // converter finished it: the difference is what the poll made the run wait.
    double pollWait = 0;
    int videos = 0;
    // Each one-second Timer1 tick while tmBatch is active counts one video. The wait is clipped at
    // 0: a file last written at 10.2 s and seen at 10.9 s adds 0.7 s.
    QObject::connect(window.Timer1, &QTimer::timeout, [&] {
        if (window.tmBatch->isActive()) {
            const QFileInfo output(window.run->outputFile);
            pollWait +=
                std::max<qint64>(0, output.lastModified().msecsTo(QDateTime::currentDateTime())) / 1000.0;
            ++videos;
        }
    });
    Clock::time_point finished{};
    // Each title change overwrites the time, so the last change before the loop ends marks the
    // finish.
    QObject::connect(window.frmProcess, &QWidget::windowTitleChanged, [&] { finished = Clock::now(); });
    const auto start = Clock::now();
    window.RunToTheEnd();
    const double total = Seconds(start, finished);
    // The first number is the list's size, not how many conversions the poll saw.
    std::printf("run: %d videos in %.2f s (%d failed); the poll waited %.2f s in all, %.2f s a video\n",
                count, total, window.run->failedCount, pollWait, videos ? pollWait / videos : 0.0);
    return window.run->failedCount == 0 && videos == count ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s progress|run PROXY ADDRESS [WORK-FOLDER]\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    // Set up before any component object exists. Every benchmark's objects are locals that are
    // gone by the time CoUninitialize runs below.
    CoInitialize(nullptr);
    TdmCommonData data;
    // No dialog can wait for a user: confirmations are answered no, and every other message is
    // answered OK.
    SetMessageDlgAnswerer([](const TMessageDlgRequest& request) {
        return request.type == TMsgDlgType::Confirmation ? mrNo : mrOk;
    });
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString proxy = QString::fromLocal8Bit(argv[2]);
    const QString address = QString::fromLocal8Bit(argv[3]);
    QTemporaryDir temporary;
    // The temporary folder and its contents are removed at exit, and it goes unused when a work
    // folder is given.
    const QString work = argc > 4 ? QString::fromLocal8Bit(argv[4]) : temporary.path();
    // Any mode other than "progress" runs the run benchmark, a mistyped mode included.
    const int result = mode == QLatin1String("progress") ? ProgressBenchmark(proxy, address, work, 7)
                                                         : RunBenchmark(proxy, address, work);
    CoUninitialize();
    return result;
}
