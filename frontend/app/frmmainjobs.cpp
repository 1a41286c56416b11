// The main window's job list: its actions, row actions and address analysis, built on the
// window's own controls, dialogs and component objects.
#include "frontend/app/frmmain.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "frontend/app/jobintake.h"
#include "frontend/conversion/frmmp3tags.h"
#include "frontend/conversion/frmnameformat.h"
#include "frontend/conversion/frmprocess.h"
#include "frontend/jobs/actionlist.h"
#include "frontend/jobs/addressanalysis.h"
#include "frontend/jobs/jobitem.h"
#include "frontend/jobs/joblistactions.h"
#include "frontend/settings/frmoptions.h"
#include "frontend/toolbar/frtoolbar.h"

namespace {

/// Hands what reaches the window from outside to the address analysis.
class TAnalysisIntake final : public TJobIntake {
public:
    // Keeps only a reference, so the analysis must outlive this object. In TfrmMain, analysis is
    // declared before m_analysisIntake, so the intake is destroyed first and never forwards to a
    // destroyed analysis.
    explicit TAnalysisIntake(TAddressAnalysis& analysis) : m_analysis(analysis) {}
    void HandleClipboardChange() override { m_analysis.HandleClipboardChange(); }
    void HandleDroppedFiles(const QStringList& paths) override { m_analysis.HandleDroppedFiles(paths); }
    void ProcessCommandLine(const QStringList& arguments) override {
        m_analysis.ProcessCommandLine(arguments);
    }

private:
    TAddressAnalysis& m_analysis;
};

} // namespace

// Every action, control and component object must exist before this runs. playlistDialog takes the
// playlist dialog's pointer as it is now, so that dialog must already be created.
void TfrmMain::CreateJobList() {
    SetUpJobListView(lvFiles);
    ActionList1 = std::make_unique<TActionList>();
    ActionList1->SuspendWhileFocused(edOutputFolder);

    TJobControls controls;
    controls.window = this;
    controls.lvFiles = lvFiles;
    controls.pnlHelp = pnlHelp;
    controls.actionList = ActionList1.get();
    controls.acPaste = acPaste;
    controls.acPasteAndDownload = acPasteAndDownload;
    controls.acRemove = acRemove;
    controls.acRemoveAll = acRemoveAll;
    controls.acSelectAll = acSelectAll;
    controls.acCopyTitle = acCopyTitle;
    controls.acCopyURL = acCopyURL;
    controls.acOpenURL = acOpenURL;
    controls.acEditPlaylist = acEditPlaylist;
    controls.acTags = acTags;
    controls.acSaveList = acSaveList;
    controls.acLoadList = acLoadList;
    controls.acNameFormat = acNameFormat;
    controls.acURLParsingCancel = acURLParsingCancel;
    controls.idleOnlyWidgets = {frToolBar1, btnOutput, cbPresets, btnOptions, btnConvert};
    controls.playlistDialog = frmYouTubePlaylist;
    controls.video = &CHttpVideoDownload1;
    controls.playlist = &CYoutubePlayList1;
    // These lambdas read the dialog pointers only when called. The process, name-format, tag and
    // options dialogs may therefore be created after this, but they must exist before the analysis
    // first asks.
    controls.pasteBlocked = [this] {
        return frmProcess->isVisible() || frmNameFormat->isVisible() || frmMP3Tags->isVisible();
    };
    controls.autoPasteChecked = [this] { return frmOptions->chAutoPaste->isChecked(); };
    // The run starts as the Convert button starts it.
    controls.startRun = [this] { btnConvert->click(); };

    jobList = std::make_unique<TJobListActions>(controls);
    // The analysis keeps working with jobList. jobList is declared before analysis in TfrmMain, so
    // it is destroyed after it.
    analysis = std::make_unique<TAddressAnalysis>(controls, *jobList);
    // When the analysis emits closeDeferred, it leads to the window's ordinary close, with its
    // close handling.
    connect(analysis.get(), &TAddressAnalysis::closeDeferred, this, &QWidget::close);
    m_analysisIntake = std::make_unique<TAnalysisIntake>(*analysis);
    // From here on, clipboard changes, dropped files and the command line reach the analysis.
    SetJobIntake(m_analysisIntake.get());
}
