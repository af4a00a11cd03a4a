#pragma once
// Ids that a server's reply hands over and the client sends back (order, role, good, menu
// and prop ids): only a text with something in it or a number is an id. A container, a
// boolean, a null, a missing value or white space is none, so that its description ("{\n
// a = 1;\n}", "1" for true, "(null)") never goes out as an id.
#include <cmath>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace foundation {

inline std::optional<std::string> replyId(const Value& value) {
    if (value.isString()) {
        const std::string& text = value.asString();
        if (text.find_first_not_of(" \t\r\n\f\v") == std::string::npos) return std::nullopt;
        return text;
    }
    if (value.isInteger() || (value.isDouble() && std::isfinite(value.asDouble())))
        return value.description();
    return std::nullopt;
}

}  // namespace foundation
