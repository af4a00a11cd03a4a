#pragma once
// The URL cache for GET replies: a memory layer over one file per reply on disk.
// Replies are served while fresh (Cache-Control max-age, Expires) and revalidated with
// their ETag or Last-Modified when stale; "no-store" replies are never kept.
#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/net/URLRequest.h"

namespace net {

struct CachedURLResponse {
    HTTPURLResponse response;
    std::string data;
    double storedAt = 0;  // wall-clock seconds
};

class URLCache {
public:
    // A relative diskPath is taken below the base directory (default: the app home's
    // Caches folder); an empty one keeps replies in memory only.
    URLCache(std::size_t memoryCapacity, std::size_t diskCapacity, std::string diskPath);

    static std::shared_ptr<URLCache> shared();
    static void setShared(std::shared_ptr<URLCache> cache);
    static void setBaseDirectory(const std::string& directory);
    static std::string baseDirectory();

    std::optional<CachedURLResponse> cachedResponse(const std::string& url);
    void storeCachedResponse(const std::string& url, const CachedURLResponse& cached);
    void removeCachedResponse(const std::string& url);
    void removeAllCachedResponses();

    std::size_t memoryCapacity() const { return memoryCapacity_; }
    std::size_t diskCapacity() const { return diskCapacity_; }
    std::size_t currentMemoryUsage() const;
    std::size_t currentDiskUsage() const;
    const std::string& diskPath() const { return diskPath_; }

    // Whether a reply may be kept: status 200 without "no-store".
    static bool isStorable(const HTTPURLResponse& response);
    // Whether a kept reply may be used without asking the server.
    static bool isFresh(const CachedURLResponse& cached, double now);

private:
    std::string fileFor(const std::string& url) const;
    void trimDisk();
    void rememberInMemory(const std::string& url, const CachedURLResponse& cached);

    std::size_t memoryCapacity_;
    std::size_t diskCapacity_;
    std::string diskPath_;
    mutable std::mutex mutex_;
    std::list<std::string> lru_;  // most recent first
    std::map<std::string, std::pair<CachedURLResponse, std::list<std::string>::iterator>> memory_;
    std::size_t memoryUsage_ = 0;
};

}  // namespace net
