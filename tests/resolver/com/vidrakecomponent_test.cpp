// The Vidrake library as a component: creation, interfaces, class information, IDispatch,
// lifetime and registration, through the runtime exactly as clients use it.
#include <dlfcn.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "packages/wrappers/vidrakewrappers.h"
#include "platform/com/classinfo.h"
#include "platform/com/stream.h"
#include "platform/registry/registry.h"
#include "tests/support/outerobject.h"
#include "tests/support/temporaryregistry.h"

namespace {

// Interface IDs that the component must refuse. They sit next to the header-provided interfaces in
// the refusal loop of AnswersExactlyItsListedInterfaces.
constexpr IID IID_ISupportErrorInfo = MakeGuid("DF0B3D60-548F-101B-8E65-08002B2BD119");
constexpr IID IID_IPersist = MakeGuid("0000010C-0000-0000-C000-000000000046");

// Reads a REG_SZ value under HKEY_CLASSES_ROOT; a null name reads the key's default value.
// Failures return the sentinel texts "<missing key>" or "<missing value>" instead of stopping the
// test, so an EXPECT_EQ against the expected text shows which step failed.
std::u16string ReadDefault(const std::u16string& path, const char16_t* name = nullptr) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), KEY_READ, &key) != ERROR_SUCCESS)
        return u"<missing key>";
    // The buffer holds 512 UTF-16 units and the size is given in bytes (512 * 2 = 1024). A longer
    // value makes the query fail and is reported as a missing value.
    std::u16string text(512, u'\0');
    DWORD size = static_cast<DWORD>(text.size() * 2), type = 0;
    const LSTATUS status = RegQueryValueExW(key, name, &type, text.data(), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return u"<missing value>";
    // The size comes back in bytes and may include the terminator. For example, a 10-character
    // value returns 22 bytes, the string is resized to 11 units, and the loop strips the trailing
    // null to leave 10.
    text.resize(size / 2);
    while (!text.empty() && text.back() == u'\0')
        text.pop_back();
    return text;
}

// A key counts as present only if it can be opened for reading; it is closed again at once.
bool KeyExists(const std::u16string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Runs the registration tool through the shell with stdout discarded and returns std::system's raw
// status, so 0 means the command exited with 0. The arguments are passed unquoted.
int Regsvr(const std::string& arguments) {
    return std::system((std::string(REGSVR_PATH) + " " + arguments + " >/dev/null").c_str());
}

// Each test suite gets one temporary registry, created before the library is registered and
// deleted after the suite's last test. Each test gets its own CoInitialize/CoUninitialize pair.
class VidrakeComponent : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_registry = new TemporaryRegistry;
        // Registration runs once per suite. The unregistration test registers again at its end, so
        // tests that run after it still find both classes.
        ASSERT_EQ(Regsvr(VIDRAKE_PATH), 0);
    }
    static void TearDownTestSuite() {
        delete s_registry;
        s_registry = nullptr;
    }
    void SetUp() override { CoInitialize(nullptr); }
    // Asking the runtime to drop unused libraries before uninitialising lets an idle library
    // unload between tests.
    void TearDown() override {
        CoFreeUnusedLibraries();
        CoUninitialize();
    }
    static TemporaryRegistry* s_registry;
};
TemporaryRegistry* VidrakeComponent::s_registry = nullptr;

// Each ProgID, with and without the version suffix, must map to its class and yield an IDispatch.
TEST_F(VidrakeComponent, CreatesBothClassesByProgIdAndThroughCurVer) {
    struct Case {
        const char16_t* progId;
        CLSID expected;
    } cases[] = {{u"Vidrake.HttpVideoDownload", CLSID_CHttpVideoDownload},
                 {u"Vidrake.HttpVideoDownload.1", CLSID_CHttpVideoDownload},
                 {u"Vidrake.YoutubePlayList", CLSID_CYoutubePlayList},
                 {u"Vidrake.YoutubePlayList.1", CLSID_CYoutubePlayList}};
    for (const auto& c : cases) {
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(c.progId, &clsid), S_OK) << WideToUtf8(c.progId);
        EXPECT_EQ(clsid, c.expected);
        ComPtr<IDispatch> object;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, object.PutVoid()), S_OK);
    }
    // The version-independent name resolves through CurVer to the versioned one, which is how the
    // unversioned rows above reach the same CLSID.
    EXPECT_EQ(ReadDefault(u"Vidrake.HttpVideoDownload\\CurVer"), u"Vidrake.HttpVideoDownload.1");
}

// For each class, five interfaces must be given and four refused. Given are the class's own
// interface, IDispatch, the connection-point container and both class-info interfaces.
TEST_F(VidrakeComponent, AnswersExactlyItsListedInterfaces) {
    for (const auto& [clsid, own] : {std::pair{CLSID_CHttpVideoDownload, IHttpVideoDownload::iid},
                                     std::pair{CLSID_CYoutubePlayList, IYoutubePlayList::iid}}) {
        ComPtr<IUnknown> object;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, object.PutVoid()), S_OK);
        for (const IID& iid : {own, IID_IDispatch, IConnectionPointContainer::iid, IProvideClassInfo2::iid,
                               IProvideClassInfo::iid}) {
            ComPtr<IUnknown> answer;
            EXPECT_EQ(object->QueryInterface(iid, answer.PutVoid()), S_OK) << GuidToString(iid);
            // Every interface leads back to the same identity.
            ComPtr<IUnknown> identity;
            // By the COM identity rule, asking any interface for IUnknown returns one fixed
            // pointer, so comparing raw pointers tests identity.
            ASSERT_EQ(answer->QueryInterface(IID_IUnknown, identity.PutVoid()), S_OK);
            EXPECT_EQ(identity.Get(), object.Get());
        }
        for (const IID& iid : {IID_ISupportErrorInfo, IID_IPersist, IStream::iid, IClassFactory::iid}) {
            // The out pointer is preset to a non-null marker, so the check proves that a refusal
            // writes null rather than leaving the pointer untouched.
            void* answer = reinterpret_cast<void*>(1);
            EXPECT_EQ(object->QueryInterface(iid, &answer), E_NOINTERFACE) << GuidToString(iid);
            EXPECT_EQ(answer, nullptr);
        }
    }
}

// The class info must describe a coclass carrying the class's own CLSID. It must also name the
// events dispinterface as the default source, which is the IID the event tests Advise on.
TEST_F(VidrakeComponent, ClassInfoReportsTheCoclassAndItsDefaultSource) {
    ComPtr<IProvideClassInfo2> info;
    ASSERT_EQ(CoCreateInstance(CLSID_CYoutubePlayList, nullptr, CLSCTX_ALL, IProvideClassInfo2::iid,
                               info.PutVoid()),
              S_OK);
    GUID source{};
    ASSERT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_EQ(source, DIID__IYoutubePlayListEvents);
    ComPtr<ITypeInfo> coclass;
    ASSERT_EQ(info->GetClassInfo(coclass.Put()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(coclass->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    EXPECT_EQ(attr->guid, CLSID_CYoutubePlayList);
    // The TYPEATTR belongs to the type info and goes back through ReleaseTypeAttr, not a direct
    // free.
    coclass->ReleaseTypeAttr(attr);
    Bstr name, help;
    // MEMBERID_NIL asks for the documentation of the type itself rather than of one of its
    // members.
    ASSERT_EQ(coclass->GetDocumentation(MEMBERID_NIL, name.Put(), help.Put()), S_OK);
    EXPECT_EQ(name.View(), u"CYoutubePlayList");
    EXPECT_EQ(help.View(), u"YoutubePlayList Class");
}

// One row of a name-to-DISPID table. The name also becomes the parameterised test's suffix.
struct MemberCase {
    const char16_t* name;
    DISPID id;
};

class VideoMembers : public VidrakeComponent, public ::testing::WithParamInterface<MemberCase> {};

// IID_NULL is the only riid GetIDsOfNames accepts. The DISPIDs checked here are the numbers
// LateBound uses directly, so the two must change together.
TEST_P(VideoMembers, AreFoundByNameUnderTheirDispid) {
    ComPtr<IDispatch> object;
    ASSERT_EQ(
        CoCreateInstance(CLSID_CHttpVideoDownload, nullptr, CLSCTX_ALL, IID_IDispatch, object.PutVoid()),
        S_OK);
    const char16_t* names[] = {GetParam().name};
    DISPID id = 0;
    ASSERT_EQ(object->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(names), 1, LOCALE_USER_DEFAULT, &id),
              S_OK);
    EXPECT_EQ(id, GetParam().id);
}

// The lambda turns each name into a test suffix, so names in one table must be unique.
INSTANTIATE_TEST_SUITE_P(Table, VideoMembers,
                         ::testing::Values(MemberCase{u"Open", 1}, MemberCase{u"Save", 2},
                                           MemberCase{u"videoFilesCount", 3},
                                           MemberCase{u"videoFileCurrent", 4}, MemberCase{u"Size", 5},
                                           MemberCase{u"Width", 6}, MemberCase{u"Height", 7},
                                           MemberCase{u"Title", 8}, MemberCase{u"SetProxy", 10},
                                           MemberCase{u"PreOpen", 20}, MemberCase{u"SaveCover", 30},
                                           MemberCase{u"GetCover", 31}, MemberCase{u"GetErrorBox", 40},
                                           MemberCase{u"Duration", 50}, MemberCase{u"GetResponseURL", 60}),
                         [](const auto& info) { return WideToUtf8(info.param.name); });

class PlayListMembers : public VidrakeComponent, public ::testing::WithParamInterface<MemberCase> {};

TEST_P(PlayListMembers, AreFoundByNameUnderTheirDispid) {
    ComPtr<IDispatch> object;
    ASSERT_EQ(CoCreateInstance(CLSID_CYoutubePlayList, nullptr, CLSCTX_ALL, IID_IDispatch, object.PutVoid()),
              S_OK);
    const char16_t* names[] = {GetParam().name};
    DISPID id = 0;
    ASSERT_EQ(object->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(names), 1, LOCALE_USER_DEFAULT, &id),
              S_OK);
    EXPECT_EQ(id, GetParam().id);
}

// Names shared with the video class carry different DISPIDs here: Open is 2 (1 there), SetProxy 8
// (10 there) and GetErrorBox 20 (40 there).
INSTANTIATE_TEST_SUITE_P(Table, PlayListMembers,
                         ::testing::Values(MemberCase{u"GetType", 1}, MemberCase{u"Open", 2},
                                           MemberCase{u"GetTitle", 3}, MemberCase{u"GetLinksCount", 4},
                                           MemberCase{u"GetLinkTitle", 5}, MemberCase{u"GetLinkURL", 6},
                                           MemberCase{u"GetLinkDuration", 7}, MemberCase{u"SetProxy", 8},
                                           MemberCase{u"SaveCover", 9}, MemberCase{u"GetCover", 10},
                                           MemberCase{u"GetErrorBox", 20}),
                         [](const auto& info) { return WideToUtf8(info.param.name); });

class LateBound : public VidrakeComponent {
protected:
    // The arguments are owned copies, freed after the call.
    HRESULT Call(IDispatch* object, DISPID id, WORD flags, std::vector<Variant> args, VARIANT* result) {
        // The vector's buffer is passed directly as rgvarg, which works only while Variant has
        // exactly VARIANT's layout.
        static_assert(sizeof(Variant) == sizeof(VARIANT));
        DISPID put = DISPID_PROPERTYPUT;
        // A property put must carry one named argument, DISPID_PROPERTYPUT; every other call
        // passes none. rgvarg is read in reverse order, which does not matter here because each
        // call passes at most one argument.
        const bool isPut = flags == DISPATCH_PROPERTYPUT;
        DISPPARAMS params{args.data(), isPut ? &put : nullptr, static_cast<UINT>(args.size()),
                          isPut ? 1u : 0u};
        // The exception-info and argument-error pointers are null, so a failure comes back only as
        // the HRESULT.
        return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, nullptr);
    }
    // The BSTR allocated here belongs to the returned Variant.
    static Variant Text(const char16_t* text) {
        Variant v;
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(text);
        return v;
    }
    static Variant Long(LONG n) {
        Variant v;
        v.vt = VT_I4;
        v.lVal = n;
        return v;
    }
};

TEST_F(LateBound, InvokesVideoMembersByDispid) {
    ComPtr<IDispatch> video;
    ASSERT_EQ(CoCreateInstance(CLSID_CHttpVideoDownload, nullptr, CLSCTX_ALL, IID_IDispatch, video.PutVoid()),
              S_OK);
    // The DISPIDs follow the VideoMembers table: 10 SetProxy, 4 videoFileCurrent, 8 Title, 50
    // Duration, 31 GetCover, 40 GetErrorBox, 60 GetResponseURL, 20 PreOpen.
    Variant proxy;
    proxy.vt = VT_BSTR;
    proxy.bstrVal = SysAllocString(u"127.0.0.1:9");
    Variant result;
    EXPECT_EQ(Call(video.Get(), 10, DISPATCH_METHOD, {proxy}, &result), S_OK);

    Variant current;
    current.vt = VT_I4;
    current.lVal = 3;
    // Writing 3 through a property put on DISPID 4 must read back as VT_I4 holding 3.
    EXPECT_EQ(Call(video.Get(), 4, DISPATCH_PROPERTYPUT, {current}, nullptr), S_OK);
    ASSERT_EQ(Call(video.Get(), 4, DISPATCH_PROPERTYGET, {}, result.Put()), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 3);

    ASSERT_EQ(Call(video.Get(), 8, DISPATCH_PROPERTYGET, {}, result.Put()), S_OK);
    EXPECT_EQ(result.vt, VT_BSTR);
    EXPECT_TRUE(BstrView(result.bstrVal).empty()) << "a new object's fields are empty";
    ASSERT_EQ(Call(video.Get(), 50, DISPATCH_PROPERTYGET, {}, result.Put()), S_OK);
    EXPECT_EQ(result.vt, VT_R8);
    ASSERT_EQ(Call(video.Get(), 31, DISPATCH_METHOD, {}, result.Put()), S_OK);
    EXPECT_EQ(result.vt, VT_NULL) << "no cover before a resolution";
    // For videoFilesCount, Size, Width and Height only the HRESULT is checked, not the returned
    // type.
    for (DISPID getter : {3, 5, 6, 7})
        EXPECT_EQ(Call(video.Get(), getter, DISPATCH_PROPERTYGET, {}, result.Put()), S_OK) << getter;
    for (DISPID method : {40, 60})
        EXPECT_EQ(Call(video.Get(), method, DISPATCH_METHOD, {}, result.Put()), S_OK) << method;
    // A video address that is not one: the narrow-string argument arrives converted.
    Variant address;
    address.vt = VT_BSTR;
    address.bstrVal = SysAllocString(u"not an address");
    // The failing HRESULT from PreOpen must pass through Invoke unchanged.
    EXPECT_EQ(Call(video.Get(), 20, DISPATCH_METHOD, {address}, result.Put()), VD_E_BADADDRESS);
}

TEST_F(LateBound, InvokesPlayListMembersByDispid) {
    ComPtr<IDispatch> list;
    ASSERT_EQ(CoCreateInstance(CLSID_CYoutubePlayList, nullptr, CLSCTX_ALL, IID_IDispatch, list.PutVoid()),
              S_OK);
    Variant result;
    // DISPID 1 is GetType; a watch address must come back as kind 0.
    ASSERT_EQ(Call(list.Get(), 1, DISPATCH_METHOD, {Text(u"http://www.youtube.com/watch?v=abcdefghijk")},
                   result.Put()),
              S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 0) << "ADDR_VIDEO";
    // DISPIDs 4, 3 and 20 are GetLinksCount, GetTitle and GetErrorBox; 8 is SetProxy, given an
    // empty string, and 10 is GetCover.
    ASSERT_EQ(Call(list.Get(), 4, DISPATCH_METHOD, {}, result.Put()), S_OK);
    EXPECT_EQ(result.lVal, 0) << "a new list is empty";
    EXPECT_EQ(Call(list.Get(), 3, DISPATCH_METHOD, {}, result.Put()), S_OK);
    EXPECT_EQ(Call(list.Get(), 20, DISPATCH_METHOD, {}, result.Put()), S_OK);
    EXPECT_EQ(Call(list.Get(), 8, DISPATCH_METHOD, {Text(u"")}, result.Put()), S_OK);
    ASSERT_EQ(Call(list.Get(), 10, DISPATCH_METHOD, {}, result.Put()), S_OK);
    EXPECT_EQ(result.vt, VT_NULL);
    Variant ignored;
    // Link title, URL and duration (5, 6, 7) are asked for index 0 of an empty list. Their
    // HRESULTs are ignored; the calls only have to return.
    Call(list.Get(), 5, DISPATCH_METHOD, {Long(0)}, ignored.Put());
    Call(list.Get(), 6, DISPATCH_METHOD, {Long(0)}, ignored.Put());
    Call(list.Get(), 7, DISPATCH_METHOD, {Long(0)}, ignored.Put());
    // A DISPID with no member must give DISP_E_MEMBERNOTFOUND.
    EXPECT_EQ(Call(list.Get(), 99, DISPATCH_METHOD, {}, result.Put()), DISP_E_MEMBERNOTFOUND);
}

bool VidrakeIsLoaded() {
    // RTLD_NOLOAD only finds a library that is already mapped and never loads one. A successful
    // lookup takes a reference, which is dropped again at once.
    void* handle = dlopen(VIDRAKE_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

TEST_F(VidrakeComponent, CanUnloadOnlyWhenNoObjectLives) {
    // Drops any idle copy left over from earlier tests before this test counts objects.
    CoFreeUnusedLibraries();
    ComPtr<IUnknown> object;
    ASSERT_EQ(CoCreateInstance(CLSID_CHttpVideoDownload, nullptr, CLSCTX_ALL, IID_IUnknown, object.PutVoid()),
              S_OK);
    void* handle = dlopen(VIDRAKE_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto canUnload = reinterpret_cast<DllCanUnloadNowFunction>(dlsym(handle, "DllCanUnloadNow"));
    // DllCanUnloadNow must answer S_FALSE while the object lives and S_OK once its last reference
    // is released.
    EXPECT_EQ(canUnload(), S_FALSE);
    object.Reset();
    EXPECT_EQ(canUnload(), S_OK);
    // This test's own dlopen reference is closed before asking the runtime to unload, so it does
    // not keep the library mapped.
    dlclose(handle);
    CoFreeUnusedLibraries();
    EXPECT_FALSE(VidrakeIsLoaded());
}

TEST_F(VidrakeComponent, AggregatesInsideAnOuterObject) {
    OuterObject outer;
    void* refused = nullptr;
    // An aggregated object may only be requested as IUnknown, so asking for IDispatch with an
    // outer must give CLASS_E_NOAGGREGATION.
    EXPECT_EQ(CoCreateInstance(CLSID_CHttpVideoDownload, &outer, CLSCTX_ALL, IID_IDispatch, &refused),
              CLASS_E_NOAGGREGATION);
    // outer.inner receives the inner object's own IUnknown; OuterObject counts references to
    // itself in refs.
    ASSERT_EQ(CoCreateInstance(CLSID_CHttpVideoDownload, &outer, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&outer.inner)),
              S_OK);
    IHttpVideoDownload* video = nullptr;
    ASSERT_EQ(outer.inner->QueryInterface(IHttpVideoDownload::iid, reinterpret_cast<void**>(&video)), S_OK);
    // refs rises from 1 to 2 because the inner interface's AddRef delegates to the outer.
    EXPECT_EQ(outer.refs, 2u) << "the inner object's interfaces count on the outer object";
    IUnknown* identity = nullptr;
    ASSERT_EQ(video->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, &outer);
    // Releasing both delegating interfaces brings refs back to 1. The inner object's own IUnknown
    // is released last.
    identity->Release();
    video->Release();
    EXPECT_EQ(outer.refs, 1u);
    outer.inner->Release();
}

// Each entry reads one value; a null name reads the key's default value.
TEST_F(VidrakeComponent, RegistrationWritesTheEntriesOfBothClasses) {
    const std::u16string video = u"CLSID\\{626FEDEF-C3B4-4BFC-9B56-7105C1872808}";
    const std::u16string list = u"CLSID\\{C8343D44-05AA-4B28-B1B4-4B4A194F8AB4}";
    const std::u16string appId = u"{8FA0B306-8B4A-4C0F-8B68-7A75D9C12CF9}";
    struct Entry {
        std::u16string key;
        const char16_t* name;
        std::u16string value;
    } entries[] = {
        {u"AppID\\" + appId, nullptr, u"Vidrake"},
        {u"AppID\\Vidrake.DLL", u"AppID", appId},
        {u"Vidrake.HttpVideoDownload.1", nullptr, u"CHttpVideoDownload Object"},
        {u"Vidrake.HttpVideoDownload.1\\CLSID", nullptr, u"{626FEDEF-C3B4-4BFC-9B56-7105C1872808}"},
        {u"Vidrake.HttpVideoDownload", nullptr, u"CHttpVideoDownload Object"},
        {u"Vidrake.HttpVideoDownload\\CLSID", nullptr, u"{626FEDEF-C3B4-4BFC-9B56-7105C1872808}"},
        {u"Vidrake.HttpVideoDownload\\CurVer", nullptr, u"Vidrake.HttpVideoDownload.1"},
        {video, nullptr, u"CHttpVideoDownload Object"},
        {video, u"AppID", appId},
        {video + u"\\ProgID", nullptr, u"Vidrake.HttpVideoDownload.1"},
        {video + u"\\VersionIndependentProgID", nullptr, u"Vidrake.HttpVideoDownload"},
        {video + u"\\InprocServer32", nullptr, Utf8ToWide(VIDRAKE_REAL_PATH)},
        {video + u"\\InprocServer32", u"ThreadingModel", u"apartment"},
        {video + u"\\TypeLib", nullptr, appId},
        {u"Vidrake.YoutubePlayList.1", nullptr, u"CYoutubePlayList Object"},
        {u"Vidrake.YoutubePlayList\\CurVer", nullptr, u"Vidrake.YoutubePlayList.1"},
        {list, nullptr, u"CYoutubePlayList Object"},
        {list + u"\\ProgID", nullptr, u"Vidrake.YoutubePlayList.1"},
        {list + u"\\InprocServer32", u"ThreadingModel", u"apartment"},
        {u"TypeLib\\" + appId + u"\\1.0", nullptr, u"Vidrake"},
    };
    // InprocServer32 must hold VIDRAKE_REAL_PATH, which may differ from the path handed to the
    // registration tool.
    for (const auto& e : entries)
        EXPECT_EQ(ReadDefault(e.key, e.name), e.value) << WideToUtf8(e.key);
    // Programmable is checked only for existence, because no value under it is expected.
    EXPECT_TRUE(KeyExists(video + u"\\Programmable"));
    EXPECT_TRUE(KeyExists(list + u"\\Programmable"));
}

TEST_F(VidrakeComponent, UnregistrationRemovesItsEntriesAndLeavesTheSharedKeys) {
    // Unregistering must remove every listed key, including both ProgID forms, both CLSIDs, the
    // AppID pair and the type library.
    ASSERT_EQ(Regsvr(std::string("-u ") + VIDRAKE_PATH), 0);
    for (const char16_t* gone :
         {u"Vidrake.HttpVideoDownload", u"Vidrake.HttpVideoDownload.1", u"Vidrake.YoutubePlayList",
          u"Vidrake.YoutubePlayList.1", u"CLSID\\{626FEDEF-C3B4-4BFC-9B56-7105C1872808}",
          u"CLSID\\{C8343D44-05AA-4B28-B1B4-4B4A194F8AB4}", u"AppID\\{8FA0B306-8B4A-4C0F-8B68-7A75D9C12CF9}",
          u"AppID\\Vidrake.DLL", u"TypeLib\\{8FA0B306-8B4A-4C0F-8B68-7A75D9C12CF9}"})
        EXPECT_FALSE(KeyExists(gone)) << WideToUtf8(gone);
    // The shared roots AppID and CLSID must remain after their subkeys are removed.
    EXPECT_TRUE(KeyExists(u"AppID"));
    EXPECT_TRUE(KeyExists(u"CLSID"));

    // The wrapper names the failure and the class.
    TCHttpVideoDownload wrapper;
    try {
        // Connect must throw; reaching the next line means an unregistered class was created.
        wrapper.Connect();
        ADD_FAILURE() << "an unregistered class must not be created";
    } catch (const EOleServerError& error) {
        // The message joins the text for REGDB_E_CLASSNOTREG with the CLSID of the wrapped class.
        EXPECT_STREQ(error.what(), "Class not registered., ClassID: {626FEDEF-C3B4-4BFC-9B56-7105C1872808}");
        EXPECT_EQ(error.Code(), REGDB_E_CLASSNOTREG);
    }
    // Registers again so later tests in the suite still find both classes.
    ASSERT_EQ(Regsvr(VIDRAKE_PATH), 0);
}

} // namespace
