// What every class implementing the video or the playlist contract shares around its core
// object, in Vidrake and in the yt-dlp engine alike: reference counting with aggregation,
// IDispatch from the contract's description, the two connection points, class information,
// and firing Progress to the connected sinks.
#pragma once

#include "interfaces/vidrakeinterfaces.h"
#include "platform/com/classinfo.h"
#include "platform/com/componentmodule.h"
#include "platform/com/connectionpoint.h"
#include "platform/com/dispatchimpl.h"
#include "platform/com/refcountedobject.h"
#include "platform/com/typedescription.h"

struct ComponentClassInfo {
    const InterfaceDescription& (*interfaceDescription)();
    const CoClassDescription& (*classDescription)();
    const IID& eventsIid;
};

/// Core is the object's behaviour, whose virtual Fire(value, cancel) is its progress
/// target; Interface its dual interface; Extra further interfaces the object answers after
/// the standard ones.
template <class Core, class Interface, const ComponentClassInfo& Info, class... Extra>
class CComponentObject : public Core,
                         public CDispatchImpl<CComponentObject<Core, Interface, Info, Extra...>, Interface>,
                         public IConnectionPointContainer,
                         public IProvideClassInfo2,
                         public Extra... {
public:
    /// The dual interface's description, which serves IDispatch.
    static const InterfaceDescription& Description() { return Info.interfaceDescription(); }

    /// With outer set the object lives aggregated: its interfaces delegate their
    /// IUnknown to outer, and only NonDelegatingUnknown() controls its lifetime. The
    /// creator holds the first reference, on NonDelegatingUnknown().
    explicit CComponentObject(IUnknown* outer)
        : m_inner(this), m_outer(outer ? outer : &m_inner), m_events(this, Info.eventsIid),
          m_propertyNotify(this, IPropertyNotifySink::iid) {}
    ~CComponentObject() override {
        m_events.DisconnectAll();
        m_propertyNotify.DisconnectAll();
    }
    CComponentObject(const CComponentObject&) = delete;
    CComponentObject& operator=(const CComponentObject&) = delete;

    IUnknown* NonDelegatingUnknown() { return &m_inner; }

    HRESULT QueryInterface(REFIID riid, void** ppv) noexcept override {
        return m_outer->QueryInterface(riid, ppv);
    }
    ULONG AddRef() noexcept override { return m_outer->AddRef(); }
    ULONG Release() noexcept override { return m_outer->Release(); }

    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) noexcept override {
        return CreateConnectionPointEnumerator({&m_events, &m_propertyNotify}, points);
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) noexcept override {
        if (!point)
            return E_POINTER;
        *point = nullptr;
        ConnectionPoint* found = riid == Info.eventsIid             ? &m_events
                                 : riid == IPropertyNotifySink::iid ? &m_propertyNotify
                                                                    : nullptr;
        if (!found)
            return CONNECT_E_NOCONNECTION;
        found->AddRef();
        *point = found;
        return S_OK;
    }

    HRESULT GetClassInfo(ITypeInfo** info) noexcept override {
        return CreateCoClassTypeInfo(Info.classDescription(), LOCALE_USER_DEFAULT, info);
    }
    HRESULT GetGUID(std::uint32_t kind, GUID* guid) noexcept override {
        if (!guid)
            return E_POINTER;
        if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
            *guid = GUID_NULL;
            return E_INVALIDARG;
        }
        *guid = Info.eventsIid;
        return S_OK;
    }

    /// Raises Progress(value, Cancel) on every connected sink in the order of the
    /// connection array. The transfer reads *cancel afterwards; a sink's failure is only
    /// remembered.
    void Fire(std::int32_t value, std::int16_t* cancel) override {
        const auto& sinks = m_events.Sinks();
        // By index: a sink may disconnect itself or others while it runs.
        for (std::size_t i = 0; i < sinks.size(); ++i) {
            IUnknown* sink = sinks[i];
            if (!sink)
                continue;
            ComPtr<IDispatch> dispatch(static_cast<IDispatch*>(sink));
            VARIANT args[2];
            VariantInit(&args[0]);
            VariantInit(&args[1]);
            args[0].vt = VT_BYREF | VT_I2;
            args[0].piVal = cancel;
            args[1].vt = VT_I4;
            args[1].lVal = value;
            DISPPARAMS params{args, nullptr, 2, 0};
            const HRESULT hr = dispatch->Invoke(DISPID_Progress, IID_NULL, LOCALE_USER_DEFAULT,
                                                DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
            if (FAILED(hr))
                m_lastFireResult = hr;
        }
    }

    /// The failure of the last sink call that failed, S_OK when none did.
    HRESULT LastFireResult() const { return m_lastFireResult; }

private:
    // The object's own IUnknown. The order in which the object answers: its own interface,
    // IDispatch, IConnectionPointContainer, IProvideClassInfo2, IProvideClassInfo, Extra.
    using InnerUnknown = CInnerUnknown<CComponentObject, Interface, IDispatch, IConnectionPointContainer,
                                       IProvideClassInfo2, IProvideClassInfo, Extra...>;

    CModuleLock m_moduleLock;
    InnerUnknown m_inner;
    IUnknown* m_outer;
    ConnectionPoint m_events;
    ConnectionPoint m_propertyNotify;
    HRESULT m_lastFireResult = S_OK;
};
