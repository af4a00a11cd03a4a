// From the pull on a user-centre list to its rows shown, on the real clock: the page asks
// its first page through the channel's form transport from the channel server's stand-in on
// 127.0.0.1, whose reply lists n rows (every thousandth, and the first, carrying 100 kB of
// text), and the page lands the rows and lays out the ones in view. Pages: the bills, the
// claimable vouchers, the messages, the comments and the server openings.
//
// Counters: the rows, the reply's size, and `longest_turn_ms`, the longest single turn of
// the main loop between the pull and the rows shown (the parse and the rows are made off the
// main thread). Figures vary with the machine's load; take the minimum of several
// repetitions (--benchmark_repetitions=5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bench/sdk/channel/ChannelBenchApp.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/ui/NavigationController.h"
#include "sdk/channel/core/HOBSdpNetTool.h"
#include "sdk/channel/core/controllers/VTRefreshViewController.h"
#include "sdk/channel/core/ui/VTScenes.h"

namespace {

using foundation::Value;

// A row's text: 100 kB for the first row and every thousandth, else a short one.
std::string rowText(long i) {
    if (i % 1000 != 0) return "第" + std::to_string(i) + "条";
    std::string text;
    while (text.size() < 100 * 1024) text += "代金券明细 充值返利 ";
    return text;
}

using Row = Value (*)(long i);

Value billRow(long i) {
    return Value::dictionary({{"time", "2026-12-01 10:00"}, {"money", std::to_string(i % 500)}, {"remark", rowText(i)}});
}
Value voucherRow(long i) {
    return Value::dictionary({{"cid", i}, {"coupon_money", "10"}, {"pay_money", "100"}, {"gamename", rowText(i)},
                              {"time", "2026-12-01"}, {"end_time", "2026-12-31"}, {"is_get", "0"}});
}
Value messageRow(long i) {
    return Value::dictionary({{"id", i}, {"status", "0"}, {"title", rowText(i)}, {"content", rowText(i)},
                              {"addtime", "2026-12-01"}, {"url", ""}});
}
Value commentRow(long i) {
    return Value::dictionary({{"id", i}, {"full_name", "玩家" + std::to_string(i)}, {"content", rowText(i)},
                              {"createtime", "2026-12-01"}, {"avatar", ""}, {"number_reply", 0}, {"good", 1},
                              {"isgood", 0}, {"level", 1}, {"goldcoin", 0}, {"vippic", ""}, {"paypic", ""},
                              {"plpic", ""}});
}
Value serverRow(long i) {
    return Value::dictionary({{"servername", rowText(i)}, {"day", "12-01"}, {"hour", "10:00"}, {"status", "1"},
                              {"auto", "0"}});
}

Value rows(long n, Row row) {
    Value list = Value::array();
    list.asArray().reserve(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) list.append(row(i));
    return list;
}

// Each page's reply around its rows, as the page's reply keys read it.
std::string billReply(long n) {
    return Value::dictionary(
               {{"a", 1}, {"c", Value::dictionary({{"lists", rows(n, billRow)}, {"now_page", 1}, {"total_page", 1}})}})
        .toJSON();
}
std::string voucherReply(long n) {
    return Value::dictionary({{"a", 1}, {"c", Value::dictionary({{"data", rows(n, voucherRow)}})}}).toJSON();
}
std::string messageReply(long n) {
    return Value::dictionary({{"a", 1}, {"c", rows(n, messageRow)}, {"nowpage", 1}, {"allnum", 1}}).toJSON();
}
std::string commentReply(long n) {
    return Value::dictionary(
               {{"a", 1},
                {"c", Value::dictionary({{"lists", rows(n, commentRow)}, {"now_page", 1}, {"total_page", 1}})}})
        .toJSON();
}
std::string serverReply(long n) {
    return Value::dictionary({{"lists", rows(n, serverRow)}, {"now_page", 1}, {"total_page", 1}}).toJSON();
}

// The process's app with the page under measure.
struct ChannelApp : benchsupport::ChannelBenchApp {
    // The page of the scene, shown in a navigation controller, with its first load (of the
    // stand-in's nothing) answered; the path it loads its list from.
    std::string open(const char* scene) {
        page = std::dynamic_pointer_cast<channel::VTRefreshViewController>(
            channel::VTScenes::instantiateViewController(channel::VTScenes::kSuTabBarVC, scene));
        if (!page) return {};
        const std::size_t before = channel->requests().size();
        window->setRootViewController(ui::makeController<ui::NavigationController>(page));
        window->layoutIfNeeded();
        page->tableViewDidTriggerHeaderRefresh();
        waitForRows(std::nullopt);
        const auto sent = channel->requests();
        return sent.size() > before ? sent.back().path : std::string();
    }

    // Runs the main loop until the page holds the rows (any number when none is given) and
    // its table has taken them in; the longest turn of the loop meanwhile.
    double waitForRows(std::optional<std::size_t> count) {
        auto& loop = foundation::RunLoop::main();
        return benchsupport::runUntilShown(*window, [&] {
            const std::size_t rows = count.value_or(page->dataSource().size());
            return channel::HOBSdpNetTool::sharedTool()->requestsInFlight() == 0 && page->dataSource().size() == rows &&
                   page->tableView()->numberOfRowsInSection(0) == static_cast<long>(rows) &&
                   loop.pendingTasks() == 0;
        });
    }

    std::shared_ptr<channel::VTRefreshViewController> page;
};

ChannelApp& app() {
    static ChannelApp* instance = new ChannelApp();
    return *instance;
}

void measure(benchmark::State& state, const char* scene, std::string (*reply)(long)) {
    ChannelApp& a = app();
    const std::string path = a.open(scene);
    if (path.empty()) {
        state.SkipWithError("the page asked for no list");
        return;
    }
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::string text = reply(state.range(0));
    a.channel->setReply(path, text);
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        a.page->dataSource().clear();
        a.page->tableView()->reloadData();
        state.ResumeTiming();
        a.page->tableViewDidTriggerHeaderRefresh();
        longest = std::max(longest, a.waitForRows(count));
    }
    if (a.page->dataSource().size() != count) state.SkipWithError("the rows were not shown");
    state.counters["rows"] = static_cast<double>(count);
    state.counters["reply_MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["longest_turn_ms"] = longest;
}

void BM_BillsPage(benchmark::State& state) { measure(state, "VTSuBillVC", billReply); }
void BM_VouchersPage(benchmark::State& state) { measure(state, "VTSuCouponVC", voucherReply); }
void BM_MessagesPage(benchmark::State& state) { measure(state, "VTUserMsgVC", messageReply); }
void BM_CommentsPage(benchmark::State& state) { measure(state, "VTPingVC", commentReply); }
void BM_ServersPage(benchmark::State& state) { measure(state, "VTServerVC", serverReply); }

#define LIST_SIZES Arg(10)->Arg(3000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
BENCHMARK(BM_BillsPage)->LIST_SIZES;
BENCHMARK(BM_VouchersPage)->LIST_SIZES;
BENCHMARK(BM_MessagesPage)->LIST_SIZES;
BENCHMARK(BM_CommentsPage)->LIST_SIZES;
BENCHMARK(BM_ServersPage)->LIST_SIZES;

}  // namespace
