// Helpers of the component-level tests: a component library registered through its own
// DllRegisterServer (in the temporary registry of tests/support), and what it wrote.
#pragma once

#include <string>

#include "platform/com/hresult.h"
#include "tests/support/temporaryregistry.h"

/// Loads the library and calls its DllRegisterServer or DllUnregisterServer.
HRESULT CallRegistrationEntry(const std::string& libraryPath, bool registering);
/// Calls the library's DllCanUnloadNow.
HRESULT CallCanUnloadNow(const std::string& libraryPath);
/// The default value of a key below HKEY_CLASSES_ROOT, or "<missing>".
std::string ClassesRootDefault(const std::u16string& key);
