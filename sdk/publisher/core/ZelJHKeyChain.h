#pragma once
// The publisher's keychain items: generic passwords whose account and service are both
// the item's name, holding one string each.
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace publisher {

class ZelJHKeyChain {
public:
    // The query that names an item: account and service = name, class generic
    // password, accessible after the first unlock.
    static foundation::Value getKeychainQueryMap(const std::string& name);
    // Stores the string as the item's value, replacing any old value in one step (a
    // failed write leaves the old value); true when stored.
    static bool setData(const std::string& data, const std::string& serviceDomain);
    // The stored string, or nothing when there is no item (or it holds no string).
    static std::optional<std::string> getDataWithServiceDomain(const std::string& serviceDomain);
    // True when an item was removed.
    static bool deleteDataWithServiceDomain(const std::string& serviceDomain);
};

}  // namespace publisher
