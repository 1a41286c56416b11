// The calling thread's connection to the registry database: opening, schema, transactions
// and the replacement of a damaged file.
//
// Schema (format 1):
//   meta(name TEXT PRIMARY KEY, value)            -- "format" = 1, "database_id" = random
//   keys(id INTEGER PRIMARY KEY AUTOINCREMENT,    -- ids are never reused, so a stale handle
//        parent INTEGER NOT NULL,                 --   cannot reach a later key; 0 for a root
//        name TEXT NOT NULL COLLATE NOCASE,       -- case kept, ASCII case-insensitive
//        UNIQUE(parent, name))                    -- roots: 1 HKEY_CLASSES_ROOT, 2 HKEY_CURRENT_USER
//   vals(key INTEGER NOT NULL, name TEXT NOT NULL COLLATE NOCASE,
//        type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, name))
//
// SQLite connections are not shared between threads: each thread opens its own, in WAL
// mode with a busy timeout, and every write runs in its own BEGIN IMMEDIATE transaction.
// A file that is already set up is only read when a connection opens, so a read-only file
// can be read; a new file is set up by one connection at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/registry/registry.h"

namespace registry_internal {

inline constexpr std::int64_t ClassesRootId = 1;
inline constexpr std::int64_t CurrentUserId = 2;

class Connection {
public:
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// The calling thread's connection to the current database path, opened (and a
    /// damaged file replaced) when needed; null with status set when that fails.
    static Connection* ForThisThread(LSTATUS* status);
    /// Closes the calling thread's connection.
    static void CloseForThisThread();

    sqlite3* Handle() const { return m_db; }
    /// A random number chosen when the database file was created; handles carry it so
    /// that a replaced file is noticed.
    std::int64_t DatabaseId() const { return m_databaseId; }

    /// True when the file can only be read (write-protected, on a read-only mount, or in a
    /// folder where the files beside it that writing needs cannot be made).
    bool ReadOnly() const { return m_readOnly; }
    const std::string& Path() const { return m_path; }
    /// The damage a failed statement of the running transaction met, SQLITE_OK if none.
    int Damage() const { return m_damage; }

    /// Maps a failed SQLite result to a status; damage is remembered so that the
    /// transaction replaces the file when it ends.
    LSTATUS Fail(int rc, bool writing);

private:
    Connection(sqlite3* db, std::string path);
    static Connection* Open(const std::string& path, LSTATUS* status);
    static Connection* OpenAbsentRegistry(const std::string& path, LSTATUS* status);
    bool StillSameFile() const;

    friend LSTATUS RunTransaction(bool writing, const std::function<LSTATUS(Connection&)>& work);
    friend LSTATUS RunCallerTransaction(const std::function<LSTATUS()>& work);

    sqlite3* m_db;
    std::string m_path;
    pid_t m_pid;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::int64_t m_databaseId = 0;
    bool m_readOnly = false;
    int m_damage = SQLITE_OK;
};

/// Runs work in one transaction on the calling thread's connection: BEGIN IMMEDIATE for a
/// write, so that concurrent writers wait for each other instead of failing; committed
/// when work returns ERROR_SUCCESS, rolled back otherwise. Inside a caller's transaction
/// it is a savepoint of that one instead. A write on a read-only file gives
/// ERROR_WRITE_PROTECT.
LSTATUS RunTransaction(bool writing, const std::function<LSTATUS(Connection&)>& work);

/// The replacements of damaged files made since the last call (RegistryTakeReplacements).
std::vector<RegistryReplacement> TakeReplacements();

/// RegRunTransaction: one write transaction around work, which the registry calls of this
/// thread join until it returns.
LSTATUS RunCallerTransaction(const std::function<LSTATUS()>& work);

/// $VARNELO_REGISTRY, else $XDG_CONFIG_HOME/varnelo/registry.db, else
/// $HOME/.config/varnelo/registry.db; empty when none of them is known.
std::string ResolveDatabasePath();

} // namespace registry_internal
