// Address intake and analysis: pasted text, the clipboard, dropped list files and the
// command line become jobs of the job list. Runs on the GUI thread and pumps events
// between steps and inside the components' progress events; the busy state, the
// disabled actions and a deferred close keep those events from re-entering it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QObject>
#include <QStringList>

#include "frontend/jobs/jobcontrols.h"

class QTreeWidget;
class TJobItem;
class TJobListActions;
class TCYoutubePlayList;

class TAddressAnalysis final : public QObject {
    Q_OBJECT

public:
    /// Binds Paste, Paste and Download, Load list... and Cancel, and the shared playlist
    /// object's progress event. jobList is the row-action part of the same list.
    TAddressAnalysis(const TJobControls& controls, TJobListActions& jobList, QObject* parent = nullptr);
    ~TAddressAnalysis() override;

    bool analysisBusy = false;      ///< a paste, list-file or command-line analysis runs
    bool cancelRequested = false;   ///< Esc or Cancel was pressed during it
    bool quietAnalysis = false;     ///< the next paste is automatic: no messages for bad addresses
    bool autoStartDownload = false; ///< the command line asked to convert at once
    bool listCoverBusy = false;     ///< the run fetches a list cover: progress events are ignored

    /// Reads the clipboard text and analyses its first 2000 lines.
    void acPasteExecute();
    /// Pastes, then starts the conversion when the list has jobs and nothing is analysed.
    void acPasteAndDownloadExecute();
    void acURLParsingCancelExecute();
    /// Asks for a list file and analyses its addresses.
    void acLoadListExecute();
    /// Before the list's popup menu opens: Paste needs text on the clipboard.
    void pmFilesPopup();
    /// The clipboard changed: Paste follows it, and an automatic paste runs when wanted.
    void HandleClipboardChange();
    /// Files dropped on the window: those ending exactly in ".list" are analysed.
    void HandleDroppedFiles(const QStringList& fileNames);
    /// The program's arguments (without the program itself): addresses, list files and
    /// "autostartdownload".
    void ProcessCommandLine(const QStringList& arguments);
    /// The progress event of every playlist object.
    void CYoutubePlayList1Progress(std::int32_t percent, std::int16_t* cancel);
    /// The video object's progress event while the analysis resolves a video with it.
    void CHttpVideoDownload1Progress(std::int32_t percent, std::int16_t* cancel);

    /// Analyses the lines of a list file; with none, says that the file gave no address.
    void AnalyseAddressList(const QString& fileName, const std::optional<QStringList>& lines);
    /// Classifies one address and adds its job(s); false when the user wants to stop.
    bool AnalyseAddress(const QString& text, bool quiet);
    bool AddVideoJob(const QString& text, bool quiet);
    bool AddPlaylistJob(const QString& text, bool quiet);
    bool AddUserPlaylists(const QString& text, bool quiet);
    /// The message for a failed open; false when the user wants to stop.
    bool ReportOpenError(std::int32_t hr, const QString& address, const QString& siteText);
    void SetAnalysisBusy(bool busy);

    /// The proxy of the Options ("host:port", or empty for none) for every playlist object:
    /// the shared one, those of the jobs in the list, and every one made later.
    void SetProxy(const QString& proxy);

    /// Whether the window may close now. During an analysis it may not: the analysis is
    /// cancelled instead, and the window is closed again once it has ended.
    bool CloseQuery();

Q_SIGNALS:
    /// An analysis that held up a close has ended; close the window now.
    void closeDeferred();

private:
    /// Whether a new analysis may start now (none running, no blocking window showing).
    bool AnalysisAllowed() const;
    void ShowHelpWhenEmpty();
    QTreeWidget* View() const { return m_controls.lvFiles; }
    void Pump();
    /// What every progress event of the analysis does: pump, show the percentage in the row
    /// being filled, and cancel when the user asked to.
    void ShowProgressAndPump(std::int32_t percent, std::int16_t* cancel);

    TJobControls m_controls;
    TJobListActions& m_jobList;
    TJobItem* m_placeholder = nullptr; ///< the row whose address is being opened
    bool m_closePending = false;
};
