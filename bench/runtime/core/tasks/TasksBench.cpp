// The frame tick's queues: posting and draining the main-thread callbacks that workers,
// HTTP and WebSocket callbacks hand back to the frame loop, and the JavaScript timers.
#include <JavaScriptCore/JavaScript.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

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

// A script engine with one function of its script, for the timers to call; the engine ends
// after the timers that hold the function (made after it).
struct TimerCallback {
    explicit TimerCallback(const char* source) {
        engine.init();
        nimbo::NativeValue value = engine.evaluate(source, "bench.js");
        fn = nimbo::CoreFunction::fromScript(engine.context(), value.payload.raw);
    }
    ~TimerCallback() {
        if (fn) fn->releaseRef();
        engine.destroy();
    }
    nimbo::ScriptEngineHost host;
    nimbo::ScriptEngine engine{&host};
    nimbo::CoreFunction* fn = nullptr;
};

// One tick over 10,000 repeating JavaScript timers: all of them due (each calls its
// function) or none of them due (each is only counted down).
void BM_TimersTick(benchmark::State& state) {
    const bool due = state.range(0) != 0;
    TimerCallback callback("var n = 0; (function() { n++; })");
    nimbo::Timers timers;
    for (int i = 0; i < 10000; ++i) timers.addTimer(true, due ? 0 : 1000000, callback.fn);
    for (auto _ : state) timers.tick(0.016f);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TimersTick)->Arg(1)->Arg(0)->ArgNames({"due"})->Unit(benchmark::kMicrosecond);

// clearTimeout of every one of 20,000 live timers, in the order they were made (a game
// dropping the timers of a level); the tick that follows forgets them.
void BM_TimersClearEach(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TimerCallback callback("(function() {})");
    nimbo::Timers timers;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<uint32_t> ids;
        ids.reserve(count);
        for (int i = 0; i < count; ++i) ids.push_back(timers.addTimer(false, 1000000, callback.fn));
        timers.tick(0.016f);  // they become the tick's active timers
        state.ResumeTiming();
        for (uint32_t id : ids) timers.removeTimer(id);
        timers.tick(0.016f);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TimersClearEach)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
