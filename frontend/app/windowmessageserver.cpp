// The local socket of registered window messages.
#include "frontend/app/windowmessageserver.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

#include "frontend/app/windowmessages.h"

namespace {

/// A name is short; a client that sends more without a line end is cut off.
constexpr qint64 LongestLine = 256;
// How long a connection attempt may wait before the socket counts as abandoned.
constexpr int LiveServerWaitMs = 500;

/// Whether a program answers on the socket at path.
bool SomeoneListens(const QString& path) {
    QLocalSocket probe;
    probe.connectToServer(path);
    return probe.waitForConnected(LiveServerWaitMs);
}

} // namespace

// A relative XDG_RUNTIME_DIR is ignored. With it set to "/run/user/1000" the path is
// "/run/user/1000/varnelo/messages". Without it, for user id 1000, the path is
// "varnelo-1000/messages" in the temporary folder, so different users get different sockets.
QString WindowMessageSocketPath() {
    const QString configured = qEnvironmentVariable("VARNELO_MESSAGE_SOCKET");
    if (!configured.isEmpty()) {
        return configured;
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty() && QDir::isAbsolutePath(runtime)
                               ? runtime + QStringLiteral("/varnelo")
                               : QDir::tempPath() + QStringLiteral("/varnelo-") + QString::number(getuid());
    return folder + QStringLiteral("/messages");
}

TWindowMessageServer::TWindowMessageServer(const QStringList& acceptedNames, QObject* parent)
    : QObject(parent), m_acceptedNames(acceptedNames), m_server(new QLocalServer(this)) {
    const QString path = WindowMessageSocketPath();
    // listen does not create missing folders, so the socket's folder is created first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The file is removed only when the address is in use and nobody answers the probe. When a
    // live program answers, this server stays without the socket, which IsListening then reports.
    // Whether the second listen succeeded also shows only there.
    if (!m_server->listen(path) && m_server->serverError() == QAbstractSocket::AddressInUseError &&
        !SomeoneListens(path)) {
        // Left behind by a program that ended without closing it.
        QLocalServer::removeServer(path);
        m_server->listen(path);
    }
    connect(m_server, &QLocalServer::newConnection, this, &TWindowMessageServer::NewConnection);
}

TWindowMessageServer::~TWindowMessageServer() = default;

bool TWindowMessageServer::IsListening() const {
    return m_server->isListening();
}

void TWindowMessageServer::NewConnection() {
    // Takes every queued client. ReadLines runs once at once, for data that arrived before
    // readyRead was connected.
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
        connect(client, &QLocalSocket::readyRead, this, [this, client] { ReadLines(client); });
        // The socket is deleted once the client disconnects, so finished clients do not pile up
        // under the server.
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        ReadLines(client);
    }
}

void TWindowMessageServer::ReadLines(QLocalSocket* client) {
    while (client->canReadLine()) {
        // trimmed drops the line end, both "\n" and "\r\n", so a name matches with either.
        const QString name = QString::fromUtf8(client->readLine(LongestLine)).trimmed();
        if (m_acceptedNames.contains(name)) {
            BroadcastWindowMessage(name);
        }
    }
    // No complete line is left, yet the limit's worth of bytes is waiting: the client is sending a
    // line longer than any name, and it is dropped.
    if (client->bytesAvailable() >= LongestLine) {
        client->abort();
    }
}
