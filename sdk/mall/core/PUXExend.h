#pragma once
// The blank test and the string reading that the mall's null-safe readers are built on.
#include <string>

#include "platform/foundation/Value.h"

namespace mall::PUXExend {

// True for a blank value: nil, null, or a string that trims to "" (white space and line
// breaks only). Numbers, containers (also empty ones) and other strings are not blank.
bool pux_isValidObject(const foundation::Value& value);

// A string as it is, a number as its decimal text (5 gives "5", 1.5 gives "1.5"),
// anything else "".
inline std::string pux_safeString(const foundation::Value& value) { return value.stringValue(); }

}  // namespace mall::PUXExend
