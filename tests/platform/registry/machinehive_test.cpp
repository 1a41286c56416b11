// The machine hive under HKEY_CLASSES_ROOT: read when the user's registry lacks an entry,
// overruled by the user's own, and harmless when missing or damaged.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry/machinehive.h"
#include "platform/registry/registry.h"
#include "tests/support/scopedenvironment.h"
#include "tests/support/testfiles.h"
#include "tests/support/testfolder.h"

namespace {

// Writes the default string value of path below HKEY_CLASSES_ROOT of the database at file.
void WriteClassesRootString(const std::string& file, const char16_t* path, const std::u16string& value) {
    // Tests reads under HKEY_CLASSES_ROOT that combine the user's database with a machine hive. An
    // entry only the machine has is found, with key names in any case, and the user's own entry
    // wins over it. A missing or damaged hive reads as empty and is left as it is, and a hive in
    // an unwritable folder still reads. Each fixture points VARNELO_REGISTRY at a fresh user
    // database and VARNELO_MACHINE_REGISTRY at a file in a test folder. WriteClassesRootString
    // fills any one database by naming it in VARNELO_REGISTRY for a single write.
    ScopedEnvironment registry("VARNELO_REGISTRY", file.c_str());
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetStringValue(key, nullptr, value), ERROR_SUCCESS);
    RegCloseKey(key);
    // Closing the connection makes the next registry call open the databases the environment then
    // names, not this one.
    RegistryCloseConnection();
}

std::u16string AsText(const std::vector<unsigned char>& bytes) {
    // Whole UTF-16 units only, with an odd trailing byte dropped; trailing NULs are stripped, so
    // the 6 bytes of "ab" plus its terminator give "ab".
    std::u16string text(bytes.size() / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
    while (!text.empty() && text.back() == u'\0')
        text.pop_back();
    return text;
}

class MachineHiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Members are built in declaration order, so folder exists before machineHive takes a path
        // from it.
        m_user.Set(folder.File("user.db").c_str());
        m_machine.Set(machineHive.c_str());
    }
    // Each test ends with the connection closed, so the next one opens its own files.
    void TearDown() override { RegistryCloseConnection(); }

    LSTATUS Query(const char16_t* path, std::u16string* text) {
        DWORD type = REG_NONE;
        std::vector<unsigned char> bytes;
        // A null value name asks for the key's default value.
        const LSTATUS status = RegQueryClassesRootValue(path, nullptr, &type, &bytes);
        if (status == ERROR_SUCCESS) {
            EXPECT_EQ(type, REG_SZ);
            *text = AsText(bytes);
        }
        return status;
    }

    TestFolder folder;
    std::string machineHive = folder.File("machine-registry.db");
    ScopedEnvironment m_user{"VARNELO_REGISTRY"};
    ScopedEnvironment m_machine{"VARNELO_MACHINE_REGISTRY"};
};

TEST_F(MachineHiveTest, EntryOnlyTheMachineHasIsFoundWithItsKeyNamesInAnyCase) {
    WriteClassesRootString(machineHive, u"CLSID\\{ABC}\\InprocServer32", u"/usr/lib/varnelo/X.so");
    std::u16string text;
    // The key names differ from the stored ones only in case.
    ASSERT_EQ(Query(u"clsid\\{abc}\\INPROCSERVER32", &text), ERROR_SUCCESS);
    EXPECT_EQ(text, u"/usr/lib/varnelo/X.so");
}

TEST_F(MachineHiveTest, UsersOwnEntryWinsOverTheMachines) {
    WriteClassesRootString(machineHive, u"CLSID\\{ABC}\\InprocServer32", u"/usr/lib/varnelo/X.so");
    WriteClassesRootString(folder.File("user.db"), u"CLSID\\{ABC}\\InprocServer32", u"/home/me/X.so");
    std::u16string text;
    ASSERT_EQ(Query(u"CLSID\\{ABC}\\InprocServer32", &text), ERROR_SUCCESS);
    EXPECT_EQ(text, u"/home/me/X.so");
}

TEST_F(MachineHiveTest, EntryNeitherHasIsNotFound) {
    WriteClassesRootString(machineHive, u"CLSID\\{ABC}\\InprocServer32", u"/usr/lib/varnelo/X.so");
    std::u16string text;
    // Neither database has the key {DEF}.
    EXPECT_EQ(Query(u"CLSID\\{DEF}\\InprocServer32", &text), ERROR_FILE_NOT_FOUND);
    // The key exists in the machine hive, the value asked for does not.
    DWORD type = REG_NONE;
    std::vector<unsigned char> bytes;
    EXPECT_EQ(RegQueryClassesRootValue(u"CLSID\\{ABC}\\InprocServer32", u"ThreadingModel", &type, &bytes),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(MachineHiveTest, MissingOrDamagedMachineHiveCountsAsEmptyAndStaysAsItIs) {
    std::u16string text;
    EXPECT_EQ(Query(u"CLSID\\{ABC}\\InprocServer32", &text), ERROR_FILE_NOT_FOUND);
    // A read with no hive present must not create the file.
    EXPECT_FALSE(FileExists(machineHive)) << "reading must not create the machine hive";

    // 4096 bytes of 'x' are not a valid database.
    const std::string garbage(4096, 'x');
    ASSERT_TRUE(WriteFile(machineHive, garbage));
    EXPECT_EQ(Query(u"CLSID\\{ABC}\\InprocServer32", &text), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FileContents(machineHive), garbage) << "a user's read must never replace the machine's file";
}

TEST_F(MachineHiveTest, MachineHiveIsReadWhenItsFolderCannotBeWritten) {
    const std::string locked = folder.File("locked");
    ASSERT_TRUE(std::filesystem::create_directory(locked));
    const std::string hive = locked + "/machine-registry.db";
    WriteClassesRootString(hive, u"CLSID\\{ABC}\\InprocServer32", u"/usr/lib/varnelo/X.so");
    // The folder becomes read and execute only, and the hive read only. The folder's permissions
    // are restored at the end, and a failed EXPECT above still reaches that line.
    std::filesystem::permissions(locked,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::filesystem::permissions(hive, std::filesystem::perms::owner_read);
    m_machine.Set(hive.c_str());
    std::u16string text;
    EXPECT_EQ(Query(u"CLSID\\{ABC}\\InprocServer32", &text), ERROR_SUCCESS);
    EXPECT_EQ(text, u"/usr/lib/varnelo/X.so");
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST(MachineHivePath, VariableWinsElseTheRegistryLibrarysOwnFolder) {
    ScopedEnvironment machine("VARNELO_MACHINE_REGISTRY", "/somewhere/hive.db");
    EXPECT_EQ(RegistryMachineHivePath(), "/somewhere/hive.db");
    // Without the variable, the path falls back to the folder that holds libvarnelo_registry.so.
    machine.Unset();
    const std::string path = RegistryMachineHivePath();
    EXPECT_TRUE(path.ends_with("/machine-registry.db")) << path;
    EXPECT_TRUE(FileExists(path.substr(0, path.rfind('/')) + "/libvarnelo_registry.so")) << path;
}

} // namespace
