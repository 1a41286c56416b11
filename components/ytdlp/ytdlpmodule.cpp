// The entry points of the engine's library: its two class objects, unloading, and the
// registration of both classes with the type library.
#include <new>

#include "components/ytdlp/ytdlpobjects.h"
#include "platform/com/classregistration.h"
#include "platform/com/componentexport.h"
#include "platform/com/componentfactory.h"
#include "platform/com/componentmodule.h"
#include "platform/com/runtime.h"

// Ties each class to its description, its class object and its event interface; the two objects'
// templates use these.
const ComponentClassInfo YtdlpVideoDownloadInfo{&HttpVideoDownloadDescription, &YtdlpVideoDownloadClass,
                                                DIID__IHttpVideoDownloadEvents};
const ComponentClassInfo YtdlpPlayListInfo{&YoutubePlayListDescription, &YtdlpPlayListClass,
                                           DIID__IYoutubePlayListEvents};

namespace {

// Static class objects handed out by DllGetClassObject. Both allow aggregation.
CComponentFactory<CYtdlpVideoDownloadObject, Aggregation::Supported> g_videoFactory;
CComponentFactory<CYtdlpPlayListObject, Aggregation::Supported> g_playListFactory;

// One registration row per class: the class ID, a display name, a versioned and a
// version-independent ProgID, the type library and the apartment threading model.
const ClassRegistration Classes[] = {
    {CLSID_CYtdlpVideoDownload, u"CYtdlpVideoDownload Object", u"VidrakeYtdlp.VideoDownload.1",
     u"VidrakeYtdlp.VideoDownload", LIBID_VidrakeYtdlp, u"apartment"},
    {CLSID_CYtdlpPlayList, u"CYtdlpPlayList Object", u"VidrakeYtdlp.PlayList.1", u"VidrakeYtdlp.PlayList",
     LIBID_VidrakeYtdlp, u"apartment"},
};

} // namespace

COMPONENT_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // Only these two class IDs are served; any other gets CLASS_E_CLASSNOTAVAILABLE.
    IClassFactory* factory = clsid == CLSID_CYtdlpVideoDownload ? static_cast<IClassFactory*>(&g_videoFactory)
                             : clsid == CLSID_CYtdlpPlayList ? static_cast<IClassFactory*>(&g_playListFactory)
                                                             : nullptr;
    if (!factory)
        return CLASS_E_CLASSNOTAVAILABLE;
    // The factory's QueryInterface decides whether riid is supported and fills ppv.
    return factory->QueryInterface(riid, ppv);
}

COMPONENT_EXPORT HRESULT DllCanUnloadNow() {
    return ComponentModule().CanUnloadNow();
}

COMPONENT_EXPORT HRESULT DllRegisterServer() {
    try {
        // The library's own path, found from the address of a function inside it.
        const std::string modulePath = ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
        // Stops at the first class that fails, so the type library is registered only after both
        // classes are.
        for (const ClassRegistration& entry : Classes)
            if (HRESULT hr = RegisterClassEntries(entry, modulePath); FAILED(hr))
                return hr;
        return RegisterTypeLib(YtdlpTypeLibrary(), modulePath);
    } catch (...) {
        return E_FAIL; // nothing leaves the library as an exception
    }
}

COMPONENT_EXPORT HRESULT DllUnregisterServer() {
    try {
        HRESULT result = S_OK;
        // Goes on through every class and keeps the first failure as the result.
        for (const ClassRegistration& entry : Classes)
            if (HRESULT hr = UnregisterClassEntries(entry); FAILED(hr) && SUCCEEDED(result))
                result = hr;
        // Its result is ignored, so it never changes what is returned.
        UnRegisterTypeLib(YtdlpTypeLibrary());
        return result;
    } catch (...) {
        return E_FAIL;
    }
}
