// Frame time of a sprite-heavy WebGL page in the runtime, as nimbo-run runs it: the player's
// whole frame (the page's animation frame moving and drawing every sprite in one batch,
// then the present with its read-back) on the headless GL. Reports frames per second at a
// fixed sprite count, and the largest count that still holds 60 frames per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/AppHome.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "platform/ui/Application.h"
#include "runtime/core/foundation/RuntimeOptions.h"
#include "runtime/core/tasks/ExternalInterface.h"
#include "runtime/ios/NimboNativePlayer_ios.h"
#include "tools/devserver/DevServer.h"

namespace {

bool pageReady = false;  // set when the page says it drew its first frame

// The dev server with the page, started once for the program.
devserver::DevServer& server() {
    static devserver::DevServer instance;
    static bool started = [] {
        setenv("ALSOFT_DRIVERS", "null", 0);
        foundation::AppHome::setRoot((std::filesystem::temp_directory_path() / "nimbo-bench-sprites-home").string());
        ui::Application::shared().launch();
        return instance.addStaticRoot("/engines", NIMBO_FIXTURES_DIR "/engines") && instance.start();
    }();
    (void)started;
    return instance;
}

// The sprite page running with `count` sprites; open() returns once it drew its first frame.
class SpritePage {
public:
    bool open(int count) {
        pageReady = false;
        nimbo::RuntimeOptions::set("Entry",
                                   server().baseUrl() + "/engines/sprites.html?count=" + std::to_string(count));
        player_ = nimbo::NimboNativePlayer_ios::getInstance();
        player_->eaglLayer()->setFrameSink(std::make_shared<gl::HeadlessFrameSink>());
        player_->start();
        // The player's start clears the host handlers: register after it.
        nimbo::ExternalInterface::registerHandler("spritesReady", [](const std::string&) { pageReady = true; });
        foundation::RunLoop& loop = foundation::RunLoop::main();
        return loop.runUntil(
            [this] {
                player_->update();
                return pageReady;
            },
            20.0);
    }
    void frame() { player_->update(); }
    ~SpritePage() {
        if (player_) player_->destroy();
    }

private:
    nimbo::NimboNativePlayer_ios* player_ = nullptr;
};

// Frames per second of the whole frame at state.range(0) sprites.
void BM_SpriteFrame(benchmark::State& state) {
    SpritePage page;
    if (!page.open(static_cast<int>(state.range(0)))) {
        state.SkipWithError("the sprite page did not start");
        return;
    }
    for (auto _ : state) page.frame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["sprites"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SpriteFrame)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames per second over `frames` frames at `count` sprites (0 when the page did not start).
double measureFps(int count, int frames) {
    SpritePage page;
    if (!page.open(count)) return 0;
    for (int i = 0; i < 10; ++i) page.frame();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) page.frame();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return frames / elapsed.count();
}

// The largest sprite count that holds 60 frames per second: doubled from 500 until a count
// falls short, then narrowed by halving the gap to within 250 sprites.
void BM_LargestSpriteCountAt60fps(benchmark::State& state) {
    int holding = 0;
    for (auto _ : state) {
        int low = 0, high = 0;
        for (int count = 500; count <= 256000; count *= 2) {
            if (measureFps(count, 60) >= 60) {
                low = count;
            } else {
                high = count;
                break;
            }
        }
        if (high == 0) high = low;
        while (high - low > 250) {
            int middle = (low + high) / 2;
            if (measureFps(middle, 60) >= 60) low = middle;
            else high = middle;
        }
        holding = low;
    }
    state.counters["sprites"] = holding;
}
BENCHMARK(BM_LargestSpriteCountAt60fps)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
