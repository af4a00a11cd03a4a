// Fuzzes the HTTP cache's response headers: the side-file text a server's reply was stored
// as, its lines one by one as a transfer delivers them, and everything the cache reads from
// them (status, dates, Cache-Control, charset), merged and written back as text and JSON.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/core/foundation/Log.h"
#include "runtime/services/net/HttpResponseHeader.h"

using namespace nimbo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        Log::setSystemLogSink([](int, std::string_view, std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    HttpResponseHeader parsed;
    parsed.parse(text);

    HttpResponseHeader lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.addLine(text.data() + start, end - start);
        start = end + 1;
    }

    for (const HttpResponseHeader* h : {&parsed, &lines}) {
        std::int64_t seconds = 0;
        h->responseCode();
        h->date(seconds);
        h->expires(seconds);
        h->lastModified(seconds);
        h->responseTime(seconds);
        h->saveTime(seconds);
        CacheControl control;
        h->cacheControl(control);
        h->contentTypeCharset();
        h->location();
    }
    parsed.merge(lines);
    parsed.set("Nimbo-Save-Time", "1");
    parsed.remove("Date");
    HttpResponseHeader again;
    again.parse(parsed.toText());
    (void)again.toJson();
    std::int64_t seconds = 0;
    parseHttpDate(text, seconds);
    return 0;
}
