#include "platform/foundation/Redact.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "platform/foundation/Value.h"

namespace foundation {

namespace {

bool isSecretKey(std::string key) {
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char* const kWords[] = {"token", "password", "passwd", "pwd", "sign", "secret",
                                         "key", "ticket", "session", "auth", "cookie"};
    for (const char* word : kWords)
        if (key.find(word) != std::string::npos) return true;
    return false;
}

void redactValue(foundation::Value& value) {
    if (value.isDictionary()) {
        for (auto& [key, member] : value.asDictionary()) {
            if (isSecretKey(key) && !member.isDictionary() && !member.isArray()) member = "***";
            else redactValue(member);
        }
    } else if (value.isArray()) {
        for (auto& item : value.asArray()) redactValue(item);
    } else if (value.isString()) {
        // Values that carry JSON or a query of their own (the bridge's "value" texts).
        const std::string& text = value.asString();
        std::string redacted = redactSecrets(text);
        if (redacted != text) value = redacted;
    }
}

// The text with the value (group 3) of every match whose key (group 1) is secret replaced.
std::string redactPairs(const std::string& text, const std::regex& pattern) {
    std::string out;
    std::size_t last = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (!isSecretKey(m[1].str()) || m[3].length() == 0) continue;
        std::size_t valuePos = static_cast<std::size_t>(m.position(3));
        out.append(text, last, valuePos - last);
        out += "***";
        last = valuePos + static_cast<std::size_t>(m.length(3));
    }
    if (last == 0) return text;
    out.append(text, last, std::string::npos);
    return out;
}

}  // namespace

std::string redactSecrets(const std::string& text) {
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && (text[start] == '{' || text[start] == '[')) {
        foundation::Value value = foundation::Value::fromJSON(text);
        if (value.isDictionary() || value.isArray()) {
            foundation::Value copy = value;
            redactValue(copy);
            return copy == value ? text : copy.toJSON();
        }
    }
    // key=value pairs (forms, queries) and "key":"value" pairs of texts that do not parse,
    // also with escaped quotes (a JSON text held in a string of a broken text).
    static const std::regex pair(R"(([A-Za-z_][A-Za-z0-9_\-]*)(=|"\s*:\s*")([^&"\s,}]*))");
    static const std::regex escapedPair(R"(([A-Za-z_][A-Za-z0-9_\-]*)(\\"\s*:\s*\\")([^"\\]*))");
    return redactPairs(redactPairs(text, pair), escapedPair);
}

}  // namespace foundation
