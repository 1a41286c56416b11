// The registry entries of a creatable class: its CLSID key with the in-process server and
// its version-dependent and version-independent ProgIDs.
#pragma once

#include <string>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

struct ClassRegistration {
    CLSID clsid;
    const char16_t* friendlyName;             ///< default value of the ProgID and CLSID keys
    const char16_t* progId;                   ///< "Vidrake.HttpVideoDownload.1"
    const char16_t* versionIndependentProgId; ///< "Vidrake.HttpVideoDownload", with CurVer
    GUID libid;                               ///< the class's type library
    const char16_t* threadingModel;           ///< "apartment", "Apartment", ...
    const GUID* appId = nullptr;              ///< written as the class key's named value "AppID" when set
};

/// Writes, below HKEY_CLASSES_ROOT and in one registry transaction: the ProgID with its
/// CLSID, the version-independent ProgID with CLSID and CurVer, then the class key (removed
/// first and rewritten) with AppID, ProgID, VersionIndependentProgID, Programmable,
/// InprocServer32 = modulePath with ThreadingModel, and TypeLib. A registration of the same
/// class at the same time waits for it. Stops at the first failure and returns it; what
/// was written before stays.
HRESULT RegisterClassEntries(const ClassRegistration& entry, const std::string& modulePath) noexcept;

/// Removes the ProgIDs and the class key; "CLSID" itself stays. Missing entries are no error.
HRESULT UnregisterClassEntries(const ClassRegistration& entry) noexcept;
