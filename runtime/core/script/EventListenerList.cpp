/*
 * Keeps callback and `this` pairs in insertion order, retaining both on add and releasing them on
 * remove and clear. Dispatch runs over a retained snapshot, so listeners may change the list while
 * it runs.
 */
#include "runtime/core/script/EventListenerList.h"

#include <algorithm>

#include "runtime/core/script/ScriptObject.h"

namespace nimbo {

// Compares both pointers, so one callback with two different `this` objects counts as two
// listeners.
bool EventListenerList::contains(const Pair& pair) const {
    return std::find(listeners_.begin(), listeners_.end(), pair) != listeners_.end();
}

void EventListenerList::add(CoreFunction* callback, ScriptObject* thisObject) {
    if (!callback) return;
    Pair pair{callback, thisObject};
    if (contains(pair)) return;
    if (thisObject) ScriptObject::retain(thisObject);
    ScriptObject::retain(callback);
    listeners_.push_back(pair);
}

void EventListenerList::remove(CoreFunction* callback, ScriptObject* thisObject) {
    auto it = std::find(listeners_.begin(), listeners_.end(), Pair{callback, thisObject});
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    ScriptObject::release(callback);
    if (thisObject) ScriptObject::release(thisObject);
}

void EventListenerList::dispatch(int argc, const NativeValue* args) {
    if (listeners_.empty()) return;
    // The copy's pairs stay alive through the dispatch even when a listener removes them.
    std::vector<Pair> copy = listeners_;
    for (const Pair& pair : copy) {
        ScriptObject::retain(pair.first);
        if (pair.second) ScriptObject::retain(pair.second);
    }
    for (const Pair& pair : copy) {
        // The live list is checked here so that a pair removed earlier in this dispatch is
        // skipped. The snapshot's extra retain keeps the pair's pointers valid until then.
        if (!contains(pair)) continue;
        NativeValue result = pair.first->call(NativeValue::Undefined, pair.second, argc, args);
        // The listener's return value is released unused.
        NativeValue::release(result);
    }
    for (const Pair& pair : copy) {
        ScriptObject::release(pair.first);
        if (pair.second) ScriptObject::release(pair.second);
    }
}

void EventListenerList::clear() {
    std::vector<Pair> listed;
    // The swap empties the list before any release runs.
    listed.swap(listeners_);
    for (const Pair& pair : listed) {
        ScriptObject::release(pair.first);
        if (pair.second) ScriptObject::release(pair.second);
    }
}

}  // namespace nimbo
