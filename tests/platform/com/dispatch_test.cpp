// Late-bound calls served from interface descriptions, events through connection points,
// and class information.
#include <gtest/gtest.h>

#include <vector>

#include "platform/com/classinfo.h"
#include "platform/com/connectionpoint.h"
#include "platform/com/runtime.h"
#include "tests/platform/com/testcomponent/calculator.h"
#include "tests/support/recordingsink.h"
#include "tests/support/temporaryregistry.h"

namespace {

// Exercises the test component's IDispatch support from the outside: late-bound calls by DISPID,
// name lookup, argument conversion, properties, automation errors, events through a connection
// point, and class information. The component is registered once per suite into a temporary
// registry that outlives every test. Each test then initialises COM and creates a fresh Calculator
// as IDispatch, and releases it before uninitialising. Call packs a vector of VARIANTs into
// DISPPARAMS, so callers list arguments last-first, as Invoke expects.
class DispatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_registry = new TemporaryRegistry;
        // Output is discarded, so only the tool's exit status decides whether the suite may run.
        const std::string command = std::string(REGSVR_PATH) + " " + TEST_COMPONENT_PATH + " >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite() { delete s_registry; }
    void SetUp() override {
        CoInitialize(nullptr);
        // Goes through the registration written in SetUpTestSuite; a class that did not register
        // fails here, before the test body runs.
        ASSERT_EQ(CoCreateInstance(CLSID_Calculator, nullptr, CLSCTX_ALL, IID_IDispatch, m_object.PutVoid()),
                  S_OK);
    }
    void TearDown() override {
        // The object is released while COM is still initialised, so the component sees its last
        // Release before CoUninitialize.
        m_object.Reset();
        CoUninitialize();
    }

    // args is taken by value, and its storage backs params.rgvarg for the whole Invoke. With named
    // = 1, args[0] is tagged DISPID_PROPERTYPUT, the form a property put requires.
    HRESULT Call(DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result, UINT named = 0) {
        DISPID put = DISPID_PROPERTYPUT;
        // Field order of DISPPARAMS: argument array, named DISPIDs, argument count, named count.
        DISPPARAMS params{args.data(), named ? &put : nullptr, static_cast<UINT>(args.size()), named};
        // No exception info or argument-error index is asked for, so the HRESULT is the only
        // report of a failure.
        return m_object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, nullptr);
    }

    static TemporaryRegistry* s_registry;
    ComPtr<IDispatch> m_object;
};
TemporaryRegistry* DispatchTest::s_registry = nullptr;

// A VARIANT holding a plain 32-bit integer; VariantInit clears it before the type and value are
// set.
VARIANT I4(LONG v) {
    VARIANT r;
    VariantInit(&r);
    r.vt = VT_I4;
    r.lVal = v;
    return r;
}

TEST_F(DispatchTest, InvokesByDispidWithArgumentsInReverseOrder) {
    Variant result;
    // Add(a=40, b=2): the last argument comes first.
    ASSERT_EQ(Call(1, DISPATCH_METHOD, {I4(2), I4(40)}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    // 40 + 2, with the arguments read back into declaration order.
    EXPECT_EQ(result.lVal, 42);
}

TEST_F(DispatchTest, FindsMembersAndParametersByName) {
    // Only the first name is a member; the others are looked up as parameters of that member.
    // Lookup ignores case, so "FACTOR" matches factor.
    const char16_t* names[] = {u"repeat", u"FACTOR", u"text"};
    DISPID ids[3];
    ASSERT_EQ(m_object->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(names), 3, LOCALE_USER_DEFAULT, ids),
              S_OK);
    // Repeat is DISPID 3, and its parameters are numbered by their order in the description: text
    // is 0, factor is 1.
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(ids[1], 1);
    EXPECT_EQ(ids[2], 0);
    // A name that is in no member description is refused.
    const char16_t* unknown[] = {u"Subtract"};
    EXPECT_EQ(m_object->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(unknown), 1, LOCALE_USER_DEFAULT, ids),
              DISP_E_UNKNOWNNAME);
}

TEST_F(DispatchTest, ConvertsArgumentsToTheDeclaredTypes) {
    Variant text;
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u"ab");
    Variant factor;
    factor.vt = VT_BSTR;
    factor.bstrVal = SysAllocString(u"3");
    Variant result;
    // Both arguments arrive as BSTR, but Repeat declares narrow text and a double. The dispatch
    // layer converts "3" to 3.0 and "ab" to narrow text, and the method returns "ab" three times.
    ASSERT_EQ(Call(3, DISPATCH_METHOD, {factor, text}, &result), S_OK);
    EXPECT_EQ(BstrView(result.bstrVal), u"ababab");
}

TEST_F(DispatchTest, GetsAndPutsProperties) {
    Variant name;
    // The getter takes no arguments; the component's name starts as "calculator".
    ASSERT_EQ(Call(2, DISPATCH_PROPERTYGET, {}, &name), S_OK);
    EXPECT_EQ(BstrView(name.bstrVal), u"calculator");
    Variant value;
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(u"renamed");
    // named = 1 marks the single argument as the property-put value; a put returns no result.
    ASSERT_EQ(Call(2, DISPATCH_PROPERTYPUT, {value}, nullptr, 1), S_OK);
    // Reading the property again shows the put changed state on the same object.
    ASSERT_EQ(Call(2, DISPATCH_PROPERTYGET, {}, name.Put()), S_OK);
    EXPECT_EQ(BstrView(name.bstrVal), u"renamed");
}

TEST_F(DispatchTest, RefusesWrongCallsWithAutomationErrors) {
    Variant result;
    // Four refusals in turn: DISPID 99 is in no description, Add gets one of its two arguments,
    // "x" cannot become a LONG, and a method call carries a named argument.
    EXPECT_EQ(Call(99, DISPATCH_METHOD, {}, &result), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Call(1, DISPATCH_METHOD, {I4(1)}, &result), DISP_E_BADPARAMCOUNT);
    Variant notANumber;
    notANumber.vt = VT_BSTR;
    notANumber.bstrVal = SysAllocString(u"x");
    EXPECT_EQ(Call(1, DISPATCH_METHOD, {notANumber, I4(1)}, &result), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Call(1, DISPATCH_METHOD, {I4(1), I4(1)}, &result, 1), DISP_E_NONAMEDARGS);
}

TEST_F(DispatchTest, EventsReachEverySinkInOrderAndShareTheCancelVariable) {
    auto container = m_object.As<IConnectionPointContainer>();
    ASSERT_TRUE(container);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID__ICalculatorEvents, point.Put()), S_OK);
    // The check on second.cancelSeen below expects second to see -1 in Cancel, so first, given -1,
    // writes that value into the shared variable.
    RecordingSink first(DIID__ICalculatorEvents, -1), second(DIID__ICalculatorEvents);
    std::uint32_t cookie1 = 0, cookie2 = 0;
    ASSERT_EQ(point->Advise(&first, &cookie1), S_OK);
    ASSERT_EQ(point->Advise(&second, &cookie2), S_OK);
    // Each Advise hands out its own cookie, which is what Unadvise takes later.
    EXPECT_NE(cookie1, cookie2);

    // Tick returns S_FALSE once any sink has left Cancel nonzero.
    ASSERT_EQ(Call(4, DISPATCH_METHOD, {I4(7)}, nullptr), S_FALSE) << "the first sink cancelled";
    EXPECT_EQ(first.values, std::vector<LONG>{7});
    EXPECT_EQ(second.values, std::vector<LONG>{7});
    EXPECT_EQ(second.cancelSeen, std::vector<std::int16_t>{-1});

    EXPECT_EQ(point->Unadvise(cookie1), S_OK);
    // A cookie already given back is no longer known to the point.
    EXPECT_EQ(point->Unadvise(cookie1), CONNECT_E_NOCONNECTION);
    // Only second is still advised, and it leaves Cancel at 0, so Tick reports S_OK.
    ASSERT_EQ(Call(4, DISPATCH_METHOD, {I4(8)}, nullptr), S_OK);
    EXPECT_EQ(first.values.size(), 1u);
    EXPECT_EQ(second.values, (std::vector<LONG>{7, 8}));
    EXPECT_EQ(point->Unadvise(cookie2), S_OK);
    // Both counts are back to 1 after the two Unadvise calls.
    EXPECT_EQ(first.refs, 1u) << "sinks are released on Unadvise";
    EXPECT_EQ(second.refs, 1u);
}

TEST_F(DispatchTest, RefusesASinkWithoutTheOutgoingInterface) {
    auto container = m_object.As<IConnectionPointContainer>();
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID__ICalculatorEvents, point.Put()), S_OK);
    std::uint32_t cookie = 0;
    // The connection point itself is passed as the sink; it does not implement the events
    // interface, so Advise refuses it.
    EXPECT_EQ(point->Advise(point.Get(), &cookie), CONNECT_E_CANNOTCONNECT);
    // FindConnectionPoint answers only for DIID__ICalculatorEvents.
    EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, point.Put()), CONNECT_E_NOCONNECTION);
}

TEST_F(DispatchTest, ClassInfoReportsTheClassAndItsDefaultSource) {
    auto info = m_object.As<IProvideClassInfo2>();
    ASSERT_TRUE(info);
    GUID source{};
    // GetGUID supports only the default-source kind, which names the events interface.
    ASSERT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_EQ(source, DIID__ICalculatorEvents);

    ComPtr<ITypeInfo> coclass;
    ASSERT_EQ(info->GetClassInfo(coclass.Put()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(coclass->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    EXPECT_EQ(attr->guid, CLSID_Calculator);
    // Two implemented types: ICalculator at index 0 and the events interface at index 1.
    ASSERT_EQ(attr->cImplTypes, 2);
    coclass->ReleaseTypeAttr(attr);

    int flags = 0;
    // Index 1 is the events entry, flagged as both default and source.
    ASSERT_EQ(coclass->GetImplTypeFlags(1, &flags), S_OK);
    EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
    HREFTYPE ref = 0;
    ASSERT_EQ(coclass->GetRefTypeOfImplType(1, &ref), S_OK);
    ComPtr<ITypeInfo> events;
    // Following the reference from the coclass leads to the events type info, whose name comes
    // from its description.
    ASSERT_EQ(coclass->GetRefTypeInfo(ref, events.Put()), S_OK);
    Bstr name;
    ASSERT_EQ(events->GetDocumentation(MEMBERID_NIL, name.Put(), nullptr), S_OK);
    EXPECT_EQ(name.View(), u"_ICalculatorEvents");
}

} // namespace
