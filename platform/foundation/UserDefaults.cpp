#include "platform/foundation/UserDefaults.h"

#include <map>

#include "platform/foundation/AppHome.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

namespace foundation {

namespace {

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, std::shared_ptr<UserDefaults>>& registry() {
    static std::map<std::string, std::shared_ptr<UserDefaults>> suites;
    return suites;
}

std::string standardSuiteName() {
    std::string identifier = Bundle::mainBundle().bundleIdentifier();
    return identifier.empty() ? "standard" : identifier;
}

}  // namespace

std::string UserDefaults::fileNameForSuite(const std::string& name) {
    // Letters, digits, '-', '_' and '.' stay; every other byte (the path separator
    // among them) becomes %XX, and so does a leading '.', so neither "." nor ".." nor a
    // hidden name can come out.
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || (c == '.' && i > 0);
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out + ".json";
}

std::shared_ptr<UserDefaults> UserDefaults::standardUserDefaults() { return suite(""); }

std::shared_ptr<UserDefaults> UserDefaults::suite(const std::string& requested) {
    std::string name = requested.empty() ? standardSuiteName() : requested;
    std::lock_guard<std::mutex> lock(registryMutex());
    auto& slot = registry()[name];
    if (!slot) {
        slot.reset(new UserDefaults(name, AppHome::preferences() + "/" + fileNameForSuite(name)));
        slot->load();
    }
    return slot;
}

void UserDefaults::resetForTesting() {
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().clear();
}

UserDefaults::UserDefaults(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}

void UserDefaults::load() {
    std::string text;
    if (!readWholeFile(path_, text)) return;
    std::string error;
    Value v = Value::fromJSON(text, &error);
    if (v.isDictionary()) {
        values_ = std::move(v);
    } else {
        logf(LogLevel::Error, "UserDefaults", "ignoring unreadable %s: %s", path_.c_str(), error.c_str());
    }
}

bool UserDefaults::writeLocked() {
    dirty_ = !writeFileAtomically(path_, values_.toJSON(), 0600);
    return !dirty_;
}

Value UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_[key];
}

void UserDefaults::setObject(const Value& value, const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (value.isNil()) {
        if (!values_.contains(key)) return;
        values_.remove(key);
    } else {
        values_.set(key, value);
    }
    writeLocked();
}

void UserDefaults::removeObjectForKey(const std::string& key) { setObject(Value(), key); }

std::string UserDefaults::stringForKey(const std::string& key) const { return objectForKey(key).stringValue(); }

long UserDefaults::integerForKey(const std::string& key) const { return objectForKey(key).integerValue(); }

double UserDefaults::doubleForKey(const std::string& key) const { return objectForKey(key).doubleValue(); }

bool UserDefaults::boolForKey(const std::string& key) const { return objectForKey(key).boolValue(); }

Value UserDefaults::arrayForKey(const std::string& key) const {
    Value v = objectForKey(key);
    return v.isArray() ? v : Value();
}

Value UserDefaults::dictionaryForKey(const std::string& key) const {
    Value v = objectForKey(key);
    return v.isDictionary() ? v : Value();
}

bool UserDefaults::synchronize() {
    std::lock_guard<std::mutex> lock(mutex_);
    return dirty_ ? writeLocked() : true;
}

Value UserDefaults::dictionaryRepresentation() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_;
}

}  // namespace foundation
