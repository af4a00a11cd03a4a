#include "runtime/services/storage/LocalStorage.h"

#include <strings.h>

#include "platform/foundation/Base64.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf16.h"

namespace nimbo {

namespace {

const char kBytesKey[] = "wtf8";

// The stored form of a value: its text, or its bytes when they are no UTF-8.
foundation::Value storedValue(const std::string& value) {
    if (foundation::utf16::isValidUtf8(value)) return foundation::Value(value);
    return foundation::Value::dictionary({{kBytesKey, foundation::Value(foundation::base64::encode(value))}});
}

// The value of a stored entry; false for an entry that holds no value of this store.
bool valueOf(const foundation::Value& stored, std::string& out) {
    if (stored.isString() || stored.isNumber()) {
        out = stored.stringValue();
        return true;
    }
    if (!stored.isDictionary()) return false;
    auto it = stored.asDictionary().find(kBytesKey);
    if (it == stored.asDictionary().end() || !it->second.isString()) return false;
    std::optional<std::string> bytes = foundation::base64::decode(it->second.stringValue());
    if (!bytes) return false;
    out = std::move(*bytes);
    return true;
}

// The suite's keys are UTF-8 text. A key that is no UTF-8 (it holds a lone surrogate) is
// kept as this mark and its bytes in Base64, and so is a key that begins with the mark, so
// that every stored key names one key of the page. The mark is a private-use character no
// page key is expected to start with.
const char kKeyMark[] =
    "\xEF\xA3\xBF"
    "wtf8:";

std::string storedKey(const std::string& key) {
    if (foundation::utf16::isValidUtf8(key) && key.rfind(kKeyMark, 0) != 0) return key;
    return kKeyMark + foundation::base64::encode(key);
}

std::string pageKey(const std::string& stored) {
    if (stored.rfind(kKeyMark, 0) != 0) return stored;
    std::optional<std::string> bytes = foundation::base64::decode(stored.substr(sizeof kKeyMark - 1));
    return bytes ? *bytes : stored;
}

// The page's keys of the suite's items and the bytes their keys and values take (UTF-8),
// read from one copy of the suite.
struct SuiteItems {
    std::vector<std::string> keys;
    std::size_t bytes = 0;
};
SuiteItems suiteItems(const foundation::Value& all) {
    SuiteItems items;
    std::string value;
    if (all.isDictionary())
        for (const auto& entry : all.asDictionary())
            if (valueOf(entry.second, value)) {
                items.keys.push_back(pageKey(entry.first));
                items.bytes += items.keys.back().size() + value.size();
            }
    return items;
}

}  // namespace

std::string LocalStorage::suiteNameFor(const std::string& identification) {
    if (identification.empty()) return "nimbo.localStorage";
    // A game whose host is called like the app's own suite gets a suite beside it, so its
    // storage can never read, replace or clear the app's settings.
    const std::string& appSuite = foundation::UserDefaults::standardUserDefaults()->suiteName();
    if (strcasecmp(identification.c_str(), appSuite.c_str()) == 0) return "nimbo.localStorage." + identification;
    return identification;
}

// The suite's file name is made safe by the defaults themselves: any identification, also
// one with '/' or "..", stays inside the preferences folder.
LocalStorage::LocalStorage(const std::string& identification)
    : defaults_(foundation::UserDefaults::suite(suiteNameFor(identification))) {
    defaults_->setJournaled(true);
}

LocalStorage::~LocalStorage() = default;

std::string LocalStorage::getItemKeyList() {
    SuiteItems items = suiteItems(defaults_->dictionaryRepresentation());
    return keyListJson(static_cast<std::int64_t>(items.bytes / 1024), items.keys);
}

void LocalStorage::setItem(const std::string& key, const std::string& value) {
    defaults_->setObject(storedValue(value), storedKey(key));
    defaults_->synchronize();
}

std::string LocalStorage::getItem(const std::string& key, bool& missing) {
    std::string value;
    missing = !valueOf(defaults_->objectForKey(storedKey(key)), value);
    return value;
}

void LocalStorage::removeItem(const std::string& key) {
    std::string stored = storedKey(key);
    if (!defaults_->objectForKey(stored).isNil()) defaults_->removeObjectForKey(stored);
    defaults_->synchronize();
}

void LocalStorage::clear() {
    defaults_->removeAllObjects();
    defaults_->synchronize();
}

std::size_t LocalStorage::usedBytes() { return suiteItems(defaults_->dictionaryRepresentation()).bytes; }

std::vector<std::string> LocalStorage::keys() { return suiteItems(defaults_->dictionaryRepresentation()).keys; }

}  // namespace nimbo
