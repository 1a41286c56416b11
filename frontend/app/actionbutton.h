// Buttons that show and execute an action: caption, enabled and visible state follow it.
#pragma once

class QAbstractButton;
class QAction;

/// From now on button shows action's caption, enabled and visible state, and a
/// click executes the action.
void BindButtonToAction(QAbstractButton* button, QAction* action);
