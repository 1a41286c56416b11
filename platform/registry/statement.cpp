// One prepared SQLite statement with its bindings.
#include "platform/registry/statement.h"

namespace registry_internal {

// A length of -1 makes SQLite read the statement text up to its terminating NUL.
Statement::Statement(sqlite3* db, const char* sql) {
    Note(sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr));
    // Text that holds only whitespace or comments prepares with SQLITE_OK but no statement object.
    // Recording SQLITE_MISUSE makes Step() report it instead of stepping a null handle.
    if (m_error == SQLITE_OK && !m_stmt)
        m_error = SQLITE_MISUSE; // an empty statement text
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

// Only the first failure is kept. A later bind or step error never hides the one that caused it.
void Statement::Note(int rc) {
    if (rc != SQLITE_OK && m_error == SQLITE_OK)
        m_error = rc;
}

void Statement::Bind(int index, std::int64_t value) {
    if (m_stmt)
        Note(sqlite3_bind_int64(m_stmt, index, value));
}

void Statement::Bind(int index, std::string_view text) {
    if (m_stmt)
        Note(sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Statement::BindBlob(int index, const void* data, std::size_t size) {
    // A null pointer would bind SQL NULL; an empty value is a zero-length blob.
    static const unsigned char empty = 0;
    if (m_stmt)
        Note(sqlite3_bind_blob64(m_stmt, index, size ? data : &empty, size, SQLITE_TRANSIENT));
}

int Statement::Step() {
    // Any recorded error, from preparing or binding, is returned before sqlite3_step runs. This
    // includes the case of a null m_stmt.
    if (m_error != SQLITE_OK)
        return m_error;
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        m_error = rc;
    return rc;
}

void Statement::Reset() {
    if (m_stmt) {
        // m_error is left as it is, so once an error was noted, Step keeps returning it after a
        // Reset too.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

std::int64_t Statement::ColumnInt(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

std::string Statement::ColumnText(int column) const {
    const auto* text = sqlite3_column_text(m_stmt, column);
    // The size is asked for after the text, so it counts the bytes of the converted text. A NULL
    // column gives a null pointer and thus an empty string.
    const int size = sqlite3_column_bytes(m_stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
}

std::vector<unsigned char> Statement::ColumnBlob(int column) const {
    const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return data ? std::vector<unsigned char>(data, data + size) : std::vector<unsigned char>();
}

} // namespace registry_internal
