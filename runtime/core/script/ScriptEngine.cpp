/*
 * Runs the script engine of one runtime on a single global context. init() builds the context and
 * then, in a fixed order, the console hook, the interned names, the value encoding, `nimbo_native`
 * and the native classes; destroy() takes them down while the context is still alive. Scripts,
 * module bodies and `require` files run under their URLs. Each uncaught error flows into
 * reportException, which fans it out to the console, `nimbo_native.onError`, the FPS board, the
 * log and the host. A static list maps each live global context to its engine, so callbacks that
 * only hold a context can find the engine.
 */
#include "runtime/core/script/ScriptEngine.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/PlatformUtils.h"
#include "runtime/core/foundation/StringBuffer.h"
#include "runtime/core/script/JSConsole.h"
#include "runtime/core/script/ScriptClasses.h"
#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/script/ScriptTasks.h"
#include "runtime/core/script/ScriptValue.h"
#include "runtime/core/script/ScriptValueEncoding.h"
#include "runtime/core/script/TypedArrayView.h"

// The engine's report of promises left rejected without a handler: after each microtask
// checkpoint it calls the function with each such promise and its reason. The library
// exports it; its declaration is in the engine's private headers, which are not installed.
extern "C" void JSGlobalContextSetUnhandledRejectionCallback(JSGlobalContextRef ctx, JSObjectRef function,
                                                            JSValueRef* exception);

namespace nimbo {

namespace {

// Appends the lines of a JS stack text, each as "    at function (place)".
void appendStackLines(StringBuffer& out, const std::string& stack, int skip) {
    size_t start = 0;
    int index = 0;
    while (start <= stack.size()) {
        size_t end = stack.find('\n', start);
        if (end == std::string::npos) end = stack.size();
        std::string line = stack.substr(start, end - start);
        start = end + 1;
        if (index++ < skip) continue;
        if (line.empty()) continue;
        size_t at = line.find('@');
        if (at != std::string::npos)
            out.appendFormat("    at %s (%s)\n", line.substr(0, at).c_str(), line.substr(at + 1).c_str());
        else
            out.appendFormat("    at %s\n", line.c_str());
    }
}

// Text of a property when it is set (not undefined or null).
bool propertyText(JSContextRef ctx, JSObjectRef object, const char* name, std::string& out) {
    // Unset means a missing value, undefined or null. Any other value, such as 0 or false, counts
    // as set and is converted to text.
    JSValueRef v = ScriptValue::getProperty(ctx, object, name);
    if (!v || JSValueIsUndefined(ctx, v) || JSValueIsNull(ctx, v)) return false;
    out = ScriptValue::toStdString(ctx, v);
    return true;
}

// Nesting depth of formatException across all engines; it is not per context.
int gFormatDepth = 0;

// A value's text as String() gives it, or false when the conversion throws (into `thrown`)
// or the value has none.
bool textOf(JSContextRef ctx, JSValueRef value, std::string& text, JSValueRef* thrown) {
    // A copy can come back even when the conversion threw, so success also requires that nothing
    // was thrown. When `thrown` is null, a returned copy always counts as text.
    JSStringRef s = JSValueToStringCopy(ctx, value, thrown);
    if (!s) return false;
    bool ok = !thrown || !*thrown;
    if (ok) text = ScriptString::toStdString(s);
    JSStringRelease(s);
    return ok;
}

// The text of a thrown value. One that has none (an object whose toString throws, or that has
// no way to text; a symbol) is named by its kind, with what its conversion threw, so the
// report of it still says something.
std::string thrownValueText(JSContextRef ctx, JSValueRef value) {
    std::string text;
    JSValueRef thrown = nullptr;
    // Converting a symbol to a string with ToString throws a TypeError, so symbols always reach
    // the branch below.
    if (textOf(ctx, value, text, &thrown)) return text;
    if (JSValueIsSymbol(ctx, value)) {
        // A symbol's text is String()'s: "Symbol(description)".
        JSObjectRef wrapper = JSValueToObject(ctx, value, nullptr);
        // Wrapping the symbol gives a Symbol object whose `description` is read; with no string
        // description the result is "Symbol()".
        JSValueRef description = wrapper ? ScriptValue::getProperty(ctx, wrapper, "description") : nullptr;
        std::string name;
        if (description && JSValueIsString(ctx, description)) textOf(ctx, description, name, nullptr);
        return "Symbol(" + name + ")";
    }
    // The value has no text, so it is named by its kind in the form Object.prototype.toString
    // uses.
    if (JSValueIsObject(ctx, value)) {
        JSObjectRef object = const_cast<JSObjectRef>(value);
        text = JSValueIsArray(ctx, value)        ? "[object Array]"
               : JSObjectIsFunction(ctx, object) ? "[object Function]"
                                                 : "[object Object]";
    } else {
        text = "exception";
    }
    std::string why;
    JSValueRef again = nullptr;
    // What the conversion threw is appended only if that value can itself be converted to text. If
    // it also throws, the report stays just the kind, for example "[object Object]".
    if (thrown && textOf(ctx, thrown, why, &again)) text += " (its conversion to text threw " + why + ")";
    return text;
}

}  // namespace

ScriptEngine::ScriptEngine(ScriptEngineHost* runtime) : runtime_(runtime) {}

ScriptEngine::~ScriptEngine() { destroy(); }

// The engines of the live global contexts. The global object itself stays a plain one: a
// global of a native class would make every lookup of a global property (Math, window, ...)
// bypass the engine's property caches.
std::vector<std::pair<JSGlobalContextRef, ScriptEngine*>>& engines() {
    // The list is allocated and never freed, so it stays usable during static destruction at exit.
    static auto* list = new std::vector<std::pair<JSGlobalContextRef, ScriptEngine*>>();
    return *list;
}

ScriptEngine* ScriptEngine::fromContext(JSContextRef ctx) {
    if (!ctx) return nullptr;
    auto& list = engines();
    if (list.empty()) return nullptr;
    // Any context of a global, such as one handed to a callback, maps to its global context, which
    // is the key the list is searched by.
    JSGlobalContextRef global = JSContextGetGlobalContext(ctx);
    for (const auto& entry : list)
        if (entry.first == global) return entry.second;
    return nullptr;
}

bool ScriptEngine::consoleEnabled() const { return console_ && console_->consoleEnabled; }

void ScriptEngine::init() {
    // A second init on a live engine does nothing.
    if (context_) return;
    JSContextGroupRef group = JSContextGroupCreate();
    context_ = JSGlobalContextCreateInGroup(group, nullptr);
    // The new context holds its own reference to the group, so the creator's reference can be
    // dropped at once.
    JSContextGroupRelease(group);
    JSObjectRef global = JSContextGetGlobalObject(context_);
    engines().emplace_back(context_, this);

    console_ = new JSConsole(this, context_);
    console_->consoleEnabled = runtime_->boolOption("jsConsole", false);
    console_->developmentBuild = isDevelopmentBuild();
    JSValueRef consoleObject = ScriptValue::getProperty(context_, global, "console");
    // The console is hooked only if the global already has a `console` object.
    if (ScriptValue::isObject(context_, consoleObject)) console_->install(const_cast<JSObjectRef>(consoleObject));
    if (runtime_->boolOption("jsConsole.noLogcat", false)) console_->logcatEnabled = false;

    // Interned names and the value encoding are set up before any native object is bound or
    // unwrapped. The live list restarts at epoch 0, so no entry from an earlier context survives.
    makeInternedNames();
    ScriptValueEncoding::learn(context_);
    TypedArrayView::learnContext(context_);
    clearLiveList();
    setLiveListEpoch(0);

    bool nativeRender = runtime_->boolOption("nativeRender", false);
    runtime_->setNativeRender(nativeRender);
    ScriptValue::setProperty(context_, global, "nativeRender", JSValueMakeBoolean(context_, nativeRender));

    runtime_->createNimboNative(context_, global);
    JSValueRef nativeValue = ScriptValue::getProperty(context_, global, "nimbo_native");
    // When the host made no `nimbo_native` object, native stays null; the classes are still
    // created, but nothing is installed on it.
    JSObjectRef native = ScriptValue::isObject(context_, nativeValue) ? const_cast<JSObjectRef>(nativeValue) : nullptr;
    if (native) {
        ScriptValue::setProperty(context_, native, "global", global);
        ScriptValue::setProperty(context_, native, "nativeConsole", JSValueMakeBoolean(context_, true));
        ScriptValue::setProperty(context_, native, "jsengine", ScriptValue::makeString(context_, std::string("jsc")));
        ScriptValue::setProperty(context_, native, "jsinspector",
                                 JSValueMakeBoolean(context_, console_->developmentBuild));
        if (runtime_->isDebug()) ScriptValue::setProperty(context_, native, "internal", JSValueMakeBoolean(context_, true));

        // fromScript hands out a counted reference, and the host keeps its own, so this one is
        // dropped right after it is handed over.
        CoreObject* holder = CoreObject::fromScript(context_, native);
        runtime_->setNimboNative(holder);
        if (holder) holder->releaseRef();

        ScriptValue::setProperty(context_, native, "nativeGLBatch",
                                 JSValueMakeBoolean(context_, runtime_->boolOption("nativeGLBatch", false)));
        ScriptValue::setProperty(context_, native, "mode", JSValueMakeNumber(context_, runtime_->runtimeMode()));
    } else {
        runtime_->setNimboNative(nullptr);
    }

    // Classes are registered only after `nimbo_native` carries its flags and the host holds it.
    // Mode 1 leaves out the DOM classes and the DomParser object.
    int mode = runtime_->runtimeMode();
    registerScriptClasses(context_, native, mode);

    if (native) {
        if (JSObjectRef textInput = ScriptObject::toScript(context_, runtime_->textInput()))
            ScriptValue::setProperty(context_, native, "textInput", textInput);
        if (mode != 1) {
            if (JSObjectRef parser = ScriptObject::toScript(context_, runtime_->domParser()))
                ScriptValue::setProperty(context_, native, "DomParser", parser);
        }
    }
}

void ScriptEngine::destroy() {
    // An engine that was never initialised, or was already destroyed, returns here, so the
    // destructor after an explicit destroy is harmless.
    if (!context_) return;
    ScriptTasks::clear(context_);
    // Unbinding and releasing holders unprotect values through the context, so all of it happens
    // before the context is released at the end.
    ScriptObject::unbindAll();
    ScriptHolder::releaseAll();
    clearLiveList();
    delete console_;
    console_ = nullptr;
    auto& list = engines();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->second == this) {
            // Only this engine's entry is removed; entries of other engines stay.
            list.erase(it);
            break;
        }
    }
    TypedArrayView::forgetContext(context_);
    JSGlobalContextRelease(context_);
    context_ = nullptr;
}

void ScriptEngine::onTouch(int type, int count, const int64_t* ids, const float* xs, const float* ys) {
    CoreObject* native = runtime_->nimboNative();
    if (!context_ || !native) return;
    // With count 0 the handler gets three empty arrays. Ids are passed as doubles.
    std::vector<JSValueRef> idValues(count), xValues(count), yValues(count);
    for (int i = 0; i < count; ++i) {
        idValues[i] = JSValueMakeNumber(context_, static_cast<double>(ids[i]));
        xValues[i] = JSValueMakeNumber(context_, xs[i]);
        yValues[i] = JSValueMakeNumber(context_, ys[i]);
    }
    NativeValue args[4] = {
        NativeValue::makeNumber(type),
        NativeValue::makeRaw(ScriptValue::makeArray(context_, count, idValues.data())),
        NativeValue::makeRaw(ScriptValue::makeArray(context_, count, xValues.data())),
        NativeValue::makeRaw(ScriptValue::makeArray(context_, count, yValues.data())),
    };
    // Calls nimbo_native.onTouch(type, ids, xs, ys); if there is no such function, nothing runs.
    NativeValue result = native->callMethod(NativeValue::Undefined, "onTouch", 4, args);
    NativeValue::release(result);
}

NativeValue ScriptEngine::evaluate(const std::string& source, const std::string& url) {
    if (!context_) return NativeValue::undefined();
    JSStringRef script = ScriptString::fromUtf8(source.data(), static_cast<long>(source.size()));
    // An empty URL gives the script no source URL at all.
    JSStringRef sourceUrl = url.empty() ? nullptr : ScriptString::fromUtf8(url.data(), static_cast<long>(url.size()));
    JSValueRef exception = nullptr;
    ScriptTasks::Entry entry(context_, true);
    JSValueRef result = JSEvaluateScript(context_, script, nullptr, sourceUrl, 0, &exception);
    JSStringRelease(script);
    if (sourceUrl) JSStringRelease(sourceUrl);
    // An error is reported under the URL, and the caller gets undefined rather than the exception.
    if (exception) {
        reportScriptError(exception, url);
        return NativeValue::undefined();
    }
    return NativeValue::makeRaw(result);
}

void ScriptEngine::runScript(const std::string& source, const std::string& url, int startLine) {
    if (!context_) return;
    JSStringRef script = ScriptString::fromUtf8(source.data(), static_cast<long>(source.size()));
    JSStringRef sourceUrl = url.empty() ? nullptr : ScriptString::fromUtf8(url.data(), static_cast<long>(url.size()));
    JSValueRef exception = nullptr;
    ScriptTasks::Entry entry(context_, true);
    // Unlike evaluate, the completion value is ignored and the starting line is passed to the
    // engine.
    JSEvaluateScript(context_, script, nullptr, sourceUrl, startLine, &exception);
    JSStringRelease(script);
    if (sourceUrl) JSStringRelease(sourceUrl);
    if (exception) reportScriptError(exception, url);
}

bool ScriptEngine::runModule(const std::string& source, const std::string& url, int startLine) {
    if (!context_) return false;
    // The directive shares the first line, so the module's lines keep their numbers.
    std::string body = "'use strict';" + source + "\n";
    JSStringRef text = ScriptString::fromUtf8(body.data(), static_cast<long>(body.size()));
    JSStringRef sourceUrl = url.empty() ? nullptr : ScriptString::fromUtf8(url.data(), static_cast<long>(url.size()));
    JSValueRef exception = nullptr;
    ScriptTasks::Entry entry(context_, true);
    // This step only compiles. Import or export statements fail here as a compile error, so
    // nothing of the module runs.
    JSObjectRef module = JSObjectMakeFunction(context_, nullptr, 0, nullptr, text, sourceUrl, startLine, &exception);
    JSStringRelease(text);
    if (sourceUrl) JSStringRelease(sourceUrl);
    if (!module || exception) {
        std::string reason = exception ? ScriptValue::toStdString(context_, exception) : std::string("no function");
        Log::print(Log::Error, "%s: the module script cannot run here: %s", url.c_str(), reason.c_str());
        return false;
    }
    // module.call(undefined): a call with no receiver would give it the global object.
    JSValueRef call = ScriptValue::getProperty(context_, module, "call");
    // If `call` is not an object (for example, a script replaced it), the module is not run and
    // the answer is false.
    if (!call || !JSValueIsObject(context_, call)) return false;
    JSValueRef receiver = JSValueMakeUndefined(context_);
    JSObjectCallAsFunction(context_, const_cast<JSObjectRef>(call), module, 1, &receiver, &exception);
    // A module that throws is reported but still counts as run.
    if (exception) reportScriptError(exception, url);
    return true;
}

bool ScriptEngine::runScriptFile(const std::string& path) {
    std::string source;
    if (!runtime_->readScriptFile(path, source)) {
        Log::print(Log::Error, "%s does not exist.", path.c_str());
        return false;
    }
    // An empty file is logged but is not a failure: nothing is run and the answer is true.
    if (source.empty()) {
        Log::print(Log::Error, "%s is empty.", path.c_str());
        return true;
    }
    runScript(source, path, 0);
    return true;
}

void ScriptEngine::reportScriptError(JSValueRef exception, const std::string& url) {
    Log::print(Log::Error, "load %s error", url.c_str());
    StringBuffer line;
    line.format("load %s error", url.c_str());
    // Type 2 is the errors log of the FPS board.
    runtime_->fpsBoardSendLog(2, line.str());
    reportException(exception);
}

void ScriptEngine::reportException(JSValueRef exception) {
    if (!context_) return;
    // The nested report comes from reportException itself: the onError call below goes through the
    // call path of ScriptObject, which reports an exception thrown there back into this method.
    if (inErrorReport_) {
        // An error raised while an error is reported (by window.onerror, by a listener of
        // the error event) is not reported again, so a handler that always throws cannot
        // loop; it is told in the console and the log all the same.
        consoleReport("Uncaught", exception);
        Log::print(Log::Error, "JS Error: %s", exceptionToString(context_, exception).c_str());
        return;
    }
    inErrorReport_ = true;
    consoleReport("Uncaught", exception);
    // The flag is cleared only after every target has been told, so errors from the JS handler or
    // from conversions during the report take the short path above.
    if (CoreObject* native = runtime_->nimboNative()) native->callMethodRaw("onError", exception);
    runtime_->fpsBoardSendLog(2, thrownValueText(context_, exception));
    std::string formatted = exceptionToString(context_, exception);
    Log::print(Log::Error, "JS Error: %s", formatted.c_str());
    runtime_->reportJSError(formatted);
    inErrorReport_ = false;
}

void ScriptEngine::consoleReport(const char* prefix, JSValueRef exception) {
    // Nothing is built unless the on-screen console is enabled.
    if (!consoleEnabled()) return;
    std::string text = std::string(prefix) + " " + thrownValueText(context_, exception);
    JSValueRef args[1] = {ScriptValue::makeString(context_, text)};
    StringBuffer stack;
    // The stack is the script stack at the moment of the report, not the exception's own stack.
    printStackTo(context_, stack, 1);
    JSObjectRef entry = ScriptValue::makeObject(context_);
    ScriptValue::setProperty(context_, entry, "type", ScriptValue::makeString(context_, std::string("error")));
    ScriptValue::setProperty(context_, entry, "args", ScriptValue::makeArray(context_, 1, args));
    ScriptValue::setProperty(context_, entry, "stack", ScriptValue::makeString(context_, stack.str()));
    JSValueRef jsonException = nullptr;
    std::string json = ScriptValue::toJSON(context_, entry, &jsonException);
    // If the entry cannot be turned into JSON, that failure is logged and no console entry is
    // added.
    if (jsonException)
        Log::print(Log::Error, "JS Error: %s", exceptionToString(context_, jsonException).c_str());
    else
        runtime_->addJSConsoleLog(json);
}

void ScriptEngine::onUncaughtPromise(JSValueRef promise, JSValueRef reason) {
    if (!context_) return;
    // A rejected promise reaches the console, the FPS board and the log, but unlike
    // reportException it does not call onError or send the host error event.
    consoleReport("Uncaught (in promise)", reason);
    StringBuffer line;
    line.format("%s: %s", "Uncaught (in promise)", thrownValueText(context_, reason).c_str());
    runtime_->fpsBoardSendLog(2, line.str());
    Log::print(Log::Error, "Uncaught (in promise): %s", exceptionToString(context_, reason).c_str());
}

bool ScriptEngine::setRejectionTracker(JSValueRef function) {
    if (!context_ || !function || !JSValueIsObject(context_, function) ||
        !JSObjectIsFunction(context_, const_cast<JSObjectRef>(function)))
        return false;
    JSValueRef exception = nullptr;
    // The tracker only counts as installed if the engine raised nothing.
    JSGlobalContextSetUnhandledRejectionCallback(context_, const_cast<JSObjectRef>(function), &exception);
    return exception == nullptr;
}

void ScriptEngine::enableConsole(bool enabled) {
    if (console_) console_->consoleEnabled = enabled;
    // The host event is raised even when there is no console yet.
    runtime_->raiseHostEvent("@enableConsole", enabled ? "true" : "false");
}

void ScriptEngine::collectGarbage() {
    if (context_) JSGarbageCollect(context_);
}

void ScriptEngine::printStack() {
    if (!context_) return;
    // Throwing from an evaluated script is a way to get an Error carrying the current stack, which
    // is then logged in full.
    JSStringRef script = JSStringCreateWithUTF8CString("throw new Error()");
    JSValueRef exception = nullptr;
    JSEvaluateScript(context_, script, nullptr, nullptr, 0, &exception);
    JSStringRelease(script);
    if (exception) Log::print(Log::Error, "JS: PrintStack: %s", exceptionToString(context_, exception).c_str());
}

void ScriptEngine::tickPendingReject(bool flag) {
    // A false flag does nothing. A true one calls nimbo_native.tickPendingReject() with no
    // arguments, if `nimbo_native` exists.
    if (!flag) return;
    CoreObject* native = runtime_->nimboNative();
    if (!native) return;
    NativeValue result = native->callMethod(NativeValue::Undefined, "tickPendingReject", 0, nullptr);
    NativeValue::release(result);
}

void ScriptEngine::formatException(JSContextRef ctx, JSValueRef exception, StringBuffer& out) {
    // A format started while another is under way (from script code run by a conversion or a
    // getter) writes only this marker.
    if (gFormatDepth > 0) {
        out.append("[!!recursive exception!!]\n");
        return;
    }
    ++gFormatDepth;
    out.appendFormat("%s\n", thrownValueText(ctx, exception).c_str());
    if (ScriptValue::isObject(ctx, exception)) {
        JSObjectRef object = const_cast<JSObjectRef>(exception);
        JSValueRef name = ScriptValue::getProperty(ctx, object, "name");
        // For a SyntaxError, the place is read from its sourceURL, line and column properties. For
        // example, "game.js:12:4" is added after the message, unless all three are empty or zero.
        if (name && JSValueIsString(ctx, name) && ScriptValue::toStdString(ctx, name) == "SyntaxError") {
            std::string url;
            propertyText(ctx, object, "sourceURL", url);
            int line = ScriptValue::toInt(ctx, ScriptValue::getProperty(ctx, object, "line"));
            int column = ScriptValue::toInt(ctx, ScriptValue::getProperty(ctx, object, "column"));
            if (line != 0 || column != 0 || !url.empty()) out.appendFormat("%s:%d:%d\n", url.c_str(), line, column);
        }
        std::string stack;
        if (propertyText(ctx, object, "stack", stack)) appendStackLines(out, stack, 0);
    }
    // The depth is reset to zero, not decremented, so the next top-level format starts clean.
    gFormatDepth = 0;
}

std::string ScriptEngine::valueText(JSContextRef ctx, JSValueRef value) { return thrownValueText(ctx, value); }

std::string ScriptEngine::exceptionToString(JSContextRef ctx, JSValueRef exception) {
    StringBuffer out;
    formatException(ctx, exception, out);
    return out.str();
}

void ScriptEngine::printException(JSContextRef ctx, JSValueRef exception) {
    StringBuffer out;
    formatException(ctx, exception, out);
    // The formatted text already ends in a newline, and puts adds one more.
    std::puts(out.c_str());
}

void ScriptEngine::printStackTo(JSContextRef ctx, StringBuffer& out, int skip) {
    JSValueRef message = ScriptValue::makeString(ctx, std::string());
    JSValueRef exception = nullptr;
    // The Error is made natively with an empty message, only to read the `stack` the engine gives
    // it. If making it fails, nothing is appended.
    JSObjectRef error = JSObjectMakeError(ctx, 1, &message, &exception);
    if (exception || !error) return;
    std::string stack;
    if (propertyText(ctx, error, "stack", stack)) appendStackLines(out, stack, skip);
}

}  // namespace nimbo
