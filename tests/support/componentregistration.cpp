// Registering a component library in a throw-away registry database.
#include "tests/support/componentregistration.h"

#include <dlfcn.h>

#include "platform/com/runtime.h"
#include "platform/registry/registry.h"

namespace {

void* Symbol(const std::string& libraryPath, const char* name) {
    // The runtime loads the same file again when it creates objects; dlopen shares it.
    void* library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A library that does not load, or lacks the symbol, gives null; the handle is not closed, so
    // the symbol stays valid.
    return library ? dlsym(library, name) : nullptr;
}

} // namespace

HRESULT CallRegistrationEntry(const std::string& libraryPath, bool registering) {
    auto entry = reinterpret_cast<DllRegisterServerFunction>(
        Symbol(libraryPath, registering ? "DllRegisterServer" : "DllUnregisterServer"));
    // A missing entry point reads as CO_E_ERRORINDLL.
    return entry ? entry() : CO_E_ERRORINDLL;
}

HRESULT CallCanUnloadNow(const std::string& libraryPath) {
    auto entry = reinterpret_cast<DllCanUnloadNowFunction>(Symbol(libraryPath, "DllCanUnloadNow"));
    return entry ? entry() : CO_E_ERRORINDLL;
}

std::string ClassesRootDefault(const std::u16string& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), KEY_READ, &handle) != ERROR_SUCCESS)
        return "<missing>";
    DWORD type = 0, size = 0;
    std::string result = "<no value>";
    // The first query reads only the type and the size in bytes; a value that is not REG_SZ gives
    // "<no value>".
    if (RegQueryValueExW(handle, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        // The size counts bytes, so 12 bytes give 6 UTF-16 units.
        std::u16string text(size / sizeof(char16_t), u'\0');
        if (RegQueryValueExW(handle, nullptr, &type, text.data(), &size) == ERROR_SUCCESS) {
            // Terminating nulls stored with the value are dropped before conversion.
            while (!text.empty() && text.back() == u'\0')
                text.pop_back();
            result = WideToUtf8(text);
        }
    }
    RegCloseKey(handle);
    return result;
}
