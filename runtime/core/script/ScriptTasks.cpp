#include "runtime/core/script/ScriptTasks.h"

#include <JavaScriptCore/JavaScript.h>

#include <deque>

#include "runtime/core/script/ScriptEngine.h"

namespace nimbo {

namespace {

struct Deferred {
    JSGlobalContextRef ctx;
    JSObjectRef fn;  // protected while queued
};

struct State {
    int depth = 0;                // calls from native code under way, nested
    bool outermostCalls = false;  // the outermost one calls a function (no evaluation)
    bool running = false;         // the queue is being run
    std::deque<Deferred> queue;
    std::size_t insertAt = 0;  // where the running callback's own deferrals go
};

State& state() {
    static State s;
    return s;
}

void runQueued() {
    State& s = state();
    s.running = true;
    while (!s.queue.empty()) {
        Deferred next = s.queue.front();
        s.queue.pop_front();
        s.insertAt = 0;
        // The function stays alive through the call as the callee on the stack; nothing
        // touches the context after the call but the report of its engine, should the
        // callback have ended the engine.
        JSValueUnprotect(next.ctx, next.fn);
        JSValueRef exception = nullptr;
        ScriptTasks::Entry entry(next.ctx);
        // Its return to native code with an empty stack runs the microtasks it queued.
        JSObjectCallAsFunction(next.ctx, next.fn, nullptr, 0, nullptr, &exception);
        if (!exception) continue;
        if (ScriptEngine* engine = ScriptEngine::fromContext(next.ctx)) engine->reportException(exception);
    }
    s.running = false;
}

}  // namespace

ScriptTasks::Entry::Entry(JSContextRef ctx, bool evaluation) : ctx_(ctx) {
    State& s = state();
    if (s.depth++ == 0) s.outermostCalls = !evaluation;
}

ScriptTasks::Entry::~Entry() {
    State& s = state();
    if (--s.depth == 0 && !s.running && !s.queue.empty()) runQueued();
}

bool ScriptTasks::defer(JSContextRef ctx, JSObjectRef fn) {
    State& s = state();
    if (!ctx || !fn || s.depth != 1 || !s.outermostCalls) return false;
    JSGlobalContextRef global = JSContextGetGlobalContext(ctx);
    JSValueProtect(global, fn);
    Deferred entry{global, fn};
    if (s.running) {
        s.queue.insert(s.queue.begin() + static_cast<std::ptrdiff_t>(s.insertAt++), entry);
    } else {
        s.queue.push_back(entry);
    }
    return true;
}

void ScriptTasks::clear(JSContextRef ctx) {
    State& s = state();
    JSGlobalContextRef global = ctx ? JSContextGetGlobalContext(ctx) : nullptr;
    for (auto it = s.queue.begin(); it != s.queue.end();) {
        if (it->ctx != global) {
            ++it;
            continue;
        }
        JSValueUnprotect(it->ctx, it->fn);
        it = s.queue.erase(it);
    }
    s.insertAt = 0;
}

}  // namespace nimbo
