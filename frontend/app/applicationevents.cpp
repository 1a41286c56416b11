// The application's registered messages.
#include "frontend/app/applicationevents.h"

#include <QCoreApplication>
#include <QEvent>

// The application instance must already exist: the filter goes on it, so it sees events sent to
// every object of the application.
TApplicationEvents::TApplicationEvents(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

TApplicationEvents::~TApplicationEvents() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

bool TApplicationEvents::eventFilter(QObject* watched, QEvent* event) {
    // Only the user-defined range is raised; every other event continues unfiltered.
    if (event->type() < QEvent::User || event->type() > QEvent::MaxUser) {
        return false;
    }
    // All handlers share this flag; if none sets it, the event reaches its receiver as usual.
    bool handled = false;
    Q_EMIT Message(watched, event, &handled);
    return handled;
}
