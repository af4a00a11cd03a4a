#pragma once
// Null-safe readers of a server reply's JSON object: each gives a value of the asked kind,
// never a missing one, so that replies with absent, null or mistyped fields read without
// tests at the call site. A key is read as a dotted key path ("data.list" reads `list`
// inside `data`) unless it begins with "@", which is read as a plain key. A blank key
// (white space only) gives the reader's default.
#include <string>

#include "platform/foundation/Value.h"

namespace mall::PUXSafe {

using foundation::Value;

// "" when the key is blank, the receiver is no object or is empty, or nothing is found;
// else the found value's string reading (a number as its decimal text, a container as "").
// The key is always a key path.
std::string pux_safeStringForKeyPath(const Value& dict, const std::string& key);
// The string at the key path; "" for anything else (a number gives "").
std::string pux_safeOriginStringForKeyPath(const Value& dict, const std::string& key);
// The string reading, trimmed.
std::string pux_safeStringTrim(const Value& dict, const std::string& key);

// A number's value, or a non-blank string's leading number ("12abc" gives 12, "abc" 0);
// 0 for anything else.
int pux_safeIntForKeyPath(const Value& dict, const std::string& key);
float pux_safeFloatForKeyPath(const Value& dict, const std::string& key);
double pux_safeDoubleForKeyPath(const Value& dict, const std::string& key);
// The single-precision reading with two decimals ("12.50").
std::string pux_safeFloatString2DecimalForKeyPath(const Value& dict, const std::string& key);

// The found object (a copy); an empty object when it is missing, blank or no object.
Value pux_safeDictionaryForKeyPath(const Value& dict, const std::string& key);
inline Value pux_safeMutableDictionaryForKeyPath(const Value& dict, const std::string& key) {
    return pux_safeDictionaryForKeyPath(dict, key);
}
// The found array (a copy); an empty array when it is missing, blank or no array.
Value pux_safeArrayForKeyPath(const Value& dict, const std::string& key);
inline Value pux_safeMutableArrayForKeyPath(const Value& dict, const std::string& key) {
    return pux_safeArrayForKeyPath(dict, key);
}
// The objects of the found array, in order; its other elements are left out.
Value pux_safeMutableArrayAllKey(const Value& dict, const std::string& key);

// A number's truth; a non-blank string, trimmed and lower-cased, is true for "true",
// "yes" and an integer reading of exactly 1 ("2" is false); the default for anything
// else (missing, null, blank, containers).
bool pux_safeBoolForKeyPath(const Value& dict, const std::string& key, bool defaultValue = false);

// A copy without the entries whose value is null or a string that trims to "".
Value pux_deleteEmptyValue(const Value& dict);
// The string reading of the first key and of the first value in the object's listing
// (keys in sorted order); "" for an empty object.
std::string pux_firstKey(const Value& dict);
std::string pux_firstValue(const Value& dict);
bool pux_containsObjectForKey(const Value& dict, const std::string& key);

}  // namespace mall::PUXSafe
