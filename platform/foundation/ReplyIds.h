#pragma once
// Ids that a server's reply hands over and the client sends back (order, role, good, menu
// and prop ids): only a text with something in it or a number is an id. A container, a
// boolean, a null, a missing value or white space is none, so that its description ("{\n
// a = 1;\n}", "1" for true, "(null)") never goes out as an id.
//
// A number is an id only while the reply's reader holds its digits exactly: a whole number
// of 64 bits, or a double below 2^53 in size. A double of 2^53 or more may have lost digits
// on the way in (9007199254740993.0 reads as 2^53, twenty digits or a number past 64 bits
// as their nearest double); sent back it would name another order, so it is none. A whole
// double goes out as its digits.
#include <cmath>
#include <cstdio>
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
    if (value.isInteger()) return value.description();
    if (!value.isDouble()) return std::nullopt;
    constexpr double kExactLimit = 9007199254740992.0;  // 2^53
    const double number = value.asDouble();
    if (!std::isfinite(number) || std::fabs(number) >= kExactLimit) return std::nullopt;
    if (number == std::trunc(number)) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%.0f", number == 0 ? 0.0 : number);  // no "-0"
        return std::string(digits);
    }
    return value.description();
}

}  // namespace foundation
