// Test helper process for the registry named by $VARNELO_REGISTRY. It either writes
// numbered values into one shared key, after waiting for a start file so that several
// copies overlap, or holds the database open while the test replaces the file and then
// looks for a value that only the new file has.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/registry/registry.h"

namespace {

bool WaitForFile(const char* path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (::access(path, F_OK) != 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "registry_writer: file %s never appeared\n", path);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Exit code 0 when the value is found after the file was replaced, 4 when it is missing.
int ReadAfterReplacement(const WideString& keyPath, const WideString& value, const char* readyFile,
                         const char* goFile) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), KEY_READ, &key) != ERROR_SUCCESS)
        return 1; // the connection to the original file is open from here on
    RegCloseKey(key);
    std::ofstream(readyFile).close();
    if (!WaitForFile(goFile))
        return 3;
    const LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), KEY_READ, &key);
    if (status != ERROR_SUCCESS) {
        std::fprintf(stderr, "registry_writer: key after replacement: %s\n",
                     RegistryStatusText(status).c_str());
        return 4;
    }
    const bool found = RegQueryValueExW(key, value.c_str(), nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found ? 0 : 4;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--read-after-replacement")
        return ReadAfterReplacement(Utf8ToWide(argv[2]), Utf8ToWide(argv[3]), argv[4], argv[5]);
    if (argc != 5) {
        std::fprintf(
            stderr, "usage: registry_writer <key> <prefix> <count> <start file>\n"
                    "       registry_writer --read-after-replacement <key> <value> <ready file> <go file>\n");
        return 2;
    }
    const WideString keyPath = Utf8ToWide(argv[1]);
    const std::string prefix = argv[2];
    const int count = std::stoi(argv[3]);
    if (!WaitForFile(argv[4]))
        return 3;
    for (int i = 0; i < count; ++i) {
        HKEY key = nullptr;
        LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), KEY_ALL_ACCESS, &key);
        if (status == ERROR_SUCCESS) {
            const WideString name = Utf8ToWide(prefix + "-" + std::to_string(i));
            const DWORD value = static_cast<DWORD>(i);
            status = RegSetValueExW(key, name.c_str(), REG_DWORD, &value, sizeof value);
            RegCloseKey(key);
        }
        if (status != ERROR_SUCCESS) {
            std::fprintf(stderr, "registry_writer: value %d failed: %s\n", i,
                         RegistryStatusText(status).c_str());
            return 1;
        }
    }
    return 0;
}
