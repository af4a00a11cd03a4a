#pragma once
// Zip resource packages: one opened archive with a hash index of its entries
// (`ZipFile`), and an ordered, locked list of them (`ZipPackageSet`) in which the
// package loaded first answers first.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/core/foundation/ByteBuffer.h"

namespace nimbo {

struct ZipEntryStat {
    std::uint64_t size = 0;
    std::uint64_t dosDateTime = 0;
};

struct ZipEntryInfo {
    std::uint64_t directoryOffset = 0;
    std::uint64_t entryNumber = 0;
    std::uint64_t size = 0;
    std::uint64_t dosDateTime = 0;
    std::uint64_t compressedSize = 0;
    int method = 0;
};

// The sizes an archive is trusted with: its entries' declared sizes are checked before any
// memory is set aside for them. From the settings "zip.maxEntrySize" and
// "zip.maxUnzipSize" (bytes).
struct ZipLimits {
    // The largest entry that is read.
    std::uint64_t maxEntrySize;
    // The most bytes one extraction of an archive writes.
    std::uint64_t maxUnzipSize;
    static ZipLimits fromSettings();
};

class ZipFile {
public:
    ZipFile();
    ~ZipFile();
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    bool openFile(const std::string& path);
    // Opens the archive held in `bytes`, which the ZipFile keeps.
    bool openMemory(ByteBuffer bytes);
    void close();

    bool contains(const std::string& name) const;
    // The indexed entry names in the archive's own order.
    std::vector<std::string> entryNames() const;
    // The entry's bytes (a NUL follows them), or an empty buffer when the name is not
    // indexed, the stored data does not decompress or check, or the entry's declared size
    // cannot be true (more than its compressed bytes can give, compressed bytes beyond the
    // archive's end) or is over the limit (logged).
    ByteBuffer readEntry(const std::string& name);
    ZipEntryStat entryInfo(const std::string& name) const;

    // The archive bytes as minizip's memory I/O callbacks see them.
    struct MemorySource;

private:
    void buildIndex();
    // Whether the declared sizes of an entry are possible and allowed.
    bool sizeIsPlausible(const std::string& name, const ZipEntryInfo& info) const;

    void* handle_ = nullptr;
    std::uint64_t archiveSize_ = 0;
    std::uint64_t maxEntrySize_ = 0;
    std::unique_ptr<MemorySource> memory_;
    ByteBuffer bytes_;
    std::unordered_map<std::string, ZipEntryInfo> index_;
};

class ZipPackageSet {
public:
    // Opens the package and appends it. With a key the package bytes are RC4-deciphered
    // first. A relative path is read through FileUtils (earlier packages, then the bundle).
    // The same package loaded again (same path and key, its file unchanged) is not opened a
    // second time: true.
    bool add(const std::string& path, const std::string& key);
    bool addWithoutKey(const std::string& path) { return add(path, ""); }
    void clear();
    bool contains(const std::string& name);
    // The entry from the first package whose copy reads back whole; empty when none.
    ByteBuffer readFile(const std::string& name);
    ZipEntryStat entryInfo(const std::string& name);
    std::size_t size();

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<ZipFile>> files_;
    // Each package's path, key and file (packageIdentity), in the order of files_.
    std::vector<std::string> identities_;
};

// The RC4 stream cipher applied in place (the same call enciphers and deciphers).
void rc4Apply(std::uint8_t* bytes, std::size_t length, const std::string& key);

}  // namespace nimbo
