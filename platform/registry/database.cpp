// The calling thread's connection to the registry database: opening, schema, transactions
// and the replacement of a damaged file.
#include "platform/registry/database.h"

#include <cerrno>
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
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/registry/statement.h"

namespace registry_internal {
namespace {

constexpr int BusyTimeoutMs = 5000;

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
    return id == 0 ? 1 : static_cast<std::int64_t>(id);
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

// Settings, integrity check and schema of a newly opened connection.
int PrepareConnection(sqlite3* db, std::int64_t* databaseId, std::string* reason) {
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    {
        // Stays in the file's previous mode where WAL is impossible; still correct, only
        // readers and the writer then wait for each other.
        Statement wal(db, "PRAGMA journal_mode=WAL");
        const int rc = wal.Step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            *reason = sqlite3_errstr(rc);
            return rc;
        }
    }
    // FULL makes a committed write survive a power failure, not only a crash.
    if (const int rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        rc != SQLITE_OK) {
        *reason = sqlite3_errstr(rc);
        return rc;
    }
    if (const int rc = QuickCheck(db, reason); rc != SQLITE_OK)
        return rc;

    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, SchemaSql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        Statement insert(db, "INSERT OR IGNORE INTO meta(name, value) VALUES('database_id', ?1)");
        insert.Bind(1, RandomDatabaseId());
        if (const int step = insert.Step(); step != SQLITE_DONE)
            rc = step;
    }
    if (rc == SQLITE_OK) {
        Statement select(db, "SELECT value FROM meta WHERE name = 'database_id'");
        const int step = select.Step();
        if (step == SQLITE_ROW)
            *databaseId = select.ColumnInt(0);
        else
            rc = step == SQLITE_DONE ? SQLITE_CORRUPT : step;
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        *reason = sqlite3_errstr(rc);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return rc;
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
    const int dirFd = ::open(ParentDirectory(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0)
        ::flock(dirFd, LOCK_EX);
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
    if (dirFd >= 0)
        ::close(dirFd); // releases the lock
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

Connection* Connection::Open(const std::string& path, LSTATUS* status) {
    EnsureParentDirectory(path);
    for (int attempt = 0;; ++attempt) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        std::int64_t databaseId = 0;
        std::string reason;
        if (rc == SQLITE_OK)
            rc = PrepareConnection(db, &databaseId, &reason);
        if (rc == SQLITE_OK) {
            std::unique_ptr<Connection> connection(new Connection(db, path));
            connection->m_databaseId = databaseId;
            FileIdentity(path, &connection->m_device, &connection->m_inode);
            return connection.release();
        }
        sqlite3_close(db);
        if (!IsDamage(rc)) {
            *status = ERROR_CANTREAD;
            return nullptr;
        }
        if (attempt > 0 || !ReplaceDamagedFile(path, reason)) {
            *status = ERROR_BADDB;
            return nullptr;
        }
    }
}

Connection* Connection::ForThisThread(LSTATUS* status) {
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

LSTATUS RunTransaction(bool writing, const std::function<LSTATUS(Connection&)>& work) {
    LSTATUS status = ERROR_SUCCESS;
    Connection* connection = Connection::ForThisThread(&status);
    if (!connection)
        return writing && status == ERROR_CANTREAD ? ERROR_CANTWRITE : status;
    sqlite3* db = connection->m_db;
    connection->m_damage = SQLITE_OK;
    int rc = sqlite3_exec(db, writing ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        status = connection->Fail(rc, writing);
    } else {
        status = work(*connection);
        if (status == ERROR_SUCCESS) {
            rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                status = connection->Fail(rc, writing);
        }
        if (status != ERROR_SUCCESS && !sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (connection->m_damage != SQLITE_OK) {
        const std::string path = connection->m_path;
        const std::string reason = sqlite3_errstr(connection->m_damage);
        Connection::CloseForThisThread();
        ReplaceDamagedFile(path, reason);
        status = ERROR_BADDB;
    }
    return status;
}

} // namespace registry_internal
