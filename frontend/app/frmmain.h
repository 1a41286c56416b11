// TfrmMain: the main window as a container: its controls, actions, timers, the objects it
// owns (settings store, converter, component wrappers, dialogs) and its start-up and
// shut-down steps.
#pragma once

#include <cstdint>
#include <memory>

#include <QMetaObject>
#include <QString>
#include <QWidget>

#include "frontend/conversion/runcontrols.h"
#include "packages/wrappers/converterclient.h"
#include "packages/wrappers/vidrakewrappers.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QTreeWidget;
class TActionList;
class TAddressAnalysis;
class TApplicationEvents;
class TConversionRun;
class TJobIntake;
class TJobListActions;
class TLangTranslator;
class TRegedit;
class TfrToolBar;
class TfrmMP3Tags;
class TfrmNameFormat;
class TfrmOptions;
class TfrmProcess;
class TfrmYouTubePlaylist;

/// This program's number in the maker's numbering of its programs.
inline constexpr std::int32_t ProductNumber = 19;
/// The registered message by which the maker's installers announce a newly installed program.
inline constexpr char InstalledMessageName[] = "VRNAPPINSTALLED";

/// Created once after the data module; the program ends when it closes. The controls are
/// public: they are the working copies the other windows and the run read.
class TfrmMain final : public QWidget {
    Q_OBJECT

public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;
    TfrmMain(const TfrmMain&) = delete;
    TfrmMain& operator=(const TfrmMain&) = delete;

    /// Attaches the job list's address intake, which from then on receives clipboard
    /// changes, dropped files and the command line; without one they are not taken in.
    void SetJobIntake(TJobIntake* intake) { m_intake = intake; }

    /// Stores the main window's values: First false, the selected preset, and the output
    /// folder when it names an existing folder.
    void SaveMainSettings();
    /// Restores them when the window is shown: the help shape while First, the stored
    /// output folder or, when that does not exist, the program's default folder (created).
    void LoadMainSettings();
    /// Rebuilds the preset list in the active language and selects the stored preset.
    void FillPresets();
    /// ".wav" for the WAV preset, ".mp3" otherwise.
    QString PresetExtension() const;
    /// Hands the options' proxy (or none) to the video object.
    void ApplyProxy();
    /// The Convert button: the conversion run (also started by Paste and Download and by
    /// "autostartdownload").
    void btnConvertClick();
    /// "Tags...": the tag dialog for the selected single-video job.
    void acTagsExecute();

    // The handlers this window owns.
    void tmShowTimer();
    void btnOutputClick();
    void edOutputChange();
    void acNameFormatExecute();
    void btnOptionsClick();
    void siLang1ChangeLanguage();
    void ApplicationEvents1Message(QObject* receiver, QEvent* event, bool* handled);
    void HandleClipboardChange();
    void HandleDroppedFiles(const QStringList& paths);
    void ProcessCommandLine();

    TfrToolBar* frToolBar1;
    QLabel* lblInput;
    QTreeWidget* lvFiles;
    QWidget* pnlHelp;
    QFrame* shHelp;
    QLabel* lblHelp;
    QPushButton* btnPaste;
    QPushButton* btnCancel;
    QPushButton* Button1;
    QPushButton* btnTags;
    QPushButton* Button2;
    QLabel* lblOutputFolder;
    QLineEdit* edOutputFolder;
    QPushButton* btnOutput;
    QPushButton* btnNameFormat;
    QLabel* lblPresets;
    QComboBox* cbPresets;
    QPushButton* btnOptions;
    QPushButton* btnConvert;
    QTimer* Timer1;
    QTimer* tmBatch;
    QTimer* tmShow;
    QMenu* pmFiles;

    QAction* acPaste;
    QAction* acPasteAndDownload;
    QAction* acRemove;
    QAction* acRemoveAll;
    QAction* acSelectAll;
    QAction* acCopyTitle;
    QAction* acCopyURL;
    QAction* acOpenURL;
    QAction* acEditPlaylist;
    QAction* acTags;
    QAction* acSaveList;
    QAction* acLoadList;
    QAction* acNameFormat;
    QAction* acURLParsingCancel;

    TLangTranslator* siLang1;
    TApplicationEvents* ApplicationEvents1;
    TCHttpVideoDownload CHttpVideoDownload1;
    TCYoutubePlayList CYoutubePlayList1;
    TVideoConverter converter;
    /// The actions' list (suspended while the output folder box has the focus), the job
    /// list's row actions and the address analysis with the analysis state
    /// (analysis->quietAnalysis, autoStartDownload, listCoverBusy, ...). They use the
    /// component objects above and go before them.
    std::unique_ptr<TActionList> ActionList1;
    std::unique_ptr<TJobListActions> jobList;
    std::unique_ptr<TAddressAnalysis> analysis;

    TfrmOptions* frmOptions = nullptr;
    TfrmYouTubePlaylist* frmYouTubePlaylist = nullptr;
    TfrmNameFormat* frmNameFormat = nullptr;
    TfrmMP3Tags* frmMP3Tags = nullptr;
    TfrmProcess* frmProcess = nullptr;
    std::unique_ptr<TRegedit> regedit;
    /// The conversion run: its state, its timers' handlers and its progress handler.
    std::unique_ptr<TConversionRun> conversionRun;

    /// The number of the registered message "VRNAPPINSTALLED".
    int installedMessage = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    /// The construction steps in their order; the constructor's body.
    void Construct();
    void BuildForm();
    /// What the conversion run works on.
    TRunControls RunControls();
    /// Creates the job list's actions and analysis on the window's controls and attaches
    /// the analysis as the job intake.
    void CreateJobList();
    QAction* MakeAction(const char* name, const QString& caption, const QKeySequence& shortcut, bool enabled);
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    /// Widens the buttons whose captions need more room in the active language.
    void FitCaptions();
    void SetKeyboardOrder();
    /// Accessible names and descriptions that no caption gives by itself; again after a
    /// language change.
    void DescribeForScreenReaders();
    /// Tells the user what start-up had to repair or could not do.
    void ReportStartupProblems();

    TJobIntake* m_intake = nullptr;
    std::unique_ptr<TJobIntake> m_analysisIntake;
    QMetaObject::Connection nextClipboardViewer;
    HRESULT m_converterCreated = S_OK;
    bool m_shown = false;
};

/// The program's main window; null before it is created and after it is destroyed.
extern TfrmMain* frmMain;
