// A small window that hosts the job list the way the main window does: the list, the
// help panel, the actions, the playlist dialog, the two shared component objects, the
// row actions and the analysis. Tests drive it instead of the whole program.
#pragma once

#include <functional>
#include <memory>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

#include "frontend/jobs/actionlist.h"
#include "frontend/jobs/addressanalysis.h"
#include "frontend/jobs/frmyoutubeplaylist.h"
#include "frontend/jobs/joblistactions.h"
#include "packages/wrappers/vidrakewrappers.h"

class TestJobWindow final : public QWidget {
public:
    TestJobWindow();
    ~TestJobWindow() override;

    QTreeWidget* lvFiles;
    QLabel* pnlHelp;
    QLineEdit* edOutputFolder;
    QPushButton* btnConvert;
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
    TActionList ActionList1;
    TCHttpVideoDownload CHttpVideoDownload1;
    TCYoutubePlayList CYoutubePlayList1;
    TfrmYouTubePlaylist* frmYouTubePlaylist;
    std::unique_ptr<TJobListActions> jobList;
    std::unique_ptr<TAddressAnalysis> analysis;

    bool autoPaste = false;
    bool pasteBlocked = false;
    int runsStarted = 0;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* MakeAction(const char* name, const QString& caption, const QKeySequence& shortcut, bool enabled);
};
