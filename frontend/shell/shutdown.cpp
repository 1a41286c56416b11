// Power-off and reboot requests to systemd-logind.
#include "frontend/shell/shutdown.h"

#include <QDBusConnection>
#include <QMutex>

#include <utility>

namespace {

// Guards the sender kept in Sender(), so that replacing it and reading it from different threads
// never overlap.
QMutex senderLock;
TPowerRequestSender& Sender() {
    static TPowerRequestSender sender;
    return sender;
}

bool SendOnSystemBus(const QDBusMessage& request) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        return false;
    }
    // The call blocks until logind replies; an error reply, or no reply at all, gives false.
    return bus.call(request, QDBus::Block).type() == QDBusMessage::ReplyMessage;
}

} // namespace

QDBusMessage MakeShutdownRequest(bool reboot, bool force) {
    QDBusMessage request = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"),
        reboot ? QStringLiteral("Reboot") : QStringLiteral("PowerOff"));
    // logind's single argument is "interactive", the inverse of force: force=true sends false.
    request << !force;
    return request;
}

TPowerRequestSender SetPowerRequestSender(TPowerRequestSender sender) {
    QMutexLocker lock(&senderLock);
    return std::exchange(Sender(), std::move(sender));
}

bool ShutDownComputer(bool reboot, bool force) {
    TPowerRequestSender sender;
    {
        QMutexLocker lock(&senderLock);
        // The sender is copied under the lock and called outside it, so a slow request does not
        // hold the lock, and a sender may itself call SetPowerRequestSender.
        sender = Sender();
    }
    const QDBusMessage request = MakeShutdownRequest(reboot, force);
    // An empty sender, the state until a test installs one, means the real system bus.
    return sender ? sender(request) : SendOnSystemBus(request);
}
