/*
 * Benchmarks the main run loop in two ways. One is posting tasks and draining them. The other is
 * scheduling timers, cancelling some and firing the rest by advancing a manual clock.
 */
#include <benchmark/benchmark.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

using namespace foundation;

// Posting N tasks to the main queue and draining them in one turn.
static void BM_MainQueuePostAndDrain(benchmark::State& state) {
    // A fresh main loop keeps tasks left by earlier benchmarks out of the count.
    RunLoop::resetMain();
    RunLoop& loop = RunLoop::main();
    const int n = static_cast<int>(state.range(0));
    long sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) loop.post([&sum, i] { sum += i; });
        loop.runOnce();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MainQueuePostAndDrain)->Arg(1000)->Arg(100000);

// 10,000 timers scheduled, half cancelled, the rest fired by a manual-clock advance.
static void BM_TimerChurn(benchmark::State& state) {
    RunLoop::resetMain();
    auto clock = RunLoop::installManualClock();
    const int n = 10000;
    long fired = 0;
    for (auto _ : state) {
        std::vector<std::shared_ptr<Timer>> timers;
        timers.reserve(n);
        for (int i = 0; i < n; ++i)
            timers.push_back(Timer::scheduledTimer(0.001 * (i % 100), false, [&fired](Timer&) { ++fired; }));
        // Every even index is invalidated, so 5,000 timers are cancelled and at most 5,000 can
        // fire per iteration.
        for (int i = 0; i < n; i += 2) timers[i]->invalidate();
        clock->advance(0.2);
    }
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * n);
    // Undoes the manual clock's install once timing is over.
    Clock::install(nullptr);
}
BENCHMARK(BM_TimerChurn);
