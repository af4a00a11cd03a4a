/*
 * Edits a request's header lines and checks HTTP verbs. A header line's name is the text before
 * its first ':' with trailing spaces and tabs cut off. Both dropCredentialHeaders and
 * redirectAsGet use that name to decide which lines to remove, and they keep the remaining lines
 * in their original order. The verb checks are static and look only at the text they are given.
 */
#include "runtime/services/net/RequestInfo.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/foundation/JsonDocument.h"
#include "platform/net/URLRequest.h"
#include "rapidjson/document.h"

namespace nimbo {

void RequestInfo::addHeadersFromJson(const std::string& json) {
    if (json.empty()) return;
    rapidjson::Document document;
    // Text that fails to parse, and JSON that is not an object, adds no lines.
    if (!foundation::parseJsonDocument(document, json) || !document.IsObject()) return;
    for (const auto& member : document.GetObject()) {
        if (!member.value.IsString()) continue;
        // The string lengths are used, so embedded NUL bytes are kept. Example:
        // {"Accept":"x","N":1} adds only "Accept: x".
        headers.push_back(std::string(member.name.GetString(), member.name.GetStringLength()) + ": " +
                          std::string(member.value.GetString(), member.value.GetStringLength()));
    }
}

void RequestInfo::dropCredentialHeaders() {
    auto carriesCredentials = [](const std::string& line) {
        std::string name = line.substr(0, line.find(':'));
        // Example: "Cookie \t: a" gives the name "Cookie". A line with no ':' is taken whole. A
        // name made only of blanks becomes empty, because npos + 1 is 0.
        name.erase(name.find_last_not_of(" \t") + 1);
        return net::isCredentialHeader(name);
    };
    headers.erase(std::remove_if(headers.begin(), headers.end(), carriesCredentials), headers.end());
}

void RequestInfo::redirectAsGet() {
    method = GetNoCache;
    // The verb is cleared so that an Other request no longer names its old method, and the form
    // data is dropped together with the body.
    verb.clear();
    body.clear();
    formData.reset();
    auto describesBody = [](const std::string& line) {
        std::string name = line.substr(0, line.find(':'));
        name.erase(name.find_last_not_of(" \t") + 1);
        // Names are compared without regard to case, so "content-type: x" is removed too.
        for (const char* header : {"Content-Type", "Content-Encoding", "Content-Language", "Content-Location"})
            if (strcasecmp(name.c_str(), header) == 0) return true;
        return false;
    };
    headers.erase(std::remove_if(headers.begin(), headers.end(), describesBody), headers.end());
}

bool RequestInfo::isValidVerb(const std::string& text) {
    if (text.empty()) return false;
    for (unsigned char c : text) {
        bool alphanumeric = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        // Bytes of 128 and above fail. Example: "M-SEARCH" is valid, while "GET /" fails on its
        // space.
        if (!alphanumeric && std::strchr("!#$%&'*+-.^_`|~", c) == nullptr) return false;
    }
    return true;
}

bool RequestInfo::isForbiddenVerb(const std::string& text) {
    for (const char* forbidden : {"CONNECT", "TRACE", "TRACK"})
        if (strcasecmp(text.c_str(), forbidden) == 0) return true;
    return false;
}

}  // namespace nimbo
