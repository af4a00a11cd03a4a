/*
 * Keeps the single option map behind static accessors: every call reaches it through options(),
 * which builds it on first use, and the typed getters read the text through get and return their
 * default only when the key is absent.
 */
#include "runtime/core/foundation/RuntimeOptions.h"

#include <cstdlib>
#include <strings.h>
#include <unordered_map>

namespace nimbo {

namespace {

std::unordered_map<std::string, std::string>& options() {
    static std::unordered_map<std::string, std::string> map = [] {
        std::unordered_map<std::string, std::string> m;
        m.max_load_factor(1.0f);
        return m;
    }();
    return map;
}

}  // namespace

const char* RuntimeOptions::get(const std::string& key) {
    auto it = options().find(key);
    return it == options().end() ? nullptr : it->second.c_str();
}

bool RuntimeOptions::getBool(const std::string& key, bool defaultValue) {
    const char* value = get(key);
    if (!value) return defaultValue;
    // Only "1" exactly counts among digits, so "01" or " 1" read as false, while "yes" or "True"
    // read as true.
    return strcasecmp(value, "YES") == 0 || strcasecmp(value, "TRUE") == 0 || std::string(value) == "1";
}

int RuntimeOptions::getInt(const std::string& key, int defaultValue) {
    const char* value = get(key);
    return value ? std::atoi(value) : defaultValue;
}

std::string RuntimeOptions::getString(const std::string& key, const std::string& defaultValue) {
    const char* value = get(key);
    return value ? std::string(value) : defaultValue;
}

bool RuntimeOptions::has(const std::string& key) { return options().count(key) != 0; }

// operator[] inserts a missing key or overwrites an existing value.
void RuntimeOptions::set(const std::string& key, const std::string& value) { options()[key] = value; }

void RuntimeOptions::clear() { options().clear(); }

size_t RuntimeOptions::size() { return options().size(); }

}  // namespace nimbo
