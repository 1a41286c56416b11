// The test component: one class with a dual interface, an event source and class info.
#include "tests/platform/com/testcomponent/calculator.h"

#include "platform/com/classesroot.h"
#include "platform/com/classinfo.h"
#include "platform/com/componentexport.h"
#include "platform/com/componentfactory.h"
#include "platform/com/connectionpoint.h"
#include "platform/com/dispatchimpl.h"
#include "platform/com/refcountedobject.h"
#include "platform/com/runtime.h"
#include "platform/registry/registry.h"

namespace {

// Implements the Calculator class of the test component and the library exports that the runtime
// and regsvr call. Three static descriptions feed the dispatch machinery. CalculatorDescription
// maps DISPIDs and parameter names to ICalculator's methods. EventsDescription describes the
// outgoing Ticked event, and ClassDescription joins both into the coclass that class info reports.
// DllGetClassObject serves the one factory, and DllRegisterServer writes the ProgID, CurVer and
// CLSID keys that creation by name and by id read.
const InterfaceDescription& CalculatorDescription() {
    // A function-local static, built on first use and shared by every object. get_Name and
    // put_Name share DISPID 2 and are told apart by MemberKind. Parameter names are listed in
    // order, out parameters included, and are what GetIDsOfNames matches.
    static const InterfaceDescription description{
        ICalculator::iid,
        u"ICalculator",
        TKIND_INTERFACE,
        TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE,
        u"",
        {DescribeMember<&ICalculator::Add>(1, u"Add", MemberKind::Method, {u"a", u"b", u"sum"}),
         DescribeMember<&ICalculator::get_Name>(2, u"Name", MemberKind::PropertyGet, {u"name"}),
         DescribeMember<&ICalculator::put_Name>(2, u"Name", MemberKind::PropertyPut),
         DescribeMember<&ICalculator::Repeat>(3, u"Repeat", MemberKind::Method,
                                              {u"text", u"factor", u"result"}),
         DescribeMember<&ICalculator::Tick>(4, u"Tick", MemberKind::Method, {u"value"})}};
    return description;
}

const InterfaceDescription& EventsDescription() {
    // The events interface is a pure dispinterface with no C++ method, so its parameter types are
    // given by hand and the method pointer is null. Cancel is VT_BYREF | VT_I2, so a sink writes
    // through to the firing method's variable.
    static const InterfaceDescription description{
        DIID__ICalculatorEvents,
        u"_ICalculatorEvents",
        TKIND_DISPATCH,
        0,
        u"",
        {MemberDescription{1,
                           u"Ticked",
                           MemberKind::Method,
                           {{u"value", VT_I4, PARAMFLAG_FIN}, {u"Cancel", VT_BYREF | VT_I2, PARAMFLAG_FIN}},
                           nullptr}}};
    return description;
}

const CoClassDescription& ClassDescription() {
    // Entry order fixes the implemented-type indices: the events entry is index 1.
    static const CoClassDescription description{
        CLSID_Calculator,
        u"Calculator",
        u"Calculator Class",
        {{&CalculatorDescription(), IMPLTYPEFLAG_FDEFAULT},
         {&EventsDescription(), IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}}};
    return description;
}

class Calculator final : public CDispatchImpl<Calculator, ICalculator>,
                         public IConnectionPointContainer,
                         public IProvideClassInfo2 {
public:
    static const InterfaceDescription& Description() { return CalculatorDescription(); }

    // The connection point gets this object as its container and the events IID as the interface
    // sinks must offer.
    Calculator() : m_events(this, DIID__ICalculatorEvents) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) noexcept override {
        // A request for IUnknown is answered as ICalculator, so every IUnknown request yields the
        // same pointer.
        return HandOutInterface<ICalculator, IDispatch, IConnectionPointContainer, IProvideClassInfo2,
                                IProvideClassInfo>(this, riid == IID_IUnknown ? ICalculator::iid : riid, ppv);
    }
    ULONG AddRef() noexcept override { return m_references.Add(); }
    ULONG Release() noexcept override { return m_references.Drop(this); }

    HRESULT Add(LONG a, LONG b, LONG* sum) noexcept override {
        *sum = a + b;
        return S_OK;
    }
    HRESULT get_Name(BSTR* name) noexcept override {
        *name = SysAllocString(m_name.View());
        return S_OK;
    }
    HRESULT put_Name(BSTR name) noexcept override {
        // Copies the text into m_name; the argument stays the caller's.
        m_name = Bstr(BstrView(name));
        return S_OK;
    }
    HRESULT Repeat(const char* text, double factor, BSTR* result) noexcept override {
        std::u16string out;
        // factor is truncated toward zero: 2.9 gives two copies, and any value below 1 gives an
        // empty string. The text is converted with the thread's ANSI code page on every pass.
        for (int i = 0; i < static_cast<int>(factor); ++i)
            out += NarrowToWide(text, CP_THREAD_ACP);
        *result = SysAllocString(out);
        return S_OK;
    }
    HRESULT Tick(LONG value) noexcept override {
        // One cancel variable serves all sinks and is never reset, so after one sink sets it,
        // every later sink sees the nonzero value.
        std::int16_t cancel = 0;
        for (IUnknown* sink : m_events.Sinks()) {
            // Empty slots among the sinks are skipped.
            if (!sink)
                continue;
            // Arguments go last-first: args[0] is Cancel by reference, and args[1] is the value.
            // They are rebuilt for each sink.
            VARIANT args[2];
            args[0].vt = VT_BYREF | VT_I2;
            args[0].piVal = &cancel;
            args[1].vt = VT_I4;
            args[1].lVal = value;
            DISPPARAMS params{args, nullptr, 2, 0};
            // A sink's HRESULT is ignored, so one failing sink does not stop the others from being
            // called.
            static_cast<IDispatch*>(sink)->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                                  nullptr, nullptr, nullptr);
        }
        // S_FALSE when Cancel is nonzero after the last sink.
        return cancel ? S_FALSE : S_OK;
    }

    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) noexcept override {
        // The enumerator covers the single connection point.
        return CreateConnectionPointEnumerator({&m_events}, points);
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) noexcept override {
        if (!point)
            return E_POINTER;
        *point = nullptr;
        if (riid != DIID__ICalculatorEvents)
            return CONNECT_E_NOCONNECTION;
        *point = &m_events;
        // The caller receives an added reference to the member connection point.
        m_events.AddRef();
        return S_OK;
    }

    HRESULT GetClassInfo(ITypeInfo** info) noexcept override {
        // Builds new coclass type info from ClassDescription on each call.
        return CreateCoClassTypeInfo(ClassDescription(), LOCALE_USER_DEFAULT, info);
    }
    HRESULT GetGUID(std::uint32_t kind, GUID* guid) noexcept override {
        if (!guid)
            return E_POINTER;
        // Only the default-source kind is answered; every other kind is E_INVALIDARG.
        if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
            return E_INVALIDARG;
        *guid = DIID__ICalculatorEvents;
        return S_OK;
    }

private:
    CModuleLock m_moduleLock;
    CReferenceCount m_references;
    // Holds the advised sinks that Tick iterates.
    ConnectionPoint m_events;
    // The starting name that the property getter returns.
    Bstr m_name{u"calculator"};
};

// The one factory DllGetClassObject hands out; it does not allow aggregation.
CComponentFactory<Calculator, Aggregation::Refused> g_factory;

} // namespace

COMPONENT_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (clsid != CLSID_Calculator)
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, ppv);
}

COMPONENT_EXPORT HRESULT DllCanUnloadNow() {
    return ComponentModule().CanUnloadNow();
}

// The version-independent ProgID names its class only through CurVer, so that lookups
// have to follow it.
COMPONENT_EXPORT HRESULT DllRegisterServer() {
    const std::u16string clsid = GuidToWideString(CLSID_Calculator);
    // The library's own path, found from the address of one of its functions; InprocServer32
    // records it.
    const std::u16string module = Utf8ToWide(ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer)));
    const std::u16string name = u"Calculator", progId = u"Test.Calculator.1", apartment = u"apartment";
    // Every write in the braced list runs before the loop checks any result, so all keys are
    // attempted. The first failure in list order is returned.
    for (HRESULT hr :
         {WriteClassesRootKey(progId, &name), WriteClassesRootKey(progId + u"\\CLSID", &clsid),
          WriteClassesRootKey(u"Test.Calculator", &name),
          WriteClassesRootKey(u"Test.Calculator\\CurVer", &progId),
          WriteClassesRootKey(u"CLSID\\" + clsid, &name),
          WriteClassesRootKey(u"CLSID\\" + clsid + u"\\InprocServer32", &module),
          WriteClassesRootKey(u"CLSID\\" + clsid + u"\\InprocServer32", &apartment, u"ThreadingModel")})
        if (FAILED(hr))
            return hr;
    return S_OK;
}

COMPONENT_EXPORT HRESULT DllUnregisterServer() {
    // Failures of the deletions are ignored, and unregistration always reports S_OK.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, u"Test.Calculator.1");
    RegDeleteTreeW(HKEY_CLASSES_ROOT, u"Test.Calculator");
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (u"CLSID\\" + GuidToWideString(CLSID_Calculator)).c_str());
    return S_OK;
}
