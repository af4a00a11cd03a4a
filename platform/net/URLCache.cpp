/*
 * A two-level reply cache: an LRU map in memory bounded by an estimated byte size, over a
 * directory with one file per URL named by the URL's MD5 hex. Stores go to memory first, then to
 * disk through a temporary file renamed into place, and then the oldest files are deleted until
 * the directory fits. Lookups try memory, then parse the disk file and promote it into memory. One
 * mutex per cache guards its memory state; a process-wide mutex guards the shared instance and the
 * base directory.
 */
#include "platform/net/URLCache.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <strings.h>
#include <sstream>
#include <vector>

#include "platform/foundation/AppHome.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Md5.h"

namespace net {
namespace fs = std::filesystem;
namespace {

std::mutex sharedMutex;
std::shared_ptr<URLCache> sharedCache;
std::string baseDir;

// The value of a Cache-Control directive ("max-age"), or nothing.
std::optional<std::string> directive(const std::string& cacheControl, const std::string& name) {
    // The whole header is lower-cased, so matching ignores case and the returned value is lower
    // case. For "public, Max-Age=\"60\"" and "max-age" the result is "60"; a bare directive gives
    // an empty string, and an absent one gives nullopt.
    std::string lower = cacheControl;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    std::size_t pos = 0;
    // The <= lets an empty item after a trailing comma be examined; after the last item pos moves
    // past the end, and the loop stops.
    while (pos <= lower.size()) {
        std::size_t end = lower.find(',', pos);
        if (end == std::string::npos) end = lower.size();
        std::string item = lower.substr(pos, end - pos);
        item.erase(0, item.find_first_not_of(" \t"));
        item.erase(item.find_last_not_of(" \t") + 1);
        if (item == name) return std::string();
        // rfind at position 0 is a prefix test, so "max-age=60" matches and "xmax-age=60" does
        // not.
        if (item.rfind(name + "=", 0) == 0) {
            std::string v = item.substr(name.size() + 1);
            v.erase(std::remove(v.begin(), v.end(), '"'), v.end());
            return v;
        }
        pos = end + 1;
    }
    return std::nullopt;
}

std::size_t entrySize(const std::string& url, const CachedURLResponse& c) {
    // Estimates the size: URL plus body plus 64, plus each header's name and value plus 4. A
    // 20-byte URL, a 1000-byte body and "ETag: abc" give 20+1000+64+11 = 1095.
    std::size_t n = url.size() + c.data.size() + 64;
    for (const auto& [k, v] : c.response.headers.all()) n += k.size() + v.size() + 4;
    return n;
}

}  // namespace

URLCache::URLCache(std::size_t memoryCapacity, std::size_t diskCapacity, std::string diskPath)
    : memoryCapacity_(memoryCapacity), diskCapacity_(diskCapacity) {
    // Only relative paths are rebased: "http" with base "/data/caches" becomes
    // "/data/caches/http", and an absolute path is used as given.
    if (!diskPath.empty() && fs::path(diskPath).is_relative()) {
        std::string base = baseDirectory();
        // The base directory is read here, so setBaseDirectory only affects caches built after it.
        if (base.empty()) base = foundation::AppHome::caches();
        diskPath = (fs::path(base) / diskPath).string();
    }
    diskPath_ = diskPath;
    if (!diskPath_.empty()) {
        std::error_code ec;
        // A creation error is swallowed; a missing directory later shows up as a read miss or a
        // skipped write.
        fs::create_directories(diskPath_, ec);
    }
}

std::shared_ptr<URLCache> URLCache::shared() {
    std::lock_guard<std::mutex> lock(sharedMutex);
    return sharedCache;
}

void URLCache::setShared(std::shared_ptr<URLCache> cache) {
    std::lock_guard<std::mutex> lock(sharedMutex);
    sharedCache = std::move(cache);
}

void URLCache::setBaseDirectory(const std::string& directory) {
    std::lock_guard<std::mutex> lock(sharedMutex);
    baseDir = directory;
}

std::string URLCache::baseDirectory() {
    std::lock_guard<std::mutex> lock(sharedMutex);
    return baseDir;
}

bool URLCache::isStorable(const HTTPURLResponse& response) {
    if (response.statusCode != 200) return false;
    return !directive(response.headers.get("Cache-Control"), "no-store").has_value();
}

bool URLCache::isFresh(const CachedURLResponse& cached, double now) {
    std::string cc = cached.response.headers.get("Cache-Control");
    // no-cache makes the reply stale whatever max-age or Expires say.
    if (directive(cc, "no-cache")) return false;
    double age = now - cached.storedAt;
    // max-age takes precedence over Expires. A reply stored at 1000 with max-age=60 stays fresh
    // while now is below 1060, and a non-numeric value reads as 0, which is never fresh.
    if (auto maxAge = directive(cc, "max-age")) return age < std::atof(maxAge->c_str());
    std::string expires = cached.response.headers.get("Expires");
    if (!expires.empty()) {
        time_t when = curl_getdate(expires.c_str(), nullptr);
        std::string dateText = cached.response.headers.get("Date");
        time_t date = dateText.empty() ? -1 : curl_getdate(dateText.c_str(), nullptr);
        // curl_getdate gives -1 for text it cannot parse, so an unreadable Expires means stale.
        if (when < 0) return false;
        // Lifetime relative to the server's own date when it sent one.
        double lifetime = date >= 0 ? static_cast<double>(when - date) : static_cast<double>(when) - cached.storedAt;
        // A Date of 10:00:00 and an Expires of 10:05:00 give a 300-second lifetime counted from
        // storedAt, whatever the offset between the server's clock and the local one.
        return age < lifetime;
    }
    // Without max-age or Expires, no reply is fresh.
    return false;
}

std::string URLCache::fileFor(const std::string& url) const {
    return (fs::path(diskPath_) / foundation::md5Hex(url)).string();
}

void URLCache::rememberInMemory(const std::string& url, const CachedURLResponse& cached) {
    // The old entry is dropped first, so its size is not counted twice and its list node does not
    // stay behind.
    auto it = memory_.find(url);
    if (it != memory_.end()) {
        memoryUsage_ -= entrySize(url, it->second.first);
        lru_.erase(it->second.second);
        memory_.erase(it);
    }
    std::size_t size = entrySize(url, cached);
    // An entry larger than the whole capacity is not kept; since the old copy is already gone,
    // memory then holds nothing for this URL.
    if (size > memoryCapacity_) return;
    lru_.push_front(url);
    memory_.emplace(url, std::make_pair(cached, lru_.begin()));
    memoryUsage_ += size;
    // The new entry fits on its own, so eviction from the least recent end stops before it reaches
    // the front.
    while (memoryUsage_ > memoryCapacity_ && !lru_.empty()) {
        const std::string& victim = lru_.back();
        auto v = memory_.find(victim);
        memoryUsage_ -= entrySize(victim, v->second.first);
        memory_.erase(v);
        lru_.pop_back();
    }
}

std::optional<CachedURLResponse> URLCache::cachedResponse(const std::string& url) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = memory_.find(url);
    if (it != memory_.end()) {
        // splice moves the node to the front without invalidating the iterator stored in the map.
        lru_.splice(lru_.begin(), lru_, it->second.second);
        return it->second.first;
    }
    if (diskPath_.empty()) return std::nullopt;
    // File layout: the URL, the status, the store time, the header lines, an empty
    // line, then the body.
    std::ifstream in(fileFor(url), std::ios::binary);
    if (!in) return std::nullopt;
    std::string storedUrl, line;
    std::getline(in, storedUrl);
    // A different first line means another URL with the same file name, so it counts as a miss.
    if (storedUrl != url) return std::nullopt;
    CachedURLResponse cached;
    cached.response.url = url;
    std::getline(in, line);
    cached.response.statusCode = std::atoi(line.c_str());
    std::getline(in, line);
    cached.storedAt = std::atof(line.c_str());
    // Headers end at the first empty line; a line without ": " is skipped, and add joins repeated
    // names with ", ".
    while (std::getline(in, line) && !line.empty()) {
        auto colon = line.find(": ");
        if (colon != std::string::npos) cached.response.headers.add(line.substr(0, colon), line.substr(colon + 2));
    }
    std::ostringstream body;
    body << in.rdbuf();
    cached.data = body.str();
    std::string type = cached.response.headers.get("Content-Type");
    // "text/html; charset=utf-8" gives the MIME type "text/html".
    cached.response.mimeType = type.substr(0, type.find(';'));
    // The length comes from the stored body, because Content-Length is never written to disk.
    cached.response.expectedContentLength = static_cast<std::int64_t>(cached.data.size());
    rememberInMemory(url, cached);
    return cached;
}

void URLCache::storeCachedResponse(const std::string& url, const CachedURLResponse& cached) {
    std::lock_guard<std::mutex> lock(mutex_);
    rememberInMemory(url, cached);
    // Memory is updated even when the disk write is skipped. Only the body size is compared with
    // the disk capacity.
    if (diskPath_.empty() || cached.data.size() > diskCapacity_) return;
    std::string path = fileFor(url);
    // A .part file renamed into place keeps a half-written file from appearing under the real
    // name.
    std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return;
        char stored[64];
        std::snprintf(stored, sizeof stored, "%.3f", cached.storedAt);
        out << url << '\n' << cached.response.statusCode << '\n' << stored << '\n';
        for (const auto& [k, v] : cached.response.headers.all()) {
            // Transfer-level fields describe the original bytes, not the decoded body.
            if (k.size() == 16 && strcasecmp(k.c_str(), "Content-Encoding") == 0) continue;
            if (k.size() == 14 && strcasecmp(k.c_str(), "Content-Length") == 0) continue;
            out << k << ": " << v << '\n';
        }
        out << '\n';
        out.write(cached.data.data(), static_cast<std::streamsize>(cached.data.size()));
        // A failed write returns before the rename, so the previous file for this URL stays.
        if (!out) return;
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    // Trimming runs after the rename, so the new file is counted; as the newest it is removed
    // last.
    trimDisk();
}

void URLCache::trimDisk() {
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    std::uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(diskPath_, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        total += entry.file_size(ec);
        files.emplace_back(entry.last_write_time(ec), entry.path());
    }
    if (total <= diskCapacity_) return;
    // Pairs sort oldest first. With capacity 100 and files of 60 (older) and 70 bytes, only the
    // 60-byte file is deleted.
    std::sort(files.begin(), files.end());
    for (const auto& [time, path] : files) {
        if (total <= diskCapacity_) break;
        total -= fs::file_size(path, ec);
        fs::remove(path, ec);
    }
}

void URLCache::removeCachedResponse(const std::string& url) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = memory_.find(url);
    if (it != memory_.end()) {
        memoryUsage_ -= entrySize(url, it->second.first);
        lru_.erase(it->second.second);
        memory_.erase(it);
    }
    if (!diskPath_.empty()) {
        std::error_code ec;
        fs::remove(fileFor(url), ec);
    }
}

void URLCache::removeAllCachedResponses() {
    std::lock_guard<std::mutex> lock(mutex_);
    memory_.clear();
    lru_.clear();
    memoryUsage_ = 0;
    if (diskPath_.empty()) return;
    std::error_code ec;
    // Deletes every entry in the directory, not only cache files.
    for (const auto& entry : fs::directory_iterator(diskPath_, ec)) fs::remove(entry.path(), ec);
}

std::size_t URLCache::currentMemoryUsage() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return memoryUsage_;
}

std::size_t URLCache::currentDiskUsage() const {
    // Disk usage is measured by listing the directory each time. With no disk path the iterator
    // fails and the result is 0.
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t total = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(diskPath_, ec))
        if (entry.is_regular_file(ec)) total += entry.file_size(ec);
    return total;
}

}  // namespace net
