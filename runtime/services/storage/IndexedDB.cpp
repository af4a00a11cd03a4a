#include "runtime/services/storage/IndexedDB.h"

#include <sqlite3.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>

#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "runtime/core/foundation/PlatformFiles.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/storage/IndexedDBRequest.h"
#include "runtime/services/storage/SqlStatement.h"

namespace nimbo {

namespace {

// Every open connection with the database object that uses it (none after a failed open or
// once that object is gone). Main thread only.
std::unordered_map<sqlite3*, IndexedDBDatabase*>& connections() {
    static std::unordered_map<sqlite3*, IndexedDBDatabase*> map;
    return map;
}

bool isWritable(const NativeValue& value) {
    return value.tag == NativeValue::Number || value.tag == NativeValue::Bool || value.tag == NativeValue::String;
}

bool isWritable(const IndexedDBField& field) {
    return isWritable(field.value);
}

// What starts the blob of a structured value's encoded text, and tells it from the 8 bytes
// of a NaN.
constexpr std::string_view kClonePrefix = "clone:";

// How values are kept in a store's columns (which carry no declared type, so SQLite keeps
// each value's own type): numbers as reals, booleans as the integers 1 and 0, strings as
// text, NaN, which SQLite cannot hold as a real, as a blob of the double's 8 bytes, and a
// structured value as a blob of "clone:" and its encoded text. A property that a record
// does not have is NULL in its row. Earlier versions wrote the same, except that their NaN
// became NULL and they left structured values out.
void bindValue(SqlStatement& stmt, int index, const NativeValue& value, bool clone = false) {
    switch (value.tag) {
        case NativeValue::Number:
            if (std::isnan(value.payload.number)) {
                double nan = value.payload.number;
                if (stmt.handle())
                    sqlite3_bind_blob(stmt.handle(), index, &nan, sizeof nan, SQLITE_TRANSIENT);
            } else {
                stmt.bindDouble(index, value.payload.number);
            }
            break;
        case NativeValue::Bool: stmt.bindInt64(index, value.payload.boolean ? 1 : 0); break;
        case NativeValue::String: {
            std::string_view text(value.payload.string ? value.payload.string : "", value.length);
            if (!clone) {
                stmt.bindText(index, text);
                break;
            }
            std::string blob = std::string(kClonePrefix) + std::string(text);
            if (stmt.handle())
                sqlite3_bind_blob64(stmt.handle(), index, blob.data(), blob.size(), SQLITE_TRANSIENT);
            break;
        }
        default: stmt.bindNull(index); break;
    }
}

void bindField(SqlStatement& stmt, int index, const IndexedDBField& field) {
    bindValue(stmt, index, field.value, field.clone);
}

// "SELECT <columns or *> FROM <table> [WHERE <condition>]".
std::string selectSql(const std::string& columns, const std::string& table, const std::string& condition) {
    std::string sql = "SELECT " + (columns.empty() ? std::string("*") : columns) + " FROM " + table;
    if (!condition.empty()) sql += " WHERE " + condition;
    return sql;
}

// A number as JSON: a finite one in the shortest text that reads back as the same double,
// with ".0" after a whole number as SQLite writes its reals ("1.0", "0.30000000000000004",
// "9007199254740991.0", "1e+21"); NaN and the infinities, which JSON cannot spell, as
// {"number":"NaN"} (or "Infinity", "-Infinity"), which the page's script turns back into
// the number.
void writeNumber(rapidjson::Writer<rapidjson::StringBuffer>& writer, double d) {
    if (std::isfinite(d)) {
        char text[40];
        char* end = std::to_chars(text, text + sizeof text - 2, d).ptr;
        if (std::string_view(text, end - text).find_first_of(".e") == std::string_view::npos) {
            *end++ = '.';
            *end++ = '0';
        }
        writer.RawValue(text, static_cast<size_t>(end - text), rapidjson::kNumberType);
        return;
    }
    writer.StartObject();
    writer.Key("number");
    writer.String(std::isnan(d) ? "NaN" : d > 0 ? "Infinity" : "-Infinity");
    writer.EndObject();
}

// The current row as a JSON object, columns in result order. A NULL column is a property
// the record did not have, and is left out.
std::string rowJson(const SqlStatement& stmt) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    writer.StartObject();
    for (int i = 0, n = stmt.columnCount(); i < n; ++i) {
        int type = stmt.columnType(i);
        if (type == SQLITE_NULL) continue;
        std::string name = stmt.columnName(i);
        writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
        switch (type) {
            case SQLITE_INTEGER: writer.Bool(stmt.columnInt64(i) != 0); break;
            case SQLITE_FLOAT:
                writeNumber(writer, sqlite3_column_double(stmt.handle(), i));
                break;
            case SQLITE_BLOB: {
                const char* bytes = static_cast<const char*>(sqlite3_column_blob(stmt.handle(), i));
                std::string_view blob(bytes ? bytes : "",
                                      static_cast<size_t>(sqlite3_column_bytes(stmt.handle(), i)));
                if (blob.substr(0, kClonePrefix.size()) == kClonePrefix) {
                    // The encoded text goes as a JSON string: whatever the file holds, the
                    // row stays JSON.
                    blob.remove_prefix(kClonePrefix.size());
                    writer.StartObject();
                    writer.Key("clone");
                    writer.String(blob.data(), static_cast<rapidjson::SizeType>(blob.size()));
                    writer.EndObject();
                } else if (blob.size() == sizeof(double)) {
                    double d;
                    std::memcpy(&d, blob.data(), sizeof d);
                    writeNumber(writer, d);
                } else {
                    writer.String(blob.data(), static_cast<rapidjson::SizeType>(blob.size()));
                }
                break;
            }
            default: {
                std::string text = stmt.columnText(i);
                writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
                break;
            }
        }
    }
    writer.EndObject();
    return std::string(out.GetString(), out.GetSize());
}

bool parseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    out = std::strtod(begin, &end);
    return end == begin + text.size() && errno == 0 && std::isfinite(out);
}

bool exec(sqlite3* handle, const std::string& sql) {
    if (!handle || sql.empty()) return false;
    SqlStatement stmt(handle, sql);
    return stmt.run();
}

// The writes made during one turn of the main queue share one transaction: the first write
// begins it and posts its commit, which runs before the results of that turn are
// delivered. A statement on another connection commits it first, so connections never
// wait on each other's locks. When the commit fails (or SQLite rolled the transaction back
// itself, after a full disk or an I/O error), the writes of the turn are lost, and their
// requests are told so through `failed`. Main thread only.
struct WriteBatch {
    sqlite3* handle = nullptr;
    std::shared_ptr<bool> failed;
    unsigned serial = 0;
};

WriteBatch& writeBatch() {
    static WriteBatch batch;
    return batch;
}

void commitBatch() {
    WriteBatch& batch = writeBatch();
    if (!batch.handle) return;
    sqlite3* handle = batch.handle;
    batch.handle = nullptr;
    bool ok = !sqlite3_get_autocommit(handle) && exec(handle, "COMMIT");
    if (!ok) {
        if (!sqlite3_get_autocommit(handle)) exec(handle, "ROLLBACK");
        *batch.failed = true;
    }
    batch.failed.reset();
}

// Before a statement on `handle` (none: before anything that is no statement).
void settleBatch(sqlite3* handle) {
    if (writeBatch().handle && writeBatch().handle != handle) commitBatch();
}

// Joins (or begins) the turn's transaction on `handle`; the flag that tells whether it
// failed, or none when the write runs on its own.
std::shared_ptr<bool> beginWrite(sqlite3* handle) {
    if (!handle) return nullptr;
    WriteBatch& batch = writeBatch();
    if (batch.handle == handle) {
        if (!sqlite3_get_autocommit(handle)) return batch.failed;
        commitBatch();  // rolled back under us: reported as failed
    }
    settleBatch(handle);
    // Without a main queue no turn ever ends: each write commits by itself.
    if (!AsyncTaskManager::exists() || !exec(handle, "BEGIN")) return nullptr;
    batch.handle = handle;
    batch.failed = std::make_shared<bool>(false);
    unsigned serial = ++batch.serial;
    AsyncTaskManager::runOnMainThread([serial] {
        if (writeBatch().serial == serial) commitBatch();
    });
    return batch.failed;
}

// The columns of a table; empty when there is no such table.
std::set<std::string> columnsOf(sqlite3* handle, const std::string& table) {
    std::set<std::string> columns;
    SqlStatement info(handle, "SELECT name FROM pragma_table_info(?1)");
    info.bindText(1, table);
    while (info.step() == SQLITE_ROW) columns.insert(info.columnText(0));
    return columns;
}

// Whether the store exists without that column: such a key path names nothing, and
// matches no row.
bool lacksColumn(sqlite3* handle, const std::string& store, const std::string& column) {
    std::set<std::string> columns = columnsOf(handle, store);
    return !columns.empty() && columns.count(column) == 0;
}

// Versions are whole numbers from 1 to 2^53 - 1, kept in the file's two 32-bit header
// numbers: the low half in user_version and the high half in application_id.
constexpr uint64_t kMaxVersion = (1ull << 53) - 1;

bool readVersion(sqlite3* handle, uint64_t& version) {
    int64_t halves[2] = {0, 0};
    const char* pragmas[2] = {"PRAGMA user_version;", "PRAGMA application_id;"};
    for (int i = 0; i < 2; ++i) {
        SqlStatement read(handle, pragmas[i]);
        int step = read.step();
        if (step != SQLITE_ROW && step != SQLITE_DONE) return false;
        if (step == SQLITE_ROW) halves[i] = read.columnInt64(0);
    }
    version = static_cast<uint32_t>(halves[0]) | (static_cast<uint64_t>(static_cast<uint32_t>(halves[1])) << 32);
    return true;
}

void writeVersion(sqlite3* handle, uint64_t version) {
    exec(handle, "PRAGMA user_version = " + std::to_string(static_cast<int32_t>(static_cast<uint32_t>(version))));
    exec(handle, "PRAGMA application_id = " + std::to_string(static_cast<int32_t>(version >> 32)));
}

}  // namespace

// ---- IndexedDB ----

bool IndexedDB::isValidName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

std::string IndexedDB::databaseDirectory() {
    const std::string& work = FileUtils::shared().getWorkDirectory();
    return work.empty() ? std::string() : work + "databases/";
}

void IndexedDB::open(const std::string& name, uint64_t version, ScriptObject* callbacks) {
    if (!callbacks) return;
    std::string folder = databaseDirectory();
    if (folder.empty() || !isValidName(name) || version > kMaxVersion) {
        IndexedDBRequest::postOpen(callbacks, nullptr, false);
        return;
    }
    settleBatch(nullptr);
    FileUtils& files = FileUtils::shared();
    if (!files.isDirectoryExist(folder)) files.createDirectory(folder);

    sqlite3* handle = nullptr;
    int rc = sqlite3_open((folder + name).c_str(), &handle);
    // A failed open still hands back a handle; it stays registered until closeAll frees it.
    if (handle) connections()[handle] = nullptr;
    if (rc != SQLITE_OK) {
        IndexedDBRequest::postOpen(callbacks, nullptr, false);
        return;
    }
    // Names in double quotes are names only: a missing column is an error, never the text.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);

    // A file that is not a database fails here, not on some later call.
    uint64_t stored = 0;
    if (!readVersion(handle, stored)) {
        IndexedDBRequest::postOpen(callbacks, nullptr, false);
        return;
    }
    bool upgrade = stored < version;
    if (upgrade) writeVersion(handle, version);

    ObjectRef<IndexedDBDatabase> database = ObjectRef<IndexedDBDatabase>::adopt(new IndexedDBDatabase(handle));
    IndexedDBRequest::postOpen(callbacks, database.get(), upgrade);
}

void IndexedDB::deleteDatabase(const std::string& name) {
    std::string folder = databaseDirectory();
    if (folder.empty() || !isValidName(name)) return;
    settleBatch(nullptr);
    std::string path = folder + name;
    if (PlatformFiles::isFile(path)) PlatformFiles::removeFile(path);
}

int IndexedDB::compare(const std::string& first, const std::string& second) {
    size_t common = std::min(first.size(), second.size());
    int c = std::memcmp(first.data(), second.data(), common);
    if (c != 0) return c < 0 ? -1 : 1;
    if (first.size() == second.size()) return 0;
    return first.size() < second.size() ? -1 : 1;
}

void IndexedDB::closeAll() {
    commitBatch();
    auto& map = connections();
    for (auto& [handle, database] : map) {
        if (database) database->handle_ = nullptr;
        sqlite3_close(handle);
    }
    map.clear();
}

size_t IndexedDB::openConnectionCount() { return connections().size(); }

// ---- IndexedDBDatabase ----

IndexedDBDatabase::IndexedDBDatabase(sqlite3* handle) : handle_(handle) {
    if (handle_) connections()[handle_] = this;
}

// The connection stays open (and registered) until close or closeAll.
IndexedDBDatabase::~IndexedDBDatabase() {
    if (!handle_) return;
    auto it = connections().find(handle_);
    if (it != connections().end() && it->second == this) it->second = nullptr;
}

void IndexedDBDatabase::createScriptObject(JSContextRef ctx) { createBinding(ctx, scriptClass(), this); }

void IndexedDBDatabase::createObjectStore(const std::string& store, const std::vector<std::string>& keyPaths) {
    if (store.empty()) return;
    beginWrite(handle_);
    std::string key = keyPaths.empty() || keyPaths.front().empty() ? std::string("id") : keyPaths.front();
    exec(handle_, "CREATE TABLE " + quoteSqlIdentifier(store) + " (" + quoteSqlIdentifier(key) + " PRIMARY KEY)");
}

void IndexedDBDatabase::deleteObjectStore(const std::string& store) {
    if (store.empty()) return;
    beginWrite(handle_);
    exec(handle_, "DROP TABLE " + quoteSqlIdentifier(store));
}

int IndexedDBDatabase::close() {
    if (!handle_) return SQLITE_MISUSE;
    if (writeBatch().handle == handle_) commitBatch();
    connections().erase(handle_);
    int rc = sqlite3_close(handle_);
    handle_ = nullptr;
    return rc;
}

bool IndexedDBDatabase::hasObjectStore(const std::string& store) {
    if (store.empty() || !handle_) return false;
    settleBatch(handle_);
    SqlStatement stmt(handle_, selectSql("name", "sqlite_master", "type = 'table' AND name = ?1"));
    stmt.bindText(1, store);
    return stmt.step() == SQLITE_ROW;
}

std::string IndexedDBDatabase::getKeyPath(const std::string& store) {
    std::string key = "id";
    if (!handle_) return key;
    settleBatch(handle_);
    SqlStatement stmt(handle_, "SELECT name, pk FROM pragma_table_info(?1)");
    stmt.bindText(1, store);
    while (stmt.step() == SQLITE_ROW)
        if (stmt.columnInt64(1) != 0) key = stmt.columnText(0);
    return key;
}

void IndexedDBDatabase::createIndex(const std::string& store, const std::string& index, const std::string& keyPath,
                                   bool unique) {
    if (store.empty()) return;
    beginWrite(handle_);
    // The indexed property becomes a column now, as it would with the first record that
    // has it, so the index covers it from the start.
    if (handle_ && lacksColumn(handle_, store, keyPath))
        exec(handle_, "ALTER TABLE " + quoteSqlIdentifier(store) + " ADD " + quoteSqlIdentifier(keyPath));
    exec(handle_, std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + quoteSqlIdentifier(index) + " ON " +
                      quoteSqlIdentifier(store) + " (" + quoteSqlIdentifier(keyPath) + ")");
}

void IndexedDBDatabase::deleteIndex(const std::string& store, const std::string& index) {
    if (store.empty()) return;
    beginWrite(handle_);
    exec(handle_, "DROP INDEX " + quoteSqlIdentifier(index));
}

void IndexedDBDatabase::addMissingColumns(const std::string& store, const IndexedDBRecord& record) {
    std::set<std::string> columns = columnsOf(handle_, store);
    if (columns.empty()) return;  // no such store: the write that follows fails
    for (const IndexedDBField& field : record) {
        if (!isWritable(field) || !columns.insert(field.name).second) continue;
        exec(handle_, "ALTER TABLE " + quoteSqlIdentifier(store) + " ADD " + quoteSqlIdentifier(field.name));
    }
}

bool IndexedDBDatabase::insert(const std::string& store, const IndexedDBRecord& record) {
    std::string names, places;
    std::vector<const IndexedDBField*> values;
    for (const IndexedDBField& field : record) {
        if (!isWritable(field)) continue;
        if (!values.empty()) {
            names += ',';
            places += ',';
        }
        names += quoteSqlIdentifier(field.name);
        values.push_back(&field);
        places += '?' + std::to_string(values.size());
    }
    if (values.empty() || !handle_) return false;
    addMissingColumns(store, record);
    SqlStatement stmt(handle_, "INSERT INTO " + quoteSqlIdentifier(store) + " (" + names + ") VALUES (" + places + ")");
    for (size_t i = 0; i < values.size(); ++i) bindField(stmt, static_cast<int>(i + 1), *values[i]);
    return stmt.run();
}

bool IndexedDBDatabase::selectRows(const std::string& sql, const NativeValue* key, std::vector<std::string>& rows) {
    if (!handle_) return false;
    settleBatch(handle_);
    SqlStatement stmt(handle_, sql);
    if (key) bindValue(stmt, 1, *key);
    int rc;
    while ((rc = stmt.step()) == SQLITE_ROW) rows.push_back(rowJson(stmt));
    return rc == SQLITE_DONE;
}

void IndexedDBDatabase::add(const std::string& store, ScriptObject* callbacks, const IndexedDBRecord& record) {
    if (store.empty() || record.empty()) return;
    std::shared_ptr<bool> failed = beginWrite(handle_);
    IndexedDBRequest::postDone(callbacks, this, insert(store, record), failed);
}

void IndexedDBDatabase::put(const std::string& store, ScriptObject* callbacks, const std::string& keyPath,
                            const IndexedDBRecord& record) {
    if (store.empty()) return;
    std::shared_ptr<bool> failed = beginWrite(handle_);
    // The key is a plain value: a structured one names no row.
    const NativeValue* key = nullptr;
    for (const IndexedDBField& field : record)
        if (field.name == keyPath && isWritable(field) && !field.clone) key = &field.value;

    bool exists = false;
    if (key && handle_) {
        std::vector<std::string> rows;
        selectRows(selectSql("", quoteSqlIdentifier(store), quoteSqlIdentifier(keyPath) + " = ?1"), key, rows);
        exists = !rows.empty();
    }
    if (!exists) {
        IndexedDBRequest::postDone(callbacks, this, insert(store, record), failed);
        return;
    }

    // The stored row takes the record's values, and loses the properties the record does
    // not have: a put replaces the record.
    addMissingColumns(store, record);
    std::set<std::string> cleared = columnsOf(handle_, store);
    std::string assignments;
    std::vector<const IndexedDBField*> values;
    for (const IndexedDBField& field : record) {
        if (!isWritable(field)) continue;
        cleared.erase(field.name);
        if (field.name == keyPath) continue;
        if (!assignments.empty()) assignments += ',';
        values.push_back(&field);
        assignments += quoteSqlIdentifier(field.name) + " = ?" + std::to_string(values.size());
    }
    cleared.erase(keyPath);
    for (const std::string& column : cleared) {
        if (!assignments.empty()) assignments += ',';
        assignments += quoteSqlIdentifier(column) + " = NULL";
    }
    bool ok = true;
    if (!assignments.empty()) {
        SqlStatement stmt(handle_, "UPDATE " + quoteSqlIdentifier(store) + " SET " + assignments + " WHERE " +
                                       quoteSqlIdentifier(keyPath) + " = ?" + std::to_string(values.size() + 1));
        for (size_t i = 0; i < values.size(); ++i) bindField(stmt, static_cast<int>(i + 1), *values[i]);
        bindValue(stmt, static_cast<int>(values.size() + 1), *key);
        ok = stmt.run();
    }
    IndexedDBRequest::postDone(callbacks, this, ok, failed);
}

void IndexedDBDatabase::get(const std::string& store, ScriptObject* callbacks, const std::string& keyPath,
                            const NativeValue& key) {
    if (store.empty()) return;
    std::vector<std::string> rows;
    bool ok = !keyPath.empty() && handle_ &&
              (lacksColumn(handle_, store, keyPath) ||
               selectRows(selectSql("", quoteSqlIdentifier(store), quoteSqlIdentifier(keyPath) + " = ?1"), &key, rows));
    std::string text;
    for (const std::string& row : rows) text += row;
    IndexedDBRequest::postText(callbacks, this, ok, text);
}

void IndexedDBDatabase::deleteRecord(const std::string& store, ScriptObject* callbacks, const NativeValue& key) {
    if (store.empty()) return;
    std::shared_ptr<bool> failed = beginWrite(handle_);
    bool ok = false;
    if (handle_) {
        SqlStatement stmt(handle_, "DELETE FROM " + quoteSqlIdentifier(store) + " WHERE " +
                                       quoteSqlIdentifier(getKeyPath(store)) + " = ?1");
        bindValue(stmt, 1, key);
        ok = stmt.run();
    }
    IndexedDBRequest::postDone(callbacks, this, ok, failed);
}

void IndexedDBDatabase::clear(const std::string& store, ScriptObject* callbacks) {
    if (store.empty()) return;
    std::shared_ptr<bool> failed = beginWrite(handle_);
    IndexedDBRequest::postDone(callbacks, this, exec(handle_, "DELETE FROM " + quoteSqlIdentifier(store)), failed);
}

void IndexedDBDatabase::count(const std::string& store, ScriptObject* callbacks, const std::string& keyText) {
    if (store.empty() || !callbacks) return;
    bool ok = false;
    int64_t n = 0;
    if (handle_) {
        settleBatch(handle_);
        // A key text matches a key stored as that text, and one stored as the number it spells.
        std::string condition;
        double number = 0;
        bool numeric = parseNumber(keyText, number);
        if (!keyText.empty()) {
            std::string column = quoteSqlIdentifier(getKeyPath(store));
            condition = column + " = ?1" + (numeric ? " OR " + column + " = ?2" : std::string());
        }
        SqlStatement stmt(handle_, selectSql("COUNT(*)", quoteSqlIdentifier(store), condition));
        if (!keyText.empty()) stmt.bindText(1, keyText);
        if (numeric) stmt.bindDouble(2, number);
        int rc = stmt.step();
        ok = rc == SQLITE_ROW;
        if (ok) n = stmt.columnInt64(0);
    }
    IndexedDBRequest::postCount(callbacks, this, ok, n);
}

void IndexedDBDatabase::openCursor(const std::string& store, ScriptObject* callbacks) {
    openKeyCursor(store, callbacks, std::string());
}

void IndexedDBDatabase::openKeyCursor(const std::string& store, ScriptObject* callbacks, const std::string& keyPath) {
    if (store.empty()) return;
    std::vector<std::string> rows;
    std::string columns = keyPath.empty() ? std::string() : quoteSqlIdentifier(keyPath);
    bool ok = (!keyPath.empty() && handle_ && lacksColumn(handle_, store, keyPath)) ||
              selectRows(selectSql(columns, quoteSqlIdentifier(store), ""), nullptr, rows);
    std::string list = "[";
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i) list += ',';
        list += rows[i];
    }
    list += ']';
    IndexedDBRequest::postText(callbacks, this, ok, list);
}

}  // namespace nimbo
