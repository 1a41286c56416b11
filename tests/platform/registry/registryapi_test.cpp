// Tests of the registry functions: values, keys, access, enumeration, deletion, concurrent
// writers and the replacement of a damaged database.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <latch>
#include <set>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/processrounds.h"
#include "tests/support/readonlyregistry.h"
#include "tests/support/scopedenvironment.h"
#include "tests/support/temporaryregistrytest.h"

// Declared so SpawnHelper can hand this process's environment to the helper, which then opens the
// same database through VARNELO_REGISTRY as the test does.
extern char** environ;

namespace {

using Bytes = std::vector<unsigned char>;

// Closes a key handle when the test ends, whatever happened.
class Key {
public:
    // Starts empty: the registry call that receives &key fills in the handle, and the destructor
    // closes it only if one was stored.
    Key() = default;
    ~Key() {
        if (m_key)
            RegCloseKey(m_key);
    }
    // Copying is disabled so that two objects never close the same handle.
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    // Returns the address of the stored handle, so a Key can be passed directly as the
    // out-parameter of RegCreateKeyW, RegOpenKeyExW and the like.
    HKEY* operator&() { return &m_key; }
    // Lets a Key stand wherever a call takes an HKEY, such as RegSetValueExW or ValueNames.
    operator HKEY() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

// Reads a value in two calls. The first passes no buffer and gets the size. The second reads into
// a buffer one byte larger, so its data pointer is never null even for an empty value; a null
// buffer would turn the call back into a size query. The vector is then cut to the reported size.
// For example, "abcdef" reports 14, gets a 15-byte buffer and is returned as 14 bytes. Both calls
// write the type.
Bytes ReadBytes(HKEY key, const char16_t* name, DWORD* type) {
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, name, type, nullptr, &size), ERROR_SUCCESS);
    Bytes data(size + 1);
    EXPECT_EQ(RegQueryValueExW(key, name, type, data.data(), &size), ERROR_SUCCESS);
    data.resize(size);
    return data;
}

// Asks for index 0, 1, 2 and so on until a call does not succeed. The normal end is
// ERROR_NO_MORE_ITEMS, but any other error also ends the list quietly, so a caller sees only the
// names read so far.
std::vector<WideString> SubKeys(HKEY key) {
    std::vector<WideString> names;
    WideString name;
    for (DWORD i = 0; RegEnumKeyExW(key, i, &name) == ERROR_SUCCESS; ++i)
        names.push_back(name);
    return names;
}

// Walks value names the same way as SubKeys and stops at the first failing index. The type is not
// asked for.
std::vector<WideString> ValueNames(HKEY key) {
    std::vector<WideString> names;
    WideString name;
    for (DWORD i = 0; RegEnumValueW(key, i, &name, nullptr) == ERROR_SUCCESS; ++i)
        names.push_back(name);
    return names;
}

// Reads the whole file unchanged. A file that cannot be opened yields an empty vector.
Bytes FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Truncates before writing, so an empty vector leaves an existing but empty file. The tests use
// this for start and go signals and for an empty database.
void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Appends the terminating NUL so the result matches what a stored REG_SZ holds. For example,
// u"old" becomes 4 units, which is 8 bytes in host byte order.
Bytes Utf16Bytes(WideStringView text) {
    WideString withNul(text);
    withNul.push_back(u'\0');
    const auto* first = reinterpret_cast<const unsigned char*>(withNul.data());
    return Bytes(first, first + withNul.size() * sizeof(char16_t));
}

// One parameter set. The label becomes the test name, a null name addresses the default value, and
// data is compared byte for byte after reopening.
struct ValueCase {
    const char* label;
    const char16_t* name;
    DWORD type;
    Bytes data;
};

// Each ValueCase runs against its own temporary registry from TemporaryRegistryTest.
class RegistryValues : public TemporaryRegistryTest, public ::testing::WithParamInterface<ValueCase> {};

// Writes one value through a key handle, drops the connection, then reopens and checks that the
// type and every byte survived the round trip.
TEST_P(RegistryValues, KeepTypeAndExactBytesAcrossReopening) {
    const ValueCase& value = GetParam();
    {
        Key key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo\\Test", KEY_ALL_ACCESS, &key),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, value.name, value.type, value.data.data(),
                                 static_cast<DWORD>(value.data.size())),
                  ERROR_SUCCESS);
    }
    RegistryCloseConnection(); // read back from the file, not from a connection's cache

    Key key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo\\Test", KEY_READ, &key), ERROR_SUCCESS);
    // Starts with a sentinel that matches none of the tested types, so a query that left the type
    // untouched cannot pass by accident.
    DWORD type = 0xFFFF;
    EXPECT_EQ(ReadBytes(key, value.name, &type), value.data);
    EXPECT_EQ(type, value.type);
}

// The data are kept as given whatever the declared type. This holds for an odd-length REG_SZ
// without a terminator, a one-byte multi-string and an empty binary value. The default value is
// reached both by an empty name and by a null name.
INSTANTIATE_TEST_SUITE_P(
    EveryType, RegistryValues,
    ::testing::Values(ValueCase{"String", u"Title", REG_SZ, Utf16Bytes(u"Gr\u00fc\u00dfe \u266a")},
                      ValueCase{"Dword", u"Preset", REG_DWORD, Bytes{0x78, 0x56, 0x34, 0x12}},
                      ValueCase{"MultiString", u"Keys", REG_MULTI_SZ,
                                Bytes{0x61, 0x62, 0x00, 0x63, 0x00, 0x00}},
                      ValueCase{"EmptyMultiString", u"Links", REG_MULTI_SZ, Bytes{0x00}},
                      ValueCase{"Binary", u"Blob", REG_BINARY, Bytes{0x00, 0xFF, 0x10, 0x00, 0x7F}},
                      ValueCase{"EmptyBinary", u"Nothing", REG_BINARY, Bytes{}},
                      ValueCase{"DefaultValue", u"", REG_SZ, Utf16Bytes(u"Vidrake")},
                      ValueCase{"DefaultValueByNull", nullptr, REG_SZ, Utf16Bytes(u"CLSID")},
                      ValueCase{"StringWithoutTerminator", u"Raw", REG_SZ, Bytes{0x41, 0x00, 0x42}}),
    [](const auto& info) { return std::string(info.param.label); });

using RegistryFunctions = TemporaryRegistryTest;

// Shows the size rules. "abcdef" plus its NUL is 7 UTF-16 units, which is 14 bytes. A 6-byte
// buffer gets ERROR_MORE_DATA and the needed size back, and the buffer is not changed. With no
// size, type or data pointer the call only tests whether the value exists. A data buffer without a
// size pointer is refused.
TEST_F(RegistryFunctions, QueryReportsSizeAndTypeAndAsksForMoreRoom) {
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Test", &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetStringValue(key, u"Name", u"abcdef"), ERROR_SUCCESS);

    DWORD type = 0;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Name", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 14u);

    char16_t small[3] = {u'x', u'x', u'x'};
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExW(key, u"Name", &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 14u);
    EXPECT_EQ(small[0], u'x') << "a buffer that is too small stays untouched";

    EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, nullptr, nullptr), ERROR_SUCCESS) << "existence check";
    EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, small, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryFunctions, MissingKeysAndValuesAreNotFound) {
    // Preset to a non-null value so the test shows that a failed open resets the out-handle to
    // nullptr.
    HKEY key = reinterpret_cast<HKEY>(std::uintptr_t{1});
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Nobody", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);

    // Every lookup or delete of a missing name under an existing key reports ERROR_FILE_NOT_FOUND,
    // not a generic error.
    Key existing;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"SOFTWARE", &existing), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(existing, u"Absent", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(existing, u"Absent"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(existing, u"Absent"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTreeW(existing, u"Absent"), ERROR_FILE_NOT_FOUND);
}

// One create call makes all three missing levels. The disposition reports new on the first call
// and existing on the repeat. The middle level is then openable on its own.
TEST_F(RegistryFunctions, CreateMakesIntermediateKeysAndTellsNewFromExisting) {
    DWORD disposition = 0;
    {
        Key key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT,
                                  u"CLSID\\{626FEDEF-C3B4-4BFC-9B56-7105C1872808}\\InprocServer32",
                                  KEY_ALL_ACCESS, &key, &disposition),
                  ERROR_SUCCESS);
        EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    }
    Key again;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT,
                              u"CLSID\\{626FEDEF-C3B4-4BFC-9B56-7105C1872808}\\InprocServer32",
                              KEY_ALL_ACCESS, &again, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    Key middle;
    EXPECT_EQ(
        RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{626FEDEF-C3B4-4BFC-9B56-7105C1872808}", KEY_READ, &middle),
        ERROR_SUCCESS);
    // The same name under the other root is not found: the roots do not share keys.
    Key otherRoot;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"CLSID", KEY_READ, &otherRoot), ERROR_FILE_NOT_FOUND)
        << "the two roots are separate trees";
}

// Writing "LANGUAGEINDEX" after "LanguageIndex" replaces the value (1 becomes 2). Enumeration
// still shows the first spelling, and lookups in any case reach it. Keys behave the same way.
TEST_F(RegistryFunctions, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Varnelo\\Sonvale", &key), ERROR_SUCCESS);
    const DWORD one = 1;
    const DWORD two = 2;
    ASSERT_EQ(RegSetValueExW(key, u"LanguageIndex", REG_DWORD, &one, 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"LANGUAGEINDEX", REG_DWORD, &two, 4), ERROR_SUCCESS);

    Key upper;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\VARNELO\\sonvale", KEY_READ, &upper),
              ERROR_SUCCESS);
    DWORD type = 0;
    EXPECT_EQ(ReadBytes(upper, u"languageindex", &type), (Bytes{2, 0, 0, 0}));
    EXPECT_THAT(ValueNames(upper), ::testing::ElementsAre(u"LanguageIndex"));

    Key software;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE", KEY_READ, &software), ERROR_SUCCESS);
    EXPECT_THAT(SubKeys(software), ::testing::ElementsAre(u"Varnelo"));
    // Leading and trailing backslashes in a path are accepted and ignored.
    Key leadingSeparator;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"\\software\\varnelo\\", KEY_READ, &leadingSeparator),
              ERROR_SUCCESS);
}

// A KEY_READ handle refuses every kind of change, to itself and to the keys below it. It may still
// open an existing child through create, because that changes nothing. The stored data and
// children stay as they were.
TEST_F(RegistryFunctions, ReadOnlyHandleRefusesEveryWrite) {
    {
        Key writable;
        ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo\\Sonvale\\Child", &writable),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetStringValue(writable, u"Prefix", u"old"), ERROR_SUCCESS);
    }
    Key key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo\\Sonvale\\Child", KEY_READ, &key),
              ERROR_SUCCESS);
    Key parent;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo\\Sonvale", KEY_READ, &parent),
              ERROR_SUCCESS);

    EXPECT_EQ(RegSetStringValue(key, u"Prefix", u"new"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegSetStringValue(key, u"Other", u"new"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(key, u"Prefix"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(parent, u"Child"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeW(parent, nullptr), ERROR_ACCESS_DENIED);
    Key created;
    EXPECT_EQ(RegCreateKeyExW(parent, u"NewChild", KEY_ALL_ACCESS, &created), ERROR_ACCESS_DENIED);
    Key existing;
    EXPECT_EQ(RegCreateKeyExW(parent, u"Child", KEY_READ, &existing), ERROR_SUCCESS)
        << "opening an existing key needs no write access";

    DWORD type = 0;
    EXPECT_EQ(ReadBytes(key, u"Prefix", &type), Utf16Bytes(u"old"));
    EXPECT_THAT(SubKeys(parent), ::testing::ElementsAre(u"Child"));
}

// The access mask applies only to the returned handle. Creating the key below a root still
// succeeds, but the new handle cannot write.
TEST_F(RegistryFunctions, KeyReadAccessStillCreatesBelowAWritableParent) {
    Key key;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo\\Sonvale", KEY_READ, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(RegSetStringValue(key, u"Prefix", u"x"), ERROR_ACCESS_DENIED)
        << "the handle itself is read-only";
}

// KEY_SET_VALUE allows writing, but reading a value and listing names are both denied.
TEST_F(RegistryFunctions, WriteOnlyHandleCannotReadOrEnumerate) {
    {
        Key full;
        ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Test\\Sub", &full), ERROR_SUCCESS);
    }
    Key key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Test", KEY_SET_VALUE, &key), ERROR_SUCCESS);
    const DWORD value = 5;
    EXPECT_EQ(RegSetValueExW(key, u"Next", REG_DWORD, &value, 4), ERROR_SUCCESS);
    DWORD size = 4;
    DWORD read = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Next", nullptr, &read, &size), ERROR_ACCESS_DENIED);
    WideString name;
    EXPECT_EQ(RegEnumKeyExW(key, 0, &name), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegEnumValueW(key, 0, &name, nullptr), ERROR_ACCESS_DENIED);
}

// Children are listed by name regardless of case (alpha, Beta, gamma). Values are listed in the
// order they were first written. Rewriting "zulu" keeps the position and spelling of "Zulu".
TEST_F(RegistryFunctions, EnumeratesKeysByNameAndValuesInWritingOrder) {
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Test", &key), ERROR_SUCCESS);
    for (const char16_t* child : {u"gamma", u"Beta", u"alpha"}) {
        Key sub;
        ASSERT_EQ(RegCreateKeyW(key, child, &sub), ERROR_SUCCESS);
    }
    for (const char16_t* value : {u"Zulu", u"", u"Mike", u"alpha"})
        ASSERT_EQ(RegSetStringValue(key, value, u"v"), ERROR_SUCCESS);
    ASSERT_EQ(RegSetStringValue(key, u"zulu", u"rewritten"), ERROR_SUCCESS);

    EXPECT_THAT(SubKeys(key), ::testing::ElementsAre(u"alpha", u"Beta", u"gamma"));
    EXPECT_THAT(ValueNames(key), ::testing::ElementsAre(u"Zulu", u"", u"Mike", u"alpha"));

    WideString name;
    DWORD type = 0;
    // Index 1 is the unnamed default value written second. Its type is reported even though the
    // name is empty.
    EXPECT_EQ(RegEnumValueW(key, 1, &name, &type), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // There are three children (indices 0 to 2) and four values (0 to 3), so these indices are one
    // past the end. A null name pointer is refused.
    EXPECT_EQ(RegEnumKeyExW(key, 3, &name), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegEnumValueW(key, 4, &name, &type), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegEnumKeyExW(key, 0, nullptr), ERROR_INVALID_PARAMETER);
}

// RegDeleteKeyW removes only a key without children, and needs a sub-key name. RegDeleteTreeW
// removes the whole branch but leaves the parent's own values alone.
TEST_F(RegistryFunctions, DeleteKeyRefusesChildrenWhileDeleteTreeRemovesEverythingBelow) {
    Key root;
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, u"Vidrake.HttpVideoDownload", &root), ERROR_SUCCESS);
    {
        Key deep;
        ASSERT_EQ(RegCreateKeyW(root, u"CurVer\\Deeper\\Deepest", &deep), ERROR_SUCCESS);
        ASSERT_EQ(RegSetStringValue(deep, nullptr, u"deep value"), ERROR_SUCCESS);
        Key clsid;
        ASSERT_EQ(RegCreateKeyW(root, u"CLSID", &clsid), ERROR_SUCCESS);
        ASSERT_EQ(RegSetStringValue(root, nullptr, u"CHttpVideoDownload Object"), ERROR_SUCCESS);
    }

    EXPECT_EQ(RegDeleteKeyW(root, u"CurVer"), ERROR_KEY_HAS_CHILDREN);
    EXPECT_EQ(RegDeleteKeyW(root, u"CLSID"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(root, nullptr), ERROR_INVALID_PARAMETER);

    EXPECT_EQ(RegDeleteTreeW(root, u"CurVer"), ERROR_SUCCESS);
    Key gone;
    EXPECT_EQ(RegOpenKeyExW(root, u"CurVer\\Deeper\\Deepest", KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    EXPECT_THAT(SubKeys(root), ::testing::IsEmpty());
    DWORD type = 0;
    EXPECT_EQ(ReadBytes(root, nullptr, &type), Utf16Bytes(u"CHttpVideoDownload Object"))
        << "the parent's own values stay";

    // Recreating the deleted path starts empty: no value of the old key comes back.
    Key recreated;
    // Recreating the deleted path gives empty keys, so nothing of the removed branch lingers in
    // storage.
    ASSERT_EQ(RegCreateKeyW(root, u"CurVer\\Deeper\\Deepest", &recreated), ERROR_SUCCESS);
    EXPECT_THAT(ValueNames(recreated), ::testing::IsEmpty());
}

// With a null sub-key, RegDeleteTreeW clears all children and values of the key itself, and the
// key can still be opened afterwards.
TEST_F(RegistryFunctions, DeleteTreeWithoutSubKeyEmptiesTheKeyButKeepsIt) {
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Test\\A\\B", &key), ERROR_SUCCESS);
    Key top;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Test", KEY_ALL_ACCESS, &top), ERROR_SUCCESS);
    ASSERT_EQ(RegSetStringValue(top, u"Own", u"v"), ERROR_SUCCESS);

    EXPECT_EQ(RegDeleteTreeW(top, nullptr), ERROR_SUCCESS);
    EXPECT_THAT(SubKeys(top), ::testing::IsEmpty());
    EXPECT_THAT(ValueNames(top), ::testing::IsEmpty());
    Key still;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Test", KEY_READ, &still), ERROR_SUCCESS);
}

// An empty sub-key name under a root means the root itself, and that is refused. The root stays
// usable afterwards.
TEST_F(RegistryFunctions, RootsCannotBeDeleted) {
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
    Key again;
    EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"After", &again), ERROR_SUCCESS);
}

// A handle refers to the key it was opened on, not to its path. After the branch is deleted and
// the same path is created again, the old handle reports ERROR_KEY_DELETED for every use. Nothing
// it tries lands in the new key.
TEST_F(RegistryFunctions, HandleOfADeletedKeyFailsCleanly) {
    Key stale;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Test\\Doomed", &stale), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"Test"), ERROR_SUCCESS);
    // A new key made afterwards must not be reachable through the old handle.
    Key newer;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Test\\Doomed", &newer), ERROR_SUCCESS);

    const DWORD value = 1;
    EXPECT_EQ(RegSetValueExW(stale, u"Orphan", REG_DWORD, &value, 4), ERROR_KEY_DELETED);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(stale, u"Orphan", nullptr, nullptr, &size), ERROR_KEY_DELETED);
    WideString name;
    EXPECT_EQ(RegEnumValueW(stale, 0, &name, nullptr), ERROR_KEY_DELETED);
    Key child;
    EXPECT_EQ(RegCreateKeyW(stale, u"Child", &child), ERROR_KEY_DELETED);
    EXPECT_THAT(ValueNames(newer), ::testing::IsEmpty());
}

// Covers null, closed and made-up handle values. Every call, including closing, reports
// ERROR_INVALID_HANDLE for them.
TEST_F(RegistryFunctions, InvalidHandlesAndParametersAreRefused) {
    HKEY closed = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Test", &closed), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);

    const HKEY invalid[] = {nullptr, closed, reinterpret_cast<HKEY>(std::uintptr_t{0x1234}),
                            reinterpret_cast<HKEY>(std::uintptr_t{0x80000002})};
    for (HKEY handle : invalid) {
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueExW(handle, u"x", nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegSetStringValue(handle, u"x", u"y"), ERROR_INVALID_HANDLE);
        Key key;
        EXPECT_EQ(RegOpenKeyExW(handle, u"x", KEY_READ, &key), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCreateKeyW(handle, u"x", &key), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCloseKey(handle), ERROR_INVALID_HANDLE);
    }
    // Closing a predefined root succeeds and has no effect; the next lines still use
    // HKEY_CURRENT_USER.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);

    EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Test", nullptr), ERROR_INVALID_PARAMETER);
    Key key;
    const WideString longName(256, u'k');
    // A 256-character key name is refused and a 255-character one is accepted. Null data is
    // accepted only together with a size of zero.
    EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, longName.c_str(), &key), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, WideString(255, u'k').c_str(), &key), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, u"x", REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExW(key, u"x", REG_BINARY, nullptr, 0), ERROR_SUCCESS);
}

// Unknown codes fall back to a text that carries the number, as 4711 shows.
TEST_F(RegistryFunctions, StatusTextsAreReadable) {
    EXPECT_EQ(RegistryStatusText(ERROR_ACCESS_DENIED), "Access is denied.");
    EXPECT_EQ(RegistryStatusText(ERROR_KEY_HAS_CHILDREN), "The registry key has sub-keys.");
    EXPECT_EQ(RegistryStatusText(4711), "Registry error 4711.");
}

// Where the database lives, with and without the overrides.
class RegistryLocation : public TemporaryRegistryTest {
protected:
    // Drops the connection before the base class tears down, so no connection opened on a path
    // these tests chose outlives the test.
    void TearDown() override {
        RegistryCloseConnection();
        TemporaryRegistryTest::TearDown();
    }

    // Restored after the temporary registry, which changes the first of them itself.
    ScopedEnvironment m_registryVariable{"VARNELO_REGISTRY"};
    ScopedEnvironment m_configVariable{"XDG_CONFIG_HOME"};
    ScopedEnvironment m_homeVariable{"HOME"};
};

// The order of preference is the VARNELO_REGISTRY path, then an absolute XDG_CONFIG_HOME with
// varnelo/registry.db appended, then HOME/.config/varnelo/registry.db. A relative XDG_CONFIG_HOME
// is treated as if it were unset.
TEST_F(RegistryLocation, FollowsTheOverrideThenTheConfigFolderThenHome) {
    const std::string home = (Folder() / "home").string();
    const std::string config = (Folder() / "config").string();
    m_homeVariable.Set(home.c_str());
    m_configVariable.Set(config.c_str());
    // VARNELO_REGISTRY is still set to the fixture's database here, so it wins over both folders
    // just set.
    EXPECT_EQ(RegistryDatabasePath(), DatabasePath());

    m_registryVariable.Unset();
    EXPECT_EQ(RegistryDatabasePath(), config + "/varnelo/registry.db");
    m_configVariable.Set("relative/ignored");
    EXPECT_EQ(RegistryDatabasePath(), home + "/.config/varnelo/registry.db");
    m_configVariable.Unset();
    EXPECT_EQ(RegistryDatabasePath(), home + "/.config/varnelo/registry.db");

    // The folders are made on first use.
    Key key;
    // The first registry call after the override is removed creates the missing folders and the
    // file under HOME.
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"SOFTWARE", &key), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::is_regular_file(home + "/.config/varnelo/registry.db"));
}

// The path is read again at each call. Pointing VARNELO_REGISTRY at another file hides the key,
// and pointing it back shows the key again, with no explicit reconnect.
TEST_F(RegistryLocation, ChangingTheOverrideSwitchesDatabasesAtTheNextCall) {
    {
        Key key;
        ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"OnlyInFirst", &key), ERROR_SUCCESS);
    }
    const std::string second = (Folder() / "second.db").string();
    m_registryVariable.Set(second.c_str());
    Key key;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"OnlyInFirst", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    m_registryVariable.Set(DatabasePath().c_str());
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"OnlyInFirst", KEY_READ, &key), ERROR_SUCCESS);
}

// Runs the REGISTRY_WRITER binary with this process's environment. The arguments are taken by
// value because posix_spawn needs non-const char pointers into strings that live until the call
// returns. If spawning fails, the expectation fails and 0 is returned.
pid_t SpawnHelper(std::vector<std::string> args) {
    args.insert(args.begin(), REGISTRY_WRITER);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, REGISTRY_WRITER, nullptr, nullptr, argv.data(), environ), 0);
    return pid;
}

// Returns the exit code, or 128 plus the signal number when the child was killed. For example, a
// helper killed by SIGKILL (9) reports 137.
int WaitForHelper(pid_t pid) {
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Concurrent writers: nothing may be lost.
constexpr int ValuesPerWriter = 200;
// Both the threaded and the process writers use this key. Each value is named prefix-i and holds i
// as a DWORD.
constexpr const char16_t* SharedKey = u"SOFTWARE\\Varnelo\\Shared";

// First checks that the total count equals writers times 200, which rules out extra or duplicate
// names. Then it checks each expected name and its data. The bytes are built low byte first, as
// the DWORD sits in memory on a little-endian host. For example, i = 199 gives {199, 0, 0, 0}.
void ExpectAllValues(const std::vector<std::string>& prefixes) {
    Key key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, SharedKey, KEY_READ, &key), ERROR_SUCCESS);
    const std::vector<WideString> names = ValueNames(key);
    EXPECT_EQ(names.size(), prefixes.size() * ValuesPerWriter);
    const std::set<WideString> present(names.begin(), names.end());
    for (const std::string& prefix : prefixes) {
        for (int i = 0; i < ValuesPerWriter; ++i) {
            const WideString name = Utf8ToWide(prefix + "-" + std::to_string(i));
            ASSERT_TRUE(present.count(name)) << prefix << "-" << i << " is missing";
            DWORD type = 0;
            EXPECT_EQ(ReadBytes(key, name.c_str(), &type),
                      (Bytes{static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8), 0, 0}));
        }
    }
}

// The latch releases both threads together. Each thread opens and closes the key for every value
// so the two interleave as much as possible. Failures are collected per thread and checked after
// both have joined.
TEST_F(RegistryFunctions, TwoThreadsWritingOneKeyLoseNothing) {
    std::latch start(2);
    std::vector<LSTATUS> failures[2];
    const auto writer = [&](int index, std::string prefix) {
        start.arrive_and_wait();
        for (int i = 0; i < ValuesPerWriter; ++i) {
            HKEY key = nullptr;
            LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, SharedKey, KEY_ALL_ACCESS, &key);
            if (status == ERROR_SUCCESS) {
                const WideString name = Utf8ToWide(prefix + "-" + std::to_string(i));
                const DWORD value = static_cast<DWORD>(i);
                status = RegSetValueExW(key, name.c_str(), REG_DWORD, &value, sizeof value);
                RegCloseKey(key);
            }
            if (status != ERROR_SUCCESS)
                failures[index].push_back(status);
        }
        // Each thread closes its own connection before it ends. The check afterwards runs on this
        // thread's connection.
        RegistryCloseConnection();
    };
    std::thread first(writer, 0, "first");
    std::thread second(writer, 1, "second");
    first.join();
    second.join();
    EXPECT_THAT(failures[0], ::testing::IsEmpty());
    EXPECT_THAT(failures[1], ::testing::IsEmpty());
    ExpectAllValues({"first", "second"});
}

// Both helpers are started first and block until the start file exists. Creating it afterwards
// makes their 200 writes overlap.
TEST_F(RegistryFunctions, TwoProcessesWritingOneKeyLoseNothing) {
    const std::string startFile = (Folder() / "start").string();
    const WideString shared(SharedKey);
    const std::string sharedUtf8 = WideToUtf8(shared);
    const std::string count = std::to_string(ValuesPerWriter);
    std::vector<pid_t> children;
    for (const char* prefix : {"alpha", "bravo"})
        children.push_back(SpawnHelper({sharedUtf8, prefix, count, startFile}));
    WriteFile(startFile, {}); // both start together
    for (pid_t pid : children)
        EXPECT_EQ(WaitForHelper(pid), 0) << "writer " << pid << " failed";
    ExpectAllValues({"alpha", "bravo"});
}

// Several calls as one transaction.
bool HasValue(const char16_t* name) {
    Key key;
    return RegOpenKeyExW(HKEY_CURRENT_USER, SharedKey, KEY_READ, &key) == ERROR_SUCCESS &&
           RegQueryValueExW(key, name, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// Creates the shared key if needed and stores "x" under the given name. It returns the first
// status that was not a success.
LSTATUS SetShared(const char16_t* name) {
    Key key;
    LSTATUS status = RegCreateKeyW(HKEY_CURRENT_USER, SharedKey, &key);
    if (status == ERROR_SUCCESS)
        status = RegSetStringValue(key, name, u"x");
    return status;
}

TEST_F(RegistryFunctions, OtherCodeClosingTheFilesDropsNoLockAndLosesNoWrite) {
    // The connection is open and holds its locks.
    ASSERT_EQ(SetShared(u"ours-before"), ERROR_SUCCESS);
    // What a file dialog listing the folder does: open and close every file in it.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        // POSIX record locks belong to the process, and closing any descriptor of a file releases
        // them. So opening and closing the database, its log and its shared-memory file here would
        // silently drop locks the connection holds unless the registry guards against that.
        const int fd = ::open((DatabasePath() + suffix).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    // Other processes write one after the other and close. None may take itself for the
    // database's last user and delete the log this one still writes to: this one's later
    // write, and its closing, would then put back pages older than theirs.
    const std::string startFile = (Folder() / "start").string();
    // The start file exists before each helper is spawned, so each writes at once. Because each
    // helper is waited for in turn, the writes happen strictly one after the other.
    WriteFile(startFile, {});
    for (const char* prefix : {"first", "second"}) {
        // A count of "1" makes each helper write only prefix-0.
        EXPECT_EQ(WaitForHelper(SpawnHelper({WideToUtf8(WideString(SharedKey)), prefix, "1", startFile})), 0);
        // This one reads in between, as the program does all the time.
        EXPECT_TRUE(HasValue(u"first-0"));
    }
    // This connection writes again after the helpers have closed. Closing it then merges its log.
    // The values from before, from both helpers and from after must all remain.
    ASSERT_EQ(SetShared(u"ours-after"), ERROR_SUCCESS);
    RegistryCloseConnection();
    for (const char16_t* name : {u"ours-before", u"first-0", u"second-0", u"ours-after"})
        EXPECT_TRUE(HasValue(name)) << WideToUtf8(name);
}

// The status returned by the callable decides the outcome. Success commits every call inside it.
// Any other status rolls them all back and is returned. An exception rolls back and propagates to
// the caller.
TEST_F(RegistryFunctions, TransactionCommitsAllItsCallsOrNone) {
    EXPECT_EQ(RegRunTransaction([] {
                  SetShared(u"Kept1");
                  return SetShared(u"Kept2");
              }),
              ERROR_SUCCESS);
    EXPECT_EQ(RegRunTransaction([] {
                  SetShared(u"Lost1");
                  SetShared(u"Lost2");
                  return ERROR_CANTWRITE;
              }),
              ERROR_CANTWRITE);
    EXPECT_THROW(RegRunTransaction([]() -> LSTATUS {
                     SetShared(u"Thrown");
                     throw std::runtime_error("work failed");
                 }),
                 std::runtime_error);
    EXPECT_TRUE(HasValue(u"Kept1") && HasValue(u"Kept2"));
    EXPECT_FALSE(HasValue(u"Lost1") || HasValue(u"Lost2") || HasValue(u"Thrown"));
    // The thread works normally afterwards.
    EXPECT_EQ(SetShared(u"After"), ERROR_SUCCESS);
    EXPECT_TRUE(HasValue(u"After"));
}

// Inside a transaction, a failing call and a failed or throwing nested transaction undo only their
// own changes. The outer transaction still commits Outer and InnerKept next to the earlier Before.
TEST_F(RegistryFunctions, FailedCallOrNestedTransactionInsideTakesBackOnlyItsOwnChanges) {
    ASSERT_EQ(SetShared(u"Before"), ERROR_SUCCESS);
    const LSTATUS status = RegRunTransaction([] {
        SetShared(u"Outer");
        // A key with sub-keys cannot be deleted with RegDeleteKeyW: this call fails alone.
        EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"SOFTWARE"), ERROR_KEY_HAS_CHILDREN);
        EXPECT_EQ(RegRunTransaction([] {
                      SetShared(u"Inner");
                      return ERROR_CANTWRITE;
                  }),
                  ERROR_CANTWRITE);
        EXPECT_THROW(RegRunTransaction([]() -> LSTATUS {
                         SetShared(u"InnerThrown");
                         throw std::runtime_error("inner work failed");
                     }),
                     std::runtime_error);
        EXPECT_EQ(RegRunTransaction([] { return SetShared(u"InnerKept"); }), ERROR_SUCCESS);
        return ERROR_SUCCESS;
    });
    EXPECT_EQ(status, ERROR_SUCCESS);
    Key key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, SharedKey, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_THAT(ValueNames(key), ::testing::ElementsAre(u"Before", u"Outer", u"InnerKept"));
}

// While one thread holds a transaction, another thread's read is not blocked and does not see
// uncommitted data. Its write waits until the commit, so "Other" comes after "Second".
TEST_F(RegistryFunctions, OtherWritersWaitForATransactionAndSeeOnlyItsEnd) {
    ASSERT_EQ(SetShared(u"Start"), ERROR_SUCCESS);
    std::atomic<bool> inside{false};
    std::atomic<bool> sawHalf{false};
    LSTATUS otherStatus = ERROR_SUCCESS;
    std::thread other;
    const LSTATUS status = RegRunTransaction([&] {
        SetShared(u"First");
        other = std::thread([&] {
            inside = true;
            // Readers are not held up and do not see the unfinished transaction.
            sawHalf = HasValue(u"First");
            otherStatus = SetShared(u"Other");
            RegistryCloseConnection();
        });
        // Waits until the other thread has started, then sleeps so that it reaches its read and
        // its blocked write while the transaction is still open.
        while (!inside)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return SetShared(u"Second");
    });
    other.join();
    EXPECT_EQ(status, ERROR_SUCCESS);
    EXPECT_EQ(otherStatus, ERROR_SUCCESS);
    EXPECT_FALSE(sawHalf);
    Key key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, SharedKey, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_THAT(ValueNames(key), ::testing::ElementsAre(u"Start", u"First", u"Second", u"Other"));
}

// The program, its update thread and the registration tool may all make their first call
// on a registry that does not exist yet: setting the new file up must fail none of them. One
// start rarely shows a fault, so the same processes meet on many fresh files, released
// together by a barrier before each; one of them writes, the others read.
TEST_F(RegistryFunctions, ThreeProcessesStartingOnANewFileAllSucceed) {
    // Each of the 60 rounds uses a file of its own, so every round starts on a database that does
    // not exist yet.
    constexpr int Rounds = 60;
    constexpr int Processes = 3;
    const auto databaseOf = [&](int round) {
        return (Folder() / ("round-" + std::to_string(round) + ".db")).string();
    };

    // Process 0 creates the key and writes a value. The others only read, and treat a missing key
    // as success because the writer may not have run yet. Each callback returns its status as a
    // number for that process and round.
    const ProcessRoundResults outcome = RunProcessesInRounds(Processes, Rounds, [&](int process, int round) {
        ::setenv("VARNELO_REGISTRY", databaseOf(round).c_str(), 1);
        HKEY key = nullptr;
        LSTATUS status = ERROR_SUCCESS;
        if (process == 0) {
            status = RegCreateKeyExW(HKEY_CURRENT_USER, SharedKey, KEY_ALL_ACCESS, &key);
            if (status == ERROR_SUCCESS)
                status = RegSetStringValue(key, u"Registered", u"yes");
        } else {
            status = RegOpenKeyExW(HKEY_CURRENT_USER, SharedKey, KEY_READ, &key);
            if (status == ERROR_FILE_NOT_FOUND) // the writer has not come yet
                status = ERROR_SUCCESS;
        }
        if (key)
            RegCloseKey(key);
        return static_cast<std::int64_t>(status);
    });
    // Compares status texts rather than numbers, so a failure prints a readable reason.
    ASSERT_TRUE(outcome.childrenEnded);
    for (int round = 0; round < Rounds; ++round) {
        for (int process = 0; process < Processes; ++process)
            ASSERT_EQ(RegistryStatusText(static_cast<LSTATUS>(outcome.results[process][round])),
                      RegistryStatusText(ERROR_SUCCESS))
                << "process " << process << " in round " << round;
    }
    // Checks the first and the last round's files, pointing this process at each in turn. Both
    // must hold exactly the single value the writer stored.
    for (const int round : {0, Rounds - 1}) {
        ::setenv("VARNELO_REGISTRY", databaseOf(round).c_str(), 1);
        Key key;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, SharedKey, KEY_READ, &key), ERROR_SUCCESS);
        EXPECT_THAT(ValueNames(key), ::testing::ElementsAre(u"Registered"));
    }
}

// The moment the race above depends on, made certain: one process is writing the new file
// (as the first one does while it sets the file up) when another makes its first call.
// Switching the file to WAL mode meets that writer at once, without the busy time-out, and
// must wait for it instead of failing.
TEST_F(RegistryFunctions, FirstCallWaitsForAWriterOfTheNewFile) {
    // Each party is a process of its own: SQLite's lock bookkeeping must not be copied by fork().
    int ready[2];
    // The pipe lets the parent wait until the first child really holds the write lock before
    // starting the second child.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    // The child opens the new file directly with SQLite and takes the write lock with BEGIN
    // IMMEDIATE. It reports 'w' on success or 'x' otherwise, holds the lock for 300 ms, then
    // commits.
    if (writer == 0) {
        sqlite3* db = nullptr;
        const bool writing = sqlite3_open(DatabasePath().c_str(), &db) == SQLITE_OK &&
                             sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        const char signal = writing ? 'w' : 'x';
        (void)!write(ready[1], &signal, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        // _exit skips the exit handlers and destructors that the child inherited from the test
        // process.
        _exit(writing ? 0 : 1);
    }
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    ASSERT_EQ(signal, 'w');
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    // Makes this child's first registry call while the write lock is held. It must wait for the
    // lock and then succeed rather than fail.
    if (first == 0) {
        HKEY key = nullptr;
        const LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, SharedKey, KEY_ALL_ACCESS, &key);
        if (status != ERROR_SUCCESS)
            std::fprintf(stderr, "first call: %s\n", RegistryStatusText(status).c_str());
        _exit(status == ERROR_SUCCESS ? 0 : 1);
    }
    // Both children must exit with 0: the writer got and released its lock, and the first call
    // succeeded.
    for (const pid_t child : {writer, first}) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "process " << child;
    }
    close(ready[0]);
    close(ready[1]);
    Key key;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, SharedKey, KEY_READ, &key), ERROR_SUCCESS);
}

// The child uses the handle opened before fork and must succeed on its own connection. The parent
// then writes through the same handle, so the key ends with the child's value followed by the
// parent's.
TEST_F(RegistryFunctions, ChildAfterForkWorksWithoutTheParentsConnection) {
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, SharedKey, &key),
              ERROR_SUCCESS); // the parent's connection is open
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool ok = RegSetStringValue(key, u"FromChild", u"c") == ERROR_SUCCESS;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(RegSetStringValue(key, u"FromParent", u"p"), ERROR_SUCCESS);
    EXPECT_THAT(ValueNames(key), ::testing::ElementsAre(u"FromChild", u"FromParent"));
}

// A damaged database file is kept aside and an empty one takes its place.
class DamagedRegistry : public TemporaryRegistryTest {
protected:
    // Collects the files the recovery moved aside: names starting with "registry.db.damaged-",
    // skipping those that contain "-wal".
    std::vector<std::filesystem::path> AsideFiles() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("registry.db.damaged-", 0) == 0 && name.find("-wal") == std::string::npos)
                found.push_back(entry.path());
        }
        return found;
    }
};

// A text file where the database should be is renamed aside unchanged. A message naming both
// quoted paths goes to stderr, and the call itself succeeds on a fresh, writable database.
TEST_F(DamagedRegistry, FileThatIsNoDatabaseIsMovedAsideWithAMessage) {
    const Bytes garbage = {'n', 'o', 't', ' ', 'a', ' ', 'r', 'e', 'g', 'i', 's', 't', 'r', 'y', '\n'};
    WriteFile(DatabasePath(), Bytes(garbage.begin(), garbage.end()));

    ::testing::internal::CaptureStderr();
    Key key;
    const LSTATUS status = RegCreateKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo\\Sonvale", &key);
    const std::string message = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(status, ERROR_SUCCESS) << "the program goes on with an empty registry";
    const auto aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(FileBytes(aside[0].string()), garbage) << "the damaged file is kept as it was";
    EXPECT_THAT(message, ::testing::HasSubstr("\"" + DatabasePath() + "\" is damaged"));
    EXPECT_THAT(message, ::testing::HasSubstr("\"" + aside[0].string() + "\""));
    EXPECT_EQ(RegSetStringValue(key, u"Prefix", u"works"), ERROR_SUCCESS);
}

TEST_F(DamagedRegistry, ReplacementIsHandedOnceToTheProgramWithWhereTheCopyLies) {
    // Drains any reports left from earlier, so the next take sees only this test's replacement.
    RegistryTakeReplacements();
    // A file of 4096 'x' bytes has no valid database header, so the first call must replace it.
    WriteFile(DatabasePath(), Bytes(4096, 'x'));

    ::testing::internal::CaptureStderr();
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo\\Sonvale", &key), ERROR_SUCCESS);
    ::testing::internal::GetCapturedStderr();

    const std::vector<RegistryReplacement> replaced = RegistryTakeReplacements();
    const auto aside = AsideFiles();
    ASSERT_EQ(replaced.size(), 1u);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(replaced[0].database, DatabasePath());
    EXPECT_EQ(replaced[0].keptAs, aside[0].string());
    EXPECT_FALSE(replaced[0].reason.empty());
    // The report lists the original path, the aside path and a non-empty reason. A second take is
    // empty because each replacement is handed out only once.
    EXPECT_TRUE(RegistryTakeReplacements().empty()) << "each replacement is told once";
}

// 300 values of 100 characters each push the file past two 4096-byte pages, which the size check
// then requires.
TEST_F(DamagedRegistry, CorruptPagesAreFoundAndOldHandlesReportTheirKeyGone) {
    Key before;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo\\Sonvale", &before), ERROR_SUCCESS);
    for (int i = 0; i < 300; ++i) {
        const WideString name = Utf8ToWide("Value" + std::to_string(i));
        ASSERT_EQ(RegSetStringValue(before, name.c_str(), WideString(100, u'x')), ERROR_SUCCESS);
    }
    RegistryCloseConnection(); // checkpoints the log into the file

    Bytes bytes = FileBytes(DatabasePath());
    ASSERT_GT(bytes.size(), 8192u);
    // Leaves the first 4096 bytes intact and fills every later byte with a pattern (i times 7 plus
    // 3, cut to a byte). The file still opens, and the damage is only found when later pages are
    // read.
    for (std::size_t i = 4096; i < bytes.size(); ++i) // every page after the first
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    WriteFile(DatabasePath(), bytes);

    ::testing::internal::CaptureStderr();
    Key after;
    const LSTATUS status = RegCreateKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo\\Sonvale", &after);
    const std::string message = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(status, ERROR_SUCCESS);
    EXPECT_EQ(AsideFiles().size(), 1u);
    EXPECT_THAT(message, ::testing::HasSubstr("is damaged"));
    EXPECT_THAT(ValueNames(after), ::testing::IsEmpty());
    // The handle opened before the damage belongs to the replaced file, so its write reports
    // ERROR_KEY_DELETED rather than landing in the fresh database.
    EXPECT_EQ(RegSetStringValue(before, u"Lost", u"x"), ERROR_KEY_DELETED)
        << "a handle into the replaced file must not write into the new one";
}

// Here the file is overwritten in place rather than moved. This thread still has a connection and
// a handle on it, and another thread detects the damage, moves the file aside and starts a new
// one.
TEST_F(DamagedRegistry, ThreadStillHoldingTheOldFileMovesOnWithoutHarmingTheNewOne) {
    {
        Key key;
        ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo\\Sonvale", &key), ERROR_SUCCESS);
        ASSERT_EQ(RegSetStringValue(key, u"Prefix", u"old"), ERROR_SUCCESS);
    }
    RegistryCloseConnection(); // everything now sits in the main file
    Key stale;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo\\Sonvale", KEY_ALL_ACCESS, &stale),
              ERROR_SUCCESS); // this thread's connection stays open on the file

    // The file is overwritten in place; another thread is the first to notice.
    Bytes bytes = FileBytes(DatabasePath());
    // Overwrites every byte with a pattern (i times 13 plus 1, cut to a byte), so the header is
    // damaged too.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 13 + 1);
    WriteFile(DatabasePath(), bytes);

    // The first latch lets this thread check the results once the other thread has written. The
    // second latch keeps the other thread's connection open until those checks are done.
    std::latch written(1);
    std::latch checked(1);
    LSTATUS created = -1;
    LSTATUS set = -1;
    ::testing::internal::CaptureStderr();
    std::thread other([&] {
        HKEY key = nullptr;
        created = RegCreateKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo\\Sonvale", &key);
        set = RegSetStringValue(key, u"FromOtherThread", u"new");
        written.count_down();
        checked.wait(); // keeps its connection, and so its write-ahead log, open meanwhile
        RegCloseKey(key);
    });
    written.wait();
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(created, ERROR_SUCCESS);
    EXPECT_EQ(set, ERROR_SUCCESS);
    EXPECT_EQ(AsideFiles().size(), 1u);
    EXPECT_THAT(message, ::testing::HasSubstr("is damaged"));

    // This thread drops its connection to the moved file and finds the new one intact.
    EXPECT_EQ(RegSetStringValue(stale, u"Prefix", u"lost"), ERROR_KEY_DELETED);
    Key fresh;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo\\Sonvale", KEY_READ, &fresh),
              ERROR_SUCCESS);
    EXPECT_THAT(ValueNames(fresh), ::testing::ElementsAre(u"FromOtherThread"));
    checked.count_down();
    other.join();
}

// This thread's connection is still open on the file when it and its log and shared-memory file
// are renamed. The other thread then creates a new database at the original path and keeps it
// open.
TEST_F(DamagedRegistry, ThreadOnAMovedFileSwitchesToTheNewOne) {
    Key old;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo\\Sonvale", &old), ERROR_SUCCESS);
    ASSERT_EQ(RegSetStringValue(old, u"Prefix", u"old"), ERROR_SUCCESS);
    // The file is moved aside as a recovery elsewhere would do; this thread's connection
    // still has it open when another thread starts a new database in its place.
    const std::string moved = (Folder() / "moved.db").string();
    // Renames all three files; std::filesystem::rename throws if any of them is missing.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::rename(DatabasePath() + suffix, moved + suffix);

    std::latch written(1);
    std::latch checked(1);
    std::thread other([&] {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo\\Sonvale", &key), ERROR_SUCCESS);
        EXPECT_EQ(RegSetStringValue(key, u"New", u"kept"), ERROR_SUCCESS);
        written.count_down();
        checked.wait(); // its connection, and so its write-ahead log, stays open meanwhile
        RegCloseKey(key);
    });
    written.wait();
    // The old handle reports its key as gone, and a fresh open on this thread finds only the value
    // written into the new file.
    EXPECT_EQ(RegSetStringValue(old, u"Prefix", u"lost"), ERROR_KEY_DELETED);
    Key fresh;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo\\Sonvale", KEY_READ, &fresh),
              ERROR_SUCCESS);
    EXPECT_THAT(ValueNames(fresh), ::testing::ElementsAre(u"New"));
    checked.count_down();
    other.join();
    // Closing this thread's connection after the other thread has finished must leave the new
    // file's contents intact, as the final check shows.
    RegistryCloseConnection();
    EXPECT_THAT(ValueNames(fresh), ::testing::ElementsAre(u"New"));
}

// The helper opens the database, writes the ready file and waits for go. Meanwhile this process
// moves the files aside and writes "New" into a new database whose log stays open and unmerged.
// The helper exits with 0 only if its next open finds that value.
TEST_F(DamagedRegistry, ProcessOnAMovedFileClosesItWithoutDeletingTheNewFilesLog) {
    {
        Key key;
        ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo\\Sonvale", &key), ERROR_SUCCESS);
    }
    RegistryCloseConnection();
    const std::string ready = (Folder() / "ready").string();
    const std::string go = (Folder() / "go").string();
    const pid_t helper =
        SpawnHelper({"--read-after-replacement", "SOFTWARE\\Varnelo\\Sonvale", "New", ready, go});
    // Polls for the ready file for at least 30 seconds, in steps of at least 1 ms.
    for (int i = 0; i < 30000 && !std::filesystem::exists(ready); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // Moved aside as a recovery would do while the helper still has the file open; this
    // process starts the new file and keeps its write-ahead log open and unmerged.
    const std::string moved = (Folder() / "moved.db").string();
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::rename(DatabasePath() + suffix, moved + suffix);
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo\\Sonvale", &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetStringValue(key, u"New", u"only in the new file's log"), ERROR_SUCCESS);

    WriteFile(go, {});
    // A non-zero exit means the helper did not see "New": 4 when it was missing and 3 when the go
    // file never came.
    EXPECT_EQ(WaitForHelper(helper), 0) << "the helper lost sight of the new file's log";
    // Checks that the value written into the new file's log is still there after the helper has
    // ended.
    EXPECT_THAT(ValueNames(key), ::testing::ElementsAre(u"New"));
}

// A zero-length file is set up as a new database. Nothing is written to stderr and nothing is
// moved aside.
TEST_F(DamagedRegistry, EmptyFileIsAFreshDatabaseNotADamagedOne) {
    WriteFile(DatabasePath(), {});
    ::testing::internal::CaptureStderr();
    Key key;
    EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"SOFTWARE", &key), ERROR_SUCCESS);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(AsideFiles().empty());
}

// A folder at the database path cannot be opened. The call fails with ERROR_CANTREAD, and the
// folder is neither moved nor treated as damage.
TEST_F(DamagedRegistry, UnopenablePathIsAnErrorAndNothingIsMoved) {
    std::filesystem::create_directory(DatabasePath()); // a folder where the file should be
    Key key;
    EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"SOFTWARE", &key), ERROR_CANTREAD);
    EXPECT_TRUE(std::filesystem::is_directory(DatabasePath()));
    EXPECT_TRUE(AsideFiles().empty());
}

// A database that cannot be written is read all the same, and every write says why it fails.
class ReadOnlyRegistry : public TemporaryRegistryTest, public testing::WithParamInterface<ReadOnlyPart> {};

// Stores a value normally first. RunOnReadOnlyRegistry then runs the lambda with the database made
// unwritable in the way the parameter names, and returns the lambda's report. An empty report
// means every expectation in it held.
TEST_P(ReadOnlyRegistry, ReadsWorkAndWritesFailAsWriteProtected) {
    {
        Key key;
        ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo\\Sonvale", &key), ERROR_SUCCESS);
        ASSERT_EQ(RegSetStringValue(key, u"Prefix", u"stored"), ERROR_SUCCESS);
    }
    const std::string report = RunOnReadOnlyRegistry(DatabasePath(), GetParam(), [] {
        ChildReport report;
        Key key;
        const LSTATUS opened =
            RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo\\Sonvale", KEY_ALL_ACCESS, &key);
        report.Expect(opened == ERROR_SUCCESS, "open: " + RegistryStatusText(opened));
        if (opened != ERROR_SUCCESS)
            return report.Text();
        // 16 units (32 bytes) hold "stored" plus its NUL, which is 7 units or 14 bytes. The buffer
        // starts zeroed, so the text is terminated.
        char16_t text[16] = {};
        DWORD size = sizeof text;
        const LSTATUS read = RegQueryValueExW(key, u"Prefix", nullptr, text, &size);
        report.Expect(read == ERROR_SUCCESS && WideString(text) == u"stored",
                      "read: " + RegistryStatusText(read));
        report.Expect(RegQueryValueExW(key, u"Missing", nullptr, nullptr, nullptr) == ERROR_FILE_NOT_FOUND,
                      "a missing value is not found");
        report.Expect(SubKeys(key).empty() && ValueNames(key) == std::vector<WideString>{u"Prefix"},
                      "enumeration");

        // Every kind of change, even an empty transaction, must fail with ERROR_WRITE_PROTECT, and
        // its status text must say why.
        const auto expectWriteProtected = [&](const char* what, LSTATUS status) {
            report.Expect(status == ERROR_WRITE_PROTECT,
                          std::string(what) + ": " + RegistryStatusText(status));
        };
        expectWriteProtected("set", RegSetStringValue(key, u"Prefix", u"changed"));
        expectWriteProtected("delete value", RegDeleteValueW(key, u"Prefix"));
        HKEY created = nullptr;
        expectWriteProtected("create", RegCreateKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\New", &created));
        expectWriteProtected("delete tree", RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE"));
        expectWriteProtected("transaction", RegRunTransaction([] { return ERROR_SUCCESS; }));
        report.Expect(RegistryStatusText(ERROR_WRITE_PROTECT) == "The registry database is read-only.",
                      "status text");
        // Still readable after the refused writes.
        size = sizeof text;
        report.Expect(RegQueryValueExW(key, u"Prefix", nullptr, text, &size) == ERROR_SUCCESS &&
                          WideString(text) == u"stored",
                      "read after the writes");
        return report.Text();
    });
    EXPECT_EQ(report, "");
    // The file is the same, unharmed and unmoved.
    Key key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo\\Sonvale", KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_THAT(ValueNames(key), ::testing::ElementsAre(u"Prefix"));
    // No file with "damaged" in its name may appear: a database that cannot be written must not be
    // taken for a damaged one and moved aside.
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
        EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
}

// Runs the test three times: with the file unwritable, with its folder unwritable, and with both.
INSTANTIATE_TEST_SUITE_P(WriteProtected, ReadOnlyRegistry,
                         testing::Values(ReadOnlyPart::File, ReadOnlyPart::Folder,
                                         ReadOnlyPart::FileAndFolder),
                         [](const testing::TestParamInfo<ReadOnlyPart>& info) {
                             return std::string(ReadOnlyPartName(info.param));
                         });

} // namespace
