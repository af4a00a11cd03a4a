// The channel's welfare page with a VIP list of n levels, on the real clock: the page asks
// its one request of the channel server's stand-in on 127.0.0.1 and shows the rebate, the
// VIP table (as tall as all its rows, inside the page that scrolls) and the description;
// then a swipe moves the page up a screen and a half, frame by frame, each frame laid out
// and recorded for drawing as the screen would draw it.
//
// BM_WelfarePageShow: from the request to the rows shown. Counters: the levels, the rows
// built (cells in the view tree), and `longest_turn_ms`, the longest single turn of the
// main loop meanwhile.
// BM_WelfarePageSwipe: one swipe of 40 frames. Counters: the rows built at its end and
// `longest_frame_ms`, the slowest frame.
// Figures vary with the machine's load; take the minimum of several repetitions
// (--benchmark_repetitions=5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "bench/sdk/channel/ChannelBenchApp.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/ui/render/ViewRenderer.h"
#include "sdk/channel/community/VTWelfareVC.h"
#include "sdk/channel/core/EndpointPaths.h"
#include "sdk/channel/core/HOBSdpNetTool.h"
#include "sdk/channel/core/ui/VTScenes.h"

namespace {

using foundation::Value;

std::string welfareReply(long levels) {
    Value list = Value::array();
    for (long i = 1; i <= levels; ++i)
        list.append(Value::dictionary({{"item1", "VIP" + std::to_string(i)}, {"item2", std::to_string(i * 100)}}));
    return Value::dictionary({{"a", 1},
                              {"c", Value::dictionary({{"fanli", "返利10%"},
                                                       {"vipList", list},
                                                       {"box_content", "1. 每日登录礼包\n2. 周末双倍经验"}})}})
        .toJSON();
}

// The process's app with the page under measure.
struct WelfareApp : benchsupport::ChannelBenchApp {
    // A new welfare page on the window, its reply landed and its rows laid out; the longest
    // turn of the main loop meanwhile.
    double show(long levels) {
        page = std::dynamic_pointer_cast<channel::VTWelfareVC>(
            channel::VTScenes::instantiateViewController(channel::VTScenes::kSuTabBarVC, "VTWelfareVC"));
        if (!page) return 0;
        window->setRootViewController(page);
        auto& loop = foundation::RunLoop::main();
        return benchsupport::runUntilShown(*window, [&] {
            auto table = page->tableView();
            return channel::HOBSdpNetTool::sharedTool()->requestsInFlight() == 0 &&
                   page->dataSource().count() == static_cast<std::size_t>(levels + 1) && table &&
                   !table->visibleCells().empty() && loop.pendingTasks() == 0;
        });
    }

    // The page's scroll view (the VIP card lies in it).
    ui::ScrollView* scroller() const {
        return page && page->vipView() ? dynamic_cast<ui::ScrollView*>(page->vipView()->superview()) : nullptr;
    }

    std::shared_ptr<channel::VTWelfareVC> page;
};

WelfareApp& app() {
    static WelfareApp* instance = new WelfareApp();
    return *instance;
}

std::size_t rowsBuilt(const WelfareApp& a) {
    auto table = a.page ? a.page->tableView() : nullptr;
    return table ? table->visibleCells().size() : 0;
}

void BM_WelfarePageShow(benchmark::State& state) {
    WelfareApp& a = app();
    a.channel->setReply(channel::endpoint::sdkdetailFuli, welfareReply(state.range(0)));
    double longest = 0;
    for (auto _ : state) longest = std::max(longest, a.show(state.range(0)));
    if (a.page->dataSource().count() != static_cast<std::size_t>(state.range(0) + 1))
        state.SkipWithError("the rows were not shown");
    state.counters["levels"] = static_cast<double>(state.range(0));
    state.counters["rows_built"] = static_cast<double>(rowsBuilt(a));
    state.counters["longest_turn_ms"] = longest;
}

void BM_WelfarePageSwipe(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    WelfareApp& a = app();
    a.channel->setReply(channel::endpoint::sdkdetailFuli, welfareReply(state.range(0)));
    a.show(state.range(0));
    ui::ScrollView* scroller = a.scroller();
    if (!scroller) {
        state.SkipWithError("the page has no scroll view");
        return;
    }
    ui::ViewRenderer renderer;
    const double step = scroller->bounds().size.height * 1.5 / 40;
    double longest = 0;
    for (auto _ : state) {
        const ui::Point start = scroller->contentOffset();
        for (int frame = 1; frame <= 40; ++frame) {
            const auto begin = Clock::now();
            scroller->setContentOffset({start.x, std::min(start.y + step * frame, scroller->maximumContentOffset().y)});
            a.window->layoutIfNeeded();
            renderer.update();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        }
        state.PauseTiming();
        scroller->setContentOffset({start.x, 0});
        a.window->layoutIfNeeded();
        state.ResumeTiming();
    }
    state.counters["levels"] = static_cast<double>(state.range(0));
    state.counters["rows_built"] = static_cast<double>(rowsBuilt(a));
    state.counters["longest_frame_ms"] = longest;
}

#define LEVELS Arg(20)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
BENCHMARK(BM_WelfarePageShow)->LEVELS;
BENCHMARK(BM_WelfarePageSwipe)->LEVELS;

}  // namespace
