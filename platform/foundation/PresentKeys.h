#pragma once
// Dictionaries that carry only what the caller has, such as request parameters: a missing
// value leaves its key out rather than being sent empty.
#include <string>

#include "platform/foundation/Value.h"

namespace foundation {

// Stores the value under the key of the dictionary; a missing value (nil, or a JSON null)
// leaves the key out.
inline void setIfPresent(Value& dict, const std::string& key, const Value& value) {
    if (!value.isNothing()) dict.set(key, value);
}

}  // namespace foundation
