#pragma once
// ScriptEngine: the JavaScript engine of one runtime. It makes the global context, hooks the
// console, creates `nimbo_native` and registers the native classes on it, runs scripts under
// their URLs, and turns every uncaught JavaScript error into log lines, an `onError` call of
// `nimbo_native`, a line on the FPS board and a host event. Main thread only.
//
// What the engine needs of the runtime that owns it is the ScriptEngineHost interface.
#include <cstdint>
#include <string>

#include "runtime/core/script/NativeValue.h"
#include "runtime/core/script/ScriptEngineHost.h"
#include "runtime/core/script/ScriptTypes.h"

namespace nimbo {

class JSConsole;
class ScriptObject;
class StringBuffer;

class ScriptEngine {
public:
    explicit ScriptEngine(ScriptEngineHost* runtime);
    virtual ~ScriptEngine();

    virtual void init();
    virtual void destroy();
    virtual void onTouch(int type, int count, const int64_t* ids, const float* xs, const float* ys);
    // The completion value as a raw NativeValue (undefined after an error).
    virtual NativeValue evaluate(const std::string& source, const std::string& url);
    virtual void runScript(const std::string& source, const std::string& url, int startLine);
    // Runs the text of a module script as the body of a strict function called with an
    // undefined `this`, so that its declarations stay its own, as a module's do. A module
    // that only a module loader could run (import or export statements, import.meta,
    // top-level await) does not compile as such a body: it is logged, nothing of it runs,
    // and the answer is false. A module that throws has run (true).
    virtual bool runModule(const std::string& source, const std::string& url, int startLine);
    virtual void onUncaughtPromise(JSValueRef promise, JSValueRef reason);
    virtual void enableConsole(bool enabled);
    virtual void collectGarbage();
    virtual void printStack();
    virtual void tickPendingReject(bool flag);

    // Hands the engine the function it calls with each promise still rejected without a
    // handler when its microtasks have run (the promise and its reason); false when the
    // value is no function.
    bool setRejectionTracker(JSValueRef function);

    // Runs a script file of `require`: resolved through the runtime, logged when missing or
    // empty. False only when the file does not exist (a script that throws has run).
    bool runScriptFile(const std::string& path);

    // The error report of an uncaught exception.
    void reportException(JSValueRef exception);

    ScriptEngineHost* runtime() const { return runtime_; }
    JSGlobalContextRef context() const { return context_; }
    JSConsole* console() const { return console_; }
    bool consoleEnabled() const;
    // The engine of a context (any context of its global), or none.
    static ScriptEngine* fromContext(JSContextRef ctx);

    // Exception formatting: the exception's string, for a SyntaxError its place, then its stack
    // lines as "    at function (place)".
    static void formatException(JSContextRef ctx, JSValueRef exception, StringBuffer& out);
    static std::string exceptionToString(JSContextRef ctx, JSValueRef exception);
    // Formats the exception and writes it to the standard output.
    static void printException(JSContextRef ctx, JSValueRef exception);
    // A value's text as String() gives it (a symbol as "Symbol(description)"); one whose
    // conversion throws is named by its kind, with what the conversion threw.
    static std::string valueText(JSContextRef ctx, JSValueRef value);
    // The current script stack, after skipping `skip` lines.
    static void printStackTo(JSContextRef ctx, StringBuffer& out, int skip);

    // The console entry of an error: {"type":"error","args":[prefix + " " + text],"stack":...}.
    void consoleReport(const char* prefix, JSValueRef exception);

private:
    // Reports an error of an evaluated script.
    void reportScriptError(JSValueRef exception, const std::string& url);

    ScriptEngineHost* runtime_;
    JSGlobalContextRef context_ = nullptr;
    JSConsole* console_ = nullptr;
    bool inErrorReport_ = false;
};

}  // namespace nimbo
