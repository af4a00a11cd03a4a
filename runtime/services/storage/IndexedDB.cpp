#include "runtime/services/storage/IndexedDB.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>

#include "rapidjson/stringbuffer.h"
#include "platform/foundation/Md5.h"
#include "rapidjson/writer.h"
#include "runtime/core/foundation/PlatformFiles.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/storage/IndexedDBRequest.h"
#include "runtime/services/storage/SqlStatement.h"

namespace nimbo {

// A database file's one SQLite connection, shared by the connections scripts opened to it.
struct IndexedDBFile {
    sqlite3* handle = nullptr;
    // Where the file lies; empty once it was deleted (or for a handle a caller brought), so
    // that the next open makes a new one.
    std::string path;
    // The connections that use it, in the order they came.
    std::vector<IndexedDBDatabase*> users;
    // The connection whose transaction (or upgrade) is open on it.
    IndexedDBDatabase* writer = nullptr;
    // The statements of the requests, prepared once (finalized before the handle closes).
    SqlStatementCache statements;
    // The file has (or had, in a transaction since rolled back) kRecordsAsideTable.
    bool recordsAside = false;
};

namespace {

bool isWritable(const NativeValue& value) {
    return value.tag == NativeValue::Number || value.tag == NativeValue::Bool || value.tag == NativeValue::String;
}

bool isWritable(const IndexedDBField& field) {
    return field.clone || isWritable(field.value);
}

// What starts the blob of a structured value, and tells it from the 8 bytes of a NaN: the
// form of this version (the encoded text, a NUL and the byte blocks), and the one of earlier
// versions (the text alone).
constexpr std::string_view kClonePrefix = "clone;";
constexpr std::string_view kOldClonePrefix = "clone:";

// The web's name of the error behind a failed statement's result code.
const char* errorName(int rc) {
    switch (rc & 0xFF) {
        case SQLITE_CONSTRAINT:
            return "ConstraintError";
        case SQLITE_FULL:
            return "QuotaExceededError";
        default:
            return "UnknownError";
    }
}

// How values are kept in a store's columns (which carry no declared type, so SQLite keeps
// each value's own type): numbers as reals, booleans as the integers 1 and 0, strings as
// text, NaN, which SQLite cannot hold as a real, as a blob of the double's 8 bytes, and a
// structured value as a blob of its encoding (encodeClone). A property that a record does
// not have is NULL in its row. Earlier versions wrote the same, except that their NaN
// became NULL and their structured values were "clone:" and the text.
void bindValue(SqlStatement& stmt, int index, const NativeValue& value) {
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
        case NativeValue::String:
            stmt.bindText(index,
                          std::string_view(value.payload.string ? value.payload.string : "", value.length));
            break;
        default: stmt.bindNull(index); break;
    }
}

// The field's value; a structured one's bytes are bound without a copy (the field outlives
// the statement).
void bindField(SqlStatement& stmt, int index, const IndexedDBField& field) {
    if (!field.clone) return bindValue(stmt, index, field.value);
    if (stmt.handle())
        sqlite3_bind_blob64(stmt.handle(), index, field.encoded.data(), field.encoded.size(), SQLITE_STATIC);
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

uint64_t readLength(const char* at) {
    uint64_t n = 0;
    for (int i = 7; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(at[i]);
    return n;
}

// A structured value's blob as {"clone": text, "bytes": [[offset, length], ...]}, its byte
// blocks appended to `bytes`. A blob cut short (a damaged file) keeps the blocks it holds
// whole.
void writeClone(rapidjson::Writer<rapidjson::StringBuffer>& writer, std::string_view blob,
                std::string& bytes) {
    size_t end = blob.find('\0');
    std::string_view text = blob.substr(0, end);
    writer.StartObject();
    writer.Key("clone");
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    if (end != std::string_view::npos && end + 1 < blob.size()) {
        writer.Key("bytes");
        writer.StartArray();
        size_t at = end + 1;
        while (blob.size() - at >= 8) {
            uint64_t length = readLength(blob.data() + at);
            at += 8;
            if (length > blob.size() - at) break;
            writer.StartArray();
            writer.Uint64(bytes.size());
            writer.Uint64(length);
            writer.EndArray();
            bytes.append(blob.data() + at, static_cast<size_t>(length));
            at += static_cast<size_t>(length);
        }
        writer.EndArray();
    }
    writer.EndObject();
}

// A column's blob: a structured value, a NaN, or bytes taken as text.
void writeBlob(rapidjson::Writer<rapidjson::StringBuffer>& writer, std::string_view blob, std::string& bytes) {
    if (blob.substr(0, kClonePrefix.size()) == kClonePrefix) {
        writeClone(writer, blob.substr(kClonePrefix.size()), bytes);
    } else if (blob.substr(0, kOldClonePrefix.size()) == kOldClonePrefix) {
        // The encoded text goes as a JSON string: whatever the file holds, the row stays
        // JSON.
        blob.remove_prefix(kOldClonePrefix.size());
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
}

std::string_view columnBlob(sqlite3_stmt* stmt, int column) {
    const char* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    return std::string_view(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

// The current row as a JSON object, columns in result order, the byte blocks of its
// structured values appended to `bytes`. A NULL column is a property the record did not
// have, and is left out. The record kept aside for the row (`aside`: a statement stepped
// to it) comes last, as the row's kRecordColumn.
std::string rowJson(const SqlStatement& stmt, std::string& bytes, sqlite3_stmt* aside = nullptr) {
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
            case SQLITE_BLOB: writeBlob(writer, columnBlob(stmt.handle(), i), bytes); break;
            default: {
                std::string text = stmt.columnText(i);
                writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
                break;
            }
        }
    }
    if (aside && sqlite3_column_type(aside, 0) == SQLITE_BLOB) {
        writer.Key(IndexedDBDatabase::kRecordColumn);
        writeBlob(writer, columnBlob(aside, 0), bytes);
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

// SQLite's result code of the statement.
int execCode(sqlite3* handle, const std::string& sql, SqlStatementCache* cache = nullptr) {
    if (!handle || sql.empty()) return SQLITE_MISUSE;
    SqlStatement stmt(handle, sql, cache);
    if (!stmt.prepared()) return stmt.prepareCode();
    int rc;
    while ((rc = stmt.step()) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool exec(sqlite3* handle, const std::string& sql, SqlStatementCache* cache = nullptr) {
    return execCode(handle, sql, cache) == SQLITE_OK;
}

// Runs a prepared write; SQLite's result code (SQLITE_OK when it finished).
int runCode(SqlStatement& stmt) {
    if (!stmt.prepared()) return stmt.prepareCode();
    int rc;
    while ((rc = stmt.step()) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The writes made outside a script's transaction during one turn of the main queue share
// one transaction: the first write begins it and posts its commit, which runs before the
// results of that turn are delivered. A statement on another connection commits it first,
// so connections never wait on each other's locks. When the commit fails (or SQLite rolled
// the transaction back itself, after a full disk or an I/O error), the writes of the turn
// are lost, and their requests are told so through `failed`. Main thread only.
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
std::shared_ptr<bool> joinBatch(sqlite3* handle) {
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

// The open database files. Main thread only.
std::vector<std::unique_ptr<IndexedDBFile>>& files() {
    static std::vector<std::unique_ptr<IndexedDBFile>> list;
    return list;
}

IndexedDBFile* fileAt(const std::string& path) {
    for (const auto& file : files())
        if (!file->path.empty() && file->path == path) return file.get();
    return nullptr;
}

bool hasTable(sqlite3* handle, const char* name) {
    SqlStatement stmt(handle, selectSql("1", "sqlite_master", "type = 'table' AND name = ?1"));
    stmt.bindText(1, name);
    return stmt.step() == SQLITE_ROW;
}

IndexedDBFile* addFile(sqlite3* handle, std::string path) {
    auto file = std::make_unique<IndexedDBFile>();
    file->handle = handle;
    file->path = std::move(path);
    file->recordsAside = hasTable(handle, IndexedDBDatabase::kRecordsAsideTable);
    files().push_back(std::move(file));
    return files().back().get();
}

// Closes a file no connection uses any more: the writes of the turn on it are kept first.
int closeFile(IndexedDBFile* file) {
    if (writeBatch().handle == file->handle) commitBatch();
    file->statements.clear();
    int rc = sqlite3_close(file->handle);
    auto& list = files();
    list.erase(std::remove_if(list.begin(), list.end(), [file](const auto& f) { return f.get() == file; }),
               list.end());
    return rc;
}

// The columns of a table; empty when there is no such table.
// (Read from a select of no rows, which SQLite prepares again after a change of the table: far
// cheaper than its table_info pragma for a table of many columns.)
IndexedDBColumns columnsOf(sqlite3* handle, const std::string& table, SqlStatementCache* cache = nullptr) {
    IndexedDBColumns columns;
    SqlStatement select(handle, selectSql("", quoteSqlIdentifier(table), "") + " LIMIT 0", cache);
    if (select.step() != SQLITE_DONE) return columns;
    for (int i = 0, n = select.columnCount(); i < n; ++i) columns.insert(select.columnName(i));
    return columns;
}

// Whether the store exists without that column: such a key path names nothing, and
// matches no row.
bool lacksColumn(sqlite3* handle, const std::string& store, const std::string& column,
                 SqlStatementCache* cache = nullptr) {
    IndexedDBColumns columns = columnsOf(handle, store, cache);
    return !columns.empty() && columns.count(column) == 0;
}

// Adds the columns to the table; SQLite's result code.
int addColumns(sqlite3* handle, const std::string& table, const std::vector<std::string>& columns) {
    for (const std::string& column : columns) {
        int rc = execCode(handle, "ALTER TABLE " + quoteSqlIdentifier(table) + " ADD " + quoteSqlIdentifier(column));
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

// Runs the statements of one request as one: when one fails, what those before it wrote is
// undone. The result code of the one that failed.
template <typename Statements>
int runAsOne(sqlite3* handle, Statements statements) {
    int rc = execCode(handle, "SAVEPOINT \"\x01request\"");
    if (rc != SQLITE_OK) return rc;
    rc = statements();
    // Fails harmlessly where SQLite rolled the whole transaction back itself.
    if (rc != SQLITE_OK) exec(handle, "ROLLBACK TO \"\x01request\"");
    exec(handle, "RELEASE \"\x01request\"");
    return rc;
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

// A key path that names a property of the record itself (its key column); others (empty,
// or a path through nested objects) keep their key in the column "id".
bool isPropertyName(const std::string& keyPath) {
    return !keyPath.empty() && keyPath.find('.') == std::string::npos;
}

// The highest key a generator gives.
constexpr double kLargestGeneratedKey = 9007199254740992.0;  // 2^53

// A name as SQLite compares names: ASCII letters in one case.
std::string foldCase(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The prefixes of the names the layer gives: a store's table where SQLite would not take the
// store's name, and an index (and the column of its values, where it needs one).
constexpr std::string_view kStoreTablePrefix = "\x01store ";
constexpr std::string_view kIndexPrefix = "\x01index ";

// SQLite keeps names beginning with "sqlite_" (in any case) for its own tables.
bool isSqliteName(std::string_view name) { return foldCase(name.substr(0, 7)) == "sqlite_"; }

// Whether SQLite takes a store's name as its table's as it is: SQL text holds no NUL, and
// names beginning with "\x01" are the layer's.
bool isPlainTableName(std::string_view name) {
    return !name.empty() && name.find('\0') == std::string_view::npos && name[0] != '\x01' && !isSqliteName(name);
}

// The longest property name that gets a column of its own: each statement on a table names
// its columns, and SQLite reads a table's whole definition at every open and every change.
constexpr size_t kLongestColumnName = 255;

// Whether a record property's name may be a column's (names beginning with "\x01" are the
// layer's own columns).
bool canBeColumn(std::string_view name) {
    return name.size() <= kLongestColumnName && name.find('\0') == std::string_view::npos &&
           !name.starts_with('\x01');
}

// The layer's own columns: the one of a record kept whole, and those of indexes' values.
bool isLayerColumn(std::string_view name) {
    if (name == IndexedDBDatabase::kRecordColumn) return true;
    if (!name.starts_with(kIndexPrefix) || name.size() == kIndexPrefix.size()) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kIndexPrefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// The names of the file's tables and indexes (and the rest of its schema), folded.
std::set<std::string> schemaNames(sqlite3* handle) {
    std::set<std::string> names;
    SqlStatement stmt(handle, "SELECT name FROM sqlite_master");
    while (stmt.step() == SQLITE_ROW) names.insert(foldCase(stmt.columnText(0)));
    return names;
}

// "<prefix><n>" for the first n from 1 that names nothing of the schema, nor any of `taken`,
// in any case.
std::string freeName(sqlite3* handle, std::string_view prefix, const IndexedDBColumns& taken = {}) {
    std::set<std::string> names = schemaNames(handle);
    for (const std::string& name : taken) names.insert(foldCase(name));
    for (uint64_t n = 1;; ++n) {
        std::string name = std::string(prefix) + std::to_string(n);
        if (!names.count(foldCase(name))) return name;
    }
}

// The table's primary-key column; "id" when there is none or no such table.
std::string keyColumnOf(sqlite3* handle, const std::string& table, SqlStatementCache* cache) {
    std::string key = "id";
    SqlStatement stmt(handle, "SELECT name, pk FROM pragma_table_info(?1)", cache);
    stmt.bindText(1, table);
    while (stmt.step() == SQLITE_ROW)
        if (stmt.columnInt64(1) != 0) key = stmt.columnText(0);
    return key;
}

}  // namespace

std::string encodeClone(std::string_view text, const std::vector<std::string_view>& blocks) {
    size_t size = kClonePrefix.size() + text.size() + 1;
    for (std::string_view block : blocks) size += 8 + block.size();
    std::string out;
    out.reserve(size);
    out += kClonePrefix;
    out += text;
    out += '\0';
    for (std::string_view block : blocks) {
        uint64_t length = block.size();
        for (int i = 0; i < 8; ++i) out += static_cast<char>((length >> (8 * i)) & 0xFF);
        out += block;
    }
    return out;
}

// ---- IndexedDB ----

std::string IndexedDB::fileNameOf(const std::string& name) {
    constexpr size_t kLongestFileName = 255;
    bool plain = !name.empty() && name != "." && name.size() <= kLongestFileName &&
                 name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                 name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
    return plain ? name : "\\" + foundation::md5Hex(name);
}

std::string IndexedDB::databaseDirectory() {
    const std::string& work = FileUtils::shared().getWorkDirectory();
    return work.empty() ? std::string() : work + "databases/";
}

void IndexedDB::open(const std::string& name, uint64_t version, ScriptObject* callbacks) {
    if (!callbacks) return;
    std::string folder = databaseDirectory();
    if (folder.empty() || version > kMaxVersion) {
        IndexedDBRequest::postOpen(callbacks, nullptr, false);
        return;
    }
    settleBatch(nullptr);
    FileUtils& files = FileUtils::shared();
    if (!files.isDirectoryExist(folder)) files.createDirectory(folder);

    // A file already open is shared; a new one is opened (a failed open closes its handle
    // again at once).
    std::string path = folder + fileNameOf(name);
    IndexedDBFile* file = fileAt(path);
    if (!file) {
        sqlite3* handle = nullptr;
        if (sqlite3_open(path.c_str(), &handle) != SQLITE_OK) {
            sqlite3_close(handle);
            IndexedDBRequest::postOpen(callbacks, nullptr, false);
            return;
        }
        // Names in double quotes are names only: a missing column is an error, never the text.
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        file = addFile(handle, path);
    }
    // From here the connection holds the file: when the open fails, it goes, and with it a
    // file no other connection uses.
    ObjectRef<IndexedDBDatabase> database = ObjectRef<IndexedDBDatabase>::adopt(new IndexedDBDatabase(file, 0));

    // A file that is not a database fails here, not on some later call.
    uint64_t stored = 0;
    if (!readVersion(file->handle, stored)) {
        IndexedDBRequest::postOpen(callbacks, nullptr, false);
        return;
    }
    if (version == 0) version = std::max<uint64_t>(stored, 1);
    bool upgrade = stored < version;
    // The upgrade is one transaction with the stores it makes: a failed one leaves the
    // database as it was.
    if (upgrade && (file->writer || !exec(file->handle, "BEGIN IMMEDIATE"))) {
        IndexedDBRequest::postOpen(callbacks, nullptr, false);
        return;
    }
    database->version_ = std::max(stored, version);
    if (upgrade) {
        writeVersion(file->handle, version);
        database->inTransaction_ = true;
        database->upgrading_ = true;
        file->writer = database.get();
    }
    IndexedDBRequest::postOpen(callbacks, database.get(), upgrade, stored);
}

uint64_t IndexedDB::deleteDatabase(const std::string& name) {
    std::string folder = databaseDirectory();
    if (folder.empty()) return 0;
    settleBatch(nullptr);
    std::string path = folder + fileNameOf(name);
    uint64_t version = 0;
    // Its connections keep the unlinked file; the next open makes a new one.
    if (IndexedDBFile* file = fileAt(path)) {
        if (!readVersion(file->handle, version)) version = 0;
        file->path.clear();
    } else if (PlatformFiles::isFile(path)) {
        sqlite3* handle = nullptr;
        if (sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
            !readVersion(handle, version))
            version = 0;
        sqlite3_close(handle);
    }
    if (PlatformFiles::isFile(path)) PlatformFiles::removeFile(path);
    return version;
}

int IndexedDB::compare(const std::string& first, const std::string& second) {
    size_t common = std::min(first.size(), second.size());
    int c = std::memcmp(first.data(), second.data(), common);
    if (c != 0) return c < 0 ? -1 : 1;
    if (first.size() == second.size()) return 0;
    return first.size() < second.size() ? -1 : 1;
}

void IndexedDB::closeAll() {
    // A script's transaction whose every result has reached the page is kept: the page
    // would have heard its "complete" on a later turn, and the web commits such a
    // transaction when its page goes (a reload asked for in a request's success). One with
    // results still on their way goes with them, as the web aborts it.
    for (const auto& file : files()) {
        IndexedDBDatabase* writer = file->writer;
        if (writer && writer->inTransaction_ && !IndexedDBRequest::pendingFor(writer)) {
            std::string error = writer->commitTransaction();
            (void)error;  // nobody is left to tell
        }
    }
    // Results on their way hold connections; they are dropped first, like the rest of the
    // main queue at a stop.
    IndexedDBRequest::dropPending();
    commitBatch();
    for (const auto& file : files()) {
        for (IndexedDBDatabase* user : file->users) {
            user->file_ = nullptr;
            user->handle_ = nullptr;
            user->statements_ = nullptr;
            user->inTransaction_ = false;
            user->upgrading_ = false;
        }
        file->statements.clear();
        sqlite3_close(file->handle);
    }
    files().clear();
}

size_t IndexedDB::openConnectionCount() { return files().size(); }

void IndexedDB::commitTurnWrites() { commitBatch(); }

// ---- IndexedDBDatabase ----

IndexedDBDatabase::IndexedDBDatabase(sqlite3* handle, uint64_t version)
    : IndexedDBDatabase(handle ? addFile(handle, std::string()) : nullptr, version) {}

IndexedDBDatabase::IndexedDBDatabase(IndexedDBFile* file, uint64_t version) : file_(file), version_(version) {
    if (!file_) return;
    handle_ = file_->handle;
    statements_ = &file_->statements;
    file_->users.push_back(this);
}

IndexedDBDatabase::~IndexedDBDatabase() { leaveFile(); }

int IndexedDBDatabase::leaveFile() {
    IndexedDBFile* file = std::exchange(file_, nullptr);
    handle_ = nullptr;
    statements_ = nullptr;
    inTransaction_ = false;
    upgrading_ = false;
    if (!file) return SQLITE_MISUSE;
    // A transaction of its own was never reported complete: it goes.
    if (file->writer == this) {
        file->writer = nullptr;
        if (!sqlite3_get_autocommit(file->handle)) exec(file->handle, "ROLLBACK");
    }
    auto& users = file->users;
    users.erase(std::remove(users.begin(), users.end(), this), users.end());
    return users.empty() ? closeFile(file) : SQLITE_OK;
}

void IndexedDBDatabase::createScriptObject(JSContextRef ctx) { createBinding(ctx, scriptClass(), this); }

bool IndexedDBDatabase::beginWrite(std::shared_ptr<bool>& failed) {
    failed = nullptr;
    if (!handle_) return false;
    // SQLite ends a transaction itself after some failures; the writes that would follow
    // are refused, or they would be kept on their own while the rest were lost.
    if (inTransaction_) return !sqlite3_get_autocommit(handle_);
    // Another connection's transaction is open on the file: its writes are not ours to join.
    if (file_->writer) return false;
    failed = joinBatch(handle_);
    return true;
}

bool IndexedDBDatabase::beginTransaction() {
    if (!handle_) return false;
    if (upgrading_ && !upgradeTaken_) {
        upgradeTaken_ = true;
        return !sqlite3_get_autocommit(handle_);
    }
    if (inTransaction_ || file_->writer) return false;
    commitBatch();
    if (!exec(handle_, "BEGIN", statements_)) return false;
    inTransaction_ = true;
    file_->writer = this;
    return true;
}

std::string IndexedDBDatabase::commitTransaction() {
    if (!handle_ || !inTransaction_) return "UnknownError";
    bool upgrade = upgrading_;
    inTransaction_ = false;
    upgrading_ = false;
    if (file_->writer == this) file_->writer = nullptr;
    int rc = sqlite3_get_autocommit(handle_) ? SQLITE_ABORT : execCode(handle_, "COMMIT", statements_);
    if (rc == SQLITE_OK) return std::string();
    // Rolled back by SQLite itself (after a full disk, say), or the commit failed.
    if (!sqlite3_get_autocommit(handle_)) exec(handle_, "ROLLBACK");
    if (upgrade) readVersion(handle_, version_);
    return errorName(rc);
}

void IndexedDBDatabase::abortTransaction() {
    if (!handle_ || !inTransaction_) return;
    bool upgrade = upgrading_;
    inTransaction_ = false;
    upgrading_ = false;
    if (file_->writer == this) file_->writer = nullptr;
    if (!sqlite3_get_autocommit(handle_)) exec(handle_, "ROLLBACK");
    if (upgrade) readVersion(handle_, version_);
}

void IndexedDBDatabase::settleUpgrade() {
    if (!upgrading_ || upgradeTaken_) return;
    std::string error = commitTransaction();
    (void)error;  // the next writes fail and tell the script
}

std::string IndexedDBDatabase::tableOf(const std::string& store) {
    if (!handle_) return std::string();
    settleBatch(handle_);
    std::string info = quoteSqlIdentifier(kStoreInfoTable);
    {
        // Fails to prepare in a file where no store needed a table of the layer's naming.
        SqlStatement named(handle_, selectSql("\"table\"", info, "\"name\" = ?1 AND \"table\" IS NOT NULL"),
                           statements_);
        named.bindText(1, store);
        if (named.step() == SQLITE_ROW) return named.columnText(0);
    }
    if (store.empty() || store.find('\0') != std::string::npos || isSqliteName(store) || store == kStoreInfoTable ||
        store == kIndexInfoTable || store == kRecordsAsideTable)
        return std::string();
    // Only a table of exactly the store's name is its own (SQLite would find one of
    // another letter case).
    SqlStatement table(handle_, selectSql("1", "sqlite_master", "type = 'table' AND name = ?1"), statements_);
    table.bindText(1, store);
    if (table.step() != SQLITE_ROW) return std::string();
    // A table of the layer's naming is some other store's.
    if (store[0] == '\x01') {
        SqlStatement taken(handle_, selectSql("1", info, "\"table\" = ?1"), statements_);
        taken.bindText(1, store);
        if (taken.step() == SQLITE_ROW) return std::string();
    }
    return store;
}

bool IndexedDBDatabase::createObjectStore(const std::string& store, const std::vector<std::string>& keyPaths,
                                          bool autoIncrement) {
    std::shared_ptr<bool> failed;
    if (!beginWrite(failed) || !tableOf(store).empty()) return false;
    bool hasKeyPath = !keyPaths.empty();
    std::string keyPath = hasKeyPath ? keyPaths.front() : std::string();
    std::string column = isPropertyName(keyPath) ? keyPath : std::string("id");
    // A name SQLite would not take, or that another table or index has but for letter case,
    // gets a table of the layer's naming.
    std::string table = store;
    if (!isPlainTableName(store) || schemaNames(handle_).count(foldCase(store)))
        table = freeName(handle_, kStoreTablePrefix);
    bool named = table != store;
    if (!exec(handle_, "CREATE TABLE " + quoteSqlIdentifier(table) + " (" + quoteSqlIdentifier(column) +
                           " PRIMARY KEY)"))
        return false;
    std::string info = quoteSqlIdentifier(kStoreInfoTable);
    exec(handle_, "CREATE TABLE IF NOT EXISTS " + info +
                      " (\"name\" PRIMARY KEY, \"keyPath\", \"autoIncrement\", \"current\", \"table\")");
    // The settings of earlier versions have no column for the table's name.
    if (named && lacksColumn(handle_, kStoreInfoTable, "table") &&
        !exec(handle_, "ALTER TABLE " + info + " ADD \"table\""))
        return false;
    SqlStatement keep(handle_, "INSERT OR REPLACE INTO " + info +
                                   " (\"name\", \"keyPath\", \"autoIncrement\", \"current\"" +
                                   (named ? ", \"table\") VALUES (?1, ?2, ?3, 1, ?4)" : ") VALUES (?1, ?2, ?3, 1)"));
    keep.bindText(1, store);
    if (hasKeyPath)
        keep.bindText(2, keyPath);
    else
        keep.bindNull(2);
    keep.bindInt64(3, autoIncrement ? 1 : 0);
    if (named) keep.bindText(4, table);
    return keep.run();
}

void IndexedDBDatabase::deleteObjectStore(const std::string& store) {
    std::shared_ptr<bool> failed;
    if (!beginWrite(failed)) return;
    std::string table = tableOf(store);
    if (table.empty() || !exec(handle_, "DROP TABLE " + quoteSqlIdentifier(table))) return;
    clearRecordsAside(table);
    // Both fail harmlessly where nothing was kept.
    SqlStatement forget(handle_,
                        "DELETE FROM " + quoteSqlIdentifier(kStoreInfoTable) + " WHERE \"name\" = ?1");
    forget.bindText(1, store);
    forget.run();
    SqlStatement forgetIndexes(handle_,
                               "DELETE FROM " + quoteSqlIdentifier(kIndexInfoTable) + " WHERE \"store\" = ?1");
    forgetIndexes.bindText(1, store);
    forgetIndexes.run();
}

int IndexedDBDatabase::close() { return leaveFile(); }

bool IndexedDBDatabase::hasObjectStore(const std::string& store) { return !tableOf(store).empty(); }

std::vector<std::string> IndexedDBDatabase::objectStoreNames() {
    std::vector<std::string> names;
    if (!handle_) return names;
    settleBatch(handle_);
    // The stores whose tables the layer named, then the tables named as their stores.
    std::set<std::string> named;
    SqlStatement own(handle_, selectSql("\"name\", \"table\"", quoteSqlIdentifier(kStoreInfoTable),
                                        "\"table\" IS NOT NULL"));
    while (own.step() == SQLITE_ROW) {
        names.push_back(own.columnText(0));
        named.insert(own.columnText(1));
    }
    SqlStatement stmt(handle_, selectSql("name", "sqlite_master",
                                         "type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                                         "ESCAPE '\\' AND name <> ?1 AND name <> ?2 AND name <> ?3"));
    stmt.bindText(1, kStoreInfoTable);
    stmt.bindText(2, kIndexInfoTable);
    stmt.bindText(3, kRecordsAsideTable);
    while (stmt.step() == SQLITE_ROW) {
        std::string name = stmt.columnText(0);
        if (!named.count(name)) names.push_back(std::move(name));
    }
    return names;
}

std::string IndexedDBDatabase::getKeyPath(const std::string& store) {
    if (!handle_) return "id";
    return keyColumnOf(handle_, tableOf(store), statements_);
}

std::vector<IndexedDBDatabase::Index> IndexedDBDatabase::indexesOf(const std::string& store,
                                                                   const std::string& table) {
    std::vector<Index> list;
    std::set<std::string> kept;
    SqlStatement read(handle_,
                      selectSql("\"name\", \"keyPath\", \"unique\", \"index\", \"column\"",
                                quoteSqlIdentifier(kIndexInfoTable), "\"store\" = ?1") +
                          " ORDER BY rowid",
                      statements_);
    read.bindText(1, store);
    while (read.step() == SQLITE_ROW) {
        Index index;
        index.name = read.columnText(0);
        index.keyPath = read.columnText(1);
        index.unique = read.columnInt64(2) != 0;
        index.sqlName = read.columnText(3);
        index.column = read.columnText(4);
        kept.insert(index.sqlName);
        list.push_back(std::move(index));
    }
    // Earlier versions named SQLite's index as the page's, over the key path's column.
    SqlStatement old(handle_,
                     selectSql("name", "sqlite_master", "type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL"));
    old.bindText(1, table);
    while (old.step() == SQLITE_ROW) {
        Index index;
        index.name = index.sqlName = old.columnText(0);
        if (kept.count(index.name)) continue;
        SqlStatement column(handle_, "SELECT name FROM pragma_index_info(?1)");
        column.bindText(1, index.name);
        if (column.step() == SQLITE_ROW) index.keyPath = index.column = column.columnText(0);
        SqlStatement unique(handle_, "SELECT \"unique\" FROM pragma_index_list(?1) WHERE name = ?2");
        unique.bindText(1, table);
        unique.bindText(2, index.name);
        index.unique = unique.step() == SQLITE_ROW && unique.columnInt64(0) != 0;
        list.push_back(std::move(index));
    }
    return list;
}

std::string IndexedDBDatabase::storeInfo(const std::string& store) {
    std::string table = tableOf(store);
    if (table.empty()) return std::string();
    std::string column = keyColumnOf(handle_, table, statements_);
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    auto text = [&writer](const std::string& value) {
        writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    };
    writer.StartObject();
    writer.Key("column");
    text(column);
    SqlStatement read(handle_, selectSql("\"keyPath\", \"autoIncrement\"",
                                         quoteSqlIdentifier(kStoreInfoTable), "\"name\" = ?1"));
    read.bindText(1, store);
    if (read.step() == SQLITE_ROW) {
        writer.Key("keyPath");
        if (read.columnType(0) == SQLITE_NULL)
            writer.Null();
        else
            text(read.columnText(0));
        writer.Key("autoIncrement");
        writer.Bool(read.columnInt64(1) != 0);
    } else {
        writer.Key("keyPath");
        text(column);
        writer.Key("autoIncrement");
        writer.Bool(false);
        writer.Key("legacy");
        writer.Bool(true);
    }
    writer.Key("indexes");
    writer.StartArray();
    for (const Index& index : indexesOf(store, table)) {
        writer.StartObject();
        writer.Key("name");
        text(index.name);
        writer.Key("keyPath");
        text(index.keyPath);
        writer.Key("unique");
        writer.Bool(index.unique);
        writer.Key("column");
        text(index.column);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return std::string(out.GetString(), out.GetSize());
}

double IndexedDBDatabase::generateKey(const std::string& store, const double* given) {
    std::shared_ptr<bool> failed;
    if (!beginWrite(failed)) return -1;
    std::string info = quoteSqlIdentifier(kStoreInfoTable);
    SqlStatement read(handle_, selectSql("\"current\"", info, "\"name\" = ?1"));
    read.bindText(1, store);
    if (read.step() != SQLITE_ROW) return -1;
    double current = read.columnType(0) == SQLITE_NULL ? 1 : sqlite3_column_double(read.handle(), 0);
    // The number after a key; past 2^53 (where a double's + 1 is lost) the generator is
    // spent for good.
    auto after = [](double key) { return key >= kLargestGeneratedKey ? 2 * kLargestGeneratedKey : key + 1; };
    double next = current;
    if (!given) {
        if (current > kLargestGeneratedKey) return -1;
        next = after(current);
    } else if (*given >= current) {
        next = after(std::floor(std::min(*given, kLargestGeneratedKey)));
    }
    if (next != current) {
        SqlStatement write(handle_, "UPDATE " + info + " SET \"current\" = ?1 WHERE \"name\" = ?2");
        write.bindDouble(1, next);
        write.bindText(2, store);
        if (!write.run()) return -1;
    }
    return given ? next : current;
}

std::string IndexedDBDatabase::createIndex(const std::string& store, const std::string& index,
                                           const std::string& keyPath, bool unique) {
    std::shared_ptr<bool> failed;
    if (!beginWrite(failed)) return "UnknownError";
    std::string table = tableOf(store);
    if (table.empty()) return "NotFoundError";
    for (const Index& other : indexesOf(store, table))
        if (other.name == index) return "ConstraintError";
    IndexedDBColumns columns = columnsOf(handle_, table, statements_);
    std::string keyColumn = keyColumnOf(handle_, table, statements_);
    // Whether the records' properties are the row (the store's key path is its key column,
    // as in the stores of earlier versions that kept no settings); a store of other keys
    // keeps its records whole beside the key column "id".
    bool spread = true;
    SqlStatement read(handle_, selectSql("\"keyPath\"", quoteSqlIdentifier(kStoreInfoTable), "\"name\" = ?1"));
    read.bindText(1, store);
    if (read.step() == SQLITE_ROW) spread = read.columnType(0) != SQLITE_NULL && read.columnText(0) == keyColumn;

    std::string sqlName = freeName(handle_, kIndexPrefix, columns);
    // The key path's own column, the one its records' property has (or would have: it is
    // made now, so that the index covers it from the start); else a column of the index's.
    // (In a store of whole records the names of the key column and of "value" are taken.)
    std::string column, folded = foldCase(keyPath);
    if (isPropertyName(keyPath) && canBeColumn(keyPath) &&
        (spread || (folded != foldCase(keyColumn) && folded != "value"))) {
        bool clash = std::any_of(columns.begin(), columns.end(),
                                 [&](const std::string& name) { return foldCase(name) == folded; });
        if (columns.count(keyPath))
            column = keyPath;
        else if (!clash && columns.size() < kRecordColumns &&
                 exec(handle_, "ALTER TABLE " + quoteSqlIdentifier(table) + " ADD " + quoteSqlIdentifier(keyPath)))
            column = keyPath;
    }
    if (column.empty()) {
        int rc = execCode(handle_, "ALTER TABLE " + quoteSqlIdentifier(table) + " ADD " + quoteSqlIdentifier(sqlName));
        if (rc != SQLITE_OK) return errorName(rc);
        column = sqlName;
    }
    int rc = execCode(handle_, std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " +
                                   quoteSqlIdentifier(sqlName) + " ON " + quoteSqlIdentifier(table) + " (" +
                                   quoteSqlIdentifier(column) + ")");
    if (rc != SQLITE_OK) return errorName(rc);
    std::string info = quoteSqlIdentifier(kIndexInfoTable);
    exec(handle_, "CREATE TABLE IF NOT EXISTS " + info +
                      " (\"store\", \"name\", \"keyPath\", \"unique\", \"index\", \"column\","
                      " PRIMARY KEY (\"store\", \"name\"))");
    SqlStatement keep(handle_, "INSERT INTO " + info + " VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    keep.bindText(1, store);
    keep.bindText(2, index);
    keep.bindText(3, keyPath);
    keep.bindInt64(4, unique ? 1 : 0);
    keep.bindText(5, sqlName);
    keep.bindText(6, column);
    rc = runCode(keep);
    return rc == SQLITE_OK ? std::string() : errorName(rc);
}

bool IndexedDBDatabase::deleteIndex(const std::string& store, const std::string& index) {
    std::shared_ptr<bool> failed;
    if (!beginWrite(failed)) return false;
    std::string table = tableOf(store);
    if (table.empty()) return false;
    for (const Index& kept : indexesOf(store, table)) {
        if (kept.name != index) continue;
        if (!exec(handle_, "DROP INDEX " + quoteSqlIdentifier(kept.sqlName))) return false;
        // Fails harmlessly for an index of an earlier version.
        SqlStatement forget(handle_, "DELETE FROM " + quoteSqlIdentifier(kIndexInfoTable) +
                                         " WHERE \"store\" = ?1 AND \"name\" = ?2");
        forget.bindText(1, store);
        forget.bindText(2, index);
        forget.run();
        return true;
    }
    return false;
}

bool IndexedDBDatabase::unindexedRecords(const std::string& store, const std::string& column) {
    std::string table = tableOf(store);
    if (table.empty()) return false;
    if (hasRecordsAside(table)) return true;
    std::string condition;
    if (!isLayerColumn(column)) {
        // The columns of values kept whole (in a store of properties, a property's "value"
        // may stand there too: the page script tells them apart).
        for (const std::string& whole : columnsOf(handle_, table, statements_)) {
            if (whole != kRecordColumn && whole != "value") continue;
            if (!condition.empty()) condition += " OR ";
            condition += quoteSqlIdentifier(whole) + " IS NOT NULL";
        }
        if (condition.empty()) return false;
    }
    SqlStatement any(handle_, selectSql("1", quoteSqlIdentifier(table), condition) + " LIMIT 1");
    return any.step() == SQLITE_ROW;
}

std::string IndexedDBDatabase::setIndexValue(const std::string& store, const std::string& column,
                                             const IndexedDBField& key, const IndexedDBField& value) {
    std::shared_ptr<bool> failed;
    if (!beginWrite(failed)) return "UnknownError";
    std::string table = tableOf(store);
    SqlStatement stmt(handle_,
                      "UPDATE " + quoteSqlIdentifier(table) + " SET " + quoteSqlIdentifier(column) + " = ?1 WHERE " +
                          quoteSqlIdentifier(keyColumnOf(handle_, table, statements_)) + " = ?2",
                      statements_);
    bindField(stmt, 1, value);
    bindField(stmt, 2, key);
    int rc = runCode(stmt);
    return rc == SQLITE_OK ? std::string() : errorName(rc);
}

bool IndexedDBDatabase::planColumns(const std::string& table, const IndexedDBRecord& record, IndexedDBColumns& columns,
                                    std::vector<std::string>& added, bool& aside) {
    columns = columnsOf(handle_, table, statements_);
    added.clear();
    aside = false;
    if (columns.empty()) return true;
    IndexedDBColumns folded;  // made for the first name that has no column
    size_t most = static_cast<size_t>(sqlite3_limit(handle_, SQLITE_LIMIT_COLUMN, -1));
    for (const IndexedDBField& field : record) {
        if (!isWritable(field) || columns.count(field.name)) continue;
        bool layers = isLayerColumn(field.name);
        if (!layers && !canBeColumn(field.name)) return false;
        if (folded.empty()) {
            folded.reserve(columns.size() + record.size());
            for (const std::string& column : columns) folded.insert(foldCase(column));
        }
        // Another column, or another property of the record, has the name but for case.
        if (!folded.insert(foldCase(field.name)).second) return false;
        if (columns.size() + added.size() >= (layers ? most : kRecordColumns)) {
            // A table with no room for the column of records kept whole keeps them beside it.
            if (field.name != kRecordColumn) return false;
            aside = true;
            continue;
        }
        added.push_back(field.name);
    }
    columns.insert(added.begin(), added.end());
    return true;
}

int IndexedDBDatabase::insert(const std::string& table, const IndexedDBRecord& record,
                              const std::vector<std::string>& added, bool aside, const std::string& keyColumn) {
    std::string names, places;
    std::vector<const IndexedDBField*> values;
    const IndexedDBField *key = nullptr, *whole = nullptr;
    for (const IndexedDBField& field : record) {
        if (!isWritable(field)) continue;
        if (field.name == keyColumn) key = &field;
        if (aside && field.name == kRecordColumn) {
            whole = &field;
            continue;
        }
        if (!values.empty()) {
            names += ',';
            places += ',';
        }
        names += quoteSqlIdentifier(field.name);
        values.push_back(&field);
        places += '?' + std::to_string(values.size());
    }
    if (values.empty() || !handle_) return SQLITE_MISUSE;
    int rc = addColumns(handle_, table, added);
    if (rc != SQLITE_OK) return rc;
    SqlStatement stmt(handle_,
                      "INSERT INTO " + quoteSqlIdentifier(table) + " (" + names + ") VALUES (" + places + ")",
                      statements_);
    for (size_t i = 0; i < values.size(); ++i) bindField(stmt, static_cast<int>(i + 1), *values[i]);
    if (!whole) return runCode(stmt);
    if (!key) return SQLITE_MISUSE;
    return runAsOne(handle_, [&] {
        int written = runCode(stmt);
        return written == SQLITE_OK ? setRecordAside(table, *key, whole) : written;
    });
}

int IndexedDBDatabase::setRecordAside(const std::string& table, const IndexedDBField& key,
                                      const IndexedDBField* whole) {
    if (!handle_) return SQLITE_MISUSE;
    if (!whole && !file_->recordsAside) return SQLITE_OK;
    std::string aside = quoteSqlIdentifier(kRecordsAsideTable);
    if (whole) {
        // (Made again where the transaction that made it was rolled back.)
        int rc = execCode(handle_, "CREATE TABLE IF NOT EXISTS " + aside +
                                       " (\"table\", \"key\", \"record\", PRIMARY KEY (\"table\", \"key\"))");
        if (rc != SQLITE_OK) return rc;
        file_->recordsAside = true;
    }
    SqlStatement stmt(handle_,
                      whole ? "INSERT OR REPLACE INTO " + aside + " VALUES (?1, ?2, ?3)"
                            : "DELETE FROM " + aside + " WHERE \"table\" = ?1 AND \"key\" = ?2",
                      statements_);
    stmt.bindText(1, table);
    bindField(stmt, 2, key);
    if (whole) bindField(stmt, 3, *whole);
    int rc = runCode(stmt);
    // A file whose table went with a rolled-back transaction has nothing to forget.
    return rc != SQLITE_OK && !whole && !hasTable(handle_, kRecordsAsideTable) ? SQLITE_OK : rc;
}

int IndexedDBDatabase::clearRecordsAside(const std::string& table) {
    if (!handle_ || !file_->recordsAside || !hasTable(handle_, kRecordsAsideTable)) return SQLITE_OK;
    SqlStatement stmt(handle_, "DELETE FROM " + quoteSqlIdentifier(kRecordsAsideTable) + " WHERE \"table\" = ?1",
                      statements_);
    stmt.bindText(1, table);
    return runCode(stmt);
}

bool IndexedDBDatabase::hasRecordsAside(const std::string& table) {
    if (!handle_ || !file_->recordsAside) return false;
    SqlStatement any(handle_,
                     selectSql("1", quoteSqlIdentifier(kRecordsAsideTable), "\"table\" = ?1") + " LIMIT 1");
    any.bindText(1, table);
    return any.step() == SQLITE_ROW;
}

bool IndexedDBDatabase::selectRows(const std::string& sql, const IndexedDBField* key,
                                   std::vector<std::string>& rows, std::string& bytes, const std::string& table) {
    if (!handle_) return false;
    settleBatch(handle_);
    SqlStatement stmt(handle_, sql, statements_);
    if (key) bindField(stmt, 1, *key);
    // The records kept aside of the table's rows, found by the rows' keys.
    std::unique_ptr<SqlStatement> aside;
    int keyAt = -1;
    if (!table.empty() && hasRecordsAside(table)) {
        std::string keyColumn = keyColumnOf(handle_, table, statements_);
        for (int i = 0, n = stmt.columnCount(); i < n && keyAt < 0; ++i)
            if (stmt.columnName(i) == keyColumn) keyAt = i;
        if (keyAt >= 0) {
            aside = std::make_unique<SqlStatement>(
                handle_,
                selectSql("\"record\"", quoteSqlIdentifier(kRecordsAsideTable), "\"table\" = ?1 AND \"key\" = ?2"),
                statements_);
            aside->bindText(1, table);
        }
    }
    int rc;
    while ((rc = stmt.step()) == SQLITE_ROW) {
        sqlite3_stmt* whole = nullptr;
        if (aside && aside->prepared()) {
            sqlite3_reset(aside->handle());
            sqlite3_bind_value(aside->handle(), 2, sqlite3_column_value(stmt.handle(), keyAt));
            if (sqlite3_step(aside->handle()) == SQLITE_ROW) whole = aside->handle();
        }
        rows.push_back(rowJson(stmt, bytes, whole));
    }
    return rc == SQLITE_DONE;
}

void IndexedDBDatabase::deliverRows(ScriptObject* callbacks, bool ok, const std::vector<std::string>& rows,
                                    std::string bytes, bool list) {
    size_t size = list ? 2 : 0;
    for (const std::string& row : rows) size += row.size() + 1;
    std::string text;
    text.reserve(size);
    if (list) text += '[';
    for (size_t i = 0; i < rows.size(); ++i) {
        if (list && i) text += ',';
        text += rows[i];
    }
    if (list) text += ']';
    IndexedDBRequest::postText(callbacks, this, ok, text, std::move(bytes));
}

bool IndexedDBDatabase::add(const std::string& store, ScriptObject* callbacks, const IndexedDBRecord& record) {
    if (record.empty()) return true;
    std::shared_ptr<bool> failed;
    int rc = SQLITE_ABORT;
    if (beginWrite(failed)) {
        std::string table = tableOf(store);
        IndexedDBColumns columns;
        std::vector<std::string> added;
        bool aside = false;
        if (!planColumns(table, record, columns, added, aside)) return false;
        rc = insert(table, record, added, aside, aside ? keyColumnOf(handle_, table, statements_) : std::string());
    }
    IndexedDBRequest::postDone(callbacks, this, rc == SQLITE_OK, failed, errorName(rc));
    return true;
}

bool IndexedDBDatabase::put(const std::string& store, ScriptObject* callbacks, const std::string& keyPath,
                            const IndexedDBRecord& record) {
    std::shared_ptr<bool> failed;
    if (!beginWrite(failed)) {
        IndexedDBRequest::postDone(callbacks, this, false, failed);
        return true;
    }
    std::string table = tableOf(store);
    IndexedDBColumns columns;
    std::vector<std::string> added;
    bool aside = false;
    if (!planColumns(table, record, columns, added, aside)) return false;
    const IndexedDBField *key = nullptr, *whole = nullptr;
    for (const IndexedDBField& field : record) {
        if (field.name == keyPath && isWritable(field)) key = &field;
        if (aside && field.name == kRecordColumn && isWritable(field)) whole = &field;
    }

    bool exists = false;
    if (key) {
        SqlStatement find(
            handle_,
            selectSql("1", quoteSqlIdentifier(table), quoteSqlIdentifier(keyPath) + " = ?1") + " LIMIT 1",
            statements_);
        bindField(find, 1, *key);
        exists = find.step() == SQLITE_ROW;
    }
    if (!exists) {
        int rc = insert(table, record, added, aside, keyPath);
        IndexedDBRequest::postDone(callbacks, this, rc == SQLITE_OK, failed, errorName(rc));
        return true;
    }

    // The stored row takes the record's values, and loses the properties the record does
    // not have: a put replaces the record.
    int rc = addColumns(handle_, table, added);
    IndexedDBColumns& cleared = columns;
    std::string assignments;
    std::vector<const IndexedDBField*> values;
    for (const IndexedDBField& field : record) {
        if (!isWritable(field)) continue;
        cleared.erase(field.name);
        if (field.name == keyPath || &field == whole) continue;
        if (!assignments.empty()) assignments += ',';
        values.push_back(&field);
        assignments += quoteSqlIdentifier(field.name) + " = ?" + std::to_string(values.size());
    }
    cleared.erase(keyPath);
    // In one order, so that the same record's text is the same statement.
    std::vector<std::string> clearedInOrder(cleared.begin(), cleared.end());
    std::sort(clearedInOrder.begin(), clearedInOrder.end());
    for (const std::string& column : clearedInOrder) {
        if (!assignments.empty()) assignments += ',';
        assignments += quoteSqlIdentifier(column) + " = NULL";
    }
    auto update = [&] {
        if (assignments.empty()) return SQLITE_OK;
        SqlStatement stmt(handle_,
                          "UPDATE " + quoteSqlIdentifier(table) + " SET " + assignments + " WHERE " +
                              quoteSqlIdentifier(keyPath) + " = ?" + std::to_string(values.size() + 1),
                          statements_);
        for (size_t i = 0; i < values.size(); ++i) bindField(stmt, static_cast<int>(i + 1), *values[i]);
        bindField(stmt, static_cast<int>(values.size() + 1), *key);
        return runCode(stmt);
    };
    // In a file that keeps records aside, the record kept aside before goes with the
    // update, or gives way to the one kept aside now.
    auto replace = [&] {
        int updated = update();
        return updated == SQLITE_OK ? setRecordAside(table, *key, whole) : updated;
    };
    if (rc == SQLITE_OK) rc = whole || file_->recordsAside ? runAsOne(handle_, replace) : update();
    IndexedDBRequest::postDone(callbacks, this, rc == SQLITE_OK, failed, errorName(rc));
    return true;
}

void IndexedDBDatabase::get(const std::string& store, ScriptObject* callbacks, const std::string& keyPath,
                            const IndexedDBField& key) {
    std::vector<std::string> rows;
    std::string bytes;
    std::string table = tableOf(store);
    // A key path that names no column fails the select, and matches no row.
    bool ok = !keyPath.empty() && handle_ &&
              (selectRows(selectSql("", quoteSqlIdentifier(table), quoteSqlIdentifier(keyPath) + " = ?1"),
                          &key, rows, bytes, table) ||
               lacksColumn(handle_, table, keyPath, statements_));
    deliverRows(callbacks, ok, rows, std::move(bytes), false);
}

void IndexedDBDatabase::deleteRecord(const std::string& store, ScriptObject* callbacks,
                                     const IndexedDBField& key) {
    std::shared_ptr<bool> failed;
    int rc = SQLITE_ABORT;
    if (beginWrite(failed)) {
        std::string table = tableOf(store);
        SqlStatement stmt(handle_,
                          "DELETE FROM " + quoteSqlIdentifier(table) + " WHERE " +
                              quoteSqlIdentifier(keyColumnOf(handle_, table, statements_)) + " = ?1",
                          statements_);
        bindField(stmt, 1, key);
        rc = runCode(stmt);
        if (rc == SQLITE_OK) rc = setRecordAside(table, key, nullptr);
    }
    IndexedDBRequest::postDone(callbacks, this, rc == SQLITE_OK, failed, errorName(rc));
}

void IndexedDBDatabase::clear(const std::string& store, ScriptObject* callbacks) {
    std::shared_ptr<bool> failed;
    int rc = SQLITE_ABORT;
    if (beginWrite(failed)) {
        std::string table = tableOf(store);
        rc = execCode(handle_, "DELETE FROM " + quoteSqlIdentifier(table));
        if (rc == SQLITE_OK) rc = clearRecordsAside(table);
    }
    IndexedDBRequest::postDone(callbacks, this, rc == SQLITE_OK, failed, errorName(rc));
}

void IndexedDBDatabase::count(const std::string& store, ScriptObject* callbacks, const std::string& keyText) {
    if (!callbacks) return;
    bool ok = false;
    int64_t n = 0;
    if (handle_) {
        std::string table = tableOf(store);
        // A key text matches a key stored as that text, and one stored as the number it spells.
        std::string condition;
        double number = 0;
        bool numeric = parseNumber(keyText, number);
        if (!keyText.empty()) {
            std::string column = quoteSqlIdentifier(keyColumnOf(handle_, table, statements_));
            condition = column + " = ?1" + (numeric ? " OR " + column + " = ?2" : std::string());
        }
        SqlStatement stmt(handle_, selectSql("COUNT(*)", quoteSqlIdentifier(table), condition));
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
    std::vector<std::string> rows;
    std::string bytes;
    std::string table = tableOf(store);
    std::string columns = keyPath.empty() ? std::string() : quoteSqlIdentifier(keyPath);
    bool ok = (!keyPath.empty() && handle_ && lacksColumn(handle_, table, keyPath)) ||
              selectRows(selectSql(columns, quoteSqlIdentifier(table), ""), nullptr, rows, bytes,
                         keyPath.empty() ? table : std::string());
    deliverRows(callbacks, ok, rows, std::move(bytes), true);
}

}  // namespace nimbo
