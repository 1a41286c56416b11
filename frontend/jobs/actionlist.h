// The main window's action list: handlers bound to actions, the suspended state while a
// text box needs the keys, and executing an action from code.
#pragma once

#include <functional>

#include <QObject>

class QAction;
class QWidget;

class TActionList final : public QObject {
    Q_OBJECT

public:
    explicit TActionList(QObject* parent = nullptr);

    /// Runs handler when action is triggered (menu, button, shortcut), unless the list
    /// is suspended; what it raises is shown in the application's error dialog.
    void Bind(QAction* action, std::function<void()> handler);

    /// While suspended no bound handler runs.
    void SetSuspended(bool suspended) { m_suspended = suspended; }
    bool Suspended() const { return m_suspended; }

    /// Executes an action from code: runs its handler only when the action is enabled and
    /// the list is not suspended. True when it ran.
    bool Execute(QAction* action);

    /// Suspends the list while box has the keyboard focus (edInputEnter / edInputExit), so
    /// that the editing keys act on the box.
    void SuspendWhileFocused(QWidget* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edInputEnter() { SetSuspended(true); }
    void edInputExit() { SetSuspended(false); }

    bool m_suspended = false;
    QWidget* m_box = nullptr;
};
