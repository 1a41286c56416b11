// Registered window messages.
#include "frontend/app/windowmessages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>

#include <mutex>

// The first call for a name takes a fresh number from Qt's user event range and caches it. Later
// calls return the cached number. The mutex keeps two threads from giving one name two numbers.
int RegisterWindowMessage(const QString& name) {
    static std::mutex lock;
    static QHash<QString, int> numbers;
    std::lock_guard guard(lock);
    const auto found = numbers.constFind(name);
    if (found != numbers.cend()) {
        return *found;
    }
    const int number = QEvent::registerEventType();
    numbers.insert(name, number);
    return number;
}

void BroadcastWindowMessage(const QString& name) {
    QCoreApplication::postEvent(QCoreApplication::instance(),
                                new QEvent(static_cast<QEvent::Type>(RegisterWindowMessage(name))));
}
