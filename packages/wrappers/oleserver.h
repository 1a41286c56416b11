// The base of the client-side component wrappers: creates the server object on first use
// (a running object first, else a new one) and keeps it until Disconnect.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/com/runtime.h"

/// How a wrapper reaches its server object.
enum class TConnectKind {
    ckRunningOrNew,   // a running object of the class, else a new one
    ckNewInstance,    // always a new object
    ckRunningInstance // only a running object
};

/// Raised when a wrapper cannot create its object: the system's message for the code,
/// then ", ClassID: " and the class identifier in braces.
class EOleServerError : public std::runtime_error {
public:
    EOleServerError(HRESULT code, const CLSID& clsid);
    HRESULT Code() const { return m_code; }

private:
    HRESULT m_code;
};

class TOleServer {
public:
    TOleServer(const CLSID& clsid, const IID& iid, TConnectKind kind = TConnectKind::ckRunningOrNew)
        : m_clsid(clsid), m_iid(iid), m_connectKind(kind) {}
    virtual ~TOleServer() = default;
    TOleServer(const TOleServer&) = delete;
    TOleServer& operator=(const TOleServer&) = delete;

    /// Reaches the server object now (raises EOleServerError when it cannot).
    void Connect();
    /// Releases the server object; the next use reaches a new one.
    void Disconnect();
    bool Connected() const { return static_cast<bool>(m_server); }
    const CLSID& ClassId() const { return m_clsid; }
    /// Serves another class of the same interface from now on: a different class releases
    /// the object, and the next use reaches one of the new class.
    void SetClassId(const CLSID& clsid);

protected:
    /// The server's default interface, connecting first when needed.
    IUnknown* Server();
    /// Called after the object has been reached and before it is released.
    virtual void ServerConnected() {}
    virtual void ServerDisconnecting() {}

private:
    CLSID m_clsid;
    IID m_iid;
    TConnectKind m_connectKind;
    ComPtr<IUnknown> m_server;
};
