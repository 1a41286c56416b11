// The reusable connection point and the enumerators behind connection point containers.
#include "platform/com/connectionpoint.h"

#include <new>

#include "platform/com/refcountedobject.h"

namespace {

// A snapshot enumerator: items are AddRef'ed copies taken when it was made.
template <class Interface, class Item, class Traits>
class SnapshotEnumerator final : public CRefCountedObject<Interface> {
public:
    // The enumerator takes its own reference on every item, so the snapshot stays valid after the
    // source changes; the destructor gives those references back.
    explicit SnapshotEnumerator(std::vector<Item> items, std::size_t position = 0)
        : m_items(std::move(items)), m_position(position) {
        for (auto& item : m_items)
            Traits::AddRef(item);
    }
    ~SnapshotEnumerator() override {
        for (auto& item : m_items)
            Traits::Release(item);
    }

    // Each item copied out gets an extra reference that belongs to the caller. For example, with 3
    // items at position 1 and count 5, two items are copied, *fetched is 2 and the result is
    // S_FALSE.
    HRESULT Next(ULONG count, Item* items, ULONG* fetched) noexcept override {
        if (!items)
            return E_POINTER;
        ULONG n = 0;
        while (n < count && m_position < m_items.size()) {
            items[n] = m_items[m_position++];
            Traits::AddRef(items[n]);
            ++n;
        }
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    // The position is clamped to the end. For example, with 3 items at position 2, Skip(4) finds 1
    // item left, moves to position 3 and returns S_FALSE; Skip(0) always returns S_OK.
    HRESULT Skip(ULONG count) noexcept override {
        const std::size_t left = m_items.size() - m_position;
        m_position += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() noexcept override {
        m_position = 0;
        return S_OK;
    }
    // The clone copies the items and the current position, and its constructor adds its own
    // reference on each item.
    HRESULT Clone(Interface** copy) noexcept override {
        if (!copy)
            return E_POINTER;
        *copy = new (std::nothrow) SnapshotEnumerator(m_items, m_position);
        return *copy ? S_OK : E_OUTOFMEMORY;
    }

private:
    std::vector<Item> m_items;
    std::size_t m_position;
};

// Only pUnk is reference counted; the cookie is copied as a plain value.
struct ConnectDataTraits {
    static void AddRef(CONNECTDATA& d) { d.pUnk->AddRef(); }
    static void Release(CONNECTDATA& d) { d.pUnk->Release(); }
};
struct ConnectionPointTraits {
    static void AddRef(IConnectionPoint* p) { p->AddRef(); }
    static void Release(IConnectionPoint* p) { p->Release(); }
};

using ConnectionEnumerator = SnapshotEnumerator<IEnumConnections, CONNECTDATA, ConnectDataTraits>;
using ConnectionPointEnumerator =
    SnapshotEnumerator<IEnumConnectionPoints, IConnectionPoint*, ConnectionPointTraits>;

} // namespace

ConnectionPoint::ConnectionPoint(IConnectionPointContainer* container, const IID& outgoing)
    : m_container(container), m_outgoing(outgoing) {}

ConnectionPoint::~ConnectionPoint() {
    DisconnectAll();
}

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** ppv) noexcept {
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IConnectionPoint::iid) {
        *ppv = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// The point has no count of its own; its references are the container's, so it lives as long as
// the container object.
ULONG ConnectionPoint::AddRef() noexcept {
    return m_container->AddRef();
}
ULONG ConnectionPoint::Release() noexcept {
    return m_container->Release();
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) noexcept {
    if (!iid)
        return E_POINTER;
    *iid = m_outgoing;
    return S_OK;
}

// The caller gets a new reference to the container.
HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) noexcept {
    if (!container)
        return E_POINTER;
    *container = m_container;
    m_container->AddRef();
    return S_OK;
}

// The stored pointer is the one QueryInterface returned for the outgoing interface, and the slot
// keeps the reference that call added. For example, with slots [A, empty, C] the new sink goes
// into slot 1 and gets cookie 2.
HRESULT ConnectionPoint::Advise(IUnknown* sink, std::uint32_t* cookie) noexcept {
    if (!sink || !cookie)
        return E_POINTER;
    *cookie = 0;
    IUnknown* connected = nullptr;
    if (FAILED(sink->QueryInterface(m_outgoing, reinterpret_cast<void**>(&connected))) || !connected)
        return CONNECT_E_CANNOTCONNECT;
    for (std::size_t i = 0; i < m_sinks.size(); ++i) {
        if (!m_sinks[i]) {
            m_sinks[i] = connected;
            *cookie = static_cast<std::uint32_t>(i + 1);
            return S_OK;
        }
    }
    try {
        // If growing the array throws, the reference from QueryInterface is given back, and no
        // slot or cookie is created.
        m_sinks.push_back(connected);
    } catch (const std::bad_alloc&) {
        connected->Release();
        return E_OUTOFMEMORY;
    }
    *cookie = static_cast<std::uint32_t>(m_sinks.size());
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(std::uint32_t cookie) noexcept {
    // Cookie 0, a cookie past the array's end, and a cookie whose slot is already empty are all
    // rejected, so a repeated Unadvise fails.
    if (cookie == 0 || cookie > m_sinks.size() || !m_sinks[cookie - 1])
        return CONNECT_E_NOCONNECTION;
    IUnknown* sink = m_sinks[cookie - 1];
    // The slot is emptied before Release, so any code that Release runs already sees the
    // connection as gone.
    m_sinks[cookie - 1] = nullptr;
    sink->Release();
    return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections) noexcept {
    if (!connections)
        return E_POINTER;
    // Only filled slots are listed, each with its cookie; the enumerator adds its own reference to
    // every sink.
    std::vector<CONNECTDATA> items;
    for (std::size_t i = 0; i < m_sinks.size(); ++i)
        if (m_sinks[i])
            items.push_back({m_sinks[i], static_cast<std::uint32_t>(i + 1)});
    *connections = new (std::nothrow) ConnectionEnumerator(std::move(items));
    return *connections ? S_OK : E_OUTOFMEMORY;
}

void ConnectionPoint::DisconnectAll() {
    std::vector<IUnknown*> sinks;
    // The swap leaves m_sinks empty before any sink is released, so code run during those releases
    // finds no connections.
    sinks.swap(m_sinks);
    for (IUnknown* sink : sinks)
        if (sink)
            sink->Release();
}

HRESULT CreateConnectionPointEnumerator(const std::vector<IConnectionPoint*>& items,
                                        IEnumConnectionPoints** points) {
    if (!points)
        return E_POINTER;
    *points = new (std::nothrow) ConnectionPointEnumerator(items);
    return *points ? S_OK : E_OUTOFMEMORY;
}
