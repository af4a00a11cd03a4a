#pragma once
// One prepared SQLite statement, finalised when it goes out of scope. Values always travel
// as bound parameters and names as quoted identifiers, so no stored text can change what a
// statement does.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace nimbo {

// The prepared statements of one connection, kept by their text for the next time the same
// text runs (SQLite prepares them again itself after a change of the schema). Cleared
// (finalized) before the connection closes.
class SqlStatementCache {
public:
    SqlStatementCache() = default;
    ~SqlStatementCache() { clear(); }
    SqlStatementCache(const SqlStatementCache&) = delete;
    SqlStatementCache& operator=(const SqlStatementCache&) = delete;

    // The statement for the text, taken out of the cache or prepared; none when preparing
    // failed (its result code in `code`).
    sqlite3_stmt* take(sqlite3* db, std::string_view sql, int& code);
    // Puts a statement taken back, reset.
    void give(std::string sql, sqlite3_stmt* stmt);
    void clear();

private:
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

class SqlStatement {
public:
    // Prepares the statement (or takes it from the cache, and gives it back when done);
    // without a connection nothing is prepared.
    SqlStatement(sqlite3* db, std::string_view sql, SqlStatementCache* cache = nullptr);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // Whether preparing succeeded.
    bool prepared() const { return stmt_ != nullptr; }
    // The result code of preparing (SQLITE_MISUSE without a connection).
    int prepareCode() const { return prepareCode_; }

    // Parameters count from 1.
    void bindText(int index, std::string_view text);
    void bindDouble(int index, double value);
    void bindInt64(int index, int64_t value);
    void bindNull(int index);

    // One step: SQLITE_ROW, SQLITE_DONE or an error code (SQLITE_MISUSE when not prepared).
    int step();
    // Runs to the end, skipping rows; true when the statement finished without an error.
    bool run();

    int columnCount() const;
    // The SQLite type of a column of the current row (SQLITE_INTEGER ... SQLITE_NULL).
    int columnType(int column) const;
    std::string columnName(int column) const;
    // A column's value as text (empty for NULL).
    std::string columnText(int column) const;
    int64_t columnInt64(int column) const;

    sqlite3_stmt* handle() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int prepareCode_ = 0;
    SqlStatementCache* cache_ = nullptr;
    std::string sql_;  // the text, for the cache
};

// The name as an SQL identifier: between double quotes, each double quote doubled.
std::string quoteSqlIdentifier(std::string_view name);

}  // namespace nimbo
