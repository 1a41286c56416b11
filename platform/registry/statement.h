// One prepared SQLite statement with its bindings; errors are kept and reported by Step().
#pragma once

#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

namespace registry_internal {

class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Bind(int index, std::int64_t value);
    void Bind(int index, std::string_view text);
    void BindBlob(int index, const void* data, std::size_t size);

    /// SQLITE_ROW, SQLITE_DONE or the first error of preparing, binding or stepping.
    int Step();
    /// Resets the statement so that it runs again with new bindings.
    void Reset();

    std::int64_t ColumnInt(int column) const;
    std::string ColumnText(int column) const;
    std::vector<unsigned char> ColumnBlob(int column) const;

private:
    void Note(int rc);

    sqlite3_stmt* m_stmt = nullptr;
    int m_error = SQLITE_OK;
};

} // namespace registry_internal
