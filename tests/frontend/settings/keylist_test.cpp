// The key-record lists: their exact bytes and where they are stored.
#include "frontend/settings/keylist.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "frontend/settings/settingvalues.h"
#include "platform/registry/registry.h"
#include "tests/support/scopedenvironment.h"

namespace {

// One expected encoding: the list handed to KeyListBytes and the exact bytes it must return, with
// name labelling the generated test.
struct BytesCase {
    const char* name;
    QStringList list;
    QByteArray bytes;
};

// Lets gtest print a failing case by its name instead of dumping the struct's raw bytes.
void PrintTo(const BytesCase& c, std::ostream* out) {
    *out << c.name;
}

class KeyListBytesTest : public testing::TestWithParam<BytesCase> {};

TEST_P(KeyListBytesTest, FollowsTheFixedLayout) {
    // Both sides are compared as space-separated hex text, so a failure shows which byte differs,
    // including embedded NULs that a plain byte comparison would print poorly.
    EXPECT_EQ(KeyListBytes(GetParam().list).toHex(' ').toStdString(),
              GetParam().bytes.toHex(' ').toStdString());
}

// Each entry is its characters plus one NUL, and the list ends with one more NUL, so ab and c give
// 6 bytes; an empty list is a lone NUL while one empty entry is two, which keeps them apart. Only
// the low byte of each UTF-16 code unit is kept: é (0x00E9) gives E9 and U+0141 gives 0x41.
INSTANTIATE_TEST_SUITE_P(
    Lists, KeyListBytesTest,
    testing::Values(
        BytesCase{"TwoEntries", {QStringLiteral("ab"), QStringLiteral("c")}, QByteArray("ab\0c\0\0", 6)},
        BytesCase{"Empty", {}, QByteArray(1, '\0')},
        BytesCase{"OneEmptyEntry", {QString()}, QByteArray(2, '\0')},
        BytesCase{"LowByteOfEachCodeUnit",
                  {QString::fromUtf8("é"), QString(QChar(0x0141)), QString::fromUtf8("x")},
                  QByteArray("\xE9\0\x41\0x\0\0", 7)}),
    [](const testing::TestParamInfo<BytesCase>& info) { return std::string(info.param.name); });

// Points the registry layer at a fresh database file inside a temporary folder for every test.
class StoreKeyListTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        Use(m_dir.filePath(QStringLiteral("registry.db")));
    }
    // TearDown runs before the members are destroyed, so the connection is closed before m_dir
    // deletes the folder holding the database.
    void TearDown() override { RegistryCloseConnection(); }
    // Sets the variable to the path in the local file-name encoding, then closes the connection;
    // the tests rely on later registry calls using the newly named database.
    void Use(const QString& database) {
        m_registryVariable.Set(QFile::encodeName(database).constData());
        RegistryCloseConnection();
    }

    /// The stored type and bytes of a value of the key-list key; type REG_NONE when absent.
    static std::pair<DWORD, QByteArray> Stored(const char16_t* name) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, settings::KeyListKey, KEY_READ, &key) != ERROR_SUCCESS) {
            return {REG_NONE, {}};
        }
        DWORD type = REG_NONE;
        DWORD size = 0;
        QByteArray data;
        // The first query passes no buffer only to learn the size; the second fills a buffer of
        // exactly that size.
        if (RegQueryValueExW(key, name, &type, nullptr, &size) == ERROR_SUCCESS) {
            data.resize(size);
            RegQueryValueExW(key, name, &type, data.data(), &size);
        }
        RegCloseKey(key);
        return {type, data};
    }

    // Declared before m_dir, so it is destroyed after the temporary folder is gone.
    ScopedEnvironment m_registryVariable{"VARNELO_REGISTRY"};
    QTemporaryDir m_dir;
};

TEST_F(StoreKeyListTest, WritesTheBytesAsAMultiStringUnderTheLinksKey) {
    StoreKeyList({QStringLiteral("ab"), QStringLiteral("c")}, QStringLiteral("Keys"));
    StoreKeyList({}, QStringLiteral("Links"));
    // The value name is the caller's choice; both values end up under the single key-list key,
    // whose path is checked last.
    const auto [keysType, keys] = Stored(u"Keys");
    EXPECT_EQ(keysType, REG_MULTI_SZ);
    EXPECT_EQ(keys, QByteArray("ab\0c\0\0", 6));
    const auto [linksType, links] = Stored(u"Links");
    EXPECT_EQ(linksType, REG_MULTI_SZ);
    EXPECT_EQ(links, QByteArray(1, '\0'));
    EXPECT_EQ(QString::fromUtf16(settings::KeyListKey), QStringLiteral("SOFTWARE\\Varnelo\\Quillane\\Links"));
}

TEST_F(StoreKeyListTest, ANewListReplacesTheOldOne) {
    StoreKeyList({QStringLiteral("first"), QStringLiteral("second")}, QStringLiteral("Keys"));
    StoreKeyList({QStringLiteral("z")}, QStringLiteral("Keys"));
    // Only z and its two NULs remain, so the old bytes are replaced rather than merged or
    // appended.
    EXPECT_EQ(Stored(u"Keys").second, QByteArray("z\0\0", 3));
}

TEST_F(StoreKeyListTest, AFailureReportsNothingAndLeavesTheValue) {
    StoreKeyList({QStringLiteral("kept")}, QStringLiteral("Keys"));
    // A database that cannot be opened: a folder stands where the file would be.
    Use(m_dir.path());
    // The write into the unopenable database must fail silently, with no exception escaping.
    EXPECT_NO_THROW(StoreKeyList({QStringLiteral("lost")}, QStringLiteral("Keys")));
    // Switching back to the real database shows the earlier value was neither removed nor altered.
    Use(m_dir.filePath(QStringLiteral("registry.db")));
    EXPECT_EQ(Stored(u"Keys").second, QByteArray("kept\0\0", 6));
}

} // namespace
