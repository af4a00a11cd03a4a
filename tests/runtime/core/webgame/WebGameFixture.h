#pragma once
// The page environment script run from the built-in blob on a script engine whose native
// object has stand-ins (StandIn.js) and the runtime's own timers, advanced by hand.
#include <JavaScriptCore/JavaScript.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "runtime/core/page/BuiltinScripts.h"
#include "runtime/core/script/ScriptEngine.h"
#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/script/ScriptTasks.h"
#include "runtime/core/script/ScriptValue.h"
#include "runtime/core/tasks/Timers.h"
#include "tests/runtime/core/script/ScriptFixture.h"

namespace webgametest {

inline nimbo::Timers*& currentTimers() {
    static nimbo::Timers* timers = nullptr;
    return timers;
}

inline JSValueRef jsAddTimer(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                             JSValueRef*) {
    nimbo::CoreFunction* fn = argc > 0 ? nimbo::CoreFunction::fromScript(ctx, argv[0]) : nullptr;
    if (!fn) return nimbo::ScriptValue::makeNumber(ctx, 0);
    uint32_t delay = argc > 1 ? nimbo::ScriptValue::toUInt(ctx, argv[1]) : 0;
    bool repeat = argc > 2 && nimbo::ScriptValue::toBool(ctx, argv[2]);
    uint32_t id = currentTimers()->addTimer(repeat, static_cast<int>(delay), fn);
    fn->releaseRef();
    return nimbo::ScriptValue::makeNumber(ctx, id);
}

inline JSValueRef jsRemoveTimer(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                                JSValueRef*) {
    currentTimers()->removeTimer(argc > 0 ? nimbo::ScriptValue::toUInt(ctx, argv[0]) : 0);
    return JSValueMakeUndefined(ctx);
}

// The engine's task queue, rejection report and error report, as the runtime's native object
// offers them.
inline JSValueRef jsRunAsTask(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                              JSValueRef*) {
    bool queued = argc > 0 && JSValueIsObject(ctx, argv[0]) &&
                  nimbo::ScriptTasks::defer(ctx, const_cast<JSObjectRef>(argv[0]));
    return JSValueMakeBoolean(ctx, queued);
}

inline JSValueRef jsSetRejectionTracker(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc,
                                        const JSValueRef argv[], JSValueRef*) {
    nimbo::ScriptEngine* engine = nimbo::ScriptEngine::fromContext(ctx);
    return JSValueMakeBoolean(ctx, engine && argc > 0 && engine->setRejectionTracker(argv[0]));
}

inline JSValueRef jsReportError(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t argc, const JSValueRef argv[],
                                JSValueRef*) {
    nimbo::ScriptEngine* engine = nimbo::ScriptEngine::fromContext(ctx);
    if (engine) engine->reportException(argc > 0 ? argv[0] : JSValueMakeUndefined(ctx));
    return JSValueMakeUndefined(ctx);
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class WebGameTest : public scripttest::ScriptTest {
protected:
    void TearDown() override {
        timers.clear();
        currentTimers() = nullptr;
        ScriptTest::TearDown();
    }

    // Starts the engine in `mode`, installs the stand-ins and runs the page environment.
    void startPage(int mode = 0) {
        host.mode = mode;
        start();
        currentTimers() = &timers;
        defineNative("addTimer", jsAddTimer);
        defineNative("removeTimer", jsRemoveTimer);
        defineNative("runAsTask", jsRunAsTask);
        defineNative("setRejectionTracker", jsSetRejectionTracker);
        defineNative("reportError", jsReportError);
        std::string standIn = readFile(std::string(NIMBO_WEBGAME_TEST_DIR) + "/StandIn.js");
        ASSERT_FALSE(standIn.empty());
        eval(standIn);
        ASSERT_TRUE(nimbo::BuiltinScripts::inflate());
        engine->runScript(nimbo::BuiltinScripts::source(nimbo::BuiltinScripts::kWebGameUrl),
                          nimbo::BuiltinScripts::kWebGameUrl, 1);
        ASSERT_TRUE(host.jsErrors.empty()) << host.jsErrors.front();
    }
    void defineNative(const char* name, JSObjectCallAsFunctionCallback fn) {
        JSStringRef s = JSStringCreateWithUTF8CString(name);
        nimbo::ScriptValue::setProperty(ctx, nimboNative(), name, JSObjectMakeFunctionWithCallback(ctx, s, fn));
        JSStringRelease(s);
    }
    // Advances the timers by `ms` in frames of 16 ms (the last one shorter).
    void advance(int ms) {
        while (ms > 0) {
            int step = ms < 16 ? ms : 16;
            timers.tick(static_cast<float>(step) / 1000.0f);
            ms -= step;
        }
    }
    // Script log lines ("JS:LEVEL:text") in order.
    std::vector<std::string> scriptLines() const {
        std::vector<std::string> lines;
        for (const std::string& l : logLines)
            if (l.rfind("JS:", 0) == 0) lines.push_back(l);
        return lines;
    }

    nimbo::Timers timers;
};

}  // namespace webgametest
