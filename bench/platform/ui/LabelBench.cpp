// Laying out a label with the platform's text measurer: the lines a one-line label shows for
// a long text (cut with an ellipsis to its width), as the renderer and the tree dump ask for
// them; mixed Chinese and Latin text, 300 points wide, 15-point system font.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/ui/Label.h"

namespace {

std::string longText(int characters) {
    const std::string pieces[] = {"恭喜", "获得", " reward ", "钻石", "x10", "，", "礼包"};
    std::string out;
    int count = 0;
    for (int i = 0; count < characters; ++i) {
        const std::string& p = pieces[i % 7];
        out += p;
        count += p[0] & 0x80 ? static_cast<int>(p.size() / 3) : static_cast<int>(p.size());
    }
    return out;
}

void LongOneLineLabelLayout(benchmark::State& state) {
    auto label = ui::make<ui::Label>(ui::Rect{0, 0, 300, 20});
    label->setFont(ui::Font::systemFont(15));
    label->setText(longText(static_cast<int>(state.range(0))));
    std::size_t shown = 0;
    for (auto _ : state) {
        auto lines = label->displayedLines();
        shown += lines.front().size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["bytes_shown"] = static_cast<double>(shown) / static_cast<double>(state.iterations());
}
BENCHMARK(LongOneLineLabelLayout)->Arg(100)->Arg(1650)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
