#pragma once
// EventListenerList: the script listeners of one event of a native object, each a callback
// with an optional `this` object. Every listed pair keeps both alive (protecting references).
#include <utility>
#include <vector>

#include "runtime/core/script/NativeValue.h"

namespace nimbo {

class CoreFunction;
class ScriptObject;

class EventListenerList {
public:
    EventListenerList() = default;
    EventListenerList(const EventListenerList&) = delete;
    EventListenerList& operator=(const EventListenerList&) = delete;
    ~EventListenerList() { clear(); }

    // Ignores a null callback and a pair already listed.
    void add(CoreFunction* callback, ScriptObject* thisObject);
    // Removes the first matching pair, keeping the order of the rest.
    void remove(CoreFunction* callback, ScriptObject* thisObject);
    // Calls each listener with the arguments. A listener removed by an earlier one of the same
    // dispatch is skipped; one added during the dispatch waits for the next.
    void dispatch(int argc, const NativeValue* args);
    void clear();

    size_t size() const { return listeners_.size(); }
    bool empty() const { return listeners_.empty(); }

private:
    using Pair = std::pair<CoreFunction*, ScriptObject*>;
    bool contains(const Pair& pair) const;

    std::vector<Pair> listeners_;
};

}  // namespace nimbo
