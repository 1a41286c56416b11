// regsvr: registers (or with -u unregisters) a component library in the registry.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/com/runtime.h"
#include "platform/registry/registry.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: regsvr [-u] LIBRARY\n"
                         "  registers the component library (DllRegisterServer), or with -u\n"
                         "  unregisters it (DllUnregisterServer)\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    bool unregister = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0)
            unregister = true;
        else if (!path)
            path = argv[i];
        else
            return Usage();
    }
    if (!path)
        return Usage();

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
    dlclose(library);
    if (FAILED(hr)) {
        std::fprintf(stderr, "regsvr: %s in %s failed: %s (0x%08X)\n", entry, path, HResultText(hr).c_str(),
                     static_cast<unsigned>(hr));
        return 1;
    }
    std::printf("%s in %s succeeded.\n", entry, path);
    return 0;
}
