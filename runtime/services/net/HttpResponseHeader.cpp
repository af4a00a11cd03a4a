/*
 * Keeps the ordered header list stored beside each cached body, and merges every completed
 * transfer's headers into that side file. Text comes in through parse and addLine, one "Name:
 * value" pair per line. find looks names up without regard to case, and its first match serves
 * get, set, remove and the typed readers. toText writes the side file back in the form parse
 * reads, while toJson gives callers the headers without the runtime's bookkeeping lines.
 * saveCacheHeaders reads the old side file, merges the new headers (or revalidates them on a 304)
 * and rewrites it; readCacheValidators and readCacheHeaders read it back.
 */
#include "runtime/services/net/HttpResponseHeader.h"

#include <prtime.h>
#include <strings.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "platform/foundation/Trim.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "runtime/core/foundation/PlatformFiles.h"
#include "runtime/services/files/FileUtils.h"

namespace nimbo {
namespace {

// The same six characters as std::isspace in the C locale; it strips trailing blanks from a
// Cache-Control directive name.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string trim(const std::string& s) { return foundation::trimmed(s, foundation::kAsciiWhitespace); }

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The lines the runtime keeps beside a cached response for its own use, which are no
// headers of the response.
bool isBookkeeping(const std::string& name) {
    for (const char* own : {"Nimbo-Response-Code", "Nimbo-Response-Time", "Nimbo-Save-Time"})
        if (strcasecmp(name.c_str(), own) == 0) return true;
    return false;
}

}  // namespace

// A line ends at '\r', and the character after it is skipped as the '\n'. Empty lines are dropped.
// In "A: 1\r\nB: 2" only A is kept, because B has no "\r\n" after it.
void HttpResponseHeader::parse(const std::string& text) {
    pairs_.clear();
    size_t start = 0;
    for (;;) {
        size_t cr = text.find('\r', start);
        if (cr == std::string::npos) break;  // text after the last "\r\n" is not a whole line
        if (cr > start) addLine(text.data() + start, cr - start);
        start = cr + 2;
        if (start >= text.size()) break;
    }
}

// The split is at the first colon, so "X: a:b" gives name "X" and value "a:b".
void HttpResponseHeader::addLine(const char* line, std::size_t length) {
    std::string l(line, length);
    size_t colon = l.find(':');
    if (colon == std::string::npos) return;
    pairs_.emplace_back(trim(l.substr(0, colon)), trim(l.substr(colon + 1)));
}

const HttpResponseHeader::Pair* HttpResponseHeader::find(const std::string& name) const {
    for (const auto& p : pairs_)
        if (strcasecmp(p.first.c_str(), name.c_str()) == 0) return &p;
    return nullptr;
}

std::string HttpResponseHeader::get(const std::string& name, bool lowerCase) const {
    const Pair* p = find(name);
    // An absent header and an empty value both give "".
    if (!p) return "";
    return lowerCase ? lower(p->second) : p->second;
}

// Only the first pair of that name is changed; later duplicates keep their values.
void HttpResponseHeader::set(const std::string& name, const std::string& value) {
    for (auto& p : pairs_)
        if (strcasecmp(p.first.c_str(), name.c_str()) == 0) {
            p.second = value;
            return;
        }
    pairs_.emplace_back(name, value);
}

// Only the first match is erased, which is why saveCacheHeaders removes in a loop.
void HttpResponseHeader::remove(const std::string& name) {
    for (auto it = pairs_.begin(); it != pairs_.end(); ++it)
        if (strcasecmp(it->first.c_str(), name.c_str()) == 0) {
            pairs_.erase(it);
            return;
        }
}

void HttpResponseHeader::merge(const HttpResponseHeader& other) {
    // One pass over each list, however many headers either holds: a reply of thousands of
    // header lines costs no more than reading them.
    std::unordered_map<std::string, std::size_t> at;
    at.reserve(pairs_.size() + other.pairs_.size());
    // emplace keeps the first index for a name, so later duplicates in this list are never
    // updated.
    for (std::size_t i = 0; i < pairs_.size(); ++i) at.emplace(lower(pairs_[i].first), i);
    for (const auto& p : other.pairs_) {
        // A new name is mapped to pairs_.size(), its index after the push_back. A name repeated
        // within other updates the pair its first copy added, so the last value wins. Example:
        // {A:1} merged with {a:2, B:3, b:4} gives {A:2, B:4}.
        auto [it, added] = at.emplace(lower(p.first), pairs_.size());
        if (added)
            pairs_.push_back(p);
        else
            pairs_[it->second].second = p.second;
    }
}

HttpResponseHeader revalidatedHeaders(const HttpResponseHeader& stored,
                                      const HttpResponseHeader& notModified) {
    HttpResponseHeader update;
    for (const auto& p : notModified.pairs())
        if (strncasecmp(p.first.c_str(), "Content-", 8) != 0) update.add(p.first, p.second);
    HttpResponseHeader merged = stored;
    merged.merge(update);
    return merged;
}

std::string HttpResponseHeader::toText() const {
    std::string text;
    text.reserve(2048);
    for (const auto& p : pairs_) {
        text += p.first;
        text += ": ";
        text += p.second;
        text += "\r\n";
    }
    return text;
}

std::string HttpResponseHeader::toJson() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& p : pairs_) {
        // Duplicate names in the list become duplicate keys in the JSON object.
        if (isBookkeeping(p.first)) continue;
        writer.Key(p.first.c_str(), static_cast<rapidjson::SizeType>(p.first.size()));
        writer.String(p.second.c_str(), static_cast<rapidjson::SizeType>(p.second.size()));
    }
    writer.EndObject();
    return buffer.GetString();
}

long HttpResponseHeader::responseCode() const {
    std::string code = get("Nimbo-Response-Code");
    // A missing code reads as 200; text that is no number reads as 0 through atol.
    return code.empty() ? 200 : std::atol(code.c_str());
}

bool parseHttpDate(const std::string& text, std::int64_t& seconds) {
    PRTime t;
    if (PR_ParseTimeString(text.c_str(), PR_FALSE, &t) != PR_SUCCESS) return false;
    // PRTime counts microseconds, so dividing by 1000000 gives whole seconds.
    seconds = static_cast<std::int64_t>(t / 1000000);
    return true;
}

bool HttpResponseHeader::httpDate(const char* name, std::int64_t& seconds) const {
    const Pair* p = find(name);
    if (!p) return false;
    if (!parseHttpDate(p->second, seconds)) {
        // A header that is present but does not parse also zeroes the output.
        seconds = 0;
        return false;
    }
    return true;
}

bool HttpResponseHeader::decimal(const char* name, std::int64_t& seconds) const {
    const Pair* p = find(name);
    if (!p || p->second.empty()) return false;
    // The value is read as a number even when it is not one: "abc" stores 0 and still returns
    // true.
    seconds = std::atoll(p->second.c_str());
    return true;
}

bool HttpResponseHeader::cacheControl(CacheControl& out) const {
    // The value is lowercased, so the directive names below compare without regard to case.
    std::string value = get("cache-control", true);
    if (!value.empty()) {
        size_t start = 0;
        // The `<=` makes the loop also read the part after the last comma. With "no-cache,
        // max-age=60" it reads "no-cache" and then "max-age=60". A trailing comma only adds an
        // empty part.
        while (start <= value.size()) {
            size_t comma = value.find(',', start);
            if (comma == std::string::npos) comma = value.size();
            std::string part = trim(value.substr(start, comma - start));
            size_t eq = part.find('=');
            std::string name = part.substr(0, eq);
            while (!name.empty() && isSpace(name.back())) name.pop_back();
            // The length check skips "max-age" when nothing follows it.
            if (name == "max-age" && part.size() > name.size()) {
                out.flags |= CacheControl::MaxAge;
                // The number starts one character after the name: "max-age=60" reads 60,
                // "max-age =60" reads "=60", which is 0.
                long long age = std::strtoll(part.c_str() + name.size() + 1, nullptr, 10);
                // The clamp keeps negative ages at 0 and huge ones at INT_MAX, so the age fits
                // maxAge.
                out.maxAge = static_cast<std::uint32_t>(std::clamp<long long>(age, 0, INT_MAX));
            } else if (name == "must-revalidate") {
                out.flags |= CacheControl::MustRevalidate;
            } else if (name == "no-cache") {
                out.flags |= CacheControl::NoCache;
            } else if (name == "no-store") {
                out.flags |= CacheControl::NoStore;
            }
            start = comma + 1;
        }
        return true;
    }
    std::string pragma = get("pragma");
    if (strcasecmp(pragma.c_str(), "no-cache") == 0) out.flags |= CacheControl::PragmaNoCache;
    return !pragma.empty();
}

std::string HttpResponseHeader::contentTypeCharset() const {
    std::string type = get("content-type");
    size_t semi = type.find(';');
    while (semi != std::string::npos) {
        size_t next = type.find(';', semi + 1);
        // Takes the text between this ';' and the next one. "text/html; Charset = utf-8 ; q=1"
        // yields "utf-8", with its case and any quotes kept.
        std::string param = type.substr(semi + 1, next == std::string::npos ? std::string::npos : next - semi - 1);
        size_t eq = param.find('=');
        if (eq != std::string::npos && strcasecmp(trim(param.substr(0, eq)).c_str(), "charset") == 0)
            return trim(param.substr(eq + 1));
        semi = next;
    }
    return "";
}

HttpResponseHeader readCacheHeaders(const std::string& bodyPath) {
    HttpResponseHeader headers;
    ByteBuffer text = FileUtils::shared().getFileData(headerPathFor(bodyPath), false);
    // A missing side file leaves the list empty.
    if (!text.isNull()) headers.parse(std::string(text.view()));
    return headers;
}

void saveCacheHeaders(const std::string& bodyPath, const HttpResponseHeader& headers, long status) {
    // Only 200, 301, 302, 303 and 304 are saved.
    if (!(status == 200 || (status >= 301 && status <= 304))) return;
    HttpResponseHeader merged = readCacheHeaders(bodyPath);
    // The stored response code belongs to the response stored last: a 304 confirms it,
    // any other response replaces it (a new 301 brings its own), so one redirect does not
    // outlive the responses after it.
    if (status == 304) {
        // A 304 keeps the stored Nimbo-Response-Code, because the merge starts from the stored
        // headers.
        merged = revalidatedHeaders(merged, headers);
    } else {
        while (merged.find("Nimbo-Response-Code")) merged.remove("Nimbo-Response-Code");
        merged.merge(headers);
    }
    std::string text = merged.toText();
    // Replaced whole or not at all: a full disk leaves the previous side file.
    if (!PlatformFiles::writeFile(headerPathFor(bodyPath), text.data(), text.size())) return;
    // Passing nullptr to utime sets the body's access and modification times to now. This happens
    // only once the side file has been written.
    if (status == 304) utime(bodyPath.c_str(), nullptr);
}

std::pair<std::string, std::string> readCacheValidators(const std::string& bodyPath) {
    std::pair<std::string, std::string> result;
    // Only absolute paths are read, and the stat check means a side file with no body behind it
    // gives no validators.
    if (bodyPath.empty() || bodyPath[0] != '/') return result;
    struct stat st;
    if (::stat(bodyPath.c_str(), &st) != 0) return result;
    // The stored fields of those names, not the first text that spells them: a field such
    // as "Access-Control-Expose-Headers: ETag, Last-Modified" names them too.
    HttpResponseHeader headers = readCacheHeaders(bodyPath);
    result.first = headers.get("Last-Modified");
    result.second = headers.get("ETag");
    return result;
}

}  // namespace nimbo
