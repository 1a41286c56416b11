// Windows that minimize the whole program.
#include "frontend/shell/programminimize.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace {

/// Watches both windows' state changes; a child of window, so it goes with it.
class TProgramMinimizer final : public QObject {
public:
    TProgramMinimizer(QWidget* window, QWidget* mainWindow)
        : QObject(window), m_window(window), m_mainWindow(mainWindow) {
        window->installEventFilter(this);
        mainWindow->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::WindowStateChange || !m_window || !m_mainWindow) {
            return false;
        }
        const bool windowMinimized = m_window->windowState() & Qt::WindowMinimized;
        const bool mainMinimized = m_mainWindow->windowState() & Qt::WindowMinimized;
        if (watched == m_window && windowMinimized && !mainMinimized) {
            m_mainWindow->showMinimized();
        } else if (watched == m_mainWindow && !mainMinimized && windowMinimized && m_window->isVisible()) {
            // The program is back: so is the window, which is what the user works in.
            m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
            m_window->raise();
            m_window->activateWindow();
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_mainWindow;
};

} // namespace

void MinimizeProgramWith(QWidget* window, QWidget* mainWindow) {
    if (window && mainWindow) {
        new TProgramMinimizer(window, mainWindow);
    }
}
