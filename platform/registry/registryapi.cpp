// The registry functions: handles, keys and values over the per-user database.
#include <cstring>
#include <vector>

#include "platform/registry/database.h"
#include "platform/registry/keyhandles.h"
#include "platform/registry/keystore.h"
#include "platform/registry/registry.h"

using namespace registry_internal;

namespace {

// Both limits count the UTF-16 units of a single name and are checked before conversion to UTF-8.
constexpr std::size_t MaxKeyNameLength = 255;
constexpr std::size_t MaxValueNameLength = 16383;
// WithKey accepts a handle holding either bit, because it only tests that access and needed
// overlap. KEY_WRITE has both bits and KEY_READ has neither, so a read handle cannot delete keys.
constexpr REGSAM AnyWriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

// Splits a '\'-separated sub-key path into UTF-8 names; empty steps (a leading, trailing
// or doubled separator) are skipped.
LSTATUS SplitPath(const char16_t* subKey, std::vector<std::string>* path) {
    // A null subKey leaves path empty, which addresses the key itself.
    if (!subKey)
        return ERROR_SUCCESS;
    const WideStringView text(subKey);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(u'\\', start);
        if (end == WideStringView::npos)
            end = text.size();
        if (end > start) {
            // A step of 256 units fails the whole call. Names already pushed stay in path, but
            // every caller stops on the error.
            if (end - start > MaxKeyNameLength)
                return ERROR_INVALID_PARAMETER;
            path->push_back(WideToUtf8(text.substr(start, end - start)));
        }
        start = end + 1;
    }
    return ERROR_SUCCESS;
}

LSTATUS ValueName(const char16_t* name, std::string* utf8) {
    if (!name)
        return ERROR_SUCCESS; // the default value
    const WideStringView text(name);
    if (text.size() > MaxValueNameLength)
        return ERROR_INVALID_PARAMETER;
    *utf8 = WideToUtf8(text);
    return ERROR_SUCCESS;
}

// Runs work on the key behind handle once the handle, its access and the key are checked.
template <typename Work> LSTATUS WithKey(HKEY handle, REGSAM needed, bool writing, Work work) {
    KeyReference reference;
    // The handle and access checks run before any transaction, so a bad handle or a missing right
    // costs no database work.
    if (!LookUpHandle(handle, &reference))
        return ERROR_INVALID_HANDLE;
    if ((reference.access & needed) == 0)
        return ERROR_ACCESS_DENIED;
    return RunTransaction(writing, [&](Connection& connection) {
        KeyStore store(connection, writing);
        // Check runs inside the transaction, so a key deleted by another thread or process after
        // the handle was opened is caught before work touches it.
        if (const LSTATUS status = store.Check(reference); status != ERROR_SUCCESS)
            return status;
        return work(store, reference);
    });
}

} // namespace

LSTATUS RegCreateKeyExW(HKEY key, const char16_t* subKey, REGSAM access, HKEY* result, DWORD* disposition) {
    // An existing key is found without the write lock, so readers never queue behind writers.
    if (const LSTATUS status = RegOpenKeyExW(key, subKey, access, result); status != ERROR_FILE_NOT_FOUND) {
        if (status == ERROR_SUCCESS && disposition)
            *disposition = REG_OPENED_EXISTING_KEY;
        return status;
    }
    std::vector<std::string> path;
    if (const LSTATUS status = SplitPath(subKey, &path); status != ERROR_SUCCESS)
        return status;
    // The parent is looked up again because the failed open hands back no reference.
    KeyReference parent;
    if (!LookUpHandle(key, &parent))
        return ERROR_INVALID_HANDLE;
    KeyReference opened;
    bool created = false;
    const LSTATUS status = RunTransaction(true, [&](Connection& connection) {
        KeyStore store(connection, true);
        if (const LSTATUS checked = store.Check(parent); checked != ERROR_SUCCESS)
            return checked;
        // keyId starts at 0 and is filled in by Create. The database id records which database
        // file the new handle belongs to.
        opened = {0, access, connection.DatabaseId()};
        // Creating is allowed by the parent handle's KEY_CREATE_SUB_KEY, not by access, which
        // governs only the new handle. If another writer made the key since the open attempt,
        // Create reports it as not created, and the caller sees REG_OPENED_EXISTING_KEY.
        return store.Create(parent.keyId, path, (parent.access & KEY_CREATE_SUB_KEY) != 0, &opened.keyId,
                            &created);
    });
    if (status != ERROR_SUCCESS)
        return status;
    *result = AddHandle(opened);
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyW(HKEY key, const char16_t* subKey, HKEY* result) {
    return RegCreateKeyExW(key, subKey, KEY_ALL_ACCESS, result, nullptr);
}

LSTATUS RegOpenKeyExW(HKEY key, const char16_t* subKey, REGSAM access, HKEY* result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::vector<std::string> path;
    if (const LSTATUS status = SplitPath(subKey, &path); status != ERROR_SUCCESS)
        return status;
    KeyReference parent;
    if (!LookUpHandle(key, &parent))
        return ERROR_INVALID_HANDLE;
    KeyReference opened;
    const LSTATUS status = RunTransaction(false, [&](Connection& connection) {
        KeyStore store(connection, false);
        if (const LSTATUS checked = store.Check(parent); checked != ERROR_SUCCESS)
            return checked;
        opened = {0, access, connection.DatabaseId()};
        return store.Find(parent.keyId, path, &opened.keyId);
    });
    if (status != ERROR_SUCCESS)
        return status;
    *result = AddHandle(opened);
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
    return RemoveHandle(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegSetValueExW(HKEY key, const char16_t* name, DWORD type, const void* data, DWORD size) {
    std::string valueName;
    if (const LSTATUS status = ValueName(name, &valueName); status != ERROR_SUCCESS)
        return status;
    // Null data is accepted for a zero-length value, which stores an empty value.
    if (!data && size > 0)
        return ERROR_INVALID_PARAMETER;
    return WithKey(key, KEY_SET_VALUE, true, [&](KeyStore& store, const KeyReference& reference) {
        return store.SetValue(reference.keyId, valueName, type, data, size);
    });
}

LSTATUS RegQueryValueExW(HKEY key, const char16_t* name, DWORD* type, void* data, DWORD* size) {
    std::string valueName;
    if (const LSTATUS status = ValueName(name, &valueName); status != ERROR_SUCCESS)
        return status;
    // size may be null only when data is also null, as in a type-only or existence query.
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    DWORD storedType = REG_NONE;
    std::vector<unsigned char> bytes;
    const LSTATUS status =
        WithKey(key, KEY_QUERY_VALUE, false, [&](KeyStore& store, const KeyReference& reference) {
            return store.QueryValue(reference.keyId, valueName, &storedType, &bytes);
        });
    if (status != ERROR_SUCCESS)
        return status;
    if (type)
        *type = storedType;
    const DWORD needed = static_cast<DWORD>(bytes.size());
    // With 10 bytes stored and *size 8, *size becomes 10 and the call returns ERROR_MORE_DATA with
    // nothing copied. *type has already been set.
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data && needed)
        std::memcpy(data, bytes.data(), needed);
    if (size)
        *size = needed;
    return ERROR_SUCCESS;
}

LSTATUS RegDeleteValueW(HKEY key, const char16_t* name) {
    std::string valueName;
    if (const LSTATUS status = ValueName(name, &valueName); status != ERROR_SUCCESS)
        return status;
    return WithKey(key, KEY_SET_VALUE, true, [&](KeyStore& store, const KeyReference& reference) {
        return store.DeleteValue(reference.keyId, valueName);
    });
}

LSTATUS RegDeleteKeyW(HKEY key, const char16_t* subKey) {
    // A null subKey is refused here, unlike in RegDeleteTreeW. An empty string gives an empty path
    // and names key itself.
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    std::vector<std::string> path;
    if (const LSTATUS status = SplitPath(subKey, &path); status != ERROR_SUCCESS)
        return status;
    return WithKey(key, AnyWriteAccess, true, [&](KeyStore& store, const KeyReference& reference) {
        std::int64_t target = 0;
        if (const LSTATUS status = store.Find(reference.keyId, path, &target); status != ERROR_SUCCESS)
            return status;
        // The two root rows are refused even when a handle reaches them through an empty path.
        if (target == ClassesRootId || target == CurrentUserId)
            return ERROR_ACCESS_DENIED;
        bool hasChildren = false;
        if (const LSTATUS status = store.HasChildren(target, &hasChildren); status != ERROR_SUCCESS)
            return status;
        if (hasChildren)
            return ERROR_KEY_HAS_CHILDREN;
        // With no sub-keys, deleting the tree including itself removes just this key and its
        // values.
        return store.DeleteTree(target, true);
    });
}

LSTATUS RegDeleteTreeW(HKEY key, const char16_t* subKey) {
    std::vector<std::string> path;
    if (const LSTATUS status = SplitPath(subKey, &path); status != ERROR_SUCCESS)
        return status;
    return WithKey(key, AnyWriteAccess, true, [&](KeyStore& store, const KeyReference& reference) {
        // An empty path empties the key but keeps it, which is how a root can be cleared.
        if (path.empty())
            return store.DeleteTree(reference.keyId, false);
        std::int64_t target = 0;
        if (const LSTATUS status = store.Find(reference.keyId, path, &target); status != ERROR_SUCCESS)
            return status;
        return store.DeleteTree(target, true);
    });
}

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, WideString* name) {
    if (!name)
        return ERROR_INVALID_PARAMETER;
    std::string utf8;
    const LSTATUS status =
        WithKey(key, KEY_ENUMERATE_SUB_KEYS, false, [&](KeyStore& store, const KeyReference& reference) {
            return store.EnumKey(reference.keyId, index, &utf8);
        });
    // name is left untouched on failure, including ERROR_NO_MORE_ITEMS past the end.
    if (status == ERROR_SUCCESS)
        *name = Utf8ToWide(utf8);
    return status;
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, WideString* name, DWORD* type) {
    if (!name)
        return ERROR_INVALID_PARAMETER;
    std::string utf8;
    DWORD storedType = REG_NONE;
    const LSTATUS status =
        WithKey(key, KEY_QUERY_VALUE, false, [&](KeyStore& store, const KeyReference& reference) {
            return store.EnumValue(reference.keyId, index, &utf8, &storedType);
        });
    if (status == ERROR_SUCCESS) {
        *name = Utf8ToWide(utf8);
        if (type)
            *type = storedType;
    }
    return status;
}

LSTATUS RegSetStringValue(HKEY key, const char16_t* name, WideStringView text) {
    // The limit keeps the byte count, NUL included, within the DWORD. The longest text accepted,
    // 0x3FFFFFFE units, needs 0x7FFFFFFE bytes.
    if (text.size() >= 0x7FFFFFFF / sizeof(char16_t))
        return ERROR_INVALID_PARAMETER;
    WideString data(text);
    data.push_back(u'\0');
    // "ab" is stored as 6 bytes: two characters and the NUL, 2 bytes each.
    return RegSetValueExW(key, name, REG_SZ, data.data(), static_cast<DWORD>(data.size() * sizeof(char16_t)));
}

std::string RegistryStatusText(LSTATUS status) {
    switch (status) {
    case ERROR_SUCCESS:
        return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND:
        return "The registry key or value does not exist.";
    case ERROR_ACCESS_DENIED:
        return "Access is denied.";
    case ERROR_INVALID_HANDLE:
        return "The registry key handle is invalid.";
    case ERROR_INVALID_PARAMETER:
        return "The parameter is incorrect.";
    case ERROR_MORE_DATA:
        return "More data is available.";
    case ERROR_NO_MORE_ITEMS:
        return "No more data is available.";
    case ERROR_BADDB:
        return "The registry database is damaged.";
    case ERROR_CANTREAD:
        return "The registry database could not be read.";
    case ERROR_CANTWRITE:
        return "The registry database could not be written.";
    case ERROR_KEY_DELETED:
        return "The registry key has been deleted.";
    case ERROR_KEY_HAS_CHILDREN:
        return "The registry key has sub-keys.";
    default:
        // An unknown code keeps its number, for example "Registry error 42."
        return "Registry error " + std::to_string(status) + ".";
    }
}

std::string RegistryDatabasePath() {
    return ResolveDatabasePath();
}

void RegistryCloseConnection() {
    Connection::CloseForThisThread();
}

std::vector<RegistryReplacement> RegistryTakeReplacements() {
    return TakeReplacements();
}
