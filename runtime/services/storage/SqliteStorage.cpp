#include "runtime/services/storage/SqliteStorage.h"

#include <sqlite3.h>

#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/PlatformFiles.h"
#include "runtime/services/storage/SqlStatement.h"

namespace nimbo {

SqliteStorage::SqliteStorage(const std::string& path) : path_(path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
        Log::print(Log::Error, "sqlite3_open fail,dbName:%s", path.c_str());
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    execSql("CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY, value TEXT);");
}

SqliteStorage::~SqliteStorage() {
    if (db_) sqlite3_close(db_);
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
    runWithValues("DELETE FROM data WHERE key = ?1", &key, nullptr);
}

void SqliteStorage::clear() { execSql("DELETE FROM data"); }

std::string SqliteStorage::getItemKeyList() {
    if (!db_) return {};
    // The file's size in KiB, rounded down; 2 when the file cannot be examined.
    int64_t currentSize = PlatformFiles::isFile(path_) ? PlatformFiles::fileSize(path_) / 1024 : 2;

    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    writer.StartObject();
    writer.Key("limitSize");
    writer.Int(kLimitSize);
    writer.Key("currentSize");
    writer.Int64(currentSize);
    writer.Key("keys");
    writer.StartArray();
    SqlStatement stmt(db_, "SELECT key FROM data");
    while (stmt.step() == SQLITE_ROW) {
        std::string key = stmt.columnText(0);
        writer.String(key.data(), static_cast<rapidjson::SizeType>(key.size()));
    }
    writer.EndArray();
    writer.EndObject();
    return std::string(out.GetString(), out.GetSize());
}

}  // namespace nimbo
