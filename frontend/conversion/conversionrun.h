// TConversionRun: the conversion run of the main window: every selected video of the job
// list resolved, downloaded into a temporary file, converted, tagged and reported in the
// process window, one after the other on the GUI thread.
#pragma once

#include <cstdint>
#include <memory>

#include <QObject>
#include <QString>

#include "frontend/conversion/runcontrols.h"
#include "platform/com/hresult.h"

class TConvertedFiles;
class TDownloadingInfo;

/// How the work on one video ended, or how far it got.
enum class TVideoOutcome {
    Downloaded,   ///< the stream is in the temporary file
    SiteError,    ///< the site reported an error (its text is the reason, when it gave one)
    BadAddress,   ///< not a video address
    NotAvailable, ///< no stream in any variant tried
    NoConnection, ///< the page or the stream could not be reached while resolving
    NotConverted, ///< the converter could not open the download, or the conversion failed
    Done,         ///< converted and tagged
    Aborted,      ///< the run ends at once as failed
    Stopped,      ///< the user stopped the run
};

class TConversionRun final : public QObject {
    Q_OBJECT

public:
    /// Binds the two timers, the process window's Stop and the video object's progress.
    TConversionRun(const TRunControls& controls, QObject* parent = nullptr);
    ~TConversionRun() override;
    TConversionRun(const TConversionRun&) = delete;
    TConversionRun& operator=(const TConversionRun&) = delete;

    /// The Convert button: counts the videos, checks the output folder, opens the process
    /// window and starts the first video. Does nothing while a run is active.
    void StartRun();
    /// Stop in the process window: the run ends at its next check (a download at its next
    /// progress event, a conversion at the next poll).
    void StopRun();
    /// A run is active: from StartRun to its end (finished or stopped).
    bool Active() const { return m_active; }

    /// The video object's progress during resolving and downloading.
    void CHttpVideoDownload1Progress(std::int32_t nBytesRead, std::int16_t* Cancel);
    /// The converter poll.
    void Timer1Timer();
    /// The step after a conversion: tags, then the next video.
    void tmBatchTimer();

    // Run state.
    std::int32_t jobIndex = -1;
    std::int32_t videoSeq = -1;  ///< k: the video in work, counted over the run
    std::int32_t videoTotal = 0; ///< N: the videos of the run
    std::int32_t failedCount = 0;
    bool stopRequested = false;
    QString tempFile;
    QString outputFile;
    TDownloadingInfo* outputRecord = nullptr;

Q_SIGNALS:
    /// The run has ended, finished or stopped.
    void runEnded();

private:
    bool CheckRunInput(std::int32_t videos, const QString& folder);
    /// The text of the first problem of the output folder ("" when it is usable); creates a
    /// folder that does not exist yet.
    QString CheckOutputFolder(const QString& folder);
    void BeginRun();
    void NextJob();
    void StartSingleVideo(TDownloadingInfo& job);
    void NextListEntry(TDownloadingInfo& job);
    void AfterListEntry(TDownloadingInfo& job);
    void ProcessVideo(TDownloadingInfo& record);
    TVideoOutcome DownloadVideo(TDownloadingInfo& record, QString* reason);
    TVideoOutcome ResolveVideo(const QString& url, std::int32_t variant, QString* reason);
    TVideoOutcome DownloadToTemp(const QString& file);
    void ConvertVideo(TDownloadingInfo& record);
    bool OpenForConversion(const QString& file);
    void FinishVideo(bool failed, TVideoOutcome outcome, const QString& reason);
    void FinishRun(bool success);
    void EndStoppedRun();

    /// The per-video record of the list entry at job's Current.
    std::unique_ptr<TDownloadingInfo> MakeEntryRecord(TDownloadingInfo& job);
    TDownloadingInfo* JobAt(int row) const;
    int JobCount() const;
    /// After a video: the next entry of a list job, or the next job, or the end.
    void ContinueAfterVideo(TDownloadingInfo& job);
    /// Tags still as the analysis made them take artist and title from "Artist - Title".
    void SplitArtistFromTitle(TDownloadingInfo& record) const;
    /// With "skip" on, a video whose recorded output of the preset still exists is passed
    /// over with a grey line naming the file, and the run goes on; true then.
    bool SkipConvertedVideo(TDownloadingInfo& record);
    /// What identifies the preset in the converted-files record.
    QString PresetKey() const;
    bool MeasuresLoudness() const;
    /// The measured loudness as ReplayGain tags of the MP3 result, when there is one.
    void WriteLoudnessTags();
    /// The temporary file of the video in work goes, whatever the outcome.
    void DeleteTempFile();
    /// The run's state returns to idle.
    void EndRun();
    /// Lets the windows handle their events inside a transfer and notes when.
    void PumpDuringTransfer();

    TRunControls m_controls;
    bool m_active = false;
    bool m_stopping = false;
    bool m_downloading = false; ///< the video object's Save is running: its events are bytes
    std::unique_ptr<TDownloadingInfo> m_entryRecord;
    TLibraryOptions m_library;                    ///< taken at the start of the run
    std::unique_ptr<TConvertedFiles> m_converted; ///< open while the run is active
    qint64 m_lastPump = -1; ///< when events were last pumped in a transfer (coarse ms); -1 never
};
