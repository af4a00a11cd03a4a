#pragma once
// HttpTask: one request of Network from start to completion. It owns the RequestInfo,
// writes the body to "<path>#temp<id>" (methods 0 and 1; removed when the task ends before
// its transfer completed) or to memory, collects the
// response headers, applies the disk cache's status rules at completion and reports
// through its IUrlTaskCallback. Its platform side is one HttpRequest_oc_impl per start.
//
// onResponse, onData and onComplete run on the delegate queue under the platform object's
// mutex; everything else runs on the main thread.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "runtime/services/net/HttpResponseHeader.h"

namespace nimbo {

class HandleTable;
class HttpRequest_oc_impl;
class IUrlTaskCallback;
struct RequestInfo;

// The process-wide table of request ids (main thread only).
HandleTable& requestHandleTable();

class HttpTask {
public:
    // Redirects followed for one request before it fails.
    static constexpr int kMaxRedirects = 20;

    // Takes ownership of both and an id from the request table.
    HttpTask(RequestInfo* info, IUrlTaskCallback* callback);
    ~HttpTask();
    HttpTask(const HttpTask&) = delete;
    HttpTask& operator=(const HttpTask&) = delete;

    // With no savePath: the body goes to bodyPath, and the cached copy's validators become
    // conditional request headers.
    void prepare(const std::string& bodyPath);
    // Keeps the platform object and, for methods 0 and 1, makes the temporary file (opened
    // when the body arrives). False when that file cannot be created (logged).
    bool open(std::shared_ptr<HttpRequest_oc_impl> platformObject);
    // A response; `continuesRange` when it is the 206 that answers the range the runtime
    // asked to resume the transfer, whose body goes on where the first one stopped.
    void onResponse(int newStatus, bool continuesRange);
    void onData(const char* bytes, std::size_t size);
    // Completes with a result code (0 when the transfer itself succeeded). A body written
    // to a file replaces its target only when it was written whole.
    void onComplete(int error);
    // The validator that a resumed range must match (If-Range): the first response's
    // strong ETag, else its Last-Modified; empty when there is none. Delegate queue.
    std::string rangeValidator() const;

    RequestInfo* info = nullptr;
    std::string path;
    // With no savePath: the body's file in the disk cache (`path` but for an error page's
    // file apart), its fallback place once its usual place could not hold it.
    std::string cachePath;
    int status = 0;
    std::string body;
    std::int64_t loaded = 0;
    std::int64_t total = 0;
    bool waiting = false;
    int result = 0;
    int id = 0;
    bool headerReported = false;
    int redirects = 0;
    // When the request's first transfer started: its time-out counts from there, across
    // the redirects it follows.
    std::chrono::steady_clock::time_point startedAt{};
    std::shared_ptr<HttpRequest_oc_impl> platform;
    HttpResponseHeader headers;
    IUrlTaskCallback* callback = nullptr;
    std::string tempPath;
    std::FILE* file = nullptr;
    // An upload's multipart body of the file at savePath, and its Content-Type.
    std::string uploadBody;
    std::string uploadContentType;

private:
    void reportHeader(bool notModifiedAsOk);
    // Builds the upload body from the file; false (logged) when the file cannot be read.
    bool readUpload();
    void closeFile();
    // Flushes and closes the temporary file; false when any write, the flush or the close
    // failed.
    bool finishFile();
    // Makes the temporary file of `path` (and its folder), empty and closed.
    bool openTempFile();
    // Appends to the temporary file, opening it at the first bytes; false when they could
    // not be written.
    bool writeToTempFile(const char* bytes, std::size_t size);
    // Renames the temporary file over the target (a cached body whose place is taken goes
    // to its fallback place) and makes `path` name where it went; on failure removes it
    // (logged).
    bool moveTempFileTo(const std::string& target);
    std::vector<std::string> conditionalHeaders_;
    bool writeFailed_ = false;
    // The temporary file exists and belongs to a transfer not yet completed.
    bool tempPending_ = false;
};

// Escapes the bytes that may not stand in a URL (controls, space, non-ASCII and
// "\"<>\\^`{|}"); existing escapes and delimiters stay as they are.
std::string escapeUrlIllegalBytes(const std::string& url);

// Whether the answer to a request through the HTTP disk cache is the resource, to be kept
// as its copy: an error page (status 400 or more) is not, nor is a part of it (206, the
// answer to a range the caller asked; the rest of a resumed download keeps the first
// status).
inline bool isResourceCopy(long status) { return status < 400 && status != 206; }

// Where the body of an answer to a cached request that is not the resource goes (an error
// page, a part), so that it never replaces a good cached copy.
inline std::string apartBodyPathFor(const std::string& bodyPath) { return bodyPath + "#error"; }

}  // namespace nimbo
