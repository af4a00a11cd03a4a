#include "runtime/services/storage/LocalStorage.h"

#include <strings.h>

#include "platform/foundation/UserDefaults.h"
#include "runtime/core/foundation/Log.h"

namespace nimbo {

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
    Log::print(Log::Error, "LocalStorage::getItemKeyList");
    return {};
}

void LocalStorage::setItem(const std::string& key, const std::string& value) {
    defaults_->setString(value, key);
    defaults_->synchronize();
}

std::string LocalStorage::getItem(const std::string& key, bool& missing) {
    foundation::Value value = defaults_->objectForKey(key);
    if (!value.isString() && !value.isNumber()) {
        missing = true;
        return {};
    }
    missing = false;
    return value.stringValue();
}

void LocalStorage::removeItem(const std::string& key) {
    if (!defaults_->objectForKey(key).isNil()) defaults_->removeObjectForKey(key);
    defaults_->synchronize();
}

void LocalStorage::clear() {
    defaults_->removeAllObjects();
    defaults_->synchronize();
}

std::size_t LocalStorage::usedBytes() {
    foundation::Value all = defaults_->dictionaryRepresentation();
    std::size_t bytes = 0;
    if (all.isDictionary())
        for (const auto& entry : all.asDictionary())
            if (entry.second.isString() || entry.second.isNumber())
                bytes += entry.first.size() + entry.second.stringValue().size();
    return bytes;
}

}  // namespace nimbo
