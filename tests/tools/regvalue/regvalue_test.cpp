// regvalue writes the value a script asks for, and refuses what it cannot write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "platform/registry/registry.h"
#include "tests/support/temporaryregistrytest.h"

namespace {

// Runs the tool through the shell with its output discarded. The arguments are pasted in as given,
// so the tests quote the key themselves. Returns the exit code, or -1 when the process did not
// exit normally.
int RunRegvalue(const std::string& arguments) {
    const int status =
        std::system((std::string(REGVALUE_PATH) + " " + arguments + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using Regvalue = TemporaryRegistryTest;

TEST_F(Regvalue, WritesStringsAndNumbersUnderTheCurrentUser) {
    // The child process inherits VARNELO_REGISTRY from the fixture, so it writes into this test's
    // own database.
    ASSERT_EQ(RunRegvalue("'SOFTWARE\\Varnelo\\Sonvale' Proxy dword 1"), 0);
    ASSERT_EQ(RunRegvalue("'SOFTWARE\\Varnelo\\Sonvale' Address sz 127.0.0.1"), 0);
    ASSERT_EQ(RunRegvalue("'SOFTWARE\\Varnelo\\Sonvale' Port sz 8080"), 0);
    // Drops this thread's connection before reading, so the reads below start from a new one.
    RegistryCloseConnection();
    Registry registry(KEY_READ);
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(u"SOFTWARE\\Varnelo\\Sonvale", false));
    EXPECT_EQ(registry.ReadInteger(u"Proxy"), 1);
    EXPECT_EQ(registry.ReadString(u"Address"), u"127.0.0.1");
    EXPECT_EQ(registry.ReadString(u"Port"), u"8080");
}

TEST_F(Regvalue, RefusesBadArgumentsAndWritesNothing) {
    // Exit code 2 marks each refused call: a non-number for dword, an unknown type, and a missing
    // type and value.
    EXPECT_EQ(RunRegvalue("'SOFTWARE\\Varnelo\\Sonvale' Proxy dword yes"), 2);
    EXPECT_EQ(RunRegvalue("'SOFTWARE\\Varnelo\\Sonvale' Proxy qword 1"), 2);
    EXPECT_EQ(RunRegvalue("'SOFTWARE\\Varnelo\\Sonvale' Proxy"), 2);
    RegistryCloseConnection();
    Registry registry(KEY_READ);
    registry.SetRootKey(HKEY_CURRENT_USER);
    // Opening the key must fail, showing that none of the refused runs left the key behind.
    EXPECT_FALSE(registry.OpenKey(u"SOFTWARE\\Varnelo\\Sonvale", false));
}

} // namespace
