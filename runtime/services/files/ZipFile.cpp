/*
 * Opens zip archives from a file or from bytes in memory through minizip, indexes their file
 * entries by name, and reads single entries only after checking their declared sizes. openFile or
 * openMemory must come first: each closes what was open, then buildIndex records every entry's
 * directory position so readEntry can jump straight to it. An archive in memory is read by the
 * mem* callbacks through a MemorySource that points into bytes_, which the ZipFile owns.
 * ZipPackageSet keeps such archives in load order and answers a name from the first one that has
 * it. It deciphers keyed packages with RC4 before opening them and does not open a package with
 * the same identity again.
 */
#include "runtime/services/files/ZipFile.h"

#include <minizip/unzip.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/foundation/Settings.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/PlatformFiles.h"
#include "runtime/services/files/FileUtils.h"

namespace nimbo {

// The archive bytes seen through minizip's I/O callbacks.
struct ZipFile::MemorySource {
    // Points into the owning ZipFile's bytes_, so it must not outlive that buffer; close() drops
    // this source before clearing the bytes.
    const std::uint8_t* base = nullptr;
    std::uint64_t size = 0;
    // Read offset, kept within 0..size: memSeek refuses targets past the end and memRead advances
    // it only by the bytes it copied.
    std::uint64_t position = 0;
};

namespace {

// Hands the MemorySource given as opaque back as the stream, so every other callback receives it
// as its stream argument; the name and mode are ignored.
voidpf memOpen(voidpf opaque, const void*, int) { return opaque; }

uLong memRead(voidpf, voidpf stream, void* buf, uLong size) {
    auto* m = static_cast<ZipFile::MemorySource*>(stream);
    std::uint64_t left = m->size - m->position;
    // Copies at most what is left, e.g. 100 bytes asked with 40 left gives 40.
    uLong n = static_cast<uLong>(size < left ? size : left);
    if (n == 0) return 0;  // an empty archive has no bytes to copy from
    std::memcpy(buf, m->base + m->position, n);
    m->position += n;
    return n;
}

// The archive is only read; a write reports zero bytes written.
uLong memWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T memTell(voidpf, voidpf stream) { return static_cast<ZipFile::MemorySource*>(stream)->position; }

long memSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* m = static_cast<ZipFile::MemorySource*>(stream);
    std::uint64_t base;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_CUR: base = m->position; break;
        case ZLIB_FILEFUNC_SEEK_END: base = m->size; break;
        case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
        default: return -1;
    }
    std::uint64_t target = base + offset;
    // A target past the end fails and leaves the position unchanged; seeking exactly to size is
    // allowed.
    if (target > m->size) return -1;
    m->position = target;
    return 0;
}

// Nothing to release here, since the bytes belong to the ZipFile, and no error is ever recorded.
int memClose(voidpf, voidpf) { return 0; }
int memError(voidpf, voidpf) { return 0; }

// Deflate gives at most about 1032 bytes per compressed byte.
constexpr std::uint64_t kMaxDeflateRatio = 1032;
// Defaults used when a setting is absent or not positive: 256 MiB for one entry, 1 GiB for one
// extraction.
constexpr std::uint64_t kDefaultMaxEntrySize = 256ull << 20;
constexpr std::uint64_t kDefaultMaxUnzipSize = 1ull << 30;

// Falls back to the default both when the key is missing and when its value is zero or negative.
std::uint64_t sizeSetting(const char* key, std::uint64_t fallback) {
    long value = foundation::Settings::shared().integer(key, static_cast<long>(fallback));
    return value > 0 ? static_cast<std::uint64_t>(value) : fallback;
}

}  // namespace

ZipLimits ZipLimits::fromSettings() {
    return {sizeSetting("zip.maxEntrySize", kDefaultMaxEntrySize), sizeSetting("zip.maxUnzipSize", kDefaultMaxUnzipSize)};
}

ZipFile::ZipFile() = default;

ZipFile::~ZipFile() { close(); }

bool ZipFile::openFile(const std::string& path) {
    close();
    // A size that cannot be read (negative) counts as 0, so sizeIsPlausible then refuses every
    // entry that has compressed bytes.
    archiveSize_ = static_cast<std::uint64_t>(std::max<std::int64_t>(PlatformFiles::fileSize(path), 0));
    // Read at each open, so a changed setting applies to archives opened afterwards.
    maxEntrySize_ = ZipLimits::fromSettings().maxEntrySize;
    handle_ = unzOpen64(path.c_str());
    if (handle_) buildIndex();
    return handle_ != nullptr;
}

bool ZipFile::openMemory(ByteBuffer bytes) {
    close();
    // The buffer is moved in before the source points at it, so base stays valid for as long as
    // the ZipFile holds bytes_.
    bytes_ = std::move(bytes);
    memory_ = std::make_unique<MemorySource>();
    memory_->base = bytes_.data();
    memory_->size = bytes_.size();
    archiveSize_ = bytes_.size();
    maxEntrySize_ = ZipLimits::fromSettings().maxEntrySize;
    // Zero-initialised so that any callback not set below stays null.
    zlib_filefunc64_def functions{};
    functions.zopen64_file = memOpen;
    functions.zread_file = memRead;
    functions.zwrite_file = memWrite;
    functions.ztell64_file = memTell;
    functions.zseek64_file = memSeek;
    functions.zclose_file = memClose;
    functions.zerror_file = memError;
    functions.opaque = memory_.get();
    // The name only reaches memOpen, which ignores it.
    handle_ = unzOpen2_64("memory", &functions);
    if (handle_) buildIndex();
    return handle_ != nullptr;
}

void ZipFile::close() {
    index_.clear();
    // The handle is closed before the memory source and bytes go, because minizip's close still
    // calls the callbacks that receive them.
    if (handle_) unzClose(handle_);
    handle_ = nullptr;
    memory_.reset();
    bytes_.clear();
}

void ZipFile::buildIndex() {
    // Initial name buffer; a longer entry name grows it and has its info read a second time.
    std::vector<char> name(2048);
    for (int status = unzGoToFirstFile(handle_); status == UNZ_OK; status = unzGoToNextFile(handle_)) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(handle_, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        // size_filename is the full name length even when the buffer was too short; the +1 leaves
        // room for the terminating NUL.
        if (info.size_filename + 1 > name.size()) {
            name.resize(info.size_filename + 1);
            if (unzGetCurrentFileInfo64(handle_, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
                break;
        }
        std::string entry(name.data(), info.size_filename);
        // Folders (names ending in '/') and nameless entries are left out, so contains() is true
        // only for files.
        if (entry.empty() || entry.back() == '/') continue;
        unz64_file_pos pos;
        // An entry whose directory position cannot be taken is skipped rather than ending the
        // scan.
        if (unzGetFilePos64(handle_, &pos) != UNZ_OK) continue;
        // emplace keeps the first entry when a name appears twice in the archive.
        index_.emplace(std::move(entry),
                       ZipEntryInfo{pos.pos_in_zip_directory, pos.num_of_file, info.uncompressed_size, info.dosDate,
                                    info.compressed_size, static_cast<int>(info.compression_method)});
    }
}

bool ZipFile::contains(const std::string& name) const { return index_.count(name) != 0; }

ZipEntryStat ZipFile::entryInfo(const std::string& name) const {
    if (!handle_) return {};
    auto it = index_.find(name);
    if (it == index_.end()) return {};
    return {it->second.size, it->second.dosDateTime};
}

std::vector<std::string> ZipFile::entryNames() const {
    std::vector<std::pair<std::uint64_t, std::string>> numbered;
    numbered.reserve(index_.size());
    // The index is unordered; sorting on the entry number restores the order of the central
    // directory.
    for (const auto& [name, info] : index_) numbered.emplace_back(info.entryNumber, name);
    std::sort(numbered.begin(), numbered.end());
    std::vector<std::string> names;
    names.reserve(numbered.size());
    for (auto& entry : numbered) names.push_back(std::move(entry.second));
    return names;
}

bool ZipFile::sizeIsPlausible(const std::string& name, const ZipEntryInfo& info) const {
    // The compressed bytes lie inside the archive, so the product below cannot overflow.
    bool possible = info.compressedSize <= archiveSize_ &&
                    info.size <= (info.method == 0 ? info.compressedSize : info.compressedSize * kMaxDeflateRatio + 64);
    // Both checks must pass: e.g. 1000 compressed bytes may declare at most 1000 bytes when stored
    // (method 0) and 1,032,064 otherwise, and never more than maxEntrySize_.
    if (possible && info.size <= maxEntrySize_) return true;
    Log::print(Log::Error, "zip entry %s refused: %llu bytes declared for %llu compressed", name.c_str(),
               static_cast<unsigned long long>(info.size), static_cast<unsigned long long>(info.compressedSize));
    return false;
}

ByteBuffer ZipFile::readEntry(const std::string& name) {
    ByteBuffer out;
    auto it = index_.find(name);
    if (it == index_.end() || !handle_) return out;
    // Checked before anything is allocated, so an impossible declared size never reaches malloc.
    if (!sizeIsPlausible(name, it->second)) return out;
    // Jumps to the position recorded by buildIndex instead of searching the directory by name.
    unz64_file_pos pos{it->second.directoryOffset, it->second.entryNumber};
    if (unzGoToFilePos64(handle_, &pos) != UNZ_OK) return out;
    if (unzOpenCurrentFilePassword(handle_, nullptr) != UNZ_OK) return out;
    std::uint64_t size = it->second.size;
    // One extra byte holds the NUL written after the data; the block passes to out through adopt
    // or is freed on each failure path.
    auto* block = static_cast<std::uint8_t*>(std::malloc(size + 1));
    if (!block) {
        unzCloseCurrentFile(handle_);
        return out;
    }
    // minizip reads at most an unsigned int per call.
    std::uint64_t done = 0;
    int n = 0;
    while (done < size) {
        // Chunks of at most 1 GiB keep each request within an unsigned int.
        unsigned chunk = static_cast<unsigned>(std::min<std::uint64_t>(size - done, 1u << 30));
        n = unzReadCurrentFile(handle_, block + done, chunk);
        // 0 ends the data early and a negative value is an error; both leave the loop, and the
        // check below rejects the result.
        if (n <= 0) break;
        done += static_cast<std::uint64_t>(n);
    }
    // Closing checks the CRC of a fully read entry.
    int closed = unzCloseCurrentFile(handle_);
    // A short read, a read error or a failed close all discard the block, so the caller only gets
    // a complete entry.
    if (closed != UNZ_OK || done != size || n < 0) {
        std::free(block);
        return out;
    }
    block[size] = 0;
    out.adopt(block, size);
    return out;
}

void rc4Apply(std::uint8_t* bytes, std::size_t length, const std::string& key) {
    // An empty key leaves the bytes unchanged, and the key-length modulo below never sees zero.
    if (key.empty()) return;
    std::uint8_t s[256];
    for (int i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
    // Key schedule: the key's bytes are used in turn, so the key "ab" feeds a, b, a, b and so on
    // into the permutation.
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<std::uint8_t>(key[i % key.size()])) & 255;
        std::swap(s[i], s[j]);
    }
    int i = 0, j = 0;
    // Each byte is XORed with the next keystream byte, so running the same key over the output
    // gives back the input.
    for (std::size_t k = 0; k < length; ++k) {
        i = (i + 1) & 255;
        j = (j + s[i]) & 255;
        std::swap(s[i], s[j]);
        bytes[k] ^= s[(s[i] + s[j]) & 255];
    }
}

namespace {

// What tells one package file from another at a path: the file itself (device, inode) and
// its size and time of change; a relative path (a bundle file, an entry of a package) is
// told by its name alone.
std::string packageIdentity(const std::string& path, const std::string& key) {
    // NUL separators keep path and key apart: path "a" with key "bc" differs from path "ab" with
    // key "c".
    std::string identity = path + '\0' + key;
    struct stat st;
    // Only an absolute path that stat can read gets the file details; otherwise the identity is
    // the path and key alone.
    if (PlatformFiles::isAbsolutePath(path) && ::stat(path.c_str(), &st) == 0) {
        identity += '\0' + std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino) + ':' +
                    std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) + '.' +
                    std::to_string(st.st_mtim.tv_nsec);
    }
    return identity;
}

}  // namespace

bool ZipPackageSet::add(const std::string& path, const std::string& key) {
    // A package loaded again as it was (a game that loads its package at every scene) is
    // the one already loaded: each load kept another open file or copy of it, and a long
    // session ran out of files.
    std::string identity = packageIdentity(path, key);
    {
        // The lock covers only this lookup; the package is read and opened without it, and a
        // relative path is read through FileUtils, which looks in loaded packages.
        std::lock_guard<std::mutex> lock(mutex_);
        if (std::find(identities_.begin(), identities_.end(), identity) != identities_.end()) return true;
    }
    auto file = std::make_unique<ZipFile>();
    bool opened;
    // Without a key, an absolute path is opened straight from disk; otherwise the whole package is
    // read into memory, deciphered in place and opened from those bytes.
    if (key.empty() && PlatformFiles::isAbsolutePath(path)) {
        opened = file->openFile(path);
    } else {
        ByteBuffer bytes = FileUtils::shared().getFileData(path, true, nullptr);
        if (bytes.isNull()) return false;
        rc4Apply(bytes.data(), bytes.size(), key);
        opened = file->openMemory(std::move(bytes));
    }
    if (!opened) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    // File and identity are appended together, so identities_ keeps the order of files_.
    files_.push_back(std::move(file));
    identities_.push_back(std::move(identity));
    return true;
}

void ZipPackageSet::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Destroying each ZipFile closes its archive and frees any in-memory copy.
    files_.clear();
    identities_.clear();
}

bool ZipPackageSet::contains(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& f : files_)
        if (f->contains(name)) return true;
    return false;
}

ByteBuffer ZipPackageSet::readFile(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A package whose copy of the entry is refused or fails its check falls through to the next
    // package.
    for (auto& f : files_) {
        ByteBuffer bytes = f->readEntry(name);
        if (!bytes.isNull()) return bytes;
    }
    return {};
}

ZipEntryStat ZipPackageSet::entryInfo(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& f : files_)
        if (f->contains(name)) return f->entryInfo(name);
    return {};
}

std::size_t ZipPackageSet::size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return files_.size();
}

}  // namespace nimbo
