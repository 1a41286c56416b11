// regsvr: registers (or with -u unregisters) a component library in the registry, or with
// --machine in the machine hive that every user's HKEY_CLASSES_ROOT reads as well.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/com/runtime.h"
#include "platform/registry/machinehive.h"
#include "platform/registry/registry.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: regsvr [-u] [--machine] LIBRARY\n"
                         "  registers the component library (DllRegisterServer), or with -u\n"
                         "  unregisters it (DllUnregisterServer); --machine writes into the\n"
                         "  machine hive (for every user) instead of the user's registry\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    bool unregister = false;
    bool machine = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0)
            unregister = true;
        else if (std::strcmp(argv[i], "--machine") == 0)
            machine = true;
        else if (!path)
            path = argv[i];
        else
            return Usage();
    }
    if (!path)
        return Usage();
    if (machine) {
        // The machine hive is a registry database of its own; the library's entries below
        // HKEY_CLASSES_ROOT are written there as into a user's.
        const std::string hive = RegistryMachineHivePath();
        if (hive.empty() || setenv("VARNELO_REGISTRY", hive.c_str(), 1) != 0) {
            std::fprintf(stderr, "regsvr: the machine hive's location is not known\n");
            return 1;
        }
    }

    // A relative path must not be looked up along the library search path.
    std::string file = std::strchr(path, '/') ? path : std::string("./") + path;
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "regsvr: cannot load %s: %s\n", path, dlerror());
        return 1;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto function = reinterpret_cast<DllRegisterServerFunction>(dlsym(library, entry));
    if (!function) {
        std::fprintf(stderr, "regsvr: %s has no entry point %s\n", path, entry);
        dlclose(library);
        return 1;
    }
    // All of a library's entries are written in one transaction, so that another
    // registration at the same time waits for it. A failed registration keeps what it wrote
    // before the failure, as it would without the transaction.
    HRESULT hr = S_OK;
    const LSTATUS status = RegRunTransaction([&] {
        hr = function();
        return ERROR_SUCCESS;
    });
    if (SUCCEEDED(hr) && status != ERROR_SUCCESS)
        hr = HResultFromWin32(status);
    // The library stays loaded until the process ends: unloading it would unload the libraries
    // it pulled in with their start-up allocations, which leak checkers then report as lost.

    // Closing the connection folds the write-ahead log into the file, which readers of the
    // machine hive read as it is.
    RegistryCloseConnection();
    if (FAILED(hr)) {
        std::fprintf(stderr, "regsvr: %s in %s failed: %s (0x%08X)\n", entry, path, HResultText(hr).c_str(),
                     static_cast<unsigned>(hr));
        return 1;
    }
    std::printf("%s in %s succeeded.\n", entry, path);
    return 0;
}
