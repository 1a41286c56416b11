// The settings store on a temporary registry database.
#include "frontend/settings/regedit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <variant>

#include "frontend/settings/settingvalues.h"
#include "platform/registry/registry.h"
#include "tests/support/readonlyregistry.h"
#include "tests/support/temporaryregistrytest.h"

namespace {

// TRegedit takes its key path as a QString, while the raw registry helpers below take the char16_t
// form.
const QString ProductKey = QString::fromUtf16(settings::ProductKey);

/// Every test gets its own empty registry database.
class RegistryFixture : public TemporaryRegistryTest {
protected:
    // Probes for a key without creating it; used to prove that some reads leave the registry
    // untouched.
    static bool KeyExists(const char16_t* path) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path, KEY_READ, &key) != ERROR_SUCCESS) {
            return false;
        }
        RegCloseKey(key);
        return true;
    }

    // Counts values by enumerating index 0, 1, 2, … until a call fails; -1 means the key itself
    // could not be opened, which keeps it distinct from an existing key with no values.
    static int ValueCount(const char16_t* path) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path, KEY_READ, &key) != ERROR_SUCCESS) {
            return -1;
        }
        int count = 0;
        WideString name;
        DWORD type = 0;
        while (RegEnumValueW(key, static_cast<DWORD>(count), &name, &type) == ERROR_SUCCESS) {
            ++count;
        }
        RegCloseKey(key);
        return count;
    }

    // Writes bytes with any type straight under the product key, bypassing TRegedit, so tests can
    // plant values whose type disagrees with how they will be read.
    static void SetRaw(const char16_t* name, DWORD type, const QByteArray& data) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, settings::ProductKey, KEY_ALL_ACCESS, &key),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, name, type, data.constData(), static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // Queries with no buffer only to learn the stored type; REG_NONE is the answer when the key
    // cannot be opened.
    static DWORD StoredType(const char16_t* name) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, settings::ProductKey, KEY_READ, &key) != ERROR_SUCCESS) {
            return REG_NONE;
        }
        DWORD type = REG_NONE;
        DWORD size = 0;
        RegQueryValueExW(key, name, &type, nullptr, &size);
        RegCloseKey(key);
        return type;
    }
};

using Setting = std::variant<settings::StringValue, settings::IntegerValue, settings::BoolValue>;

// One declared setting and the text its default must read as on an empty database.
struct DefaultCase {
    Setting setting;
    QString expected; // the default as text
};

void PrintTo(const DefaultCase& c, std::ostream* out) {
    // Prints the setting's declared name, whichever of the three kinds it is.
    std::visit([out](const auto& value) { *out << QString::fromUtf16(value.name).toStdString(); }, c.setting);
}

class EveryDefault : public RegistryFixture, public testing::WithParamInterface<DefaultCase> {};

TEST_P(EveryDefault, IsReadFromAnEmptyRegistry) {
    TRegedit store(ProductKey, HKEY_CURRENT_USER);
    const QString read = std::visit(
        [&store](const auto& value) -> QString {
            // result is declared const auto, so the branches below test for const QString and
            // const bool; anything else is an integer, e.g. Preset's 1 becomes "1" and
            // FirstStart's true becomes "true".
            const auto result = store.Read(value);
            if constexpr (std::is_same_v<decltype(result), const QString>) {
                return result;
            } else if constexpr (std::is_same_v<decltype(result), const bool>) {
                return result ? QStringLiteral("true") : QStringLiteral("false");
            } else {
                return QString::number(result);
            }
        },
        GetParam().setting);
    EXPECT_EQ(read.toStdString(), GetParam().expected.toStdString());
}

// An empty string default and a missing string both show as QString(), so these cases only require
// that nothing else is read.
INSTANTIATE_TEST_SUITE_P(
    ValueTable, EveryDefault,
    testing::Values(DefaultCase{settings::Preset, QStringLiteral("1")},
                    DefaultCase{settings::FirstStart, QStringLiteral("true")},
                    DefaultCase{settings::LastOutputFolder, QString()},
                    DefaultCase{settings::LanguageIndex, QStringLiteral("1")},
                    DefaultCase{settings::AutoPaste, QStringLiteral("false")},
                    DefaultCase{settings::Proxy, QStringLiteral("false")},
                    DefaultCase{settings::Address, QString()}, DefaultCase{settings::Port, QString()},
                    DefaultCase{settings::YouTubeShutdown, QStringLiteral("false")},
                    DefaultCase{settings::EjectAfterBurning, QStringLiteral("true")},
                    DefaultCase{settings::VerifyAfterBurning, QStringLiteral("false")},
                    DefaultCase{settings::ConvertShutdown, QStringLiteral("false")},
                    DefaultCase{settings::CDDBProxy, QStringLiteral("false")},
                    DefaultCase{settings::CDDBAddress, QString()}, DefaultCase{settings::CDDBPort, QString()},
                    DefaultCase{settings::UserName, QString()}, DefaultCase{settings::Password, QString()},
                    DefaultCase{settings::CurrentDrive, QString()}, DefaultCase{settings::Prefix, QString()},
                    DefaultCase{settings::YouTubeChecked, QStringLiteral("true")},
                    DefaultCase{settings::OriginalChecked, QStringLiteral("true")},
                    DefaultCase{settings::DateChecked, QStringLiteral("false")},
                    DefaultCase{settings::Postfix, QString()},
                    DefaultCase{settings::SeparatingChar, QStringLiteral("0")},
                    DefaultCase{settings::LastUpdateCheck, QStringLiteral("0")},
                    DefaultCase{settings::UpdateCheckInterval, QStringLiteral("7")}));

using TRegeditTest = RegistryFixture;

// A declared setting takes only a value of its own type.
template <typename Setting, typename Value>
concept Writable = requires(TRegedit& store, const Setting& setting, Value value) {
    // Satisfied only if this Write call compiles for the given setting kind and argument type.
    store.Write(setting, value);
};
static_assert(Writable<settings::BoolValue, bool>);
// int would convert to bool implicitly, so this holds only because Write rejects anything but an
// exact bool.
static_assert(!Writable<settings::BoolValue, int>);
static_assert(!Writable<settings::BoolValue, QString>);
static_assert(Writable<settings::IntegerValue, qint32>);
static_assert(!Writable<settings::IntegerValue, bool>);
// Neither a bool nor a wider qint64 may reach an integer setting; only qint32 is accepted.
static_assert(!Writable<settings::IntegerValue, qint64>);
static_assert(!Writable<settings::IntegerValue, QString>);
static_assert(Writable<settings::StringValue, QString>);
static_assert(!Writable<settings::StringValue, int>);
static_assert(!Writable<settings::StringValue, bool>);
// Even a UTF-16 literal, which QString could be built from, is rejected for a string setting.
static_assert(!Writable<settings::StringValue, const char16_t*>);

TEST_F(TRegeditTest, DeclaredSettingsAreWrittenUnderTheirStoredNamesWithTheirTypes) {
    TRegedit store(ProductKey, HKEY_CURRENT_USER);
    // Settings are written through their declarations and then read back by raw stored names,
    // which differ from the identifiers: FirstStart is First, LastUpdateCheck is Last,
    // UpdateCheckInterval is Next.
    store.Write(settings::FirstStart, false);
    store.Write(settings::LastUpdateCheck, 46000);
    store.Write(settings::UpdateCheckInterval, 1);
    store.Write(settings::LastOutputFolder, QStringLiteral("/music"));

    // The stored names are the ones existing registries already hold.
    EXPECT_FALSE(store.ReadBool(QStringLiteral("First"), true));
    // Each raw read's default differs from the written value, so a pass cannot come from the
    // default: 0 against 46000, 7 against 1.
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Last"), 0), 46000);
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Next"), 7), 1);
    EXPECT_EQ(StoredType(u"First"), REG_DWORD);
    EXPECT_EQ(StoredType(u"Last"), REG_DWORD);
    EXPECT_EQ(StoredType(u"LastOutputFolder"), REG_SZ);

    EXPECT_FALSE(store.Read(settings::FirstStart));
    EXPECT_EQ(store.Read(settings::LastUpdateCheck), 46000);
    EXPECT_EQ(store.Read(settings::UpdateCheckInterval), 1);
    EXPECT_EQ(store.Read(settings::LastOutputFolder), QStringLiteral("/music"));
}

// Only a string read may create the product key, and even that one stores no value, not even its
// default.
TEST_F(TRegeditTest, FirstStringReadLeavesAnEmptyProductKey) {
    TRegedit store(ProductKey, HKEY_CURRENT_USER);
    EXPECT_FALSE(KeyExists(settings::ProductKey)) << "construction touches no key";
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Preset"), 1), 1);
    EXPECT_TRUE(store.ReadBool(QStringLiteral("First"), true));
    EXPECT_FALSE(KeyExists(settings::ProductKey)) << "integer and boolean reads never create the key";
    // The key appears now yet holds zero values, so the default dflt was returned without being
    // written.
    EXPECT_EQ(store.ReadString(QStringLiteral("Prefix"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    EXPECT_TRUE(KeyExists(settings::ProductKey));
    EXPECT_EQ(ValueCount(settings::ProductKey), 0);
}

TEST_F(TRegeditTest, WrittenValuesReadBackWithTheirTypes) {
    // A second, separate instance reads the values, showing they went through the database rather
    // than being held by the writer.
    TRegedit writer(ProductKey, HKEY_CURRENT_USER);
    // Non-ASCII text, including a CJK part, must survive the round trip unchanged.
    writer.WriteString(QStringLiteral("LastOutputFolder"), QString::fromUtf8("/home/ü/Müsik – 音楽"));
    // -1 has to come back as -1 from a DWORD, not as a large unsigned number.
    writer.WriteInteger(QStringLiteral("Preset"), -1);
    writer.WriteInteger(QStringLiteral("Last"), 45000);
    writer.WriteBool(QStringLiteral("First"), false);
    writer.WriteBool(QStringLiteral("AutoPaste"), true);

    TRegedit reader(ProductKey, HKEY_CURRENT_USER);
    EXPECT_EQ(reader.ReadString(QStringLiteral("LastOutputFolder"), QString()),
              QString::fromUtf8("/home/ü/Müsik – 音楽"));
    EXPECT_EQ(reader.ReadInteger(QStringLiteral("Preset"), 1), -1);
    EXPECT_EQ(reader.ReadInteger(QStringLiteral("Last"), 0), 45000);
    EXPECT_FALSE(reader.ReadBool(QStringLiteral("First"), true));
    EXPECT_TRUE(reader.ReadBool(QStringLiteral("AutoPaste"), false));
    EXPECT_EQ(StoredType(u"LastOutputFolder"), REG_SZ);
    EXPECT_EQ(StoredType(u"Preset"), REG_DWORD);
    EXPECT_EQ(StoredType(u"First"), REG_DWORD);
}

TEST_F(TRegeditTest, BooleansAreStoredAsOneOrZeroAndAnyOtherNumberReadsTrue) {
    TRegedit store(ProductKey, HKEY_CURRENT_USER);
    store.WriteBool(QStringLiteral("Proxy"), true);
    // The default -5 matches neither stored value, so reading 1 and 0 proves what the boolean
    // writes stored.
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Proxy"), -5), 1);
    store.WriteBool(QStringLiteral("Proxy"), false);
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Proxy"), -5), 0);
    store.WriteInteger(QStringLiteral("Proxy"), 7);
    // A boolean read accepts any stored number; 7 reads true, not only 1.
    EXPECT_TRUE(store.ReadBool(QStringLiteral("Proxy"), false));
}

struct MismatchCase {
    const char* name;
    DWORD storedType;
    QByteArray storedData;
    // Selects the read kind in the switch below; any value other than 0 or 1 means a boolean read.
    int read; // 0 string, 1 integer, 2 boolean
};

void PrintTo(const MismatchCase& c, std::ostream* out) {
    *out << c.name;
}

class WrongType : public RegistryFixture, public testing::WithParamInterface<MismatchCase> {};

TEST_P(WrongType, RaisesAnErrorNamingTheValueAndClosesTheKey) {
    const MismatchCase& c = GetParam();
    // The raw value is planted before the store exists, so the store finds it already there.
    SetRaw(u"Preset", c.storedType, c.storedData);
    TRegedit store(ProductKey, HKEY_CURRENT_USER);
    try {
        switch (c.read) {
        case 0:
            store.ReadString(QStringLiteral("Preset"), QString());
            break;
        case 1:
            store.ReadInteger(QStringLiteral("Preset"), 1);
            break;
        default:
            store.ReadBool(QStringLiteral("Preset"), true);
            break;
        }
        // Reached only if the mismatched read returned instead of raising RegistryError.
        FAIL() << "no error raised";
    } catch (const RegistryError& error) {
        EXPECT_NE(std::string(error.what()).find("Preset"), std::string::npos) << error.what();
    }
    // The store is still usable: the key was closed and full access restored.
    store.WriteInteger(QStringLiteral("Preset"), 3);
    // If the failed read had left a key open or locked, this write and read back would not give 3.
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Preset"), 1), 3);
}

// The REG_SZ data is UTF-16 text with its terminator; a REG_DWORD only 2 bytes long must also be
// refused as an integer, not padded.
INSTANTIATE_TEST_SUITE_P(
    Mismatches, WrongType,
    testing::Values(MismatchCase{"StringReadAsInteger", REG_SZ, QByteArray("3\0\0\0", 4), 1},
                    MismatchCase{"StringReadAsBoolean", REG_SZ, QByteArray("1\0\0\0", 4), 2},
                    MismatchCase{"IntegerReadAsString", REG_DWORD, QByteArray("\3\0\0\0", 4), 0},
                    MismatchCase{"ShortDwordReadAsInteger", REG_DWORD, QByteArray("\3\0", 2), 1},
                    MismatchCase{"BinaryReadAsBoolean", REG_BINARY, QByteArray("\1\0\0\0", 4), 2}),
    [](const testing::TestParamInfo<MismatchCase>& info) { return std::string(info.param.name); });

TEST_F(TRegeditTest, FailedWriteRaisesAnErrorNamingTheValue) {
    // A key name longer than 255 characters cannot be created.
    TRegedit store(ProductKey + u'\\' + QString(300, u'k'), HKEY_CURRENT_USER);
    for (const auto& write :
         {std::function<void()>([&] { store.WriteString(QStringLiteral("Prefix"), {}); }),
          std::function<void()>([&] { store.WriteInteger(QStringLiteral("Prefix"), 1); }),
          std::function<void()>([&] { store.WriteBool(QStringLiteral("Prefix"), true); })}) {
        try {
            write();
            ADD_FAILURE() << "no error raised";
        } catch (const RegistryError& error) {
            // Each write kind must raise an error whose text names the value, here Prefix.
            EXPECT_NE(std::string(error.what()).find("Prefix"), std::string::npos) << error.what();
        }
    }
    // Reads of the unreachable key are not errors.
    EXPECT_EQ(store.ReadString(QStringLiteral("Prefix"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(TRegeditTest, NoKeyStaysOpenBetweenCalls) {
    TRegedit store(ProductKey, HKEY_CURRENT_USER);
    store.WriteInteger(QStringLiteral("Next"), 1);
    // Another party removes the key; a handle kept open would now fail as deleted.
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Varnelo"), ERROR_SUCCESS);
    // Reading the default 7 and then writing 2 successfully show the store reopens the key on each
    // call rather than keeping a stale handle.
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Next"), 7), 7);
    store.WriteInteger(QStringLiteral("Next"), 2);
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Next"), 7), 2);
}

TEST_F(TRegeditTest, StoresOnTheSameKeySeeEachOthersWrites) {
    TRegedit first(ProductKey, HKEY_CURRENT_USER);
    TRegedit second(ProductKey, HKEY_CURRENT_USER);
    // Both instances name the same key, so a write by one is visible to the other at once.
    first.WriteString(QStringLiteral("Address"), QStringLiteral("proxy.example"));
    EXPECT_EQ(second.ReadString(QStringLiteral("Address"), QString()), QStringLiteral("proxy.example"));
    second.WriteString(QStringLiteral("Address"), QString());
    // An empty string that has been written is a stored value: it reads back empty rather than as
    // the default x.
    EXPECT_EQ(first.ReadString(QStringLiteral("Address"), QStringLiteral("x")), QString());
}

// A user whose settings file is write-protected keeps the settings: reads return what is
// stored, and only what is missing reads as the default.
TEST_F(TRegeditTest, ReadOnlyStoreReadsTheStoredValuesAndRefusesWritesNamingTheValue) {
    {
        // The writer lives in its own scope, so it is destroyed before the database is made
        // read-only.
        TRegedit writer(ProductKey, HKEY_CURRENT_USER);
        writer.Write(settings::Preset, 3);
        writer.Write(settings::FirstStart, false);
        writer.Write(settings::LastOutputFolder, QStringLiteral("/music"));
    }
    // The lambda's checks collect failures as text; an empty report means every check passed.
    const std::string report = RunOnReadOnlyRegistry(DatabasePath(), ReadOnlyPart::FileAndFolder, [] {
        ChildReport report;
        TRegedit store(ProductKey, HKEY_CURRENT_USER);
        // Stored values must come back unchanged even though the file and its folder cannot be
        // written.
        report.Expect(store.Read(settings::Preset) == 3, "Preset");
        report.Expect(!store.Read(settings::FirstStart), "First");
        report.Expect(store.Read(settings::LastOutputFolder) == QStringLiteral("/music"), "LastOutputFolder");
        report.Expect(store.Read(settings::Prefix) == QString(), "a missing string reads as its default");
        report.Expect(store.Read(settings::UpdateCheckInterval) == 7,
                      "a missing integer reads as its default");
        // This key was never written and cannot be created in a read-only database.
        TRegedit other(ProductKey + QStringLiteral("\\Missing"), HKEY_CURRENT_USER);
        report.Expect(other.ReadString(QStringLiteral("Prefix"), QStringLiteral("d")) == QStringLiteral("d"),
                      "a string read of a missing key that cannot be created reads as the default");
        for (const auto& write : {std::function<void()>([&] { store.Write(settings::Preset, 4); }),
                                  std::function<void()>([&] { other.Write(settings::Preset, 4); })}) {
            try {
                write();
                report.Expect(false, "a write succeeded");
            } catch (const RegistryError& error) {
                const std::string text = error.what();
                // The error must quote the value name and say the store is read-only, for both the
                // existing and the missing key.
                report.Expect(text.find("\"Preset\"") != std::string::npos &&
                                  text.find("read-only") != std::string::npos,
                              "unclear error: " + text);
            }
        }
        // The refused write must leave the stored 3 in place.
        report.Expect(store.Read(settings::Preset) == 3, "Preset after the refused write");
        return report.Text();
    });
    EXPECT_EQ(report, "");
}

// A settings file that does not exist in a folder where none can be made: nothing is
// stored, so every read is the default, and a write says why it fails.
TEST_F(TRegeditTest, MissingStoreThatCannotBeCreatedReadsTheDefaultsAndRefusesWrites) {
    // Starts with no database file at all, so every read has to fall back to its default.
    std::filesystem::remove(DatabasePath());
    // Only the folder is read-only, so no new database file can be made there.
    const std::string report = RunOnReadOnlyRegistry(DatabasePath(), ReadOnlyPart::Folder, [&] {
        ChildReport report;
        TRegedit store(ProductKey, HKEY_CURRENT_USER);
        report.Expect(store.Read(settings::Preset) == 1, "Preset");
        report.Expect(store.Read(settings::FirstStart), "First");
        report.Expect(store.Read(settings::LastOutputFolder) == QString(), "LastOutputFolder");
        try {
            store.Write(settings::Preset, 4);
            report.Expect(false, "a write succeeded");
        } catch (const RegistryError& error) {
            const std::string text = error.what();
            report.Expect(text.find("\"Preset\"") != std::string::npos &&
                              text.find("read-only") != std::string::npos,
                          "unclear error: " + text);
        }
        // The attempted write must not have left an empty database file behind.
        report.Expect(!std::filesystem::exists(DatabasePath()), "a file was made");
        return report.Text();
    });
    EXPECT_EQ(report, "");
}

TEST_F(TRegeditTest, UnreadableStoreRaisesAnErrorNamingTheValueInsteadOfADefault) {
    // A folder stands where the database file should be.
    std::filesystem::create_directory(DatabasePath());
    TRegedit store(ProductKey, HKEY_CURRENT_USER);
    for (const auto& read : {std::function<void()>([&] { store.Read(settings::Preset); }),
                             std::function<void()>([&] { store.Read(settings::FirstStart); }),
                             std::function<void()>([&] { store.Read(settings::LastOutputFolder); })}) {
        try {
            read();
            // Returning a default here would hide the broken store, so each read must raise
            // instead.
            ADD_FAILURE() << "a default was returned";
        } catch (const RegistryError& error) {
            const std::string text = error.what();
            // Each lambda reads a different setting, so the message must quote whichever name that
            // read used.
            EXPECT_TRUE(text.find("\"Preset\"") != std::string::npos ||
                        text.find("\"First\"") != std::string::npos ||
                        text.find("\"LastOutputFolder\"") != std::string::npos)
                << text;
            EXPECT_NE(text.find("could not be read"), std::string::npos) << text;
        }
    }
}

} // namespace
