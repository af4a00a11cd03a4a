/*
 * Wraps SQLite prepared statements and keeps one cache of them per connection. A SqlStatement
 * built with a cache takes its handle out of the map, and its destructor gives it back, reset,
 * under the same text. One built without a cache prepares its own handle and finalizes it. The
 * bind, step and column calls do nothing, or return SQLITE_MISUSE, SQLITE_NULL, 0 or empty, when
 * nothing was prepared.
 */
#include "runtime/services/storage/SqlStatement.h"

#include <sqlite3.h>

namespace nimbo {

sqlite3_stmt* SqlStatementCache::take(sqlite3* db, std::string_view sql, int& code) {
    code = SQLITE_OK;
    auto it = statements_.find(std::string(sql));
    if (it != statements_.end()) {
        sqlite3_stmt* stmt = it->second;
        // Erasing on take means two live statements never share one handle: a second take of the
        // same text while the first is out prepares a fresh one.
        statements_.erase(it);
        return stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    code = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                              nullptr);
    if (code != SQLITE_OK && stmt) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    if (code == SQLITE_OK && !stmt) code = SQLITE_MISUSE;
    return stmt;
}

void SqlStatementCache::give(std::string sql, sqlite3_stmt* stmt) {
    // Resetting and clearing the bindings lets the next taker start at the first row with all
    // parameters NULL.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // The texts a store's writes make are few; a page that makes many (a record of every
    // new shape) starts the cache over now and then.
    constexpr size_t kMostKept = 64;
    if (statements_.size() >= kMostKept) clear();
    auto [it, added] = statements_.emplace(std::move(sql), stmt);
    // When two handles for one text were out at once, the one given back second finds the first
    // already cached and is finalized instead.
    if (!added) sqlite3_finalize(stmt);
}

void SqlStatementCache::clear() {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    statements_.clear();
}

SqlStatement::SqlStatement(sqlite3* db, std::string_view sql, SqlStatementCache* cache) {
    if (!db) {
        prepareCode_ = SQLITE_MISUSE;
        return;
    }
    if (cache) {
        stmt_ = cache->take(db, sql, prepareCode_);
        // On failure cache_ stays null and stmt_ is null, so the destructor does nothing.
        if (stmt_) {
            cache_ = cache;
            // The text is copied, because the view need not outlive the constructor and the
            // destructor needs it as the cache key.
            sql_ = sql;
        }
        return;
    }
    prepareCode_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (prepareCode_ != SQLITE_OK && stmt_) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
    // An empty or comment-only text prepares to no statement at all.
    if (prepareCode_ == SQLITE_OK && !stmt_) prepareCode_ = SQLITE_MISUSE;
}

SqlStatement::~SqlStatement() {
    if (!stmt_) return;
    if (cache_)
        cache_->give(std::move(sql_), stmt_);
    else
        sqlite3_finalize(stmt_);
}

void SqlStatement::bindText(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end right after the call.
    if (stmt_) sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void SqlStatement::bindDouble(int index, double value) {
    if (stmt_) sqlite3_bind_double(stmt_, index, value);
}

void SqlStatement::bindInt64(int index, int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
}

void SqlStatement::bindNull(int index) {
    if (stmt_) sqlite3_bind_null(stmt_, index);
}

int SqlStatement::step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }

bool SqlStatement::run() {
    int rc;
    while ((rc = step()) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE;
}

int SqlStatement::columnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

int SqlStatement::columnType(int column) const { return stmt_ ? sqlite3_column_type(stmt_, column) : SQLITE_NULL; }

std::string SqlStatement::columnName(int column) const {
    const char* name = stmt_ ? sqlite3_column_name(stmt_, column) : nullptr;
    return name ? std::string(name) : std::string();
}

std::string SqlStatement::columnText(int column) const {
    if (!stmt_) return {};
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    // The length is read after the text, so it counts the converted form, and embedded NUL bytes
    // are kept.
    int length = sqlite3_column_bytes(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length)) : std::string();
}

int64_t SqlStatement::columnInt64(int column) const { return stmt_ ? sqlite3_column_int64(stmt_, column) : 0; }

std::string quoteSqlIdentifier(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    for (char c : name) {
        // Example: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace nimbo
