// The pieces every component object is written with: reference counting, QueryInterface,
// the inner IUnknown of aggregation, the module lock and the class-factory template.
#include <gtest/gtest.h>

#include "platform/com/componentfactory.h"
#include "platform/com/stream.h"
#include "tests/support/outerobject.h"

namespace {

// Counts living objects of the test classes, to show when one is freed.
int g_nLiving = 0;

// A sequential stream is the smallest interface with a base interface of its own.
struct ITestStream : ISequentialStream {
    // The IID that QueryInterface matches for this interface.
    static constexpr IID iid = MakeGuid("A3E7C1B0-1D2E-4F60-8A9B-0C1D2E3F4A50");
};

// The template arguments list the interfaces the object answers; together with IUnknown, each of
// them returns the same pointer in the first test.
class CTestStream final : public CRefCountedObject<ITestStream, ISequentialStream> {
public:
    CTestStream() { ++g_nLiving; }
    ~CTestStream() override { --g_nLiving; }
    HRESULT Read(void*, ULONG, ULONG*) noexcept override { return S_OK; }
    HRESULT Write(const void*, ULONG, ULONG*) noexcept override { return S_OK; }

private:
    // Keeps the module locked while the object lives, so CanUnloadNow reports S_FALSE until the
    // last Release.
    CModuleLock m_moduleLock;
};

// An object that can live inside an outer object, as the resolver's classes do.
class CTestAggregatable final : public ITestStream {
public:
    // Alone, m_outer points at the object's own m_inner; inside an outer object it points at that
    // object. The three IUnknown methods below always forward to m_outer, which is why counts and
    // identity go to the outer object when aggregated.
    explicit CTestAggregatable(IUnknown* outer) : m_inner(this), m_outer(outer ? outer : &m_inner) {
        ++g_nLiving;
    }
    ~CTestAggregatable() { --g_nLiving; }
    IUnknown* NonDelegatingUnknown() { return &m_inner; }

    HRESULT QueryInterface(REFIID riid, void** ppv) noexcept override {
        return m_outer->QueryInterface(riid, ppv);
    }
    ULONG AddRef() noexcept override { return m_outer->AddRef(); }
    ULONG Release() noexcept override { return m_outer->Release(); }
    HRESULT Read(void*, ULONG, ULONG*) noexcept override { return S_OK; }
    HRESULT Write(const void*, ULONG, ULONG*) noexcept override { return S_OK; }

private:
    CModuleLock m_moduleLock;
    // m_inner's reference count controls the object's life: its last Release frees the object.
    CInnerUnknown<CTestAggregatable, ITestStream, ISequentialStream> m_inner;
    // The controlling IUnknown; this object takes no reference on it.
    IUnknown* m_outer;
};

class ComponentObjectTest : public testing::Test {
protected:
    // Runs after every test, so each test must free its objects and give back every module lock.
    void TearDown() override {
        EXPECT_EQ(g_nLiving, 0) << "an object outlived its last reference";
        EXPECT_EQ(ComponentModule().LockCount(), 0) << "a module lock was not given back";
    }
};

TEST_F(ComponentObjectTest, AnObjectAnswersItsInterfaceAndItsBasesWithOnePointer) {
    CComponentFactory<CTestStream, Aggregation::Refused> factory;
    ITestStream* stream = nullptr;
    ASSERT_EQ(factory.CreateInstance(nullptr, ITestStream::iid, reinterpret_cast<void**>(&stream)), S_OK);
    for (const IID& iid : {IID_IUnknown, ISequentialStream::iid, ITestStream::iid}) {
        void* answer = nullptr;
        ASSERT_EQ(stream->QueryInterface(iid, &answer), S_OK);
        // ITestStream derives from ISequentialStream, which derives from IUnknown, so one pointer
        // serves all three IIDs.
        EXPECT_EQ(answer, stream);
        static_cast<IUnknown*>(answer)->Release();
    }
    // The out pointer starts at 1, so the test can see that a failed query writes null.
    void* refused = reinterpret_cast<void*>(1);
    EXPECT_EQ(stream->QueryInterface(IStream::iid, &refused), E_NOINTERFACE);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(stream->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    // Creation left the count at 1. AddRef raises it to 2 and Release returns it to 1. The final
    // Release reaches 0 and frees the object, which TearDown checks.
    EXPECT_EQ(stream->AddRef(), 2u);
    EXPECT_EQ(stream->Release(), 1u);
    EXPECT_EQ(g_nLiving, 1);
    EXPECT_EQ(stream->Release(), 0u);
}

TEST_F(ComponentObjectTest, ObjectsAndFactoryReferencesHoldTheModule) {
    CComponentFactory<CTestStream, Aggregation::Refused> factory;
    IUnknown* object = nullptr;
    ASSERT_EQ(factory.CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
    // The live object's module lock makes CanUnloadNow answer S_FALSE; after the release it
    // answers S_OK.
    EXPECT_EQ(ComponentModule().CanUnloadNow(), S_FALSE);
    object->Release();
    EXPECT_EQ(ComponentModule().CanUnloadNow(), S_OK);

    IClassFactory* held = nullptr;
    // A reference taken on the factory also holds the module, as does LockServer(1) until
    // LockServer(0).
    ASSERT_EQ(factory.QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&held)), S_OK);
    EXPECT_EQ(held, static_cast<IClassFactory*>(&factory));
    EXPECT_EQ(ComponentModule().CanUnloadNow(), S_FALSE);
    held->Release();
    EXPECT_EQ(factory.LockServer(1), S_OK);
    EXPECT_EQ(ComponentModule().CanUnloadNow(), S_FALSE);
    EXPECT_EQ(factory.LockServer(0), S_OK);
    EXPECT_EQ(ComponentModule().CanUnloadNow(), S_OK);
}

TEST_F(ComponentObjectTest, AFailedQueryFreesTheNewObject) {
    CComponentFactory<CTestStream, Aggregation::Refused> factory;
    void* object = reinterpret_cast<void*>(1);
    // Asking for an interface the class lacks returns E_NOINTERFACE, sets the out pointer to null
    // and frees the new object; TearDown sees no object left living.
    EXPECT_EQ(factory.CreateInstance(nullptr, IStream::iid, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(factory.CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(ComponentObjectTest, AClassThatRefusesAggregationCreatesNothingForAnOuterObject) {
    CComponentFactory<CTestStream, Aggregation::Refused> factory;
    OuterObject outer;
    void* object = nullptr;
    // Refused before anything is built: the out pointer is null and no object was constructed.
    EXPECT_EQ(factory.CreateInstance(&outer, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(g_nLiving, 0);
}

TEST_F(ComponentObjectTest, AnAggregatedObjectCountsOnItsOuterObjectAndGivesItsIdentity) {
    CComponentFactory<CTestAggregatable, Aggregation::Supported> factory;
    OuterObject outer;
    void* refused = nullptr;
    EXPECT_EQ(factory.CreateInstance(&outer, ITestStream::iid, &refused), CLASS_E_NOAGGREGATION)
        << "inside an outer object only the inner IUnknown can be asked for";
    // The inner IUnknown goes into outer.inner, and the outer object holds it from here.
    ASSERT_EQ(factory.CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
    EXPECT_EQ(g_nLiving, 1);

    ITestStream* stream = nullptr;
    ASSERT_EQ(outer.inner->QueryInterface(ITestStream::iid, reinterpret_cast<void**>(&stream)), S_OK);
    // The AddRef of this query went to the outer object, not the inner one.
    EXPECT_EQ(outer.refs, 2u) << "the inner object's interfaces count on the outer object";
    IUnknown* identity = nullptr;
    ASSERT_EQ(stream->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    // Asking through the inner object's interface for IUnknown yields the outer object: the
    // aggregate has one identity.
    EXPECT_EQ(identity, &outer);
    identity->Release();
    stream->Release();
    EXPECT_EQ(outer.refs, 1u);
    // Releasing the inner IUnknown, the last reference the outer object holds, frees the object.
    outer.inner->Release();
    EXPECT_EQ(g_nLiving, 0) << "the inner IUnknown's last release frees the object";
}

TEST_F(ComponentObjectTest, AnObjectAloneIsItsOwnIdentity) {
    CComponentFactory<CTestAggregatable, Aggregation::Supported> factory;
    ITestStream* stream = nullptr;
    ASSERT_EQ(factory.CreateInstance(nullptr, ITestStream::iid, reinterpret_cast<void**>(&stream)), S_OK);
    IUnknown* identity = nullptr;
    ASSERT_EQ(stream->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    // Alone, IUnknown answers with the inner IUnknown, which sits at a different address than the
    // stream interface.
    EXPECT_NE(static_cast<void*>(identity), static_cast<void*>(stream));
    IUnknown* again = nullptr;
    ASSERT_EQ(identity->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&again)), S_OK);
    // Asking the identity for IUnknown again returns the same pointer.
    EXPECT_EQ(again, identity);
    again->Release();
    identity->Release();
    // Count: 1 from creation, plus identity and again, minus their two releases, so this release
    // brings the count to 0.
    EXPECT_EQ(stream->Release(), 0u);
}

} // namespace
