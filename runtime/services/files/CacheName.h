#pragma once
// File names of the HTTP disk cache: a URL becomes a relative path made of its scheme,
// host, path and query, with the bytes that file systems or path walking would treat
// specially escaped as "#0" and one hexadecimal digit. The same names serve the preload
// folder.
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

// 32 lower-case hexadecimal digits of the MD5 digest of the bytes.
std::string md5Hex(const void* bytes, std::size_t length);

}  // namespace nimbo
