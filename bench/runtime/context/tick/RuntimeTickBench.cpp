// The frame tick of an empty game: the runtime's tick alone, the player's whole frame on
// the headless GL context with a sink that keeps every frame's pixels (a test capture), and
// the player's frame on the app's headless screen at scale 3 with no frames asked for. The
// last one's CPU time is the whole process's (the software GL's threads with it).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/foundation/AppHome.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/DisplayBackend.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "platform/ui/Screen.h"
#include "runtime/context/iOSNativeContext.h"
#include "runtime/core/foundation/RuntimeOptions.h"
#include "runtime/ios/NimboNativePlayer_ios.h"

namespace {

void useBenchHome() {
    setenv("ALSOFT_DRIVERS", "null", 0);
    static bool done = [] {
        auto home = std::filesystem::temp_directory_path() / "nimbo-bench-runtime-home";
        return foundation::AppHome::setRoot(home.string());
    }();
    (void)done;
}

void BM_EmptyRuntimeTick(benchmark::State& state) {
    useBenchHome();
    auto* player = nimbo::NimboNativePlayer_ios::getInstance();
    player->start();
    nimbo::iOSNativeContext* runtime = player->getContext();
    for (auto _ : state) benchmark::DoNotOptimize(runtime->tick(1.0f / 60));
    player->destroy();
}
BENCHMARK(BM_EmptyRuntimeTick);

void BM_EmptyPlayerFrame(benchmark::State& state) {
    useBenchHome();
    auto* player = nimbo::NimboNativePlayer_ios::getInstance();
    player->eaglLayer()->setFrameSink(std::make_shared<gl::HeadlessFrameSink>());
    player->start();
    for (auto _ : state) player->update();
    player->destroy();
}
BENCHMARK(BM_EmptyPlayerFrame)->Unit(benchmark::kMicrosecond);

void BM_EmptyHeadlessScreenFrame(benchmark::State& state) {
    useBenchHome();
    ui::DeviceProfile profile = ui::Screen::main().profile();
    profile.scale = 3;
    ui::Screen::main().setProfile(profile);
    gl::BackendOptions options = gl::backendOptionsFor(profile);
    options.kind = gl::BackendKind::Headless;
    gl::DisplayBackend::start(options);
    auto* player = nimbo::NimboNativePlayer_ios::getInstance();
    player->start();
    for (auto _ : state) player->update();
    player->destroy();
    gl::DisplayBackend::stop();
}
BENCHMARK(BM_EmptyHeadlessScreenFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
