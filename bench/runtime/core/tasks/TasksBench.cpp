// The frame tick's queues: posting and draining the main-thread callbacks that workers,
// HTTP and WebSocket callbacks hand back to the frame loop, and the JavaScript timers.
#include <JavaScriptCore/JavaScript.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "runtime/core/script/ScriptEngine.h"
#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/core/tasks/Timers.h"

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

// One tick over 10,000 repeating JavaScript timers: all of them due (each calls its
// function) or none of them due (each is only counted down).
void BM_TimersTick(benchmark::State& state) {
    const bool due = state.range(0) != 0;
    nimbo::ScriptEngineHost host;
    nimbo::ScriptEngine engine(&host);
    engine.init();
    JSContextRef ctx = engine.context();
    nimbo::NativeValue fnValue = engine.evaluate("var n = 0; (function() { n++; })", "bench.js");
    nimbo::CoreFunction* fn = nimbo::CoreFunction::fromScript(ctx, fnValue.payload.raw);
    nimbo::Timers timers;
    for (int i = 0; i < 10000; ++i) timers.addTimer(true, due ? 0 : 1000000, fn);
    fn->releaseRef();
    for (auto _ : state) timers.tick(0.016f);
    timers.clear();
    engine.destroy();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TimersTick)->Arg(1)->Arg(0)->ArgNames({"due"})->Unit(benchmark::kMicrosecond);

}  // namespace
