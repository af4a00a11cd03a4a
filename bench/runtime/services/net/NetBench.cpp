// A page's WebSocket sending a message of 16 MB (binary, and a text of as many characters) to
// the dev server's echo: the time the page's send() holds the main thread. The bytes are
// copied once there; the framing and masking happen on the network thread. And a reply of
// 20,000 header lines: the time its head takes to be read and cached.
#include <JavaScriptCore/JavaScript.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/AppHome.h"
#include "platform/net/URLRequest.h"
#include "runtime/context/iOSNativeContext.h"
#include "runtime/core/script/ScriptEngine.h"
#include "runtime/ios/NimboNativePlayer_ios.h"
#include "runtime/services/net/HttpResponseHeader.h"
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

// A reply of 20,000 header lines, as its head goes through the runtime: each line into the
// response's fields (the transfer thread every request shares, a line at a time), the fields
// into the transfer's headers, and those merged into a cached copy's as many (the callback
// queue). Each step once scanned every header before it for every line.
void BM_ReplyOf20000HeaderLines(benchmark::State& state) {
    std::vector<std::pair<std::string, std::string>> lines;
    for (int i = 0; i < 20000; ++i) {
        std::string number = std::to_string(i);
        lines.emplace_back(std::string("h").append(number), std::string("x").append(number));
    }
    nimbo::HttpResponseHeader stored;
    for (const auto& [name, value] : lines) stored.add(name, value);
    for (auto _ : state) {
        net::HTTPHeaderFields fields;
        for (const auto& [name, value] : lines) fields.add(name, value);
        nimbo::HttpResponseHeader reply;
        for (const auto& [name, value] : fields.all()) reply.add(name, value);
        nimbo::HttpResponseHeader merged = stored;
        merged.merge(reply);
        benchmark::DoNotOptimize(merged.pairs().data());
    }
}
BENCHMARK(BM_ReplyOf20000HeaderLines)->Unit(benchmark::kMillisecond);

}  // namespace
