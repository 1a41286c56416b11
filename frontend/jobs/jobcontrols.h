// What the job list and the address analysis work on: the main window's controls,
// actions and component objects, handed over once when the window is built.
#pragma once

#include <functional>

#include <QList>

class QAction;
class QTreeWidget;
class QWidget;
class TActionList;
class TCHttpVideoDownload;
class TCYoutubePlayList;
class TfrmYouTubePlaylist;

struct TJobControls {
    QWidget* window = nullptr; ///< the main form: owner of the dialogs it opens
    QTreeWidget* lvFiles = nullptr;
    QWidget* pnlHelp = nullptr; ///< the hint over the empty job list
    TActionList* actionList = nullptr;
    QAction* acPaste = nullptr;
    QAction* acPasteAndDownload = nullptr;
    QAction* acRemove = nullptr;
    QAction* acRemoveAll = nullptr;
    QAction* acSelectAll = nullptr;
    QAction* acCopyTitle = nullptr;
    QAction* acCopyURL = nullptr;
    QAction* acOpenURL = nullptr;
    QAction* acEditPlaylist = nullptr;
    QAction* acTags = nullptr;
    QAction* acSaveList = nullptr;
    QAction* acLoadList = nullptr;
    QAction* acNameFormat = nullptr;
    QAction* acURLParsingCancel = nullptr;
    /// Enabled only while no analysis runs: the toolbar frame, the Browse... button of
    /// the output folder, the bottom panel with Convert and Options...
    QList<QWidget*> idleOnlyWidgets;
    TfrmYouTubePlaylist* playlistDialog = nullptr;
    TCHttpVideoDownload* video = nullptr;  ///< CHttpVideoDownload1
    TCYoutubePlayList* playlist = nullptr; ///< CYoutubePlayList1, the shared playlist object
    /// True while a window that forbids pasting is showing (process window, output-name
    /// dialog, tag dialog).
    std::function<bool()> pasteBlocked;
    /// Whether "Auto-paste URLs from the Clipboard" is checked in the options.
    std::function<bool()> autoPasteChecked;
    /// Starts the conversion exactly as the Convert button does.
    std::function<void()> startRun;
};
