// regvalue: writes one value of the current user's registry, for scripts that prepare the
// settings a program reads (the demo sets Sonvale's proxy this way).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/registry/registry.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: regvalue KEY NAME (sz TEXT | dword NUMBER)\n"
                         "  writes the value NAME under HKEY_CURRENT_USER\\KEY, creating the key;\n"
                         "  for example: regvalue 'SOFTWARE\\Varnelo\\Sonvale' Proxy dword 1\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5)
        return Usage();
    const WideString key = Utf8ToWide(argv[1]);
    const WideString name = Utf8ToWide(argv[2]);
    const std::string type = argv[3];
    if (type != "sz" && type != "dword")
        return Usage();
    // The accepted range, -2147483648 to 4294967295, takes both signed and unsigned 32-bit forms,
    // and the cast wraps negatives: -1 is stored as 4294967295. The end checks reject empty input
    // and trailing text such as "12x", and errno catches strtoll's overflow.
    DWORD number = 0;
    if (type == "dword") {
        char* end = nullptr;
        errno = 0;
        const long long parsed = std::strtoll(argv[4], &end, 10);
        if (errno != 0 || end == argv[4] || *end != '\0' || parsed < -2147483648LL || parsed > 4294967295LL) {
            std::fprintf(stderr, "regvalue: \"%s\" is not a 32-bit number\n", argv[4]);
            return 2;
        }
        number = static_cast<DWORD>(parsed);
    }

    HKEY handle = nullptr;
    // RegCreateKeyW opens the key when it exists and creates it otherwise. The handle is closed
    // only when it was obtained.
    LSTATUS status = RegCreateKeyW(HKEY_CURRENT_USER, key.c_str(), &handle);
    if (status == ERROR_SUCCESS) {
        status = type == "sz" ? RegSetStringValue(handle, name.c_str(), Utf8ToWide(argv[4]))
                              : RegSetValueExW(handle, name.c_str(), REG_DWORD, &number, sizeof number);
        RegCloseKey(handle);
    }
    if (status != ERROR_SUCCESS) {
        // Naming the database file helps tell which registry the write went to.
        std::fprintf(stderr, "regvalue: cannot write \"%s\" under HKEY_CURRENT_USER\\%s in %s: %s\n", argv[2],
                     argv[1], RegistryDatabasePath().c_str(), RegistryStatusText(status).c_str());
        return 1;
    }
    return 0;
}
