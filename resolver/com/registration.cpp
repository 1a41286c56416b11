// The registry entries of the library: AppID, ProgIDs with CurVer, CLSID keys, type library.
#include "resolver/com/registration.h"

#include <functional>

#include "platform/com/runtime.h"
#include "platform/registry/registry.h"
#include "resolver/com/vidraketypelibrary.h"

namespace {

struct ClassEntry {
    const CLSID& clsid;
    const char16_t* progId;
    const char16_t* versionIndependentProgId;
    const char16_t* friendlyName;
};

const ClassEntry Classes[] = {
    {CLSID_CHttpVideoDownload, u"Vidrake.HttpVideoDownload.1", u"Vidrake.HttpVideoDownload",
     u"CHttpVideoDownload Object"},
    {CLSID_CYoutubePlayList, u"Vidrake.YoutubePlayList.1", u"Vidrake.YoutubePlayList",
     u"CYoutubePlayList Object"},
};

constexpr char16_t ModuleType[] = u"InprocServer32";
constexpr char16_t AppIdName[] = u"Vidrake.DLL";

HRESULT StatusToHResult(LSTATUS status) {
    return status == ERROR_SUCCESS ? S_OK
                                   : MakeHResult(0x80070000u | static_cast<std::uint32_t>(status & 0xFFFF));
}

/// Creates path below HKEY_CLASSES_ROOT, optionally with a value (default value when
/// name is null).
HRESULT WriteKey(const std::u16string& path, const std::u16string* value = nullptr,
                 const char16_t* name = nullptr) {
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), KEY_ALL_ACCESS, &key);
    if (status == ERROR_SUCCESS && value)
        status = RegSetStringValue(key, name, *value);
    if (key)
        RegCloseKey(key);
    return StatusToHResult(status);
}

HRESULT WriteAppIdEntries() {
    const std::u16string appId = GuidToWideString(LIBID_Vidrake);
    const std::u16string name = u"Vidrake";
    if (HRESULT hr = WriteKey(u"AppID\\" + appId, &name); FAILED(hr))
        return hr;
    return WriteKey(std::u16string(u"AppID\\") + AppIdName, &appId, u"AppID");
}

HRESULT WriteClassEntries(const ClassEntry& entry, const std::u16string& module) {
    const std::u16string clsid = GuidToWideString(entry.clsid);
    const std::u16string appId = GuidToWideString(LIBID_Vidrake);
    const std::u16string libId = GuidToWideString(LIBID_Vidrake);
    const std::u16string friendly = entry.friendlyName;
    const std::u16string progId = entry.progId;
    const std::u16string independent = entry.versionIndependentProgId;
    const std::u16string apartment = u"apartment";
    const std::u16string classKey = u"CLSID\\" + clsid;

    // The class key and its Programmable key are removed and rewritten on registration.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, classKey.c_str());
    const std::function<HRESULT()> steps[] = {
        [&] { return WriteKey(progId, &friendly); },
        [&] { return WriteKey(progId + u"\\CLSID", &clsid); },
        [&] { return WriteKey(independent, &friendly); },
        [&] { return WriteKey(independent + u"\\CLSID", &clsid); },
        [&] { return WriteKey(independent + u"\\CurVer", &progId); },
        [&] { return WriteKey(classKey, &friendly); },
        [&] { return WriteKey(classKey, &appId, u"AppID"); },
        [&] { return WriteKey(classKey + u"\\ProgID", &progId); },
        [&] { return WriteKey(classKey + u"\\VersionIndependentProgID", &independent); },
        [&] { return WriteKey(classKey + u"\\Programmable"); },
        [&] { return WriteKey(classKey + u"\\" + ModuleType, &module); },
        [&] { return WriteKey(classKey + u"\\" + ModuleType, &apartment, u"ThreadingModel"); },
        [&] { return WriteKey(classKey + u"\\TypeLib", &libId); },
    };
    for (const auto& step : steps)
        if (HRESULT hr = step(); FAILED(hr))
            return hr;
    return S_OK;
}

void RemoveClassEntries(const ClassEntry& entry) {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, entry.progId);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, entry.versionIndependentProgId);
    // Only the class's own key: "CLSID" itself belongs to everyone.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (u"CLSID\\" + GuidToWideString(entry.clsid)).c_str());
}

} // namespace

HRESULT RegisterVidrake(const std::string& modulePath) {
    if (HRESULT hr = WriteAppIdEntries(); FAILED(hr))
        return hr;
    const std::u16string module = Utf8ToWide(modulePath);
    for (const ClassEntry& entry : Classes)
        if (HRESULT hr = WriteClassEntries(entry, module); FAILED(hr))
            return hr;
    return RegisterTypeLib(VidrakeTypeLibrary(), modulePath);
}

HRESULT UnregisterVidrake() {
    for (const ClassEntry& entry : Classes)
        RemoveClassEntries(entry);
    UnRegisterTypeLib(VidrakeTypeLibrary());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (u"AppID\\" + GuidToWideString(LIBID_Vidrake)).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::u16string(u"AppID\\") + AppIdName).c_str());
    return S_OK;
}
