// Writing the key-record lists in their fixed byte layout.
#include "frontend/settings/keylist.h"

#include "frontend/settings/settingvalues.h"
#include "platform/registry/registry.h"

QByteArray KeyListBytes(const QStringList& list) {
    QByteArray bytes;
    for (const QString& entry : list) {
        for (const QChar c : entry) {
            // Only the low byte of each UTF-16 unit is kept: U+0141 is written as 0x41.
            bytes.append(static_cast<char>(c.unicode() & 0xFF));
        }
        bytes.append('\0');
    }
    // The extra 0 byte after the last entry's terminator ends the list.
    bytes.append('\0');
    // An empty list is one 0 byte, not two.
    if (list.isEmpty()) {
        bytes.resize(1);
    }
    return bytes;
}

void StoreKeyList(const QStringList& list, const QString& valueName) {
    const QByteArray bytes = KeyListBytes(list);
    HKEY created = nullptr;
    // Creates the key when it is missing and closes the handle at once; the key is then opened
    // again with only the right to set values.
    if (RegCreateKeyW(HKEY_CURRENT_USER, settings::KeyListKey, &created) == ERROR_SUCCESS) {
        RegCloseKey(created);
    }
    HKEY key = nullptr;
    // When the key cannot be opened, nothing is written and nothing is reported.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, settings::KeyListKey, KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
        return;
    }
    const WideString name = valueName.toStdU16String();
    // The size is the byte count of the whole list, terminators included; the call's result is
    // ignored.
    RegSetValueExW(key, name.c_str(), REG_MULTI_SZ, bytes.constData(), static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
}
