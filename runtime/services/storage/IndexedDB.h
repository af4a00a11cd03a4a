#pragma once
// The storage layer of the scripts' IndexedDB: one SQLite file per database under the work
// directory's "databases/" folder, its version in the file's user_version, one table per
// object store whose primary-key column is the store's key path, and a column for every
// other record property on first use (columns carry no declared type). What the page's
// script asked of each store (its key path, whether it generates keys, and the next key it
// generates) is kept in the table kStoreInfoTable of the same file, which is no store.
//
// A store's table is named as the store unless SQLite would not take that name (empty,
// holding a NUL, beginning with "sqlite_" or with "\x01", or equal but for letter case to
// the name of another table or index of the file): such a store gets a table of the layer's
// own naming, "\x01store <n>", kept beside its settings. A store's indexes are kept by name
// in kIndexInfoTable, each SQLite index named "\x01index <n>", so two stores may have
// indexes of one name (indexes that earlier versions made under their own names are listed
// from SQLite's schema).
//
// A record property has a column of its own when its name can be one: SQLite holds it, no
// column of another letter case has it already (SQLite's names ignore ASCII case), and the
// table has fewer than kRecordColumns columns. A record with a property that cannot is
// refused by add and put, which then write nothing: the page script keeps such a record
// whole, as it keeps values that are no plain objects. Two columns of the layer's own may
// come with any record: kRecordColumn, which holds a record kept whole, and "\x01index <n>",
// which holds the values of an index whose key path has no column of its own (the page
// script writes both). A table that can take no column more (one an earlier version grew
// to SQLite's 2,000 columns, one for each property name it met) keeps a record whole in
// the file's kRecordsAsideTable, beside the record's row, which holds its key and index
// values; reads give such a row with its kRecordColumn as if the table had the column.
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
#include <string>
#include <string_view>
#include <unordered_set>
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

// The names of a table's columns.
using IndexedDBColumns = std::unordered_set<std::string>;

// The bytes a structured value is kept as: "clone;", its encoded text (which holds no NUL:
// JSON escapes it), a NUL, then each byte block as its length (8 bytes, little-endian) and
// its bytes. (Earlier versions kept "clone:" and the text, with binary data in Base64.)
std::string encodeClone(std::string_view text, const std::vector<std::string_view>& blocks);

class IndexedDB {
public:
    // Opens (or makes) the database and moves it to the requested version (0: the stored
    // one, or 1 for a new database). Without callbacks nothing happens. Delivers
    // onUpgradeNeeded(database, stored version) when the stored version was lower, then
    // onSuccess(database); onError(false) when a version above 2^53 - 1 is refused or the
    // file cannot be opened.
    static void open(const std::string& name, uint64_t version, ScriptObject* callbacks);
    // Removes the database file; open connections keep working on the unlinked file.
    // Answers the version the database had (0 when there was none).
    static uint64_t deleteDatabase(const std::string& name);
    // Bytewise order of the common prefix, then the shorter first: -1, 0 or 1.
    static int compare(const std::string& first, const std::string& second);
    // Closes every connection (at runtime stop): a script's transaction still open is
    // committed when every result of it was delivered, else rolled back; their database
    // objects then fail every call, and results not yet delivered are dropped.
    static void closeAll();

    // The file of a database directly inside the databases folder: any name is a
    // database's, as on the web. A name that is a plain file name (not empty, nor ".", at
    // most 255 bytes, without '/', '\', ".." or a NUL) names its file itself, as in
    // earlier versions; any other is the file "\" and the MD5 digest of the name, which no
    // plain name can be.
    static std::string fileNameOf(const std::string& name);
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
    // The table of the indexes: store, name, keyPath, unique (1 or 0), index (SQLite's name
    // of it) and column (the column it covers).
    static constexpr const char* kIndexInfoTable = "\x01index-info";
    // The column of a record kept whole in a store whose records otherwise spread over
    // columns.
    static constexpr const char* kRecordColumn = "\x01record";
    // The records kept whole of stores whose tables have no room for kRecordColumn:
    // "table" (the store's table), "key" (the record's key as its row holds it) and
    // "record" (what kRecordColumn would hold).
    static constexpr const char* kRecordsAsideTable = "\x01records aside";
    // Records' properties take new columns while the table has fewer than this (the
    // layer's own columns take them up to SQLite's most, 2,000). SQLite compares each
    // column's name with the others' whenever it reads a table's definition, at every open
    // and again after each change of the file's tables: a table of n columns costs n * n
    // comparisons each time, and n * n * n over its growth (here, a column added by each
    // write took 6 s in all to grow a table to 2,000 columns, 1.2 s to 1,000, 0.3 s to 500).
    static constexpr size_t kRecordColumns = 500;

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
    // Any name is a store's: one SQLite would not take gets a table named by the layer.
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
    // The store's settings as JSON: {"column", "keyPath" (null for none), "autoIncrement",
    // "indexes": [{"name", "keyPath", "unique", "column"}, ...]}, with "legacy": true for a
    // store an earlier version made (whose key path is its key column); "" for no such store.
    std::string storeInfo(const std::string& store);
    // The store's key generator: without a key, the next key it gives (counting from 1), or
    // -1 once it has passed 2^53; with a number, moves it past that number (as a key the
    // page gave itself) and answers the next key. A write: it joins the transaction.
    double generateKey(const std::string& store, const double* given);
    // Makes the store's index over the key path: its column is the key path's own when the
    // key path names a property that has or can have a column (in a store whose key path is
    // a property), else a column of its own, "\x01index <n>" (which only the page script
    // fills). "" when it was made; else the name of the web's error ("ConstraintError" for a
    // name the store's indexes have, or for records that break its uniqueness).
    std::string createIndex(const std::string& store, const std::string& index, const std::string& keyPath,
                            bool unique);
    // Removes the store's index of that name (and no other store's); false when it has none.
    bool deleteIndex(const std::string& store, const std::string& index);
    // Whether the store has records whose values for an index's column the layer did not
    // write itself: any, for a column of the index's own; else those kept whole.
    bool unindexedRecords(const std::string& store, const std::string& column);
    // Writes the value of an index's column in the record at the key (the page script's
    // values for an index made over records it already had). "" when it was written; else
    // the name of the web's error ("ConstraintError" for a unique index's value taken).
    std::string setIndexValue(const std::string& store, const std::string& column, const IndexedDBField& key,
                              const IndexedDBField& value);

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

    // Requests: the statement runs now, its result goes to the callbacks later. A failed
    // write delivers onError(false, name of the web's error): "ConstraintError" for a key or
    // unique index taken, "QuotaExceededError" for a full disk, else "UnknownError". Add and
    // put answer false, and write and deliver nothing, for a record whose properties do not
    // all fit columns of their own (see above); true otherwise.
    bool add(const std::string& store, ScriptObject* callbacks, const IndexedDBRecord& record);
    bool put(const std::string& store, ScriptObject* callbacks, const std::string& keyPath,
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
    // The store's table: its own name, or the one the layer gave it; "" for no such store.
    std::string tableOf(const std::string& store);
    // The store's indexes: those kept in kIndexInfoTable, then those of earlier versions.
    struct Index {
        std::string name, keyPath, column, sqlName;
        bool unique = false;
    };
    std::vector<Index> indexesOf(const std::string& store, const std::string& table);
    // How the record's writable properties go to the table's columns: the table's columns,
    // with those the record adds (`added`); false when a property cannot have a column
    // there (nothing is changed). A missing table takes any record (its write fails).
    // `aside`: the record is kept whole in kRecordsAsideTable, the table having no room for
    // kRecordColumn.
    bool planColumns(const std::string& table, const IndexedDBRecord& record, IndexedDBColumns& columns,
                     std::vector<std::string>& added, bool& aside);
    // Inserts the record into the table, adding its columns first (and its whole value into
    // kRecordsAsideTable, when `aside`, at the key in the column `keyColumn`); SQLite's
    // result code (SQLITE_MISUSE when nothing writable is in it).
    int insert(const std::string& table, const IndexedDBRecord& record, const std::vector<std::string>& added,
               bool aside, const std::string& keyColumn);
    // Keeps the record kept whole of the table's row at the key in kRecordsAsideTable (made
    // when the file has none), or with none, forgets the one kept there; SQLite's result
    // code.
    int setRecordAside(const std::string& table, const IndexedDBField& key, const IndexedDBField* whole);
    // Forgets the records kept aside of the whole table; SQLite's result code.
    int clearRecordsAside(const std::string& table);
    // Whether the table has records kept aside.
    bool hasRecordsAside(const std::string& table);
    // Runs a select and collects its rows as JSON objects (the byte blocks of structured
    // values appended to `bytes`), a row's record kept aside as its kRecordColumn (for the
    // store's `table`, with the key column in the rows); false when it failed.
    bool selectRows(const std::string& sql, const IndexedDBField* key, std::vector<std::string>& rows,
                    std::string& bytes, const std::string& table = std::string());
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
