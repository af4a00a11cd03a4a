// The frame tick of an empty game: the runtime's tick alone, the player's whole frame on
// the headless GL context with a sink that keeps every frame's pixels (a test capture), and
// the player's frame on the app's headless screen at scale 3 with no frames asked for (its CPU
// time is the whole process's, the software GL's threads with it); a page script task that
// builds a promise chain of 100,000 steps, which runs to its end when the task returns; and a
// page script task that sets 20,000 small localStorage keys.
#include <JavaScriptCore/JavaScript.h>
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
#include "runtime/core/script/NativeValue.h"
#include "runtime/core/script/ScriptEngine.h"
#include "runtime/ios/NimboNativePlayer_ios.h"
#include "runtime/services/storage/WebStorage.h"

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

void BM_PagePromiseChainOf100000Steps(benchmark::State& state) {
    useBenchHome();
    auto* player = nimbo::NimboNativePlayer_ios::getInstance();
    player->start();
    nimbo::ScriptEngine* engine = player->getContext()->scriptEngine.get();
    auto number = [engine](const char* expression) {
        nimbo::NativeValue value = engine->evaluate(expression, "check.js");
        double n = value.tag == nimbo::NativeValue::Raw ? JSValueToNumber(engine->context(), value.payload.raw, nullptr) : -1;
        nimbo::NativeValue::release(value);
        return n;
    };
    // The page's Promise, with the page script running (its rejection report installed).
    if (number("typeof nimbo_native.tickPendingReject === 'function' ? 1 : 0") != 1) {
        state.SkipWithError("the page script is not running");
        player->destroy();
        return;
    }
    for (auto _ : state) {
        engine->runScript("window.chainEnd = -1; var p = Promise.resolve(0);"
                          "for (var i = 0; i < 100000; i++) p = p.then(function (v) { return v + 1; });"
                          "p.then(function (v) { window.chainEnd = v; });",
                          "chain.js", 0);
        if (number("chainEnd") != 100000) state.SkipWithError("the chain did not run to its end");
    }
    player->destroy();
}
BENCHMARK(BM_PagePromiseChainOf100000Steps)->Unit(benchmark::kMillisecond)->Iterations(3);

// A game saving 20,000 small keys from one script task, through the page's localStorage
// (the store of a game of its own, emptied between rounds).
void BM_PageLocalStorage20000Sets(benchmark::State& state) {
    useBenchHome();
    auto* player = nimbo::NimboNativePlayer_ios::getInstance();
    player->start();
    nimbo::ScriptEngine* engine = player->getContext()->scriptEngine.get();
    nimbo::WebStorage::open("http://storage-bench.example.com/");
    engine->runScript("localStorage.clear();", "clear.js", 0);
    for (auto _ : state) {
        engine->runScript("for (var i = 0; i < 20000; i++) localStorage.setItem('key' + i, 'value ' + i);", "set.js", 0);
        state.PauseTiming();
        nimbo::NativeValue stored = engine->evaluate("localStorage.getItem('key19999')", "check.js");
        bool ok = stored.tag == nimbo::NativeValue::Raw && JSValueIsString(engine->context(), stored.payload.raw);
        nimbo::NativeValue::release(stored);
        if (!ok) state.SkipWithError("the page's localStorage did not keep the keys");
        engine->runScript("localStorage.clear();", "clear.js", 0);
        state.ResumeTiming();
    }
    nimbo::WebStorage::close();
    player->destroy();
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_PageLocalStorage20000Sets)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
