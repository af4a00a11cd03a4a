/*
 * Sets up the canvas GL fixture first, then sends every log line into logLines, builds a script
 * engine on a recording host, and evaluates the mini-game script so that N and C name the native
 * bindings. TearDown undoes this in reverse order. Tests drive the canvas through eval and its
 * helpers and reach the C++ object behind a script variable with native.
 */
#pragma once
// Canvas tests through script: a script engine running the mini-game script, whose canvas
// members are those of the page script, over the canvas fixture's GL contexts.
#include <JavaScriptCore/JavaScript.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/core/page/BuiltinScripts.h"
#include "runtime/core/script/ScriptEngine.h"
#include "runtime/core/script/ScriptFixture.h"
#include "support/LogCapture.h"
#include "tests/runtime/graphics/canvas/CanvasFixture.h"

namespace canvastest {

using nimbo::BuiltinScripts;

class CanvasScriptTest : public canvastest::CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        // Each log line is appended to logLines under logMutex_; the sink it replaces is kept so
        // TearDown can put it back.
        previousSink_ = nimbo::Log::setSystemLogSink(testsupport::lineSink(logLines, logMutex_));
        engine = std::make_unique<nimbo::ScriptEngine>(&host);
        engine->init();
        ctx = engine->context();
        // The mini-game script carries the same canvas members as the page script.
        ASSERT_TRUE(BuiltinScripts::inflate());
        eval(BuiltinScripts::source(BuiltinScripts::kMiniGameUrl));
        // N and C are script globals, short names for the tests' own scripts.
        eval("var N = nimbo_native, C = N.CanvasRenderingContext2D;");
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the engine goes while the base fixture's state still exists,
        // and the log sink is restored only after the engine's last output.
        engine->destroy();
        engine.reset();
        nimbo::Log::setSystemLogSink(previousSink_);
        CanvasTest::TearDown();
    }

    // With thrown given, an exception is handed back through it as text (empty when none) and is
    // not a test failure; without it, any exception fails the test non-fatally, naming the source.
    // The value is returned either way.
    JSValueRef eval(const std::string& source, std::string* thrown = nullptr) {
        JSStringRef s = JSStringCreateWithUTF8CString(source.c_str());
        JSValueRef exception = nullptr;
        JSValueRef v = JSEvaluateScript(ctx, s, nullptr, nullptr, 1, &exception);
        JSStringRelease(s);
        if (thrown) *thrown = exception ? nimbo::ScriptEngine::exceptionToString(ctx, exception) : "";
        else EXPECT_EQ(exception, nullptr) << source << ": " << nimbo::ScriptEngine::exceptionToString(ctx, exception);
        return v;
    }
    std::string evalString(const std::string& source) { return nimbo::ScriptValue::toStdString(ctx, eval(source)); }
    double evalNumber(const std::string& source) { return JSValueToNumber(ctx, eval(source), nullptr); }
    // The size check comes first so the compare offset never underflows; for example, suffix "ok"
    // matches the line "draw ok" but never the line "k".
    bool loggedSuffix(const std::string& suffix) const {
        for (const std::string& l : logLines)
            if (l.size() >= suffix.size() && l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0)
                return true;
        return false;
    }
    // Evaluates the name as script and unwraps the native canvas context behind the resulting
    // object.
    nimbo::CanvasRenderingContext2D* native(const char* variable) {
        return nimbo::ScriptObject::unwrap<nimbo::CanvasRenderingContext2D>(ctx, eval(variable));
    }

    scripttest::RecordingHost host;
    std::unique_ptr<nimbo::ScriptEngine> engine;
    JSGlobalContextRef ctx = nullptr;
    std::vector<std::string> logLines;

private:
    nimbo::Log::SystemLogSink previousSink_;
    std::mutex logMutex_;
};

}  // namespace canvastest
