#pragma once
// A URL request and the HTTP response that answers it.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace net {

// Header fields with case-insensitive names. A field given twice keeps one entry whose
// values are joined with ", ", as the phone platform reports repeated headers. Names are
// found through an index, so a reply of thousands of header lines reads in linear time.
class HTTPHeaderFields {
public:
    // Replaces the field. Names or values holding CR or LF are refused (false).
    bool set(const std::string& name, const std::string& value);
    // Adds a value to the field (joined with ", " when it exists).
    bool add(const std::string& name, const std::string& value);
    void remove(const std::string& name);
    std::string get(const std::string& name) const;
    bool has(const std::string& name) const;
    bool empty() const { return fields_.empty(); }
    const std::vector<std::pair<std::string, std::string>>& all() const { return fields_; }

private:
    // The place in fields_ of the entry of each name, lower-cased.
    const std::size_t* placeOf(const std::string& name) const;
    std::vector<std::pair<std::string, std::string>> fields_;
    std::unordered_map<std::string, std::size_t> index_;
};

enum class URLRequestCachePolicy {
    UseProtocolCachePolicy = 0,
    ReloadIgnoringLocalCacheData = 1,
    ReturnCacheDataElseLoad = 2,
    ReturnCacheDataDontLoad = 3,
};

struct URLRequest {
    URLRequest() = default;
    explicit URLRequest(std::string u, double timeout = 60.0) : url(std::move(u)), timeoutInterval(timeout) {}

    std::string url;
    std::string httpMethod = "GET";
    HTTPHeaderFields headers;
    std::string httpBody;
    // Seconds the whole request may take, from when it first goes out (redirects and a
    // reply that trickles in included), before it fails with -1001.
    double timeoutInterval = 60.0;
    URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy;

    bool setValue(const std::string& value, const std::string& field) { return headers.set(field, value); }
    std::string valueForHTTPHeaderField(const std::string& field) const { return headers.get(field); }
};

struct HTTPURLResponse {
    std::string url;  // the URL that answered (after redirects)
    int statusCode = 0;
    HTTPHeaderFields headers;
    std::int64_t expectedContentLength = -1;  // -1: unknown
    std::string mimeType;
    std::string textEncodingName;

    std::string valueForHTTPHeaderField(const std::string& field) const { return headers.get(field); }
};

// Whether two absolute URLs lie in one origin: the same scheme, host and port (the
// scheme's own port when none is written). False when either cannot be read.
bool sameOrigin(const std::string& a, const std::string& b);

// Drops the fields that carry the caller's credentials: Authorization,
// Proxy-Authorization, Cookie, and every field whose name holds "token". A request
// redirected to another origin goes on without them.
void dropCredentialHeaders(HTTPHeaderFields& headers);
// Whether a field name is one of those.
bool isCredentialHeader(const std::string& name);

}  // namespace net
