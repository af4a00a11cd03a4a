/*
 * Keeps keychain items for the SDK through the shared KeychainStore, using the key as both the
 * service and the account. save archives a value as a one-element JSON array, load checks that
 * shape before returning the value inside, and deleteKeyData removes the item. getKeychainQuery
 * builds the matching attribute dictionary.
 */
#include "sdk/channel/core/VTKeyChain.h"

#include "platform/device/KeychainStore.h"
#include "platform/foundation/Log.h"

namespace channel {
namespace {

using foundation::Value;

constexpr const char* kClassGenericPassword = "genp";
constexpr const char* kAccessibleAfterFirstUnlock = "ck";

// The archive of a value: its JSON inside a one-element array, so any value (a bare text
// or number too) round-trips.
std::string archive(const Value& value) { return Value::array({value}).toJSON(false); }

}  // namespace

Value VTKeyChain::getKeychainQuery(const std::string& key) {
    return Value::dictionary({{"class", kClassGenericPassword},
                              {"svce", key},
                              {"acct", key},
                              {"pdmn", kAccessibleAfterFirstUnlock}});
}

void VTKeyChain::save(const std::string& key, const Value& data) {
    auto& store = device::KeychainStore::shared();
    // The old item is removed first, so a nil value leaves no item behind and set never runs into
    // an existing entry.
    store.remove(key, key);
    if (!data.isNil()) store.set(key, key, Value(archive(data)));
}

Value VTKeyChain::load(const std::string& key) {
    Value item = device::KeychainStore::shared().get(key, key);
    if (item.isNil()) return Value();
    std::string reason;
    // A stored item that is not a string skips parsing and leaves reason empty, so it is logged as
    // "not an archive".
    Value unarchived = item.isString() ? Value::fromJSON(item.asString(), &reason) : Value();
    // Valid JSON that is not a one-element array is rejected the same way as unparseable text: it
    // is logged and nil is returned.
    if (!unarchived.isArray() || unarchived.count() != 1) {
        if (reason.empty()) reason = "not an archive";
        foundation::logf(foundation::LogLevel::Info, "channel", "Unarchive of %s failed: %s", key.c_str(),
                         reason.c_str());
        return Value();
    }
    return unarchived.at(0);
}

void VTKeyChain::deleteKeyData(const std::string& key) { device::KeychainStore::shared().remove(key, key); }

}  // namespace channel
