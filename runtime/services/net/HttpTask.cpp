#include "runtime/services/net/HttpTask.h"

#include <strings.h>

#include <map>

#include "platform/foundation/Clock.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/net/URLRequest.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/PathUtils.h"
#include "runtime/core/foundation/PlatformFiles.h"
#include "runtime/core/foundation/Url.h"
#include "runtime/services/files/CacheName.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/files/HandleTable.h"
#include "runtime/services/net/HttpRequest_oc_impl.h"
#include "runtime/services/net/IUrlTaskCallback.h"
#include "runtime/services/net/MultipartForm.h"
#include "runtime/services/net/RequestInfo.h"

namespace nimbo {

namespace {

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Whether a redirect turns the request into a GET without its body, as browsers do: 301 and
// 302 a POST, 303 any method but GET and HEAD. 307 and 308 repeat the request as it was.
bool redirectsAsGet(int status, const RequestInfo& info) {
    bool getOrHead = info.method == RequestInfo::Get || info.method == RequestInfo::Download ||
                     info.method == RequestInfo::GetNoCache || info.method == RequestInfo::Head;
    if (status == 303) return !getOrHead;
    return (status == 301 || status == 302) && (info.method == RequestInfo::Post || info.method == RequestInfo::Upload);
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Whether the path names a file below the work directory, without a ".." step out of it.
bool isInsideWorkDirectory(const std::string& path) {
    const std::string& work = FileUtils::shared().getWorkDirectory();
    if (work.size() < 2 || path.size() <= work.size() || path.compare(0, work.size(), work) != 0) return false;
    std::string rest = "/";
    rest.append(path, work.size(), std::string::npos);
    rest += '/';
    return rest.find("/../") == std::string::npos && rest.find("/./") == std::string::npos;
}

// Whether the request carries a Range header of its caller's.
bool asksRange(const RequestInfo& info) {
    for (const std::string& line : info.headers) {
        std::string name = line.substr(0, line.find(':'));
        name.erase(name.find_last_not_of(" \t") + 1);
        if (strcasecmp(name.c_str(), "Range") == 0) return true;
    }
    return false;
}

}  // namespace

HandleTable& requestHandleTable() {
    static HandleTable table;
    return table;
}

std::string escapeUrlIllegalBytes(const std::string& url) {
    return foundation::percentEncodeKeeping(url, [](unsigned char c) {
        switch (c) {
        case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}':
            return false;
        default:
            return c > 0x20 && c < 0x7F;
        }
    });
}

HttpTask::HttpTask(RequestInfo* requestInfo, IUrlTaskCallback* taskCallback)
    : info(requestInfo), callback(taskCallback) {
    id = static_cast<int>(requestHandleTable().add(this));
    if (info && !info->savePath.empty()) path = info->savePath;
}

HttpTask::~HttpTask() {
    requestHandleTable().remove(id);
    if (platform) platform->clean();
    platform.reset();
    closeFile();
    // A transfer that never completed (the runtime stopped under it) leaves no part behind.
    if (tempPending_) PlatformFiles::removeFile(tempPath);
    delete info;
    delete callback;
}

void HttpTask::prepare(const std::string& bodyPath) {
    if (!info || !info->savePath.empty()) return;
    path = bodyPath;
    cachePath = bodyPath;
    // The validators of an earlier URL of a redirect chain do not apply to this one.
    for (const std::string& line : conditionalHeaders_) {
        for (auto it = info->headers.begin(); it != info->headers.end(); ++it) {
            if (*it == line) {
                info->headers.erase(it);
                break;
            }
        }
    }
    conditionalHeaders_.clear();
    // A range the caller asks is not what the copy answers: the copy's validators would
    // have a 304 stand for the whole copy where the server answers the part.
    if (asksRange(*info)) return;
    auto [lastModified, etag] = readCacheValidators(path);
    if (!lastModified.empty()) conditionalHeaders_.push_back("If-Modified-Since: " + lastModified);
    if (!etag.empty()) conditionalHeaders_.push_back("If-None-Match: " + etag);
    info->headers.insert(info->headers.end(), conditionalHeaders_.begin(), conditionalHeaders_.end());
}

bool HttpTask::open(std::shared_ptr<HttpRequest_oc_impl> platformObject) {
    platform = std::move(platformObject);
    if (startedAt == std::chrono::steady_clock::time_point{}) startedAt = std::chrono::steady_clock::now();
    status = 0;
    loaded = 0;
    total = 0;
    headerReported = false;
    headers = HttpResponseHeader();
    body.clear();
    closeFile();
    if (info && info->method == RequestInfo::Other &&
        (!RequestInfo::isValidVerb(info->verb) || RequestInfo::isForbiddenVerb(info->verb))) {
        // Text that is no method never reaches a request line, nor goes out as another
        // method; a method that browsers refuse to send is refused too.
        Log::print(Log::Error, "HttpTask: invalid request method: %s", info->verb.c_str());
        return false;
    }
    if (info && info->method == RequestInfo::Upload) return readUpload();
    if (!info || !info->writesFile()) return true;
    if (!isInsideWorkDirectory(path)) {
        // A body is only ever written into the game's own folder.
        Log::print(Log::Error, "Could not create file: %s", path.c_str());
        return false;
    }
    writeFailed_ = false;
    if (openTempFile()) return true;
    // A cached body whose place is taken by another address's file (".../a" for
    // ".../a/b.txt") or whose name is too long goes to its fallback place.
    std::string fallback = info->savePath.empty() ? fallbackCachePath(FileUtils::shared().getWorkDirectory(), path)
                                                  : std::string();
    if (!fallback.empty()) {
        Log::print(Log::Info, "Could not create file: %s; the copy goes to %s", tempPath.c_str(), fallback.c_str());
        path = cachePath = fallback;
        if (openTempFile()) return true;
    }
    Log::print(Log::Error, "Could not create file: %s", tempPath.c_str());
    return false;
}

bool HttpTask::openTempFile() {
    tempPath = tempPathFor(path, id);
    std::string dir = directoryOf(tempPath);
    if (!dir.empty()) FileUtils::shared().createDirectory(dir);
    // The file is made now, so a place that cannot hold it fails the request before it is
    // sent, but it is held open only while a body arrives: requests waiting for a
    // connection (hundreds a page may start at once) hold no file each.
    std::FILE* made = path.empty() ? nullptr : std::fopen(tempPath.c_str(), "wb");
    if (!made) return false;
    std::fclose(made);
    tempPending_ = true;
    return true;
}

bool HttpTask::writeToTempFile(const char* bytes, std::size_t size) {
    if (!file && !writeFailed_) {
        file = std::fopen(tempPath.c_str(), "wb");
        if (!file) {
            Log::print(Log::Error, "Could not write file: %s", tempPath.c_str());
            writeFailed_ = true;
        }
    }
    if (!file) return false;
    return std::fwrite(bytes, 1, size, file) == size;
}

bool HttpTask::readUpload() {
    if (!uploadContentType.empty()) return true;  // already read (a redirected start)
    const std::string& source = info->savePath;
    if (source.empty() || !PlatformFiles::isFile(source)) {
        Log::print(Log::Error, "Could not read file: %s", source.c_str());
        return false;
    }
    ByteBuffer bytes = PlatformFiles::readFile(source);
    static const std::map<std::string, std::string> none;
    MultipartForm form = buildMultipartForm(info->formData ? *info->formData : none, info->uploadName,
                                            fileNameOf(source), bytes.view());
    uploadBody = std::move(form.body);
    uploadContentType = std::move(form.contentType);
    return true;
}

void HttpTask::onResponse(int newStatus, bool continuesRange) {
    // A resumed range continues the file and keeps the first status and headers.
    if (continuesRange) return;
    status = newStatus;
    headers = HttpResponseHeader();
    if (!info || !info->writesFile()) {
        body.clear();
        return;
    }
    // A new response replaces the body written so far: the file starts again empty.
    if (file && loaded > 0) {
        std::fclose(file);
        file = std::fopen(tempPath.c_str(), "wb");
        writeFailed_ = !file;
    }
    loaded = 0;
}

void HttpTask::reportHeader(bool notModifiedAsOk) {
    headerReported = true;
    long reported = status;
    // A 304 to the cache's own validators: the cached copy answers, and the caller sees the
    // stored response the 304 confirmed, with its type, length and dates, not the 304's few
    // headers. A 304 to a condition the caller asked itself is the caller's answer as it
    // came.
    if (notModifiedAsOk && status == 304 && !conditionalHeaders_.empty()) {
        reported = 200;
        if (info && info->savePath.empty() && !path.empty())
            headers = revalidatedHeaders(readCacheHeaders(path), headers);
    }
    callback->onHeader(headers.toJson(), reported);
    if (platform) total = platform->getTotalLength();
}

void HttpTask::onData(const char* bytes, std::size_t size) {
    if (!headerReported && callback && !isRedirect(status)) reportHeader(false);
    if (info && info->writesFile()) {
        if (writeFailed_) return;
        // A short write (a full disk) spoils the whole body.
        if (!writeToTempFile(bytes, size)) {
            writeFailed_ = true;
            return;
        }
        loaded += static_cast<std::int64_t>(size);
        if (total > 0 && callback && !isRedirect(status)) callback->onProgress(loaded, total);
        return;
    }
    body.append(bytes, size);
    loaded = static_cast<std::int64_t>(body.size());
    if (total > 0 && callback && !isRedirect(status)) callback->onProgress(loaded, total);
}

void HttpTask::closeFile() {
    if (file) std::fclose(file);
    file = nullptr;
}

bool HttpTask::finishFile() {
    // An empty body left the file as it was made: empty.
    bool ok = tempPending_ && !writeFailed_;
    if (file) {
        if (std::fflush(file) != 0 || std::ferror(file)) ok = false;
        if (std::fclose(file) != 0) ok = false;
        file = nullptr;
    }
    return ok;
}

bool HttpTask::moveTempFileTo(const std::string& target) {
    // rename() replaces the old file in one step; it fails on a folder in the way, and
    // then the old target stays as it was.
    if (PlatformFiles::renameFile(tempPath, target)) {
        path = target;
        return true;
    }
    // A cached body whose place a folder of another address's took (".../g" beside
    // ".../g/x.txt", ".../h" beside ".../h/") goes to its fallback place.
    std::string fallback = info && info->savePath.empty()
                               ? fallbackCachePath(FileUtils::shared().getWorkDirectory(), cachePath)
                               : std::string();
    if (!fallback.empty()) {
        std::string moved = target == cachePath ? fallback : apartBodyPathFor(fallback);
        FileUtils::shared().createDirectory(directoryOf(moved));
        if (PlatformFiles::renameFile(tempPath, moved)) {
            Log::print(Log::Info, "Could not save file: %s; the copy went to %s", target.c_str(), moved.c_str());
            cachePath = fallback;
            path = moved;
            return true;
        }
    }
    Log::print(Log::Error, "Could not save file: %s", target.c_str());
    PlatformFiles::removeFile(tempPath);
    return false;
}

std::string HttpTask::rangeValidator() const {
    // Only a strong entity tag or a date can tell that the resource is still the same.
    std::string etag = headers.get("ETag");
    if (!etag.empty() && etag.rfind("W/", 0) != 0) return etag;
    return headers.get("Last-Modified");
}

void HttpTask::onComplete(int error) {
    if (!headerReported && callback && status != 0 && !isRedirect(status)) reportHeader(true);
    bool toFile = info && info->writesFile();
    bool fileWritten = toFile ? finishFile() : true;
    closeFile();
    FileUtils& files = FileUtils::shared();
    int outcome = error;
    if (error == 0 && info) {
        if (isRedirect(status)) {
            std::string location = headers.location();
            if (location.empty() || ++redirects > kMaxRedirects) {
                // A redirect without a target or one too many ends the request as a network
                // error: no response (status 0).
                outcome = IUrlTaskCallback::Error;
                status = 0;
                if (toFile) files.removeFile(tempPath);
            } else {
                Url target(info->url.c_str(), location.c_str());
                const std::string from = info->url;
                info->url = target.isValid() ? target.toString() : location;
                if (toFile) files.removeFile(tempPath);
                if (info->secureUrlsOnly && !isHttpsOrLoopback(info->url)) {
                    Log::print(Log::Error, "HttpTask: redirect of code to an insecure URL refused: %s",
                               info->url.c_str());
                    outcome = IUrlTaskCallback::Error;
                    status = 0;
                } else {
                    // The caller's credentials stay with their origin.
                    if (!net::sameOrigin(from, info->url)) info->dropCredentialHeaders();
                    if (redirectsAsGet(status, *info)) info->redirectAsGet();
                    if (status == 301) headers.set("Nimbo-Response-Code", "301");
                    outcome = IUrlTaskCallback::Redirect;
                }
            }
        } else if (status == 304) {
            outcome = IUrlTaskCallback::Success;
            if (toFile) files.removeFile(tempPath);
        } else {
            outcome = IUrlTaskCallback::Success;
            if (toFile) {
                // An error page or a part never replaces the cached copy: it is delivered
                // from a file of its own.
                std::string target = !isResourceCopy(status) && info->savePath.empty() ? apartBodyPathFor(path) : path;
                // A body that was not written whole, or cannot take the target's place, is
                // a failed transfer: the old target stays and no temporary file is left.
                if (!fileWritten) {
                    Log::print(Log::Error, "Could not write file: %s", tempPath.c_str());
                    files.removeFile(tempPath);
                    path = target;
                    outcome = IUrlTaskCallback::Error;
                } else if (!moveTempFileTo(target)) {
                    path = target;
                    outcome = IUrlTaskCallback::Error;
                }
            }
        }
        if (outcome != IUrlTaskCallback::Error) {
            std::string now = std::to_string(static_cast<long long>(foundation::Clock::current().wallTime()));
            headers.set("Nimbo-Response-Time", now);
            headers.set("Nimbo-Save-Time", now);
            // Error pages and parts of cached requests are not stored; in-memory requests
            // have no file.
            if (info->savePath.empty() && callback && !path.empty() && !(toFile && !isResourceCopy(status)))
                callback->saveCache(path, headers, status);
        }
    } else if (error != 0 && toFile) {
        files.removeFile(tempPath);
    }
    // The temporary file has taken its target's place or is gone.
    if (toFile) tempPending_ = false;
    // A transfer that failed or timed out (a body cut short among them) gave no response,
    // whatever status line came before it: its failure carries status 0.
    if (outcome == IUrlTaskCallback::Error || outcome == IUrlTaskCallback::Timeout) status = 0;
    if (callback) {
        result = outcome;
        callback->onComplete(outcome, this);
    }
}

}  // namespace nimbo
