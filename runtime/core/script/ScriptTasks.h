#pragma once
// ScriptTasks: the runtime's calls into JavaScript as the tasks of a browser's event loop.
//
// The engine runs its microtasks (promise reactions, await continuations) when a call from
// native code returns with no script left on the stack. A runtime entry that has several
// callbacks to make for one occasion (the animation-frame callbacks of a frame, the
// listeners of an event, the events of a finished request) hands each one to `defer`: it
// runs after the entry returns, as a call of its own, so the page's microtasks run after
// every callback, as they do between a browser's callbacks. Callbacks deferred while a
// deferred callback runs go before the ones still waiting, in the order they were given.
//
// Only a call that the runtime made from native code can defer: in a call nested in script
// (a synchronous request's listener, say) or in an evaluated script there is script on the
// stack, and the callback runs at once, as a browser runs it there.
//
// Main thread only.
#include "runtime/core/script/ScriptTypes.h"

namespace nimbo {

class ScriptTasks {
public:
    // Marks a call from native code into the engine for its duration. When the outermost
    // one ends, the callbacks deferred under it run.
    class Entry {
    public:
        // `evaluation`: the call evaluates a script text rather than calling a function.
        explicit Entry(JSContextRef ctx, bool evaluation = false);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

    private:
        JSContextRef ctx_;
    };

    // Queues fn (called without arguments) to run as a task of its own; false when the
    // running script was not called by the runtime directly (the caller runs fn itself).
    static bool defer(JSContextRef ctx, JSObjectRef fn);

    // Drops the callbacks still queued for the context's engine (which is going away).
    static void clear(JSContextRef ctx);
};

}  // namespace nimbo
