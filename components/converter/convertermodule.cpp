// The entry points of the converter library: class object, unloading and registration.
#include "components/common/singleclassserver.h"
#include "components/converter/convertertypelibrary.h"
#include "components/converter/videoconverter.h"
#include "interfaces/converterinterface.h"
#include "platform/com/componentexport.h"

namespace {

// Defined before g_server in this file, so it is initialised first; g_server keeps only a
// reference to it.
const ClassRegistration kVideoConverterRegistration{CLSID_CVideoConverter,
                                                    u"VideoConverter Class",
                                                    u"Kalvex.VideoConverter.1",
                                                    u"Kalvex.VideoConverter",
                                                    LIBID_Kalvex,
                                                    u"Apartment"};

CSingleClassServer<CVideoConverter> g_server(kVideoConverterRegistration, &KalvexTypeLibrary);

} // namespace

// Only the registration's one CLSID is served; any other gets CLASS_E_CLASSNOTAVAILABLE.
HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    return g_server.GetClassObject(clsid, riid, ppv);
}

HRESULT DllCanUnloadNow() {
    return ComponentModule().CanUnloadNow();
}

HRESULT DllRegisterServer() {
    // This function's address lies in the library, so the path registered as server is this
    // library's file.
    return g_server.Register(reinterpret_cast<const void*>(&DllRegisterServer));
}

// A failure to remove the class entries is reported ahead of one from the type library.
HRESULT DllUnregisterServer() {
    return g_server.Unregister();
}
