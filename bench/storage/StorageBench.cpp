// Storage writes: 10,000 localStorage sets in each backend.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/AppHome.h"
#include "platform/foundation/UserDefaults.h"
#include "runtime/core/CurrentRuntime.h"
#include "runtime/core/ScriptEngineHost.h"
#include "runtime/services/FileUtils.h"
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
        foundation::UserDefaults::resetForTesting();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string root;
    nimbo::ScriptEngineHost runtime;
};

void setItems(benchmark::State& state, bool database) {
    Scratch scratch;
    if (database) scratch.runtime.options["localStorageDb"] = "local.db";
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

BENCHMARK(BM_LocalStorageSetDefaults)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LocalStorageSetDatabase)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
