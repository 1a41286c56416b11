// Keys and values as rows of the registry database.
#include "platform/registry/keystore.h"

#include "platform/registry/statement.h"

namespace registry_internal {

// A nonzero databaseId that differs from the open file's id means the handle was made on a file
// since replaced, so it reads as deleted without touching the table; databaseId 0, which the roots
// carry, passes straight to the row check.
LSTATUS KeyStore::Check(const KeyReference& reference) {
    if (reference.databaseId != 0 && reference.databaseId != m_connection.DatabaseId())
        return ERROR_KEY_DELETED;
    Statement select(m_connection.Handle(), "SELECT 1 FROM keys WHERE id = ?1");
    select.Bind(1, reference.keyId);
    const int rc = select.Step();
    if (rc == SQLITE_ROW)
        return ERROR_SUCCESS;
    return rc == SQLITE_DONE ? ERROR_KEY_DELETED : Fail(rc);
}

LSTATUS KeyStore::FindChild(std::int64_t parent, const std::string& name, std::int64_t* id) {
    // Names compare case-insensitively for ASCII through the column's NOCASE collation, so
    // "Software" finds a key stored as "SOFTWARE".
    Statement select(m_connection.Handle(), "SELECT id FROM keys WHERE parent = ?1 AND name = ?2");
    select.Bind(1, parent);
    select.Bind(2, name);
    const int rc = select.Step();
    if (rc == SQLITE_ROW) {
        *id = select.ColumnInt(0);
        return ERROR_SUCCESS;
    }
    return rc == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : Fail(rc);
}

// Each found child's id replaces parent for the next step, so {"A","B"} returns B's id under A; an
// empty path returns parent itself, and the first missing name stops the walk with
// ERROR_FILE_NOT_FOUND.
LSTATUS KeyStore::Find(std::int64_t parent, const std::vector<std::string>& path, std::int64_t* id) {
    for (const std::string& name : path) {
        if (const LSTATUS status = FindChild(parent, name, &parent); status != ERROR_SUCCESS)
            return status;
    }
    *id = parent;
    return ERROR_SUCCESS;
}

// created ends up describing only the last name: an existing last key resets it to false, while a
// missing one and everything after it are inserted, setting it to true.
LSTATUS KeyStore::Create(std::int64_t parent, const std::vector<std::string>& path, bool mayCreate,
                         std::int64_t* id, bool* created) {
    *created = false;
    for (const std::string& name : path) {
        LSTATUS status = FindChild(parent, name, &parent);
        if (status == ERROR_FILE_NOT_FOUND) {
            // The first missing name fails the whole call when creation is not allowed, even if
            // earlier names were found.
            if (!mayCreate)
                return ERROR_ACCESS_DENIED;
            Statement insert(m_connection.Handle(), "INSERT INTO keys(parent, name) VALUES(?1, ?2)");
            insert.Bind(1, parent);
            insert.Bind(2, name);
            if (const int rc = insert.Step(); rc != SQLITE_DONE)
                return Fail(rc);
            // The new row's id becomes the parent of the next name, so a chain of missing keys is
            // built in one pass.
            parent = sqlite3_last_insert_rowid(m_connection.Handle());
            *created = true;
        } else if (status != ERROR_SUCCESS) {
            return status;
        } else {
            *created = false;
        }
    }
    *id = parent;
    return ERROR_SUCCESS;
}

LSTATUS KeyStore::HasChildren(std::int64_t id, bool* hasChildren) {
    // LIMIT 1 lets the answer come from the first child found instead of counting them all.
    Statement select(m_connection.Handle(), "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
    select.Bind(1, id);
    const int rc = select.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return Fail(rc);
    *hasChildren = rc == SQLITE_ROW;
    return ERROR_SUCCESS;
}

// Values are deleted before keys because both statements find the subtree by walking the keys
// table; deleting keys first would leave their values unreachable.
LSTATUS KeyStore::DeleteTree(std::int64_t id, bool includeSelf) {
    // UNION rather than UNION ALL: a damaged parent chain with a cycle still ends.
    static const char* const values = R"sql(
WITH RECURSIVE tree(id) AS (SELECT ?1 UNION SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id)
DELETE FROM vals WHERE key IN tree)sql";
    // parent <> 0 keeps the roots, so even with includeSelf true a root loses only its contents;
    // with includeSelf false, id <> ?1 keeps the starting key and deletes its descendants.
    static const char* const keys = R"sql(
WITH RECURSIVE tree(id) AS (SELECT ?1 UNION SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id)
DELETE FROM keys WHERE id IN tree AND (?2 OR id <> ?1) AND parent <> 0)sql";
    for (const char* sql : {values, keys}) {
        Statement remove(m_connection.Handle(), sql);
        remove.Bind(1, id);
        if (sql == keys)
            remove.Bind(2, std::int64_t{includeSelf});
        if (const int rc = remove.Step(); rc != SQLITE_DONE)
            return Fail(rc);
    }
    return ERROR_SUCCESS;
}

// The update leaves name and rowid alone, so a later "VALUE" over "Value" keeps "Value" and
// EnumValue still returns it at the same index.
LSTATUS KeyStore::SetValue(std::int64_t key, const std::string& name, DWORD type, const void* data,
                           DWORD size) {
    // An update keeps the value's first spelling and its place in the enumeration order.
    Statement upsert(m_connection.Handle(), R"sql(
INSERT INTO vals(key, name, type, data) VALUES(?1, ?2, ?3, ?4)
ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data)sql");
    upsert.Bind(1, key);
    upsert.Bind(2, name);
    upsert.Bind(3, std::int64_t{type});
    upsert.BindBlob(4, data, size);
    const int rc = upsert.Step();
    return rc == SQLITE_DONE ? ERROR_SUCCESS : Fail(rc);
}

LSTATUS KeyStore::QueryValue(std::int64_t key, const std::string& name, DWORD* type,
                             std::vector<unsigned char>* data) {
    Statement select(m_connection.Handle(), "SELECT type, data FROM vals WHERE key = ?1 AND name = ?2");
    select.Bind(1, key);
    select.Bind(2, name);
    const int rc = select.Step();
    if (rc == SQLITE_DONE)
        return ERROR_FILE_NOT_FOUND;
    if (rc != SQLITE_ROW)
        return Fail(rc);
    *type = static_cast<DWORD>(select.ColumnInt(0));
    *data = select.ColumnBlob(1);
    return ERROR_SUCCESS;
}

LSTATUS KeyStore::DeleteValue(std::int64_t key, const std::string& name) {
    Statement remove(m_connection.Handle(), "DELETE FROM vals WHERE key = ?1 AND name = ?2");
    remove.Bind(1, key);
    remove.Bind(2, name);
    if (const int rc = remove.Step(); rc != SQLITE_DONE)
        return Fail(rc);
    // A DELETE that matched no row still returns SQLITE_DONE, so the change count tells a missing
    // value apart.
    return sqlite3_changes(m_connection.Handle()) > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// The index becomes OFFSET over names sorted by their collation, so each call runs a fresh query,
// and an index past the last child gives ERROR_NO_MORE_ITEMS.
LSTATUS KeyStore::EnumKey(std::int64_t key, DWORD index, std::string* name) {
    Statement select(m_connection.Handle(),
                     "SELECT name FROM keys WHERE parent = ?1 ORDER BY name, id LIMIT 1 OFFSET ?2");
    select.Bind(1, key);
    select.Bind(2, std::int64_t{index});
    const int rc = select.Step();
    if (rc == SQLITE_DONE)
        return ERROR_NO_MORE_ITEMS;
    if (rc != SQLITE_ROW)
        return Fail(rc);
    *name = select.ColumnText(0);
    return ERROR_SUCCESS;
}

LSTATUS KeyStore::EnumValue(std::int64_t key, DWORD index, std::string* name, DWORD* type) {
    // Values are listed in rowid order; an insert or delete between calls shifts later indexes.
    Statement select(m_connection.Handle(),
                     "SELECT name, type FROM vals WHERE key = ?1 ORDER BY rowid LIMIT 1 OFFSET ?2");
    select.Bind(1, key);
    select.Bind(2, std::int64_t{index});
    const int rc = select.Step();
    if (rc == SQLITE_DONE)
        return ERROR_NO_MORE_ITEMS;
    if (rc != SQLITE_ROW)
        return Fail(rc);
    *name = select.ColumnText(0);
    *type = static_cast<DWORD>(select.ColumnInt(1));
    return ERROR_SUCCESS;
}

} // namespace registry_internal
