#pragma once
// The runtime and its player on a recording on-screen context (no GL), in a fresh app home
// on the manual clock. Everything the frame loop does to the screen, and what the test's
// scripts record through `record(name)`, lands in one list of calls in order.
#include <JavaScriptCore/JavaScript.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/AppHome.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "runtime/context/NativeContext.h"
#include "runtime/context/NimboSplash.h"
#include "runtime/context/iOSNativeContext.h"
#include "runtime/context/input/Sensors.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/RuntimeOptions.h"
#include "runtime/core/script/ScriptEngine.h"
#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/script/ScriptValue.h"
#include "runtime/core/tasks/ExternalInterface.h"
#include "runtime/core/tasks/ScreenGLContext.h"
#include "runtime/core/tasks/Timers.h"
#include "runtime/ios/NimboNativePlayer_ios.h"
#include "runtime/services/files/FileUtils.h"

namespace runtimetest {

inline std::vector<std::string>& calls() {
    static std::vector<std::string> list;
    return list;
}

// The on-screen context of the tests: records what the frame loop asks of it; a test says
// whether a canvas is attached and sets the drawn flag as the game's drawing would.
struct FakeScreen : nimbo::ScreenGLContext {
    static inline int made = 0;
    static inline bool owner = false;
    static inline FakeScreen* last = nullptr;

    FakeScreen() {
        ++made;
        last = this;
    }
    ~FakeScreen() override {
        if (last == this) last = nullptr;
    }
    void beginFrame(bool clearScreen, bool frameCallbackPending) override {
        calls().push_back("makeCurrent");
        if (clearScreen) calls().push_back("clear");
        if (frameCallbackPending) {
            calls().push_back("bind");
            drawn_ = false;
        }
    }
    bool drawn() const override { return drawn_; }
    void setDrawn(bool drawn) override { drawn_ = drawn; }
    bool hasOwner() const override { return owner; }
    void endFrame() override { calls().push_back("endFrame"); }
    void swapBuffers() override { calls().push_back("present"); }
    void presentLastFrame() override { calls().push_back("present last"); }
    bool drawn_ = false;
};

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "nimbo-rt-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home = pattern;
        ASSERT_TRUE(foundation::AppHome::setRoot(home));
        foundation::Settings::shared().reset();
        foundation::UserDefaults::resetForTesting();
        foundation::RunLoop::resetMain();
        foundation::NotificationCenter::defaultCenter().reset();
        clock = foundation::RunLoop::installManualClock();
        ui::Application::reset();

        calls().clear();
        FakeScreen::made = 0;
        FakeScreen::owner = false;
        previousFactory_ = nimbo::ScreenGLContext::setFactory([] { return std::make_unique<FakeScreen>(); });
        nimbo::RuntimeOptions::clear();
        nimbo::ExternalInterface::clearHandlers();
        logLevel_ = nimbo::Log::level();
    }

    void TearDown() override {
        if (auto* player = playerIfAny()) player->destroy();
        runtime_.reset();
        nimbo::ScreenGLContext::setFactory(std::move(previousFactory_));
        nimbo::RuntimeOptions::clear();
        nimbo::ExternalInterface::clearHandlers();
        nimbo::FileUtils::shared().reset();
        nimbo::Log::setLevel(logLevel_);
        ui::Application::reset();
        foundation::RunLoop::resetMain();
        foundation::NotificationCenter::defaultCenter().reset();
        foundation::Clock::install(nullptr);
        foundation::Settings::shared().reset();
        foundation::UserDefaults::resetForTesting();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }

    // A runtime of its own (without a player), set up and initialised as the player does.
    nimbo::iOSNativeContext* makeRuntime() {
        runtime_.reset();
        runtime_ = std::make_unique<nimbo::iOSNativeContext>();
        runtime_->setupRuntimeStorage(foundation::AppHome::caches());
        runtime_->init();
        installRecorder(runtime_.get());
        return runtime_.get();
    }

    // The player, started, with the recorder installed in its runtime.
    nimbo::NimboNativePlayer_ios* startPlayer() {
        player_ = nimbo::NimboNativePlayer_ios::getInstance();
        player_->start();
        installRecorder(player_->getContext());
        return player_;
    }
    nimbo::NimboNativePlayer_ios* playerIfAny() {
        nimbo::NimboNativePlayer_ios* p = player_;
        player_ = nullptr;
        return p;
    }

    // `record(name)` and `reload(url)` for the runtime's scripts.
    static void installRecorder(nimbo::NativeContext* runtime) {
        JSGlobalContextRef ctx = runtime->scriptEngine->context();
        JSObjectRef global = JSContextGetGlobalObject(ctx);
        nimbo::ScriptValue::setProperty(ctx, global, "record",
                                        JSObjectMakeFunctionWithCallback(ctx, nullptr, &recordCall));
        nimbo::ScriptValue::setProperty(ctx, global, "reload",
                                        JSObjectMakeFunctionWithCallback(ctx, nullptr, &reloadCall));
    }

    static void run(nimbo::NativeContext* runtime, const std::string& script) {
        runtime->scriptEngine->runScript(script, "test.js", 0);
    }

    // A script function as a holder; the caller owns one plain reference.
    static nimbo::CoreFunction* function(nimbo::NativeContext* runtime, const std::string& source) {
        nimbo::NativeValue value = runtime->scriptEngine->evaluate("(" + source + ")", "fn.js");
        JSContextRef ctx = runtime->scriptEngine->context();
        nimbo::CoreFunction* fn = nimbo::CoreFunction::fromScript(ctx, value.payload.raw);
        nimbo::NativeValue::release(value);
        return fn;
    }
    static void setFrameCallback(nimbo::NativeContext* runtime, const std::string& source) {
        nimbo::CoreFunction* fn = function(runtime, source);
        runtime->setFrameCallback(fn);
        fn->releaseRef();
    }

    void advance(double seconds) { clock->advance(seconds); }

    // A timer due at the next tick that records "timer".
    static void addRecordingTimer(nimbo::NativeContext* runtime) {
        nimbo::CoreFunction* timer = function(runtime, "function() { record('timer'); }");
        runtime->timers->addTimer(false, 0, timer);
        timer->releaseRef();
    }

    // Host events of the runtime, as "name value", in order.
    void recordHostEvents() {
        for (const char* name : {nimbo::ExternalInterface::kOnState, nimbo::ExternalInterface::kOnError})
            nimbo::ExternalInterface::registerHandler(
                name, [this, n = std::string(name)](const std::string& v) { events.push_back(n + " " + v); });
    }
    // Runs what the main queue holds (host handlers run on a later turn).
    void drainMainQueue() {
        while (foundation::RunLoop::main().runOnce()) {
        }
    }

    std::string home;
    std::shared_ptr<foundation::ManualClock> clock;
    std::vector<std::string> events;

private:
    static JSValueRef recordCall(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                                 JSValueRef*) {
        if (argc > 0) calls().push_back(nimbo::ScriptValue::toStdString(ctx, argv[0]));
        return JSValueMakeUndefined(ctx);
    }
    static JSValueRef reloadCall(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                                 JSValueRef*) {
        std::string url = argc > 0 ? nimbo::ScriptValue::toStdString(ctx, argv[0]) : std::string();
        if (nimbo::NativeContext* runtime = nimbo::NativeContext::current()) runtime->requestReload(url);
        return JSValueMakeUndefined(ctx);
    }

    std::unique_ptr<nimbo::iOSNativeContext> runtime_;
    nimbo::NimboNativePlayer_ios* player_ = nullptr;
    nimbo::ScreenGLContext::Factory previousFactory_;
    int logLevel_ = 0;
};

}  // namespace runtimetest
