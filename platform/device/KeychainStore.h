#pragma once
// The keychain: small secret items (passwords, tokens, device identifiers) kept by
// service and account across runs. The items live in one file under the app home,
// enciphered as a whole with AES-256-GCM; the key sits in a separate file. Both files
// and their folder are readable by the owner only. A file that cannot be deciphered
// (damaged, or its key lost) reads as an empty keychain. Strings are kept as UTF-8 text;
// binary data goes in as Base64.
#include <mutex>
#include <string>

#include "platform/foundation/Value.h"

namespace device {

class KeychainStore {
public:
    static KeychainStore& shared();

    // Replaces the item's value (any Value but nil); false when it cannot be stored.
    bool set(const std::string& service, const std::string& account, const foundation::Value& value);
    // The item's value, or nil when there is none.
    foundation::Value get(const std::string& service, const std::string& account);
    // True when an item was removed.
    bool remove(const std::string& service, const std::string& account);

    // Forgets the items held in memory; the next use reads the file again.
    void reload();

    // Library/Keychains/ of the current app home, and its two files.
    static std::string folderPath();
    static std::string itemsPath();
    static std::string keyPath();

private:
    KeychainStore() = default;
    void loadLocked();
    bool saveLocked();
    bool keyLocked(std::string& key, bool create);

    std::mutex mutex_;
    std::string loadedFrom_;  // items file the cache belongs to; reloaded when the home changes
    foundation::Value items_;  // {service: {account: value}}
};

}  // namespace device
