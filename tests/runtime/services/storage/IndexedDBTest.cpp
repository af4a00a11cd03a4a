// IndexedDB through its script binding: open sequences and versions, store tables, record
// rows as JSON, counts, cursors and indexes, deferred callbacks, refused names, and what is
// left of a database after close and closeAll.
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "runtime/core/script/ScriptFixture.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/storage/IndexedDB.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

using nimbo::AsyncTaskManager;
using nimbo::IndexedDB;
namespace fs = std::filesystem;

namespace {

// Callbacks objects that record every call as "tag:member:argument"; a database argument
// is written as "db" and the index of the first time that object was seen.
const char* kPrelude = R"JS(
var IDB = nimbo_native.indexedDB;
var log = [], seen = [];
function describe(v) {
    if (typeof v === 'object' && v !== null) {
        var i = seen.indexOf(v);
        if (i < 0) { seen.push(v); i = seen.length - 1; }
        return 'db' + i;
    }
    return String(v);
}
function cb(tag, onUpgrade) {
    var self = {
        onSuccess: function (v) { log.push(tag + ':success:' + describe(v) + (this === self ? '' : ':bad-this')); },
        onError: function (v) { log.push(tag + ':error:' + describe(v) + ':' + typeof v); },
        onUpgradeNeeded: function (v) { log.push(tag + ':upgrade:' + describe(v)); if (onUpgrade) onUpgrade(v); }
    };
    return self;
}
function takeLog() { var s = log.join('|'); log = []; return s; }
)JS";

class IndexedDBTest : public scripttest::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        nimbo::FileUtils::shared().setWorkDirectory(root.path() + "/games");
        AsyncTaskManager::create();
        start();
        eval(kPrelude);
    }
    void TearDown() override {
        AsyncTaskManager::destroy();
        IndexedDB::closeAll();
        nimbo::FileUtils::shared().reset();
        foundation::Clock::install(nullptr);  // the real clock again, for a test that set another
        ScriptTest::TearDown();
    }

    // Runs the queued deliveries (and what they queue, such as the commit of the writes
    // their callbacks make), and returns what the callbacks recorded.
    std::string deliver() {
        do AsyncTaskManager::runMainThreadCallbacks();
        while (AsyncTaskManager::pendingCallbacks() > 0);
        return evalString("takeLog()");
    }
    // Opens "shop" at version 1 with the stores items (key "id") and users (key "uid") made
    // during the upgrade; the database is the script variable db.
    void openShop() {
        eval("IDB.open('shop', 1, cb('open', function (d) {"
             "  d.db_createObjectStore('items');"
             "  d.db_createObjectStore('users', {keyPath: 'uid', autoIncrement: true});"
             "}));");
        ASSERT_EQ(deliver(), "open:upgrade:db0|open:success:db0");
        eval("var db = seen[0];");
    }
    std::string databasePath(const std::string& name) const { return root.path() + "/games/databases/" + name; }

    // A statement's rows read straight from the file, columns joined by ',' and rows by '|'.
    std::string query(const std::string& name, const std::string& sql) const {
        sqlite3* db = nullptr;
        std::string out;
        if (sqlite3_open_v2(databasePath(name).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
                while (sqlite3_step(stmt) == SQLITE_ROW) {
                    if (!out.empty()) out += '|';
                    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                        const unsigned char* t = sqlite3_column_text(stmt, i);
                        if (i) out += ',';
                        out += t ? reinterpret_cast<const char*>(t) : "NULL";
                    }
                }
            }
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        return out;
    }

    testsupport::TempDir root;
};

TEST_F(IndexedDBTest, OpenUpgradesOnlyToAHigherVersion) {
    // Nothing is delivered before the call has returned.
    EXPECT_EQ(evalString("IDB.open('game', 2, cb('first')); String(log.length)"), "0");
    EXPECT_EQ(deliver(), "first:upgrade:db0|first:success:db0");
    EXPECT_TRUE(fs::is_regular_file(databasePath("game")));
    EXPECT_EQ(query("game", "PRAGMA user_version"), "2");

    eval("IDB.open('game', 2, cb('again'));");
    EXPECT_EQ(deliver(), "again:success:db1");
    eval("IDB.open('game', 1, cb('older'));");
    EXPECT_EQ(deliver(), "older:success:db2");
    EXPECT_EQ(query("game", "PRAGMA user_version"), "2");

    // Without callbacks nothing is opened at all.
    eval("IDB.open('silent', 1);");
    EXPECT_EQ(deliver(), "");
    EXPECT_FALSE(fs::exists(databasePath("silent")));
}

// Versions are whole numbers from 1 to 2^53 - 1 (fractions truncated), kept whole also
// above 32 bits; anything else is refused, like a refused name.
TEST_F(IndexedDBTest, VersionsOutsideTheScriptRangeAreRefused) {
    for (const char* bad : {"0", "-1", "NaN", "Infinity", "9007199254740992", "0.5", "'x'"}) {
        SCOPED_TRACE(bad);
        eval(std::string("IDB.open('v', ") + bad + ", cb('open'));");
        EXPECT_EQ(deliver(), "open:error:false:boolean");
    }
    EXPECT_FALSE(fs::exists(databasePath("v")));
    struct Step {
        const char* version;
        bool upgrade;
    } steps[] = {{"1.9", true}, {"4294967296", true}, {"4294967297", true}, {"4294967296", false},
                 {"9007199254740991", true}, {"undefined", false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.version);
        eval(std::string("IDB.open('v', ") + step.version + ", cb('open'));");
        std::string heard = deliver();
        EXPECT_EQ(heard.find("open:upgrade") == 0, step.upgrade) << heard;
    }
    // The high half of the version is kept beside the low half.
    EXPECT_EQ(query("v", "PRAGMA user_version") + "," + query("v", "PRAGMA application_id"), "-1,2097151");
}

// Any name is a database's, as on the web, each its own file inside the databases folder:
// names that are no plain file name (with "/" or "..", empty, ".", a NUL, too long for a
// file) are kept under their digest, and nothing outside the folder is touched.
TEST_F(IndexedDBTest, AnyNameIsADatabaseInsideTheDatabasesFolder) {
    fs::create_directories(root.path() + "/games");
    std::ofstream(root.path() + "/games/victim") << "keep";
    const std::vector<std::string> names = {"../x", "..", ".", "a/b", "a\\\\b", "", "x/../../y", "nul\\0x",
                                            std::string(300, 'n'), "plain"};
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        std::string name = "'" + names[i] + "'", tag = "n" + std::to_string(i);
        eval("IDB.open(" + name + ", 1, cb('open', function (d) { d.db_createObjectStore('s'); }));");
        ASSERT_EQ(deliver(), "open:upgrade:db" + std::to_string(i) + "|open:success:db" + std::to_string(i));
        eval("seen[" + std::to_string(i) + "].store_put('s', cb('put'), 'id', {id: 1, v: '" + tag + "'});");
        EXPECT_EQ(deliver(), "put:success:");
    }
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        eval("IDB.open('" + names[i] + "', 1, cb('again'));");
        deliver();
        EXPECT_EQ(evalString("var got; seen[seen.length - 1].store_get('s', {onSuccess: function (r) { got = r; }},"
                             " 'id', 1); ''"),
                  "");
        deliver();
        EXPECT_NE(evalString("got").find("\"n" + std::to_string(i) + "\""), std::string::npos) << evalString("got");
    }
    EXPECT_TRUE(fs::exists(databasePath("plain")));  // a plain name names its file itself
    eval("IDB.deleteDatabase('../victim');");
    EXPECT_TRUE(fs::exists(root.path() + "/games/victim"));
    for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
        std::string path = entry.path().string();
        EXPECT_TRUE(path == root.path() + "/games" || path == root.path() + "/games/victim" ||
                    path.rfind(root.path() + "/games/databases", 0) == 0)
            << path;
    }
}

TEST_F(IndexedDBTest, StoreTablesTakeColumnsAndRowsComeBackAsJson) {
    openShop();
    EXPECT_EQ(query("shop", "SELECT name, pk FROM pragma_table_info('items')"), "id,1");
    EXPECT_EQ(query("shop", "SELECT name, pk FROM pragma_table_info('users')"), "uid,1");
    EXPECT_EQ(evalString("[db.trans_objectStore('items'), db.trans_objectStore('nothing'), db.trans_objectStore('')]"),
              "true,false,false");
    EXPECT_EQ(evalString("db.store_getKeyPath('items') + ',' + db.store_getKeyPath('users')"), "id,uid");

    eval("db.store_add('items', cb('a1'), {id: 1, name: 'a'});"
         "db.store_add('items', cb('a2'), {id: 2, level: 3, nested: {x: 1}});"
         "db.store_add('items', cb('dup'), {id: 1, name: 'again'});"
         "db.store_add('items', cb('empty'), {});"
         "db.store_put('items', cb('p1'), 'id', {id: 2, level: 4, name: \"O'Brien \\\"x\\\"\"});"
         "db.store_put('items', cb('p2'), 'id', {id: 5, name: 'new', flag: true});");
    EXPECT_EQ(deliver(), "a1:success:|a2:success:|dup:error:false:boolean|p1:success:|p2:success:");
    EXPECT_EQ(query("shop", "SELECT name FROM pragma_table_info('items')"), "id|name|level|flag");
    EXPECT_EQ(query("shop", "SELECT name FROM items WHERE id = 2"), "O'Brien \"x\"");

    eval("db.store_get('items', cb('get'), 'id', 1);"
         "db.store_get('items', cb('none'), 'id', 9);"
         "db.store_openCursor('items', cb('all'));"
         "db.store_openKeyCursor('items', cb('keys'), 'id');");
    // A row holds only the properties its record had.
    EXPECT_EQ(deliver(),
              "get:success:{\"id\":1.0,\"name\":\"a\"}|none:success:|"
              "all:success:[{\"id\":1.0,\"name\":\"a\"},"
              "{\"id\":2.0,\"name\":\"O'Brien \\\"x\\\"\",\"level\":4.0},"
              "{\"id\":5.0,\"name\":\"new\",\"flag\":true}]|"
              "keys:success:[{\"id\":1.0},{\"id\":2.0},{\"id\":5.0}]");

    // String keys match as strings, in a store keyed by another column.
    eval("db.store_add('users', cb('u'), {uid: 'u1', score: 3});"
         "db.store_get('users', cb('hit'), 'uid', 'u1');"
         "db.store_get('users', cb('miss'), 'uid', 'u2');");
    EXPECT_EQ(deliver(), "u:success:|hit:success:{\"uid\":\"u1\",\"score\":3.0}|miss:success:");
    // Every row text parses as JSON in script.
    eval("db.store_openCursor('items', {onSuccess: function (t) { log.push(JSON.parse(t)[1].name); }});");
    EXPECT_EQ(deliver(), "O'Brien \"x\"");
}

// Values come back with the types they were stored with: booleans as booleans, NaN and the
// infinities as numbers, other numbers in the shortest text that reads back as the same
// number, texts that spell numbers or booleans as texts, and a structured value's encoded
// text (which the page script hands over as {clone: text}) apart from texts.
TEST_F(IndexedDBTest, ValuesKeepTheirTypes) {
    openShop();
    eval("db.store_add('items', cb('add'), {id: 1, yes: true, no: false, nan: NaN, big: Infinity,"
         "  small: -Infinity, half: 0.5, text: 'NaN', word: 'true', one: '1', sum: 0.1 + 0.2,"
         "  safe: Number.MAX_SAFE_INTEGER, pi: Math.PI, tiny: 5e-324, c: {clone: '[1,{\"a\":null}]'},"
         "  t: 'clone:x'});"
         "db.store_add('items', cb('other'), {id: 2, text: 'x'});");
    EXPECT_EQ(deliver(), "add:success:|other:success:");
    EXPECT_EQ(query("shop", "SELECT typeof(yes), typeof(no), typeof(nan), typeof(big), typeof(text), typeof(c),"
                            " typeof(t) FROM items WHERE id = 1"),
              "integer,integer,blob,real,text,blob,text");
    eval("db.store_get('items', cb('get'), 'id', 1);"
         "db.store_get('items', cb('two'), 'id', 2);");
    EXPECT_EQ(deliver(),
              "get:success:{\"id\":1.0,\"yes\":true,\"no\":false,\"nan\":{\"number\":\"NaN\"},"
              "\"big\":{\"number\":\"Infinity\"},\"small\":{\"number\":\"-Infinity\"},\"half\":0.5,"
              "\"text\":\"NaN\",\"word\":\"true\",\"one\":\"1\",\"sum\":0.30000000000000004,"
              "\"safe\":9007199254740991.0,\"pi\":3.141592653589793,\"tiny\":5e-324,"
              "\"c\":{\"clone\":\"[1,{\\\"a\\\":null}]\"},\"t\":\"clone:x\"}|"
              "two:success:{\"id\":2.0,\"text\":\"x\"}");
    // A NaN value is found by NaN, and a put replaces the record: what it does not have is
    // gone.
    eval("db.store_get('items', cb('byNaN'), 'nan', NaN);");
    EXPECT_EQ(deliver().rfind("byNaN:success:{\"id\":1.0,", 0), 0u);
    eval("db.store_put('items', cb('put'), 'id', {id: 1, nan: 7, yes: false});"
         "db.store_get('items', cb('get'), 'id', 1);");
    EXPECT_EQ(deliver(), "put:success:|get:success:{\"id\":1.0,\"yes\":false,\"nan\":7.0}");
}

// Rows that earlier versions wrote (booleans as 1 and 0, numbers as reals, NULL where a
// record had no value) read back with their types.
TEST_F(IndexedDBTest, RowsWrittenByEarlierVersionsKeepTheirTypes) {
    openShop();
    eval("db.db_close();");
    {
        sqlite3* file = nullptr;
        ASSERT_EQ(sqlite3_open(databasePath("shop").c_str(), &file), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(file,
                               "ALTER TABLE items ADD name; ALTER TABLE items ADD flag;"
                               "INSERT INTO items (id, name, flag) VALUES (5.000000, 'x', true);"
                               "INSERT INTO items (id, flag) VALUES (6.000000, false);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(file);
    }
    eval("IDB.open('shop', 1, cb('open'));");
    ASSERT_EQ(deliver(), "open:success:db1");
    eval("seen[1].store_openCursor('items', cb('all'));");
    EXPECT_EQ(deliver(),
              "all:success:[{\"id\":5.0,\"name\":\"x\",\"flag\":true},{\"id\":6.0,\"flag\":false}]");
}

TEST_F(IndexedDBTest, CountDeleteAndClearUseTheStoresOwnKey) {
    openShop();
    eval("[1, 2, 3].forEach(function (i) { db.store_add('items', null, {id: i}); });"
         "db.store_add('users', null, {uid: 'u1'}); db.store_add('users', null, {uid: '7'});");
    EXPECT_EQ(deliver(), "");
    eval("db.store_count('items', cb('all'), '');"
         "db.store_count('items', cb('three'), '3');"
         "db.store_count('items', cb('absent'), '4');"
         "db.store_count('users', cb('u1'), 'u1');"
         "db.store_count('users', cb('seven'), '7');"
         "db.store_count('items', null, '');"
         "db.store_count('missing', cb('missing'), '');");
    EXPECT_EQ(deliver(), "all:success:3|three:success:1|absent:success:0|u1:success:1|seven:success:1|"
                         "missing:error:false:boolean");

    eval("db.store_delete('items', cb('del'), 2);"
         "db.store_delete('users', cb('delu'), 'u1');"
         "db.store_count('items', cb('left'), '');"
         "db.store_count('users', cb('leftu'), '');");
    EXPECT_EQ(deliver(), "del:success:|delu:success:|left:success:2|leftu:success:1");

    eval("db.store_clear('items', cb('clear')); db.store_count('items', cb('after'), '');");
    EXPECT_EQ(deliver(), "clear:success:|after:success:0");
    EXPECT_EQ(evalString("String(db.trans_objectStore('items'))"), "true");

    eval("db.db_deleteObjectStore('items');");
    EXPECT_EQ(evalString("String(db.trans_objectStore('items'))"), "false");
}

TEST_F(IndexedDBTest, NamesAndValuesWithQuotesAreStoredAsText) {
    eval("IDB.open('odd', 1, cb('open', function (d) {"
         "  d.db_createObjectStore('my \"odd\" store', {keyPath: 'key with space'});"
         "}));");
    ASSERT_EQ(deliver(), "open:upgrade:db0|open:success:db0");
    eval("var db = seen[0];"
         "db.store_add('my \"odd\" store', cb('add'), {'key with space': \"k'1\", \"it's\": \"a'); DROP TABLE x; --\"});"
         "db.store_get('my \"odd\" store', cb('get'), 'key with space', \"k'1\");"
         "db.store_add('no such store', cb('missing'), {id: 1});");
    EXPECT_EQ(deliver(), "add:success:|get:success:{\"key with space\":\"k'1\",\"it's\":\"a'); DROP TABLE x; --\"}|"
                         "missing:error:false:boolean");
}

TEST_F(IndexedDBTest, UniqueIndexRefusesDuplicatesUntilDeleted) {
    openShop();
    eval("db.store_createIndex('items', 'byName', 'name', true);"
         "db.store_add('items', cb('first'), {id: 1, name: 'n'});"
         "db.store_add('items', cb('second'), {id: 2, name: 'n'});"
         "db.store_deleteIndex('items', 'byName');"
         "db.store_add('items', cb('third'), {id: 2, name: 'n'});");
    EXPECT_EQ(deliver(), "first:success:|second:error:false:boolean|third:success:");
}

// Each store has its indexes by name: one name in two stores makes two indexes, and
// deleting one leaves the other; a store refuses a second index of a name it has. The
// stores list them after the file was closed.
TEST_F(IndexedDBTest, IndexNamesBelongToTheirStore) {
    openShop();
    EXPECT_EQ(evalString("[db.store_createIndex('items', 'byName', 'name', true),"
                         " db.store_createIndex('users', 'byName', 'name', true),"
                         " db.store_createIndex('users', 'byName', 'other', false),"
                         " db.store_createIndex('nothing', 'byName', 'name', false)].join()"),
              ",,ConstraintError,NotFoundError");
    eval("db.store_add('items', cb('i1'), {id: 1, name: 'n'}); db.store_add('items', cb('i2'), {id: 2, name: 'n'});"
         "db.store_add('users', cb('u1'), {uid: 1, name: 'n'}); db.store_add('users', cb('u2'), {uid: 2, name: 'n'});");
    EXPECT_EQ(deliver(), "i1:success:|i2:error:false:boolean|u1:success:|u2:error:false:boolean");
    EXPECT_EQ(evalString("[db.store_deleteIndex('items', 'byName'), db.store_deleteIndex('items', 'byName')].join()"),
              "true,false");
    eval("db.store_add('items', cb('i2'), {id: 2, name: 'n'}); db.store_add('users', cb('u2'), {uid: 2, name: 'n'});");
    EXPECT_EQ(deliver(), "i2:success:|u2:error:false:boolean");

    eval("db.db_close(); IDB.open('shop', 1, cb('reopen'));");
    ASSERT_EQ(deliver(), "reopen:success:db1");
    EXPECT_EQ(evalString("seen[1].store_info('items') + ' ' + seen[1].store_info('users')"),
              "{\"column\":\"id\",\"keyPath\":null,\"autoIncrement\":false,\"indexes\":[]} "
              "{\"column\":\"uid\",\"keyPath\":\"uid\",\"autoIncrement\":true,\"indexes\":"
              "[{\"name\":\"byName\",\"keyPath\":\"name\",\"unique\":true,\"column\":\"name\"}]}");
    // An index whose key path has no column of its own (a store of other keys keeps its
    // records whole in "value", which no other case of it may take; a column of another
    // letter case) gets one of its own. Index names equal but for case are two names.
    EXPECT_EQ(evalString("[seen[1].store_createIndex('items', 'byValue', 'Value', true),"
                         " seen[1].store_createIndex('users', 'byCase', 'NAME', true),"
                         " seen[1].store_createIndex('users', 'BYNAME', 'name', false)].join()"),
              ",,");
    EXPECT_EQ(evalString("JSON.parse(seen[1].store_info('items')).indexes[0].column + ',' +"
                         "JSON.parse(seen[1].store_info('users')).indexes.map(function (i) {"
                         "  return i.name + ' ' + i.column; }).join()"),
              "\x01index 1,byName name,byCase \x01index 3,BYNAME name");
}

// Any name is a store's, also those SQLite would not take for a table as they are (empty,
// its own "sqlite_" names, a NUL, the layer's "\x01" names, a name equal but for case to
// another table's): those get tables the layer names, and each store keeps its own records.
TEST_F(IndexedDBTest, AnyNameIsAStoresName) {
    eval("var names = ['', 'sqlite_master', 'sqlite_x', 'SQLITE_Y', 'a\\0b', '\\x01store-info', '\\x01store 1',"
         "  'plain', 'PLAIN'];"
         "IDB.open('names', 1, cb('open', function (d) {"
         "  log.push(names.map(function (n) { return d.db_createObjectStore(n, {keyPath: 'id'}); }).join());"
         "}));");
    ASSERT_EQ(deliver(), "open:upgrade:db0|true,true,true,true,true,true,true,true,true|open:success:db0");
    eval("var db = seen[0];");
    EXPECT_EQ(evalString("[db.db_createObjectStore(''), db.db_createObjectStore('PLAIN'),"
                         " db.trans_objectStore('Plain'), db.trans_objectStore('\\x01store 2'),"
                         " db.trans_objectStore('\\x01index-info')].join()"),
              "false,false,false,false,false");
    eval("names.forEach(function (n, i) { db.store_add(n, null, {id: i, name: n}); });"
         "names.forEach(function (n, i) { db.store_count(n, cb('count'), ''); });"
         "db.store_get('a\\0b', cb('get'), 'id', 4);");
    EXPECT_EQ(deliver(), "count:success:1|count:success:1|count:success:1|count:success:1|count:success:1|"
                         "count:success:1|count:success:1|count:success:1|count:success:1|"
                         "get:success:{\"id\":4.0,\"name\":\"a\\u0000b\"}");
    EXPECT_EQ(query("names", "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE char(1) || 'store %'"), "8");
    EXPECT_EQ(query("names", "SELECT COUNT(*) FROM plain"), "1");

    eval("db.db_deleteObjectStore(''); db.db_close(); IDB.open('names', 1, cb('reopen'));");
    ASSERT_EQ(deliver(), "reopen:success:db1");
    EXPECT_EQ(evalString("JSON.stringify(JSON.parse(seen[1].db_objectStoreNames()).sort()) ==="
                         " JSON.stringify(names.slice(1).sort())"),
              "true");
    EXPECT_EQ(query("names", "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"), "9");
}

// A record whose properties cannot all have columns of their own is refused whole: add and
// put answer false and write and deliver nothing (the page script then keeps the record
// whole). Names equal but for case to a column or to each other, names SQLite's text
// cannot hold or the layer keeps for its own columns, and names past the table's room.
TEST_F(IndexedDBTest, RecordsThatDoNotFitTheirColumnsAreRefused) {
    openShop();
    eval("db.store_put('users', cb('fits'), 'uid', {uid: 1, name: 'a'});");
    EXPECT_EQ(deliver(), "fits:success:");
    const char* refused[] = {"{uid: 2, Name: 'b'}",  "{uid: 3, x: 1, X: 2}",   "{uid: 4, UID: 5}",
                             "{uid: 5, 'a\\0b': 1}", "{uid: 6, '\\x01x': 1}",
                             "{uid: 7, [new Array(257).join('n')]: 1}"};
    for (const char* record : refused) {
        SCOPED_TRACE(record);
        EXPECT_EQ(evalString(std::string("[db.store_put('users', cb('put'), 'uid', ") + record +
                             "), db.store_add('users', cb('add'), " + record + ")].join()"),
                  "false,false");
        EXPECT_EQ(deliver(), "");
    }
    EXPECT_EQ(query("shop", "SELECT group_concat(name, ',') FROM pragma_table_info('users')"), "uid,name");
    EXPECT_EQ(query("shop", "SELECT COUNT(*) FROM users"), "1");

    // Columns for as many names as a table gives records: one name more is refused, names
    // the table has are taken, and so is the column of a record kept whole.
    int room = static_cast<int>(nimbo::IndexedDBDatabase::kRecordColumns) - 2;  // beside uid and name
    eval("function wide(from, count) { var r = {}; for (var i = from; i < from + count; i++) r['p' + i] = i;"
         "  return r; }"
         "var r = wide(0, " + std::to_string(room) + "); r.uid = 10;"
         "log.push(db.store_put('users', cb('wide'), 'uid', r));");
    EXPECT_EQ(deliver(), "true|wide:success:");
    eval("var more = wide(" + std::to_string(room) + ", 1); more.uid = 11;"
         "log.push(db.store_put('users', cb('more'), 'uid', more));"
         "var old = wide(0, 3); old.uid = 12; log.push(db.store_put('users', cb('old'), 'uid', old));"
         "log.push(db.store_put('users', cb('whole'), 'uid', {uid: 13, '\x01record': 'kept'}));");
    EXPECT_EQ(deliver(), "false|true|true|old:success:|whole:success:");
    EXPECT_EQ(query("shop", "SELECT COUNT(*) FROM pragma_table_info('users')"), std::to_string(room + 3));
}

// A key path or index that names no column matches nothing: it is never read as a text.
TEST_F(IndexedDBTest, KeyPathsThatNameNoColumnMatchNoRow) {
    openShop();
    eval("db.store_add('items', null, {id: 1, name: 'nope'}); db.store_add('items', null, {id: 2, name: 'b'});"
         "db.store_get('items', cb('get'), 'nope', 'nope');"
         "db.store_openKeyCursor('items', cb('keys'), 'nope');"
         "db.store_createIndex('items', 'byNope', 'nope', true);"
         "db.store_add('items', cb('third'), {id: 3});"
         "db.store_add('items', cb('fourth'), {id: 4});");
    EXPECT_EQ(deliver(), "get:success:|keys:success:[]|third:success:|fourth:success:");
}

// The writes of one turn of the main queue are one transaction, committed before their
// results are delivered; the results then tell what the file holds, also on a full disk.
TEST_F(IndexedDBTest, WritesOfOneTurnShareOneTransaction) {
    openShop();
    auto changeCounter = [&] {
        std::ifstream in(databasePath("shop"), std::ios::binary);
        unsigned char header[28] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        return (header[24] << 24) | (header[25] << 16) | (header[26] << 8) | header[27];
    };
    int before = changeCounter();
    eval("for (var i = 1; i <= 50; i++) db.store_put('items', cb('p' + i), 'id', {id: i, name: 'n' + i});");
    std::string heard = deliver();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), '|'), 49) << heard;
    EXPECT_EQ(heard.find("error"), std::string::npos) << heard;
    EXPECT_EQ(changeCounter() - before, 1);
    EXPECT_EQ(query("shop", "SELECT COUNT(*) FROM items"), "50");

    // Stopping the runtime before the turn ends still keeps the writes.
    eval("db.store_add('items', null, {id: 99});");
    IndexedDB::closeAll();
    EXPECT_EQ(query("shop", "SELECT COUNT(*) FROM items WHERE id = 99"), "1");

    // On a full disk, a write is reported as done only when the file holds it.
    eval("IDB.open('shop', 1, cb('again'));");
    ASSERT_EQ(deliver(), "again:success:db1");
    eval("db = seen[1]; db.store_add('items', cb('small'), {id: 100});");
    {
        testsupport::FileSizeLimit full(1);
        eval("db.store_add('items', cb('large'), {id: 101, name: new Array(20000).join('x')});");
        heard = deliver();
    }
    for (const char* id : {"100", "101"}) {
        bool stored = query("shop", std::string("SELECT COUNT(*) FROM items WHERE id = ") + id) == "1";
        std::string tag = std::string(id) == "100" ? "small" : "large";
        EXPECT_EQ(heard.find(tag + ":success") != std::string::npos, stored) << heard;
        EXPECT_NE(heard.find(tag + ":"), std::string::npos) << heard;
    }
}

// At a stop (a reload, the app's end) a script's transaction whose every result reached the
// page is kept, as the web commits it when its page goes; one with a result still on its
// way rolls back.
TEST_F(IndexedDBTest, StopKeepsATransactionWhoseResultsWereHeard) {
    openShop();
    eval("db.trans_begin(); db.store_put('items', cb('heard'), 'id', {id: 1});");
    EXPECT_EQ(deliver(), "heard:success:");
    IndexedDB::closeAll();
    EXPECT_EQ(query("shop", "SELECT COUNT(*) FROM items WHERE id = 1"), "1");

    eval("IDB.open('shop', 1, cb('again'));");
    ASSERT_EQ(deliver(), "again:success:db1");
    eval("db = seen[1]; db.trans_begin(); db.store_put('items', cb('unheard'), 'id', {id: 2});");
    IndexedDB::closeAll();
    EXPECT_EQ(query("shop", "SELECT COUNT(*) FROM items"), "1");
}

// A key generator gives keys up to 2^53 and none after, also when the page gave a key at or
// past 2^53 itself (the web's ConstraintError).
TEST_F(IndexedDBTest, KeyGeneratorIsSpentPastTwoToThe53) {
    openShop();
    EXPECT_EQ(evalString("[db.store_generateKey('users'), db.store_generateKey('users', 9007199254740991),"
                         " db.store_generateKey('users'), db.store_generateKey('users')].join()"),
              "1,9007199254740992,9007199254740992,-1");
    eval("db.db_createObjectStore('more', {autoIncrement: true});");
    EXPECT_EQ(evalString("db.store_generateKey('more', 1e16), String(db.store_generateKey('more'))"), "-1");
}

TEST_F(IndexedDBTest, CallbacksThatAreMissingOrThrowDoNotStopOthers) {
    openShop();
    eval("db.store_add('missing', {onSuccess: function () { log.push('wrong'); }}, {id: 1});"
         "db.store_add('items', {onSuccess: function () { throw new Error('thrown in callback'); }}, {id: 1});"
         "db.store_count('items', cb('next'), '');");
    EXPECT_EQ(deliver(), "next:success:1");
    ASSERT_EQ(host.jsErrors.size(), 1u);
    EXPECT_NE(host.jsErrors[0].find("thrown in callback"), std::string::npos) << host.jsErrors[0];
}

TEST_F(IndexedDBTest, ClosedDatabasesFailTheirRequests) {
    openShop();
    eval("db.db_close(); db.store_add('items', cb('afterClose'), {id: 1}); db.store_count('items', cb('count'), '');");
    EXPECT_EQ(deliver(), "afterClose:error:false:boolean|count:error:false:boolean");

    eval("IDB.open('shop', 1, cb('reopen'));");
    EXPECT_EQ(deliver(), "reopen:success:db1");
    EXPECT_EQ(IndexedDB::openConnectionCount(), 1u);
    IndexedDB::closeAll();
    EXPECT_EQ(IndexedDB::openConnectionCount(), 0u);
    eval("seen[1].store_add('items', cb('afterCloseAll'), {id: 1});");
    EXPECT_EQ(deliver(), "afterCloseAll:error:false:boolean");
}

// The connections to one file share one SQLite connection, which closes with the last of
// them: closed, or collected (its script object's finalizer). One connection's transaction
// keeps the others' writes out until it ends; a connection collected with its transaction
// open never reported it complete, and its writes go.
TEST_F(IndexedDBTest, ConnectionsToOneFileShareItAndItClosesWithTheLast) {
    openShop();
    eval("for (var i = 0; i < 40; i++) IDB.open('shop', 1, cb('again'));"
         "IDB.open('other', 1, cb('other'));");
    deliver();
    ASSERT_EQ(evalString("String(seen.length)"), "42");
    EXPECT_EQ(IndexedDB::openConnectionCount(), 2u);

    // What one writes, the others read; one's transaction refuses the others' writes.
    eval("var a = seen[1], b = seen[2];"
         "a.store_put('items', cb('shared'), 'id', {id: 1, name: 'a'});");
    EXPECT_EQ(deliver(), "shared:success:");
    eval("b.store_get('items', cb('read'), 'id', 1);"
         "log.push('begin ' + a.trans_begin() + ' ' + b.trans_begin());"
         "a.store_put('items', cb('inA'), 'id', {id: 2});"
         "b.store_put('items', cb('inB'), 'id', {id: 3});"
         "log.push('commit [' + a.trans_commit() + '] ' + b.trans_begin());"
         "b.store_put('items', cb('b4'), 'id', {id: 4});"
         "b.store_put('items', cb('b5'), 'id', {id: 5});");
    EXPECT_EQ(deliver(), "begin true false|commit [] true|read:success:{\"id\":1.0,\"name\":\"a\"}|"
                         "inA:success:|inB:error:false:boolean|b4:success:|b5:success:");
    EXPECT_EQ(evalString("b.trans_commit()"), "");
    EXPECT_EQ(query("shop", "SELECT group_concat(CAST(id AS INTEGER)) FROM items"), "1,2,4,5");

    // Closing or collecting all but one keeps the file open for the last.
    auto collect = [&](const std::string& which) {
        JSObjectRef object = JSValueToObject(ctx, eval(which), nullptr);
        ASSERT_NE(object, nullptr);
        nimbo::ScriptObject::finalize(object);
    };
    eval("seen[0].db_close();");
    for (int i = 2; i < 41; ++i) collect("seen[" + std::to_string(i) + "]");
    EXPECT_EQ(IndexedDB::openConnectionCount(), 2u);
    eval("a.store_put('items', cb('last'), 'id', {id: 6});");
    EXPECT_EQ(deliver(), "last:success:");
    // The last one collected in the middle of its transaction (once the result on its way
    // has let it go): the transaction is rolled back and the file closes.
    eval("a.trans_begin(); a.store_put('items', null, 'id', {id: 7});");
    collect("seen[1]");
    EXPECT_EQ(deliver(), "");
    EXPECT_EQ(IndexedDB::openConnectionCount(), 1u);
    EXPECT_EQ(query("shop", "SELECT group_concat(CAST(id AS INTEGER)) FROM items"), "1,2,4,5,6");
    collect("seen[41]");
    EXPECT_EQ(IndexedDB::openConnectionCount(), 0u);
}

// Results and the page's own steps run in the order posted, a frame's share (8 ms) at a
// time: a chain of steps that each spend 3 ms, each posting the next as a cursor walk does,
// runs three a drain, never a second share in a later batch of the same drain; the results
// posted meanwhile run in their place.
TEST_F(IndexedDBTest, ResultsRunInOrderAFramesShareAtATime) {
    auto clock = std::make_shared<foundation::ManualClock>();
    foundation::Clock::install(clock);
    static foundation::ManualClock* spent = nullptr;
    spent = clock.get();
    JSStringRef name = JSStringCreateWithUTF8CString("spend");
    JSObjectRef spend = JSObjectMakeFunctionWithCallback(
        ctx, name, [](JSContextRef c, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[], JSValueRef*) {
            spent->setNow(spent->now() + (argc ? JSValueToNumber(c, argv[0], nullptr) : 0) / 1000.0);
            return JSValueMakeUndefined(c);
        });
    JSStringRelease(name);
    setGlobal("spend", spend);
    openShop();
    eval("db.store_put('items', cb('put'), 'id', {id: 1});"
         "function step(i) {"
         "  log.push('s' + i); spend(3);"
         "  if (i === 1) db.store_count('items', cb('count'), '');"
         "  if (i < 7) IDB.post(function () { step(i + 1); });"
         "}"
         "IDB.post(function () { step(0); });");
    AsyncTaskManager::runMainThreadCallbacks();
    EXPECT_EQ(evalString("takeLog()"), "put:success:|s0|s1|count:success:1|s2");
    eval("db.store_count('items', cb('later'), '');");
    AsyncTaskManager::runMainThreadCallbacks();
    EXPECT_EQ(evalString("takeLog()"), "s3|later:success:1|s4|s5");
    EXPECT_EQ(AsyncTaskManager::pendingCallbacks(), 1u);
    AsyncTaskManager::runMainThreadCallbacks();
    EXPECT_EQ(evalString("takeLog()"), "s6|s7");
    EXPECT_EQ(AsyncTaskManager::pendingCallbacks(), 0u);
}

TEST_F(IndexedDBTest, DeletedDatabaseFileStaysReadableThroughItsOpenConnection) {
    openShop();
    eval("db.store_add('items', null, {id: 1});");
    eval("IDB.deleteDatabase('shop');");
    EXPECT_FALSE(fs::exists(databasePath("shop")));
    // SQLite refuses writes to a file that was unlinked under it; reads go on.
    eval("db.store_count('items', cb('count'), ''); db.store_add('items', cb('add'), {id: 2});");
    EXPECT_EQ(deliver(), "count:success:1|add:error:false:boolean");

    eval("IDB.open('shop', 1, cb('fresh'));");
    EXPECT_EQ(deliver(), "fresh:upgrade:db1|fresh:success:db1");
}

TEST_F(IndexedDBTest, ConstructorObjectCompareAndForeignThis) {
    EXPECT_EQ(evalString("try { new IDB(); 'constructed' } catch (e) { String(e) }"),
              "TypeError: Illegal constructor");
    EXPECT_EQ(evalString("[IDB.cmp('a', 'b'), IDB.cmp('b', 'a'), IDB.cmp('a', 'a'), IDB.cmp('ab', 'a'),"
                         " IDB.cmp('', 'a'), IDB.cmp('\\u00e9', 'z')].join()"),
              "-1,1,0,1,-1,1");
    openShop();
    // Database functions called with another `this` do nothing.
    EXPECT_EQ(evalString("String(db.store_getKeyPath.call({}, 'items'))"), "undefined");
}

}  // namespace
