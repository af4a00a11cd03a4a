#pragma once
// The engine behind a web view: it lays out and paints the pages the web view hands it,
// runs their scripts, loads their images, style sheets and scripts, and takes touches and
// text. The web view keeps the navigation logic (its own loads, redirects, history, the
// delegates); the engine asks it about every navigation a page starts and reports what
// the page does. The engine's own headers stay in its .cpp.
//
// The engine is chosen at start: NIMBO_WEB_ENGINE=none keeps web views blank (pages are
// loaded but not shown); otherwise the web engine runs when it can start (a display is
// needed), and a web view without it is blank as well, with one log line saying why.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {

class Image;
enum class NavigationType;

// What a page tells its web view. Calls arrive on the main thread from the run loop,
// never from inside a WebPage call.
class WebPageClient {
public:
    virtual ~WebPageClient() = default;

    // A navigation the page starts (a link, a form, a script, a redirect of such a load,
    // a frame's load). `decide(true)` lets the engine load it, false drops it.
    struct Navigation {
        std::string url;
        std::string method;
        NavigationType type;
        bool isRedirect = false;
    };
    virtual void pageWillNavigate(const Navigation& navigation, std::function<void(bool)> decide) = 0;
    // A document handed to show() is loaded (with its images, style sheets and scripts).
    virtual void pageShown(const std::string& url) = 0;
    // The main-frame load of a navigation the page started: started, redirected, committed
    // (url: where it landed), finished, failed (before or after the commit; code: a URL
    // error code where the engine's error maps to one, else -1).
    virtual void pageLoadStarted() = 0;
    virtual void pageLoadRedirected(const std::string& url) = 0;
    virtual void pageLoadCommitted(const std::string& url) = 0;
    virtual void pageLoadFinished() = 0;
    virtual void pageLoadFailed(const std::string& url, long code, const std::string& description,
                                bool provisional) = 0;
    // The engine's process that showed the page ended (it crashed or was killed): what it
    // was loading will not finish, and the page is gone. The next document starts a new one.
    virtual void pageProcessEnded() = 0;

    virtual void pageTitleChanged(const std::string& title) = 0;
    // A new picture of the page, at the web view's size and the screen's scale.
    virtual void pagePainted(std::shared_ptr<Image> picture) = 0;
    // The picture just painted shows the page whole as laid out at the size last given: the
    // engine drew it at once when a document was shown or the size changed. (Pictures made
    // of the paints between may still show the page at its old size, or none of it.)
    virtual void pageDrawn() {}
    // window.webkit.messageHandlers[name].postMessage(body), the body as JSON.
    virtual void pageScriptMessage(const std::string& name, const std::string& bodyJSON) = 0;

    enum class Dialog { Alert, Confirm, Prompt };
    // The page's alert, confirm or prompt; it waits for `done` (confirmed, typed text).
    virtual void pageDialog(Dialog kind, const std::string& message, const std::string& defaultText,
                            std::function<void(bool, std::optional<std::string>)> done) = 0;
    // A text field of the page took (true) or lost the focus.
    virtual void pageEditing(bool editing) = 0;
};

class WebPage {
public:
    // A page for the client, or null when the engine is off or cannot start.
    static std::unique_ptr<WebPage> create(WebPageClient& client);
    // Whether pages can be shown in this process (starts the engine on first call).
    static bool available();
    // Readies the engine's share of the main thread; needs no display. A process whose
    // main thread also runs a script engine calls it first: the engine and the scripts share
    // one JavaScriptCore, whose main-thread loop is made by whichever of them comes first,
    // and one made by the script engine runs apart from the loop the web views' pump turns,
    // so the engine would never answer and pages would never load.
    static void prepare();

    virtual ~WebPage() = default;

    // Shows a document the web view loaded: its body, content type (with its charset when
    // the server named one) and URL (the base of its relative addresses). Script messages
    // are heard only from top documents of bridgeURL's origin (the address the app gave,
    // before redirects), from this document on.
    virtual void show(const std::string& url, const std::string& body, const std::string& contentType,
                      const std::string& bridgeURL) = 0;
    // The view's size in points and the screen's pixels per point; once the page is laid
    // out at a new size, the engine draws it whole (pageDrawn).
    virtual void resize(Size size, double scale) = 0;
    // The names pages may post messages to, and scripts run at the end of each document.
    virtual void setMessageNames(const std::vector<std::string>& names) = 0;
    virtual void setUserScripts(const std::vector<std::string>& sources) = 0;
    // Runs a script in the page; the completion gets its value as JSON, or an error text.
    virtual void evaluate(const std::string& script,
                          std::function<void(std::optional<std::string> json, std::string error)> completion) = 0;

    // Touches at points of the view: a tap clicks there; a drag scrolls what lies under it.
    virtual void tap(Point at) = 0;
    virtual void scroll(Point at, double dx, double dy) = 0;
    // Text for the page's focused field.
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    virtual void pressReturn() = 0;
    // Stops the page's current load.
    virtual void stop() = 0;
};

}  // namespace ui
