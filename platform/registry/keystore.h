// Keys and values as rows of the registry database, used inside one transaction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry/database.h"
#include "platform/registry/keyhandles.h"

namespace registry_internal {

class KeyStore {
public:
    KeyStore(Connection& connection, bool writing) : m_connection(connection), m_writing(writing) {}

    /// ERROR_KEY_DELETED when the key of reference is gone or belongs to a replaced file.
    LSTATUS Check(const KeyReference& reference);
    /// Follows path (UTF-8 names) from parent; ERROR_FILE_NOT_FOUND when a step is missing.
    LSTATUS Find(std::int64_t parent, const std::vector<std::string>& path, std::int64_t* id);
    /// Follows path from parent, creating the missing steps when allowed (else
    /// ERROR_ACCESS_DENIED); created tells whether the last step is new.
    LSTATUS Create(std::int64_t parent, const std::vector<std::string>& path, bool mayCreate,
                   std::int64_t* id, bool* created);
    LSTATUS HasChildren(std::int64_t id, bool* hasChildren);
    /// Removes the values of id and everything below it, and the key id itself when includeSelf.
    LSTATUS DeleteTree(std::int64_t id, bool includeSelf);

    LSTATUS SetValue(std::int64_t key, const std::string& name, DWORD type, const void* data, DWORD size);
    LSTATUS QueryValue(std::int64_t key, const std::string& name, DWORD* type,
                       std::vector<unsigned char>* data);
    LSTATUS DeleteValue(std::int64_t key, const std::string& name);
    LSTATUS EnumKey(std::int64_t key, DWORD index, std::string* name);
    LSTATUS EnumValue(std::int64_t key, DWORD index, std::string* name, DWORD* type);

private:
    LSTATUS Fail(int rc) { return m_connection.Fail(rc, m_writing); }
    LSTATUS FindChild(std::int64_t parent, const std::string& name, std::int64_t* id);

    Connection& m_connection;
    bool m_writing;
};

} // namespace registry_internal
