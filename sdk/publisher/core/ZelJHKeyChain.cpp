/*
 * Wraps the shared keychain store so that each item is addressed by one name, used as both its
 * account and its service, and holds a single string.
 */
#include "sdk/publisher/core/ZelJHKeyChain.h"

#include "platform/device/KeychainStore.h"

namespace publisher {

foundation::Value ZelJHKeyChain::getKeychainQueryMap(const std::string& name) {
    return foundation::Value::dictionary({{"account", name},
                                          {"service", name},
                                          {"class", "genericPassword"},
                                          {"accessible", "afterFirstUnlock"}});
}

bool ZelJHKeyChain::setData(const std::string& data, const std::string& serviceDomain) {
    return device::KeychainStore::shared().set(serviceDomain, serviceDomain, foundation::Value(data));
}

std::optional<std::string> ZelJHKeyChain::getDataWithServiceDomain(const std::string& serviceDomain) {
    // A missing item and an item holding something other than a string both come back as an empty
    // optional, so callers cannot tell them apart.
    foundation::Value v = device::KeychainStore::shared().get(serviceDomain, serviceDomain);
    if (!v.isString()) return std::nullopt;
    return v.asString();
}

bool ZelJHKeyChain::deleteDataWithServiceDomain(const std::string& serviceDomain) {
    return device::KeychainStore::shared().remove(serviceDomain, serviceDomain);
}

}  // namespace publisher
