#include "platform/foundation/Redact.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "platform/foundation/Value.h"

namespace foundation {

namespace {

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool isSecretKey(std::string key) {
    key = lowered(std::move(key));
    static const char* const kWords[] = {"token", "password", "passwd", "pwd", "sign", "secret",
                                         "key", "ticket", "session", "auth", "cookie"};
    for (const char* word : kWords)
        if (key.find(word) != std::string::npos) return true;
    return false;
}

// What stands in the log for a secret value. A token keeps its first 4 characters and
// its length in characters, so that two log lines can be told apart; a token of 4
// characters or fewer shows its length only. Every other secret is "***".
std::string maskedValue(const std::string& key, const std::string& value) {
    if (lowered(key).find("token") == std::string::npos) return "***";
    std::size_t characters = 0, prefixBytes = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if ((static_cast<unsigned char>(value[i]) & 0xC0) == 0x80) continue;  // inside a character
        if (characters == 4) prefixBytes = i;
        ++characters;
    }
    if (characters <= 4) return "***(" + std::to_string(characters) + ")";
    return value.substr(0, prefixBytes) + "***(" + std::to_string(characters) + ")";
}

void redactValue(foundation::Value& value) {
    if (value.isDictionary()) {
        for (auto& [key, member] : value.asDictionary()) {
            if (isSecretKey(key) && !member.isDictionary() && !member.isArray())
                member = maskedValue(key, member.isString() ? member.asString() : member.description());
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
        out += maskedValue(m[1].str(), m[3].str());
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
