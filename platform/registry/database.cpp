// The calling thread's connection to the registry database: opening, schema, transactions
// and the replacement of a damaged file.
#include "platform/registry/database.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/registry/statement.h"

namespace registry_internal {
namespace {

constexpr int BusyTimeoutMs = 5000;
// The database id of the empty registry that stands in for a file that cannot be made; the
// same at every call, so that handles stay valid (file databases never get it).
constexpr std::int64_t AbsentRegistryId = 1;

const char* const SchemaSql = R"sql(
CREATE TABLE IF NOT EXISTS meta(name TEXT PRIMARY KEY, value);
CREATE TABLE IF NOT EXISTS keys(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER NOT NULL,
    name TEXT NOT NULL COLLATE NOCASE,
    UNIQUE(parent, name));
CREATE TABLE IF NOT EXISTS vals(
    key INTEGER NOT NULL,
    name TEXT NOT NULL COLLATE NOCASE,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    UNIQUE(key, name));
INSERT OR IGNORE INTO meta(name, value) VALUES('format', 1);
INSERT OR IGNORE INTO keys(id, parent, name) VALUES(1, 0, 'HKEY_CLASSES_ROOT');
INSERT OR IGNORE INTO keys(id, parent, name) VALUES(2, 0, 'HKEY_CURRENT_USER');
)sql";

thread_local std::unique_ptr<Connection> t_connection;

// The caller's transaction (RegRunTransaction) the thread is in; every call joins it.
struct CallerTransaction {
    LSTATUS broken = ERROR_SUCCESS; // set when SQLite undid the whole transaction
};
thread_local CallerTransaction* t_callerTransaction = nullptr;

// Connections inherited through fork() belong to the parent: closing them in the child
// could disturb the parent's locks, so they are set aside untouched.
void Abandon(std::unique_ptr<Connection> connection) {
    static std::mutex mutex;
    static auto* abandoned = new std::vector<Connection*>;
    std::lock_guard lock(mutex);
    abandoned->push_back(connection.release());
}

bool IsDamage(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string ParentDirectory(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void EnsureParentDirectory(const std::string& path) {
    const std::string dir = ParentDirectory(path);
    for (std::size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos == dir.size() || dir[pos] == '/')
            ::mkdir(dir.substr(0, pos).c_str(), 0700); // existing folders are fine
    }
}

bool FileIdentity(const std::string& path, dev_t* device, ino_t* inode) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    *device = info.st_dev;
    *inode = info.st_ino;
    return true;
}

std::int64_t RandomDatabaseId() {
    std::random_device device;
    std::uint64_t id =
        (std::uint64_t{device()} << 32) ^ device() ^ static_cast<std::uint64_t>(std::time(nullptr));
    id &= 0x7FFFFFFFFFFFFFFFull;
    return id <= AbsentRegistryId ? AbsentRegistryId + 1 : static_cast<std::int64_t>(id);
}

// Runs PRAGMA quick_check; a verdict other than "ok" counts as damage.
int QuickCheck(sqlite3* db, std::string* reason) {
    Statement check(db, "PRAGMA quick_check(1)");
    const int rc = check.Step();
    if (rc == SQLITE_ROW) {
        const std::string verdict = check.ColumnText(0);
        if (verdict == "ok")
            return SQLITE_OK;
        *reason = "integrity check failed: " + verdict.substr(0, verdict.find('\n'));
        return SQLITE_CORRUPT;
    }
    *reason = sqlite3_errstr(rc);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool IsBusy(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Repeats step while it meets a busy database, up to the busy time-out. Some steps (switching
// the journal mode, a first read while another connection sets the file up) report
// SQLITE_BUSY at once instead of waiting in the busy handler.
template <typename Step> int RetryWhileBusy(Step step) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(BusyTimeoutMs);
    for (;;) {
        const int rc = step();
        if (!IsBusy(rc) || std::chrono::steady_clock::now() >= deadline)
            return rc;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

int Execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// SQLITE_NOTFOUND stands for a file whose schema is not (completely) there yet.
constexpr int NotSetUp = SQLITE_NOTFOUND;

// Reads the database id of a file that is set up, without writing anything.
int ReadDatabaseId(sqlite3* db, std::int64_t* databaseId, std::string* reason) {
    Statement select(db, "SELECT value FROM meta WHERE name = 'database_id'");
    const int rc = select.Step();
    if (rc == SQLITE_ROW) {
        *databaseId = select.ColumnInt(0);
        return SQLITE_OK;
    }
    if (rc == SQLITE_DONE || (rc & 0xFF) == SQLITE_ERROR) // no row, or no meta table yet
        return NotSetUp;
    *reason = sqlite3_errstr(rc);
    return rc;
}

bool InWalMode(sqlite3* db) {
    Statement mode(db, "PRAGMA journal_mode");
    return mode.Step() == SQLITE_ROW && mode.ColumnText(0) == "wal";
}

// Holds an exclusive lock on the database's folder, which threads and processes take before
// they set up a new file or move a damaged one aside.
class FolderLock {
public:
    explicit FolderLock(const std::string& path)
        : m_fd(::open(ParentDirectory(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~FolderLock() {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd;
};

// Switches a file that is not set up yet to WAL mode and writes its schema. Several
// connections may find the same new file at once; they take turns through the folder lock,
// and a later one finds the work done.
int SetUpFile(sqlite3* db, const std::string& path, std::int64_t* databaseId, std::string* reason) {
    const FolderLock lock(path);
    int rc = RetryWhileBusy([&] { return ReadDatabaseId(db, databaseId, reason); });
    if (rc == SQLITE_OK && InWalMode(db))
        return SQLITE_OK;
    if (rc != SQLITE_OK && rc != NotSetUp)
        return rc;
    // Stays in the file's previous mode where WAL is impossible; still correct, only
    // readers and the writer then wait for each other.
    rc = RetryWhileBusy([&] {
        Statement wal(db, "PRAGMA journal_mode=WAL");
        const int step = wal.Step();
        return step == SQLITE_ROW ? SQLITE_OK : step;
    });
    if (rc != SQLITE_OK) {
        *reason = sqlite3_errstr(rc);
        return rc;
    }
    rc = RetryWhileBusy([&] { return Execute(db, "BEGIN IMMEDIATE"); });
    if (rc == SQLITE_OK)
        rc = Execute(db, SchemaSql);
    if (rc == SQLITE_OK) {
        Statement insert(db, "INSERT OR IGNORE INTO meta(name, value) VALUES('database_id', ?1)");
        insert.Bind(1, RandomDatabaseId());
        if (const int step = insert.Step(); step != SQLITE_DONE)
            rc = step;
    }
    if (rc == SQLITE_OK) {
        rc = ReadDatabaseId(db, databaseId, reason);
        if (rc == NotSetUp)
            rc = SQLITE_CORRUPT;
    }
    if (rc == SQLITE_OK)
        rc = Execute(db, "COMMIT");
    if (rc != SQLITE_OK) {
        *reason = sqlite3_errstr(rc);
        Execute(db, "ROLLBACK");
    }
    return rc;
}

// Settings and integrity check of a newly opened connection, then its database id. A file
// that is set up is only read, so that many connections can start at once and a read-only
// file can be opened; only a new file is set up, and only by a connection that may write.
int PrepareConnection(sqlite3* db, const std::string& path, bool readOnly, std::int64_t* databaseId,
                      std::string* reason) {
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    // FULL makes a committed write survive a power failure, not only a crash.
    if (const int rc = Execute(db, "PRAGMA synchronous=FULL"); rc != SQLITE_OK) {
        *reason = sqlite3_errstr(rc);
        return rc;
    }
    if (const int rc = RetryWhileBusy([&] { return QuickCheck(db, reason); }); rc != SQLITE_OK)
        return rc;
    const int rc = RetryWhileBusy([&] { return ReadDatabaseId(db, databaseId, reason); });
    if (rc == SQLITE_OK && (readOnly || InWalMode(db)))
        return SQLITE_OK;
    if (rc != SQLITE_OK && rc != NotSetUp)
        return rc;
    if (readOnly) {
        *reason = "the registry tables are missing and the file is read-only";
        return SQLITE_READONLY;
    }
    return SetUpFile(db, path, databaseId, reason);
}

// Whether a read-only connection may treat the file as immutable: only when there is no
// write-ahead log whose content it would miss.
bool HasNoLog(const std::string& path) {
    struct stat info {};
    return ::stat((path + "-wal").c_str(), &info) != 0 || info.st_size == 0;
}

// "file:" URI of path, for the query parameters of a read-only open.
std::string FileUri(const std::string& path, const char* query) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xF];
        }
    }
    return uri + '?' + query;
}

bool IsReadOnlyFailure(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

// Whether the file at path is (still) damaged; a missing file is not.
bool StillDamaged(const std::string& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    std::string reason;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, BusyTimeoutMs);
        rc = QuickCheck(db, &reason);
    }
    sqlite3_close(db);
    return IsDamage(rc);
}

std::string AsidePath(const std::string& path) {
    char stamp[32] = "unknown";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".damaged-" + stamp;
    std::string candidate = base;
    for (int n = 2; ::access(candidate.c_str(), F_OK) == 0; ++n)
        candidate = base + "-" + std::to_string(n);
    return candidate;
}

std::mutex replacementsLock;
std::vector<RegistryReplacement>& Replacements() {
    static auto* replacements = new std::vector<RegistryReplacement>;
    return *replacements;
}

// Moves a damaged database (with its journal files) aside so that an empty one can take
// its place. Threads and processes take turns through a lock on the folder, and the file
// is checked again first: another one may have replaced it already.
bool ReplaceDamagedFile(const std::string& path, const std::string& reason) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const FolderLock folderLock(path);
    bool replaced = true;
    if (StillDamaged(path)) {
        const std::string aside = AsidePath(path);
        if (std::rename(path.c_str(), aside.c_str()) == 0) {
            // The old write-ahead log belongs to the damaged file; left behind it would be
            // replayed into the new one.
            std::rename((path + "-wal").c_str(), (aside + "-wal").c_str());
            std::rename((path + "-journal").c_str(), (aside + "-journal").c_str());
            ::unlink((path + "-shm").c_str());
            std::fprintf(stderr,
                         "Registry: the database \"%s\" is damaged (%s); it was moved to \"%s\" and "
                         "replaced by an empty registry.\n",
                         path.c_str(), reason.c_str(), aside.c_str());
            std::lock_guard replacementsGuard(replacementsLock);
            Replacements().push_back({path, aside, reason});
        } else {
            std::fprintf(stderr,
                         "Registry: the database \"%s\" is damaged (%s) and could not be moved to \"%s\": "
                         "%s.\n",
                         path.c_str(), reason.c_str(), aside.c_str(), std::strerror(errno));
            replaced = false;
        }
    }
    return replaced;
}

} // namespace

std::vector<RegistryReplacement> TakeReplacements() {
    std::lock_guard lock(replacementsLock);
    return std::exchange(Replacements(), {});
}

std::string ResolveDatabasePath() {
    if (const char* explicitPath = std::getenv("VARNELO_REGISTRY"); explicitPath && *explicitPath)
        return explicitPath;
    // Relative XDG paths are invalid and ignored.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return std::string(config) + "/varnelo/registry.db";
    std::string home;
    if (const char* env = std::getenv("HOME"); env && *env) {
        home = env;
    } else {
        passwd entry{};
        passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    if (home.empty())
        return {};
    return home + "/.config/varnelo/registry.db";
}

Connection::Connection(sqlite3* db, std::string path)
    : m_db(db), m_path(std::move(path)), m_pid(::getpid()) {}

// Closing a connection whose file was moved or replaced is safe: SQLite notices that the
// name now leads elsewhere and leaves the log files under that name alone.
Connection::~Connection() {
    sqlite3_close(m_db);
}

bool Connection::StillSameFile() const {
    dev_t device;
    ino_t inode;
    return FileIdentity(m_path, &device, &inode) && device == m_device && inode == m_inode;
}

namespace {

// Opens path read-only, as immutable when asked; SQLite's result, db set in any case.
int OpenReadOnly(const std::string& path, bool immutable, sqlite3** db) {
    if (immutable)
        return sqlite3_open_v2(FileUri(path, "immutable=1").c_str(), db,
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    return sqlite3_open_v2(path.c_str(), db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
}

} // namespace

// A registry whose file does not exist and cannot be made (its folder is read-only) is
// an empty one that cannot be written: every key is missing. The file is looked for again
// at the next call.
Connection* Connection::OpenAbsentRegistry(const std::string& path, LSTATUS* status) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK)
        rc = Execute(db, SchemaSql);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        *status = ERROR_CANTREAD;
        return nullptr;
    }
    auto* connection = new Connection(db, path);
    connection->m_databaseId = AbsentRegistryId;
    connection->m_readOnly = true;
    return connection;
}

Connection* Connection::Open(const std::string& path, LSTATUS* status) {
    EnsureParentDirectory(path);
    for (int attempt = 0;; ++attempt) {
        sqlite3* db = nullptr;
        std::int64_t databaseId = 0;
        std::string reason;
        // SQLite falls back to reading by itself when the file is write-protected (also on a
        // read-only mount); the folder may still forbid the files beside it that writing needs.
        int rc = sqlite3_open_v2(path.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        bool readOnly = rc == SQLITE_OK && sqlite3_db_readonly(db, "main") == 1;
        if (rc == SQLITE_OK && !readOnly)
            rc = PrepareConnection(db, path, false, &databaseId, &reason);
        if (readOnly || IsReadOnlyFailure(rc)) {
            // A reader of a file in WAL mode needs the shared-memory file beside it; where that
            // cannot be made, a file without a pending log is read as it stands.
            sqlite3_close(db);
            readOnly = true;
            rc = OpenReadOnly(path, false, &db);
            if (rc == SQLITE_OK)
                rc = PrepareConnection(db, path, true, &databaseId, &reason);
            if (IsReadOnlyFailure(rc) && HasNoLog(path)) {
                sqlite3_close(db);
                rc = OpenReadOnly(path, true, &db);
                if (rc == SQLITE_OK)
                    rc = PrepareConnection(db, path, true, &databaseId, &reason);
            }
        }
        if (rc == SQLITE_OK) {
            std::unique_ptr<Connection> connection(new Connection(db, path));
            connection->m_databaseId = databaseId;
            connection->m_readOnly = readOnly;
            FileIdentity(path, &connection->m_device, &connection->m_inode);
            return connection.release();
        }
        sqlite3_close(db);
        if (IsReadOnlyFailure(rc) && ::access(path.c_str(), F_OK) != 0 && errno == ENOENT)
            return OpenAbsentRegistry(path, status);
        if (!IsDamage(rc)) {
            *status = ERROR_CANTREAD;
            return nullptr;
        }
        // Moving a damaged file aside needs a folder that can be written.
        if (readOnly || attempt > 0 || !ReplaceDamagedFile(path, reason)) {
            *status = ERROR_BADDB;
            return nullptr;
        }
    }
}

Connection* Connection::ForThisThread(LSTATUS* status) {
    // Inside a caller's transaction every call stays on the connection that began it.
    if (t_callerTransaction)
        return t_connection.get();
    const std::string path = ResolveDatabasePath();
    if (path.empty()) {
        *status = ERROR_CANTREAD;
        return nullptr;
    }
    if (t_connection) {
        if (t_connection->m_pid != ::getpid())
            Abandon(std::move(t_connection));
        else if (t_connection->m_path != path || !t_connection->StillSameFile())
            t_connection.reset();
    }
    if (!t_connection)
        t_connection.reset(Open(path, status));
    return t_connection.get();
}

void Connection::CloseForThisThread() {
    if (t_callerTransaction)
        return; // its connection is needed until it ends
    if (t_connection && t_connection->m_pid != ::getpid())
        Abandon(std::move(t_connection));
    t_connection.reset();
}

LSTATUS Connection::Fail(int rc, bool writing) {
    if (IsDamage(rc)) {
        m_damage = rc;
        return ERROR_BADDB;
    }
    return writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
}

namespace {

// The calling thread's connection for a transaction. A writer on a read-only connection
// opens it again first: the file may have become writable since.
Connection* ConnectionFor(bool writing, LSTATUS* status) {
    Connection* connection = Connection::ForThisThread(status);
    if (connection && writing && connection->ReadOnly()) {
        Connection::CloseForThisThread();
        connection = Connection::ForThisThread(status);
        if (connection && connection->ReadOnly()) {
            *status = ERROR_WRITE_PROTECT;
            return nullptr;
        }
    }
    if (!connection && writing && *status == ERROR_CANTREAD)
        *status = ERROR_CANTWRITE;
    return connection;
}

// Ends a transaction: a damaged file found meanwhile is moved aside (when it can be
// written) and reported as such.
LSTATUS AfterTransaction(Connection& connection, LSTATUS status) {
    if (connection.Damage() == SQLITE_OK)
        return status;
    const std::string path = connection.Path();
    const std::string reason = sqlite3_errstr(connection.Damage());
    const bool readOnly = connection.ReadOnly();
    Connection::CloseForThisThread();
    if (!readOnly)
        ReplaceDamagedFile(path, reason);
    return ERROR_BADDB;
}

// One call inside a caller's transaction: a savepoint, so that a failed call takes back only
// its own changes.
LSTATUS RunInCallerTransaction(bool writing, const std::function<LSTATUS(Connection&)>& work) {
    if (t_callerTransaction->broken != ERROR_SUCCESS)
        return t_callerTransaction->broken;
    Connection& connection = *t_connection;
    sqlite3* db = connection.Handle();
    if (const int rc = Execute(db, "SAVEPOINT registry_call"); rc != SQLITE_OK)
        return connection.Fail(rc, writing);
    const LSTATUS status = work(connection);
    if (status != ERROR_SUCCESS)
        Execute(db, "ROLLBACK TO registry_call");
    Execute(db, "RELEASE registry_call");
    // Some failures (a full disk, an I/O error) make SQLite undo the whole transaction.
    if (sqlite3_get_autocommit(db)) {
        t_callerTransaction->broken = status != ERROR_SUCCESS ? status : ERROR_CANTWRITE;
        return t_callerTransaction->broken;
    }
    return status;
}

} // namespace

LSTATUS RunTransaction(bool writing, const std::function<LSTATUS(Connection&)>& work) {
    if (t_callerTransaction)
        return RunInCallerTransaction(writing, work);
    LSTATUS status = ERROR_SUCCESS;
    Connection* connection = ConnectionFor(writing, &status);
    if (!connection)
        return status;
    sqlite3* db = connection->m_db;
    connection->m_damage = SQLITE_OK;
    int rc = Execute(db, writing ? "BEGIN IMMEDIATE" : "BEGIN");
    if (rc != SQLITE_OK) {
        status = connection->Fail(rc, writing);
    } else {
        status = work(*connection);
        if (status == ERROR_SUCCESS) {
            rc = Execute(db, "COMMIT");
            if (rc != SQLITE_OK)
                status = connection->Fail(rc, writing);
        }
        if (status != ERROR_SUCCESS && !sqlite3_get_autocommit(db))
            Execute(db, "ROLLBACK");
    }
    return AfterTransaction(*connection, status);
}

LSTATUS RunCallerTransaction(const std::function<LSTATUS()>& work) {
    if (t_callerTransaction) {
        // Inside another one: a savepoint of it, like a single call.
        LSTATUS status = ERROR_SUCCESS;
        const LSTATUS ran = RunInCallerTransaction(true, [&](Connection&) {
            try {
                status = work();
            } catch (...) {
                Execute(t_connection->Handle(), "ROLLBACK TO registry_call");
                Execute(t_connection->Handle(), "RELEASE registry_call");
                throw;
            }
            return status;
        });
        return status != ERROR_SUCCESS ? status : ran;
    }
    LSTATUS status = ERROR_SUCCESS;
    Connection* connection = ConnectionFor(true, &status);
    if (!connection)
        return status;
    sqlite3* db = connection->m_db;
    connection->m_damage = SQLITE_OK;
    if (const int rc = Execute(db, "BEGIN IMMEDIATE"); rc != SQLITE_OK)
        return AfterTransaction(*connection, connection->Fail(rc, true));
    CallerTransaction transaction;
    t_callerTransaction = &transaction;
    try {
        status = work();
    } catch (...) {
        t_callerTransaction = nullptr;
        if (!sqlite3_get_autocommit(db))
            Execute(db, "ROLLBACK");
        throw;
    }
    t_callerTransaction = nullptr;
    if (transaction.broken != ERROR_SUCCESS)
        status = transaction.broken;
    if (status == ERROR_SUCCESS) {
        if (const int rc = Execute(db, "COMMIT"); rc != SQLITE_OK)
            status = connection->Fail(rc, true);
    }
    if (status != ERROR_SUCCESS && !sqlite3_get_autocommit(db))
        Execute(db, "ROLLBACK");
    return AfterTransaction(*connection, status);
}

} // namespace registry_internal
