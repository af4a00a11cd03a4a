/*
 * Keeps a URL as one owned string in which parse overwrites each separator (the scheme's ':', the
 * '#', the '?', the first '/' after the host) with a NUL, so every part is a NUL-terminated run
 * found by its offset. The fragment is cut first, then the query, then the path, so each later
 * search stops at the NULs already written; normalizePath then rewrites the path in place. resolve
 * tries the reference as an absolute URL, else joins it as text onto the printed form of an edited
 * base and parses the joined text again.
 */
#include "runtime/core/foundation/Url.h"

#include <cstdio>

#include <cstring>
#include <vector>

namespace nimbo {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

const char* skipBlanks(const char* s) {
    while (*s && isBlank(*s)) ++s;
    return s;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isSchemeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

Url::Url(const char* text) { assign(text); }

Url::Url(const char* base, const char* relative) { resolve(base, relative); }

// A null text parses as empty text, which has no ':' and so gives an invalid URL.
void Url::assign(const char* text) {
    buffer_ = text ? text : "";
    parse();
}

// Finds the first occurrence of c in the NUL-terminated part starting at `from`.
static size_t findIn(const std::string& buffer, size_t from, char c) {
    // strchr stops at the first NUL at or after `from`, so a search never crosses a separator that
    // parse has already replaced.
    const char* start = buffer.c_str() + from;
    const char* hit = std::strchr(start, c);
    return hit ? static_cast<size_t>(hit - buffer.c_str()) : std::string::npos;
}

void Url::parse() {
    // Resetting every offset keeps a reparse through assign from reusing offsets into the previous
    // text.
    scheme_ = host_ = path_ = query_ = fragment_ = kNone;
    size_t start = static_cast<size_t>(skipBlanks(buffer_.c_str()) - buffer_.c_str());
    size_t colon = findIn(buffer_, start, ':');
    // Without a ':' there is no scheme and the URL stays invalid.
    if (colon == std::string::npos) return;
    // The ':' becomes a NUL before the checks below, so even a rejected scheme leaves the buffer
    // cut.
    buffer_[colon] = '\0';
    size_t hostStart = colon + 1;
    // An optional "//" after the ':' is skipped; e.g. "mailto:x" has host "x".
    if (buffer_.compare(hostStart, 2, "//") == 0) hostStart += 2;

    // The scheme is lowered before the checks, so "HTTP:" passes as "http".
    for (size_t i = start; i < colon; ++i) buffer_[i] = lower(buffer_[i]);
    // The scheme must be non-empty and start with a letter: ":x" and "1a:x" stay invalid.
    if (colon == start || !(buffer_[start] >= 'a' && buffer_[start] <= 'z')) return;
    for (size_t i = start + 1; i < colon; ++i)
        if (!isSchemeChar(buffer_[i])) return;
    scheme_ = start;
    host_ = hostStart;

    // A '?' after the '#' belongs to the fragment, a '/' after the '?' to the query.
    size_t hash = findIn(buffer_, hostStart, '#');
    if (hash != std::string::npos) {
        buffer_[hash] = '\0';
        fragment_ = hash + 1;
    }
    size_t question = findIn(buffer_, hostStart, '?');
    if (question != std::string::npos) {
        buffer_[question] = '\0';
        query_ = question + 1;
    }
    size_t slash = findIn(buffer_, hostStart, '/');
    if (slash != std::string::npos) {
        buffer_[slash] = '\0';
        path_ = slash + 1;
        normalizePath();
    }

    // The host is case-insensitive; user information before an '@' keeps its case.
    size_t hostEnd = hostStart + std::strlen(buffer_.c_str() + hostStart);
    // The search ends at the host's NUL; e.g. "User@Host" becomes "User@host".
    size_t at = findIn(buffer_, hostStart, '@');
    for (size_t i = at == std::string::npos ? hostStart : at + 1; i < hostEnd; ++i) buffer_[i] = lower(buffer_[i]);
}

// Removes "." and ".." segments. A ".." never climbs above the host; a trailing "." or
// ".." leaves the path ending with '/'.
void Url::normalizePath() {
    // Segments are kept as pointers into the buffer and joined into a separate string, since
    // writing back while reading would overwrite segments not yet read.
    char* begin = buffer_.data() + path_;
    size_t length = std::strlen(begin);
    if (length == 0) return;

    std::vector<std::pair<const char*, size_t>> kept;
    bool trailingSlash = false;
    const char* p = begin;
    const char* end = begin + length;
    while (true) {
        const char* slash = static_cast<const char*>(std::memchr(p, '/', static_cast<size_t>(end - p)));
        const char* segEnd = slash ? slash : end;
        size_t n = static_cast<size_t>(segEnd - p);
        bool last = slash == nullptr;
        // A "." is dropped; a ".." drops the last kept segment when there is one. Example:
        // "a/./b/../c" gives "a/c", and "a/b/.." gives "a/".
        if (n == 1 && p[0] == '.') {
            trailingSlash = last;
        } else if (n == 2 && p[0] == '.' && p[1] == '.') {
            if (!kept.empty()) kept.pop_back();
            trailingSlash = last;
        } else {
            // Other segments, empty ones included, are kept, so "a//b" stays "a//b".
            kept.emplace_back(p, n);
            trailingSlash = false;
        }
        if (last) break;
        p = slash + 1;
    }

    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i) out.push_back('/');
        out.append(kept[i].first, kept[i].second);
    }
    // When no segment is left, as for "..", the path becomes empty rather than "/".
    if (trailingSlash && !kept.empty()) out.push_back('/');
    // The result is never longer than the original: write it back in place.
    std::memcpy(begin, out.data(), out.size());
    begin[out.size()] = '\0';
}

std::string Url::toString() const {
    std::string out;
    if (const char* s = scheme()) {
        out += s;
        out += "://";
    }
    if (const char* h = host()) out += h;
    out += '/';
    if (const char* p = path(); p && *p) out += p;
    if (const char* q = query()) {
        out += '?';
        out += q;
    }
    return out;
}

// Example: path "a/b/c" becomes "a/b/"; path "c" is removed, so toString then ends at the host's
// '/'.
void Url::removeLastPathComponent() {
    if (path_ == kNone) return;
    char* p = buffer_.data() + path_;
    char* slash = std::strrchr(p, '/');
    if (slash)
        slash[1] = '\0';
    else
        path_ = kNone;
}

void Url::resolve(const char* baseText, const char* relativeText) {
    // Blanks are skipped here so the first-character tests below see the reference's real start.
    const char* relative = skipBlanks(relativeText ? relativeText : "");
    assign(relative);
    // A reference with its own valid scheme is already absolute and is kept as parsed.
    if (isValid()) return;

    Url base(baseText ? baseText : "");
    if (!base.isValid()) {
        *this = std::move(base);
        return;
    }
    std::string joined;
    if (relative[0] == '/' && relative[1] == '/') {
        joined = std::string(base.scheme()) + ":" + relative;
    } else if (relative[0] == '/') {
        base.path_ = base.query_ = base.fragment_ = kNone;
        joined = base.toString() + (relative + 1);
    } else if (relative[0] == '\0' || relative[0] == '#') {
        // The base document itself (its fragment is never printed).
        joined = base.toString();
    } else if (relative[0] == '?') {
        // The base document with another query: its page name stays.
        base.query_ = base.fragment_ = kNone;
        joined = base.toString() + relative;
    } else {
        base.query_ = base.fragment_ = kNone;
        base.removeLastPathComponent();
        joined = base.toString() + relative;
    }
    // Parsing the joined text again also removes its "." and ".." segments.
    assign(joined.c_str());
}

bool isHttpsOrLoopback(const std::string& text) {
    Url url(text);
    if (!url.isValid() || !url.scheme()) return false;
    std::string scheme = url.scheme();
    if (scheme == "https") return true;
    if (scheme != "http" || !url.host()) return false;
    // The host part holds user information and the port too.
    std::string host = url.host();
    size_t at = host.rfind('@');
    if (at != std::string::npos) host.erase(0, at + 1);
    // "[::1]:8080" keeps "[::1]" and "localhost:3000" keeps "localhost"; a '[' without ']' leaves
    // an empty host.
    if (!host.empty() && host[0] == '[') host = host.substr(0, host.find(']') + 1);
    else host = host.substr(0, host.find(':'));
    if (host == "localhost" || host == "[::1]") return true;
    unsigned a = 0, b = 0, c = 0, d = 0;
    char extra = 0;
    return std::sscanf(host.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &extra) == 4 && a == 127 && b < 256 &&
           c < 256 && d < 256;
}

}  // namespace nimbo
