/*
 * Implements the app helpers on the platform's net, dispatch and view layers. A request builds its
 * own session and starts its task at once, handing the body or the error to the caller. A fade is
 * scheduled for later on the main queue. Redaction is passed straight on to the foundation
 * routine.
 */
#include "app/Utils.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Redact.h"
#include "platform/foundation/Value.h"
#include "platform/net/URLSession.h"
#include "platform/ui/View.h"

namespace app {

void Utils::HttpRequest(const std::string& url, const std::string& method, HttpCallback callback) {
    // Each request gets a new session whose delegate queue is the main queue, so the completion
    // runs there.
    auto session = net::URLSession::create(net::URLSessionConfiguration::defaultConfiguration(), nullptr,
                                           foundation::dispatch::mainQueue());
    net::URLRequest request(url);
    request.httpMethod = method;
    auto task = session->dataTask(request, [callback = std::move(callback)](
                                               const std::string& data,
                                               std::shared_ptr<const net::HTTPURLResponse>, const net::URLError& error) {
        // A null callback still sends the request; its response is then dropped.
        if (!callback) return;
        // After an error the callback gets no body, even if some data arrived.
        if (error.isError()) callback(error, std::nullopt);
        else callback(error, data);
    });
    task->resume();
}

void Utils::hideViewAnimation(const std::shared_ptr<ui::View>& view, double delay, double aniTime,
                              AnimationCallback callback) {
    foundation::dispatch::after(delay, foundation::dispatch::mainQueue(), [view, aniTime, callback] {
        // After the delay the animation is posted to the main queue once more, so it starts on a
        // later main-queue turn.
        foundation::dispatch::mainQueue()->async([view, aniTime, callback] {
            // A null view ends the chain without calling the callback.
            if (!view) return;
            ui::View::animate(
                aniTime, [view] { view->setAlpha(0); },
                [view, callback](bool) {
                    // The callback runs before the view leaves its superview, so the view is still
                    // attached when it runs.
                    if (callback) callback(0, nullptr);
                    view->removeFromSuperview();
                });
        });
    });
}

std::string Utils::redactSecrets(const std::string& text) { return foundation::redactSecrets(text); }

}  // namespace app
