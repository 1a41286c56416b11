// Registry entries of a component class: its CLSID key with the in-process server, and
// its version-dependent and version-independent ProgIDs.
#pragma once

#include <string>

#include "platform/com/guid.h"
#include "platform/registry/registry.h"

struct CClassRegistration {
    CLSID clsid;
    const char16_t* friendlyName;             // "VideoConverter Class"
    const char16_t* progId;                   // "Kalvex.VideoConverter.1"
    const char16_t* versionIndependentProgId; // "Kalvex.VideoConverter"
    GUID libid;
};

namespace class_registration_detail {

inline HRESULT FromStatus(LSTATUS status) {
    return status == ERROR_SUCCESS ? S_OK : REGDB_E_WRITEREGDB;
}

/// Creates key path below HKEY_CLASSES_ROOT and sets its default value (and one named value).
inline HRESULT WriteKey(const std::u16string& path, const std::u16string* value,
                        const char16_t* name = nullptr, const std::u16string* namedValue = nullptr) {
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), KEY_ALL_ACCESS, &key);
    if (status != ERROR_SUCCESS)
        return FromStatus(status);
    if (value)
        status = RegSetStringValue(key, nullptr, *value);
    if (status == ERROR_SUCCESS && name && namedValue)
        status = RegSetStringValue(key, name, *namedValue);
    RegCloseKey(key);
    return FromStatus(status);
}

} // namespace class_registration_detail

/// Writes the class entries; the CLSID key is removed and written anew.
inline HRESULT RegisterClassEntries(const CClassRegistration& entry, const std::string& modulePath) {
    using class_registration_detail::WriteKey;
    const std::u16string clsid = GuidToWideString(entry.clsid);
    const std::u16string classKey = u"CLSID\\" + clsid;
    const std::u16string name = entry.friendlyName;
    const std::u16string progId = entry.progId;
    const std::u16string independent = entry.versionIndependentProgId;
    const std::u16string module = Utf8ToWide(modulePath);
    const std::u16string apartment = u"Apartment";
    const std::u16string libid = GuidToWideString(entry.libid);

    RegDeleteTreeW(HKEY_CLASSES_ROOT, classKey.c_str());
    HRESULT hr = S_OK;
    auto write = [&hr](HRESULT step) {
        if (SUCCEEDED(hr))
            hr = step;
    };
    write(WriteKey(progId, &name));
    write(WriteKey(progId + u"\\CLSID", &clsid));
    write(WriteKey(independent, &name));
    write(WriteKey(independent + u"\\CLSID", &clsid));
    write(WriteKey(independent + u"\\CurVer", &progId));
    write(WriteKey(classKey, &name));
    write(WriteKey(classKey + u"\\ProgID", &progId));
    write(WriteKey(classKey + u"\\VersionIndependentProgID", &independent));
    write(WriteKey(classKey + u"\\Programmable", nullptr));
    write(WriteKey(classKey + u"\\InprocServer32", &module, u"ThreadingModel", &apartment));
    write(WriteKey(classKey + u"\\TypeLib", &libid));
    return hr;
}

/// Removes the class entries; the keys "CLSID" itself stays. Missing entries are no error.
inline HRESULT UnregisterClassEntries(const CClassRegistration& entry) {
    const std::u16string classKey = u"CLSID\\" + GuidToWideString(entry.clsid);
    HRESULT hr = S_OK;
    for (const std::u16string& key :
         {classKey, std::u16string(entry.progId), std::u16string(entry.versionIndependentProgId)}) {
        const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND && SUCCEEDED(hr))
            hr = REGDB_E_WRITEREGDB;
    }
    return hr;
}
