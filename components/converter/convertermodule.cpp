// The entry points of the converter library: class object, unloading and registration.
#include "components/common/classfactory.h"
#include "components/converter/convertertypelibrary.h"
#include "components/converter/videoconverter.h"
#include "packages/wrappers/converterinterface.h"
#include "platform/com/classregistration.h"
#include "platform/com/componentexport.h"
#include "platform/com/runtime.h"

namespace {

CClassFactory<CVideoConverter> g_videoConverterFactory;

const ClassRegistration kVideoConverterRegistration{CLSID_CVideoConverter,
                                                    u"VideoConverter Class",
                                                    u"Kalvex.VideoConverter.1",
                                                    u"Kalvex.VideoConverter",
                                                    LIBID_Kalvex,
                                                    u"Apartment"};

} // namespace

HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (clsid == CLSID_CVideoConverter)
        return g_videoConverterFactory.QueryInterface(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT DllCanUnloadNow() {
    return ModuleCanUnload();
}

HRESULT DllRegisterServer() {
    try {
        const std::string module = ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
        HRESULT hr = RegisterClassEntries(kVideoConverterRegistration, module);
        if (SUCCEEDED(hr))
            hr = RegisterTypeLib(KalvexTypeLibrary(), module);
        return hr;
    } catch (...) {
        return E_FAIL; // nothing leaves the library as an exception
    }
}

HRESULT DllUnregisterServer() {
    try {
        const HRESULT classes = UnregisterClassEntries(kVideoConverterRegistration);
        const HRESULT library = UnRegisterTypeLib(KalvexTypeLibrary());
        return FAILED(classes) ? classes : library;
    } catch (...) {
        return E_FAIL;
    }
}
