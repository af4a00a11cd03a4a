#pragma once
// The frame of a 2D canvas page in the runtime, as nimbo-run runs a game, for the canvas
// benchmarks: the dev server serves tests/fixtures/engines, the headless screen has the
// profile a benchmark program gives once, and each page draws tests/fixtures/engines/
// busy-canvas.html with its query (what a frame draws, the canvas size, its fit to the
// window). A frame is one player update, until the GL has drawn it all (glFinish).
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

namespace canvasbench {

struct ScreenProfile {
    int width, height;  // in points
    float scale;
};

// The dev server with the pages and the headless screen, started on the first call for
// the program (the screen keeps the profile of that call).
inline devserver::DevServer& server(ScreenProfile screen) {
    static devserver::DevServer instance;
    static bool started = [screen] {
        setenv("ALSOFT_DRIVERS", "null", 0);
        foundation::AppHome::setRoot((std::filesystem::temp_directory_path() / "nimbo-bench-canvas-page").string());
        ui::DeviceProfile profile = ui::Screen::main().profile();
        profile.screenWidth = screen.width;
        profile.screenHeight = screen.height;
        profile.scale = screen.scale;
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

class CanvasPage {
public:
    explicit CanvasPage(ScreenProfile screen) : screen_(screen) {}
    // Starts the page of tests/fixtures/engines (busy-canvas.html unless another is given)
    // with the query; true once it told the host `readyMessage` (busy-canvas.html does after
    // its first frame) within `seconds`.
    bool open(const std::string& query, const std::string& page = "busy-canvas.html",
              const std::string& readyMessage = "busyCanvasReady", double seconds = 20.0) {
        ready() = false;
        // Set for every page: the runtime forgets its options when a player is destroyed.
        nimbo::RuntimeOptions::set("nativeGLBatch", "YES");
        nimbo::RuntimeOptions::set("Entry", server(screen_).baseUrl() + "/engines/" + page + "?" + query);
        player_ = nimbo::NimboNativePlayer_ios::getInstance();
        player_->start();
        // The player's start clears the host handlers: register after it.
        nimbo::ExternalInterface::registerHandler(readyMessage, [](const std::string&) { ready() = true; });
        return foundation::RunLoop::main().runUntil(
            [this] {
                player_->update();
                return ready();
            },
            seconds);
    }
    // One whole frame, until the GL has finished drawing it.
    void frame() {
        player_->update();
        if (nimbo::GLContext::current) nimbo::glApi().glFinish();
    }
    ~CanvasPage() {
        if (player_) player_->destroy();
    }

private:
    static bool& ready() {
        static bool value = false;  // set when the page says it drew its first frame
        return value;
    }
    ScreenProfile screen_;
    nimbo::NimboNativePlayer_ios* player_ = nullptr;
};

// Runs the page's frames as the benchmark's iterations, after five frames of warm-up.
inline void runFrames(benchmark::State& state, ScreenProfile screen, const std::string& query) {
    CanvasPage page(screen);
    if (!page.open(query)) {
        state.SkipWithError("the canvas page did not start");
        return;
    }
    for (int i = 0; i < 5; ++i) page.frame();
    for (auto _ : state) page.frame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace canvasbench
