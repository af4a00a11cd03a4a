#pragma once
// Resolution of resource URLs to local copies: the preload folder, the loaded zip
// packages, the app bundle's game folder and the HTTP disk cache, in that order. A file of
// the folder, a package or the bundle is found by the path as written and, as a server reads
// it, with its %XX escapes decoded. The answer for a URL is remembered for the life of the
// runtime. Main thread only.
#include <string>
#include <unordered_map>

namespace nimbo {

struct ResolvedResource {
    // Where the content is.
    enum Kind { None = 0, Cache = 2, Preload = 3, Package = 4, Bundle = 5 };
    std::string url;
    // None: the cache file where a download goes; Cache and Preload: an absolute file;
    // Package: the entry name; Bundle: "game/" + the relative path.
    std::string path;
    int kind = None;
};

class ResourceCache {
public:
    explicit ResourceCache(int runtimeMode);

    // An absolute folder; anything else is ignored.
    void setPreloadPath(const char* path);
    // The entry URL: references resolve against it (as a page's do); its directory is the
    // base of local copies' and package paths.
    void setBaseUrl(const char* entryUrl);
    // Forgets the base URL and preload folder and unloads every package; answers already
    // given stay remembered.
    void reset();

    // The URL resolved against the base, read as the web reads an address (no blanks or
    // controls around it, no tabs or line breaks in it); empty when the result has no scheme.
    std::string join(const std::string& url) const;
    bool resolve(const std::string& url, ResolvedResource* out, std::string* redirect = nullptr);
    bool resolveUrl(const std::string& url, ResolvedResource* out);
    // As resolve, but a copy in the HTTP disk cache is checked against its caching headers
    // now: one that may not be used without the server any more gives None (with its cache
    // path, so the request stores its answer there). The remembered answer stays.
    bool resolveFresh(const std::string& url, ResolvedResource* out);
    // A remembered kind None becomes Cache (after a download was stored).
    void markCached(const std::string& url);
    // A download of the URL stored its body at `path` (its fallback place when its usual
    // place could not hold it): a remembered answer of the disk cache takes that path.
    void storedAt(const std::string& url, const std::string& path);

    // Whether the cached body at the absolute path may be used without the network; a
    // stored 301 gives its Location through `location`.
    bool isCacheValid(const std::string& bodyPath, std::string* location = nullptr) const;
    // The charset of the cached copy's Content-Type, or empty.
    std::string getCachedCharset(const std::string& url);
    // The cached copy's headers as a JSON object text, "{}" when there are none.
    std::string getCachedHeadersJson(const std::string& url);

    const std::string& baseUrl() const { return baseUrl_; }
    const std::string& preloadPath() const { return preloadPath_; }
    const std::string& basePrefix() const { return basePrefix_; }
    int mode() const { return mode_; }

private:
    ResolvedResource lookup(const std::string& url, std::string* redirect) const;
    std::string relativePath(const std::string& withoutQuery) const;
    // The disk cache's file for a cache name: its usual place below the work directory, or
    // its fallback place where the copy is there or the name cannot be a path. `present`
    // tells whether a copy is at the place answered (each place is looked at once).
    static std::string cachePathOf(const std::string& name, bool& present);

    std::string baseUrl_;
    std::string pageUrl_;  // the entry page without its fragment: what references resolve against
    std::unordered_map<std::string, ResolvedResource> memo_;
    std::string preloadPath_;
    std::string basePrefix_;
    int mode_;
};

// {"url":…,"path":…,"code":…}: the result and error text of requests and downloads.
std::string formatNetworkResultJson(const std::string& url, const std::string& path, long code);

}  // namespace nimbo
