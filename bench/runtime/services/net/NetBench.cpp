// A page's WebSocket sending a message of 16 MB (binary, and a text of as many characters) to
// the dev server's echo: the time the page's send() holds the main thread. The bytes are
// copied once there; the framing and masking happen on the network thread.
#include <JavaScriptCore/JavaScript.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/AppHome.h"
#include "runtime/context/iOSNativeContext.h"
#include "runtime/core/script/ScriptEngine.h"
#include "runtime/ios/NimboNativePlayer_ios.h"
#include "tools/devserver/DevServer.h"

namespace {

void pageWebSocketSend(benchmark::State& state, const char* message) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    std::string home = (std::filesystem::temp_directory_path() / "nimbo-bench-net-home").string();
    foundation::AppHome::setRoot(home);
    devserver::DevServer server;
    if (!server.start()) {
        state.SkipWithError("the dev server did not start");
        return;
    }
    auto* player = nimbo::NimboNativePlayer_ios::getInstance();
    player->start();
    nimbo::iOSNativeContext* runtime = player->getContext();
    nimbo::ScriptEngine* engine = runtime->scriptEngine.get();
    JSStringRef openName = JSStringCreateWithUTF8CString("benchOpen");
    auto flag = [engine, openName] {
        JSContextRef ctx = engine->context();
        return JSValueToNumber(
            ctx, JSObjectGetProperty(ctx, JSContextGetGlobalObject(ctx), openName, nullptr), nullptr);
    };
    // Frames until the flag reaches `value` (the socket opened, the echoes came back), for
    // at most a minute.
    auto runUntil = [&](double value) {
        auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < end) {
            if (flag() >= value) return true;
            runtime->tick(1.0f / 60.0f);
        }
        return false;
    };
    engine->runScript(("window.benchOpen = 0; var size = 16 * 1000 * 1000;"
                       "window.benchMessage = " +
                       std::string(message) +
                       ";"
                       "window.benchSocket = new WebSocket('" +
                       server.webSocketUrl() +
                       "/echo');"
                       "benchSocket.onopen = function () { benchOpen = 1; };"
                       "benchSocket.onmessage = function () { benchOpen++; };")
                          .c_str(),
                      "open.js", 0);
    if (!runUntil(1)) {
        state.SkipWithError("the socket did not open");
    } else {
        int sent = 0;
        for (auto _ : state) {
            auto start = std::chrono::steady_clock::now();
            engine->runScript("benchSocket.send(benchMessage);", "send.js", 0);
            state.SetIterationTime(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            ++sent;
            // The echo's answer is taken before the next send, outside the time measured.
            state.PauseTiming();
            bool back = runUntil(1 + sent);
            state.ResumeTiming();
            if (!back) {
                state.SkipWithError("the echo did not come back");
                break;
            }
        }
        state.SetBytesProcessed(state.iterations() * 16 * 1000 * 1000);
    }
    JSStringRelease(openName);
    player->destroy();
    server.stop();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}

void BM_PageWebSocketSend16MBBinary(benchmark::State& state) {
    pageWebSocketSend(state, "new Uint8Array(size)");
}
void BM_PageWebSocketSend16MBText(benchmark::State& state) {
    pageWebSocketSend(state, "new Array(size / 4 + 1).join('abcd')");
}
BENCHMARK(BM_PageWebSocketSend16MBBinary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PageWebSocketSend16MBText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
