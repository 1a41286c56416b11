// Minimizing a window of the program puts the whole program away, as its one task-bar entry
// does: the main window goes with it, and comes back with it.
#pragma once

class QWidget;

/// From now on, minimizing window minimizes mainWindow (and with it the program); restoring
/// mainWindow brings window back when it is still shown. window is a dialog or tool window
/// owned by mainWindow; the link ends with window.
void MinimizeProgramWith(QWidget* window, QWidget* mainWindow);
