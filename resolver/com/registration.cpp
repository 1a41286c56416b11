// The registry entries of the library: AppID, both classes, type library.
#include "resolver/com/registration.h"

#include <new>

#include "platform/com/classesroot.h"
#include "platform/com/classregistration.h"
#include "platform/com/runtime.h"
#include "platform/registry/registry.h"
#include "resolver/com/vidraketypelibrary.h"

namespace {

// One row per class: its identifier, display name, versioned and version-independent ProgIDs, type
// library and the apartment threading model; registering and unregistering both walk this table.
const ClassRegistration Classes[] = {
    {CLSID_CHttpVideoDownload, u"CHttpVideoDownload Object", u"Vidrake.HttpVideoDownload.1",
     u"Vidrake.HttpVideoDownload", LIBID_Vidrake, u"apartment", &LIBID_Vidrake},
    {CLSID_CYoutubePlayList, u"CYoutubePlayList Object", u"Vidrake.YoutubePlayList.1",
     u"Vidrake.YoutubePlayList", LIBID_Vidrake, u"apartment", &LIBID_Vidrake},
};

// The module's AppID is the type library's identifier.
const std::u16string& AppIdKey() {
    // Built once, on first use; the key is AppID followed by the library identifier's text form.
    static const std::u16string key = u"AppID\\" + GuidToWideString(LIBID_Vidrake);
    return key;
}
constexpr char16_t AppIdNameKey[] = u"AppID\\Vidrake.DLL";

// The first key names the AppID; the second maps the file name to that AppID through its AppID
// value. If writing the first key fails, the second is not written.
HRESULT WriteAppIdEntries() {
    const std::u16string name = u"Vidrake";
    const std::u16string appId = GuidToWideString(LIBID_Vidrake);
    if (HRESULT hr = WriteClassesRootKey(AppIdKey(), &name); FAILED(hr))
        return hr;
    return WriteClassesRootKey(AppIdNameKey, &appId, u"AppID");
}

} // namespace

HRESULT RegisterVidrake(const std::string& modulePath) noexcept {
    try {
        if (HRESULT hr = WriteAppIdEntries(); FAILED(hr))
            return hr;
        for (const ClassRegistration& entry : Classes)
            if (HRESULT hr = RegisterClassEntries(entry, modulePath); FAILED(hr))
                return hr;
        // The type library is registered against the same module path as the classes.
        return RegisterTypeLib(VidrakeTypeLibrary(), modulePath);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT UnregisterVidrake() noexcept {
    try {
        HRESULT result = S_OK;
        // Unregistering goes on past failures and returns the first class failure; the results of
        // the type library and AppID removals are not checked, so they never change the result.
        for (const ClassRegistration& entry : Classes)
            if (HRESULT hr = UnregisterClassEntries(entry); FAILED(hr) && SUCCEEDED(result))
                result = hr;
        UnRegisterTypeLib(VidrakeTypeLibrary());
        // The "AppID" key itself belongs to everyone and stays.
        RegDeleteTreeW(HKEY_CLASSES_ROOT, AppIdKey().c_str());
        RegDeleteTreeW(HKEY_CLASSES_ROOT, AppIdNameKey);
        return result;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
