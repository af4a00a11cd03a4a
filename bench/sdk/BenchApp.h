#pragma once
// What the SDK page benchmarks' apps share: a fresh platform in a home of its own, and the
// main loop run on the real clock until a page is shown (the longest single turn of the loop
// is what a player sees as the longest frame).
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/foundation/AppHome.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace benchsupport {

// Makes a temporary app home and starts the platform afresh in it, with the bundle at
// `resources`; the home's path ("" when it could not be made).
inline std::string freshPlatform(const char* resources) {
    std::string pattern = (std::filesystem::temp_directory_path() / "nimbo-bench-XXXXXX").string();
    std::string home = mkdtemp(pattern.data()) ? pattern : std::string();
    foundation::AppHome::setRoot(home);
    foundation::Settings::shared().reset();
    foundation::UserDefaults::resetForTesting();
    foundation::RunLoop::resetMain();
    foundation::Bundle::setMainBundlePath(resources);
    ui::Application::reset();
    return home;
}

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
