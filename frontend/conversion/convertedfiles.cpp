// The converted-files record: one table, one committed row per video and preset.
#include "frontend/conversion/convertedfiles.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "platform/registry/registry.h"

namespace {

constexpr int BusyTimeoutMs = 5000;

const char* const Schema = "CREATE TABLE IF NOT EXISTS converted("
                           " video TEXT NOT NULL, preset TEXT NOT NULL, file TEXT NOT NULL,"
                           " PRIMARY KEY(video, preset))";

bool IsDamage(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

/// SQLite's own check of every page; damage shows as an error or as a report other than "ok".
int QuickCheck(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            rc = text && qstrcmp(text, "ok") == 0 ? SQLITE_OK : SQLITE_CORRUPT;
        }
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

QString AsidePath(const QString& path) {
    const QString base = path + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate); ++n) {
        candidate = base + QLatin1Char('-') + QString::number(n);
    }
    return candidate;
}

void BindText(sqlite3_stmt* statement, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(statement, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

TConvertedFiles::TConvertedFiles(const QString& path) : m_path(path) {
    // Anything else than damage (a folder that cannot be written, say) leaves the run
    // without a record rather than throw a sound one away.
    if (IsDamage(Open())) {
        StartFresh();
    }
}

TConvertedFiles::~TConvertedFiles() {
    Close();
}

QString TConvertedFiles::DefaultPath() {
    const QString registry = QString::fromStdString(RegistryDatabasePath());
    const QString folder = registry.isEmpty() ? QDir::homePath() : QFileInfo(registry).absolutePath();
    return folder + QStringLiteral("/converted-files.db");
}

QString TConvertedFiles::VideoIdOf(const QString& address) {
    // Addresses keep the form they were pasted in, escaped "?" and "=" included.
    static const QRegularExpression videoParameter(QStringLiteral("[?&]v=([^&#]+)"));
    const QString decoded = QUrl::fromPercentEncoding(address.toUtf8());
    const QRegularExpressionMatch match = videoParameter.match(decoded);
    return match.hasMatch() ? match.captured(1) : address;
}

int TConvertedFiles::Open() {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const QByteArray name = QFile::encodeName(m_path);
    int rc = sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        Close();
        return rc;
    }
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    // Every row is its own committed transaction in the write-ahead log: a killed program
    // keeps every row it had written.
    rc = sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        rc = QuickCheck(m_db);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(m_db, Schema, nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        Close();
    }
    return rc;
}

void TConvertedFiles::Close() {
    sqlite3_close(m_db);
    m_db = nullptr;
}

void TConvertedFiles::StartFresh() {
    Close();
    if (QFileInfo::exists(m_path)) {
        m_damagedCopy = AsidePath(m_path);
        if (!QFile::rename(m_path, m_damagedCopy)) {
            // Cannot be moved: it goes, rather than keep every later run from recording.
            QFile::remove(m_path);
            m_damagedCopy.clear();
        }
        // The log and index belong to the damaged file; replayed into the new one they
        // would damage it again.
        QFile::remove(m_path + QStringLiteral("-wal"));
        QFile::remove(m_path + QStringLiteral("-shm"));
        QFile::remove(m_path + QStringLiteral("-journal"));
    }
    // Should even the fresh file fail, this run has no record: nothing is skipped and
    // nothing remembered.
    Open();
}

QString TConvertedFiles::Lookup(const QString& videoId, const QString& preset) {
    if (!m_db) {
        return {};
    }
    sqlite3_stmt* statement = nullptr;
    QString file;
    int rc = sqlite3_prepare_v2(m_db, "SELECT file FROM converted WHERE video = ?1 AND preset = ?2", -1,
                                &statement, nullptr);
    if (rc == SQLITE_OK) {
        BindText(statement, 1, videoId);
        BindText(statement, 2, preset);
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            file = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
    }
    sqlite3_finalize(statement);
    if (IsDamage(rc)) {
        StartFresh();
        return {};
    }
    return file;
}

bool TConvertedFiles::Remember(const QString& videoId, const QString& preset, const QString& file) {
    if (!m_db) {
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    int rc =
        sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO converted(video, preset, file) VALUES(?1, ?2, ?3)",
                           -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        BindText(statement, 1, videoId);
        BindText(statement, 2, preset);
        BindText(statement, 3, file);
        rc = sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    if (IsDamage(rc)) {
        StartFresh();
        return false;
    }
    return rc == SQLITE_DONE;
}
