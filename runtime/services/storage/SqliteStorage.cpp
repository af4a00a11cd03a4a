#include "runtime/services/storage/SqliteStorage.h"

#include <sqlite3.h>

#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/PlatformFiles.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/services/storage/SqlStatement.h"

namespace nimbo {

SqliteStorage::SqliteStorage(const std::string& path) : path_(path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
        Log::print(Log::Error, "sqlite3_open fail,dbName:%s", path.c_str());
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // A write-ahead log commits without waiting for the disk (a game saving every frame
    // must not stall on it); a crash loses at most the last commits, never the database.
    execSql("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    execSql("CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY, value TEXT);");
}

SqliteStorage::~SqliteStorage() {
    commit();
    if (db_) sqlite3_close(db_);
}

void SqliteStorage::beginWrite() {
    if (!db_ || !sqlite3_get_autocommit(db_)) return;
    // Without a main queue no turn ever ends: each write commits by itself.
    if (!AsyncTaskManager::exists() || !execSql("BEGIN")) return;
    std::weak_ptr<SqliteStorage*> self = self_;
    AsyncTaskManager::runOnMainThread([self] {
        if (auto store = self.lock()) (*store)->commit();
    });
}

void SqliteStorage::commit() {
    if (!db_ || sqlite3_get_autocommit(db_)) return;
    // A failed commit (a full disk) loses the turn's writes, as SQLite rolls them back.
    if (!execSql("COMMIT") && !sqlite3_get_autocommit(db_)) execSql("ROLLBACK");
}

void SqliteStorage::logFailure(int code, const char* statement) {
    Log::print(Log::Error, "SqliteStorage::execSql fail,errCode:%d, errMsg:%s, sql:%s", code, sqlite3_errmsg(db_),
               statement);
}

bool SqliteStorage::execSql(const std::string& statement) {
    if (!db_) return false;
    char* message = nullptr;
    int rc = sqlite3_exec(db_, statement.c_str(), nullptr, nullptr, &message);
    if (message) {
        Log::print(Log::Error, "SqliteStorage::execSql fail,errCode:%d, errMsg:%s, sql:%s", rc, message,
                   statement.c_str());
        sqlite3_free(message);
    }
    return rc == SQLITE_OK;
}

bool SqliteStorage::runWithValues(const char* statement, const std::string* first, const std::string* second) {
    if (!db_) return false;
    SqlStatement stmt(db_, statement);
    if (!stmt.prepared()) {
        logFailure(stmt.prepareCode(), statement);
        return false;
    }
    if (first) stmt.bindText(1, *first);
    if (second) stmt.bindText(2, *second);
    int rc;
    while ((rc = stmt.step()) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        logFailure(rc, statement);
        return false;
    }
    return true;
}

void SqliteStorage::setItem(const std::string& key, const std::string& value) {
    beginWrite();
    runWithValues("INSERT OR REPLACE INTO data VALUES(?1, ?2)", &key, &value);
}

std::string SqliteStorage::getItem(const std::string& key, bool& missing) {
    missing = true;
    if (!db_) return {};
    SqlStatement stmt(db_, "SELECT value FROM data WHERE key = ?1");
    stmt.bindText(1, key);
    if (stmt.step() != SQLITE_ROW) return {};
    missing = false;
    return stmt.columnText(0);
}

void SqliteStorage::removeItem(const std::string& key) {
    beginWrite();
    runWithValues("DELETE FROM data WHERE key = ?1", &key, nullptr);
}

void SqliteStorage::clear() {
    beginWrite();
    execSql("DELETE FROM data");
}

std::size_t SqliteStorage::usedBytes() {
    if (!db_) return 0;
    SqlStatement stmt(db_, "SELECT COALESCE(SUM(LENGTH(CAST(key AS BLOB)) + LENGTH(CAST(value AS BLOB))), 0) FROM data");
    if (stmt.step() != SQLITE_ROW) return 0;
    return static_cast<std::size_t>(stmt.columnInt64(0));
}

std::vector<std::string> SqliteStorage::keys() {
    std::vector<std::string> list;
    if (!db_) return list;
    SqlStatement stmt(db_, "SELECT key FROM data");
    while (stmt.step() == SQLITE_ROW) list.push_back(stmt.columnText(0));
    return list;
}

std::string SqliteStorage::getItemKeyList() {
    if (!db_) return {};
    commit();  // the file's size counts this turn's writes
    execSql("PRAGMA wal_checkpoint(TRUNCATE);");  // and what the log still holds
    // The file's size in KiB, rounded down; 2 when the file cannot be examined.
    int64_t currentSize = PlatformFiles::isFile(path_) ? PlatformFiles::fileSize(path_) / 1024 : 2;
    return keyListJson(currentSize, keys());
}

}  // namespace nimbo
