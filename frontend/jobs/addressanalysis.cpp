// Address intake and analysis.
#include "frontend/jobs/addressanalysis.h"

#include <utility>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>

#include "frontend/app/apperror.h"
#include "frontend/conversion/outputname.h"
#include "frontend/i18n/commondata.h"
#include "frontend/jobs/actionlist.h"
#include "frontend/jobs/clipboardcopy.h"
#include "frontend/jobs/frmyoutubeplaylist.h"
#include "frontend/jobs/jobitem.h"
#include "frontend/jobs/joblist.h"
#include "frontend/jobs/joblistactions.h"
#include "frontend/jobs/listfile.h"
#include "frontend/shell/solutionspage.h"
#include "frontend/shell/timetext.h"
#include "packages/wrappers/vidrakewrappers.h"
#include "platform/text/text.h"

namespace {

/// A paste analyses at most this many lines; the rest are ignored.
constexpr qsizetype MaxPastedLines = 2000;
/// OfferSolutionsPage asks for kinds below 3; every failed analysis uses the first.
constexpr quint32 AnalysisFailure = 0;

const QString Gap = QStringLiteral("\n\n");

// Addresses go to the components in the ANSI code page.
std::string Ansi(const QString& text) {
    return WideToNarrow(text.toStdU16String(), CP_ACP);
}

QString FromBstr(const Bstr& text) {
    return QString::fromStdU16String(text.Str());
}

QString Lookup(const char* key) {
    return SharedTranslator().LookupText(QString::fromLatin1(key));
}

TModalResult Message(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    return SharedTranslator().MessageDlg(text, type, buttons);
}

/// Runs a clean-up when the scope ends, also when an error is raised.
template <class Action> class TScopeExit {
public:
    explicit TScopeExit(Action action) : m_action(std::move(action)) {}
    ~TScopeExit() {
        if (m_armed)
            m_action();
    }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;
    void Release() { m_armed = false; }

private:
    Action m_action;
    bool m_armed = true;
};

} // namespace

/// Gives the video object's progress event to the analysis while it resolves an address.
/// The run binds the event for its own calls only; without a handler the blocking calls
/// would neither pump (the window would not repaint) nor be cancellable.
class TVideoProgressBinding {
public:
    TVideoProgressBinding(TCHttpVideoDownload& video, TCHttpVideoDownload::ProgressEvent handler)
        : m_video(video), m_saved(std::exchange(video.OnProgress, std::move(handler))) {}
    ~TVideoProgressBinding() { m_video.OnProgress = std::move(m_saved); }
    TVideoProgressBinding(const TVideoProgressBinding&) = delete;
    TVideoProgressBinding& operator=(const TVideoProgressBinding&) = delete;

private:
    TCHttpVideoDownload& m_video;
    TCHttpVideoDownload::ProgressEvent m_saved;
};

/// The placeholder row of the address being opened: deleted when the open fails, also by
/// an error raised on the way, unless the job takes the row over.
class TPlaceholderRow {
public:
    TPlaceholderRow(TJobItem*& progressRow, QTreeWidget* view)
        : m_progressRow(progressRow), m_row(AppendPlaceholderRow(view)) {
        m_progressRow = m_row;
    }
    ~TPlaceholderRow() { Delete(); }
    TPlaceholderRow(const TPlaceholderRow&) = delete;
    TPlaceholderRow& operator=(const TPlaceholderRow&) = delete;

    void Delete() {
        if (m_progressRow == m_row)
            m_progressRow = nullptr;
        delete std::exchange(m_row, nullptr);
    }
    TJobItem* Release() {
        if (m_progressRow == m_row)
            m_progressRow = nullptr;
        return std::exchange(m_row, nullptr);
    }

private:
    TJobItem*& m_progressRow;
    TJobItem* m_row;
};

TAddressAnalysis::TAddressAnalysis(const TJobControls& controls, TJobListActions& jobList, QObject* parent)
    : QObject(parent), m_controls(controls), m_jobList(jobList) {
    TActionList& actions = *m_controls.actionList;
    actions.Bind(m_controls.acPaste, [this] { acPasteExecute(); });
    actions.Bind(m_controls.acPasteAndDownload, [this] { acPasteAndDownloadExecute(); });
    actions.Bind(m_controls.acURLParsingCancel, [this] { acURLParsingCancelExecute(); });
    actions.Bind(m_controls.acLoadList, [this] { acLoadListExecute(); });
    m_controls.acURLParsingCancel->setEnabled(false);
    m_controls.acURLParsingCancel->setVisible(false);
    m_controls.playlist->OnProgress = [this](TCYoutubePlayList*, LONG percent, std::int16_t* cancel) {
        CYoutubePlayList1Progress(percent, cancel);
    };
}

// The shared playlist object outlives this (both belong to the main window); its
// handler must not point here any more.
TAddressAnalysis::~TAddressAnalysis() {
    m_controls.playlist->OnProgress = nullptr;
}

void TAddressAnalysis::Pump() {
    QCoreApplication::processEvents();
}

bool TAddressAnalysis::AnalysisAllowed() const {
    if (analysisBusy)
        return false;
    if (m_controls.pasteBlocked && m_controls.pasteBlocked())
        return false;
    // The playlist dialog works on a record of the list; nothing may change the list under it.
    return !(m_controls.playlistDialog && m_controls.playlistDialog->isVisible());
}

void TAddressAnalysis::SetProxy(const QString& proxy) {
    const Bstr name(proxy.toStdU16String());
    m_controls.playlist->SetProxy(name.Get());
    // The run fetches a list's cover through the job's own object.
    for (int row = 0; row < View()->topLevelItemCount(); ++row) {
        const TDownloadingInfo* record = JobRecord(View()->topLevelItem(row));
        if (record && record->PlayList)
            record->PlayList->SetProxy(name.Get());
    }
}

void TAddressAnalysis::ShowHelpWhenEmpty() {
    if (m_controls.pnlHelp)
        m_controls.pnlHelp->setVisible(View()->topLevelItemCount() == 0);
}

void TAddressAnalysis::SetAnalysisBusy(bool busy) {
    const bool idle = !busy;
    m_jobList.SetAnalysisBusy(busy);
    for (QWidget* widget : m_controls.idleOnlyWidgets)
        widget->setEnabled(idle);
    for (QAction* action :
         {m_controls.acNameFormat, m_controls.acRemove, m_controls.acRemoveAll, m_controls.acSelectAll,
          m_controls.acTags, m_controls.acCopyURL, m_controls.acSaveList, m_controls.acLoadList,
          m_controls.acCopyTitle, m_controls.acOpenURL, m_controls.acEditPlaylist}) {
        if (action)
            action->setEnabled(idle);
    }
    // Busy before the first pumped event: a paste waiting in the queue must find the
    // analysis running, not start a second one.
    if (busy) {
        analysisBusy = true;
        cancelRequested = false;
    }
    Pump();
    if (idle) {
        m_jobList.UpdateJobActions();
        analysisBusy = false;
    }
    m_controls.acURLParsingCancel->setEnabled(busy);
    m_controls.acURLParsingCancel->setVisible(busy);
    if (idle && std::exchange(m_closePending, false))
        QTimer::singleShot(0, this, [this] { Q_EMIT closeDeferred(); });
}

bool TAddressAnalysis::CloseQuery() {
    if (!analysisBusy)
        return true;
    cancelRequested = true;
    m_closePending = true;
    return false;
}

void TAddressAnalysis::acPasteExecute() {
    // Taken for this paste alone: an automatic paste asked for while this one runs must
    // not make the rest of it quiet, nor end its quietness.
    const bool quiet = std::exchange(quietAnalysis, false);
    if (!AnalysisAllowed())
        return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return;
    View()->clearSelection();
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = data->text().split(lineEnd);

    SetAnalysisBusy(true);
    if (m_controls.pnlHelp)
        m_controls.pnlHelp->hide();
    TScopeExit finish([this] {
        ShowHelpWhenEmpty();
        SetAnalysisBusy(false);
        m_jobList.UpdateListActions();
    });
    const qsizetype count = std::min(lines.size(), MaxPastedLines);
    for (qsizetype i = 0; i < count; ++i) {
        Pump();
        if (!AnalyseAddress(lines[i], quiet) || cancelRequested)
            break;
    }
}

void TAddressAnalysis::acPasteAndDownloadExecute() {
    // A run must never start inside an analysis: both use the same video object.
    if (analysisBusy)
        return;
    m_controls.actionList->Execute(m_controls.acPaste);
    if (!analysisBusy && View()->topLevelItemCount() > 0 && m_controls.startRun)
        m_controls.startRun();
}

void TAddressAnalysis::acURLParsingCancelExecute() {
    cancelRequested = true;
    Pump();
}

void TAddressAnalysis::acLoadListExecute() {
    if (!AnalysisAllowed())
        return;
    const std::optional<TChosenJobList> chosen = ChooseJobListFile(m_controls.window);
    if (chosen)
        AnalyseAddressList(chosen->fileName, chosen->lines);
}

void TAddressAnalysis::pmFilesPopup() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    const bool hasText = data && data->hasText();
    m_controls.acPaste->setEnabled(hasText);
    m_controls.acPasteAndDownload->setEnabled(hasText);
}

void TAddressAnalysis::HandleClipboardChange() {
    pmFilesPopup();
    // Copy Title and Copy URL change the clipboard too; what the program copied itself is
    // no address the user gave it.
    if (ClipboardHoldsOwnCopy())
        return;
    if (!m_controls.window->isVisible() || !m_controls.acPaste->isEnabled() || !m_controls.autoPasteChecked ||
        !m_controls.autoPasteChecked())
        return;
    quietAnalysis = true;
    // A suspended action list runs no paste; the next paste by hand must not be quiet.
    if (!m_controls.actionList->Execute(m_controls.acPaste))
        quietAnalysis = false;
}

void TAddressAnalysis::HandleDroppedFiles(const QStringList& fileNames) {
    for (const QString& fileName : fileNames) {
        Pump();
        // A drop during an analysis would start a second one inside it.
        if (IsJobListFileName(fileName) && AnalysisAllowed())
            AnalyseAddressList(fileName, ReadJobListFile(fileName));
    }
    m_jobList.UpdateListActions();
}

void TAddressAnalysis::ProcessCommandLine(const QStringList& arguments) {
    autoStartDownload = false;
    if (!AnalysisAllowed())
        return;
    if (m_controls.pnlHelp)
        m_controls.pnlHelp->hide();
    // In the busy state like a paste: the events pumped meanwhile must not start a second
    // analysis or remove the row being filled.
    SetAnalysisBusy(true);
    TScopeExit finish([this] {
        ShowHelpWhenEmpty();
        SetAnalysisBusy(false);
        m_jobList.UpdateListActions();
    });
    for (const QString& argument : arguments) {
        Pump();
        if (argument == QStringLiteral("autostartdownload")) {
            autoStartDownload = true;
        } else if (IsJobListFileName(argument)) {
            AnalyseAddressList(argument, ReadJobListFile(argument));
        } else if (!AnalyseAddress(argument, false)) {
            break;
        }
        if (cancelRequested)
            break;
    }
}

void TAddressAnalysis::AnalyseAddressList(const QString& fileName, const std::optional<QStringList>& lines) {
    if (!lines) {
        Message(fileName + Gap + Lookup("IDS_121"), TMsgDlgType::Information, mbOK);
        return;
    }
    // Inside the command line the busy state is already held.
    const bool enterBusy = !analysisBusy;
    if (enterBusy)
        SetAnalysisBusy(true);
    if (m_controls.pnlHelp)
        m_controls.pnlHelp->hide();
    TScopeExit finish([this, enterBusy] {
        ShowHelpWhenEmpty();
        if (enterBusy)
            SetAnalysisBusy(false);
        m_jobList.UpdateListActions();
    });
    for (const QString& line : *lines) {
        Pump();
        if (!AnalyseAddress(line, false) || cancelRequested)
            break;
    }
}

bool TAddressAnalysis::AnalyseAddress(const QString& text, bool quiet) {
    // A line of blanks is as empty as an empty one; blanks around an address are no part of it.
    const QString address = text.trimmed();
    if (address.isEmpty())
        return true;
    const int existing = FindJobByAddress(address, View());
    if (existing >= 0) {
        Message(address + Gap + Lookup("IDS_124"), TMsgDlgType::Information, mbOK);
        QTreeWidgetItem* row = View()->topLevelItem(existing);
        if (row) {
            row->setSelected(true);
            View()->scrollToItem(row);
        }
        return true;
    }
    LONG kind = ADDR_UNKNOWN;
    m_controls.playlist->GetType(Ansi(address).c_str(), &kind);
    switch (kind) {
    case ADDR_VIDEO:
        return AddVideoJob(address, quiet);
    case ADDR_PLAYLIST:
    case ADDR_RESPONSES:
    case ADDR_USER:
    case ADDR_PROFILE_VIDEOS:
    case ADDR_PROFILE_FAVORITES:
        return AddPlaylistJob(address, quiet);
    case ADDR_PROFILE_PLAYLISTS:
        return AddUserPlaylists(address, quiet);
    case ADDR_UNKNOWN:
    case ADDR_UNSUPPORTED:
        if (quiet)
            return true;
        return Message(address + Gap + Lookup(kind == ADDR_UNKNOWN ? "IDS_125" : "IDS_152"),
                       TMsgDlgType::Information, mbOK | mbCancel) != mrCancel;
    default:
        return true;
    }
}

bool TAddressAnalysis::AddVideoJob(const QString& text, bool quiet) {
    TCHttpVideoDownload& video = *m_controls.video;
    TCYoutubePlayList& playlist = *m_controls.playlist;
    TPlaceholderRow placeholder(m_placeholder, View());
    Pump();
    HRESULT hr = S_OK;
    {
        const TVideoProgressBinding binding(video,
                                            [this](TCHttpVideoDownload*, LONG percent, std::int16_t* cancel) {
                                                CHttpVideoDownload1Progress(percent, cancel);
                                            });
        hr = video.PreOpen(Ansi(text).c_str());
    }
    if (hr != S_OK) {
        placeholder.Delete();
        if (hr == VD_E_CANCELLED)
            return false;
        if (quiet)
            return true;
        Bstr siteText;
        video.GetErrorBox(siteText.Put());
        return ReportOpenError(hr, text, FromBstr(siteText));
    }

    auto record = std::make_unique<TDownloadingInfo>();
    Bstr title;
    video.get_Title(title.Put());
    double duration = 0.0;
    video.get_Duration(&duration);
    record->Url = text;
    record->PageTitle = FromBstr(title);
    record->Title = MakeSafeFileName(record->PageTitle);
    record->IsPlaylist = false;
    record->Duration = duration;
    TDownloadingInfo& job = *record;
    TJobItem* row = placeholder.Release();
    row->Attach(std::move(record));

    // Whether the video has responses: the shared object reads them (its result does not
    // matter; a failure leaves it without links), its progress shown in the new row.
    Bstr responses;
    video.GetResponseURL(responses.Put());
    m_placeholder = row;
    playlist.Open(WideToNarrow(responses.View(), CP_ACP).c_str());
    m_placeholder = nullptr;
    ShowVideoJob(row, job);

    LONG links = 0;
    playlist.GetLinksCount(&links);
    if (links > 0 && Message(job.PageTitle + Gap + Lookup("IDS_155") + Gap + Lookup("IDS_156"),
                             TMsgDlgType::Confirmation, mbYes | mbNo) == mrYes) {
        return AddPlaylistJob(FromBstr(responses), quiet);
    }
    return true;
}

bool TAddressAnalysis::AddPlaylistJob(const QString& text, bool quiet) {
    // Every list job keeps the object that read it, for the cover the run fetches later.
    // Of the chosen engine's class, with the shared object's progress handler and proxy.
    std::unique_ptr<TCYoutubePlayList> list = m_controls.playlist->NewSibling();
    TPlaceholderRow placeholder(m_placeholder, View());
    Pump();
    const HRESULT hr = list->Open(Ansi(text).c_str());
    if (hr != S_OK) {
        placeholder.Delete();
        if (hr == VD_E_CANCELLED)
            return false;
        if (quiet)
            return true;
        Bstr siteText;
        list->GetErrorBox(siteText.Put());
        return ReportOpenError(hr, text, FromBstr(siteText));
    }

    auto record = std::make_unique<TDownloadingInfo>();
    record->IsPlaylist = true;
    record->Url = text;
    Bstr title;
    list->GetTitle(title.Put());
    record->PageTitle = FromBstr(title);
    LONG links = 0;
    for (LONG i = 0; list->GetLinksCount(&links), i < links; ++i) {
        double duration = 0.0;
        list->GetLinkDuration(i, &duration);
        // An entry of unknown length is no video that can be converted.
        if (duration == 0.0)
            continue;
        Bstr url;
        Bstr entryTitle;
        list->GetLinkURL(i, url.Put());
        list->GetLinkTitle(i, entryTitle.Put());
        const qint32 seconds = WholeSeconds(duration);
        record->EntryUrls << FromBstr(url);
        record->EntryTitles << FromBstr(entryTitle);
        record->EntryChecks << QString::fromUtf16(EntryChecked);
        record->EntryDurations << FormatDuration(seconds);
        record->EntrySeconds << QString::number(seconds);
        record->Duration += duration;
    }
    record->EntryCount = static_cast<std::int32_t>(record->EntryUrls.size());
    record->PlayList = std::move(list);
    if (record->EntryCount == 0) {
        const QString listTitle = record->PageTitle;
        placeholder.Delete();
        if (quiet)
            return true;
        return OfferSolutionsPage(AnalysisFailure,
                                  listTitle + Gap + Lookup("IDS_152") + Gap + Lookup("IDS_151"));
    }
    TJobItem* row = placeholder.Release();
    const TDownloadingInfo& job = *record;
    row->Attach(std::move(record));
    ShowPlaylistJob(row, job);
    return true;
}

bool TAddressAnalysis::AddUserPlaylists(const QString& text, bool quiet) {
    // Of the chosen engine's class, with the shared object's progress handler and proxy.
    std::unique_ptr<TCYoutubePlayList> list = m_controls.playlist->NewSibling();
    HRESULT hr = S_OK;
    {
        TPlaceholderRow placeholder(m_placeholder, View());
        Pump();
        hr = list->Open(Ansi(text).c_str());
    }
    if (hr != S_OK) {
        if (hr == VD_E_CANCELLED)
            return false;
        if (quiet)
            return true;
        Bstr siteText;
        list->GetErrorBox(siteText.Put());
        return ReportOpenError(hr, text, FromBstr(siteText));
    }
    const int rowsBefore = View()->topLevelItemCount();
    LONG links = 0;
    for (LONG i = 0; list->GetLinksCount(&links), i < links; ++i) {
        Bstr url;
        list->GetLinkURL(i, url.Put());
        if (!AddPlaylistJob(FromBstr(url), true))
            return false;
    }
    if (View()->topLevelItemCount() == rowsBefore && !quiet) {
        Bstr title;
        list->GetTitle(title.Put());
        return OfferSolutionsPage(AnalysisFailure,
                                  FromBstr(title) + Gap + Lookup("IDS_152") + Gap + Lookup("IDS_151"));
    }
    return true;
}

bool TAddressAnalysis::ReportOpenError(std::int32_t hr, const QString& address, const QString& siteText) {
    if (hr == VD_E_SITEERROR) {
        if (!siteText.isEmpty())
            return OfferSolutionsPage(AnalysisFailure, address + Gap + siteText + Gap + Lookup("IDS_151"));
        return OfferSolutionsPage(AnalysisFailure, address + Gap + Lookup("IDS_126"));
    }
    if (hr == VD_E_CONNECT) {
        return OfferSolutionsPage(AnalysisFailure,
                                  Lookup("IDS_127") + Gap + Lookup("IDS_128") + Gap + Lookup("IDS_151"));
    }
    return hr != VD_E_CANCELLED;
}

void TAddressAnalysis::CYoutubePlayList1Progress(std::int32_t percent, std::int16_t* cancel) {
    // Raised inside a component call, which lets nothing pass: whatever a pumped event
    // raises is shown here.
    try {
        if (listCoverBusy) {
            Pump();
            return;
        }
        ShowProgressAndPump(percent, cancel);
    } catch (...) {
        HandleCurrentException();
    }
}

void TAddressAnalysis::CHttpVideoDownload1Progress(std::int32_t percent, std::int16_t* cancel) {
    try {
        ShowProgressAndPump(percent, cancel);
    } catch (...) {
        HandleCurrentException();
    }
}

void TAddressAnalysis::ShowProgressAndPump(std::int32_t percent, std::int16_t* cancel) {
    Pump();
    if (m_placeholder)
        ShowAnalysisProgress(m_placeholder, percent);
    if (cancelRequested)
        *cancel = -1;
    Pump();
}
