// The running update checks of the program.
#include "frontend/update/updatecheck.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSet>

#include "frontend/update/checkingupdates.h"

namespace {

/// Touched on the GUI thread only.
QSet<TCheckingUpdates*>& RunningChecks() {
    static QSet<TCheckingUpdates*> checks;
    return checks;
}

/// A stopped download ends within a second; this only bounds a check stuck elsewhere.
constexpr int StopWaitMilliseconds = 10000;

} // namespace

void StartUpdateCheck(std::int32_t productNumber, const QString& productKey, bool manual) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        return;
    }
    static const bool stopAtQuit = [app] {
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, &StopUpdateChecks);
        return true;
    }();
    Q_UNUSED(stopAtQuit);
    auto* check = new TCheckingUpdates(productNumber, productKey, manual);
    RunningChecks().insert(check);
    // The application object, not the thread, receives the signal, so the thread object
    // can be deleted in the handler.
    QObject::connect(check, &QThread::finished, app, [check] {
        if (RunningChecks().remove(check)) {
            delete check;
        }
    });
    check->start();
}

bool UpdateChecksRunning() {
    return !RunningChecks().isEmpty();
}

void StopUpdateChecks() {
    for (TCheckingUpdates* check : std::as_const(RunningChecks())) {
        check->RequestStop();
    }
    const QDeadlineTimer deadline(StopWaitMilliseconds);
    while (!RunningChecks().isEmpty() && !deadline.hasExpired()) {
        // Serves a worker waiting for the GUI thread (which now declines at once) and the
        // finished signals, which free the checks.
        QCoreApplication::processEvents();
        if (!RunningChecks().isEmpty()) {
            (*RunningChecks().cbegin())->wait(QDeadlineTimer(20));
        }
    }
}
