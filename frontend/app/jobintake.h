// TJobIntake: where the main window hands what comes from outside it (clipboard changes,
// dropped files, the command line) to the job list's address intake.
#pragma once

#include <QStringList>

class TJobIntake {
public:
    virtual ~TJobIntake() = default;

    /// The clipboard's content changed. The main window observes the clipboard from its
    /// creation to its destruction.
    virtual void HandleClipboardChange() = 0;
    /// Local files were dropped on the main window.
    virtual void HandleDroppedFiles(const QStringList& paths) = 0;
    /// The program's arguments (without the program itself), once, from the start-up step
    /// after the first show; it may set the analysis's autoStartDownload.
    virtual void ProcessCommandLine(const QStringList& arguments) = 0;
};
