// The stand-in window of the job list tests.
#include "tests/frontend/jobs/jobwindow.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "frontend/jobs/jobitem.h"

// Builds the widgets, actions and playlist dialog first and wires them into one TJobControls,
// because the row actions and the analysis receive every control through that struct. Paste, Paste
// and Download, Load list and Output name start enabled; every other action starts disabled.
TestJobWindow::TestJobWindow() {
    resize(644, 455);
    lvFiles = new QTreeWidget(this);
    lvFiles->setObjectName(QStringLiteral("lvFiles"));
    SetUpJobListView(lvFiles);
    pnlHelp = new QLabel(QStringLiteral("Copy a link and paste here"), this);
    edOutputFolder = new QLineEdit(this);
    btnConvert = new QPushButton(QStringLiteral("Convert"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlHelp);
    // Stretch factor 1 gives the list all the spare height, so the help panel, the folder edit and
    // the button keep their natural size.
    layout->addWidget(lvFiles, 1);
    layout->addWidget(edOutputFolder);
    layout->addWidget(btnConvert);

    acPaste = MakeAction("acPaste", QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), true);
    acPasteAndDownload = MakeAction("acPasteAndDownload", QStringLiteral("Paste and Download"), {}, true);
    acRemove = MakeAction("acRemove", QStringLiteral("Remove"), QKeySequence(Qt::Key_Delete), false);
    acRemoveAll = MakeAction("acRemoveAll", QStringLiteral("Remove All"), {}, false);
    // Select All has no caption, only its shortcut.
    acSelectAll = MakeAction("acSelectAll", QString(), QKeySequence(Qt::CTRL | Qt::Key_A), false);
    acCopyTitle =
        MakeAction("acCopyTitle", QStringLiteral("Copy Title"), QKeySequence(Qt::CTRL | Qt::Key_C), false);
    acCopyURL = MakeAction("acCopyURL", QStringLiteral("Copy URL"), {}, false);
    acOpenURL = MakeAction("acOpenURL", QStringLiteral("Open URL in Browser..."), {}, false);
    acEditPlaylist = MakeAction("acEditPlaylist", QStringLiteral("Videos..."), {}, false);
    acTags = MakeAction("acTags", QStringLiteral("Tags..."), {}, false);
    acSaveList =
        MakeAction("acSaveList", QStringLiteral("Save list..."), QKeySequence(Qt::CTRL | Qt::Key_S), false);
    acLoadList =
        MakeAction("acLoadList", QStringLiteral("Load list..."), QKeySequence(Qt::CTRL | Qt::Key_L), true);
    acNameFormat = MakeAction("acNameFormat", QStringLiteral("Output name..."), {}, true);
    acURLParsingCancel =
        MakeAction("acURLParsingCancel", QStringLiteral("Cancel"), QKeySequence(Qt::Key_Escape), false);
    // Parented to the window, so the playlist dialog is deleted with it.
    frmYouTubePlaylist = new TfrmYouTubePlaylist(this);

    TJobControls controls;
    controls.window = this;
    controls.lvFiles = lvFiles;
    controls.pnlHelp = pnlHelp;
    controls.actionList = &ActionList1;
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
    // The Convert button is the only widget listed as idle-only.
    controls.idleOnlyWidgets = {btnConvert};
    controls.playlistDialog = frmYouTubePlaylist;
    controls.video = &CHttpVideoDownload1;
    controls.playlist = &CYoutubePlayList1;
    // These lambdas read the window's public fields each time they are called, so a test can set
    // pasteBlocked or autoPaste after construction and read runsStarted afterwards.
    controls.pasteBlocked = [this] { return pasteBlocked; };
    controls.autoPasteChecked = [this] { return autoPaste; };
    controls.startRun = [this] { ++runsStarted; };
    ActionList1.SuspendWhileFocused(edOutputFolder);
    // jobList must exist before the analysis, which is given a reference to it.
    jobList = std::make_unique<TJobListActions>(controls);
    analysis = std::make_unique<TAddressAnalysis>(controls, *jobList);
    // A deferred close from the analysis calls QWidget::close, which goes through closeEvent and
    // CloseQuery again.
    QObject::connect(analysis.get(), &TAddressAnalysis::closeDeferred, this, &QWidget::close);
}

// The analysis and the row actions go before the component objects they use.
TestJobWindow::~TestJobWindow() {
    // The analysis goes first because it holds a reference to *jobList.
    analysis.reset();
    jobList.reset();
}

// A false CloseQuery ignores the event and the window stays open; otherwise the event keeps its
// default acceptance and the window closes.
void TestJobWindow::closeEvent(QCloseEvent* event) {
    if (!analysis->CloseQuery())
        event->ignore();
}

// Each action is a child of the window and added to it, so its shortcut fires while the window is
// active; an empty QKeySequence means no shortcut.
QAction* TestJobWindow::MakeAction(const char* name, const QString& caption, const QKeySequence& shortcut,
                                   bool enabled) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    action->setEnabled(enabled);
    addAction(action);
    return action;
}
