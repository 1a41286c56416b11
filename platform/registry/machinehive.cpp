// The machine hive below each user's HKEY_CLASSES_ROOT.
#include "platform/registry/machinehive.h"

#include <dlfcn.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::int64_t MachineClassesRootId = 1; // the root's row in every registry database

// A file: URI for path; immutable, because the hive changes only while software is installed
// and users may have no right to create the journal files a WAL database otherwise needs.
std::string ImmutableUri(const std::string& path) {
    // Percent-encodes the three characters that would end the path part of the URI or start an
    // escape, so "/a?b.db" becomes "file:/a%3Fb.db?immutable=1". Every other byte passes
    // unchanged, including the bytes of UTF-8 names.
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static const char digits[] = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(c);
            uri += '%';
            // The high nibble comes first and then the low one, so '%' (0x25) becomes "%25".
            uri += digits[byte >> 4];
            uri += digits[byte & 15];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// Splits a '\'-separated key path into UTF-8 names, skipping empty steps as the registry does.
std::vector<std::string> KeyNames(const char16_t* subKey) {
    std::vector<std::string> names;
    if (!subKey)
        return names;
    const WideStringView text(subKey);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(u'\\', start);
        if (end == WideStringView::npos)
            end = text.size();
        if (end > start)
            names.push_back(WideToUtf8(text.substr(start, end - start)));
        start = end + 1;
    }
    return names;
}

class ReadOnlyDatabase {
public:
    explicit ReadOnlyDatabase(const std::string& path) {
        // sqlite3_open_v2 can hand back a connection even when it fails, so that connection is
        // closed here. A null m_db then makes every Query report false, and the destructor's
        // sqlite3_close on null does nothing.
        if (sqlite3_open_v2(ImmutableUri(path).c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                            nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~ReadOnlyDatabase() { sqlite3_close(m_db); }
    ReadOnlyDatabase(const ReadOnlyDatabase&) = delete;
    ReadOnlyDatabase& operator=(const ReadOnlyDatabase&) = delete;

    // The value of the key at names below the root; false when any part of it is missing or
    // the file cannot be read as a registry.
    bool Query(const std::vector<std::string>& names, const std::string& valueName, DWORD* type,
               std::vector<unsigned char>* data) {
        if (!m_db)
            return false;
        // The walk starts at the root's row, so an empty names list reads a value of
        // HKEY_CLASSES_ROOT itself. Each step replaces key with the child's id, and the first
        // missing step ends the lookup.
        std::int64_t key = MachineClassesRootId;
        for (const std::string& name : names) {
            if (!Child(key, name, &key))
                return false;
        }
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(m_db, "SELECT type, data FROM vals WHERE key = ?1 AND name = ?2", -1, &select,
                               nullptr) != SQLITE_OK)
            return false;
        sqlite3_bind_int64(select, 1, key);
        // SQLITE_TRANSIENT makes SQLite copy the name before the statement runs.
        sqlite3_bind_text(select, 2, valueName.c_str(), static_cast<int>(valueName.size()), SQLITE_TRANSIENT);
        const bool found = sqlite3_step(select) == SQLITE_ROW;
        if (found) {
            *type = static_cast<DWORD>(sqlite3_column_int64(select, 0));
            // The blob is fetched before its size, in the order SQLite asks for. An empty value
            // gives a null pointer and zero bytes, so data ends up empty.
            const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(select, 1));
            data->assign(bytes, bytes + sqlite3_column_bytes(select, 1));
        }
        sqlite3_finalize(select);
        return found;
    }

private:
    bool Child(std::int64_t parent, const std::string& name, std::int64_t* id) {
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(m_db, "SELECT id FROM keys WHERE parent = ?1 AND name = ?2", -1, &select,
                               nullptr) != SQLITE_OK)
            return false;
        sqlite3_bind_int64(select, 1, parent);
        sqlite3_bind_text(select, 2, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        const bool found = sqlite3_step(select) == SQLITE_ROW;
        if (found)
            *id = sqlite3_column_int64(select, 0);
        sqlite3_finalize(select);
        return found;
    }

    sqlite3* m_db = nullptr;
};

LSTATUS QueryUserValue(const char16_t* subKey, const char16_t* name, DWORD* type,
                       std::vector<unsigned char>* data) {
    HKEY key = nullptr;
    // A missing key and a missing value both give ERROR_FILE_NOT_FOUND. That is the one status
    // that sends the caller on to the machine hive.
    LSTATUS status = RegOpenKeyExW(HKEY_CLASSES_ROOT, subKey, KEY_READ, &key);
    if (status != ERROR_SUCCESS)
        return status;
    DWORD size = 0;
    // The first call has null data and only learns the size. The second resize trims to what was
    // actually written. A value that grew in between comes back as ERROR_MORE_DATA and is not
    // retried.
    status = RegQueryValueExW(key, name, type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        data->resize(size);
        status = RegQueryValueExW(key, name, type, data->data(), &size);
        data->resize(size);
    }
    RegCloseKey(key);
    return status;
}

} // namespace

std::string RegistryMachineHivePath() {
    // A set, non-empty variable wins; an empty one counts as unset.
    if (const char* set = std::getenv("VARNELO_MACHINE_REGISTRY"); set && *set)
        return set;
    Dl_info info{};
    // dladdr on this function's own address names the file it was loaded from, so the hive sits
    // beside that library. For /x/lib/libreg.so the result is /x/lib/machine-registry.db, and a
    // file name without a slash gives ./machine-registry.db.
    if (dladdr(reinterpret_cast<const void*>(&RegistryMachineHivePath), &info) == 0 || !info.dli_fname)
        return {};
    std::string folder = info.dli_fname;
    const std::size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
    return folder + "/machine-registry.db";
}

LSTATUS RegQueryClassesRootValue(const char16_t* subKey, const char16_t* name, DWORD* type,
                                 std::vector<unsigned char>* data) {
    if (!type || !data)
        return ERROR_INVALID_PARAMETER;
    const LSTATUS status = QueryUserValue(subKey, name, type, data);
    // Success and every error other than not-found end here. A user's value, even an empty one,
    // therefore hides the machine's.
    if (status != ERROR_FILE_NOT_FOUND)
        return status;
    const std::string machine = RegistryMachineHivePath();
    // The user's own database may be the machine hive itself (while registering into it).
    if (machine.empty() || machine == RegistryDatabasePath())
        return status;
    ReadOnlyDatabase hive(machine);
    // A null name becomes the empty name, the default value. Every failure inside the hive, an
    // unreadable file included, is reported as ERROR_FILE_NOT_FOUND.
    return hive.Query(KeyNames(subKey), name ? WideToUtf8(WideStringView(name)) : std::string(), type, data)
               ? ERROR_SUCCESS
               : ERROR_FILE_NOT_FOUND;
}
