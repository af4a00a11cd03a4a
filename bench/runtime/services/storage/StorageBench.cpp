// Storage writes: 10,000 localStorage sets in each backend; 20,000 small sets made in one
// turn of the main queue, with the turn's end, in each backend; single small sets, one per
// turn, into a store that already holds 9 MB; 10,000 IndexedDB puts in one store (new
// keys, then the same keys again as updates); 1,000 IndexedDB puts made in one turn of the
// main queue, with the turn's end that delivers their results.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/AppHome.h"
#include "platform/foundation/UserDefaults.h"
#include "runtime/core/foundation/RuntimeOptions.h"
#include "runtime/core/script/CurrentRuntime.h"
#include "runtime/core/script/NativeValue.h"
#include "runtime/core/script/ScriptEngineHost.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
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

BENCHMARK(BM_IndexedDBPutsInOneTurn)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IndexedDBPut)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LocalStorageSetDefaults)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LocalStorageSetDatabase)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LocalStorage20000SetsDefaults)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LocalStorage20000SetsDatabase)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LocalStorageSetIn9MBStoreDefaults)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_LocalStorageSetIn9MBStoreDatabase)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
