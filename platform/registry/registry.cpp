// The registry wrapper of the settings store: one open key, typed reads and writes.
#include "platform/registry/registry.h"

#include <cstring>
#include <vector>

namespace {

std::string RootName(HKEY root) {
    if (root == HKEY_CURRENT_USER)
        return "HKEY_CURRENT_USER";
    if (root == HKEY_CLASSES_ROOT)
        return "HKEY_CLASSES_ROOT";
    // Any handle other than the two roots is shown as "(key)", because no path is kept for it.
    return "(key)";
}

std::string TypeName(DWORD type) {
    switch (type) {
    case REG_NONE:
        return "REG_NONE";
    case REG_SZ:
        return "REG_SZ";
    case REG_BINARY:
        return "REG_BINARY";
    case REG_DWORD:
        return "REG_DWORD";
    case REG_MULTI_SZ:
        return "REG_MULTI_SZ";
    default:
        // A type without a name prints its number, for example "type 11".
        return "type " + std::to_string(type);
    }
}

std::string Quoted(const WideString& name) {
    // The empty name is the key's default value and is shown as (Default). Other names are quoted
    // in UTF-8.
    return name.empty() ? "(Default)" : '"' + WideToUtf8(name) + '"';
}

} // namespace

Registry::Registry(REGSAM access) : m_access(access) {}

Registry::~Registry() {
    CloseKey();
}

std::string Registry::KeyDescription() const {
    // Root HKEY_CURRENT_USER with path Software\App gives "HKEY_CURRENT_USER\Software\App", quotes
    // included. With no key open, only the root is named.
    std::string path = RootName(m_root);
    if (!m_currentPath.empty())
        path += '\\' + WideToUtf8(m_currentPath);
    return '"' + path + '"';
}

bool Registry::OpenKey(const WideString& path, bool canCreate) {
    return TryOpenKey(path, canCreate) == ERROR_SUCCESS;
}

LSTATUS Registry::TryOpenKey(const WideString& path, bool canCreate) {
    // Closing first means a failed open leaves no key open, not the previous one. m_current and
    // m_currentPath are set together, and only on success.
    CloseKey();
    HKEY key = nullptr;
    // Creating is decided by the root's rights, not by m_access: a read may create the key.
    const LSTATUS status = canCreate ? RegCreateKeyExW(m_root, path.c_str(), m_access, &key)
                                     : RegOpenKeyExW(m_root, path.c_str(), m_access, &key);
    if (status != ERROR_SUCCESS)
        return status;
    m_current = key;
    m_currentPath = path;
    return ERROR_SUCCESS;
}

void Registry::CloseKey() {
    if (m_current)
        RegCloseKey(m_current);
    // Both fields are reset even when nothing was open, so CloseKey can run twice and the
    // destructor can run after it.
    m_current = nullptr;
    m_currentPath.clear();
}

bool Registry::ValueExists(const WideString& name) const {
    if (!m_current)
        return false;
    // Null type, data and size ask only whether the value can be read.
    const LSTATUS status = RegQueryValueExW(m_current, name.c_str(), nullptr, nullptr, nullptr);
    if (status == ERROR_SUCCESS)
        return true;
    // A key deleted since it was opened has no values either.
    if (status == ERROR_FILE_NOT_FOUND || status == ERROR_KEY_DELETED)
        return false;
    throw RegistryError("Cannot read value " + Quoted(name) + " in key " + KeyDescription() + ": " +
                        RegistryStatusText(status));
}

namespace {

// Reads a value's type and bytes; the loop covers another writer growing the value
// between the size query and the read.
LSTATUS ReadRaw(HKEY key, const WideString& name, DWORD* type, std::vector<unsigned char>* bytes) {
    // Each pass sizes the buffer from a fresh query. ERROR_MORE_DATA from the read means the value
    // grew, so its size is asked again. The final resize drops the spare bytes when the value
    // shrank.
    for (;;) {
        DWORD size = 0;
        LSTATUS status = RegQueryValueExW(key, name.c_str(), type, nullptr, &size);
        if (status != ERROR_SUCCESS)
            return status;
        bytes->assign(size, 0);
        status = RegQueryValueExW(key, name.c_str(), type, bytes->data(), &size);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status == ERROR_SUCCESS)
            bytes->resize(size);
        return status;
    }
}

} // namespace

std::vector<unsigned char> Registry::ReadTyped(const WideString& name, DWORD expected) const {
    if (!m_current)
        throw RegistryError("Cannot read value " + Quoted(name) + ": no registry key is open");
    DWORD type = REG_NONE;
    std::vector<unsigned char> bytes;
    const LSTATUS status = ReadRaw(m_current, name, &type, &bytes);
    // A missing value gets its own message instead of a generic status text.
    if (status == ERROR_FILE_NOT_FOUND)
        throw RegistryError("Value " + Quoted(name) + " does not exist in key " + KeyDescription());
    if (status != ERROR_SUCCESS)
        throw RegistryError("Cannot read value " + Quoted(name) + " in key " + KeyDescription() + ": " +
                            RegistryStatusText(status));
    // The type must match exactly, so a four-byte REG_BINARY is not accepted as an integer.
    if (type != expected)
        throw RegistryError("Invalid data type for value " + Quoted(name) + " in key " + KeyDescription() +
                            ": stored as " + TypeName(type) + ", read as " + TypeName(expected));
    return bytes;
}

WideString Registry::ReadString(const WideString& name) const {
    const std::vector<unsigned char> bytes = ReadTyped(name, REG_SZ);
    // The byte count is halved rounding down, so an odd trailing byte is dropped: 7 bytes give 3
    // characters.
    WideString text(bytes.size() / sizeof(char16_t), u'\0');
    // The copy is skipped when empty, where data() may be null.
    if (!text.empty())
        std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
    // The stored text ends at its first NUL; a missing terminator is tolerated.
    if (const auto nul = text.find(u'\0'); nul != WideString::npos)
        text.resize(nul);
    return text;
}

std::int32_t Registry::ReadInteger(const WideString& name) const {
    const std::vector<unsigned char> bytes = ReadTyped(name, REG_DWORD);
    // Exactly 4 bytes are required. A 3- or 8-byte value raises an error naming its size instead
    // of being padded or cut.
    if (bytes.size() != sizeof(std::int32_t))
        throw RegistryError("Invalid data for value " + Quoted(name) + " in key " + KeyDescription() + ": " +
                            std::to_string(bytes.size()) + " bytes instead of 4");
    std::int32_t value = 0;
    // memcpy takes the bytes in the machine's own order, the same order in which WriteInteger
    // stored them.
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

bool Registry::ReadBool(const WideString& name) const {
    // Any non-zero integer, such as 2 or -1, reads as true.
    return ReadInteger(name) != 0;
}

void Registry::WriteString(const WideString& name, const WideString& value) {
    if (!m_current)
        throw RegistryError("Failed to write value " + Quoted(name) + ": no registry key is open");
    // RegSetStringValue appends the terminating NUL at which ReadString later cuts.
    const LSTATUS status = RegSetStringValue(m_current, name.c_str(), value);
    if (status != ERROR_SUCCESS)
        throw RegistryError("Failed to write value " + Quoted(name) + " in key " + KeyDescription() + ": " +
                            RegistryStatusText(status));
}

void Registry::WriteInteger(const WideString& name, std::int32_t value) {
    if (!m_current)
        throw RegistryError("Failed to write value " + Quoted(name) + ": no registry key is open");
    const LSTATUS status = RegSetValueExW(m_current, name.c_str(), REG_DWORD, &value, sizeof value);
    if (status != ERROR_SUCCESS)
        throw RegistryError("Failed to write value " + Quoted(name) + " in key " + KeyDescription() + ": " +
                            RegistryStatusText(status));
}

void Registry::WriteBool(const WideString& name, bool value) {
    // The value is stored as a REG_DWORD of 1 or 0, so both ReadBool and ReadInteger read it back.
    WriteInteger(name, value ? 1 : 0);
}
