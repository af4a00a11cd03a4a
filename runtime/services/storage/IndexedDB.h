#pragma once
// The storage layer of the scripts' IndexedDB: one SQLite file per database under the work
// directory's "databases/" folder, its version in the file's user_version, one table per
// object store whose primary-key column is the store's key path, and a column for every
// other record property on first use (columns carry no declared type). What the page's
// script asked of each store (its key path, whether it generates keys, and the next key it
// generates) is kept in the table kStoreInfoTable of the same file, which is no store.
//
// The connections to one database file share one SQLite connection to it (and its prepared
// statements), which closes when the last of them closes or goes with its script object:
// a page that opens its database for every save, and never closes it, holds one file.
//
// Every statement runs at once on the main thread inside the script call that asked for it;
// only its result is delivered later, to the request's callbacks object, through the
// main-thread task queue (see IndexedDBRequest.h). A connection's writes run inside the
// transaction its script began (beginTransaction), which commits or rolls back as a whole;
// writes made outside one share one transaction per turn of that queue, committed before
// their results are delivered. An open that moves the database to a higher version runs
// the upgrade in a transaction of its own, taken over by the script that begins one during
// onUpgradeNeeded, or else committed when onSuccess is delivered. Values are bound and
// names quoted (and never read as text), so any text is stored as it is and a key path
// that names no column matches no row.
//
// Rows go back to scripts as JSON objects in column order with the types they were stored
// with: strings quoted, booleans as true and false, numbers in the shortest text that reads
// back as the same number, with ".0" after a whole one as SQLite writes reals (NaN and the
// infinities as {"number":"NaN"} and the like), structured values as {"clone": their
// encoded text} (with "bytes": [[offset, length], ...] when binary data came with them:
// where their byte blocks lie in the bytes delivered beside the rows), and properties a
// record did not have left out.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/script/NativeValue.h"
#include "runtime/core/script/ScriptObject.h"
#include "runtime/services/storage/SqlStatement.h"

struct sqlite3;

namespace nimbo {

class ScriptClass;
struct IndexedDBFile;

// A record property, or a key. Numbers, booleans and strings are written as they are; a
// structured value (null, an object, an array, a Date, a typed array...) comes as the text
// the page script encoded it to with the byte blocks of the binary data in it (`clone` set,
// `encoded` holding encodeClone's result) and is kept as those bytes, apart from strings.
// Properties of other kinds are left out.
struct IndexedDBField {
    std::string name;
    NativeValue value = NativeValue::undefined();
    bool clone = false;
    std::string encoded;
};

// A record's properties in script order.
using IndexedDBRecord = std::vector<IndexedDBField>;

// The bytes a structured value is kept as: "clone;", its encoded text (which holds no NUL:
// JSON escapes it), a NUL, then each byte block as its length (8 bytes, little-endian) and
// its bytes. (Earlier versions kept "clone:" and the text, with binary data in Base64.)
std::string encodeClone(std::string_view text, const std::vector<std::string_view>& blocks);

class IndexedDB {
public:
    // Opens (or makes) the database and moves it to the requested version (0: the stored
    // one, or 1 for a new database). Without callbacks nothing happens. Delivers
    // onUpgradeNeeded(database, stored version) when the stored version was lower, then
    // onSuccess(database); onError(false) when the name or a version above 2^53 - 1 is
    // refused or the file cannot be opened.
    static void open(const std::string& name, uint64_t version, ScriptObject* callbacks);
    // Removes the database file; open connections keep working on the unlinked file.
    // Answers the version the database had (0 when there was none).
    static uint64_t deleteDatabase(const std::string& name);
    // Bytewise order of the common prefix, then the shorter first: -1, 0 or 1.
    static int compare(const std::string& first, const std::string& second);
    // Closes every connection (at runtime stop): a transaction still open is rolled back,
    // their database objects then fail every call, and results not yet delivered are dropped.
    static void closeAll();

    // A database name names a file directly inside the databases folder: not empty, and
    // without '/', '\' or "..".
    static bool isValidName(const std::string& name);
    // The work directory's "databases/" folder ("" while there is no work directory).
    static std::string databaseDirectory();
    // SQLite connections currently open: one for each database file in use.
    static size_t openConnectionCount();
    // Commits the writes made outside a script's transaction in the turn under way, now
    // (before their results are delivered).
    static void commitTurnWrites();
};

class IndexedDBDatabase : public ScriptObject {
public:
    // The table of the stores' settings: name (the store), keyPath (NULL for none),
    // autoIncrement (1 or 0) and current (the next key a generator gives).
    static constexpr const char* kStoreInfoTable = "\x01store-info";

    // A connection of its own on the open SQLite handle, which it takes over (and closes).
    explicit IndexedDBDatabase(sqlite3* handle, uint64_t version = 0);
    // Leaves its file: the last connection to leave closes it. A transaction of its own
    // still open (never reported complete) is rolled back.
    ~IndexedDBDatabase() override;

    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;

    // The database's version on this connection.
    uint64_t version() const { return version_; }

    // Immediate operations (no callbacks).
    // Makes the store's table with its key column (the key path when it is a property
    // name, else "id") and keeps its settings; false when it exists or cannot be made.
    bool createObjectStore(const std::string& store, const std::vector<std::string>& keyPaths,
                           bool autoIncrement = false);
    void deleteObjectStore(const std::string& store);
    // Leaves the file (rolling back a transaction of its own still open); every call fails
    // afterwards. SQLite's result when this closed the file, SQLITE_OK when others still
    // use it, SQLITE_MISUSE when it was closed already.
    int close();
    bool hasObjectStore(const std::string& store);
    // The stores' names (tables other than SQLite's own and the settings), in no order.
    std::vector<std::string> objectStoreNames();
    // The store's primary-key column; "id" when there is none or the store is missing.
    std::string getKeyPath(const std::string& store);
    // The store's settings as JSON: {"column", "keyPath" (null for none), "autoIncrement"},
    // with "legacy": true for a store an earlier version made (whose key path is its key
    // column); "" for no such store.
    std::string storeInfo(const std::string& store);
    // The store's key generator: without a key, the next key it gives (counting from 1), or
    // -1 once it has passed 2^53; with a number, moves it past that number (as a key the
    // page gave itself) and answers the next key. A write: it joins the transaction.
    double generateKey(const std::string& store, const double* given);
    void createIndex(const std::string& store, const std::string& index, const std::string& keyPath, bool unique);
    void deleteIndex(const std::string& store, const std::string& index);

    // The script's transaction: the connection's writes from beginTransaction on are one
    // SQLite transaction, committed or rolled back as a whole. Begin takes over the upgrade
    // an open began (during onUpgradeNeeded), and is refused while a transaction is open on
    // the file (this connection's or another's, whose writes are then refused here too).
    bool beginTransaction();
    // "" when the writes are kept; else the name of the web's error for why they were not
    // ("QuotaExceededError" for a full disk, "UnknownError"), and nothing of them is kept.
    std::string commitTransaction();
    void abortTransaction();
    bool inTransaction() const { return inTransaction_; }
    // The upgrade an open began, when the script did not take it over: committed.
    void settleUpgrade();

    // Requests: the statement runs now, its result goes to the callbacks later. An empty
    // store name does nothing and delivers nothing. A failed write delivers onError(false,
    // name of the web's error): "ConstraintError" for a key or unique index taken,
    // "QuotaExceededError" for a full disk, else "UnknownError".
    void add(const std::string& store, ScriptObject* callbacks, const IndexedDBRecord& record);
    void put(const std::string& store, ScriptObject* callbacks, const std::string& keyPath,
             const IndexedDBRecord& record);
    void get(const std::string& store, ScriptObject* callbacks, const std::string& keyPath,
             const IndexedDBField& key);
    void deleteRecord(const std::string& store, ScriptObject* callbacks, const IndexedDBField& key);
    void clear(const std::string& store, ScriptObject* callbacks);
    // Counts the rows, or with a key text the rows whose key equals it (as a number or as a
    // text). Without callbacks nothing runs.
    void count(const std::string& store, ScriptObject* callbacks, const std::string& keyText);
    void openCursor(const std::string& store, ScriptObject* callbacks);
    void openKeyCursor(const std::string& store, ScriptObject* callbacks, const std::string& keyPath);

    sqlite3* handle() const { return handle_; }

private:
    friend class IndexedDB;
    IndexedDBDatabase(IndexedDBFile* file, uint64_t version);
    // Leaves the file as close and the destructor do.
    int leaveFile();
    // Before a write: whether it may run (a transaction the script began and SQLite lost,
    // after a full disk say, takes no more writes), and the flag that tells whether the
    // turn's transaction it joined failed.
    bool beginWrite(std::shared_ptr<bool>& failed);
    // Inserts the record; SQLite's result code (SQLITE_MISUSE when nothing writable is in it).
    int insert(const std::string& store, const IndexedDBRecord& record);
    // Adds the columns that the store does not have yet; the store's columns (none when
    // there is no such store).
    std::set<std::string> addMissingColumns(const std::string& store, const IndexedDBRecord& record);
    // Runs a select and collects its rows as JSON objects (the byte blocks of structured
    // values appended to `bytes`); false when it failed.
    bool selectRows(const std::string& sql, const IndexedDBField* key, std::vector<std::string>& rows,
                    std::string& bytes);
    void deliverRows(ScriptObject* callbacks, bool ok, const std::vector<std::string>& rows,
                     std::string bytes, bool list);

    // The file's shared connection and its handle (none once this connection is closed).
    IndexedDBFile* file_ = nullptr;
    sqlite3* handle_ = nullptr;
    // The statements of the requests, prepared once on the file's connection (none once
    // closed).
    SqlStatementCache* statements_ = nullptr;
    uint64_t version_;
    bool inTransaction_ = false;
    // An open's upgrade is under way in the transaction; `upgradeTaken_`: the script took it.
    bool upgrading_ = false;
    bool upgradeTaken_ = false;
};

}  // namespace nimbo
