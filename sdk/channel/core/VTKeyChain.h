#pragma once
// Keychain items of the channel SDK: a generic password whose service and account are
// both the key, readable after the first unlock, holding an archived value.
#include <string>

#include "platform/foundation/Value.h"

namespace channel {

class VTKeyChain {
public:
    // The item's query: class, service, account and accessibility.
    static foundation::Value getKeychainQuery(const std::string& key);
    // Replaces the item with the archived value (failures are ignored).
    static void save(const std::string& key, const foundation::Value& data);
    // The unarchived value, or nil when there is none or it cannot be unarchived (logged).
    static foundation::Value load(const std::string& key);
    static void deleteKeyData(const std::string& key);
};

}  // namespace channel
