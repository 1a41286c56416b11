// The entry points of the tag editor library: class object, unloading and registration.
#include "components/common/singleclassserver.h"
#include "components/tageditor/id3comtag.h"
#include "components/tageditor/tagtypelibrary.h"
#include "interfaces/tageditorinterface.h"
#include "platform/com/componentexport.h"

namespace {

// Holds the class id, the display name, the versioned and version-independent ProgIDs, the type
// library id and the "Apartment" threading model that this library's registration uses.
const ClassRegistration kTagRegistration{CLSID_ID3ComTag,       u"ID3ComTag Class", u"Tagrelle.ID3ComTag.1",
                                         u"Tagrelle.ID3ComTag", LIBID_Tagrelle,     u"Apartment"};

// A single server object serves the one class, built from the registration above and the type
// library description.
CSingleClassServer<CID3ComTag> g_server(kTagRegistration, &TagrelleTypeLibrary);

} // namespace

HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    return g_server.GetClassObject(clsid, riid, ppv);
}

// Whether the library may unload is decided by the shared component module, not by g_server.
HRESULT DllCanUnloadNow() {
    return ComponentModule().CanUnloadNow();
}

HRESULT DllRegisterServer() {
    return g_server.Register(reinterpret_cast<const void*>(&DllRegisterServer));
}

HRESULT DllUnregisterServer() {
    return g_server.Unregister();
}
