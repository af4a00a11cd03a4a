#include "platform/foundation/Redact.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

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

// The two ways a key and its value are joined in a text that is no JSON document: a form's
// or query's "key=value" and a JSON pair "key":"value" (Plain), and a JSON pair whose quotes
// are escaped, a JSON text held in a string of a broken text: key\":\"value (Escaped).
enum class PairForm { Plain, Escaped };

bool isKeyStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isKeyCharacter(unsigned char c) { return isKeyStart(c) || (c >= '0' && c <= '9') || c == '-'; }
bool isBlankByte(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The quote of the form at `at` (an escaped one is two bytes): its length, or 0.
std::size_t quoteAt(std::string_view text, std::size_t at, PairForm form) {
    if (form == PairForm::Plain) return at < text.size() && text[at] == '"' ? 1 : 0;
    return at + 1 < text.size() && text[at] == '\\' && text[at + 1] == '"' ? 2 : 0;
}

// The length of the joint between a key and its value that starts at `at`: "=" (plain
// form only), or a quote, blanks, ":", blanks and a quote. 0 when there is none.
std::size_t jointAt(std::string_view text, std::size_t at, PairForm form) {
    if (form == PairForm::Plain && at < text.size() && text[at] == '=') return 1;
    std::size_t i = at, quote = quoteAt(text, i, form);
    if (quote == 0) return 0;
    i += quote;
    while (i < text.size() && isBlankByte(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size() || text[i] != ':') return 0;
    ++i;
    while (i < text.size() && isBlankByte(static_cast<unsigned char>(text[i]))) ++i;
    quote = quoteAt(text, i, form);
    return quote == 0 ? 0 : i + quote - at;
}

// Whether the byte ends a value: a plain value runs up to "&", a quote, a blank, "," or
// "}"; an escaped one up to a quote or a backslash.
bool endsValue(unsigned char c, PairForm form) {
    if (form == PairForm::Escaped) return c == '"' || c == '\\';
    return c == '&' || c == '"' || c == ',' || c == '}' || isBlankByte(c);
}

// The text with the value of every pair whose key is secret masked, or nothing when no
// value is. A key is a run of letters, digits, "_" and "-" from its first letter or "_"; a
// run not followed by a joint is no key, nor is any part of it. One pass from left to
// right: each byte is looked at a bounded number of times, whatever the text holds.
std::optional<std::string> redactPairs(std::string_view view, PairForm form) {
    const std::size_t n = view.size();
    std::string out;
    std::size_t copied = 0, i = 0;
    while (i < n) {
        if (!isKeyStart(static_cast<unsigned char>(view[i]))) {
            ++i;
            continue;
        }
        std::size_t keyEnd = i + 1;
        while (keyEnd < n && isKeyCharacter(static_cast<unsigned char>(view[keyEnd]))) ++keyEnd;
        const std::size_t joint = jointAt(view, keyEnd, form);
        if (joint == 0) {
            i = keyEnd;
            continue;
        }
        const std::size_t valueStart = keyEnd + joint;
        std::size_t valueEnd = valueStart;
        while (valueEnd < n && !endsValue(static_cast<unsigned char>(view[valueEnd]), form)) ++valueEnd;
        const std::string key(view.substr(i, keyEnd - i));
        if (valueEnd > valueStart && isSecretKey(key)) {
            out.append(view.substr(copied, valueStart - copied));
            out += maskedValue(key, std::string(view.substr(valueStart, valueEnd - valueStart)));
            copied = valueEnd;
        }
        i = valueEnd;
    }
    if (copied == 0) return std::nullopt;
    out.append(view.substr(copied));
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
    std::optional<std::string> plain = redactPairs(text, PairForm::Plain);
    std::optional<std::string> escaped = redactPairs(plain ? std::string_view(*plain) : std::string_view(text),
                                                     PairForm::Escaped);
    if (escaped) return std::move(*escaped);
    if (plain) return std::move(*plain);
    return text;
}

}  // namespace foundation
