// Test helper process: writes numbered values into one shared key of the registry named
// by $VARNELO_REGISTRY, after waiting for a start file so that several copies overlap.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/registry/registry.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: registry_writer <key> <prefix> <count> <start file>\n");
        return 2;
    }
    const WideString keyPath = Utf8ToWide(argv[1]);
    const std::string prefix = argv[2];
    const int count = std::stoi(argv[3]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (::access(argv[4], F_OK) != 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "registry_writer: start file %s never appeared\n", argv[4]);
            return 3;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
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
            std::fprintf(stderr, "registry_writer: value %d failed: %s\n", i, RegistryStatusText(status).c_str());
            return 1;
        }
    }
    return 0;
}
