/*
 * Hooks the script console. install swaps each existing level function for a native callback and
 * keeps the old function protected. Every later call then reaches hook, which logs the arguments
 * as a script line, forwards them to the old function in a development build and, when the
 * on-screen console is on, hands the runtime a JSON entry. The destructor unprotects what install
 * protected.
 */
#include "runtime/core/script/JSConsole.h"

#include <JavaScriptCore/JavaScript.h>

#include <string>
#include <vector>

#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/StringBuffer.h"
#include "runtime/core/script/ScriptClass.h"
#include "runtime/core/script/ScriptEngine.h"
#include "runtime/core/script/ScriptObject.h"
#include "runtime/core/script/ScriptValue.h"

namespace nimbo {

namespace {

const char* const kLevelNames[JSConsole::kLevels] = {"debug", "info", "log", "warn", "error"};
// Script log level of each hook.
const int kScriptLevels[JSConsole::kLevels] = {0, 1, 1, 2, 3};

// The level is a template argument, so kHooks holds one plain callback per level. With no engine
// or no console the call does nothing and returns undefined.
template <int Level>
JSValueRef hookCallback(JSContextRef ctx, JSObjectRef, JSObjectRef thisObject, size_t argc, const JSValueRef argv[],
                        JSValueRef* exception) {
    return guardNativeCall(ctx, exception, [&] {
        ScriptEngine* engine = ScriptEngine::fromContext(ctx);
        if (engine && engine->console()) engine->console()->hook(Level, ctx, thisObject, argc, argv);
        return JSValueMakeUndefined(ctx);
    });
}

const JSObjectCallAsFunctionCallback kHooks[JSConsole::kLevels] = {
    hookCallback<0>, hookCallback<1>, hookCallback<2>, hookCallback<3>, hookCallback<4>,
};

}  // namespace

// A level outside 0 to 4 gives an empty name instead of reading past the table.
const char* JSConsole::levelName(int level) { return level >= 0 && level < kLevels ? kLevelNames[level] : ""; }

JSConsole::JSConsole(ScriptEngine* engine, JSGlobalContextRef ctx) : engine_(engine), context_(ctx) {}

JSConsole::~JSConsole() {
    if (!context_) return;
    for (JSObjectRef& previous : previous_) {
        if (previous) JSValueUnprotect(context_, previous);
        previous = nullptr;
    }
    if (consoleObject_) JSValueUnprotect(context_, consoleObject_);
}

void JSConsole::install(JSObjectRef consoleObject) {
    // A null object or a second install is ignored, so previous_ never ends up holding a hook.
    if (!consoleObject || consoleObject_) return;
    consoleObject_ = consoleObject;
    JSValueProtect(context_, consoleObject_);
    for (int level = 0; level < kLevels; ++level) {
        JSStringRef name = JSStringCreateWithUTF8CString(kLevelNames[level]);
        JSValueRef previous = ScriptValue::getProperty(context_, consoleObject_, name);
        // A level whose property is not a function keeps that property and gets no hook.
        if (ScriptValue::isFunction(context_, previous)) {
            JSObjectRef hookFunction = JSObjectMakeFunctionWithCallback(context_, name, kHooks[level]);
            previous_[level] = const_cast<JSObjectRef>(previous);
            // Protected so the old function outlives the property that held it; the destructor
            // unprotects it.
            JSValueProtect(context_, previous);
            ScriptValue::setProperty(context_, consoleObject_, name, hookFunction);
        }
        JSStringRelease(name);
    }
}

void JSConsole::hook(int level, JSContextRef ctx, JSObjectRef thisObject, size_t argc, const JSValueRef argv[]) {
    // A call with no arguments is dropped: nothing is logged, forwarded or recorded.
    if (argc == 0) return;

    StringBuffer stack;
    // Only error collects the stack, before the other steps run, for the entry's stack field.
    if (level == 4) ScriptEngine::printStackTo(ctx, stack, 1);

    if (logcatEnabled) {
        std::string text;
        for (size_t i = 0; i < argc; ++i) {
            if (i) text += ' ';
            // As the web's console shows them: a symbol by its description, rather than an
            // empty text where its conversion to a string throws.
            text += ScriptEngine::valueText(ctx, argv[i]);
        }
        // debug maps to script level 0, info and log to 1, warn to 2 and error to 3.
        Log::printScript(kScriptLevels[level], text);
    }

    if (developmentBuild && previous_[level]) {
        JSValueRef ignored = nullptr;
        // An exception thrown by the old function is caught in ignored and dropped.
        JSObjectCallAsFunction(ctx, previous_[level], thisObject, argc, argv, &ignored);
    }

    if (consoleEnabled && engine_) {
        JSObjectRef entry = ScriptValue::makeObject(ctx);
        ScriptValue::setProperty(ctx, entry, "type", ScriptValue::makeString(ctx, std::string(kLevelNames[level])));
        // args is set only when the runtime's native object has an encodeArgs function that
        // returns an object. If encodeArgs throws, the exception is reported and the entry goes
        // out without args.
        if (CoreObject* native = engine_->runtime() ? engine_->runtime()->nimboNative() : nullptr) {
            JSValueRef exception = nullptr;
            JSValueRef fn = ScriptValue::getProperty(ctx, native->scriptObject(), "encodeArgs");
            if (ScriptValue::isFunction(ctx, fn)) {
                JSValueRef encoded = JSObjectCallAsFunction(ctx, const_cast<JSObjectRef>(fn), native->scriptObject(),
                                                            argc, argv, &exception);
                if (exception)
                    engine_->reportException(exception);
                else if (ScriptValue::isObject(ctx, encoded))
                    ScriptValue::setProperty(ctx, entry, "args", encoded);
            }
        }
        if (level == 4) ScriptValue::setProperty(ctx, entry, "stack", ScriptValue::makeString(ctx, stack.str()));
        JSValueRef exception = nullptr;
        std::string json = ScriptValue::toJSON(ctx, entry, &exception);
        // A failed serialization is logged and adds no entry.
        if (exception)
            Log::print(Log::Error, "JS Error: %s", ScriptEngine::exceptionToString(ctx, exception).c_str());
        else if (engine_->runtime())
            engine_->runtime()->addJSConsoleLog(json);
    }
}

}  // namespace nimbo
