#pragma once
// A web view. It loads pages over HTTP (URL sessions on the platform's HTTP stack),
// follows HTTP redirects itself, asks its navigation delegate before every navigation (the
// first request, each redirect, back and forward, reloads, and every navigation the page
// starts: links, forms, scripts, frames) with the request's URL and header fields, keeps
// the back-forward list, and reports start, redirect, commit, finish and failure.
//
// The page engine (WebPage) shows each committed page: it lays it out at the view's size,
// loads its images, style sheets and scripts, runs its scripts, and its picture is laid
// into the view tree at the view's frame, refreshed when the page paints. Taps and drags
// on the view reach the page, and its text fields take the keyboard's text. The page's
// alert, confirm and prompt go to the UI delegate, its messages to the script-message
// handlers. Where the engine is off or cannot start, the view stays blank: the title is
// read from the markup, scripts are not run, and the page-side calls below stand in for
// what a page's scripts would do. Schemes other than http(s), about: and data: fail as
// unsupported once the delegate allows them; a data: URL shows its decoded content. A
// redirect leads only to http(s): one to any other scheme fails as unsupported once the
// delegate allows it. Script messages are heard only from the top document's own script
// (never from a frame's, even one of the page's origin), and only while that document is
// of the origin of the address the app gave (before redirects: a page a redirect took to
// another origin is shown without the handlers; never from a data: or about: document);
// a page hands on at most a thousand a second, the rest dropped and counted in the log.
// A navigation of the top that neither a tap nor a document of the
// page's origin started (a frame of another origin moving the page) is refused. An
// HTTP error without a body fails the load (there is no page to show). Every load ends in
// one finish or one failure. The web engine's cookies and the URL sessions' are one jar.
// Every step is recorded in the WebViewRecorder.
//
// A failed load is said in words over the page: a server that cannot be reached or does
// not answer, a page cut off before its end (never shown as if whole), an error without a
// page, and a page engine that stopped while it showed the page. A navigation the delegate
// cancels or a load stopped by the app says nothing; a load the page stops itself
// (window.stop()) or replaces with another ends as cancelled (-999), with no words, and a
// navigation the page asked for before its stop in the same turn (location = url;
// window.stop()) never starts: the page stays, as on the web. A view
// too large for a picture at the screen's scale is painted at a lower one (at most 8192
// pixels a side, 4096 x 4096 in all), its picture stretched over it. The page is laid out
// clear of the screen's side insets (the notch in landscape); the view's own background
// shows there.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/ScrollView.h"

namespace ui {

class WebView;
class WebPage;
class WebPageClient;
class WebContentView;
class Label;

enum class NavigationType { LinkActivated, FormSubmitted, BackForward, Reload, FormResubmitted, Other };
enum class NavigationActionPolicy { Cancel, Allow };

struct NavigationAction {
    net::URLRequest request;
    NavigationType navigationType = NavigationType::Other;
    // The request follows an HTTP redirect of the page being loaded.
    bool isRedirect = false;
    bool mainFrame = true;
};

struct WebError {
    long code = 0;  // URL error codes (-1002 unsupported URL, -1007 too many redirects, ...)
    std::string domain;
    std::string description;
    std::string failingURL;
};

class WebNavigationDelegate {
public:
    virtual ~WebNavigationDelegate() = default;
    using DecisionHandler = std::function<void(NavigationActionPolicy)>;
    // Called before every navigation; the handler may be called later (once).
    virtual void decidePolicyForNavigationAction(WebView& webView, const NavigationAction& action,
                                                 DecisionHandler decisionHandler) {
        decisionHandler(NavigationActionPolicy::Allow);
    }
    virtual void didStartProvisionalNavigation(WebView& webView) {}
    virtual void didReceiveServerRedirectForProvisionalNavigation(WebView& webView) {}
    virtual void didCommitNavigation(WebView& webView) {}
    virtual void didFinishNavigation(WebView& webView) {}
    virtual void didFailProvisionalNavigation(WebView& webView, const WebError& error) {}
    virtual void didFailNavigation(WebView& webView, const WebError& error) {}
};

// The page's panels. Without a UI delegate (or where it does not answer) an alert is
// dismissed at once, a confirm answers false and a prompt answers nothing.
class WebUIDelegate {
public:
    virtual ~WebUIDelegate() = default;
    virtual void runJavaScriptAlertPanel(WebView& webView, const std::string& message, std::function<void()> done) {
        done();
    }
    virtual void runJavaScriptConfirmPanel(WebView& webView, const std::string& message,
                                           std::function<void(bool)> done) {
        done(false);
    }
    virtual void runJavaScriptTextInputPanel(WebView& webView, const std::string& prompt,
                                             const std::string& defaultText,
                                             std::function<void(std::optional<std::string>)> done) {
        done(std::nullopt);
    }
};

struct ScriptMessage {
    std::string name;
    foundation::Value body;
};

class ScriptMessageHandler {
public:
    virtual ~ScriptMessageHandler() = default;
    virtual void didReceiveScriptMessage(WebView& webView, const ScriptMessage& message) = 0;
};

// Handlers by name (held weakly, as the page's message channel does not own them) and
// user scripts, run at the end of each document the page engine shows.
class UserContentController {
public:
    void addScriptMessageHandler(std::weak_ptr<ScriptMessageHandler> handler, const std::string& name);
    void removeScriptMessageHandlerForName(const std::string& name);
    bool hasScriptMessageHandler(const std::string& name) const;
    std::vector<std::string> handlerNames() const;
    std::shared_ptr<ScriptMessageHandler> handler(const std::string& name) const;
    void addUserScript(std::string source) { userScripts_.push_back(std::move(source)); }
    const std::vector<std::string>& userScripts() const { return userScripts_; }

private:
    std::map<std::string, std::weak_ptr<ScriptMessageHandler>> handlers_;
    std::vector<std::string> userScripts_;
};

// Loads one request without following redirects. `done` runs on the main queue.
struct WebLoadResult {
    bool ok = false;
    int statusCode = 0;
    std::string url;
    net::HTTPHeaderFields headers;
    std::string body;
    std::string mimeType;
    WebError error;  // when not ok
};

class WebPageLoader {
public:
    virtual ~WebPageLoader() = default;
    // Returns a cancel function (may be empty).
    virtual std::function<void()> load(const net::URLRequest& request, std::function<void(WebLoadResult)> done) = 0;
};

// What web views did, in order, for tests.
class WebViewRecorder {
public:
    struct Entry {
        std::string event;  // "action", "allow", "cancel", "start", "redirect", "commit", "finish", "fail",
                            // "alert", "confirm", "prompt", "message", "script"
        std::string url;
        std::string detail;
        net::HTTPHeaderFields headers;  // of the request, for actions
    };
    static WebViewRecorder& shared();
    const std::vector<Entry>& entries() const { return entries_; }
    // Entries of one event kind.
    std::vector<Entry> entries(const std::string& event) const;
    void clear() { entries_.clear(); }
    // Only while a test has turned recording on (TestDriver::setRecording).
    void record(Entry e) {
        if (recording_) entries_.push_back(std::move(e));
    }
    bool isRecording() const { return recording_; }
    void setRecording(bool on) { recording_ = on; }

private:
    std::vector<Entry> entries_;
    bool recording_ = false;
};

struct WebViewConfiguration {
    std::shared_ptr<UserContentController> userContentController = std::make_shared<UserContentController>();
};

class WebView : public View {
public:
    UI_VIEW_CLASS(WebView, View)
    explicit WebView(const Rect& frame = {}, WebViewConfiguration configuration = {});
    ~WebView() override;

    const WebViewConfiguration& configuration() const { return configuration_; }
    std::shared_ptr<WebNavigationDelegate> navigationDelegate() const { return navigationDelegate_.lock(); }
    void setNavigationDelegate(std::weak_ptr<WebNavigationDelegate> d) { navigationDelegate_ = std::move(d); }
    std::shared_ptr<WebUIDelegate> uiDelegate() const { return uiDelegate_.lock(); }
    void setUIDelegate(std::weak_ptr<WebUIDelegate> d) { uiDelegate_ = std::move(d); }
    const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }

    // ---- navigation
    void loadRequest(const net::URLRequest& request);
    void loadURL(const std::string& url) { loadRequest(net::URLRequest(url)); }
    // Shows the markup as a page at baseURL ("about:blank" when empty); no delegate question.
    void loadHTMLString(const std::string& html, const std::string& baseURL = {});
    void reload();
    void stopLoading();
    bool canGoBack() const { return current_ > 0; }
    bool canGoForward() const { return current_ + 1 < static_cast<long>(history_.size()); }
    void goBack();
    void goForward();
    // The committed page's URL (the last redirect's target), or the one loading before that.
    std::string URL() const;
    std::string title() const { return title_; }
    bool isLoading() const { return loading_; }
    // Whether a page engine shows this view's pages (false where it is off or cannot start:
    // the view stays blank).
    bool hasPageEngine() const { return page_ != nullptr; }
    // Whether the page engine has drawn the page shown whole as the view lays it out now:
    // after its load finished, and after the view's last change of size (until then its
    // picture may show the page at its old size, or a blank window). False while a load is
    // under way and where no engine runs.
    bool isPageDrawn() const { return page_ && !loading_ && pageDrawn_; }
    // The body of the committed page.
    const std::string& pageContent() const { return content_; }
    // The words shown over the page for the failure of the last load ("" while none shows).
    std::string failureText() const;
    // The words for a failure: a line that says the page did not open, and one with why.
    static std::string failureTextFor(const WebError& error);
    // URLs of the back-forward list, oldest first, and the current index in it.
    std::vector<std::string> backForwardURLs() const;
    long currentHistoryIndex() const { return current_; }

    // ---- the page's side (what its scripts would do)
    void pageAlert(const std::string& message, std::function<void()> done = nullptr);
    void pageConfirm(const std::string& message, std::function<void(bool)> done);
    void pagePrompt(const std::string& prompt, const std::string& defaultText,
                    std::function<void(std::optional<std::string>)> done);
    // window.webkit.messageHandlers[name].postMessage(body) of the top document: false when
    // no handler is there, or when the page is of another origin than the address the app
    // gave (a redirect took it elsewhere), which shows it without the handlers.
    bool pagePostMessage(const std::string& name, const foundation::Value& body);
    // A link the user follows on the page (asks the delegate as a link navigation).
    void pageFollowLink(const std::string& url);
    // Runs the script in the page; the completion gets its value (nil for undefined), or nil
    // and an error when it throws or when no page engine runs.
    void evaluateJavaScript(const std::string& script,
                            std::function<void(const foundation::Value&, const std::optional<WebError>&)> completion);

    // The loader for every web view (null: the platform's HTTP stack).
    static void setPageLoader(std::shared_ptr<WebPageLoader> loader);
    static constexpr int kMaximumRedirects = 20;
    // The error of a load whose page engine stopped (its process ended), and that of a
    // redirect the delegate cancelled.
    static constexpr long kPageEngineStoppedError = 2;
    static constexpr long kFrameLoadInterruptedError = 102;
    // Room left and right of the failure's words (points).
    static constexpr double kFailureMargin = 16;

    void layoutSubviews() override;
    void didMoveToWindow() override;
    void safeAreaInsetsDidChange() override { setNeedsLayout(); }
    void dumpProperties(DumpProperties& out) const override;

private:
    friend class WebViewPageClient;
    void didInit();
    // Where the page shows: the bounds less what the controllers' bars cover.
    Rect pageArea() const;
    struct HistoryItem {
        net::URLRequest request;
        std::string url;  // after redirects
        // The address the app gave (before redirects) for the page, whose origin alone
        // may post script messages to it; kept when the page moves on by itself.
        std::string bridgeURL;
    };
    void navigate(net::URLRequest request, NavigationType type, bool isRedirect, long historyTarget);
    void startLoad(const net::URLRequest& request, long historyTarget, int redirects, bool first);
    void handleResult(const net::URLRequest& request, long historyTarget, int redirects, WebLoadResult result);
    void commit(const std::string& url, const net::URLRequest& original, const std::string& body,
                const std::string& contentType, long historyTarget);
    void finishLoad(const std::string& url);
    // Hands a message of the page to its handler: false when no handler is there.
    bool deliverMessage(const std::string& name, const foundation::Value& body);
    // The address the app gave for the page shown (the load under way's before any page).
    std::string shownBridgeURL() const;
    // Hands the page engine the message names and user scripts of the configuration.
    void updatePageContent();
    void fail(const WebError& error, bool provisional);
    // The page engine stopped (its process ended): a load under way fails, and the page it
    // showed is gone.
    void pageEngineStopped();
    void showFailure(const WebError& error);
    void hideFailure();
    void record(const std::string& event, const std::string& url, const std::string& detail = {},
                const net::HTTPHeaderFields* headers = nullptr);

    WebViewConfiguration configuration_;
    std::weak_ptr<WebNavigationDelegate> navigationDelegate_;
    std::weak_ptr<WebUIDelegate> uiDelegate_;
    std::shared_ptr<ScrollView> scrollView_;
    std::vector<HistoryItem> history_;
    long current_ = -1;
    std::string provisionalURL_;
    // The address the app gave for the load under way or last made.
    std::string bridgeURL_;
    std::string title_;
    std::string content_;
    bool loading_ = false;
    // The engine drew the page whole at the size it was last given (pageSize_, pageScale_).
    bool pageDrawn_ = false;
    Size pageSize_;
    double pageScale_ = 0;
    unsigned long generation_ = 0;
    std::function<void()> cancelLoad_;
    std::unique_ptr<WebPageClient> pageClient_;
    std::unique_ptr<WebPage> page_;
    std::shared_ptr<WebContentView> contentView_;
    std::shared_ptr<Label> failureLabel_;
    // The document the page engine is loading for the current navigation.
    std::string showing_;
    unsigned long showingGeneration_ = 0;
};

}  // namespace ui
