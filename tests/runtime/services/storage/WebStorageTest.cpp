// localStorage and sessionStorage: both backends, the key list, identifications and where
// their data goes, and the session maps that outlive a runtime.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/AppHome.h"
#include "platform/foundation/UserDefaults.h"
#include "rapidjson/document.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/RuntimeOptions.h"
#include "runtime/core/script/CurrentRuntime.h"
#include "runtime/core/script/ScriptEngineHost.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/storage/SqliteStorage.h"
#include "runtime/services/storage/WebStorage.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TempHome.h"

using nimbo::WebStorage;
namespace fs = std::filesystem;

namespace {

class WebStorageTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        WebStorage::resetForTesting();
        nimbo::RuntimeOptions::clear();
        nimbo::FileUtils::shared().setWorkDirectory(work.path() + "/games");
        nimbo::setCurrentRuntime(&runtime);
        previousSink_ = nimbo::Log::setSystemLogSink(testsupport::lineSink(logLines, logMutex_, false));
    }
    void TearDown() override {
        WebStorage::resetForTesting();
        nimbo::setCurrentRuntime(nullptr);
        nimbo::RuntimeOptions::clear();
        nimbo::FileUtils::shared().reset();
        nimbo::Log::setSystemLogSink(previousSink_);
        TempHomeTest::TearDown();
    }

    std::string localGet(const std::string& key) {
        bool missing = false;
        std::string v = WebStorage::localGetItem(key, missing);
        return missing ? "<missing>" : v;
    }
    std::string sessionGet(const std::string& key) {
        bool missing = false;
        std::string v = WebStorage::sessionGetItem(key, missing);
        return missing ? "<missing>" : v;
    }
    bool logged(const std::string& text) const {
        for (const std::string& l : logLines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::string preferences() const { return foundation::AppHome::preferences(); }

    testsupport::TempDir work;
    nimbo::ScriptEngineHost runtime;  // the current runtime: its mode
    std::vector<std::string> logLines;

private:
    nimbo::Log::SystemLogSink previousSink_;
    std::mutex logMutex_;
};

TEST_F(WebStorageTest, ValuesWithQuotesRoundTripInBothBackends) {
    const std::string key = "it's";
    const std::string value = "x'); DROP TABLE data; -- \"quoted\" \xE4\xB8\xAD";
    for (bool database : {false, true}) {
        SCOPED_TRACE(database ? "database" : "defaults");
        if (database) nimbo::RuntimeOptions::set("localStorageDb", "store/local.db");
        WebStorage::open("http://game.example.com/index.html");
        WebStorage::localSetItem(key, value);
        WebStorage::localSetItem("plain", "1");
        EXPECT_EQ(localGet(key), value);
        EXPECT_EQ(localGet("plain"), "1");
        EXPECT_EQ(localGet("absent"), "<missing>");

        // Still there after a restart of the runtime.
        WebStorage::close();
        foundation::UserDefaults::resetForTesting();
        WebStorage::open("http://game.example.com/index.html");
        EXPECT_EQ(localGet(key), value);

        WebStorage::localRemoveItem(key);
        WebStorage::localRemoveItem("never stored");
        EXPECT_EQ(localGet(key), "<missing>");
        EXPECT_EQ(localGet("plain"), "1");
        WebStorage::localClear();
        EXPECT_EQ(localGet("plain"), "<missing>");
        WebStorage::close();
    }
    EXPECT_TRUE(fs::is_regular_file(work.path() + "/games/store/local.db"));
    EXPECT_FALSE(logged("execSql fail"));
}

// What a script stores comes back byte for byte in both backends, across a restart: text
// with a lone surrogate (in its three-byte form), NUL bytes and plain text alike, in values
// and in keys (keys that differ only in their lone surrogates stay two keys); and every
// stored key is listed, whatever run stored it.
TEST_F(WebStorageTest, ValuesComeBackByteForByteAndEveryKeyIsListedAfterARestart) {
    const std::string lone = std::string("A\xED\xA0\x80" "B\xED\xBF\xBF" "C", 9);  // A d800 B dfff C
    const std::string nul = std::string("x\0y", 3);
    const std::string loneKeyA = "k\xED\xA0\x80", loneKeyB = "k\xED\xAF\xBF";  // k d800, k dbff
    const std::string markedKey = "\xEF\xA3\xBF" "wtf8:eA==";  // reads like a kept lone key
    for (bool database : {false, true}) {
        SCOPED_TRACE(database ? "database" : "defaults");
        if (database) nimbo::RuntimeOptions::set("localStorageDb", "store/bytes.db");
        WebStorage::open("http://game.example.com/index.html");
        ASSERT_TRUE(WebStorage::localSetItem("slot1", lone));
        ASSERT_TRUE(WebStorage::localSetItem("slot2", nul));
        ASSERT_TRUE(WebStorage::localSetItem("slot3", "plain"));
        ASSERT_TRUE(WebStorage::localSetItem(loneKeyA, "a"));
        ASSERT_TRUE(WebStorage::localSetItem(loneKeyB, "b"));
        ASSERT_TRUE(WebStorage::localSetItem(markedKey, "m"));
        WebStorage::close();
        foundation::UserDefaults::resetForTesting();

        WebStorage::open("http://game.example.com/index.html");
        EXPECT_EQ(localGet("slot1"), lone);
        EXPECT_EQ(localGet("slot2"), nul);
        EXPECT_EQ(localGet("slot3"), "plain");
        EXPECT_EQ(localGet(loneKeyA) + localGet(loneKeyB) + localGet(markedKey) + localGet("x"), "abm<missing>");
        std::vector<std::string> keys = WebStorage::localKeys();
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::vector<std::string>{loneKeyA, loneKeyB, "slot1", "slot2", "slot3", markedKey}));
        WebStorage::localRemoveItem(loneKeyA);
        EXPECT_EQ(localGet(loneKeyA) + localGet(loneKeyB), "<missing>b");
        // The quota counts what the values take: a full store still refuses growth.
        EXPECT_FALSE(WebStorage::localSetItem("huge", std::string(WebStorage::kQuotaBytes, 'x')));
        WebStorage::localClear();
        EXPECT_TRUE(WebStorage::localKeys().empty());
        WebStorage::close();
    }
}

TEST_F(WebStorageTest, DatabaseKeyListReportsKeysAndFileSize) {
    nimbo::RuntimeOptions::set("localStorageDb", work.path() + "/abs/keys.db");  // an absolute path is taken as is
    WebStorage::open("http://game.example.com/");
    WebStorage::localSetItem("a", "1");
    WebStorage::localSetItem("b\"c", std::string(30000, 'x'));

    auto parse = [](const std::string& text) {
        rapidjson::Document d;
        d.Parse(text.c_str());
        return d;
    };
    std::string text = WebStorage::localGetItemKeyList();
    rapidjson::Document list = parse(text);
    ASSERT_TRUE(list.IsObject()) << text;
    EXPECT_EQ(text.rfind("{\"limitSize\":10240,\"currentSize\":", 0), 0u) << text;
    uintmax_t bytes = fs::file_size(work.path() + "/abs/keys.db");
    ASSERT_GT(bytes, 30000u);
    EXPECT_EQ(list["currentSize"].GetInt64(), static_cast<int64_t>(bytes / 1024));
    ASSERT_EQ(list["keys"].Size(), 2u);
    EXPECT_STREQ(list["keys"][0].GetString(), "a");
    EXPECT_STREQ(list["keys"][1].GetString(), "b\"c");

    // A file whose size cannot be read reports 2; the open connection still lists the keys.
    fs::remove(work.path() + "/abs/keys.db");
    list = parse(WebStorage::localGetItemKeyList());
    EXPECT_EQ(list["currentSize"].GetInt64(), 2);
    EXPECT_EQ(list["keys"].Size(), 2u);
}

// Each store takes kQuotaBytes of keys and values (UTF-8): a write past it is refused and
// changes nothing; writes that do not grow the store are taken; what a reopened store
// already holds counts.
TEST_F(WebStorageTest, StoresRefuseWritesPastTheirQuota) {
    const std::string big(WebStorage::kQuotaBytes / 2 + 1, 'x');
    const std::string bigger(WebStorage::kQuotaBytes / 2 + 100, 'y');
    for (bool database : {false, true}) {
        SCOPED_TRACE(database ? "database" : "defaults");
        if (database) nimbo::RuntimeOptions::set("localStorageDb", "quota.db");
        WebStorage::open("http://quota.example.com/");
        EXPECT_TRUE(WebStorage::localSetItem("a", big));
        EXPECT_FALSE(WebStorage::localSetItem("b", big));
        EXPECT_EQ(localGet("b"), "<missing>");
        EXPECT_TRUE(WebStorage::localSetItem("a", bigger));  // grows, still within the quota
        EXPECT_TRUE(WebStorage::localSetItem("a", "small"));
        EXPECT_TRUE(WebStorage::localSetItem("b", big));
        WebStorage::close();
        foundation::UserDefaults::resetForTesting();

        WebStorage::open("http://quota.example.com/");
        EXPECT_FALSE(WebStorage::localSetItem("c", big));
        EXPECT_EQ(localGet("b").size(), big.size());
        WebStorage::localRemoveItem("b");
        EXPECT_TRUE(WebStorage::localSetItem("c", big));
        WebStorage::localClear();
        EXPECT_TRUE(WebStorage::localSetItem("d", big));
        WebStorage::localClear();
        WebStorage::close();
    }

    WebStorage::open("http://quota.example.com/");
    EXPECT_TRUE(WebStorage::sessionSetItem("a", big));
    EXPECT_FALSE(WebStorage::sessionSetItem("b", big));
    EXPECT_EQ(sessionGet("b"), "<missing>");
    WebStorage::sessionRemoveItem("a");
    EXPECT_TRUE(WebStorage::sessionSetItem("b", big));
    WebStorage::sessionClear();
    EXPECT_TRUE(WebStorage::sessionSetItem("a", big));
}

// The database store's writes of one turn of the main queue share a transaction: another
// reader sees them once the turn has ended, or once the store is closed.
TEST_F(WebStorageTest, DatabaseWritesOfATurnAreCommittedWhenTheTurnEnds) {
    nimbo::AsyncTaskManager::create();
    nimbo::RuntimeOptions::set("localStorageDb", "turns.db");
    const std::string path = work.path() + "/games/turns.db";
    auto rowsSeenByAnotherReader = [&] {
        sqlite3* db = nullptr;
        int rows = -1;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
            sqlite3_exec(db, "SELECT COUNT(*) FROM data", [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = std::atoi(values[0]);
                return 0;
            }, &rows, nullptr);
        sqlite3_close(db);
        return rows;
    };
    WebStorage::open("http://game.example.com/");
    for (int i = 0; i < 100; ++i) WebStorage::localSetItem("k" + std::to_string(i), "v");
    WebStorage::localRemoveItem("k0");
    EXPECT_EQ(localGet("k1"), "v");
    EXPECT_EQ(localGet("k0"), "<missing>");
    EXPECT_EQ(rowsSeenByAnotherReader(), 0);
    nimbo::AsyncTaskManager::runMainThreadCallbacks();
    EXPECT_EQ(rowsSeenByAnotherReader(), 99);

    WebStorage::localSetItem("late", "v");
    WebStorage::close();
    EXPECT_EQ(rowsSeenByAnotherReader(), 100);
    nimbo::AsyncTaskManager::runMainThreadCallbacks();  // the closed store's commit does nothing
    nimbo::AsyncTaskManager::destroy();
    EXPECT_FALSE(logged("execSql fail"));
}

// The defaults store lists its keys as the database store does; its size is what its keys
// and values take, in KiB rounded down.
TEST_F(WebStorageTest, DefaultsKeyListReportsKeysAndStoredSize) {
    WebStorage::open("http://game.example.com/");
    EXPECT_EQ(WebStorage::localGetItemKeyList(), "{\"limitSize\":10240,\"currentSize\":0,\"keys\":[]}");
    WebStorage::localSetItem("slot 2", "1");
    WebStorage::localSetItem("slot \"1\"", std::string(30000, 'x'));
    WebStorage::localSetItem("gone", "v");
    WebStorage::localRemoveItem("gone");
    EXPECT_EQ(WebStorage::localGetItemKeyList(),
              "{\"limitSize\":10240,\"currentSize\":29,\"keys\":[\"slot \\\"1\\\"\",\"slot 2\"]}");
    WebStorage::localClear();
    EXPECT_EQ(WebStorage::localGetItemKeyList(), "{\"limitSize\":10240,\"currentSize\":0,\"keys\":[]}");
}

TEST_F(WebStorageTest, DatabaseThatCannotOpenIsLoggedAndInert) {
    fs::create_directories(work.path() + "/games/taken.db");  // a folder where the file should be
    nimbo::RuntimeOptions::set("localStorageDb", "taken.db");
    WebStorage::open("http://game.example.com/");
    EXPECT_TRUE(logged("sqlite3_open fail,dbName:" + work.path() + "/games/taken.db"));
    WebStorage::localSetItem("k", "v");
    EXPECT_EQ(localGet("k"), "<missing>");
    EXPECT_EQ(WebStorage::localGetItemKeyList(), "");
}

TEST_F(WebStorageTest, SessionStorageIsSharedPerHostAndOutlivesTheRuntime) {
    WebStorage::open("http://Game.Example.com/first/index.html");
    EXPECT_EQ(WebStorage::identification(), "game.example.com");
    WebStorage::sessionSetItem("k", "first");
    WebStorage::localSetItem("k", "local first");
    WebStorage::close();

    WebStorage::open("http://other.example.com/");
    EXPECT_EQ(sessionGet("k"), "<missing>");
    EXPECT_EQ(localGet("k"), "<missing>");
    WebStorage::sessionSetItem("k", "other");
    WebStorage::close();

    WebStorage::open("http://game.example.com/second/page.html");
    EXPECT_EQ(sessionGet("k"), "first");
    EXPECT_EQ(localGet("k"), "local first");
    WebStorage::sessionRemoveItem("k");
    WebStorage::sessionRemoveItem("never set");
    EXPECT_EQ(sessionGet("k"), "<missing>");
    WebStorage::sessionSetItem("a", "1");
    WebStorage::sessionClear();
    EXPECT_EQ(sessionGet("a"), "<missing>");
    WebStorage::close();

    WebStorage::open("http://other.example.com/");
    EXPECT_EQ(sessionGet("k"), "other");
}

TEST_F(WebStorageTest, CallsWhileClosedDoNothing) {
    WebStorage::localSetItem("k", "v");
    WebStorage::sessionSetItem("k", "v");
    EXPECT_EQ(localGet("k"), "<missing>");
    EXPECT_EQ(sessionGet("k"), "<missing>");
    EXPECT_EQ(WebStorage::localGetItemKeyList(), "");
    EXPECT_FALSE(WebStorage::isOpen());
}

TEST_F(WebStorageTest, MiniGameIdentificationNamesASuiteInsidePreferences) {
    runtime.mode = 1;
    nimbo::RuntimeOptions::set("wx.identification", "../../escape/wx");
    WebStorage::open("");
    EXPECT_EQ(WebStorage::identification(), "../../escape/wx");
    WebStorage::localSetItem("k", "v");
    WebStorage::close();

    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(home))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::path(files[0]).parent_path(), fs::path(preferences()));
}

// Whatever the game is called, its localStorage is never the app's own defaults suite: a
// mini-game without an identification, and a web game served from a host named like the
// app's suite (in any case), neither read nor clear the app's settings.
TEST_F(WebStorageTest, GamesNeverShareTheAppsOwnDefaults) {
    auto app = foundation::UserDefaults::standardUserDefaults();
    std::string appSuite = app->suiteName();
    std::string upper = appSuite;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        int mode;
        std::string url;
    } cases[] = {{1, ""}, {0, "http://" + appSuite + "/index.html"}, {0, "http://" + upper + ":8080/"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        app->setString("app", "setting");
        runtime.mode = c.mode;
        WebStorage::open(c.url.c_str());
        EXPECT_EQ(localGet("setting"), "<missing>");
        WebStorage::localSetItem("setting", "game");
        WebStorage::localClear();
        WebStorage::close();
        EXPECT_EQ(app->stringForKey("setting"), "app");
    }
}

}  // namespace
