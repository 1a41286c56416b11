// The entry points of the tag editor library: class object, unloading and registration.
#include "components/common/classfactory.h"
#include "components/tageditor/id3comtag.h"
#include "components/tageditor/tagtypelibrary.h"
#include "packages/wrappers/tageditorinterface.h"
#include "platform/com/classregistration.h"
#include "platform/com/componentexport.h"
#include "platform/com/runtime.h"

namespace {

CClassFactory<CID3ComTag> g_tagFactory;

const ClassRegistration kTagRegistration{CLSID_ID3ComTag,       u"ID3ComTag Class", u"Tagrelle.ID3ComTag.1",
                                         u"Tagrelle.ID3ComTag", LIBID_Tagrelle,     u"Apartment"};

} // namespace

HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (clsid == CLSID_ID3ComTag)
        return g_tagFactory.QueryInterface(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT DllCanUnloadNow() {
    return ModuleCanUnload();
}

HRESULT DllRegisterServer() {
    try {
        const std::string module = ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
        HRESULT hr = RegisterClassEntries(kTagRegistration, module);
        if (SUCCEEDED(hr))
            hr = RegisterTypeLib(TagrelleTypeLibrary(), module);
        return hr;
    } catch (...) {
        return E_FAIL; // nothing leaves the library as an exception
    }
}

HRESULT DllUnregisterServer() {
    try {
        const HRESULT classes = UnregisterClassEntries(kTagRegistration);
        const HRESULT library = UnRegisterTypeLib(TagrelleTypeLibrary());
        return FAILED(classes) ? classes : library;
    } catch (...) {
        return E_FAIL;
    }
}
