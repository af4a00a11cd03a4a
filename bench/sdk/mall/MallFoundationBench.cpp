// The mall's foundations under load: a 1 MB menu reply mapped onto its feature model, and
// 200 live countdown keys run for 60 seconds of the manual clock.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/models/ResourceHallModels.h"

namespace {

using foundation::Value;

// The data of a resource-cabinet reply with offers until the text reaches 1 MB.
std::string menuReplyText() {
    std::string offers;
    for (int i = 0; offers.size() < (1u << 20); ++i) {
        std::string items;
        for (int k = 0; k < 8; ++k) {
            if (k) items += ",";
            items += R"({"amount":)" + std::to_string(k + 1) + R"(,"desc":"每日可领取的资源道具说明文字","mid":")" +
                     std::to_string(1000 + k) + R"(","bind":1,"type":2,"name":"资源道具)" + std::to_string(k) +
                     R"(","icon":"https://cdn.example.com/props/icon)" + std::to_string(k) + R"(.png"})";
        }
        if (i) offers += ",";
        offers += R"({"id":)" + std::to_string(i) + R"(,"is_open":"1","free_times":86400,"title":"资源柜)" +
                  std::to_string(i) + R"(","rule_content":"活动规则说明","money":"68","prop_img":"https://cdn.example.com/o.png",)"
                  R"("game_coin":"680","welfare_nums":3,"super_welfare_nums":1,"prop_get":0,"is_buy":0,)"
                  R"("free_items":[)" + items + R"(],"items":[)" + items + "]}";
    }
    return R"({"id":"1","game_id":"100","title":"资源柜","role_id":"r","day_gift_get":0,"menu_id":"11",)"
           R"("server_id":"3","rule_1":"tip","rule_2":"rule","menu_info":{"list":[)" + offers + "]}}";
}

void BM_MenuReplyParse(benchmark::State& state) {
    const std::string text = menuReplyText();
    for (auto _ : state) benchmark::DoNotOptimize(Value::fromJSON(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_MenuReplyParse)->Unit(benchmark::kMillisecond);

// Mapping only: the parsed reply onto ZelResourcesPropsModel.
void BM_MenuReplyMapping(benchmark::State& state) {
    const std::string text = menuReplyText();
    const Value data = Value::fromJSON(text);
    std::size_t offers = 0;
    for (auto _ : state) {
        auto model = mall::modelWithJSON<mall::ZelResourcesPropsModel>(data);
        offers = model->menu_info->list.size();
        benchmark::DoNotOptimize(model);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["offers"] = double(offers);
}
BENCHMARK(BM_MenuReplyMapping)->Unit(benchmark::kMillisecond);

// 200 keys of 60 s each, advanced second by second until all have finished.
void BM_CountdownKeys(benchmark::State& state) {
    constexpr int kKeys = 200;
    long ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        mall::ZelJHCountdown::resetShareInstance();
        foundation::RunLoop::resetMain();
        auto clock = foundation::RunLoop::installManualClock();
        state.ResumeTiming();
        auto& registry = mall::ZelJHCountdown::shareInstance();
        for (int i = 0; i < kKeys; ++i)
            registry.countdown(
                60, [&ticks](double) { ++ticks; }, [&ticks](const std::string&) { ++ticks; },
                "11-" + std::to_string(i));
        for (int second = 0; second <= 60; ++second) clock->advance(1);
    }
    state.counters["ticks"] = benchmark::Counter(double(ticks), benchmark::Counter::kIsRate);
    foundation::Clock::install(nullptr);
}
BENCHMARK(BM_CountdownKeys)->Unit(benchmark::kMillisecond);

}  // namespace
