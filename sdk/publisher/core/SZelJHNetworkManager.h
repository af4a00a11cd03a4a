#pragma once
// The publisher core's HTTP client towards the account server (and the mall server's
// notice): GET and form POST with the seven common headers and a short time-out.
// Replies are parsed as JSON and handed to the success block whatever their code; a
// failed transfer hands the failure block its message. Both blocks run on the main
// thread. Keys and values of queries and form bodies are percent-encoded (UTF-8), so
// "&", "=" and "+" inside a value arrive as they were.
//
// Replies are read as text: a string as it is, a number as its decimal text, a JSON null
// as "<null>", a missing value as "(null)"; a reply succeeds when its "code" so read is
// "200".
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"
#include "platform/net/URLRequest.h"

namespace publisher {

class SZelJHNetworkManager {
public:
    using Success = std::function<void(const foundation::Value& reply)>;
    using Failure = std::function<void(const std::string& message)>;

    // The parameters, when given, are appended to the URL as its query.
    static void getWithURL(const std::string& url, const foundation::Value& params, Success success,
                           Failure failure);
    // A reply whose code is "400" shows its "msg" on the HUD before the success block.
    static void PostWithURL(const std::string& url, const foundation::Value& params, Success success,
                            Failure failure);

    // Reads a reply's body itself, off the main thread, before the success block runs: a
    // caller reads a long list straight into its models there (which its success block then
    // takes over), with no parsed copy of the whole reply besides. What it returns is the
    // reply the blocks see.
    using Reader = std::function<foundation::Value(std::string_view body)>;

    // Sends a built request on the shared loader and hands its outcome to the blocks on
    // the main queue; a POST reply with code "400" shows its "msg" on the HUD first. An
    // answer outside 2xx whose body is a JSON object with a code other than "200" (the
    // server's refusal) is a reply as well. A request without an answer, or with any other
    // answer outside 2xx, goes to the failure block with the message for its error code or
    // HTTP status. The body is parsed (or read by
    // the reader) on the loader's delivery queue, so a long reply does not stop the frames.
    // The blocks end on the main queue too (a block that holds a screen lets go of it
    // there, never on the loader's queue).
    static void send(const net::URLRequest& request, bool isPost, Success success, Failure failure,
                     Reader reader = nullptr);

    // "key=value" pairs joined by "&", keys and values read as text and percent-encoded.
    static std::string dealWithParam(const foundation::Value& params);
    // The player's message for a URL-loading error code or an HTTP status; none for 401.
    static std::optional<std::string> showErrorInfoWithStatusCode(long code);

    // The requests as they go out: the common headers in their order (after the form's
    // Content-Type and Content-Length), the time-out, the URL and body.
    static net::URLRequest requestForGet(const std::string& url, const foundation::Value& params);
    static net::URLRequest requestForPost(const std::string& url, const foundation::Value& params);
    // The same with another time-out and header set (the props mall's client).
    using HeaderSetter = std::function<void(net::URLRequest& request)>;
    static net::URLRequest requestForGet(const std::string& url, const foundation::Value& params, double timeout,
                                         const HeaderSetter& setHeaders);
    static net::URLRequest requestForPost(const std::string& url, const foundation::Value& params, double timeout,
                                          const HeaderSetter& setHeaders);

    // The text a refusal shows: the reply's "msg" when it is a text with something to read
    // (or a number), else the transport's own failure text, never "(null)" or nothing.
    static std::string refusalText(const foundation::Value& reply);
    static constexpr const char* kServerFailureText = "服务器异常！";

    // A reply value read as text, and the success test.
    static std::string textOf(const foundation::Value& value) { return value.description(); }
    static bool isSuccess(const foundation::Value& reply) { return textOf(reply["code"]) == "200"; }
};

}  // namespace publisher
