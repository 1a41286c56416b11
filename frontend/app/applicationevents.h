// TApplicationEvents: the application's registered messages, offered to a handler before
// anything else sees them.
#pragma once

#include <QObject>

class QEvent;

/// Watches the events delivered to any object of the application; those of the
/// registered-message range (see windowmessages.h) are raised as Message. A handler that
/// sets *handled stops the event there.
class TApplicationEvents final : public QObject {
    Q_OBJECT

public:
    explicit TApplicationEvents(QObject* parent = nullptr);
    ~TApplicationEvents() override;
    TApplicationEvents(const TApplicationEvents&) = delete;
    TApplicationEvents& operator=(const TApplicationEvents&) = delete;

Q_SIGNALS:
    void Message(QObject* receiver, QEvent* event, bool* handled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
