#pragma once
// localStorage in a user-defaults suite named after the game's identification. Every write
// is synchronised at once, so a value is on disk when the call returns; the suite is
// journaled, so a write costs what it changes, not what the store holds.
//
// The suite keeps text as UTF-8: a value that is no UTF-8 (it holds a lone surrogate) is
// kept as {"wtf8": its bytes in Base64} and read back as those bytes. A key that is no
// UTF-8 is kept as a marked text of its bytes in Base64, so that keys that differ only in
// their lone surrogates stay apart.
#include <memory>
#include <string>

#include "runtime/services/storage/StorageBackend.h"

namespace foundation {
class UserDefaults;
}

namespace nimbo {

class LocalStorage : public StorageBackend {
public:
    explicit LocalStorage(const std::string& identification);
    ~LocalStorage() override;

    // The key list, with the size the keys and values take (UTF-8) as its current size.
    std::string getItemKeyList() override;
    void setItem(const std::string& key, const std::string& value) override;
    std::string getItem(const std::string& key, bool& missing) override;
    void removeItem(const std::string& key) override;
    void clear() override;
    std::size_t usedBytes() override;
    std::vector<std::string> keys() override;

    // The suite that serves an identification. Neither the empty identification nor one
    // named like the app's standard suite is served by that suite: each gets a suite of its
    // own, so that a game's storage can never read, change or clear the app's settings.
    static std::string suiteNameFor(const std::string& identification);

private:
    std::shared_ptr<foundation::UserDefaults> defaults_;
};

}  // namespace nimbo
