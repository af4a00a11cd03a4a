// The main-thread task queue: posting and draining the callbacks that workers, HTTP and
// WebSocket callbacks hand back to the frame loop.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "runtime/core/AsyncTaskManager.h"

namespace {

using nimbo::AsyncTaskManager;

void BM_PostAndDrainMainThreadTasks(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    AsyncTaskManager::create();
    long sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) AsyncTaskManager::runOnMainThread([&sum, i] { sum += i; });
        while (AsyncTaskManager::pendingCallbacks() > 0) AsyncTaskManager::runMainThreadCallbacks();
    }
    benchmark::DoNotOptimize(sum);
    AsyncTaskManager::destroy();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PostAndDrainMainThreadTasks)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same with the posts made by another thread while the main thread drains.
void BM_PostFromThreadAndDrain(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    AsyncTaskManager::create();
    for (auto _ : state) {
        std::atomic<int> ran{0};
        std::thread poster([&] {
            for (int i = 0; i < count; ++i) AsyncTaskManager::runOnMainThread([&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
        });
        while (ran.load(std::memory_order_relaxed) < count) AsyncTaskManager::runMainThreadCallbacks();
        poster.join();
    }
    AsyncTaskManager::destroy();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PostFromThreadAndDrain)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
