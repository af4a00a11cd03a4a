// The comment input bar on a long comment: one emoji-aware delete at the end of a
// 20,000-unit text of mixed emoji, and one delete from the emoji keyboard with the restyle
// that follows it.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/foundation/Utf16.h"
#include "sdk/channel/community/EmojiText.h"
#include "sdk/channel/community/VTInputView.h"

namespace {

// About 20,000 UTF-16 units of text, flags, skin tones, variation selectors and emoji.
std::string longComment() {
    std::string text;
    while (foundation::utf16::length(text) < 20000) text += "好玩ab🇨🇳👍🏽❤️😀 ";
    return text;
}

void BM_DeleteBackward(benchmark::State& state) {
    const std::u16string text = foundation::utf16::toUtf16(longComment());
    for (auto _ : state) {
        auto result = channel::emoji::deleteBackward(text, {text.size(), 0});
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_DeleteBackward)->Unit(benchmark::kMicrosecond);

void BM_DeleteAndRestyle(benchmark::State& state) {
    auto bar = ui::make<channel::VTInputView>();
    bar->setFrame({0, 0, 375, 44});
    // The text view takes its width from the bar's layout, so the comment wraps as on screen.
    bar->layoutSubviews();
    const std::string text = longComment();
    for (auto _ : state) {
        state.PauseTiming();
        bar->textView()->setText(text);
        bar->textView()->setSelectedRange({foundation::utf16::length(text), 0});
        state.ResumeTiming();
        bar->deleteFromEmojiKeyboard();
    }
}
BENCHMARK(BM_DeleteAndRestyle)->Unit(benchmark::kMicrosecond);

}  // namespace
