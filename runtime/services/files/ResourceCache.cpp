#include "runtime/services/files/ResourceCache.h"

#include <sys/stat.h>

#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/PercentEncoding.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "runtime/core/foundation/PlatformFiles.h"
#include "runtime/core/foundation/Url.h"
#include "runtime/services/files/CacheName.h"
#include "runtime/services/files/FilePath.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/net/HttpResponseHeader.h"

namespace nimbo {

ResourceCache::ResourceCache(int runtimeMode) : mode_(runtimeMode) {}

void ResourceCache::setPreloadPath(const char* path) {
    if (!path || !PlatformFiles::isAbsolutePathC(path)) return;
    preloadPath_ = path;
    if (preloadPath_.back() != '/') preloadPath_ += '/';
}

void ResourceCache::setBaseUrl(const char* entryUrl) {
    if (!entryUrl) return;
    // The entry's folder: its query and fragment (a channel, a version, a token) name no
    // folder, and local copies are found by their paths below it.
    Url url(entryUrl);
    // References resolve against the page itself: "?x" and "" name the entry page.
    pageUrl_ = url.isValid() ? url.toString() : std::string();
    url.removeLastPathComponent();
    url.removeQueryAndFragment();
    baseUrl_ = url.toString();
    std::string full = toCacheName(Url(baseUrl_)).full;
    size_t slash = full.rfind('/');
    basePrefix_ = slash == std::string::npos ? "" : full.substr(0, slash + 1);
}

void ResourceCache::reset() {
    baseUrl_.clear();
    pageUrl_.clear();
    preloadPath_.clear();
    FileUtils::shared().removeAllPackages();
}

namespace {

// The address as the web reads it: without the spaces and controls around it, and without
// the tabs and line breaks inside it (a name read from a list with CRLF line ends).
std::string webAddress(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
    std::string out;
    out.reserve(end - begin);
    for (size_t i = begin; i < end; ++i)
        if (text[i] != '\t' && text[i] != '\n' && text[i] != '\r') out += text[i];
    return out;
}

}  // namespace

std::string ResourceCache::join(const std::string& url) const {
    Url joined((pageUrl_.empty() ? baseUrl_ : pageUrl_).c_str(), webAddress(url).c_str());
    if (!joined.isValid()) return "";
    return joined.toString();
}

bool ResourceCache::resolve(const std::string& url, ResolvedResource* out, std::string* redirect) {
    if (!out || url.empty()) return false;
    auto it = memo_.find(url);
    if (it == memo_.end()) {
        ResolvedResource r = lookup(url, redirect);
        r.url = url;
        it = memo_.emplace(url, std::move(r)).first;
    }
    *out = it->second;
    return true;
}

bool ResourceCache::resolveUrl(const std::string& url, ResolvedResource* out) {
    if (!out) return false;
    return resolve(join(url), out);
}

bool ResourceCache::resolveFresh(const std::string& url, ResolvedResource* out) {
    if (!resolve(url, out)) return false;
    if (out->kind == ResolvedResource::Cache && !isCacheValid(out->path)) out->kind = ResolvedResource::None;
    return true;
}

void ResourceCache::markCached(const std::string& url) {
    auto it = memo_.find(url);
    if (it != memo_.end() && it->second.kind == ResolvedResource::None) it->second.kind = ResolvedResource::Cache;
}

void ResourceCache::storedAt(const std::string& url, const std::string& path) {
    auto it = memo_.find(url);
    if (it == memo_.end() || path.empty()) return;
    if (it->second.kind == ResolvedResource::None || it->second.kind == ResolvedResource::Cache) it->second.path = path;
}

std::string ResourceCache::relativePath(const std::string& withoutQuery) const {
    if (!basePrefix_.empty()) {
        if (withoutQuery.compare(0, basePrefix_.size(), basePrefix_) == 0) return withoutQuery.substr(basePrefix_.size());
        return withoutQuery;
    }
    size_t slash = withoutQuery.rfind('/');
    return slash == std::string::npos ? "" : withoutQuery.substr(slash + 1);
}

namespace {

// The relative path with its %XX escapes decoded, as a server reads the address ("a%20b.png"
// names the file "a b.png"); empty when it has none, or when the decoded path would hold a
// NUL or leave its folder.
std::string decodedRelativePath(const std::string& rel) {
    if (rel.find('%') == std::string::npos) return {};
    std::string decoded = foundation::percentDecode(rel);
    if (decoded == rel || decoded.find('\0') != std::string::npos || leavesFolder(decoded)) return {};
    return decoded;
}

}  // namespace

ResolvedResource ResourceCache::lookup(const std::string& url, std::string* redirect) const {
    ResolvedResource result;
    CacheName names = toCacheName(Url(url));
    std::string rel = relativePath(names.withoutQuery);
    bool relAbsolute = PlatformFiles::isAbsolutePath(rel);
    // The local files' names, as written and with their escapes decoded.
    std::vector<std::string> localNames{rel};
    if (std::string decoded = decodedRelativePath(rel); !decoded.empty()) localNames.push_back(decoded);
    if (mode_ == 0 && !preloadPath_.empty()) {
        std::vector<std::string> candidates{preloadPath_ + names.withoutQuery};
        if (!relAbsolute)
            for (const std::string& name : localNames) candidates.push_back(preloadPath_ + name);
        for (const std::string& candidate : candidates) {
            if (PlatformFiles::isFile(candidate)) {
                result.kind = ResolvedResource::Preload;
                result.path = candidate;
                return result;
            }
        }
    }
    for (const std::string& name : relAbsolute ? std::vector<std::string>() : localNames) {
        if (FileUtils::shared().packages().contains(name)) {
            result.kind = ResolvedResource::Package;
            result.path = name;
            return result;
        }
    }
    for (const std::string& name : mode_ == 0 ? localNames : std::vector<std::string>()) {
        if (PlatformFiles::bundleFileExists("game/" + name)) {
            result.kind = ResolvedResource::Bundle;
            result.path = "game/" + name;
            return result;
        }
    }
    bool present = false;
    result.path = cachePathOf(names.full, present);
    if (present) result.kind = isCacheValid(result.path, redirect) ? ResolvedResource::Cache : ResolvedResource::None;
    return result;
}

std::string ResourceCache::cachePathOf(const std::string& name, bool& present) {
    const std::string& work = FileUtils::shared().getWorkDirectory();
    // A copy stays at its usual place while it is there; one that could not be stored there
    // (the place taken by a folder or file of another address's, or a name too long) is at
    // its fallback place, where the next download of it goes too.
    bool fits = cacheNameFits(name, work.size());
    if (fits) {
        std::string path = work + name;
        present = PlatformFiles::isFile(path);
        if (present) return path;
    }
    std::string fallback = work + fallbackCacheName(name);
    present = PlatformFiles::isFile(fallback);
    return present || !fits ? fallback : work + name;
}

bool ResourceCache::isCacheValid(const std::string& bodyPath, std::string* location) const {
    if (mode_ == 1) return false;
    if (baseUrl_.empty()) return false;
    if (location) location->clear();
    if (bodyPath.empty()) return false;
    HttpResponseHeader headers = readCacheHeaders(bodyPath);
    if (headers.empty()) return false;
    if (headers.responseCode() == 301) {
        if (location) *location = headers.location();
        return true;
    }
    std::int64_t saved = 0;
    if (!headers.saveTime(saved) || saved <= 0) {
        struct stat st;
        saved = ::stat(bodyPath.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_mtime) : 0;
    }
    auto now = static_cast<std::int64_t>(foundation::Clock::current().wallTime());
    bool hasETag = headers.find("etag") != nullptr;

    CacheControl control;
    bool hasControl = headers.cacheControl(control);
    if (control.flags & (CacheControl::NoCache | CacheControl::NoStore | CacheControl::PragmaNoCache)) return false;
    if (control.flags & CacheControl::MaxAge) return saved + static_cast<std::int64_t>(control.maxAge) >= now;

    std::int64_t date = 0;
    if (!headers.date(date)) {
        date = 0;
        headers.responseTime(date);
    }
    // A copy is fresh until its Expires time comes; after that it is asked for again
    // (conditionally, with its validators).
    std::int64_t expires = 0;
    if (headers.expires(expires)) return now < expires;
    if (headers.responseCode() != 200 || (control.flags & CacheControl::MustRevalidate)) return hasETag;
    std::int64_t lastModified = 0;
    if (!headers.lastModified(lastModified)) return hasControl ? hasETag : false;
    std::int64_t delta = date - lastModified;
    if (delta < 0) return hasETag;
    if (saved + delta / 10 < now) return false;
    return hasETag;
}

std::string ResourceCache::getCachedCharset(const std::string& url) {
    ResolvedResource r;
    if (!resolveUrl(url, &r) || r.path.empty() || r.path[0] != '/' || !PlatformFiles::isFile(r.path)) return "";
    return readCacheHeaders(r.path).contentTypeCharset();
}

std::string ResourceCache::getCachedHeadersJson(const std::string& url) {
    ResolvedResource r;
    if (!resolveUrl(url, &r) || r.path.empty() || r.path[0] != '/' || !PlatformFiles::isFile(r.path)) return "{}";
    HttpResponseHeader headers = readCacheHeaders(r.path);
    if (headers.empty()) return "{}";
    return headers.toJson();
}

std::string formatNetworkResultJson(const std::string& url, const std::string& path, long code) {
    // Written with a JSON writer so that a quote or backslash in a URL or path still
    // gives valid JSON; ordinary values come out exactly as spliced text would.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("url");
    writer.String(url.c_str(), static_cast<rapidjson::SizeType>(url.size()));
    writer.Key("path");
    writer.String(path.c_str(), static_cast<rapidjson::SizeType>(path.size()));
    writer.Key("code");
    writer.Int64(code);
    writer.EndObject();
    return buffer.GetString();
}

}  // namespace nimbo
