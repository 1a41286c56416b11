// Writing the keys of HKEY_CLASSES_ROOT that registration functions create.
#pragma once

#include <string>

#include "platform/com/hresult.h"

/// Creates path below HKEY_CLASSES_ROOT and, when value is given, sets one string value of
/// it (the default value when name is null). A failure comes back as the registry's code
/// wrapped into an HRESULT.
HRESULT WriteClassesRootKey(const std::u16string& path, const std::u16string* value = nullptr,
                            const char16_t* name = nullptr) noexcept;
