// Binding one gift row of the gift centre to a package of n props, as a reload or a choice
// does: the large-bill row (a scrolling strip) and the time-limited package row (a fixed
// strip of props, or of slots to choose). A row builds what it shows, so a package of
// 100,000 props binds about as fast as one of 10.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/ui/Application.h"
#include "sdk/mall/gifts/ZelJHLargeBillCell.h"
#include "sdk/mall/welfare/ZelTimeLimitChildCell.h"

namespace {

template <class Item>
std::shared_ptr<Item> prop(long i) {
    auto item = std::make_shared<Item>();
    item->name = "元宝" + std::to_string(i);
    item->mid = std::to_string(i);
    item->amount = i + 1;
    return item;
}

void BM_LargeBillRowBind(benchmark::State& state) {
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    auto package = std::make_shared<mall::List>();
    package->ID = "p1";
    package->title = "超值大礼包";
    for (long i = 0; i < state.range(0); ++i) package->items.push_back(prop<mall::Items>(i));
    auto row = ui::make<mall::ZelJHLargeBillChildCell>(ui::TableViewCellStyle::Default, "row");
    for (auto _ : state) row->binData(package);
    state.counters["items"] = double(state.range(0));
    state.counters["built"] = double(row->scrollView()->builtTiles().size());
}
BENCHMARK(BM_LargeBillRowBind)->Arg(10)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A choosing package: one fixed prop and n slots.
void BM_TimeLimitRowBind(benchmark::State& state) {
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    auto package = std::make_shared<mall::TLList>();
    package->good_id = "g1";
    package->gift_name = "限时礼包";
    package->is_all_fixed = 1;
    package->optional_num = state.range(0);
    package->fixed_gift.push_back(prop<mall::Fixed_Gift>(0));
    for (long i = 0; i < state.range(0); ++i) package->optional_gift.push_back(prop<mall::Optional_Gift>(i));
    auto row = ui::make<mall::ZelTimeLimitChildCell>(ui::TableViewCellStyle::Default, "row");
    for (auto _ : state) row->binData(package);
    state.counters["items"] = double(state.range(0));
}
BENCHMARK(BM_TimeLimitRowBind)->Arg(10)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
