/*
 * Sends form-encoded GET or POST requests through an HttpClient and turns the replies into JSON
 * values. A read hook runs on the delivery queue: it checks the status, content type and JSON
 * shape, stores either the parsed value or the error in the reply, and hands the value to the
 * optional reader. The completion hook then routes to success or failure, wrapped by the login
 * guard. The shared instance lasts for the whole process.
 */
#include "sdk/channel/core/HOBSdpNetTool.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "sdk/channel/core/Endpoints.h"
#include "sdk/channel/core/Logins.h"
#include "sdk/channel/core/TransportError.h"

namespace channel {
namespace {

using foundation::Value;

// Flattens values recursively, bracketing nested keys: {"a":{"b":1,"c":[2,3]}} gives a[b]=1,
// a[c][]=2 and a[c][]=3. A nothing value gives an empty field, and at the top level the empty key
// drops the brackets.
void addFields(net::Parameters& out, const std::string& key, const Value& value) {
    if (value.isDictionary()) {
        for (const auto& [sub, item] : value.asDictionary()) addFields(out, key.empty() ? sub : key + "[" + sub + "]", item);
    } else if (value.isArray()) {
        for (const Value& item : value.asArray()) addFields(out, key + "[]", item);
    } else if (value.isNothing()) {
        out.emplace_back(key, "");
    } else {
        out.emplace_back(key, value.description());
    }
}

bool acceptableContentType(const std::string& mime) {
    static const char* const kTypes[] = {"application/json", "text/json", "text/javascript", "text/html"};
    return std::any_of(std::begin(kTypes), std::end(kTypes), [&](const char* t) { return mime == t; });
}

// Turns a reply into the parsed JSON, or the error the caller gets instead.
bool readReply(const net::HttpReply& reply, Value& json, net::URLError& error) {
    if (reply.error) {
        error = reply.error;
        return false;
    }
    if (reply.statusCode < 200 || reply.statusCode > 299) {
        error = unacceptableStatusError(reply.statusCode);
        return false;
    }
    std::string mime = reply.response ? reply.response->mimeType : std::string();
    // A missing MIME type is accepted only when the body is also empty, so a reply without content
    // passes.
    if (!acceptableContentType(mime) && !(mime.empty() && reply.body.empty())) {
        error = unacceptableContentTypeError(mime);
        return false;
    }
    // An empty body (or one space) is a reply without a value.
    if (reply.body.empty() || reply.body == " ") return true;
    std::string reason;
    json = Value::fromJSON(reply.body, &reason);
    if (json.isArray() || json.isDictionary()) return true;
    // A parse failure keeps the parser's own reason; valid JSON that is a scalar, such as "5",
    // gets the fixed message instead.
    error = jsonReadError(json.isNil() ? reason : "JSON text did not start with array or object");
    json = Value();
    return false;
}

}  // namespace

HOBSdpNetTool::HOBSdpNetTool() : client_(net::URLSession::create(net::URLSessionConfiguration::defaultConfiguration())) {}

std::shared_ptr<HOBSdpNetTool> HOBSdpNetTool::sharedTool() {
    // A function-local static is created once, with thread-safe initialisation, and lives until
    // the process exits.
    static std::shared_ptr<HOBSdpNetTool> instance(new HOBSdpNetTool());
    return instance;
}

net::Parameters HOBSdpNetTool::formFields(const Value& parameters) {
    net::Parameters out;
    // A parameter value that is not a dictionary yields no fields.
    if (parameters.isDictionary()) addFields(out, "", parameters);
    return out;
}

void HOBSdpNetTool::requestWithURLString(const std::string& url, const Value& parameters, long method,
                                         Success success, Failure failure, Reader reader) {
    // Any other method returns before either block is captured, so neither one ever runs.
    if (method != MethodPost && method != MethodGet) return;
    bool post = method == MethodPost;
    net::HttpRequestOptions options;
    // The JSON is read on the session's delivery queue: a long list does not stop the frames.
    options.read = [reader = std::move(reader)](net::HttpReply& reply) {
        Value json;
        net::URLError error;
        if (!readReply(reply, json, error)) {
            reply.error = error;
            return;
        }
        // The raw body is dropped once it is parsed, so only the value is carried on to the
        // completion.
        reply.body.clear();
        if (reader) reader(json);
        reply.value = std::move(json);
    };
    auto done = [post, success = std::move(success), failure = std::move(failure)](const net::HttpReply& reply) {
        if (!reply.error) {
            if (success) success(reply.value);
            return;
        }
        // Only POST errors get the "error = " prefix; GET errors log the bare description.
        foundation::log(foundation::LogLevel::Info, "channel", (post ? "error = " : "") + describeError(reply.error));
        if (failure) failure(reply.error);
    };
    if (post) client_.postForm(url, formFields(parameters), logins().forThisLogin(std::move(done)), std::move(options));
    else client_.get(url, formFields(parameters), logins().forThisLogin(std::move(done)), std::move(options));
}

void HOBSdpNetTool::PostWithURLString(const std::string& path, const Value& parameters, Success success,
                                      Failure failure, Reader reader) {
    requestWithURLString(endpoint::url(path), parameters, MethodPost, std::move(success), std::move(failure),
                         std::move(reader));
}

}  // namespace channel
