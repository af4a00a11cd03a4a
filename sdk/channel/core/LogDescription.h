#pragma once
// Log texts of dictionaries and arrays that show their texts (Chinese included) as they
// are: "{\n\tkey : value,\n}" and "[\n\tvalue,\n]", nested containers alike, with the last
// comma of the whole text removed.
#include <string>

#include "platform/foundation/Value.h"

namespace channel::Log {

std::string descriptionWithLocale(const foundation::Value& value);

}  // namespace channel::Log
