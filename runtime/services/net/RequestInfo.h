#pragma once
// RequestInfo: one HTTP request of the runtime as its caller describes it. Created by the
// caller and owned by the transfer from the moment it is handed to Network.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/foundation/ByteBuffer.h"

namespace nimbo {

struct RequestInfo {
    // What the request does.
    enum Method {
        Get = 0,         // GET that a valid local copy may answer; the body goes to a file
        Download = 1,    // download to a file (file system)
        GetNoCache = 2,  // GET that always uses the network; the body stays in memory
        Head = 3,
        Post = 4,
        Upload = 5,      // upload (file system)
        Put = 6,
        Other = 7,       // any other verb, named by `verb`
    };

    std::string url;
    int method = Get;
    // The verb of an Other request (upper case, a valid HTTP token); empty for the others.
    std::string verb;
    // A Get whose copy in the HTTP disk cache is checked against its caching headers at
    // every request (the page's XMLHttpRequest), instead of being trusted for the rest of
    // the run once stored.
    bool checkCacheFreshness = false;
    // Request header lines: name, ": ", value.
    std::vector<std::string> headers;
    ByteBuffer body;
    // The caller wants an in-memory answer as bytes rather than text.
    bool bytesWanted = false;
    // Milliseconds; 0 means the Network default.
    std::uint64_t timeout = 0;
    // Explicit target file; empty: the HTTP disk cache.
    std::string savePath;
    std::string uploadName;
    std::unique_ptr<std::map<std::string, std::string>> formData;

    // Code: every URL of the request, its redirects' included, is https (or plain http to
    // this machine); a redirect elsewhere fails the request.
    bool secureUrlsOnly = false;

    // Whether the body goes to a file (the cache or savePath) rather than into memory.
    bool writesFile() const { return method == Get || method == Download; }

    // Appends one header line per member of a JSON object whose value is a string; other
    // texts and members add nothing.
    void addHeadersFromJson(const std::string& json);
    // Drops the header lines that carry the caller's credentials (Authorization, Cookie,
    // ...): a request redirected to another origin goes on without them.
    void dropCredentialHeaders();
    // Turns the request into a GET answered in memory, without its body and the header
    // lines that describe a body (Content-Type, Content-Encoding, Content-Language,
    // Content-Location): where a redirect tells the client to fetch its target.
    void redirectAsGet();

    // Whether the text is an HTTP method token (letters, digits and !#$%&'*+-.^_`|~).
    static bool isValidVerb(const std::string& text);
    // Whether the method is one that browsers never let a page send (CONNECT, TRACE and
    // TRACK, in any case): tunnels and echoes of the request's own headers.
    static bool isForbiddenVerb(const std::string& text);
};

}  // namespace nimbo
