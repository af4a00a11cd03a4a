#pragma once
// A runtime stand-in for the media tests: a script engine on a host with a runtime mode,
// the media system of that runtime, the engine log captured, and helpers that write tone
// files and run frames. The null output mixes in real time, so tests that wait for a
// sound to be played out poll the frame work against a deadline.
#include <JavaScriptCore/JavaScript.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/AudioSession.h"
#include "platform/media/MediaFixtures.h"
#include "platform/ui/Application.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/script/CurrentRuntime.h"
#include "runtime/core/script/ScriptEngine.h"
#include "runtime/core/script/ScriptValue.h"
#include "runtime/services/media/MediaSystem.h"
#include "runtime/services/media/OpenALAudioEngine.h"
#include "support/LogCapture.h"
#include "support/ManualTime.h"
#include "support/Patience.h"

namespace mediatest {

class RuntimeMediaTest : public testsupport::ManualTimeTest {
protected:
    void SetUp() override {
        ManualTimeTest::SetUp();
        media::AudioSession::sharedInstance().reset();
        ui::Application::shared().becomeActive();
        previousSink_ = nimbo::Log::setSystemLogSink(testsupport::lineSink(logLines, logMutex_));
    }
    void TearDown() override {
        if (engine) engine->destroy();
        engine.reset();
        mediaSystem.reset();
        nimbo::setCurrentRuntime(nullptr);
        nimbo::Log::setSystemLogSink(previousSink_);
        ManualTimeTest::TearDown();
    }

    // The runtime in `mode`: script engine, media system (initialised) and a recorder of
    // the global events that reach `nimbo_native.invokeCallback`.
    void start(int mode = 0) {
        host.mode = mode;
        engine = std::make_unique<nimbo::ScriptEngine>(&host);
        engine->init();
        ctx = engine->context();
        nimbo::setCurrentRuntime(&host);
        mediaSystem = std::make_unique<nimbo::MediaSystem>(&host);
        ASSERT_TRUE(mediaSystem->init());
        eval("var log = []; var bridge = []; var NativeVideo = nimbo_native.NativeVideo;"
             "nimbo_native.invokeCallback = function (m) { bridge.push(JSON.parse(JSON.parse(m).value).cmd); };"
             "var NativeAudio = nimbo_native.NativeAudio;"
             "function recorder(tag) { var cb = {};"
             "  ['onCanplay','onEnd','onError','onTimeUpdate','onPlay','onPause','onStop','onWaiting','onSeeking',"
             "   'onSeeked'].forEach(function (n) { cb[n] = function () { log.push(tag ? tag + ':' + n : n); }; });"
             "  return cb; }"
             "function makeAudio(tag) { var a = new NativeAudio(); a.setCallbackObject(recorder(tag)); return a; }");
    }
    nimbo::OpenALAudioEngine* audio() const {
        return static_cast<nimbo::OpenALAudioEngine*>(mediaSystem->audioEngine());
    }

    JSValueRef eval(const std::string& source) {
        JSStringRef s = JSStringCreateWithUTF8CString(source.c_str());
        JSValueRef exception = nullptr;
        JSValueRef v = JSEvaluateScript(ctx, s, nullptr, nullptr, 1, &exception);
        JSStringRelease(s);
        EXPECT_EQ(exception, nullptr) << source << ": " << nimbo::ScriptEngine::exceptionToString(ctx, exception);
        return v;
    }
    std::string evalString(const std::string& source) { return nimbo::ScriptValue::toStdString(ctx, eval(source)); }
    double evalNumber(const std::string& source) { return JSValueToNumber(ctx, eval(source), nullptr); }
    // The events recorded so far, joined with ',', and forgotten.
    std::string takeLog() {
        std::string events = evalString("log.join(',')");
        eval("log = []");
        return events;
    }

    // One frame of the media system.
    void frame() { mediaSystem->update(1.0 / 60); }
    // Runs frames until the condition holds or `seconds` of real time have passed.
    bool runFramesUntil(const std::function<bool()>& done, double seconds = testsupport::kPatienceSeconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            frame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // A 16-bit WAV tone in the scratch folder.
    static std::string toneFile(const std::string& name, int channels, int rate, long frames) {
        std::string path = scratchDir() + "/" + name;
        EXPECT_TRUE(writeTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, rate, frames));
        return path;
    }

    // Whether a log line ends with the text.
    bool logged(const std::string& text) {
        std::lock_guard<std::mutex> lock(logMutex_);
        for (const std::string& l : logLines)
            if (l.size() >= text.size() && l.compare(l.size() - text.size(), text.size(), text) == 0) return true;
        return false;
    }

    nimbo::ScriptEngineHost host;
    std::unique_ptr<nimbo::ScriptEngine> engine;
    std::unique_ptr<nimbo::MediaSystem> mediaSystem;
    JSGlobalContextRef ctx = nullptr;
    std::vector<std::string> logLines;

private:
    std::mutex logMutex_;
    nimbo::Log::SystemLogSink previousSink_;
};

}  // namespace mediatest
