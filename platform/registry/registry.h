// The per-user registry: keys, sub-keys and typed values under HKEY_CURRENT_USER and
// HKEY_CLASSES_ROOT, stored in one SQLite database per user.
//
// The database lives at $VARNELO_REGISTRY when that variable is set (tests and demos
// run isolated that way), else at $XDG_CONFIG_HOME/varnelo/registry.db (default
// ~/.config/varnelo/registry.db). Threads and processes may use it at once: every thread
// has its own connection, every write is its own transaction (or part of one that
// RegRunTransaction spans). A database file that cannot be written is read all the same;
// every write to it fails with ERROR_WRITE_PROTECT. A file that does not exist and cannot be
// made is an empty registry of that kind. The path is looked up again
// on every call, so changing $VARNELO_REGISTRY switches databases from the next call on.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/text/text.h"

using DWORD = std::uint32_t;
using LSTATUS = long;
using REGSAM = DWORD;

/// An open key, or one of the predefined roots below.
using HKEY = struct RegistryKeyHandle*;
HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000});
HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});

inline constexpr LSTATUS ERROR_SUCCESS = 0;
inline constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
inline constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
inline constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
inline constexpr LSTATUS ERROR_WRITE_PROTECT = 19;
inline constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
inline constexpr LSTATUS ERROR_MORE_DATA = 234;
inline constexpr LSTATUS ERROR_NO_MORE_ITEMS = 259;
inline constexpr LSTATUS ERROR_BADDB = 1009;
inline constexpr LSTATUS ERROR_CANTREAD = 1012;
inline constexpr LSTATUS ERROR_CANTWRITE = 1013;
inline constexpr LSTATUS ERROR_KEY_DELETED = 1018;
inline constexpr LSTATUS ERROR_KEY_HAS_CHILDREN = 1020;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

/// Dispositions reported by RegCreateKeyExW.
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

/// Creates (or opens) subKey below key, with any missing intermediate keys, and returns a
/// handle with the given access. Creating needs a writable parent (the roots are);
/// the access asked for only governs the new handle, so KEY_READ may create a key.
/// disposition, when given, receives REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
/// Sub-key paths use '\' and names compare case-insensitively (ASCII letters) while
/// keeping their case. A key name is at most 255 characters.
LSTATUS RegCreateKeyExW(HKEY key, const char16_t* subKey, REGSAM access, HKEY* result,
                        DWORD* disposition = nullptr);
/// Creates (or opens) subKey with full access.
LSTATUS RegCreateKeyW(HKEY key, const char16_t* subKey, HKEY* result);
/// Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist.
LSTATUS RegOpenKeyExW(HKEY key, const char16_t* subKey, REGSAM access, HKEY* result);
/// Closes a handle; ERROR_INVALID_HANDLE for one that is not open. Closing a root does nothing.
LSTATUS RegCloseKey(HKEY key);

// Every call with a handle whose key was deleted meanwhile (by any thread or process)
// fails with ERROR_KEY_DELETED; a damaged database that was replaced counts as deleted.

/// Writes a value (null or empty name: the key's default value). The bytes are kept
/// exactly as given; REG_SZ data is UTF-16 with its terminating NUL, REG_DWORD 4 bytes.
/// A key opened without KEY_SET_VALUE refuses with ERROR_ACCESS_DENIED.
LSTATUS RegSetValueExW(HKEY key, const char16_t* name, DWORD type, const void* data, DWORD size);
/// Reads a value. With data null only type and size are reported; a buffer that is too
/// small gives ERROR_MORE_DATA and the needed size.
LSTATUS RegQueryValueExW(HKEY key, const char16_t* name, DWORD* type, void* data, DWORD* size);
/// Deletes a value; needs KEY_SET_VALUE.
LSTATUS RegDeleteValueW(HKEY key, const char16_t* name);
/// Deletes a key that has no sub-keys (ERROR_KEY_HAS_CHILDREN otherwise); an empty subKey
/// names key itself. Deleting needs a handle with write access; a root cannot be deleted.
LSTATUS RegDeleteKeyW(HKEY key, const char16_t* subKey);
/// Deletes a key with everything below it; a null or empty subKey empties key itself (its
/// values and sub-keys go, the key stays).
LSTATUS RegDeleteTreeW(HKEY key, const char16_t* subKey);
/// The name of the index-th sub-key in case-insensitive name order (ERROR_NO_MORE_ITEMS
/// past the end); needs KEY_ENUMERATE_SUB_KEYS.
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, WideString* name);
/// The name and type of the index-th value in the order they were first written
/// (ERROR_NO_MORE_ITEMS past the end); needs KEY_QUERY_VALUE.
LSTATUS RegEnumValueW(HKEY key, DWORD index, WideString* name, DWORD* type);

/// Runs work as one transaction: the registry calls it makes on the calling thread take
/// effect together when it returns ERROR_SUCCESS, and not at all when it returns anything
/// else or throws. A call that fails inside takes back only its own changes, and work
/// decides what that means. Other writers, threads and processes, wait until it ends, so
/// work should be short. Used inside work, it becomes part of the running transaction,
/// whose changes are taken back alone when it fails. Gives work's result, or the
/// registry's status when the transaction could not begin or be committed
/// (ERROR_WRITE_PROTECT on a read-only database).
LSTATUS RegRunTransaction(const std::function<LSTATUS()>& work);

/// A readable English text for a registry status code.
std::string RegistryStatusText(LSTATUS status);

/// Convenience for writers of REG_SZ values: the UTF-16 bytes of text with its NUL.
LSTATUS RegSetStringValue(HKEY key, const char16_t* name, WideStringView text);

/// The database file the next call of this thread uses (empty when no home folder is known).
std::string RegistryDatabasePath();

/// A damaged database that was moved aside and replaced by an empty one.
struct RegistryReplacement {
    std::string database; ///< the path the registry uses (now an empty database)
    std::string keptAs;   ///< where the damaged file was moved
    std::string reason;   ///< SQLite's description of the damage
};

/// The replacements this process made since the last call, oldest first; taking them
/// empties the list. A program tells its user with them where the damaged copy lies.
std::vector<RegistryReplacement> RegistryTakeReplacements();

/// Closes the calling thread's database connection; the next call opens it again. For
/// tests that change the file underneath. (A child process after fork() needs no call:
/// it leaves the parent's connection alone and opens its own.)
void RegistryCloseConnection();

/// Raised by Registry for a failed write or a value of another type than asked for;
/// the text names the value (and the key).
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The registry wrapper the program's settings store uses: a root, an access mode and at
/// most one open key at a time, with typed reads and writes that raise RegistryError.
class Registry {
public:
    explicit Registry(REGSAM access = KEY_ALL_ACCESS);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    void SetRootKey(HKEY root) { m_root = root; }
    HKEY RootKey() const { return m_root; }
    void SetAccess(REGSAM access) { m_access = access; }
    REGSAM Access() const { return m_access; }

    /// Opens path below the root with the current access, creating it (and any missing
    /// parent) when canCreate; false when that fails. Creating works under KEY_READ as
    /// well, the handle then being read-only. Closes a key opened before.
    bool OpenKey(const WideString& path, bool canCreate);
    /// The same, telling why it failed: the registry's status (ERROR_FILE_NOT_FOUND for a
    /// missing key that was not to be created, ERROR_WRITE_PROTECT for one that a read-only
    /// database cannot create).
    LSTATUS TryOpenKey(const WideString& path, bool canCreate);
    void CloseKey();
    /// Whether the open key has the value; false when no key is open or the key has been
    /// deleted since. A lookup that fails for another reason raises RegistryError naming
    /// the value.
    bool ValueExists(const WideString& name) const;

    /// Typed reads. A missing value, no open key or another stored type (REG_SZ for
    /// strings, a 4-byte REG_DWORD for integers and booleans) raise RegistryError naming
    /// the value and the key. A boolean is true for any value other than 0.
    WideString ReadString(const WideString& name) const;
    std::int32_t ReadInteger(const WideString& name) const;
    bool ReadBool(const WideString& name) const;
    /// Typed writes (booleans as 1 or 0); a failure raises RegistryError naming the value.
    void WriteString(const WideString& name, const WideString& value);
    void WriteInteger(const WideString& name, std::int32_t value);
    void WriteBool(const WideString& name, bool value);

private:
    std::string KeyDescription() const;
    std::vector<unsigned char> ReadTyped(const WideString& name, DWORD expected) const;

    HKEY m_root = HKEY_CURRENT_USER;
    REGSAM m_access;
    HKEY m_current = nullptr;
    WideString m_currentPath;
};
