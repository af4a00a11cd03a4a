// Storage in the runtime's lifecycle: a mini-game without a page opens its storage when its
// scripts start; a stop closes every IndexedDB connection and the storage.
#include <sqlite3.h>

#include "runtime/context/runtime/RuntimeFixture.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/services/storage/IndexedDB.h"
#include "runtime/services/storage/WebStorage.h"

using nimbo::IndexedDB;
using nimbo::RuntimeOptions;
using nimbo::WebStorage;

namespace {

class RuntimeStorageTest : public runtimetest::RuntimeTest {
protected:
    void TearDown() override {
        WebStorage::resetForTesting();
        IndexedDB::closeAll();
        RuntimeTest::TearDown();
    }
};

TEST_F(RuntimeStorageTest, MiniGameOpensStorageAtScriptStartAndStopClosesIt) {
    RuntimeOptions::set("runtime.mode", "1");
    RuntimeOptions::set("wx.identification", "wx-game");
    nimbo::NativeContext* runtime = makeRuntime();
    EXPECT_FALSE(WebStorage::isOpen());
    // The mini-game launch takes the global nimbo_native away; the test keeps its own.
    run(runtime, "var native = nimbo_native;");
    runtime->startScripts();
    ASSERT_TRUE(WebStorage::isOpen());
    EXPECT_EQ(WebStorage::identification(), "wx-game");

    run(runtime, "native.indexedDB.open('save', 1, {});");
    EXPECT_EQ(IndexedDB::openConnectionCount(), 1u);
    EXPECT_TRUE(std::filesystem::is_regular_file(nimbo::FileUtils::shared().getWorkDirectory() + "databases/save"));

    runtime->stop(false);
    EXPECT_FALSE(WebStorage::isOpen());
    EXPECT_EQ(IndexedDB::openConnectionCount(), 0u);
}

// A stop (a reload asked for in a request's success, say) keeps the writes of a transaction
// whose results the script heard: the connections settle before the script objects go.
TEST_F(RuntimeStorageTest, StopKeepsATransactionWhoseResultsWereHeard) {
    RuntimeOptions::set("runtime.mode", "1");
    nimbo::NativeContext* runtime = makeRuntime();
    run(runtime, "var native = nimbo_native;");
    runtime->startScripts();
    run(runtime,
        "native.indexedDB.open('save', 1, {"
        "  onUpgradeNeeded: function (db) { db.db_createObjectStore('s'); },"
        "  onSuccess: function (db) {"
        "    db.trans_begin();"
        "    db.store_put('s', {onSuccess: function () { record('put heard'); }}, 'id', {id: 1, v: 'kept'});"
        "  }"
        "});");
    for (int i = 0; i < 10 && runtimetest::calls().empty(); ++i) nimbo::AsyncTaskManager::runMainThreadCallbacks();
    ASSERT_EQ(runtimetest::calls(), std::vector<std::string>{"put heard"});
    std::string path = nimbo::FileUtils::shared().getWorkDirectory() + "databases/save";
    runtime->stop(false);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM s", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 1);
    sqlite3_finalize(count);
    sqlite3_close(db);
}

TEST_F(RuntimeStorageTest, WebGameLeavesOpeningToItsEntryPage) {
    nimbo::NativeContext* runtime = makeRuntime();
    runtime->startScripts();
    EXPECT_FALSE(WebStorage::isOpen());
}

}  // namespace
