#pragma once
// Property lists as Values: XML and binary lists (through libplist) and the text
// format of localized strings files ("key" = "value"; with comments), in UTF-8 or
// UTF-16. Dates read as seconds since 2001-01-01, data as a string of its bytes.
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace foundation {

class PropertyList {
public:
    // nil (with the reason, when asked) when the bytes are not a property list.
    static Value fromData(std::string_view data, std::string* error = nullptr);
    static Value readFile(const std::string& path, std::string* error = nullptr);
    // The text format alone: a sequence of key = value; pairs.
    static Value fromStringsText(std::string_view data, std::string* error = nullptr);
};

}  // namespace foundation
