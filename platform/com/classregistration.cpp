// Writing and removing the registry entries of a creatable class.
#include "platform/com/classregistration.h"

#include <functional>
#include <new>

#include "platform/registry/registry.h"
#include "platform/text/text.h"

namespace {

HRESULT StatusToHResult(LSTATUS status) {
    return status == ERROR_SUCCESS ? S_OK
                                   : MakeHResult(0x80070000u | static_cast<std::uint32_t>(status & 0xFFFF));
}

/// Creates path below HKEY_CLASSES_ROOT, optionally with a string value (the default value
/// when name is null).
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

} // namespace

HRESULT RegisterClassEntries(const ClassRegistration& entry, const std::string& modulePath) noexcept {
    try {
        const std::u16string clsid = GuidToWideString(entry.clsid);
        const std::u16string friendly = entry.friendlyName;
        const std::u16string progId = entry.progId;
        const std::u16string independent = entry.versionIndependentProgId;
        const std::u16string module = Utf8ToWide(modulePath);
        const std::u16string threading = entry.threadingModel;
        const std::u16string libId = GuidToWideString(entry.libid);
        const std::u16string appId = entry.appId ? GuidToWideString(*entry.appId) : std::u16string();
        const std::u16string classKey = u"CLSID\\" + clsid;

        RegDeleteTreeW(HKEY_CLASSES_ROOT, classKey.c_str());
        const std::function<HRESULT()> steps[] = {
            [&] { return WriteKey(progId, &friendly); },
            [&] { return WriteKey(progId + u"\\CLSID", &clsid); },
            [&] { return WriteKey(independent, &friendly); },
            [&] { return WriteKey(independent + u"\\CLSID", &clsid); },
            [&] { return WriteKey(independent + u"\\CurVer", &progId); },
            [&] { return WriteKey(classKey, &friendly); },
            [&] { return entry.appId ? WriteKey(classKey, &appId, u"AppID") : S_OK; },
            [&] { return WriteKey(classKey + u"\\ProgID", &progId); },
            [&] { return WriteKey(classKey + u"\\VersionIndependentProgID", &independent); },
            [&] { return WriteKey(classKey + u"\\Programmable"); },
            [&] { return WriteKey(classKey + u"\\InprocServer32", &module); },
            [&] { return WriteKey(classKey + u"\\InprocServer32", &threading, u"ThreadingModel"); },
            [&] { return WriteKey(classKey + u"\\TypeLib", &libId); },
        };
        for (const auto& step : steps)
            if (HRESULT hr = step(); FAILED(hr))
                return hr;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT UnregisterClassEntries(const ClassRegistration& entry) noexcept {
    try {
        HRESULT hr = S_OK;
        for (const std::u16string& key :
             {u"CLSID\\" + GuidToWideString(entry.clsid), std::u16string(entry.progId),
              std::u16string(entry.versionIndependentProgId)}) {
            const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
            if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND && SUCCEEDED(hr))
                hr = StatusToHResult(status);
        }
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
