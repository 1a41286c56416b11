// The four entry points of the library.
#include <new>

#include "platform/com/componentexport.h"
#include "platform/com/componentmodule.h"
#include "platform/com/runtime.h"
#include "resolver/com/objectmap.h"
#include "resolver/com/registration.h"

// Clears the out pointer first so every failure leaves it null; the factory's QueryInterface
// decides which interfaces are given out.
COMPONENT_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = FindClassFactory(clsid);
    if (!factory)
        return CLASS_E_CLASSNOTAVAILABLE;
    return factory->QueryInterface(riid, ppv);
}

COMPONENT_EXPORT HRESULT DllCanUnloadNow() {
    return ComponentModule().CanUnloadNow();
}

COMPONENT_EXPORT HRESULT DllRegisterServer() {
    try {
        // The address of this function locates the library's own file, whose path goes into the
        // class entries; a bad_alloc while building that path becomes E_OUTOFMEMORY.
        return RegisterVidrake(ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer)));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

COMPONENT_EXPORT HRESULT DllUnregisterServer() {
    return UnregisterVidrake();
}
