#pragma once
// Where a game's localStorage lives: a user-defaults suite or a one-table SQLite database.
// Keys and values are the script's text as it gave it: UTF-8, with a lone surrogate in the
// three-byte form of its value (see utf16ToWtf8), and come back byte for byte. Main thread
// only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nimbo {

class StorageBackend {
public:
    // Size limit reported in the key list, in KiB.
    static constexpr int kLimitSize = 10240;

    virtual ~StorageBackend() = default;

    // A JSON text describing the stored keys (see keyListJson), or "" when the backend
    // cannot list them.
    virtual std::string getItemKeyList() = 0;
    virtual void setItem(const std::string& key, const std::string& value) = 0;
    // The stored value; an absent key gives "" with missing set to true.
    virtual std::string getItem(const std::string& key, bool& missing) = 0;
    virtual void removeItem(const std::string& key) = 0;
    virtual void clear() = 0;
    // The bytes that the stored keys and values take, as UTF-8 text.
    virtual std::size_t usedBytes() = 0;
    // Every stored key.
    virtual std::vector<std::string> keys() = 0;

    // The key list: {"limitSize":10240,"currentSize":<KiB>,"keys":[...]}, written compactly
    // with JSON's escapes.
    static std::string keyListJson(std::int64_t currentSizeKiB, const std::vector<std::string>& keys);
};

}  // namespace nimbo
