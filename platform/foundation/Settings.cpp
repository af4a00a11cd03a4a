#include "platform/foundation/Settings.h"

#include <fstream>
#include <sstream>

#include "platform/foundation/AppHome.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

namespace foundation {

namespace {

// Reads a JSON file; an absent file is not an error when `optional`.
bool readJSONFile(const std::string& path, Value& out, bool optional) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (!optional) logf(LogLevel::Error, "Settings", "cannot read %s", path.c_str());
        out = Value();
        return optional;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    Value v = Value::fromJSON(text.str(), &error);
    if (!v.isDictionary()) {
        logf(LogLevel::Error, "Settings", "%s is not a JSON object%s%s", path.c_str(), error.empty() ? "" : ": ",
             error.c_str());
        out = Value();
        return false;
    }
    out = std::move(v);
    return true;
}

// Merges `over` into `base`: dictionaries key by key, anything else replaced.
void mergeInto(Value& base, const Value& over) {
    if (over.isNil()) return;
    if (!over.isDictionary() || !base.isDictionary()) {
        base = over;
        return;
    }
    for (const auto& [key, v] : over.asDictionary()) {
        Value& slot = base.asDictionary()[key];
        if (slot.isDictionary() && v.isDictionary()) {
            mergeInto(slot, v);
        } else {
            slot = v;
        }
    }
}

void setAtPath(Value& root, const std::string& keyPath, Value value) {
    Value* current = &root;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = keyPath.find('.', start);
        std::string key = keyPath.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (dot == std::string::npos) {
            if (value.isNil()) {
                current->remove(key);
            } else {
                current->set(key, std::move(value));
            }
            return;
        }
        if (!current->isDictionary()) *current = Value::dictionary();
        Value& next = current->asDictionary()[key];
        if (!next.isDictionary()) next = Value::dictionary();
        current = &next;
        start = dot + 1;
    }
}

}  // namespace

Settings& Settings::shared() {
    static Settings settings;
    return settings;
}

std::string Settings::builtInPath() { return Bundle::mainBundle().resourcePath() + "/settings.json"; }
std::string Settings::overridePath() { return AppHome::root() + "/settings.json"; }

void Settings::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    loaded_ = builtInSet_ = overrideSet_ = false;
    builtIn_ = override_ = set_ = merged_ = Value();
}

bool Settings::loadBuiltIn(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    bool ok = readJSONFile(path, builtIn_, false);
    builtInSet_ = true;
    loaded_ = false;
    return ok;
}

bool Settings::loadOverride(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    bool ok = readJSONFile(path, override_, false);
    overrideSet_ = true;
    loaded_ = false;
    return ok;
}

void Settings::set(const std::string& keyPath, Value value) {
    std::lock_guard<std::mutex> lock(mutex_);
    setAtPath(set_, keyPath, std::move(value));
    loaded_ = false;
}

void Settings::ensureLoaded() const {
    if (loaded_) return;
    if (!builtInSet_) {
        readJSONFile(builtInPath(), builtIn_, false);
        builtInSet_ = true;
    }
    if (!overrideSet_) {
        readJSONFile(overridePath(), override_, true);
        overrideSet_ = true;
    }
    rebuild();
    loaded_ = true;
}

void Settings::rebuild() const {
    merged_ = Value::dictionary();
    mergeInto(merged_, builtIn_);
    mergeInto(merged_, override_);
    mergeInto(merged_, set_);
}

Value Settings::value(const std::string& keyPath) const {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    return merged_.valueForKeyPath(keyPath);
}

std::string Settings::string(const std::string& keyPath, const std::string& fallback) const {
    Value v = value(keyPath);
    return v.isString() || v.isNumber() ? v.stringValue() : fallback;
}

long Settings::integer(const std::string& keyPath, long fallback) const {
    Value v = value(keyPath);
    return v.isString() || v.isNumber() ? v.integerValue() : fallback;
}

double Settings::number(const std::string& keyPath, double fallback) const {
    Value v = value(keyPath);
    return v.isString() || v.isNumber() ? v.doubleValue() : fallback;
}

bool Settings::boolean(const std::string& keyPath, bool fallback) const {
    Value v = value(keyPath);
    return v.isString() || v.isNumber() ? v.boolValue() : fallback;
}

Value Settings::all() const {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    return merged_;
}

DeviceProfile Settings::deviceProfile() const { return DeviceProfile::fromValue(value("device")); }

}  // namespace foundation
