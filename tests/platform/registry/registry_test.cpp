// Tests of the Registry wrapper: typed reads and writes, and the errors that name the value.
#include <climits>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/temporaryregistrytest.h"

namespace {

// Tests the Registry wrapper on a temporary registry. Typed values round trip and are stored as
// plain REG_SZ and REG_DWORD, and any nonzero integer reads as true. Type mismatches, short data
// and missing values raise a RegistryError whose message names the value and the key. Read-only
// access refuses writes, the create flag of OpenKey decides whether a key is made, and the root
// key chooses the tree. ErrorOf runs an action and returns the message of the RegistryError it
// throws. The raw Reg* calls seed or inspect stored data directly, without the wrapper.
const WideString ProductKey = u"SOFTWARE\\Varnelo\\Sonvale";

using RegistryWrapper = TemporaryRegistryTest;

// The message of the RegistryError that action raises; fails the test when none is raised.
template <typename Action> std::string ErrorOf(Action action) {
    // Only RegistryError is caught; any other exception leaves ErrorOf. With none raised, the
    // failure is recorded and an empty message is returned, so the substring checks of the caller
    // fail as well.
    try {
        action();
    } catch (const RegistryError& error) {
        return error.what();
    }
    ADD_FAILURE() << "no RegistryError was raised";
    return {};
}

TEST_F(RegistryWrapper, TypedValuesRoundTrip) {
    Registry registry;
    // A default-constructed Registry can write, and true creates the key.
    ASSERT_TRUE(registry.OpenKey(ProductKey, true));
    // Non-ASCII characters must survive the round trip.
    registry.WriteString(u"LastOutputFolder", u"/home/anna/M\u00fcsik \u266a");
    registry.WriteString(u"Prefix", u"");
    registry.WriteInteger(u"Preset", -1);
    // The extremes of int must come back unchanged.
    registry.WriteInteger(u"Low", INT_MIN);
    registry.WriteInteger(u"High", INT_MAX);
    registry.WriteBool(u"First", false);
    registry.WriteBool(u"AutoPaste", true);
    registry.CloseKey();

    Registry reader(KEY_READ);
    ASSERT_TRUE(reader.OpenKey(ProductKey, false));
    EXPECT_EQ(reader.ReadString(u"LastOutputFolder"), u"/home/anna/M\u00fcsik \u266a");
    // The name is asked for in lower case, so value names match without regard to case.
    EXPECT_EQ(reader.ReadString(u"prefix"), u"");
    EXPECT_EQ(reader.ReadInteger(u"Preset"), -1);
    EXPECT_EQ(reader.ReadInteger(u"Low"), INT_MIN);
    EXPECT_EQ(reader.ReadInteger(u"High"), INT_MAX);
    EXPECT_FALSE(reader.ReadBool(u"First"));
    EXPECT_TRUE(reader.ReadBool(u"AutoPaste"));

    // Stored as the plain registry types other readers expect.
    HKEY key = nullptr;
    // Read back with the raw API under HKEY_CURRENT_USER, the wrapper's default root.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, ProductKey.c_str(), KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(key, u"AutoPaste", &type, &value, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    // true is stored as the DWORD 1.
    EXPECT_EQ(value, 1u);
    char16_t text[4] = {};
    size = sizeof text;
    EXPECT_EQ(RegQueryValueExW(key, u"Prefix", &type, text, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 2u) << "an empty string is stored as its terminating NUL";
    RegCloseKey(key);
}

TEST_F(RegistryWrapper, AnyNonZeroIntegerReadsAsTrue) {
    Registry registry;
    ASSERT_TRUE(registry.OpenKey(ProductKey, true));
    registry.WriteInteger(u"Proxy", 7);
    registry.WriteInteger(u"Negative", -1);
    EXPECT_TRUE(registry.ReadBool(u"Proxy"));
    EXPECT_TRUE(registry.ReadBool(u"Negative"));
}

// label names the test instance, storedType and storedBytes are written raw, read calls the
// wrapper reader that must throw, and expectedText is the part of the message that describes the
// mismatch.
struct MismatchCase {
    const char* label;
    DWORD storedType;
    std::vector<unsigned char> storedBytes;
    void (*read)(const Registry&);
    const char* expectedText;
};

class RegistryTypeMismatch : public TemporaryRegistryTest, public ::testing::WithParamInterface<MismatchCase> {};

TEST_P(RegistryTypeMismatch, RaisesAnErrorNamingValueAndKey) {
    const MismatchCase& mismatch = GetParam();
    HKEY key = nullptr;
    // The raw API writes the data, so no type check of the wrapper stands in the way.
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, ProductKey.c_str(), &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Preset", mismatch.storedType, mismatch.storedBytes.data(),
                             static_cast<DWORD>(mismatch.storedBytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);

    Registry registry(KEY_READ);
    ASSERT_TRUE(registry.OpenKey(ProductKey, false));
    // The value exists, so the error must come from its type or size, not from its absence.
    ASSERT_TRUE(registry.ValueExists(u"Preset"));
    const std::string message = ErrorOf([&] { mismatch.read(registry); });
    EXPECT_THAT(message, ::testing::HasSubstr("\"Preset\""));
    // The message shows the key's full path with the root's name.
    EXPECT_THAT(message, ::testing::HasSubstr("HKEY_CURRENT_USER\\SOFTWARE\\Varnelo\\Sonvale"));
    EXPECT_THAT(message, ::testing::HasSubstr(mismatch.expectedText));
}

// {'1', 0, 0, 0} is the UTF-16 string "1" with its terminator. A bool read checks for REG_DWORD
// just as an integer read does. A multi-string is not accepted as a string, and a 2-byte DWORD is
// reported by its size rather than its type.
INSTANTIATE_TEST_SUITE_P(StoredAndAsked, RegistryTypeMismatch,
                         ::testing::Values(MismatchCase{"StringReadAsInteger",
                                                        REG_SZ,
                                                        {'1', 0, 0, 0},
                                                        [](const Registry& r) { r.ReadInteger(u"Preset"); },
                                                        "stored as REG_SZ, read as REG_DWORD"},
                                           MismatchCase{"StringReadAsBool",
                                                        REG_SZ,
                                                        {'1', 0, 0, 0},
                                                        [](const Registry& r) { r.ReadBool(u"Preset"); },
                                                        "stored as REG_SZ, read as REG_DWORD"},
                                           MismatchCase{"IntegerReadAsString",
                                                        REG_DWORD,
                                                        {1, 0, 0, 0},
                                                        [](const Registry& r) { r.ReadString(u"Preset"); },
                                                        "stored as REG_DWORD, read as REG_SZ"},
                                           MismatchCase{"MultiStringReadAsString",
                                                        REG_MULTI_SZ,
                                                        {'a', 'b', 0, 'c', 0, 0},
                                                        [](const Registry& r) { r.ReadString(u"Preset"); },
                                                        "stored as REG_MULTI_SZ, read as REG_SZ"},
                                           MismatchCase{"BinaryReadAsInteger",
                                                        REG_BINARY,
                                                        {1, 0, 0, 0},
                                                        [](const Registry& r) { r.ReadInteger(u"Preset"); },
                                                        "stored as REG_BINARY, read as REG_DWORD"},
                                           MismatchCase{"ShortDwordReadAsInteger",
                                                        REG_DWORD,
                                                        {1, 0},
                                                        [](const Registry& r) { r.ReadInteger(u"Preset"); },
                                                        "2 bytes instead of 4"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegistryWrapper, MissingValueIsReportedByNameAndValueExistsSaysSo) {
    Registry registry(KEY_READ);
    // Read access with creation allowed; the key does not exist yet.
    ASSERT_TRUE(registry.OpenKey(ProductKey, true));
    EXPECT_FALSE(registry.ValueExists(u"Port"));
    const std::string message = ErrorOf([&] { registry.ReadString(u"Port"); });
    // The message quotes the name and says the value does not exist.
    EXPECT_THAT(message, ::testing::HasSubstr("\"Port\" does not exist"));
    EXPECT_THAT(message, ::testing::HasSubstr("SOFTWARE\\Varnelo\\Sonvale"));
}

TEST_F(RegistryWrapper, ReadOnlyAccessRefusesAWriteNamingTheValue) {
    Registry writer;
    ASSERT_TRUE(writer.OpenKey(ProductKey, true));
    writer.WriteString(u"Address", u"proxy.example");
    writer.CloseKey();

    Registry registry(KEY_READ);
    // The key opens read-only, so each write below must raise.
    ASSERT_TRUE(registry.OpenKey(ProductKey, true));
    // A string, an integer and a bool write are each refused, and the stored value is unchanged
    // afterwards.
    for (const auto& write :
         std::vector<void (*)(Registry&)>{[](Registry& r) { r.WriteString(u"Address", u"changed"); },
                                          [](Registry& r) { r.WriteInteger(u"Address", 1); },
                                          [](Registry& r) { r.WriteBool(u"Address", true); }}) {
        const std::string message = ErrorOf([&] { write(registry); });
        EXPECT_THAT(message, ::testing::HasSubstr("\"Address\""));
        EXPECT_THAT(message, ::testing::HasSubstr("Access is denied"));
    }
    EXPECT_EQ(registry.ReadString(u"Address"), u"proxy.example");
}

TEST_F(RegistryWrapper, ReadAccessMayCreateTheKeyOpeningWithoutCreationMayNot) {
    Registry registry;
    registry.SetAccess(KEY_READ);
    // The key does not exist, so opening without creation fails, and ValueExists then reports
    // false without raising.
    EXPECT_FALSE(registry.OpenKey(ProductKey, false));
    EXPECT_FALSE(registry.ValueExists(u"Preset"));
    ASSERT_TRUE(registry.OpenKey(ProductKey, true)) << "a string read creates an empty product key";
    registry.SetAccess(KEY_ALL_ACCESS);
    registry.CloseKey();

    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, ProductKey.c_str(), KEY_READ, &key), ERROR_SUCCESS);
    WideString name;
    // Index 0 already yields ERROR_NO_MORE_ITEMS, so the created key holds no values.
    EXPECT_EQ(RegEnumValueW(key, 0, &name, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
}

TEST_F(RegistryWrapper, WithoutAnOpenKeyReadsAndWritesRaise) {
    Registry registry;
    // With no key open, both a write and a read raise, and each message names its value.
    EXPECT_THAT(ErrorOf([&] { registry.WriteInteger(u"Next", 1); }), ::testing::HasSubstr("\"Next\""));
    EXPECT_THAT(ErrorOf([&] { registry.ReadInteger(u"Last"); }), ::testing::HasSubstr("\"Last\""));
}

TEST_F(RegistryWrapper, RootSelectsTheTreeAndDefaultValueIsNamedInErrors) {
    Registry registry;
    // From here on, paths are relative to HKEY_CLASSES_ROOT.
    registry.SetRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(registry.OpenKey(u"Vidrake.HttpVideoDownload\\CurVer", true));
    // An empty name stands for the key's default value.
    registry.WriteString(u"", u"Vidrake.HttpVideoDownload.1");
    EXPECT_EQ(registry.ReadString(u""), u"Vidrake.HttpVideoDownload.1");
    const std::string message = ErrorOf([&] { registry.ReadInteger(u""); });
    // Messages show the default value as "(Default)".
    EXPECT_THAT(message, ::testing::HasSubstr("(Default)"));
    EXPECT_THAT(message, ::testing::HasSubstr("HKEY_CLASSES_ROOT\\Vidrake.HttpVideoDownload\\CurVer"));

    HKEY key = nullptr;
    // The key was written under HKEY_CLASSES_ROOT, so it is absent from HKEY_CURRENT_USER.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Vidrake.HttpVideoDownload", KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
}

} // namespace
