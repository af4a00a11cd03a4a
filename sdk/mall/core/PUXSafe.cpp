#include "sdk/mall/core/PUXSafe.h"

#include <cctype>
#include <cstdio>

#include "sdk/mall/core/PUXExend.h"
#include "sdk/mall/core/PUXGeneral.h"

namespace mall::PUXSafe {
namespace {

using PUXExend::pux_isValidObject;

// The value under the key: a dotted key path, or a plain key when it begins with "@";
// nil for a blank key or nothing found.
const Value& lookUp(const Value& dict, const std::string& key) {
    if (pux_isValidObject(Value(key))) return Value::nil();
    if (key.starts_with('@')) return dict[key];
    return dict.valueForKeyPath(key);
}

// A number, or a non-blank string, found under the key; nil otherwise.
const Value& numberOrText(const Value& dict, const std::string& key) {
    const Value& found = lookUp(dict, key);
    if (found.isNumber() || (found.isString() && !pux_isValidObject(found))) return found;
    return Value::nil();
}

}  // namespace

std::string pux_safeStringForKeyPath(const Value& dict, const std::string& key) {
    if (pux_isValidObject(Value(key)) || !dict.isDictionary() || dict.count() == 0) return {};
    return PUXExend::pux_safeString(dict.valueForKeyPath(key));
}

std::string pux_safeOriginStringForKeyPath(const Value& dict, const std::string& key) {
    const Value& found = dict.valueForKeyPath(key);
    return found.isString() ? found.asString() : std::string();
}

std::string pux_safeStringTrim(const Value& dict, const std::string& key) {
    return PUXGeneral::pux_trim(pux_safeStringForKeyPath(dict, key));
}

int pux_safeIntForKeyPath(const Value& dict, const std::string& key) { return numberOrText(dict, key).intValue(); }

float pux_safeFloatForKeyPath(const Value& dict, const std::string& key) { return numberOrText(dict, key).floatValue(); }

double pux_safeDoubleForKeyPath(const Value& dict, const std::string& key) {
    return numberOrText(dict, key).doubleValue();
}

std::string pux_safeFloatString2DecimalForKeyPath(const Value& dict, const std::string& key) {
    char text[64];
    std::snprintf(text, sizeof text, "%.02f", double(pux_safeFloatForKeyPath(dict, key)));
    return text;
}

Value pux_safeDictionaryForKeyPath(const Value& dict, const std::string& key) {
    const Value& found = lookUp(dict, key);
    return found.isDictionary() ? found : Value::dictionary();
}

Value pux_safeArrayForKeyPath(const Value& dict, const std::string& key) {
    const Value& found = lookUp(dict, key);
    return found.isArray() ? found : Value::array();
}

Value pux_safeMutableArrayAllKey(const Value& dict, const std::string& key) {
    Value out = Value::array();
    const Value& found = lookUp(dict, key);
    if (!found.isArray()) return out;
    for (const Value& element : found.asArray())
        if (element.isDictionary()) out.append(element);
    return out;
}

bool pux_safeBoolForKeyPath(const Value& dict, const std::string& key, bool defaultValue) {
    const Value& found = numberOrText(dict, key);
    if (found.isNumber()) return found.boolValue();
    if (!found.isString()) return defaultValue;
    std::string text = PUXGeneral::pux_trim(found.asString());
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (text == "true" || text == "yes") return true;
    return Value(text).intValue() == 1;
}

Value pux_deleteEmptyValue(const Value& dict) {
    Value out = Value::dictionary();
    if (!dict.isDictionary()) return out;
    for (const auto& [key, value] : dict.asDictionary()) {
        bool empty = value.isNull() || (value.isString() && PUXGeneral::pux_isEmpty(value));
        if (!empty) out.set(key, value);
    }
    return out;
}

std::string pux_firstKey(const Value& dict) {
    if (!dict.isDictionary() || dict.count() == 0) return {};
    return dict.asDictionary().begin()->first;
}

std::string pux_firstValue(const Value& dict) {
    if (!dict.isDictionary() || dict.count() == 0) return {};
    return PUXExend::pux_safeString(dict.asDictionary().begin()->second);
}

bool pux_containsObjectForKey(const Value& dict, const std::string& key) { return dict.contains(key); }

}  // namespace mall::PUXSafe
