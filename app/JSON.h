#pragma once
// JSON: text to value and back for the app shell. Parsing accepts any value at the top
// (fragments allowed); a failure gives nil and the reason.
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace app {

class JSON {
public:
    // The value of the text; nil with the reason in `error` when it is not JSON.
    static foundation::Value parse(const std::string& text, std::string* error);
    // As above; a failure is logged.
    static foundation::Value parse(const std::string& text);
    // The pretty-printed JSON text of the value; nothing (with the reason) for nil.
    static std::optional<std::string> stringify(const foundation::Value& value, std::string* error);
    // As above; a failure is logged.
    static std::optional<std::string> stringify(const foundation::Value& value);
};

}  // namespace app
