#pragma once
// File names of the HTTP disk cache: a URL becomes a relative path made of its scheme,
// host, path and query, with the bytes that file systems or path walking would treat
// specially escaped by their two hexadecimal digits ("#3A" for ':', "%0A" for a control).
// The same names serve the preload folder.
//
// Two addresses may want one place as a file and as a folder (".../a" and ".../a/b.txt",
// ".../h" and ".../h/"), and a long segment may pass the file system's name limit: such a
// copy goes to its fallback place instead, a file named by the MD5 digest of its cache name
// in one folder of the work directory, which no cache name can reach.
#include <cstddef>
#include <string>

namespace nimbo {

class Url;

struct CacheName {
    std::string full;          // with the query part
    std::string withoutQuery;  // before the query part was appended
};

CacheName toCacheName(const Url& url);

// Appends the escaped component. Mode 1 escapes '/' too (scheme, host, query); mode 2
// keeps it (path).
void escapeCacheComponent(std::string& out, const char* component, int mode);

// The work directory's folder of fallback places.
inline constexpr const char* kFallbackFolder = "#hashed";

// Whether the cache name can be a path below a root of `rootLength` bytes: every segment
// within the file system's name limit (the last one with room for the cache's suffixes) and
// the whole within its path limit.
bool cacheNameFits(const std::string& name, std::size_t rootLength);
// The fallback place of a cache name, relative to the work directory.
std::string fallbackCacheName(const std::string& name);
// The fallback place of a cache file below the work directory (which ends with '/'); empty
// for a file elsewhere or one already in its fallback place.
std::string fallbackCachePath(const std::string& workDirectory, const std::string& bodyPath);

// 32 lower-case hexadecimal digits of the MD5 digest of the bytes.
std::string md5Hex(const void* bytes, std::size_t length);

}  // namespace nimbo
