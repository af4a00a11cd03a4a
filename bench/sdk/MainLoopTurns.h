#pragma once
// The main loop run on the real clock until a page is shown, as the list benchmarks time it:
// the longest single turn of the loop is what a player sees as the longest frame.
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Window.h"

namespace benchsupport {

// Runs the main loop until `shown()` holds (or two minutes pass), then lays the window out;
// the longest turn of the loop or the layout, in milliseconds.
template <class Shown>
double runUntilShown(ui::Window& window, Shown shown) {
    using Clock = std::chrono::steady_clock;
    auto elapsedMs = [](Clock::time_point start) {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    double longest = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    auto& loop = foundation::RunLoop::main();
    while (!shown() && Clock::now() < deadline) {
        const auto start = Clock::now();
        const bool ran = loop.runOnce();
        longest = std::max(longest, elapsedMs(start));
        if (!ran) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    const auto start = Clock::now();
    window.layoutIfNeeded();
    return std::max(longest, elapsedMs(start));
}

}  // namespace benchsupport
