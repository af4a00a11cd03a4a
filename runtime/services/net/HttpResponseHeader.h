#pragma once
// Response headers of the HTTP disk cache: the ordered header list, its side-file text
// ("Name: value\r\n" per header), the runtime's bookkeeping headers, Cache-Control and
// HTTP dates, and the side-file merge that each completed transfer performs.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/AtomicFile.h"

namespace nimbo {

struct CacheControl {
    static constexpr std::uint32_t NoCache = 0x01;
    static constexpr std::uint32_t NoStore = 0x02;
    static constexpr std::uint32_t MaxAge = 0x10;
    static constexpr std::uint32_t MustRevalidate = 0x20;
    static constexpr std::uint32_t PragmaNoCache = 0x40;
    std::uint32_t flags = 0;
    std::uint32_t maxAge = 0;
};

class HttpResponseHeader {
public:
    using Pair = std::pair<std::string, std::string>;

    // Replaces the list with the lines of a side file.
    void parse(const std::string& text);
    // Appends "name: value" (split at the first ':' and trimmed); lines without ':' are skipped.
    void addLine(const char* line, std::size_t length);
    void add(const std::string& name, const std::string& value) { pairs_.emplace_back(name, value); }

    // Names match without regard to ASCII case; the first match counts.
    const Pair* find(const std::string& name) const;
    std::string get(const std::string& name, bool lowerCase = false) const;
    // Replaces the value of an existing pair (keeping its spelling and place) or appends.
    void set(const std::string& name, const std::string& value);
    void remove(const std::string& name);
    // Sets each of the other's headers (as set does), in time linear in both lists.
    void merge(const HttpResponseHeader& other);

    std::string toText() const;
    // The headers as a caller hears them, a JSON object: the response's own, without the
    // cache's bookkeeping lines (Nimbo-Response-Code, Nimbo-Response-Time, Nimbo-Save-Time).
    std::string toJson() const;

    long responseCode() const;
    std::string location() const { return get("Location"); }
    bool date(std::int64_t& seconds) const { return httpDate("Date", seconds); }
    bool expires(std::int64_t& seconds) const { return httpDate("Expires", seconds); }
    bool lastModified(std::int64_t& seconds) const { return httpDate("Last-Modified", seconds); }
    bool responseTime(std::int64_t& seconds) const { return decimal("Nimbo-Response-Time", seconds); }
    bool saveTime(std::int64_t& seconds) const { return decimal("Nimbo-Save-Time", seconds); }
    bool cacheControl(CacheControl& out) const;
    std::string contentTypeCharset() const;

    const std::vector<Pair>& pairs() const { return pairs_; }
    bool empty() const { return pairs_.empty(); }

private:
    bool httpDate(const char* name, std::int64_t& seconds) const;
    bool decimal(const char* name, std::int64_t& seconds) const;
    std::vector<Pair> pairs_;
};

// Reads an HTTP date (RFC 1123, RFC 850, asctime and similar; no zone means local time)
// as seconds since 1970. False when the text does not parse.
bool parseHttpDate(const std::string& text, std::int64_t& seconds);

// The side file of a cached body.
inline std::string headerPathFor(const std::string& bodyPath) { return bodyPath + "#header"; }
// The file a body downloads into before it replaces the body: one per transfer, so two
// downloads to one target never write into each other; the body's name is cut short where
// both would pass the longest file name, so that a body whose name fits can be downloaded.
inline std::string tempPathFor(const std::string& bodyPath, int transfer) {
    return foundation::siblingPathWithSuffix(bodyPath, "#temp" + std::to_string(transfer));
}

// The headers of a stored response that a 304 confirmed: the stored ones updated with the
// 304's, as HTTP caching does, except its Content-* fields (type, length, encoding, ...): they
// would speak of the 304's own empty body, not of the stored one.
HttpResponseHeader revalidatedHeaders(const HttpResponseHeader& stored,
                                      const HttpResponseHeader& notModified);

// Merges the new headers into the body's side file and rewrites it when the status is
// 200 or 301 to 304; a 304 also touches the body file.
void saveCacheHeaders(const std::string& bodyPath, const HttpResponseHeader& headers, long status);
// The values of the Last-Modified and ETag fields of a cached body's side file (each empty
// when absent), for conditional requests.
std::pair<std::string, std::string> readCacheValidators(const std::string& bodyPath);
// The parsed side file of a cached body; empty when it is missing or unreadable.
HttpResponseHeader readCacheHeaders(const std::string& bodyPath);

}  // namespace nimbo
