#pragma once
// Utils: the app shell's helpers: one plain HTTP request, the delayed fade-out of a view,
// and the redaction of secrets from texts that go to the log.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/URLError.h"

namespace ui {
class View;
}

namespace app {

class Utils {
public:
    // error: code 0 when the request completed; data: the body, nothing after an error.
    using HttpCallback = std::function<void(const net::URLError& error, const std::optional<std::string>& data)>;
    using AnimationCallback = std::function<void(int code, const std::string* value)>;

    // One asynchronous request with the platform's default headers, body and timeout; the
    // callback runs on the main queue.
    static void HttpRequest(const std::string& url, const std::string& method, HttpCallback callback);

    // After `delay` seconds fades the view's alpha to 0 over `aniTime` seconds; then calls
    // the callback with 0 and no value and removes the view from its superview.
    static void hideViewAnimation(const std::shared_ptr<ui::View>& view, double delay, double aniTime,
                                  AnimationCallback callback);

    // The text with the values of secret-looking keys (tokens, passwords, signatures,
    // keys, tickets, sessions) replaced by "***": JSON members at any depth, and
    // key=value pairs of forms and queries. Other text stays as it is.
    static std::string redactSecrets(const std::string& text);
};

}  // namespace app
