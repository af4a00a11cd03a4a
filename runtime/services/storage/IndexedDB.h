#pragma once
// The storage layer of the scripts' IndexedDB: one SQLite file per database under the work
// directory's "databases/" folder, its version in the file's user_version, one table per
// object store whose primary-key column is the store's key path, and a column for every
// other record property on first use (columns carry no declared type).
//
// Every statement runs at once on the main thread inside the script call that asked for it;
// only its result is delivered later, to the request's callbacks object, through the
// main-thread task queue (see IndexedDBRequest.h). The writes of one turn of that queue
// share one transaction, committed before their results are delivered. Values are bound
// and names quoted (and never read as text), so any text is stored as it is and a key path
// that names no column matches no row. Rows go back to scripts as JSON objects in column
// order with the types they were stored with: strings quoted, booleans as true and false,
// numbers in the shortest text that reads back as the same number, with ".0" after a whole
// one as SQLite writes reals (NaN and the infinities as {"number":"NaN"} and the like),
// structured values as {"clone": their encoded text}, and properties a record did not have
// left out.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runtime/core/script/NativeValue.h"
#include "runtime/core/script/ScriptObject.h"

struct sqlite3;

namespace nimbo {

class ScriptClass;

// A record property. Numbers, booleans and strings are written as they are; a structured
// value (null, an object, an array, a Date, a typed array...) comes as the text the page
// script encoded it to (a string value with `clone` set) and is kept as that text, apart
// from strings. Properties of other kinds are left out.
struct IndexedDBField {
    std::string name;
    NativeValue value;
    bool clone = false;
};

// A record's properties in script order.
using IndexedDBRecord = std::vector<IndexedDBField>;

class IndexedDB {
public:
    // Opens (or makes) the database and moves it to the requested version (0 keeps the
    // stored one). Without callbacks nothing happens. Delivers onUpgradeNeeded(database)
    // when the stored version was lower, then onSuccess(database); onError(false) when the
    // name or a version above 2^53 - 1 is refused or the file cannot be opened.
    static void open(const std::string& name, uint64_t version, ScriptObject* callbacks);
    // Removes the database file; open connections keep working on the unlinked file.
    static void deleteDatabase(const std::string& name);
    // Bytewise order of the common prefix, then the shorter first: -1, 0 or 1.
    static int compare(const std::string& first, const std::string& second);
    // Closes every connection (at runtime stop); their database objects then fail every call.
    static void closeAll();

    // A database name names a file directly inside the databases folder: not empty, and
    // without '/', '\' or "..".
    static bool isValidName(const std::string& name);
    // The work directory's "databases/" folder ("" while there is no work directory).
    static std::string databaseDirectory();
    // Connections currently open, failed opens included.
    static size_t openConnectionCount();
};

class IndexedDBDatabase : public ScriptObject {
public:
    explicit IndexedDBDatabase(sqlite3* handle);
    ~IndexedDBDatabase() override;

    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;

    // Immediate operations (no callbacks).
    void createObjectStore(const std::string& store, const std::vector<std::string>& keyPaths);
    void deleteObjectStore(const std::string& store);
    int close();
    bool hasObjectStore(const std::string& store);
    // The store's primary-key column; "id" when there is none or the store is missing.
    std::string getKeyPath(const std::string& store);
    void createIndex(const std::string& store, const std::string& index, const std::string& keyPath, bool unique);
    void deleteIndex(const std::string& store, const std::string& index);

    // Requests: the statement runs now, its result goes to the callbacks later. An empty
    // store name does nothing and delivers nothing.
    void add(const std::string& store, ScriptObject* callbacks, const IndexedDBRecord& record);
    void put(const std::string& store, ScriptObject* callbacks, const std::string& keyPath,
             const IndexedDBRecord& record);
    void get(const std::string& store, ScriptObject* callbacks, const std::string& keyPath, const NativeValue& key);
    void deleteRecord(const std::string& store, ScriptObject* callbacks, const NativeValue& key);
    void clear(const std::string& store, ScriptObject* callbacks);
    // Counts the rows, or with a key text the rows whose key equals it (as a number or as a
    // text). Without callbacks nothing runs.
    void count(const std::string& store, ScriptObject* callbacks, const std::string& keyText);
    void openCursor(const std::string& store, ScriptObject* callbacks);
    void openKeyCursor(const std::string& store, ScriptObject* callbacks, const std::string& keyPath);

    sqlite3* handle() const { return handle_; }

private:
    friend class IndexedDB;
    // Inserts the record; false when nothing writable is in it or SQLite refuses the row.
    bool insert(const std::string& store, const IndexedDBRecord& record);
    // Adds the columns that the store does not have yet.
    void addMissingColumns(const std::string& store, const IndexedDBRecord& record);
    // Runs a select and collects its rows as JSON objects; false when it failed.
    bool selectRows(const std::string& sql, const NativeValue* key, std::vector<std::string>& rows);

    sqlite3* handle_;
};

}  // namespace nimbo
