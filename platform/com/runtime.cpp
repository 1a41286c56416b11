// Object creation by class identifier through the in-process servers named in the registry.
#include "platform/com/runtime.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/registry/machinehive.h"
#include "platform/registry/registry.h"

namespace {

// Counts this thread's CoInitialize and CoInitializeEx calls less its CoUninitialize calls; each
// thread starts at zero, so a thread that never initialised gets CO_E_NOTINITIALIZED from
// CoGetClassObject.
thread_local int t_initCount = 0;

struct LoadedLibrary {
    void* handle;
    DllGetClassObjectFunction getClassObject;
    DllCanUnloadNowFunction canUnloadNow;
};

// Libraries stay loaded until CoFreeUnusedLibraries finds them idle; the update check's
// thread creates objects too, hence the lock.
std::mutex g_librariesLock;
std::map<std::string, LoadedLibrary> g_libraries;

// The user's registrations first, then the machine's (see machinehive.h).
std::optional<std::u16string> ReadDefaultString(const std::u16string& path) {
    DWORD type = 0;
    std::vector<unsigned char> bytes;
    if (RegQueryClassesRootValue(path.c_str(), nullptr, &type, &bytes) != ERROR_SUCCESS || type != REG_SZ)
        return std::nullopt;
    // The value's bytes are taken as UTF-16 code units of two bytes each; a trailing odd byte is
    // dropped by the division.
    std::u16string text(bytes.size() / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
    // Every trailing null is dropped, so a stored value that ends in its terminator reads as the
    // text alone.
    while (!text.empty() && text.back() == u'\0')
        text.pop_back();
    return text;
}

HRESULT LoadServer(const std::string& path, LoadedLibrary& library) {
    std::lock_guard lock(g_librariesLock);
    // A path already in the map is served from it without another dlopen, and its entry is copied
    // out while the lock is held.
    if (auto found = g_libraries.find(path); found != g_libraries.end()) {
        library = found->second;
        return S_OK;
    }
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL keeps
    // each server's exports out of the global symbol scope, so libraries loaded later do not bind
    // to them.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "component library %s cannot be loaded: %s\n", path.c_str(), dlerror());
        return CO_E_DLLNOTFOUND;
    }
    auto getClassObject = reinterpret_cast<DllGetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
    // DllCanUnloadNow is optional: without it the entry stays in the map and CoFreeUnusedLibraries
    // never unloads it.
    auto canUnloadNow = reinterpret_cast<DllCanUnloadNowFunction>(dlsym(handle, "DllCanUnloadNow"));
    if (!getClassObject) {
        dlclose(handle);
        return CO_E_ERRORINDLL;
    }
    library = {handle, getClassObject, canUnloadNow};
    g_libraries.emplace(path, library);
    return S_OK;
}

} // namespace

HRESULT CoInitialize(void* reserved) {
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

HRESULT CoInitializeEx(void*, std::uint32_t) {
    // The flags are ignored; only the first call on a thread answers S_OK, later ones S_FALSE, and
    // each call still raises the count.
    return t_initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (t_initCount > 0)
        --t_initCount;
}

HRESULT CoGetClassObject(REFCLSID clsid, CLSCTX context, void*, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (t_initCount == 0)
        return CO_E_NOTINITIALIZED;
    // Only in-process servers exist, so a context such as CLSCTX_LOCAL_SERVER alone is reported as
    // an unregistered class.
    if (!(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    const auto path = ReadDefaultString(u"CLSID\\" + GuidToWideString(clsid) + u"\\InprocServer32");
    // An InprocServer32 key whose default value is empty or not a string counts as unregistered
    // too.
    if (!path || path->empty())
        return REGDB_E_CLASSNOTREG;
    LoadedLibrary library;
    HRESULT hr = LoadServer(WideToUtf8(*path), library);
    if (FAILED(hr))
        return hr;
    // The library's own DllGetClassObject fills ppv, so its result and error codes pass through
    // unchanged.
    return library.getClassObject(clsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, CLSCTX context, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    ComPtr<IClassFactory> factory;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.PutVoid());
    if (FAILED(hr))
        return hr;
    return factory->CreateInstance(outer, riid, ppv);
}

void CoFreeUnusedLibraries() {
    std::lock_guard lock(g_librariesLock);
    for (auto it = g_libraries.begin(); it != g_libraries.end();) {
        // A library is closed only when it exports DllCanUnloadNow and that answers exactly S_OK;
        // erase returns the next entry, which keeps the loop valid.
        if (it->second.canUnloadNow && it->second.canUnloadNow() == S_OK) {
            dlclose(it->second.handle);
            it = g_libraries.erase(it);
        } else {
            ++it;
        }
    }
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
    if (!progId || !clsid)
        return E_INVALIDARG;
    std::u16string name = progId;
    // CurVer is followed one step: "X.Y" whose CurVer holds "X.Y.2" reads its class from
    // "X.Y.2\CLSID"; an empty CurVer is ignored.
    if (auto current = ReadDefaultString(name + u"\\CurVer"); current && !current->empty())
        name = *current;
    const auto text = ReadDefaultString(name + u"\\CLSID");
    const auto guid = text ? GuidFromString(*text) : std::nullopt;
    if (!guid)
        return CO_E_CLASSSTRING;
    *clsid = *guid;
    return S_OK;
}

HRESULT GetActiveObject(REFCLSID, void*, IUnknown** unknown) {
    if (unknown)
        *unknown = nullptr;
    return MK_E_UNAVAILABLE;
}

std::string ModulePathOf(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return {};
    char resolved[4096];
    // realpath resolves symbolic links and relative parts; when it fails, the name dladdr reported
    // is returned as it is.
    if (realpath(info.dli_fname, resolved))
        return resolved;
    return info.dli_fname;
}
