// Registered window messages from other processes: a local socket on which the maker's
// installers (or any program of the same user) name the message they broadcast.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

/// The socket's path: $VARNELO_MESSAGE_SOCKET when set, else "varnelo/messages" in
/// $XDG_RUNTIME_DIR, else in "varnelo-UID" in the temporary folder.
QString WindowMessageSocketPath();

/// Listens on WindowMessageSocketPath() (only the user may connect). A client writes one
/// message name per line ("VRNAPPINSTALLED\n"); every line that is one of the accepted
/// names is broadcast to the application as BroadcastWindowMessage does, other lines are
/// ignored. When another running program already listens there, this one stays silent and
/// that one receives the messages; a socket file that nobody answers is replaced.
class TWindowMessageServer final : public QObject {
public:
    TWindowMessageServer(const QStringList& acceptedNames, QObject* parent = nullptr);
    ~TWindowMessageServer() override;
    TWindowMessageServer(const TWindowMessageServer&) = delete;
    TWindowMessageServer& operator=(const TWindowMessageServer&) = delete;

    /// Whether this server received the socket.
    bool IsListening() const;

private:
    void NewConnection();
    void ReadLines(QLocalSocket* client);

    const QStringList m_acceptedNames;
    QLocalServer* m_server;
};
