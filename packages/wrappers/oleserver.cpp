// Reaching a wrapper's server object.
#include "packages/wrappers/oleserver.h"

// 52: ckNewInstance skips the running object; hr then keeps MK_E_UNAVAILABLE, which sends control
// into the creation branch below.
EOleServerError::EOleServerError(HRESULT code, const CLSID& clsid)
    : std::runtime_error(HResultText(code) + ", ClassID: " + GuidToString(clsid)), m_code(code) {}

void TOleServer::Connect() {
    if (m_server)
        return;
    ComPtr<IUnknown> server;
    HRESULT hr = MK_E_UNAVAILABLE;
    if (m_connectKind != TConnectKind::ckNewInstance) {
        ComPtr<IUnknown> running;
        hr = GetActiveObject(m_clsid, nullptr, running.Put());
        if (SUCCEEDED(hr))
            hr = running->QueryInterface(m_iid, server.PutVoid());
    }
    // ckRunningInstance never creates an object, so a missing running object leaves hr failed and
    // raises. Under ckRunningOrNew, a running object that lacks m_iid also falls back to a new
    // one.
    if (FAILED(hr) && m_connectKind != TConnectKind::ckRunningInstance)
        hr = CoCreateInstance(m_clsid, nullptr, CLSCTX_SERVER, m_iid, server.PutVoid());
    if (FAILED(hr))
        throw EOleServerError(hr, m_clsid);
    // m_server is set before ServerConnected runs, so a hook that calls DefaultInterface goes
    // through Connect, finds the object and returns at once.
    m_server = std::move(server);
    ServerConnected();
}

void TOleServer::Disconnect() {
    if (!m_server)
        return;
    // The hook runs while the object is still held, so a sink can still unadvise from it.
    ServerDisconnecting();
    m_server.Reset();
}

void TOleServer::SetClassId(const CLSID& clsid) {
    if (clsid == m_clsid)
        return;
    Disconnect();
    m_clsid = clsid;
}

IUnknown* TOleServer::Server() {
    Connect();
    return m_server.Get();
}
