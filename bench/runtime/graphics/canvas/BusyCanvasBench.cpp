// A busy 2D canvas frame in the runtime, as nimbo-run runs a game: the page's animation
// frame draws through the canvas facade of the built-in page script into the command
// batch (runtime option "nativeGLBatch"), the frame's end flushes the batch and the canvas
// into the screen, and glFinish waits until the GL has drawn it all. The screen is the
// headless one at 750 × 1334 and scale 1, and reads no pixels back.
//
//   BusyCanvasFrame       a full fill, 2,000 fillRect of 8 to 40 px in random colours,
//                         200 stroked circles of line width 2, 100 fillText of
//                         "Score 12345" at 20px sans-serif, 300 drawImage of 32 × 32
//   FillRect10000Frame    10,000 fillRect alone, in random colours
//   DrawImage1000Frame    1,000 drawImage of 32 × 32 alone
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/AppHome.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gl/DisplayBackend.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "runtime/core/foundation/RuntimeOptions.h"
#include "runtime/core/tasks/ExternalInterface.h"
#include "runtime/graphics/gl/GLApi.h"
#include "runtime/graphics/gl/GLContext.h"
#include "runtime/ios/NimboNativePlayer_ios.h"
#include "tools/devserver/DevServer.h"

namespace {

bool pageReady = false;  // set when the page says it drew its first frame

// The dev server with the page and the headless screen, started once for the program.
devserver::DevServer& server() {
    static devserver::DevServer instance;
    static bool started = [] {
        setenv("ALSOFT_DRIVERS", "null", 0);
        foundation::AppHome::setRoot((std::filesystem::temp_directory_path() / "nimbo-bench-busy-canvas").string());
        ui::DeviceProfile profile = ui::Screen::main().profile();
        profile.screenWidth = 750;
        profile.screenHeight = 1334;
        profile.scale = 1;
        profile.orientation = foundation::InterfaceOrientation::Portrait;
        profile.safeAreaInsets = {};
        ui::Screen::main().setProfile(profile);
        gl::BackendOptions options = gl::backendOptionsFor(profile);
        options.kind = gl::BackendKind::Headless;
        gl::DisplayBackend::start(options);
        ui::Application::shared().launch();
        return instance.addStaticRoot("/engines", NIMBO_FIXTURES_DIR "/engines") && instance.start();
    }();
    (void)started;
    return instance;
}

class BusyCanvasPage {
public:
    // Starts the page with the load; true once it drew its first frame.
    bool open(const std::string& load) {
        pageReady = false;
        // Set for every page: the runtime forgets its options when a player is destroyed.
        nimbo::RuntimeOptions::set("nativeGLBatch", "YES");
        nimbo::RuntimeOptions::set("Entry", server().baseUrl() + "/engines/busy-canvas.html?load=" + load);
        player_ = nimbo::NimboNativePlayer_ios::getInstance();
        player_->start();
        // The player's start clears the host handlers: register after it.
        nimbo::ExternalInterface::registerHandler("busyCanvasReady", [](const std::string&) { pageReady = true; });
        return foundation::RunLoop::main().runUntil(
            [this] {
                player_->update();
                return pageReady;
            },
            20.0);
    }
    // One whole frame, until the GL has finished drawing it.
    void frame() {
        player_->update();
        if (nimbo::GLContext::current) nimbo::glApi().glFinish();
    }
    ~BusyCanvasPage() {
        if (player_) player_->destroy();
    }

private:
    nimbo::NimboNativePlayer_ios* player_ = nullptr;
};

void runFrames(benchmark::State& state, const char* load) {
    BusyCanvasPage page;
    if (!page.open(load)) {
        state.SkipWithError("the busy canvas page did not start");
        return;
    }
    for (int i = 0; i < 5; ++i) page.frame();
    for (auto _ : state) page.frame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BusyCanvasFrame(benchmark::State& state) { runFrames(state, "busy"); }
void BM_FillRect10000Frame(benchmark::State& state) { runFrames(state, "rects"); }
void BM_DrawImage1000Frame(benchmark::State& state) { runFrames(state, "images"); }

BENCHMARK(BM_BusyCanvasFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillRect10000Frame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawImage1000Frame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
