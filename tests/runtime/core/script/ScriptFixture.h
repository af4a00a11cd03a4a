/*
 * Test scaffolding for the script engine. RecordingHost is the engine's host: it appends each
 * callback it receives to a string vector and serves script sources from its files map. Counted is
 * a script-bound native object that bumps an outside counter when destroyed. ScriptTest installs a
 * sink that appends log lines to logLines in SetUp, and in TearDown it destroys the engine before
 * putting the earlier sink back. A test sets up host, then calls start(). eval, evalString and the
 * global helpers use the context that start() caches, so they only work after it.
 */
#pragma once
// A script engine on a recording host, with the engine log captured.
#include <JavaScriptCore/JavaScript.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/core/foundation/Log.h"
#include "runtime/core/script/ScriptClass.h"
#include "runtime/core/script/ScriptEngine.h"
#include "runtime/core/script/ScriptValue.h"
#include "support/LogCapture.h"

namespace scripttest {

struct RecordingHost : nimbo::ScriptEngineHost {
    std::vector<std::string> fpsLines, consoleEntries, jsErrors, hostEvents;
    void fpsBoardSendLog(int type, const std::string& text) override {
        // Each line is the type number, a colon, then the text: type 2 with "hi" gives "2:hi".
        fpsLines.push_back(std::to_string(type) + ":" + text);
    }
    void addJSConsoleLog(const std::string& json) override { consoleEntries.push_back(json); }
    void reportJSError(const std::string& text) override { jsErrors.push_back(text); }
    void raiseHostEvent(const std::string& name, const std::string& value) override {
        hostEvents.push_back(name + "=" + value);
    }
    std::map<std::string, std::string> files;
    // A path missing from files returns false and leaves source untouched, so a test makes a
    // script missing just by not adding it.
    bool readScriptFile(const std::string& path, std::string& source) override {
        auto it = files.find(path);
        if (it == files.end()) return false;
        source = it->second;
        return true;
    }
};

// A native kind with a script class that counts its destructions.
struct Counted : nimbo::ScriptObject {
    explicit Counted(int* deaths = nullptr) : deaths(deaths) {}
    // The counter is optional; with the default null pointer a destruction is not counted.
    ~Counted() override {
        if (deaths) ++*deaths;
    }
    static nimbo::ScriptClass& scriptClass() {
        // A function-local static, so one class object is shared by every Counted in the process.
        static nimbo::ScriptClass cls("Counted");
        return cls;
    }
    void createScriptObject(JSContextRef ctx) override { createBinding(ctx, scriptClass(), this); }
    int* deaths;
};

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousSink_ = nimbo::Log::setSystemLogSink(testsupport::lineSink(logLines, logMutex_));
    }
    void TearDown() override {
        // Destruction runs while the capturing sink is still installed, so lines it logs still
        // reach logLines.
        if (engine) engine->destroy();
        engine.reset();
        nimbo::Log::setSystemLogSink(previousSink_);
    }

    // Starts the engine; options and mode are set on `host` before.
    void start() {
        engine = std::make_unique<nimbo::ScriptEngine>(&host);
        engine->init();
        ctx = engine->context();
    }

    // Evaluates without the engine's error report; a thrown value fails the test.
    JSValueRef eval(const std::string& source) {
        JSStringRef s = JSStringCreateWithUTF8CString(source.c_str());
        JSValueRef exception = nullptr;
        JSValueRef v = JSEvaluateScript(ctx, s, nullptr, nullptr, 1, &exception);
        JSStringRelease(s);
        // On a throw JSEvaluateScript gives a null value, which is returned as is; EXPECT_EQ
        // records the failure but lets the test go on.
        EXPECT_EQ(exception, nullptr) << source << ": " << nimbo::ScriptEngine::exceptionToString(ctx, exception);
        return v;
    }
    std::string evalString(const std::string& source) { return nimbo::ScriptValue::toStdString(ctx, eval(source)); }
    JSObjectRef global() { return JSContextGetGlobalObject(ctx); }
    JSObjectRef nimboNative() {
        // getProperty yields a plain value handle, cast here to the object handle that callers
        // need.
        return const_cast<JSObjectRef>(nimbo::ScriptValue::getProperty(ctx, global(), "nimbo_native"));
    }
    void setGlobal(const char* name, JSValueRef v) { nimbo::ScriptValue::setProperty(ctx, global(), name, v); }

    bool logged(const std::string& line) const {
        for (const std::string& l : logLines)
            if (l == line) return true;
        return false;
    }
    bool loggedPrefix(const std::string& prefix) const {
        for (const std::string& l : logLines)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }

    RecordingHost host;
    std::unique_ptr<nimbo::ScriptEngine> engine;
    JSGlobalContextRef ctx = nullptr;
    std::vector<std::string> logLines;

private:
    // The sink installed before SetUp, restored in TearDown.
    nimbo::Log::SystemLogSink previousSink_;
    // Guards logLines; handed to the capture sink together with it.
    std::mutex logMutex_;
};

}  // namespace scripttest
