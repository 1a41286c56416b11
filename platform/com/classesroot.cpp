// Writing keys below HKEY_CLASSES_ROOT.
#include "platform/com/classesroot.h"

#include "platform/registry/registry.h"

HRESULT WriteClassesRootKey(const std::u16string& path, const std::u16string* value,
                            const char16_t* name) noexcept {
    HKEY key = nullptr;
    // The value is written only when the key could be created or opened. The key is closed either
    // way, and the status of the last step taken is returned.
    LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), KEY_ALL_ACCESS, &key);
    if (status == ERROR_SUCCESS && value)
        status = RegSetStringValue(key, name, *value);
    if (key)
        RegCloseKey(key);
    return HResultFromWin32(status);
}
