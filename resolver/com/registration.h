// Writing and removing the library's registry entries.
#pragma once

#include <string>

#include "platform/com/hresult.h"

/// Writes the AppID entries, the class entries of both classes (with modulePath as their
/// InprocServer32) and registers the type library. Stops at the first failure, which it
/// returns; entries written before stay.
HRESULT RegisterVidrake(const std::string& modulePath) noexcept;
/// Removes the class entries and the type library, then the AppID entries.
HRESULT UnregisterVidrake() noexcept;
