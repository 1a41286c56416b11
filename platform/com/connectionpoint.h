// Outgoing interfaces: connection point containers, connection points, and a reusable
// connection point that keeps its sinks in an array with empty slots.
#pragma once

#include <vector>

#include "platform/com/dispatch.h"

struct IConnectionPointContainer;

struct CONNECTDATA {
    IUnknown* pUnk;
    std::uint32_t dwCookie;
};

struct IEnumConnections : IUnknown {
    static constexpr IID iid = MakeGuid("B196B287-BAB4-101A-B69C-00AA00341D07");
    virtual HRESULT Next(ULONG count, CONNECTDATA* items, ULONG* fetched) noexcept = 0;
    virtual HRESULT Skip(ULONG count) noexcept = 0;
    virtual HRESULT Reset() noexcept = 0;
    virtual HRESULT Clone(IEnumConnections** copy) noexcept = 0;
};

struct IConnectionPoint : IUnknown {
    static constexpr IID iid = MakeGuid("B196B286-BAB4-101A-B69C-00AA00341D07");
    virtual HRESULT GetConnectionInterface(IID* iid) noexcept = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) noexcept = 0;
    /// Connects a sink; it must answer QueryInterface for the outgoing interface.
    virtual HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) noexcept = 0;
    virtual HRESULT Unadvise(std::uint32_t cookie) noexcept = 0;
    virtual HRESULT EnumConnections(IEnumConnections** connections) noexcept = 0;
};

struct IEnumConnectionPoints : IUnknown {
    static constexpr IID iid = MakeGuid("B196B285-BAB4-101A-B69C-00AA00341D07");
    virtual HRESULT Next(ULONG count, IConnectionPoint** items, ULONG* fetched) noexcept = 0;
    virtual HRESULT Skip(ULONG count) noexcept = 0;
    virtual HRESULT Reset() noexcept = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** copy) noexcept = 0;
};

struct IConnectionPointContainer : IUnknown {
    static constexpr IID iid = MakeGuid("B196B284-BAB4-101A-B69C-00AA00341D07");
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) noexcept = 0;
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) noexcept = 0;
};

/// Property change notifications; offered as a connection point, never called here.
struct IPropertyNotifySink : IUnknown {
    static constexpr IID iid = MakeGuid("9BFBBC02-EFF1-101A-84ED-00AA00341D07");
    virtual HRESULT OnChanged(DISPID id) noexcept = 0;
    virtual HRESULT OnRequestEdit(DISPID id) noexcept = 0;
};

/// A connection point owned by its container object, whose reference count it shares.
/// Sinks live in an array; Unadvise empties a slot, Advise fills the first empty slot,
/// and the cookie is the slot number + 1.
class ConnectionPoint final : public IConnectionPoint {
public:
    ConnectionPoint(IConnectionPointContainer* container, const IID& outgoing);
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) noexcept override;
    ULONG AddRef() noexcept override;
    ULONG Release() noexcept override;
    HRESULT GetConnectionInterface(IID* iid) noexcept override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) noexcept override;
    HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) noexcept override;
    HRESULT Unadvise(std::uint32_t cookie) noexcept override;
    HRESULT EnumConnections(IEnumConnections** connections) noexcept override;

    const IID& Outgoing() const { return m_outgoing; }
    /// The connection array, with null entries for empty slots.
    const std::vector<IUnknown*>& Sinks() const { return m_sinks; }
    /// Releases every sink (the owner's destructor calls it).
    void DisconnectAll();

private:
    IConnectionPointContainer* m_container;
    IID m_outgoing;
    std::vector<IUnknown*> m_sinks;
};

/// An IEnumConnectionPoints over a fixed list (new reference in *points).
HRESULT CreateConnectionPointEnumerator(const std::vector<IConnectionPoint*>& items,
                                        IEnumConnectionPoints** points);
