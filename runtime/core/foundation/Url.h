#pragma once
// The engine's parsed URL: one owned copy of the text cut into scheme, host, path, query
// and fragment. It resolves references against a base, removes "." and ".." path
// segments, and prints the form used as the key of the resource and HTTP caches (no
// fragment, always a '/' after the host). No percent-decoding; user information and port
// stay inside the host.
#include <cstddef>
#include <string>

namespace nimbo {

class Url {
public:
    Url() = default;
    explicit Url(const char* text);
    explicit Url(const std::string& text) : Url(text.c_str()) {}
    // The reference resolved against the base.
    Url(const char* base, const char* relative);

    void assign(const char* text);
    void resolve(const char* base, const char* relative);

    // Each part is null when the URL has none. A null scheme means the text is not a
    // valid absolute URL; the other parts then carry no meaning.
    const char* scheme() const { return part(scheme_); }
    const char* host() const { return part(host_); }
    const char* path() const { return part(path_); }
    const char* query() const { return part(query_); }
    const char* fragment() const { return part(fragment_); }
    bool isValid() const { return scheme_ != kNone; }

    // scheme "://" host "/" path ["?" query]; the fragment is never printed.
    std::string toString() const;
    // Cuts the path after its last '/'; a path without '/' goes away.
    void removeLastPathComponent();
    // Drops the query and the fragment.
    void removeQueryAndFragment() { query_ = fragment_ = kNone; }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    const char* part(size_t offset) const { return offset == kNone ? nullptr : buffer_.c_str() + offset; }
    void parse();
    void normalizePath();

    // The text with its separators replaced by NULs; the parts are offsets into it.
    std::string buffer_;
    size_t scheme_ = kNone;
    size_t host_ = kNone;
    size_t path_ = kNone;
    size_t query_ = kNone;
    size_t fragment_ = kNone;
};

// Whether the URL is https, or plain http to this machine (127.0.0.0/8, localhost, ::1):
// the addresses code may come from.
bool isHttpsOrLoopback(const std::string& url);

}  // namespace nimbo
