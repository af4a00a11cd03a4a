/*
 * Builds a log text for a Value by recursion: arrays and dictionaries get bracketed, tab-indented
 * lines, and any other value uses its own description.
 */
#include "sdk/mall/core/ZelJHLog.h"

namespace mall::ZelJHLog {

std::string descriptionWithLocale(const foundation::Value& value) {
    std::string out;
    if (value.isArray()) {
        out = "(\n";
        // Elements are described recursively, so a nested dictionary adds its own trailing "\n"
        // before the ",\n".
        for (const auto& element : value.asArray()) out.append("\t").append(descriptionWithLocale(element)).append(",\n");
        return out.append(")");
    }
    if (value.isDictionary()) {
        out = "{\n";
        for (const auto& [key, element] : value.asDictionary())
            out.append("\t").append(key).append(" = ").append(descriptionWithLocale(element)).append(";\n");
        return out.append("}\n");
    }
    return value.description();
}

}  // namespace mall::ZelJHLog
