// IndexedDB as a page uses it, in a runtime whose blank page comes from the dev server: every
// record the web keeps comes back as it was put, whether its properties fit SQLite's columns
// (names equal but for case, more names than a table takes, a NUL) or not; any name is a
// store's; indexes belong to their store and cover every record; a database an earlier
// version wrote reads back the same. Scripts record what they see as "idb ..." texts.
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/services/files/FileUtils.h"
#include "runtime/services/storage/IndexedDB.h"
#include "runtime/services/storage/WebStorage.h"
#include "tests/runtime/context/page/PageFixture.h"

namespace runtimetest {
namespace {

// open(name, version, upgrade(db, transaction), then(db)) records an open that fails, and
// an upgrade that aborts; put(request, label) records a request that fails (and keeps its
// transaction going); show(x) is x as JSON.
const char* kHelpers =
    "function open(name, version, upgrade, then) {"
    "  var r = indexedDB.open(name, version);"
    "  r.onupgradeneeded = function () {"
    "    r.transaction.onabort = function () { record('idb upgrade aborted ' + r.transaction.error.name); };"
    "    upgrade(r.result, r.transaction);"
    "  };"
    "  r.onsuccess = function () { then(r.result); };"
    "  r.onerror = function () { record('idb open ' + name + ' ' + version + ': ' + r.error.name); };"
    "}"
    "function put(request, label) {"
    "  request.onerror = function (e) { record('idb ' + label + ' ' + request.error.name); e.preventDefault(); };"
    "}"
    "function show(x) { return JSON.stringify(x); }";

class IndexedDBPageTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        page("blank.html", "<html><head></head><body></body></html>");
        nimbo::RuntimeOptions::set("Entry", url("blank.html"));
        runtime = makeRuntime();
        runtime->startScripts();
        ASSERT_TRUE(pumpUntil([&] {
            runtime->tick(1.0f / 60.0f);
            return runtime->state() != nimbo::NativeContext::Created;
        }));
    }

    void TearDown() override {
        nimbo::WebStorage::resetForTesting();
        nimbo::IndexedDB::closeAll();
        PageTest::TearDown();
    }

    // Runs the script, then frames (the manual clock advancing with them) until it has
    // recorded `count` texts: those texts, in order.
    std::vector<std::string> runUntil(const std::string& script, size_t count) {
        calls().clear();
        run(runtime, std::string(kHelpers) + script);
        pumpUntil([&] {
            advance(1.0 / 60.0);
            runtime->tick(1.0f / 60.0f);
            nimbo::AsyncTaskManager::runMainThreadCallbacks();
            return recorded().size() >= count;
        });
        return recorded();
    }
    static std::vector<std::string> recorded() {
        std::vector<std::string> list;
        for (const std::string& call : calls())
            if (call.rfind("idb ", 0) == 0) list.push_back(call.substr(4));
        return list;
    }
};

// Property names equal but for case stay apart, in one record or across records, and a
// property named as the key path but for case is no key: each record stays at its own key
// (its layout, one column per property or kept whole, is not the page's concern), for get,
// getAll, a cursor and count, and a put replaces a record whatever either layout.
TEST_F(IndexedDBPageTest, NamesEqualButForCaseStayApart) {
    std::vector<std::string> seen = runUntil(
        "open('clash', 1, function (db) { db.createObjectStore('s', {keyPath: 'id'}); }, function (db) {"
        "  var t = db.transaction('s', 'readwrite'), s = t.objectStore('s');"
        "  s.put({id: 2, Name: 'x'});"
        "  s.put({id: 1, name: 'a', Name: 'b'});"
        "  s.put({id: 3, name: 'c'});"
        "  s.put({ID: 5, id: 6});"
        "  s.put({ID: 7, id: 5, v: 'seven'});"
        "  t.oncomplete = function () {"
        "    var r = db.transaction('s').objectStore('s'), walked = [];"
        "    r.getAll().onsuccess = function (e) { record('idb all ' + show(e.target.result)); };"
        "    r.count().onsuccess = function (e) { record('idb count ' + e.target.result); };"
        "    r.openCursor(null, 'prev').onsuccess = function (e) {"
        "      var c = e.target.result;"
        "      if (c) { walked.push(c.key + '=' + show(c.value)); c.continue(); }"
        "      else record('idb cursor ' + walked.join(' '));"
        "    };"
        "    var w = db.transaction('s', 'readwrite').objectStore('s');"
        "    w.put({id: 5, v: 'five'});"
        "    w.put({id: 2, name: 'y', NAME: 'z'});"
        "    w.get(5).onsuccess = function (e) { record('idb 5 ' + show(e.target.result)); };"
        "    w.get(2).onsuccess = function (e) { record('idb 2 ' + show(e.target.result)); };"
        "    w.get(6).onsuccess = function (e) { record('idb 6 ' + show(e.target.result)); };"
        "  };"
        "});",
        6);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "all [{\"id\":1,\"name\":\"a\",\"Name\":\"b\"},{\"id\":2,\"Name\":\"x\"},{\"id\":3,\"name\":\"c\"},"
                        "{\"ID\":7,\"id\":5,\"v\":\"seven\"},{\"ID\":5,\"id\":6}]",
                        "count 5",
                        "cursor 6={\"ID\":5,\"id\":6} 5={\"ID\":7,\"id\":5,\"v\":\"seven\"} 3={\"id\":3,\"name\":\"c\"} "
                        "2={\"id\":2,\"Name\":\"x\"} 1={\"id\":1,\"name\":\"a\",\"Name\":\"b\"}",
                        "5 {\"id\":5,\"v\":\"five\"}",
                        "2 {\"id\":2,\"name\":\"y\",\"NAME\":\"z\"}",
                        "6 {\"ID\":5,\"id\":6}",
                    }));
}

// A record that its store's columns cannot hold is kept whole as it was put: each getter
// runs once, in the put, whether the put runs at once or waits for an earlier transaction,
// so a getter that aborts on a second read never runs and a change after the put is not
// kept (nor is a value's sharing lost: one object under two names stays one); both
// transactions complete.
TEST_F(IndexedDBPageTest, ARecordKeptWholeIsTheValueAsItWasPut) {
    std::vector<std::string> seen = runUntil(
        "open('getters', 1, function (db) { db.createObjectStore('s', {keyPath: 'id'}); }, function (db) {"
        "  var calls = 0, now = {id: 1, a: 1, A: 2}, later = {id: 2, b: 1, B: 2, c: {d: 1}};"
        "  later.e = later.c;"
        "  Object.defineProperty(now, 'g', {enumerable: true, get: function () {"
        "    if (++calls > 1) t.abort();"
        "    return calls;"
        "  }});"
        "  Object.defineProperty(later, 'g', {enumerable: true, get: function () { return ++calls; }});"
        "  var t = db.transaction('s', 'readwrite'), q = db.transaction('s', 'readwrite');"
        "  t.objectStore('s').put(now);"
        "  q.objectStore('s').put(later);"
        "  later.b = 'changed'; later.c.d = 'changed';"
        "  t.oncomplete = function () { record('idb first complete'); };"
        "  t.onabort = function () { record('idb first aborted'); };"
        "  q.oncomplete = function () {"
        "    db.transaction('s').objectStore('s').getAll().onsuccess = function (e) {"
        "      var all = e.target.result;"
        "      record('idb ' + calls + ' reads ' + show(all) + ', shared ' + (all[1].c === all[1].e));"
        "    };"
        "  };"
        "});",
        2);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "first complete",
                        "2 reads [{\"id\":1,\"a\":1,\"A\":2,\"g\":1},{\"id\":2,\"b\":1,\"B\":2,\"c\":{\"d\":1},"
                        "\"e\":{\"d\":1},\"g\":2}], shared true",
                    }));
}

// A store takes any number of property names: one record of 2,500 of them, and 2,100
// records that each bring a name of their own (more than SQLite's 2,000 columns), read back
// whole, counted, and again after the database was opened anew.
TEST_F(IndexedDBPageTest, AStoreTakesAnyNumberOfPropertyNames) {
    std::vector<std::string> seen = runUntil(
        "function check(db) {"
        "  var r = db.transaction(['one', 'many']), many = r.objectStore('many');"
        "  r.objectStore('one').get('big').onsuccess = function (e) {"
        "    var big = e.target.result, keys = Object.keys(big), wrong = 0;"
        "    for (var i = 0; i < 2500; i++) if (big['p' + i] !== i) wrong++;"
        "    record('idb big ' + keys.length + ' properties, ' + wrong + ' wrong');"
        "  };"
        "  many.count().onsuccess = function (e) { record('idb count ' + e.target.result); };"
        "  [0, 2099].forEach(function (k) {"
        "    many.get(k).onsuccess = function (e) { record('idb get ' + show(e.target.result)); };"
        "  });"
        "  many.getAll().onsuccess = function (e) {"
        "    var wrong = e.target.result.filter(function (v, i) {"
        "      return v.id !== i || v['t' + i] !== i || Object.keys(v).length !== 2;"
        "    });"
        "    record('idb all ' + e.target.result.length + ', ' + wrong.length + ' wrong');"
        "  };"
        "}"
        "open('wide', 1, function (db) {"
        "  db.createObjectStore('one', {keyPath: 'id'}); db.createObjectStore('many', {keyPath: 'id'});"
        "}, function (db) {"
        "  var t = db.transaction(['one', 'many'], 'readwrite'), big = {id: 'big'};"
        "  for (var i = 0; i < 2500; i++) big['p' + i] = i;"
        "  put(t.objectStore('one').put(big), 'big');"
        "  for (var k = 0; k < 2100; k++) { var r = {id: k}; r['t' + k] = k; put(t.objectStore('many').put(r), k); }"
        "  t.oncomplete = function () {"
        "    check(db);"
        "    db.close();"
        "    open('wide', 1, null, check);"
        "  };"
        "});",
        10);
    std::vector<std::string> once = {
        "big 2501 properties, 0 wrong", "count 2100",      "get {\"id\":0,\"t0\":0}",
        "get {\"id\":2099,\"t2099\":2099}", "all 2100, 0 wrong",
    };
    std::vector<std::string> expected = once;
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(seen, expected);
}

// Stores may be named as SQLite names its own tables, or empty, and properties may hold a
// NUL in their names: they keep their records, and the database lists them when opened
// again.
TEST_F(IndexedDBPageTest, NamesTheEngineReservesAreAPagesToo) {
    std::vector<std::string> seen = runUntil(
        "var names = ['', 'sqlite_master', 'sqlite_x'];"
        "open('reserved', 1, function (db) {"
        "  names.forEach(function (n) { db.createObjectStore(n, {keyPath: 'id'}); });"
        "}, function (db) {"
        "  var t = db.transaction(names, 'readwrite');"
        "  names.forEach(function (n, i) { t.objectStore(n).put({id: i, store: n, 'a\\0b': 'nul', a: 'no nul'}); });"
        "  t.oncomplete = function () {"
        "    db.close();"
        "    open('reserved', 1, null, function (db) {"
        "      record('idb names ' + show(Array.from(db.objectStoreNames)));"
        "      var r = db.transaction(names);"
        "      names.forEach(function (n) {"
        "        r.objectStore(n).getAll().onsuccess = function (e) { record('idb ' + show(e.target.result)); };"
        "      });"
        "    });"
        "  };"
        "});",
        4);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "names [\"\",\"sqlite_master\",\"sqlite_x\"]",
                        "[{\"id\":0,\"store\":\"\",\"a\\u0000b\":\"nul\",\"a\":\"no nul\"}]",
                        "[{\"id\":1,\"store\":\"sqlite_master\",\"a\\u0000b\":\"nul\",\"a\":\"no nul\"}]",
                        "[{\"id\":2,\"store\":\"sqlite_x\",\"a\\u0000b\":\"nul\",\"a\":\"no nul\"}]",
                    }));
}

// An index name belongs to its store: the same name in two stores makes two indexes,
// deleting one leaves the other, a second of one name in a store throws ConstraintError,
// and the stores list theirs when the database is opened again. A unique index holds for
// every record, a record kept whole (its names clash but for case) as one of columns.
TEST_F(IndexedDBPageTest, IndexNamesBelongToTheirStore) {
    std::vector<std::string> seen = runUntil(
        "open('idx', 1, function (db) {"
        "  var a = db.createObjectStore('a', {keyPath: 'id'}), b = db.createObjectStore('b', {keyPath: 'id'});"
        "  a.createIndex('byName', 'name', {unique: true}); b.createIndex('byName', 'name', {unique: true});"
        "  try { b.createIndex('byName', 'other'); } catch (e) { record('idb twice ' + e.name); }"
        "  a.deleteIndex('byName');"
        "  try { a.deleteIndex('byName'); } catch (e) { record('idb gone ' + e.name); }"
        "  record('idb upgrade ' + show([Array.from(a.indexNames), Array.from(b.indexNames)]));"
        "}, function (db) {"
        "  db.close();"
        "  open('idx', 1, null, function (db) {"
        "    var t = db.transaction(['a', 'b'], 'readwrite'), a = t.objectStore('a'), b = t.objectStore('b');"
        "    record('idb reopened ' + show([Array.from(a.indexNames), Array.from(b.indexNames)]));"
        "    a.add({id: 1, name: 'n'}); put(a.add({id: 2, name: 'n'}), 'a');"
        "    b.put({id: 1, name: 'n', Name: 'kept whole'});"
        "    put(b.add({id: 2, name: 'n'}), 'b of columns');"
        "    put(b.add({id: 3, name: 'n', NAME: 'kept whole too'}), 'b kept whole');"
        "    b.put({id: 4, name: 'm', NAME: 'kept whole'});"
        "    t.oncomplete = function () {"
        "      var r = db.transaction(['a', 'b']);"
        "      r.objectStore('a').getAllKeys().onsuccess = function (e) { record('idb a keys ' + e.target.result); };"
        "      r.objectStore('b').getAllKeys().onsuccess = function (e) { record('idb b keys ' + e.target.result); };"
        "    };"
        "  });"
        "});",
        8);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "twice ConstraintError",
                        "gone NotFoundError",
                        "upgrade [[],[\"byName\"]]",
                        "reopened [[],[\"byName\"]]",
                        "b of columns ConstraintError",
                        "b kept whole ConstraintError",
                        "a keys 1,2",
                        "b keys 1,4",
                    }));
}

// An index made over records the store has already covers them all, kept whole or in
// columns, in a store of in-line keys and in one of out-of-line keys; an upgrade whose new
// index those records break aborts with ConstraintError and leaves the database as it was.
TEST_F(IndexedDBPageTest, IndexesMadeLaterCoverTheRecordsThereAre) {
    std::vector<std::string> seen = runUntil(
        "open('fill', 1, function (db, t) {"
        "  var s = db.createObjectStore('s', {keyPath: 'id'}), o = db.createObjectStore('o');"
        "  s.put({id: 1, name: 'a', Name: 'x'}); s.put({id: 2, name: 'b'}); s.put({id: 5, name: 'e', Name: 'x'});"
        "  o.put({name: 'a'}, 1); o.put({name: 'b'}, 2);"
        "}, function (db) {"
        "  db.close();"
        "  open('fill', 2, function (db, t) {"
        "    var s = t.objectStore('s'), o = t.objectStore('o');"
        "    s.createIndex('byName', 'name', {unique: true}); o.createIndex('byName', 'name', {unique: true});"
        "    put(s.add({id: 3, name: 'a'}), 'in-line a');"
        "    put(o.add({name: 'b'}, 3), 'out-of-line b');"
        "    put(s.add({id: 4, name: 'd'}), 'in-line d');"
        "  }, function (db) {"
        "    db.close();"
        "    open('fill', 3, function (db, t) {"
        "      t.objectStore('s').createIndex('byCase', 'Name', {unique: true});"
        "    }, function () { record('idb version 3 opened'); });"
        "    open('fill', undefined, null, function (db) {"
        "      var s = db.transaction('s').objectStore('s');"
        "      record('idb then ' + db.version + ' ' + show(Array.from(s.indexNames)));"
        "      s.getAllKeys().onsuccess = function (e) { record('idb keys ' + e.target.result); };"
        "    });"
        "  });"
        "});",
        6);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "in-line a ConstraintError",
                        "out-of-line b ConstraintError",
                        "upgrade aborted ConstraintError",
                        "open fill 3: AbortError",
                        "then 2 [\"byName\"]",
                        "keys 1,2,4,5",
                    }));
}

// A database that the layer before this one wrote (made by it, written here with its SQL):
// a store of in-line keys with a unique index, a store of out-of-line keys and one with a key
// generator. It reads back the same, lists its index, keeps its uniqueness and its
// generator, and takes new stores (one named as a table SQLite keeps, one equal but for case
// to an old one) and records its columns cannot hold.
TEST_F(IndexedDBPageTest, DatabaseOfTheLayerBeforeReadsBackTheSame) {
    std::string folder = nimbo::FileUtils::shared().getWorkDirectory() + "databases";
    std::filesystem::create_directories(folder);
    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open((folder + "/legacy").c_str(), &file), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(file,
                           "PRAGMA user_version = 1;"
                           "CREATE TABLE \"saves\" (\"id\" PRIMARY KEY, \"name\", \"level\", \"flags\", \"when\", "
                           "\"done\", \"note\");"
                           "INSERT INTO saves VALUES(1.0,'ann',3.0,X'636c6f6e653b5b302c7b2261223a5b312c325d7d5d00',"
                           "X'636c6f6e653b5b312c7b2264223a357d5d00',NULL,NULL);"
                           "INSERT INTO saves VALUES(2.0,'bob',NULL,NULL,NULL,1,NULL);"
                           "INSERT INTO saves VALUES('x','cy',NULL,NULL,NULL,NULL,'it''s');"
                           "CREATE TABLE \"\x01store-info\" (\"name\" PRIMARY KEY, \"keyPath\", \"autoIncrement\", "
                           "\"current\");"
                           "INSERT INTO \"\x01store-info\" VALUES('saves','id',0,1);"
                           "INSERT INTO \"\x01store-info\" VALUES('slots',NULL,0,1);"
                           "INSERT INTO \"\x01store-info\" VALUES('log',NULL,1,3.0);"
                           "CREATE TABLE \"slots\" (\"id\" PRIMARY KEY, \"value\");"
                           "INSERT INTO slots VALUES('slot',X'636c6f6e653b5b2276616c7565222c7b226f223a7b226c6576656c"
                           "223a372c22636f696e73223a37307d7d5d00');"
                           "INSERT INTO slots VALUES(2.0,X'636c6f6e653b5b2276616c7565222c22706c61696e2074657874225d00');"
                           "CREATE TABLE \"log\" (\"id\" PRIMARY KEY, \"value\");"
                           "INSERT INTO log VALUES(1.0,X'636c6f6e653b5b2276616c7565222c7b226f223a7b226d7367223a226f6e"
                           "65227d7d5d00');"
                           "INSERT INTO log VALUES(2.0,X'636c6f6e653b5b2276616c7565222c7b226f223a7b226d7367223a2274"
                           "776f227d7d5d00');"
                           "CREATE UNIQUE INDEX \"byName\" ON \"saves\" (\"name\");",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(file);

    const std::string readAll =
        "function readAll(db, then) {"
        "  var r = db.transaction(['saves', 'slots', 'log']), out = [];"
        "  ['saves', 'slots', 'log'].forEach(function (n) {"
        "    r.objectStore(n).getAll().onsuccess = function (e) { out.push(show(e.target.result)); };"
        "  });"
        "  r.oncomplete = function () { record('idb ' + out.join(' ')); if (then) then(); };"
        "}";
    const std::string before =
        "[{\"id\":1,\"name\":\"ann\",\"level\":3,\"flags\":[1,2],\"when\":\"1970-01-01T00:00:00.005Z\"},"
        "{\"id\":2,\"name\":\"bob\",\"done\":true},{\"id\":\"x\",\"name\":\"cy\",\"note\":\"it's\"}] "
        "[\"plain text\",{\"level\":7,\"coins\":70}] [{\"msg\":\"one\"},{\"msg\":\"two\"}]";
    std::vector<std::string> seen = runUntil(
        readAll +
            "open('legacy', 1, null, function (db) {"
            "  readAll(db, function () {"
            "    var t = db.transaction(['saves', 'log'], 'readwrite'), saves = t.objectStore('saves');"
            "    record('idb indexes ' + show(Array.from(saves.indexNames)));"
            "    put(saves.add({id: 4, name: 'ann'}), 'taken');"
            "    t.objectStore('log').add({msg: 'three'}).onsuccess = function (e) {"
            "      record('idb log ' + e.target.result);"
            "    };"
            "    t.oncomplete = function () {"
            "      db.close();"
            "      open('legacy', 2, function (db, u) {"
            "        db.createObjectStore('sqlite_x', {keyPath: 'id'}).put({id: 1, v: 'new'});"
            "        db.createObjectStore('Saves', {keyPath: 'id'}).put({id: 1, v: 'other case'});"
            "        u.objectStore('saves').put({id: 9, NAME: 'z', Name: 'w'});"
            "        u.objectStore('slots').createIndex('byName', 'level', {unique: true});"
            "        put(u.objectStore('slots').put({level: 7}, 'copy'), 'level taken');"
            "      }, function (db) {"
            "        record('idb names ' + show(Array.from(db.objectStoreNames)));"
            "        var r = db.transaction(['sqlite_x', 'Saves', 'saves']);"
            "        [['sqlite_x', 1], ['Saves', 1], ['saves', 9]].forEach(function (at) {"
            "          r.objectStore(at[0]).get(at[1]).onsuccess = function (e) { record('idb ' + show(e.target.result)); };"
            "        });"
            "        r.oncomplete = function () { readAll(db); };"
            "      });"
            "    };"
            "  });"
            "});",
        10);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        before,
                        "indexes [\"byName\"]",
                        "taken ConstraintError",
                        "log 3",
                        "level taken ConstraintError",
                        "names [\"Saves\",\"log\",\"saves\",\"slots\",\"sqlite_x\"]",
                        "{\"id\":1,\"v\":\"new\"}",
                        "{\"id\":1,\"v\":\"other case\"}",
                        "{\"id\":9,\"NAME\":\"z\",\"Name\":\"w\"}",
                        "[{\"id\":1,\"name\":\"ann\",\"level\":3,\"flags\":[1,2],\"when\":\"1970-01-01T00:00:00.005Z\"},"
                        "{\"id\":2,\"name\":\"bob\",\"done\":true},{\"id\":9,\"NAME\":\"z\",\"Name\":\"w\"},"
                        "{\"id\":\"x\",\"name\":\"cy\",\"note\":\"it's\"}] "
                        "[\"plain text\",{\"level\":7,\"coins\":70}] [{\"msg\":\"one\"},{\"msg\":\"two\"},{\"msg\":\"three\"}]",
                    }));
}

// A store that the layer before grew to SQLite's 2,000 columns (a column for each property
// name it met) keeps taking records: one with a name of its own, and ones kept whole (a name
// equal but for case to a column's, a name the layer keeps for itself) are kept beside the
// table (also after a transaction that kept the first of them was rolled back), and read
// back, walked, counted, replaced and deleted as the others, also after the database was
// opened anew; a unique index holds for them too, the layer before's and one made over them
// later.
TEST_F(IndexedDBPageTest, AStoreTheLayerBeforeFilledToItsLastColumnTakesEveryRecord) {
    std::string folder = nimbo::FileUtils::shared().getWorkDirectory() + "databases";
    std::filesystem::create_directories(folder);
    std::string table = "CREATE TABLE \"saves\" (\"id\" PRIMARY KEY";
    for (int i = 1; i < 2000; ++i) table += ", \"p" + std::to_string(i) + "\"";
    table += ");";
    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open((folder + "/full").c_str(), &file), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(file,
                           ("PRAGMA user_version = 1;" + table +
                            "INSERT INTO saves (id, p1, p1999) VALUES (1.0, 'a', 'z');"
                            "CREATE UNIQUE INDEX \"byTwo\" ON \"saves\" (\"p2\");"
                            "CREATE TABLE \"\x01store-info\" (\"name\" PRIMARY KEY, \"keyPath\", \"autoIncrement\", "
                            "\"current\");"
                            "INSERT INTO \"\x01store-info\" VALUES('saves','id',0,1);")
                               .c_str(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(file);

    std::vector<std::string> seen = runUntil(
        "function readAll(db, label, then) {"
        "  var r = db.transaction('saves'), s = r.objectStore('saves'), walked = [];"
        "  s.get(3).onsuccess = function (e) { record('idb ' + label + ' get ' + show(e.target.result)); };"
        "  s.getAll().onsuccess = function (e) { record('idb ' + label + ' all ' + show(e.target.result)); };"
        "  s.count().onsuccess = function (e) { record('idb ' + label + ' count ' + e.target.result); };"
        "  s.openCursor(null, 'prev').onsuccess = function (e) {"
        "    var c = e.target.result;"
        "    if (c) { walked.push(c.key + '=' + show(c.value)); c.continue(); }"
        "    else record('idb ' + label + ' cursor ' + walked.join(' '));"
        "  };"
        "  if (then) r.oncomplete = then;"
        "}"
        "open('full', 1, null, function (db) {"
        "  var gone = db.transaction('saves', 'readwrite');"
        "  gone.objectStore('saves').put({id: 9, brandNew: 'rolled back'}).onsuccess = function () { gone.abort(); };"
        "  var t = db.transaction('saves', 'readwrite'), s = t.objectStore('saves');"
        "  put(s.put({id: 2, brandNew: 'x', p3: 5}), 'new name');"
        "  put(s.put({id: 3, P1: 'b', p2: 7}), 'case');"
        "  put(s.put({id: 4, '\\x01odd': true}), 'odd');"
        "  put(s.put({id: 5, brandNew: 'y'}), 'five');"
        "  put(s.put({id: 5, p4: 'back'}), 'five again');"
        "  put(s.add({id: 2, p1: 'dup'}), 'key taken');"
        "  put(s.add({id: 6, p2: 7}), 'index value taken');"
        "  s.delete(4);"
        "  t.oncomplete = function () {"
        "    readAll(db, 'now', function () {"
        "      db.close();"
        "      open('full', 1, null, function (again) {"
        "        readAll(again, 'reopened', function () {"
        "          again.close();"
        "          open('full', 2, function (up, u) {"
        "            u.objectStore('saves').createIndex('byThree', 'p3', {unique: true});"
        "            put(u.objectStore('saves').add({id: 8, p3: 5}), 'index value of a record aside taken');"
        "          }, function () {});"
        "        });"
        "      });"
        "    });"
        "  };"
        "});",
        11);
    const std::string all = "[{\"id\":1,\"p1\":\"a\",\"p1999\":\"z\"},{\"id\":2,\"brandNew\":\"x\",\"p3\":5},"
                            "{\"id\":3,\"P1\":\"b\",\"p2\":7},{\"id\":5,\"p4\":\"back\"}]";
    const std::string cursor = "5={\"id\":5,\"p4\":\"back\"} 3={\"id\":3,\"P1\":\"b\",\"p2\":7} "
                               "2={\"id\":2,\"brandNew\":\"x\",\"p3\":5} 1={\"id\":1,\"p1\":\"a\",\"p1999\":\"z\"}";
    std::vector<std::string> expected = {"key taken ConstraintError", "index value taken ConstraintError"};
    for (const char* label : {"now", "reopened"}) {
        const std::string at = std::string(label) + " ";
        expected.insert(expected.end(), {at + "get {\"id\":3,\"P1\":\"b\",\"p2\":7}", at + "all " + all,
                                         at + "count 4", at + "cursor " + cursor});
    }
    expected.push_back("index value of a record aside taken ConstraintError");
    EXPECT_EQ(seen, expected);

    // The table kept its 2,000 columns; the two records kept whole lie beside it.
    ASSERT_EQ(sqlite3_open((folder + "/full").c_str(), &file), SQLITE_OK);
    auto number = [&](const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        int64_t n = -1;
        if (sqlite3_prepare_v2(file, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            n = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return n;
    };
    EXPECT_EQ(number("SELECT COUNT(*) FROM pragma_table_info('saves')"), 2000);
    EXPECT_EQ(number("SELECT COUNT(*) FROM \"\x01records aside\" WHERE \"table\" = 'saves'"), 2);
    sqlite3_close(file);
}

}  // namespace
}  // namespace runtimetest
