/*
 * Renders values as indented, multi-line text for logs, recursing into dictionaries and arrays and
 * using description() for everything else.
 */
#include "sdk/channel/core/LogDescription.h"

namespace channel::Log {

// Nested containers are written the same way, each losing its own last comma.
std::string descriptionWithLocale(const foundation::Value& value) {
    std::string out;
    if (value.isDictionary()) {
        out = "{\n";
        for (const auto& [key, item] : value.asDictionary()) {
            out.append("\t").append(key).append(" : ");
            out.append(descriptionWithLocale(item)).append(",\n");
        }
        out += "}";
    } else if (value.isArray()) {
        out = "[\n";
        for (const auto& item : value.asArray()) out.append("\t").append(descriptionWithLocale(item)).append(",\n");
        out += "]";
    } else {
        return value.description();
    }
    // Only the last comma in the text is erased, which is the one after the final entry: {a:1,b:2}
    // becomes "{\n\ta : 1,\n\tb : 2\n}". An empty container has no comma, so nothing is erased.
    if (auto comma = out.rfind(','); comma != std::string::npos) out.erase(comma, 1);
    return out;
}

}  // namespace channel::Log
