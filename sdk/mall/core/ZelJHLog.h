#pragma once
// The log texts of the mall's arrays and dictionaries, with their texts (Chinese
// included) as they are: "(\n\t<element>,\n)" and "{\n\t<key> = <value>;\n}\n", nested
// containers alike.
#include <string>

#include "platform/foundation/Value.h"

namespace mall::ZelJHLog {

std::string descriptionWithLocale(const foundation::Value& value);

}  // namespace mall::ZelJHLog
