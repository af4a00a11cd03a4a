// Storage writes: 10,000 localStorage sets in each backend; 20,000 small sets made in one
// turn of the main queue, with the turn's end, in each backend; single small sets, one per
// turn, into a store that already holds 9 MB; 10,000 IndexedDB puts in one store (new
// keys, then the same keys again as updates); 1,000 IndexedDB puts made in one turn of the
// main queue, with the turn's end that delivers their results; and a page saving a value of
// 100 kB, 1 MB and 10 MB through the page's IndexedDB (a put in its transaction until
// "complete", then a get until "success", the frames that takes included), beside writing
// and reading the same bytes straight into that store's SQLite table in its own
// transaction: the counter x_sqlite is how many times longer the page takes (at most 3 for
// 1 MB is the aim).
#include <JavaScriptCore/JavaScript.h>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/AppHome.h"
#include "platform/foundation/UserDefaults.h"
#include "runtime/context/iOSNativeContext.h"
#include "runtime/core/foundation/RuntimeOptions.h"
#include "runtime/core/script/CurrentRuntime.h"
#include "runtime/core/script/NativeValue.h"
#include "runtime/core/script/ScriptEngine.h"
#include "runtime/core/script/ScriptEngineHost.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/ios/NimboNativePlayer_ios.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/storage/IndexedDB.h"
#include "runtime/services/storage/WebStorage.h"

namespace {

constexpr int kSets = 10000;

// A fresh app home and work directory under the temporary folder, removed afterwards.
struct Scratch {
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nimbo-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        foundation::AppHome::setRoot(root + "/home");
        foundation::UserDefaults::resetForTesting();
        nimbo::FileUtils::shared().setWorkDirectory(root + "/work");
        nimbo::setCurrentRuntime(&runtime);
    }
    ~Scratch() {
        nimbo::WebStorage::resetForTesting();
        nimbo::setCurrentRuntime(nullptr);
        nimbo::RuntimeOptions::clear();
        foundation::UserDefaults::resetForTesting();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string root;
    nimbo::ScriptEngineHost runtime;
};

void setItems(benchmark::State& state, bool database) {
    Scratch scratch;
    if (database) nimbo::RuntimeOptions::set("localStorageDb", "local.db");
    int round = 0;
    for (auto _ : state) {
        nimbo::WebStorage::open(("http://game" + std::to_string(round++) + ".example.com/").c_str());
        for (int i = 0; i < kSets; ++i)
            nimbo::WebStorage::localSetItem("key" + std::to_string(i), "value of item " + std::to_string(i));
        state.PauseTiming();
        nimbo::WebStorage::localClear();
        nimbo::WebStorage::close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSets);
}

void BM_LocalStorageSetDefaults(benchmark::State& state) { setItems(state, false); }
void BM_LocalStorageSetDatabase(benchmark::State& state) { setItems(state, true); }

// A game saving 20,000 small keys from one script call, and the end of that turn.
void setItemsInOneTurn(benchmark::State& state, bool database) {
    constexpr int kKeys = 20000;
    Scratch scratch;
    nimbo::AsyncTaskManager::create();
    if (database) nimbo::RuntimeOptions::set("localStorageDb", "local20k.db");
    int round = 0;
    for (auto _ : state) {
        nimbo::WebStorage::open(("http://turn" + std::to_string(round++) + ".example.com/").c_str());
        for (int i = 0; i < kKeys; ++i)
            nimbo::WebStorage::localSetItem("key" + std::to_string(i), "value " + std::to_string(i));
        nimbo::AsyncTaskManager::runMainThreadCallbacks();
        state.PauseTiming();
        nimbo::WebStorage::localClear();
        nimbo::WebStorage::close();
        nimbo::AsyncTaskManager::runMainThreadCallbacks();
        state.ResumeTiming();
    }
    nimbo::AsyncTaskManager::destroy();
    state.SetItemsProcessed(state.iterations() * kKeys);
}
void BM_LocalStorage20000SetsDefaults(benchmark::State& state) { setItemsInOneTurn(state, false); }
void BM_LocalStorage20000SetsDatabase(benchmark::State& state) { setItemsInOneTurn(state, true); }

// One small set per turn into a store that holds 9 MB (90 values of 100 KB): what a game
// that saves a little every frame pays each frame.
void setOneItemPerTurnInALargeStore(benchmark::State& state, bool database) {
    Scratch scratch;
    nimbo::AsyncTaskManager::create();
    if (database) nimbo::RuntimeOptions::set("localStorageDb", "large.db");
    nimbo::WebStorage::open("http://large.example.com/");
    const std::string chunk(100 * 1000, 'v');
    for (int i = 0; i < 90; ++i) nimbo::WebStorage::localSetItem("chunk" + std::to_string(i), chunk);
    nimbo::AsyncTaskManager::runMainThreadCallbacks();
    int n = 0;
    for (auto _ : state) {
        nimbo::WebStorage::localSetItem("score", std::to_string(n++));
        nimbo::AsyncTaskManager::runMainThreadCallbacks();
    }
    nimbo::WebStorage::close();
    nimbo::AsyncTaskManager::destroy();
    state.SetItemsProcessed(state.iterations());
}
void BM_LocalStorageSetIn9MBStoreDefaults(benchmark::State& state) { setOneItemPerTurnInALargeStore(state, false); }
void BM_LocalStorageSetIn9MBStoreDatabase(benchmark::State& state) { setOneItemPerTurnInALargeStore(state, true); }

// Puts through the storage layer, without a script engine: results are posted to a queue
// that does not exist and dropped.
void BM_IndexedDBPut(benchmark::State& state) {
    Scratch scratch;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string path = scratch.root + "/put" + std::to_string(round++) + ".db";
        sqlite3* handle = nullptr;
        sqlite3_open(path.c_str(), &handle);
        auto* db = new nimbo::IndexedDBDatabase(handle);
        db->createObjectStore("items", {});
        state.ResumeTiming();
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < kSets / 2; ++i) {
                nimbo::IndexedDBRecord record{{"id", nimbo::NativeValue::makeNumber(i)},
                                              {"name", nimbo::NativeValue::makeString("item " + std::to_string(i))},
                                              {"level", nimbo::NativeValue::makeNumber(pass)}};
                db->put("items", nullptr, "id", record);
                for (auto& field : record) nimbo::NativeValue::release(field.value);
            }
        }
        state.PauseTiming();
        db->close();
        db->releaseRef();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSets);
}

// A game saving 1,000 records from one script call: the puts, then the drain of the
// main-thread queue that follows the script's turn.
void BM_IndexedDBPutsInOneTurn(benchmark::State& state) {
    constexpr int kPuts = 1000;
    Scratch scratch;
    nimbo::AsyncTaskManager::create();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string path = scratch.root + "/turn" + std::to_string(round++) + ".db";
        sqlite3* handle = nullptr;
        sqlite3_open(path.c_str(), &handle);
        auto* db = new nimbo::IndexedDBDatabase(handle);
        db->createObjectStore("items", {});
        nimbo::AsyncTaskManager::runMainThreadCallbacks();
        state.ResumeTiming();
        for (int i = 0; i < kPuts; ++i) {
            nimbo::IndexedDBRecord record{{"id", nimbo::NativeValue::makeNumber(i)},
                                          {"name", nimbo::NativeValue::makeString("item " + std::to_string(i))}};
            db->put("items", nullptr, "id", record);
            for (auto& field : record) nimbo::NativeValue::release(field.value);
        }
        nimbo::AsyncTaskManager::runMainThreadCallbacks();
        state.PauseTiming();
        db->close();
        db->releaseRef();
        state.ResumeTiming();
    }
    nimbo::AsyncTaskManager::destroy();
    state.SetItemsProcessed(state.iterations() * kPuts);
}

// The page's value of `size` bytes saved and read back through its IndexedDB, and the same
// bytes written and read straight in the table of the page's store.
void BM_PageIndexedDBPutAndGet(benchmark::State& state) {
    const long size = state.range(0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    std::string home = (std::filesystem::temp_directory_path() / "nimbo-bench-idb-home").string();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    foundation::AppHome::setRoot(home);
    auto* player = nimbo::NimboNativePlayer_ios::getInstance();
    player->start();
    nimbo::iOSNativeContext* runtime = player->getContext();
    nimbo::ScriptEngine* engine = runtime->scriptEngine.get();
    // The page's flag benchDone, read without running script.
    JSStringRef doneName = JSStringCreateWithUTF8CString("benchDone");
    auto done = [engine, doneName] {
        JSContextRef ctx = engine->context();
        return JSValueToBoolean(ctx,
                                JSObjectGetProperty(ctx, JSContextGetGlobalObject(ctx), doneName, nullptr));
    };
    // Frames until the page says it is done (or a while has passed: a fault, reported).
    auto runUntilDone = [&] {
        for (int frame = 0; frame < 100000; ++frame) {
            if (done()) return true;
            runtime->tick(1.0f / 60.0f);
        }
        return false;
    };
    engine->runScript(
        ("window.benchDone = false; window.benchBytes = new Uint8Array(" + std::to_string(size) +
         ");"
         "for (var i = 0; i < benchBytes.length; i += 4096) benchBytes[i] = i & 255;"
         "var open = indexedDB.open('bench', 1);"
         "open.onupgradeneeded = function () { open.result.createObjectStore('saves', {keyPath: 'id'}); };"
         "open.onsuccess = function () { window.benchDb = open.result; benchDone = true; };"
         // A put in its transaction until "complete", then a get until "success".
         "window.benchSave = function () {"
         "  benchDone = false;"
         "  var tx = benchDb.transaction('saves', 'readwrite');"
         "  tx.objectStore('saves').put({id: 1, data: benchBytes});"
         "  tx.oncomplete = function () {"
         "    benchDb.transaction('saves').objectStore('saves').get(1).onsuccess = function (e) {"
         "      var data = e.target.result.data, at = 4096 % data.length;"
         "      benchDone = data.length === benchBytes.length && data[at] === benchBytes[at];"
         "    };"
         "  };"
         "};")
            .c_str(),
        "open.js", 0);
    if (!runUntilDone()) {
        state.SkipWithError("the page could not open its database");
        player->destroy();
        return;
    }
    sqlite3* raw = nullptr;
    sqlite3_open((nimbo::IndexedDB::databaseDirectory() + "bench").c_str(), &raw);
    const std::string bytes(static_cast<size_t>(size), 'b');
    // The row the straight writes replace, as the page's puts replace theirs.
    sqlite3_exec(raw, "INSERT INTO saves (id) VALUES (2)", nullptr, nullptr, nullptr);
    double pageSeconds = 0, rawSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        engine->runScript("benchSave();", "save.js", 0);
        if (!runUntilDone()) state.SkipWithError("the page's value did not come back");
        auto middle = std::chrono::steady_clock::now();
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* write = nullptr;
        sqlite3_prepare_v2(raw, "UPDATE saves SET data = ?1 WHERE id = 2", -1, &write, nullptr);
        sqlite3_bind_blob64(write, 1, bytes.data(), bytes.size(), SQLITE_STATIC);
        bool wrote = sqlite3_step(write) == SQLITE_DONE;
        sqlite3_finalize(write);
        wrote = sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && wrote;
        sqlite3_stmt* read = nullptr;
        sqlite3_prepare_v2(raw, "SELECT data FROM saves WHERE id = 2", -1, &read, nullptr);
        std::string back;
        if (sqlite3_step(read) == SQLITE_ROW)
            back.assign(static_cast<const char*>(sqlite3_column_blob(read, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(read, 0)));
        sqlite3_finalize(read);
        if (!wrote || back.size() != bytes.size())
            state.SkipWithError("the store's table did not keep the bytes");
        auto end = std::chrono::steady_clock::now();
        pageSeconds += std::chrono::duration<double>(middle - start).count();
        rawSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    sqlite3_close(raw);
    JSStringRelease(doneName);
    player->destroy();
    std::filesystem::remove_all(home, ec);
    state.counters["sqlite_ms"] = 1000 * rawSeconds / std::max<double>(1, state.iterations());
    state.counters["x_sqlite"] = rawSeconds > 0 ? pageSeconds / rawSeconds : 0;
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_PageIndexedDBPutAndGet)
    ->Arg(100 * 1000)
    ->Arg(1000 * 1000)
    ->Arg(10 * 1000 * 1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

BENCHMARK(BM_IndexedDBPutsInOneTurn)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IndexedDBPut)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LocalStorageSetDefaults)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LocalStorageSetDatabase)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LocalStorage20000SetsDefaults)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LocalStorage20000SetsDatabase)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LocalStorageSetIn9MBStoreDefaults)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_LocalStorageSetIn9MBStoreDatabase)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
