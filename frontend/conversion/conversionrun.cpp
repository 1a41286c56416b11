// The conversion run: one video after the other, each resolved, downloaded, converted,
// tagged and reported; blocking calls pump events so that Stop can be pressed.
#include "frontend/conversion/conversionrun.h"

#include <cmath>
#include <ctime>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include "frontend/app/apperror.h"
#include "frontend/conversion/artisttitle.h"
#include "frontend/conversion/convertedfiles.h"
#include "frontend/conversion/frmprocess.h"
#include "frontend/conversion/mp3tagwriter.h"
#include "frontend/conversion/outputfolder.h"
#include "frontend/conversion/replaygaintags.h"
#include "frontend/i18n/commondata.h"
#include "frontend/jobs/downloadinginfo.h"
#include "frontend/jobs/jobitem.h"
#include "frontend/jobs/joblist.h"
#include "frontend/shell/datafolders.h"
#include "frontend/shell/resultsound.h"
#include "frontend/shell/shutdown.h"
#include "frontend/shell/solutionspage.h"
#include "packages/wrappers/converterclient.h"
#include "packages/wrappers/vidrakewrappers.h"
#include "platform/text/text.h"

namespace {

// Line colours of the process window; an invalid colour is the window-text colour.
const QColor DefaultColour;
const QColor ProgressBlue(58, 88, 177);
const QColor FailureRed(255, 0, 0);
const QColor ReasonGrey(128, 128, 128);

// Gap separates the paragraphs of a message. Indent sets a playlist entry's lines under the list's
// title.
const QString Gap = QStringLiteral("\n\n");
const QString Indent = QStringLiteral("   ");

/// Inside a transfer, events are pumped (and the progress shown) at most this often: often
/// enough for a window that answers at once, rarely enough to cost the transfer nothing.
constexpr qint64 PumpIntervalMs = 10;

/// OfferSolutionsPage's kind for a run with failures.
constexpr quint32 RunFailure = 2;

QString Lookup(const char* key) {
    return SharedTranslator().LookupText(QString::fromLatin1(key));
}

void Message(const QString& text) {
    SharedTranslator().MessageDlg(text, TMsgDlgType::Information, mbOK);
}

// Addresses and file names go to the video object in the ANSI code page.
std::string Ansi(const QString& text) {
    return WideToNarrow(text.toStdU16String(), CP_ACP);
}

/// A clock that costs next to nothing to read, for the check in every progress event (one
/// per kilobyte); its few milliseconds of resolution are plenty for the pump interval.
qint64 CoarseMilliseconds() {
    // The monotonic clock does not jump when the system time is changed. Example: tv_sec 12 and
    // tv_nsec 345678901 give 12345 ms.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void ProcessPendingMessages() {
    QCoreApplication::processEvents();
}

/// The 1-based place of the list entry at Current among the entries the user selected.
std::int32_t SelectedEntryPosition(const TDownloadingInfo& job) {
    // Counts checked entries from the first one up to and including Current, stopping at the end
    // of EntryChecks. Example: entries 0, 2 and 3 checked and Current 3 give 3.
    std::int32_t position = 0;
    for (int i = 0; i <= job.Current && i < job.EntryChecks.size(); ++i) {
        if (job.EntryChecks.at(i) == QStringView(EntryChecked)) {
            ++position;
        }
    }
    return position;
}

} // namespace

// Timer1 polls the running conversion and tmBatch tags and records the finished file. The process
// window's Stop ends the run. The video object's progress callback is routed here for as long as
// this object lives.
TConversionRun::TConversionRun(const TRunControls& controls, QObject* parent)
    : QObject(parent), m_controls(controls) {
    connect(m_controls.Timer1, &QTimer::timeout, this, Guarded(this, &TConversionRun::Timer1Timer));
    connect(m_controls.tmBatch, &QTimer::timeout, this, Guarded(this, &TConversionRun::tmBatchTimer));
    connect(m_controls.frmProcess, &TfrmProcess::stopRequested, this,
            Guarded(this, &TConversionRun::StopRun));
    m_controls.video->OnProgress = [this](TCHttpVideoDownload*, LONG nBytesRead, std::int16_t* cancel) {
        CHttpVideoDownload1Progress(nBytesRead, cancel);
    };
}

// The video object outlives the run (both belong to the main window); its handler must
// not point here any more.
TConversionRun::~TConversionRun() {
    m_controls.video->OnProgress = nullptr;
}

TDownloadingInfo* TConversionRun::JobAt(int row) const {
    return JobRecord(m_controls.lvFiles->topLevelItem(row));
}

int TConversionRun::JobCount() const {
    return m_controls.lvFiles->topLevelItemCount();
}

// A second StartRun during a run does nothing. jobIndex and videoSeq start at -1 because NextJob
// and ProcessVideo increment them first, so the first row is 0 and the first video's sequence
// number is 0.
void TConversionRun::StartRun() {
    if (m_active) {
        return;
    }
    const std::int32_t videos = CountVideosToConvert(m_controls.lvFiles);
    if (!CheckRunInput(videos, m_controls.edOutputFolder->text())) {
        return;
    }
    videoTotal = videos;
    // Without a libraryOptions callback, the run uses default-constructed options.
    m_library = m_controls.libraryOptions ? m_controls.libraryOptions() : TLibraryOptions{};
    // The record of converted files is opened anew for each run and released in EndRun.
    m_converted = std::make_unique<TConvertedFiles>(TConvertedFiles::DefaultPath());
    BeginRun();
    jobIndex = -1;
    videoSeq = -1;
    NextJob();
}

bool TConversionRun::CheckRunInput(std::int32_t videos, const QString& folder) {
    if (videos == 0) {
        Message(Lookup("IDS_85"));
        return false;
    }
    const QString problem = CheckOutputFolder(folder);
    if (!problem.isEmpty()) {
        Message(problem);
        return false;
    }
    return true;
}

// OutputFolderProblem gives a translation key, empty when the folder is usable. Only a non-empty
// key is translated into the message.
QString TConversionRun::CheckOutputFolder(const QString& folder) {
    const QString key = OutputFolderProblem(folder);
    return key.isEmpty() ? QString() : SharedTranslator().LookupText(key);
}

// Paste and Paste-and-download stay disabled for the whole run. FinishRun and EndStoppedRun enable
// them again.
void TConversionRun::BeginRun() {
    m_active = true;
    failedCount = 0;
    stopRequested = false;
    m_controls.acPaste->setEnabled(false);
    m_controls.acPasteAndDownload->setEnabled(false);
    ProcessPendingMessages();
    m_controls.frmProcess->StartProcessDisplay(m_controls.edOutputFolder->text());
    ProcessPendingMessages();
}

// The run is a chain of calls rather than a loop. A download returns only when it is finished, but
// a conversion continues in the converter while Timer1 polls it. The next video then starts from
// tmBatchTimer or FinishVideo by way of ContinueAfterVideo. A row that is neither a single video
// nor a list with checked entries is passed over. After the last row, FinishRun reports success
// only when no video failed.
void TConversionRun::NextJob() {
    ++jobIndex;
    TDownloadingInfo* job = JobAt(jobIndex);
    if (job && !job->IsPlaylist) {
        StartSingleVideo(*job);
    } else if (job && CheckedEntryCount(*job) > 0) {
        m_controls.frmProcess->AddLine(job->PageTitle, DefaultColour);
        NextListEntry(*job);
    } else if (jobIndex < JobCount() - 1) {
        NextJob();
    } else {
        FinishRun(failedCount == 0);
    }
}

// Each video first gets two lines: its title and a status line. Every later outcome removes the
// last two lines and writes its own in their place.
void TConversionRun::StartSingleVideo(TDownloadingInfo& job) {
    m_controls.frmProcess->AddLine(job.PageTitle, ProgressBlue);
    m_controls.frmProcess->AddLine(Lookup("IDS_41"), ProgressBlue);
    ProcessVideo(job);
}

void TConversionRun::NextListEntry(TDownloadingInfo& job) {
    // Unmarked entries are passed over in a loop rather than by recursion: a long list with
    // few marks must not deepen the stack.
    for (++job.Current; job.Current < job.EntryCount; ++job.Current) {
        // The entry's record lives in m_entryRecord, not on the stack, because the conversion and
        // tagging go on after this returns and reach it through outputRecord. It is replaced by
        // the next entry's record and released in EndRun.
        if (job.EntryChecks.value(job.Current) == QStringView(EntryChecked)) {
            m_entryRecord = MakeEntryRecord(job);
            m_controls.frmProcess->AddLine(Indent + job.EntryTitles.value(job.Current), ProgressBlue);
            m_controls.frmProcess->AddLine(Indent + Lookup("IDS_41"), ProgressBlue);
            ProcessVideo(*m_entryRecord);
            return;
        }
    }
    // With no checked entry left, Current is set to the last index, so AfterListEntry moves on to
    // the next row instead of searching again. Example: EntryCount 5 ends the loop at 5, Current
    // becomes 4, and 4 < 4 is false.
    job.Current = job.EntryCount - 1;
    AfterListEntry(job);
}

void TConversionRun::AfterListEntry(TDownloadingInfo& job) {
    if (job.Current < job.EntryCount - 1) {
        NextListEntry(job);
    } else if (jobIndex < JobCount() - 1) {
        NextJob();
    } else {
        FinishRun(failedCount == 0);
    }
}

// Track is the entry's place among the checked entries and TrackCount their number. Example:
// checked entries 1, 4 and 7 with Current 4 give track 2 of 3. PageTitle keeps the raw title,
// which SplitArtistFromTitle later compares with the cleaned Title.
std::unique_ptr<TDownloadingInfo> TConversionRun::MakeEntryRecord(TDownloadingInfo& job) {
    auto record = std::make_unique<TDownloadingInfo>();
    const QString entryTitle = job.EntryTitles.value(job.Current);
    record->Url = job.EntryUrls.value(job.Current);
    record->PageTitle = entryTitle;
    record->Title = m_controls.makeSafeFileName(entryTitle);
    record->Album = m_controls.makeSafeFileName(job.PageTitle);
    record->IsPlaylist = false;
    record->FromPlaylist = true;
    record->PlaylistTitle = job.PageTitle;
    record->Track = SelectedEntryPosition(job);
    record->TrackCount = CheckedEntryCount(job);
    if (job.PlayList) {
        *m_controls.listCoverBusy = true;
        const HRESULT hr = job.PlayList->GetCover(record->PlaylistPicture.Put());
        *m_controls.listCoverBusy = false;
        // A failed cover leaves the picture null rather than whatever GetCover left in it.
        if (FAILED(hr)) {
            record->PlaylistPicture.Put()->vt = VT_NULL;
        }
    }
    return record;
}

// videoSeq counts every video the run reaches, skipped ones included, and sets each video's share
// of the progress bar. outcome starts as Aborted, so a thrown exception ends the whole run as
// failed. Outcomes other than Downloaded, Aborted and Stopped fail only this video, and the run
// continues.
void TConversionRun::ProcessVideo(TDownloadingInfo& record) {
    ++videoSeq;
    if (m_library.splitArtist) {
        SplitArtistFromTitle(record);
    }
    if (m_library.skipConverted && SkipConvertedVideo(record)) {
        return;
    }
    QString reason;
    TVideoOutcome outcome = TVideoOutcome::Aborted;
    try {
        outcome = DownloadVideo(record, &reason);
    } catch (...) {
        // The video object could not be created: said in the error dialog, and the run
        // cannot go on without it.
        m_downloading = false;
        HandleCurrentException();
    }
    switch (outcome) {
    case TVideoOutcome::Downloaded:
        ConvertVideo(record);
        break;
    case TVideoOutcome::Aborted:
        FinishRun(false);
        break;
    case TVideoOutcome::Stopped:
        EndStoppedRun();
        break;
    default:
        FinishVideo(true, outcome, reason);
        break;
    }
}

TVideoOutcome TConversionRun::DownloadVideo(TDownloadingInfo& record, QString* reason) {
    const TVideoOutcome resolved = ResolveVideo(record.Url, m_controls.streamVariant(), reason);
    // A Stop between two videos cancels the resolution of the next one, which leaves the
    // video object without a stream: downloading would fail as "cannot connect".
    if (stopRequested) {
        return TVideoOutcome::Stopped;
    }
    if (resolved != TVideoOutcome::Downloaded) {
        return resolved;
    }
    Variant cover;
    // Only an array value counts as a cover picture; any other value becomes null.
    if (FAILED(m_controls.video->GetCover(cover.Put())) || !(cover.vt & VT_ARRAY)) {
        cover.Put()->vt = VT_NULL;
    }
    record.VideoPicture = cover;
    // tempFile is named before the download, so every end path's DeleteTempFile also removes a
    // partly written file.
    tempFile = MakeTempDownloadName();
    // A stopped download comes back as Downloaded, so stopping is checked separately after it.
    if (DownloadToTemp(tempFile) == TVideoOutcome::Aborted) {
        return TVideoOutcome::Aborted;
    }
    if (stopRequested) {
        DeleteTempFile();
        return TVideoOutcome::Stopped;
    }
    return TVideoOutcome::Downloaded;
}

// Only a missing stream retries, stepping down from the variant passed in. Example: 4 without a
// stream tries 2 and then 0, and 0 without a stream gives NotAvailable. A first variant other than
// 4 or 2 gets NotAvailable at once.
TVideoOutcome TConversionRun::ResolveVideo(const QString& url, std::int32_t variant, QString* reason) {
    TCHttpVideoDownload& video = *m_controls.video;
    for (;;) {
        video.put_videoFileCurrent(variant);
        const HRESULT r = video.Open(Ansi(url).c_str());
        if (r == VD_E_NOSTREAM) {
            // The preset's encoding first, then the plainer ones: 4, 2, 0.
            if (variant == 4) {
                variant = 2;
                continue;
            }
            if (variant == 2) {
                variant = 0;
                continue;
            }
            return TVideoOutcome::NotAvailable;
        }
        if (r == VD_E_SITEERROR) {
            // The site's own error text becomes the reason that FinishVideo shows. When it is
            // empty, FinishVideo shows a standard text instead.
            Bstr text;
            video.GetErrorBox(text.Put());
            *reason = QString::fromStdU16String(text.Str());
            return TVideoOutcome::SiteError;
        }
        if (r == VD_E_CONNECT) {
            return TVideoOutcome::NoConnection;
        }
        if (r == VD_E_BADADDRESS) {
            return TVideoOutcome::BadAddress;
        }
        return TVideoOutcome::Downloaded;
    }
}

// m_downloading is true only while Save runs, so progress events outside the transfer pump events
// without moving the bar. m_lastPump of -1 makes the first progress event pump at once.
TVideoOutcome TConversionRun::DownloadToTemp(const QString& file) {
    m_downloading = true;
    m_lastPump = -1;
    const HRESULT r = m_controls.video->Save(Ansi(file).c_str());
    m_downloading = false;
    if (stopRequested) {
        return TVideoOutcome::Downloaded; // the caller ends the run as stopped
    }
    if (r == VD_S_FILEERROR) {
        m_controls.frmProcess->RemoveLastLine();
        m_controls.frmProcess->RemoveLastLine();
        // Trailing slashes are stripped for the message, but a lone "/" is kept: "/home/u/out/"
        // shows as "/home/u/out".
        QString folder = QFileInfo(file).absolutePath();
        while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
            folder.chop(1);
        }
        Message(Lookup("IDS_83") + Gap + folder + Gap + Lookup("IDS_84"));
        m_controls.frmProcess->AddLine(Lookup("IDS_69"), FailureRed);
        return TVideoOutcome::Aborted;
    }
    // A lost connection during the transfer ends the whole run. A connection failure while
    // resolving fails only this video.
    if (r == VD_E_CONNECT) {
        m_controls.frmProcess->RemoveLastLine();
        m_controls.frmProcess->RemoveLastLine();
        m_controls.frmProcess->AddLine(Lookup("IDS_81"), FailureRed);
        return TVideoOutcome::Aborted;
    }
    return TVideoOutcome::Downloaded;
}

void TConversionRun::PumpDuringTransfer() {
    ProcessPendingMessages();
    m_lastPump = CoarseMilliseconds();
}

// The download fills the first half of the video's share of the bar. Example: videoTotal 4,
// videoSeq 1, size 1000 and 500 bytes read give 50·500/(1000·4) + 100·1/4 = 6.25 + 25 = 31.25.
void TConversionRun::CHttpVideoDownload1Progress(std::int32_t nBytesRead, std::int16_t* Cancel) {
    if (!m_active) {
        return;
    }
    // Raised inside a component call, which lets nothing pass: whatever the pumped events
    // raise is shown here.
    try {
        const bool due = m_lastPump < 0 || CoarseMilliseconds() - m_lastPump >= PumpIntervalMs;
        if (due && m_downloading) {
            LONG size = 0;
            m_controls.video->get_Size(&size);
            if (size > 0) {
                const double n = videoTotal;
                m_controls.frmProcess->SetProgress(50.0 * nBytesRead / (static_cast<double>(size) * n) +
                                                   100.0 * videoSeq / n);
            }
        }
        if (due) {
            PumpDuringTransfer();
        }
        // Setting Cancel makes the running Save return, so Stop takes effect in the middle of a
        // transfer.
        if (stopRequested) {
            *Cancel = 1;
        }
    } catch (...) {
        HandleCurrentException();
    }
}

bool TConversionRun::OpenForConversion(const QString& file) {
    TVideoConverter& converter = *m_controls.converter;
    if (converter.Open(file.toStdU16String()) != S_OK) {
        return false;
    }
    double duration = 0.0;
    converter.get_Duration(&duration);
    // A file whose duration reads as zero counts as not convertible, like one that fails to open.
    return duration != 0.0;
}

void TConversionRun::ConvertVideo(TDownloadingInfo& record) {
    TVideoConverter& converter = *m_controls.converter;
    if (!OpenForConversion(tempFile)) {
        FinishVideo(true, TVideoOutcome::NotConverted, QString());
        return;
    }
    converter.SetOutputVideoFormat(-1, 0, 0, 0.0, 0);
    const TAudioFormat format = m_controls.audioFormat();
    converter.SetOutputAudioFormat(format.format, format.bitRate, format.sampleRate, format.channels);
    ProcessPendingMessages();
    if (stopRequested) {
        // Stop came before the conversion started, so Close had nothing to end.
        DeleteTempFile();
        EndStoppedRun();
        return;
    }
    outputFile = m_controls.outputPath(m_controls.edOutputFolder->text(), record);
    // An empty output path ends the run as a stopped one, not as a failure.
    if (outputFile.isEmpty()) {
        DeleteTempFile();
        EndStoppedRun();
        return;
    }
    // outputRecord must stay valid until tmBatchTimer. That is the row's own record for a single
    // video, or m_entryRecord for a list entry.
    outputRecord = &record;
    converter.put_MeasureLoudness(MeasuresLoudness());
    // Save only starts the conversion, and Timer1 follows it from here. A conversion that cannot
    // start fails the whole run.
    if (converter.Save(outputFile.toStdU16String()) != S_OK) {
        m_controls.frmProcess->RemoveLastLine();
        m_controls.frmProcess->RemoveLastLine();
        m_controls.frmProcess->AddLine(Lookup("IDS_24") + QLatin1Char(' ') + Lookup("IDS_69"), FailureRed);
        FinishRun(false);
        return;
    }
    m_controls.Timer1->start();
}

void TConversionRun::Timer1Timer() {
    if (!m_active) {
        m_controls.Timer1->stop();
        return;
    }
    TVideoConverter& converter = *m_controls.converter;
    double processed = 0.0;
    converter.GetTimeProcessed(&processed);
    // The code treats a processed time whose whole part is -1 as the end of the conversion,
    // whether it finished, failed or was closed by Stop.
    if (std::trunc(processed) == -1.0) {
        m_controls.Timer1->stop();
        DeleteTempFile();
        if (stopRequested) {
            EndStoppedRun();
        } else if (!QFileInfo(outputFile).isFile()) {
            // A conversion that failed midway leaves no output file behind.
            FinishVideo(true, TVideoOutcome::NotConverted, QString());
        } else {
            // Tagging and recording happen in tmBatch's handler, after this handler has returned.
            m_controls.tmBatch->start();
        }
        return;
    }
    double duration = 0.0;
    converter.get_Duration(&duration);
    // The conversion fills the second half of the video's share. Example: videoTotal 4, videoSeq
    // 1, duration 200 and 100 processed give 6.25 + 25 + 12.5 = 43.75.
    if (duration > 0.0) {
        const double n = videoTotal;
        m_controls.frmProcess->SetProgress(100.0 * processed / (2.0 * duration * n) + 100.0 * videoSeq / n +
                                           100.0 / (2.0 * n));
    }
}

void TConversionRun::tmBatchTimer() {
    // Stopped at once, so each finished conversion is handled once. Nothing happens when the run
    // has already ended.
    m_controls.tmBatch->stop();
    if (!m_active || !outputRecord) {
        return;
    }
    if (m_controls.presetExtension() == QLatin1String(".mp3")) {
        try {
            WriteTextTags(outputFile, *outputRecord);
            WritePictureTags(outputFile, *outputRecord);
            WriteLoudnessTags();
        } catch (...) {
            // The tag editor could not be created: said once per file, the file stays untagged
            // and the run goes on.
            HandleCurrentException();
        }
    }
    // The file is stored under the video's id and the preset's key. SkipConvertedVideo finds it
    // there in later runs.
    m_converted->Remember(TConvertedFiles::VideoIdOf(outputRecord->Url), PresetKey(),
                          QFileInfo(outputFile).absoluteFilePath());
    FinishVideo(false, TVideoOutcome::Done, QString());
}

// Progress moves to the end of this video's share: videoSeq 1 of 4 gives 50. Failures without a
// text of their own, such as NotConverted or NoConnection, show only the red title. A reason is
// grey under a list entry and red under a single video.
void TConversionRun::FinishVideo(bool failed, TVideoOutcome outcome, const QString& reason) {
    DeleteTempFile();
    outputRecord = nullptr;
    TfrmProcess& process = *m_controls.frmProcess;
    process.SetProgress(100.0 * (videoSeq + 1) / videoTotal);
    QString shown;
    if (failed) {
        ++failedCount;
        switch (outcome) {
        case TVideoOutcome::SiteError:
            shown = reason.isEmpty() ? Lookup("IDS_153") : reason;
            break;
        case TVideoOutcome::BadAddress:
            shown = Lookup("IDS_125");
            break;
        case TVideoOutcome::NotAvailable:
            shown = Lookup("IDS_152");
            break;
        default:
            break;
        }
    }
    process.RemoveLastLine();
    process.RemoveLastLine();
    TDownloadingInfo& job = *JobAt(jobIndex);
    const QColor titleColour = failed ? FailureRed : DefaultColour;
    if (job.IsPlaylist) {
        process.AddLine(Indent + job.EntryTitles.value(job.Current), titleColour);
        if (!shown.isEmpty()) {
            process.AddLine(Indent + QLatin1Char('(') + shown + QLatin1Char(')'), ReasonGrey);
        }
    } else {
        process.AddLine(job.PageTitle, titleColour);
        if (!shown.isEmpty()) {
            process.AddLine(QLatin1Char('(') + shown + QLatin1Char(')'), FailureRed);
        }
    }
    ContinueAfterVideo(job);
}

void TConversionRun::ContinueAfterVideo(TDownloadingInfo& job) {
    if (job.IsPlaylist) {
        AfterListEntry(job);
    } else if (jobIndex < JobCount() - 1) {
        NextJob();
    } else {
        FinishRun(failedCount == 0);
    }
}

void TConversionRun::SplitArtistFromTitle(TDownloadingInfo& record) const {
    // What the user typed in the tag dialog stays as typed. The title is split before it is
    // cleaned: cleaning turns ":" into "-" and could make a dash that was never there.
    if (!record.Artist.isEmpty() || record.Title != m_controls.makeSafeFileName(record.PageTitle)) {
        return;
    }
    if (const std::optional<TArtistTitle> parts = SplitArtistTitle(record.PageTitle)) {
        record.Artist = m_controls.makeSafeFileName(parts->artist);
        record.Title = m_controls.makeSafeFileName(parts->title);
    }
}

// Uses the same two-line replacement as FinishVideo, but in grey and without counting a failure.
// The line shows the kept file with native separators. A true result makes ProcessVideo return,
// because the run has already moved on here.
bool TConversionRun::SkipConvertedVideo(TDownloadingInfo& record) {
    const QString file = m_converted->Lookup(TConvertedFiles::VideoIdOf(record.Url), PresetKey());
    // A file deleted or moved since is converted again.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        return false;
    }
    TfrmProcess& process = *m_controls.frmProcess;
    process.SetProgress(100.0 * (videoSeq + 1) / videoTotal);
    process.RemoveLastLine();
    process.RemoveLastLine();
    TDownloadingInfo& job = *JobAt(jobIndex);
    const QString indent = job.IsPlaylist ? Indent : QString();
    process.AddLine(indent + (job.IsPlaylist ? job.EntryTitles.value(job.Current) : job.PageTitle),
                    ReasonGrey);
    process.AddLine(indent + QLatin1Char('(') + Lookup("IDS_158") + QLatin1Char(' ') +
                        QDir::toNativeSeparators(file) + QLatin1Char(')'),
                    ReasonGrey);
    ContinueAfterVideo(job);
    return true;
}

// A change to any format value or to the extension makes earlier files count as not converted.
// Example: format 1, 192, 44100, 2 and ".mp3" give "1:192:44100:2.mp3".
QString TConversionRun::PresetKey() const {
    const TAudioFormat format = m_controls.audioFormat();
    return QStringLiteral("%1:%2:%3:%4%5")
        .arg(format.format)
        .arg(format.bitRate)
        .arg(format.sampleRate)
        .arg(format.channels)
        .arg(m_controls.presetExtension());
}

bool TConversionRun::MeasuresLoudness() const {
    // WAV files carry no tags, so there is nowhere to put the result.
    return m_library.evenLoudness && m_controls.presetExtension() == QLatin1String(".mp3");
}

void TConversionRun::WriteLoudnessTags() {
    double loudness = 0.0;
    double peak = 0.0;
    // Tags are written only when loudness was measured and the converter reports it.
    if (MeasuresLoudness() && m_controls.converter->GetLoudness(&loudness, &peak) == S_OK) {
        WriteReplayGainTags(outputFile, loudness, peak);
    }
}

// Shutting down is tried only after a run without failures and only when the user asked for it.
// The settings are saved first because the program then exits without its usual close.
void TConversionRun::FinishRun(bool success) {
    DeleteTempFile();
    m_controls.Timer1->stop();
    m_controls.tmBatch->stop();
    m_controls.frmProcess->ShowFinished();
    if (success && m_controls.shutdownChecked()) {
        m_controls.saveMainSettings();
        // Only an accepted request ends the program; when the system refuses, the user
        // gets the usual end of the run instead of a program that silently vanished.
        if (ShutDownComputer(false, true)) {
            EndRun();
            QCoreApplication::exit(0);
            return;
        }
    }
    if (success) {
        PlayResultSound(0);
        Message(Lookup("IDS_82"));
    } else {
        PlayResultSound(1);
        OfferSolutionsPage(RunFailure, Lookup("IDS_150") + Gap + Lookup("IDS_17") + QStringLiteral(".") +
                                           Gap + Lookup("IDS_151"));
    }
    m_controls.acPaste->setEnabled(true);
    m_controls.acPasteAndDownload->setEnabled(true);
    EndRun();
}

void TConversionRun::StopRun() {
    // m_stopping is set before events are pumped, so a second Stop pressed during that pump is
    // ignored.
    if (!m_active || stopRequested || m_stopping) {
        return;
    }
    m_stopping = true;
    ProcessPendingMessages();
    m_controls.frmProcess->RemoveLastLine();
    m_controls.frmProcess->RemoveLastLine();
    m_controls.frmProcess->AddLine(Lookup("IDS_73"), FailureRed);
    // Close ends a running conversion, so Timer1 then sees the end. stopRequested is checked by
    // the progress callback, DownloadVideo, ConvertVideo and Timer1Timer.
    m_controls.converter->Close();
    stopRequested = true;
}

void TConversionRun::EndStoppedRun() {
    DeleteTempFile();
    m_controls.Timer1->stop();
    m_controls.tmBatch->stop();
    // A stopped run closes the process window instead of showing it as finished, and shows no
    // result message.
    m_controls.frmProcess->close();
    stopRequested = false;
    m_controls.acPaste->setEnabled(true);
    m_controls.acPasteAndDownload->setEnabled(true);
    EndRun();
    ProcessPendingMessages();
}

void TConversionRun::DeleteTempFile() {
    // Clearing the name makes repeated calls harmless; several end paths call this one after
    // another.
    if (!tempFile.isEmpty()) {
        QFile::remove(tempFile);
        tempFile.clear();
    }
}

void TConversionRun::EndRun() {
    m_active = false;
    m_stopping = false;
    // outputRecord is cleared before m_entryRecord is released, since it may point into it.
    // runEnded comes last, when the run is already inactive and a new StartRun would be accepted.
    outputRecord = nullptr;
    m_entryRecord.reset();
    m_converted.reset();
    Q_EMIT runEnded();
}
