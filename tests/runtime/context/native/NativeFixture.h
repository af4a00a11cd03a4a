#pragma once
// A runtime (without a player) whose scripts reach `nimbo_native`, on the runtime tests'
// recording screen and manual clock, with helpers to evaluate script and read results.
#include <JavaScriptCore/JavaScript.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "../runtime/RuntimeFixture.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "support/Patience.h"

namespace nativetest {

class NativeTest : public runtimetest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        rt = makeRuntime();
        ctx = rt->scriptEngine->context();
    }

    // Evaluates the script; a thrown value fails the test.
    JSValueRef eval(const std::string& source) {
        JSStringRef s = JSStringCreateWithUTF8CString(source.c_str());
        JSValueRef exception = nullptr;
        JSValueRef v = JSEvaluateScript(ctx, s, nullptr, nullptr, 1, &exception);
        JSStringRelease(s);
        EXPECT_EQ(exception, nullptr) << source << ": " << nimbo::ScriptEngine::exceptionToString(ctx, exception);
        return v;
    }
    // The result as text (String() of it).
    std::string str(const std::string& source) { return nimbo::ScriptValue::toStdString(ctx, eval(source)); }

    // Runs the main-thread queue until the script condition holds (real time, for network
    // and worker answers).
    bool pumpUntil(const std::string& condition, double seconds = testsupport::kPatienceSeconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            nimbo::AsyncTaskManager::runMainThreadCallbacks();
            if (nimbo::ScriptValue::toBool(ctx, eval(condition))) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    nimbo::iOSNativeContext* rt = nullptr;
    JSGlobalContextRef ctx = nullptr;
};

}  // namespace nativetest
