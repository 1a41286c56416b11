// Test fixture for component-level tests: a temporary registry database and a component
// library registered in it through its own DllRegisterServer.
#pragma once

#include <string>

#include "platform/com/hresult.h"

/// Points the registry at a fresh database file for the object's lifetime.
class TemporaryRegistry {
public:
    TemporaryRegistry();
    ~TemporaryRegistry();
    TemporaryRegistry(const TemporaryRegistry&) = delete;
    TemporaryRegistry& operator=(const TemporaryRegistry&) = delete;

private:
    std::string m_folder;
    std::string m_previous;
    bool m_hadPrevious = false;
};

/// Loads the library and calls its DllRegisterServer or DllUnregisterServer.
HRESULT CallRegistrationEntry(const std::string& libraryPath, bool registering);
/// Calls the library's DllCanUnloadNow.
HRESULT CallCanUnloadNow(const std::string& libraryPath);
/// The default value of a key below HKEY_CLASSES_ROOT, or "<missing>".
std::string ClassesRootDefault(const std::u16string& key);
