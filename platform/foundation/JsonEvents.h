#pragma once
// A JSON text read in one pass, event by event in document order, for a reader that builds
// its own records as it goes, with no document of the whole text in between (a reply of
// tens of megabytes is read into its records, not into a tree of values first). The text is
// read as Value::fromJSON reads it: the same numbers and strings, the same nesting limit,
// and the same repair of a lone surrogate escape (which reads as U+FFFD: the text is then
// read once more from its start).
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace foundation {

class JsonEvents {
public:
    virtual ~JsonEvents() = default;
    // A null, boolean, number or string. Each event answers false to stop the reading.
    virtual bool scalar(Value value) = 0;
    // The key of the object member whose value comes next.
    virtual bool key(std::string key) = 0;
    virtual bool startObject() = 0;
    virtual bool endObject() = 0;
    virtual bool startArray() = 0;
    virtual bool endArray() = 0;
    // The text is read again from its start: what came so far is to be forgotten.
    virtual void restart() = 0;
};

// Reads the text into the events: false (and the reason, when asked) for a text that is no
// JSON, or when an event stopped the reading.
bool readJSON(std::string_view text, JsonEvents& events, std::string* error = nullptr);

}  // namespace foundation
