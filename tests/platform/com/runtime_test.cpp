// Creating objects by class id through the registry, ProgIDs, and unloading idle libraries.
#include <dlfcn.h>

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "platform/com/runtime.h"
#include "platform/registry/registry.h"
#include "tests/platform/com/testcomponent/calculator.h"
#include "tests/support/temporaryregistry.h"

namespace {

// Tests the COM runtime against the test component: creation by class id, unloading of idle
// libraries, ProgID lookup through CurVer, refused creations and registration failures. A
// temporary registry and one registration through the regsvr tool serve the whole suite. SetUp
// initialises COM, and TearDown frees unused libraries before uninitialising. RunRegsvr shells out
// to the tool and returns its status, and LibraryIsLoaded asks the dynamic loader about the
// component library. Tests that unregister the class or uninitialise COM put that state back
// themselves, so the next test starts registered and initialised.
int RunRegsvr(const std::string& arguments) {
    const std::string command = std::string(REGSVR_PATH) + " " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str());
}

bool LibraryIsLoaded() {
    // RTLD_NOLOAD returns a handle only for a library that is already loaded and never loads it;
    // the handle adds a reference, so it is closed at once.
    void* handle = dlopen(TEST_COMPONENT_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

class RuntimeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_registry = new TemporaryRegistry;
        ASSERT_EQ(RunRegsvr(TEST_COMPONENT_PATH), 0);
    }
    static void TearDownTestSuite() {
        delete s_registry;
        s_registry = nullptr;
    }
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override {
        CoFreeUnusedLibraries();
        CoUninitialize();
    }
    static TemporaryRegistry* s_registry;
};
TemporaryRegistry* RuntimeTest::s_registry = nullptr;

TEST_F(RuntimeTest, CreatesARegisteredClassAndCallsIt) {
    ComPtr<ICalculator> calculator;
    ASSERT_EQ(CoCreateInstance(CLSID_Calculator, nullptr, CLSCTX_ALL, ICalculator::iid, calculator.PutVoid()),
              S_OK);
    LONG sum = 0;
    EXPECT_EQ(calculator->Add(2, 40, &sum), S_OK);
    EXPECT_EQ(sum, 42);
}

TEST_F(RuntimeTest, UnloadsTheLibraryOnlyAfterTheLastObjectIsGone) {
    ComPtr<ICalculator> calculator;
    ASSERT_EQ(CoCreateInstance(CLSID_Calculator, nullptr, CLSCTX_INPROC_SERVER, ICalculator::iid,
                               calculator.PutVoid()),
              S_OK);
    // While an object lives, the component answers no to unloading, and its library stays.
    CoFreeUnusedLibraries();
    EXPECT_TRUE(LibraryIsLoaded()) << "a living object keeps its library";
    calculator.Reset();
    // With the last reference gone, the same call unloads the library.
    CoFreeUnusedLibraries();
    EXPECT_FALSE(LibraryIsLoaded());

    // And it loads again on the next creation.
    ASSERT_EQ(CoCreateInstance(CLSID_Calculator, nullptr, CLSCTX_ALL, ICalculator::iid, calculator.PutVoid()),
              S_OK);
}

TEST_F(RuntimeTest, FindsTheClassOfAProgIdThroughCurVer) {
    CLSID clsid{};
    // Test.Calculator has no CLSID key of its own; the lookup follows CurVer to Test.Calculator.1.
    ASSERT_EQ(CLSIDFromProgID(u"Test.Calculator", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Calculator);
    ASSERT_EQ(CLSIDFromProgID(u"Test.Calculator.1", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Calculator);
    // An unknown ProgID gives CO_E_CLASSSTRING.
    EXPECT_EQ(CLSIDFromProgID(u"Test.Nothing", &clsid), CO_E_CLASSSTRING);
}

TEST_F(RuntimeTest, RefusesUnregisteredClassesAndUninitialisedThreads) {
    constexpr CLSID unknown = MakeGuid("00000000-1111-2222-3333-444444444444");
    // A non-null sentinel, so the check that a failed creation sets it to null shows something.
    IUnknown* object = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(HResultText(REGDB_E_CLASSNOTREG), "Class not registered.");

    // This undoes SetUp's initialisation. The later pair of CoInitialize calls plus one
    // CoUninitialize leaves a single initialisation for TearDown to undo.
    CoUninitialize();
    EXPECT_EQ(CoCreateInstance(CLSID_Calculator, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE) << "a second initialisation on the same thread";
    CoUninitialize();
}

TEST_F(RuntimeTest, ARunningObjectIsNeverFound) {
    IUnknown* object = nullptr;
    EXPECT_EQ(GetActiveObject(CLSID_Calculator, nullptr, &object), MK_E_UNAVAILABLE);
}

TEST_F(RuntimeTest, UnregistrationRemovesTheClassAndRegsvrReportsFailures) {
    // -u removes the registration; the class is registered again afterwards for the following
    // tests.
    ASSERT_EQ(RunRegsvr(std::string("-u ") + TEST_COMPONENT_PATH), 0);
    IUnknown* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_Calculator, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    ASSERT_EQ(RunRegsvr(TEST_COMPONENT_PATH), 0);

    // A missing library file and an empty argument both give a nonzero exit status.
    EXPECT_NE(RunRegsvr("/nonexistent/library.so"), 0);
    EXPECT_NE(RunRegsvr(""), 0);
}

TEST_F(RuntimeTest, AMissingLibraryFileIsReportedAsNotFound) {
    constexpr CLSID orphan = MakeGuid("00000000-1111-2222-3333-555555555555");
    HKEY key = nullptr;
    // Registers by hand a class whose InprocServer32 names a file that does not exist.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT,
                              u"CLSID\\{00000000-1111-2222-3333-555555555555}\\InprocServer32",
                              KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetStringValue(key, nullptr, u"/nonexistent/gone.so"), ERROR_SUCCESS);
    RegCloseKey(key);
    IUnknown* object = nullptr;
    EXPECT_EQ(CoCreateInstance(orphan, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
              CO_E_DLLNOTFOUND);
}

} // namespace
