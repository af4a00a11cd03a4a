#pragma once
// A stand-in's answer of ten bytes, "0123456789", with a validator, as servers answer a
// range: a Range gets 206 with the first five bytes whatever validators come with it, unless
// the server answers met validators first (304). A request without a Range whose validator is
// met gets 304. Every answer must be checked again (no-cache).
#include <string>

#include "tools/devserver/DevServer.h"

namespace testsupport {

inline devserver::Handler tenBytesWithRanges(const std::string& etag, bool notModifiedFirst) {
    return [etag, notModifiedFirst](const devserver::Request& request, devserver::Response& response) {
        response.setHeader("ETag", etag);
        response.setHeader("Cache-Control", "no-cache");
        const bool met = request.header("If-None-Match") == etag;
        if (met && (notModifiedFirst || !request.hasHeader("Range"))) {
            response.status = 304;
        } else if (request.hasHeader("Range")) {
            response.status = 206;
            response.setHeader("Content-Range", "bytes 0-4/10");
            response.body = "01234";
        } else {
            response.body = "0123456789";
        }
    };
}

}  // namespace testsupport
