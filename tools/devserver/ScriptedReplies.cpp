/*
 * Implements the lookups on a recorded request, the "{base}" substitution in reply text, and the
 * copying of a scripted reply onto a response. Header lookups ignore case and field lookups do
 * not, and both return the first match.
 */
#include "tools/devserver/ScriptedReplies.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>
#include <utility>

namespace devserver {
namespace {

// Sent instead of the body when a reply is marked garbage, as text/html unless the reply names its
// own content type.
const char* const kGarbage = "<html><body>502 Bad Gateway</body></html>";

const std::string* findPair(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& name,
                            bool caseless) {
    // Comparing the sizes first keeps std::equal from reading past the end of `name`.
    auto same = [&](const std::string& k) {
        return k.size() == name.size() && std::equal(k.begin(), k.end(), name.begin(), [&](char x, char y) {
                   return caseless ? std::tolower(static_cast<unsigned char>(x)) ==
                                         std::tolower(static_cast<unsigned char>(y))
                                   : x == y;
               });
    };
    // The first pair with the name wins, so a repeated header or field yields its first value.
    for (const auto& [k, v] : pairs)
        if (same(k)) return &v;
    return nullptr;
}

}  // namespace

RecordedRequest RecordedRequest::of(const Request& request, std::string path) {
    RecordedRequest record;
    record.path = std::move(path);
    record.method = request.method;
    record.headers = request.headers;
    record.fields = request.params;
    record.body = request.body;
    return record;
}

std::string RecordedRequest::header(const std::string& name) const {
    const std::string* v = findPair(headers, name, true);
    // A missing header and an empty one both give ""; only hasField tells a missing field from an
    // empty one.
    return v ? *v : std::string();
}

std::string RecordedRequest::field(const std::string& name) const {
    const std::string* v = findPair(fields, name, false);
    return v ? *v : std::string();
}

bool RecordedRequest::hasField(const std::string& name) const { return findPair(fields, name, false) != nullptr; }

std::string withServerAddress(std::string text, const std::string& baseUrl) {
    // Made in one pass: a long list names the server's address once in each of its entries.
    static const std::string kBase = "{base}";
    std::size_t at = text.find(kBase);
    // With no placeholder the moved-in text is returned without building a copy.
    if (at == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (; at != std::string::npos; at = text.find(kBase, start)) {
        out.append(text, start, at - start);
        out += baseUrl;
        start = at + kBase.size();
    }
    out.append(text, start, std::string::npos);
    return out;
}

void applyScriptedReply(const ScriptedReply& reply, std::shared_ptr<const std::string> body, std::string contentType,
                        Response& response) {
    // The delay blocks the thread serving the request before anything is set on the response.
    if (reply.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
    response.status = reply.status;
    response.closeConnection = reply.closeConnection;
    // Garbage replaces only the body; the reply's status and closeConnection still apply.
    if (reply.garbage) {
        response.body = kGarbage;
        response.contentType = "text/html";
    } else {
        response.sharedBody = std::move(body);
        response.contentType = std::move(contentType);
    }
    if (!reply.contentType.empty()) response.contentType = reply.contentType;
}

}  // namespace devserver
