/*
 * Implements a web view that fetches its own pages through a replaceable loader (the platform HTTP
 * stack by default), follows each redirect itself after asking the navigation delegate, keeps a
 * back-forward history, and hands every committed document to a WebPage engine to lay out, paint
 * and run; with no engine a document is committed and finished without being shown. An app load
 * runs navigate, then startLoad, then handleResult, then commit, and ends in finishLoad or fail. A
 * generation counter, bumped by every stop and by each load the page starts itself, makes the
 * callbacks of a replaced load return early. WebViewPageClient turns the engine's reports into the
 * same history and delegate calls, and WebContentView carries touches and keyboard text into the
 * page.
 */
#include "platform/ui/WebView.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "platform/foundation/DataUrl.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Trim.h"
#include "platform/net/URLSession.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Touch.h"
#include "platform/ui/WebPage.h"

namespace ui {

namespace {

const char* const kTag = "WebView";

// Casts each byte through unsigned char, because std::tolower is undefined for negative char
// values; the string keeps its length, which titleOf relies on.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    for (std::size_t i = 0; i < colon; ++i) {
        char c = url[i];
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return {};
    }
    return lower(url.substr(0, colon));
}

// A Location header against the URL that sent it.
std::string resolveURL(const std::string& base, const std::string& ref) {
    // A reference that has its own scheme is already absolute and is returned unchanged.
    if (!schemeOf(ref).empty()) return ref;
    std::string scheme = schemeOf(base);
    if (ref.rfind("//", 0) == 0) return scheme + ":" + ref;
    auto authorityStart = base.find("//");
    // The origin ends at the first '/' after the "//"; a base with no "//", or no path after its
    // authority, is origin in full.
    std::size_t pathStart = authorityStart == std::string::npos ? base.size() : base.find('/', authorityStart + 2);
    if (pathStart == std::string::npos) pathStart = base.size();
    std::string origin = base.substr(0, pathStart);
    if (!ref.empty() && ref[0] == '/') return origin + ref;
    std::string path = base.substr(pathStart);
    auto cut = path.find_first_of("?#");
    // The base's query and fragment never carry over into a resolved reference.
    if (cut != std::string::npos) path = path.substr(0, cut);
    auto slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "/" : path.substr(0, slash + 1);
    if (!ref.empty() && (ref[0] == '?' || ref[0] == '#')) return origin + path + ref;
    return origin + dir + ref;
}

// Finds the tag positions in a lowercased copy but cuts the text from the original, so the title
// keeps its case: "<TITLE> Hi </TITLE>" gives "Hi". Returns empty when the opening tag, its '>' or
// the closing tag is missing.
std::string titleOf(const std::string& html) {
    std::string l = lower(html);
    auto open = l.find("<title");
    if (open == std::string::npos) return {};
    auto start = l.find('>', open);
    if (start == std::string::npos) return {};
    auto end = l.find("</title", start);
    if (end == std::string::npos) return {};
    return foundation::trimmed(std::string_view(html).substr(start + 1, end - start - 1));
}

// The platform's HTTP stack, redirects handed back to the web view.
class SessionDelegate : public net::URLSessionDelegate {
public:
    // Declining every redirect leaves the 3xx reply to reach the task's completion, where
    // handleResult follows it itself after asking the navigation delegate.
    bool willPerformHTTPRedirection(net::URLSession&, net::URLSessionTask&, const net::HTTPURLResponse&,
                                    const net::URLRequest&) override {
        return false;
    }
};

class NetPageLoader : public WebPageLoader {
public:
    // The session delivers its completions on the main queue, so the done callback can touch
    // WebView state directly.
    NetPageLoader()
        : delegate_(std::make_shared<SessionDelegate>()),
          session_(net::URLSession::create({}, delegate_, foundation::dispatch::mainQueue())) {}

    // Starts the request at once and returns a canceller; the completion converts the reply or the
    // error into a WebLoadResult before calling done.
    std::function<void()> load(const net::URLRequest& request, std::function<void(WebLoadResult)> done) override {
        auto task = session_->dataTask(request, [done, url = request.url](
                                                    const std::string& data,
                                                    std::shared_ptr<const net::HTTPURLResponse> response,
                                                    const net::URLError& error) {
            WebLoadResult r;
            r.url = url;
            // A reply cut off after its head (the connection lost mid-body) is a failure: its
            // part of a page is never shown as the page.
            if (response && !error) {
                r.ok = true;
                r.statusCode = response->statusCode;
                // The response's URL is where the reply came from; an empty one falls back to the
                // request's URL.
                r.url = response->url.empty() ? url : response->url;
                r.headers = response->headers;
                r.mimeType = response->mimeType;
                r.body = data;
            } else {
                r.error.code = error.code;
                r.error.domain = "NSURLErrorDomain";
                r.error.description = error.localizedDescription;
                r.error.failingURL = url;
            }
            done(std::move(r));
        });
        task->resume();
        // The canceller holds the task weakly and does nothing once the task is gone.
        std::weak_ptr<net::URLSessionTask> weak = task;
        return [weak] {
            if (auto t = weak.lock()) t->cancel();
        };
    }

private:
    std::shared_ptr<SessionDelegate> delegate_;
    std::shared_ptr<net::URLSession> session_;
};

// A single process-wide slot: setPageLoader replaces it, and loads started after that use the new
// loader.
std::shared_ptr<WebPageLoader>& installedLoader() {
    static std::shared_ptr<WebPageLoader> loader;
    return loader;
}

std::shared_ptr<WebPageLoader> pageLoader() {
    auto& l = installedLoader();
    // The default network loader is made on first use only, so an installed loader set beforehand
    // means none is ever created.
    if (!l) l = std::make_shared<NetPageLoader>();
    return l;
}

// Gives the recorder's names for navigation types; the return after the switch covers a value
// outside the listed enumerators.
const char* navigationTypeName(NavigationType t) {
    switch (t) {
        case NavigationType::LinkActivated: return "link";
        case NavigationType::FormSubmitted: return "form";
        case NavigationType::BackForward: return "backForward";
        case NavigationType::Reload: return "reload";
        case NavigationType::FormResubmitted: return "formResubmit";
        case NavigationType::Other: return "other";
    }
    return "other";
}

}  // namespace

// ---- the page's picture and input

// Shows the page engine's picture of the page over the web view and hands the page the
// touches on it (a tap clicks, a drag scrolls) and, while a field of the page is focused,
// the keyboard's text.
class WebContentView : public ImageView, public TextInput {
public:
    UI_VIEW_CLASS(WebContentView, ImageView)
    explicit WebContentView(const Rect& frame) : ImageView(frame) {}
    // Detaches from the shared keyboard so it stops sending text to a destroyed view.
    ~WebContentView() override { Keyboard::shared().detach(this); }

    // Not owned: WebView sets it here and sets it back to null in its destructor, after which
    // touches and text reach no page.
    void setPage(WebPage* page) { page_ = page; }

    // A finger that moves this far (points) scrolls rather than taps.
    static constexpr double kTapSlop = 10;

    // Only the first touch is tracked; start_ anchors the tap-or-drag test and last_ measures each
    // scroll step.
    void touchesBegan(const TouchSet& touches, const Event&) override {
        if (touches.empty()) return;
        start_ = last_ = touches.front()->locationInView(this);
        dragging_ = false;
        tracking_ = true;
    }
    void touchesMoved(const TouchSet& touches, const Event&) override {
        if (touches.empty() || !tracking_) return;
        Point p = touches.front()->locationInView(this);
        // Example: from (0,0), a move to (3,4) is 5 points away and is ignored; a move to (6,8) is
        // 10 points away, so dragging starts and the first scroll moves by (6,8), since last_ is
        // still the start point.
        if (!dragging_ && std::hypot(p.x - start_.x, p.y - start_.y) < kTapSlop) return;
        dragging_ = true;
        // Once dragging, each move scrolls by its distance from the previous point.
        if (page_) page_->scroll(p, p.x - last_.x, p.y - last_.y);
        last_ = p;
    }
    // A touch that never left the slop becomes a tap at its final point; a drag sends no tap.
    void touchesEnded(const TouchSet& touches, const Event& event) override {
        if (!tracking_) return;
        tracking_ = false;
        if (dragging_ || touches.empty()) {
            if (!touches.empty()) touchesMoved(touches, event);
            return;
        }
        if (page_) page_->tap(touches.front()->locationInView(this));
    }
    // A cancelled touch ends tracking without a tap or further scrolling.
    void touchesCancelled(const TouchSet&, const Event&) override { tracking_ = false; }

    // ---- text input for the page's focused field
    bool canBecomeFirstResponder() const override { return page_ != nullptr; }
    bool becomeFirstResponder() override {
        if (isFirstResponder()) return true;
        // A view outside any window cannot become first responder.
        if (!canBecomeFirstResponder() || !window()) return false;
        return Keyboard::shared().becomeFirstResponderKeepingKeyboard(*this);
    }
    void didBecomeFirstResponder() override { Keyboard::shared().attach(this, this); }
    // Commits any pending composition to the page before letting go of the keyboard, so composed
    // text is not lost.
    void didResignFirstResponder() override {
        unmarkText();
        Keyboard::shared().detach(this);
    }
    // Clearing marked_ first ends the composition; that is how unmarkText commits it through this
    // method. Empty text sends nothing.
    void insertText(const std::string& text) override {
        marked_.reset();
        if (page_ && !text.empty()) page_->insertText(text);
    }
    // A backspace during composition drops the whole composition, which the page never received,
    // rather than deleting a character in the page.
    void deleteBackward() override {
        if (marked_) {
            marked_.reset();
            return;
        }
        if (page_) page_->deleteBackward();
    }
    // The view cannot see what the page's field holds, so it always claims to have text.
    bool hasText() const override { return true; }
    // Composition stays here until it is committed; the page gets the committed text.
    void setMarkedText(const std::string& text, TextRange) override {
        if (text.empty()) marked_.reset();
        else marked_ = text;
    }
    void unmarkText() override {
        if (!marked_) return;
        std::string text = *marked_;
        insertText(text);
    }
    // The range covers the whole composition in UTF-16 units, so "ni" gives {0, 2}.
    std::optional<TextRange> markedTextRange() const override {
        if (!marked_) return std::nullopt;
        return TextRange{0, foundation::utf16::length(*marked_)};
    }
    void returnKeyPressed() override {
        if (page_) page_->pressReturn();
    }

private:
    // Turns interaction on so touches reach this view.
    void didInit() { setUserInteractionEnabled(true); }

    WebPage* page_ = nullptr;
    // start_ anchors the slop test; last_ is the last point a scroll was measured from.
    Point start_, last_;
    bool dragging_ = false;
    bool tracking_ = false;
    // Text still being composed; it stays here and is never sent to the page until committed.
    std::optional<std::string> marked_;
};

// What the page engine reports, turned into the web view's steps and delegate calls.
class WebViewPageClient : public WebPageClient {
public:
    // WebView owns this client through pageClient_, and the client reaches the view through this
    // reference.
    explicit WebViewPageClient(WebView& view) : view_(view) {}

    // Follows the same policy flow as WebView::navigate: the delegate answers through handler, and
    // the engine loads the navigation only on Allow. With no delegate, the navigation is allowed
    // at once.
    void pageWillNavigate(const Navigation& navigation, std::function<void(bool)> decide) override {
        net::URLRequest request(navigation.url);
        request.httpMethod = navigation.method;
        view_.record("action", navigation.url, navigation.isRedirect ? "redirect" : navigationTypeName(navigation.type),
                     &request.headers);
        auto weak = view_.weakSelf<WebView>();
        // Shared across copies of the handler, so the engine receives one decision even if the
        // delegate calls it more than once.
        auto decided = std::make_shared<bool>(false);
        auto handler = [weak, decided, decide, url = navigation.url](NavigationActionPolicy policy) {
            if (*decided) return;
            *decided = true;
            if (auto self = weak.lock()) self->record(policy == NavigationActionPolicy::Allow ? "allow" : "cancel", url);
            decide(policy == NavigationActionPolicy::Allow);
        };
        NavigationAction action{request, navigation.type, navigation.isRedirect, true};
        if (auto d = view_.navigationDelegate()) d->decidePolicyForNavigationAction(view_, action, handler);
        else handler(NavigationActionPolicy::Allow);
    }

    // Loads the page started itself (after the delegate allowed them).
    void pageLoadStarted() override {
        // The page's own navigation replaces a load of the web view's.
        ++view_.generation_;
        // Bumping the generation first makes a pending fetch or an about:/data: commit of the web
        // view return early when it lands; cancelling then stops the network fetch itself.
        if (view_.cancelLoad_) view_.cancelLoad_();
        view_.cancelLoad_ = nullptr;
        view_.loading_ = true;
        // A load the page started hides any earlier failure message, just as an app load does.
        view_.hideFailure();
        view_.record("start", {});
        if (auto d = view_.navigationDelegate()) d->didStartProvisionalNavigation(view_);
    }
    void pageLoadRedirected(const std::string& url) override {
        // URL() shows provisionalURL_ only while the history is empty; otherwise the current
        // entry's URL stays in place until the commit.
        view_.provisionalURL_ = url;
        view_.record("redirect", url);
        if (auto d = view_.navigationDelegate()) d->didReceiveServerRedirectForProvisionalNavigation(view_);
    }
    void pageLoadCommitted(const std::string& url) override {
        // Held strongly so that a delegate releasing the view inside didCommitNavigation does not
        // destroy it mid-call.
        auto keep = view_.sharedSelf<WebView>();
        auto& history = view_.history_;
        // The page moved on by itself: the bridge stays that of the page it left (not that
        // of a load of the app's that did not come to show).
        std::string bridgeURL = view_.shownBridgeURL();
        // A commit from the page drops every entry after the current one, just as a new app load
        // does.
        if (view_.current_ + 1 < static_cast<long>(history.size()))
            history.resize(static_cast<std::size_t>(view_.current_ + 1));
        // The entry holds a fresh request for the landed URL, so a reload or a back/forward visit
        // refetches that URL through the web view's loader, without the page's method or body.
        history.push_back({net::URLRequest(url), url, std::move(bridgeURL)});
        view_.current_ = static_cast<long>(history.size()) - 1;
        // The web view never received this document's body, so content_ and the parsed title start
        // empty; the title is then filled by pageTitleChanged.
        view_.content_.clear();
        view_.title_.clear();
        view_.pageDrawn_ = false;
        view_.record("commit", url);
        if (auto d = view_.navigationDelegate()) d->didCommitNavigation(view_);
    }
    void pageShown(const std::string& url) override {
        // Finishes only the document that commit handed to show, under the same generation and
        // while loading. A report from a document that a stop or another load has replaced is
        // ignored.
        if (!view_.loading_ || view_.showing_ != url || view_.showingGeneration_ != view_.generation_) return;
        view_.showing_.clear();
        view_.finishLoad(url);
    }
    // A load the page started finishes at the current history entry's URL, which the commit set.
    void pageLoadFinished() override { view_.finishLoad(view_.URL()); }
    void pageLoadFailed(const std::string& url, long code, const std::string& description,
                        bool provisional) override {
        // -1 (an engine error with no URL code) and the interrupted-frame code belong to the
        // engine's domain; every other code is treated as a URL error.
        const bool engines = code == -1 || code == WebView::kFrameLoadInterruptedError;
        view_.fail({code, engines ? "WebKitErrorDomain" : "NSURLErrorDomain", description, url}, provisional);
    }
    void pageProcessEnded() override { view_.pageEngineStopped(); }

    void pageTitleChanged(const std::string& title) override {
        // Empty titles are ignored, so a page without one keeps the title parsed at commit.
        if (!title.empty()) view_.title_ = title;
    }
    // Each new picture replaces the one the content view shows.
    void pagePainted(std::shared_ptr<Image> picture) override {
        if (view_.contentView_) view_.contentView_->setImage(std::move(picture));
    }
    void pageDrawn() override { view_.pageDrawn_ = true; }
    // The engine already hears messages only from the bridge's origin, so this goes straight to
    // deliverMessage without the check in pagePostMessage.
    void pageScriptMessage(const std::string& name, const std::string& bodyJSON) override {
        view_.deliverMessage(name, foundation::Value::fromJSON(bodyJSON));
    }
    void pageDialog(Dialog kind, const std::string& message, const std::string& defaultText,
                    std::function<void(bool, std::optional<std::string>)> done) override {
        switch (kind) {
            case Dialog::Alert: view_.pageAlert(message, [done] { done(true, std::nullopt); }); break;
            case Dialog::Confirm: view_.pageConfirm(message, [done](bool ok) { done(ok, std::nullopt); }); break;
            case Dialog::Prompt:
                view_.pagePrompt(message, defaultText,
                                 [done](std::optional<std::string> text) { done(text.has_value(), std::move(text)); });
                break;
        }
    }
    void pageEditing(bool editing) override {
        auto& content = view_.contentView_;
        if (!content) return;
        // A page field taking focus raises the keyboard through the content view; on blur, the
        // view resigns only if it holds the focus, so another view's focus is left alone.
        if (editing) content->becomeFirstResponder();
        else if (content->isFirstResponder()) content->resignFirstResponder();
    }

private:
    WebView& view_;
};

// ---- content controller

void UserContentController::addScriptMessageHandler(std::weak_ptr<ScriptMessageHandler> handler,
                                                    const std::string& name) {
    // A second handler under the same name replaces the first. It is held weakly, so the
    // controller does not keep it alive.
    handlers_[name] = std::move(handler);
}

void UserContentController::removeScriptMessageHandlerForName(const std::string& name) { handlers_.erase(name); }

bool UserContentController::hasScriptMessageHandler(const std::string& name) const {
    // Counts a name even if its handler has since been destroyed; handler() then returns null for
    // it.
    return handlers_.count(name) > 0;
}

// These names are what updatePageContent lets the page post to.
std::vector<std::string> UserContentController::handlerNames() const {
    std::vector<std::string> names;
    for (const auto& [name, handler] : handlers_) names.push_back(name);
    return names;
}

std::shared_ptr<ScriptMessageHandler> UserContentController::handler(const std::string& name) const {
    auto it = handlers_.find(name);
    // Null for an unknown name or for a handler that no longer exists.
    return it == handlers_.end() ? nullptr : it->second.lock();
}

// ---- recorder

WebViewRecorder& WebViewRecorder::shared() {
    // One recorder for the whole process, shared by every web view.
    static WebViewRecorder recorder;
    return recorder;
}

// Returns the matching entries in the order they were recorded.
std::vector<WebViewRecorder::Entry> WebViewRecorder::entries(const std::string& event) const {
    std::vector<Entry> out;
    for (const auto& e : entries_)
        if (e.event == event) out.push_back(e);
    return out;
}

// ---- view

void WebView::setPageLoader(std::shared_ptr<WebPageLoader> loader) { installedLoader() = std::move(loader); }

// Always supplies a content controller, so the uses below never dereference a null
// userContentController.
WebView::WebView(const Rect& frame, WebViewConfiguration configuration)
    : View(frame), configuration_(std::move(configuration)) {
    if (!configuration_.userContentController)
        configuration_.userContentController = std::make_shared<UserContentController>();
}

WebView::~WebView() {
    // Cancels any fetch still running; the fetch's callback would find no view anyway, through its
    // weak reference.
    if (cancelLoad_) cancelLoad_();
    // The content view can outlive this view, so its pointer to the page is cleared here.
    if (contentView_) contentView_->setPage(nullptr);
}

// The page client must exist before WebPage::create, which takes it by reference. The content view
// is added only when an engine started; otherwise the view shows no page.
void WebView::didInit() {
    scrollView_ = make<ScrollView>(bounds());
    scrollView_->setInternalSubview(true);
    addSubview(scrollView_);
    pageClient_ = std::make_unique<WebViewPageClient>(*this);
    page_ = WebPage::create(*pageClient_);
    if (page_) {
        contentView_ = make<WebContentView>(bounds());
        contentView_->setInternalSubview(true);
        contentView_->setPage(page_.get());
        addSubview(contentView_);
        pageSize_ = bounds().size;
        pageScale_ = Screen::main().scale();
        // The first size is the full bounds; layoutSubviews later narrows it to pageArea.
        page_->resize(pageSize_, pageScale_);
    }
}

// Keeps the failure label and the page inside pageArea, with the label inset vertically by
// kFailureMargin.
void WebView::layoutSubviews() {
    scrollView_->setFrame(bounds());
    const Rect area = pageArea();
    if (failureLabel_) failureLabel_->setFrame(area.insetBy({0, kFailureMargin, 0, kFailureMargin}));
    if (!contentView_) return;
    contentView_->setFrame(area);
    if (!page_) return;
    const double scale = Screen::main().scale();
    // pageDrawn_ resets only on a real change of size or scale (for example 390×844 turning into
    // 844×390), while resize is still sent on every layout.
    if (area.size.width != pageSize_.width || area.size.height != pageSize_.height || scale != pageScale_) {
        // The page is laid out anew: its picture shows it whole again once the engine drew it.
        pageSize_ = area.size;
        pageScale_ = scale;
        pageDrawn_ = false;
    }
    page_->resize(area.size, scale);
}

// The page is laid out where the bars of the view's controllers (a navigation bar above,
// a tab bar below) leave the view uncovered, as a scroll view's content is inset by them;
// the view's own background shows under the bars.
Rect WebView::pageArea() const {
    // Example: for a view 800 points high with a shown navigation bar covering y 0–88 and a tab
    // bar covering y 751–800, the top inset is 88, the bottom inset is 49, and the page is 663
    // points high.
    EdgeInsets in;
    const Size size = bounds().size;
    const ViewController* owner = nullptr;
    // Uses the controller of the nearest view, starting from this one, that has a controller.
    for (const View* v = this; v && !owner; v = v->superview()) owner = v->viewController();
    // Gives the bar's rectangle in this view's coordinates, or nothing when the bar is missing,
    // when it or any of its ancestors is hidden or fully transparent, or when it is not in this
    // view's window.
    auto shownRect = [this](const std::shared_ptr<View>& bar) -> std::optional<Rect> {
        for (const View* v = bar.get(); v; v = v->superview())
            if (v->isHidden() || v->alpha() <= 0) return std::nullopt;
        if (!bar || !window() || bar->window() != window()) return std::nullopt;
        return bar->convertRectToView(bar->bounds(), this);
    };
    // A bar counts only if it overlaps the view horizontally.
    auto overlapsAcross = [&](const Rect& r) { return r.maxX() > 0 && r.minX() < size.width; };
    // The sides the screen does not show well (the notch and the rounded corners in
    // landscape) are left to the background, as a web view insets its page by them.
    const EdgeInsets safe = safeAreaInsets();
    in.left = safe.left;
    in.right = safe.right;
    // A navigation bar counts only when it reaches into the view and starts in its upper half; the
    // top inset then goes down to the bar's lower edge.
    if (auto* nav = owner ? owner->navigationController() : nullptr; nav && !nav->isNavigationBarHidden())
        if (auto r = shownRect(nav->navigationBar());
            r && overlapsAcross(*r) && r->maxY() > 0 && r->minY() < size.height / 2)
            in.top = std::max(in.top, r->maxY());
    // A tab bar counts only when it reaches into the view and ends in its lower half.
    if (auto* tabs = owner ? owner->tabBarController() : nullptr)
        if (auto r = shownRect(tabs->tabBar());
            r && overlapsAcross(*r) && r->minY() < size.height && r->maxY() > size.height / 2)
            in.bottom = std::max(in.bottom, size.height - r->minY());
    // Insets larger than the view leave an empty page area instead of a negative size.
    const double width = std::max(0.0, size.width - in.left - in.right);
    const double height = std::max(0.0, size.height - in.top - in.bottom);
    return {bounds().origin.x + in.left, bounds().origin.y + in.top, width, height};
}

// The bars that pageArea looks for depend on the window, so moving to a window triggers a new
// layout.
void WebView::didMoveToWindow() { setNeedsLayout(); }

// Called before every show, so the message names and user scripts current at that moment apply to
// the new document.
void WebView::updatePageContent() {
    if (!page_) return;
    page_->setMessageNames(configuration_.userContentController->handlerNames());
    page_->setUserScripts(configuration_.userContentController->userScripts());
}

void WebView::record(const std::string& event, const std::string& url, const std::string& detail,
                     const net::HTTPHeaderFields* headers) {
    // Headers are copied into the entry; without headers the entry gets an empty set.
    WebViewRecorder::Entry e{event, url, detail, headers ? *headers : net::HTTPHeaderFields()};
    WebViewRecorder::shared().record(std::move(e));
}

std::string WebView::URL() const {
    // While a new load is pending, this is still the page being shown; provisionalURL_ is returned
    // only when the history is empty.
    if (current_ >= 0 && current_ < static_cast<long>(history_.size())) return history_[current_].url;
    return provisionalURL_;
}

std::vector<std::string> WebView::backForwardURLs() const {
    std::vector<std::string> out;
    for (const auto& h : history_) out.push_back(h.url);
    return out;
}

// -1 asks commit for a new history entry.
void WebView::loadRequest(const net::URLRequest& request) { navigate(request, NavigationType::Other, false, -1); }

void WebView::reload() {
    if (current_ < 0) return;
    // Passing the current index makes commit overwrite that entry instead of pushing a new one.
    navigate(history_[current_].request, NavigationType::Reload, false, current_);
}

void WebView::goBack() {
    if (!canGoBack()) return;
    // Revisits the previous entry with its stored request; commit then moves current_ to it.
    navigate(history_[current_ - 1].request, NavigationType::BackForward, false, current_ - 1);
}

void WebView::goForward() {
    if (!canGoForward()) return;
    navigate(history_[current_ + 1].request, NavigationType::BackForward, false, current_ + 1);
}

void WebView::stopLoading() {
    // The generation bump makes every pending policy handler, fetch and queued commit return
    // early; no delegate call reports the stop.
    ++generation_;
    if (cancelLoad_) cancelLoad_();
    cancelLoad_ = nullptr;
    loading_ = false;
    if (page_) page_->stop();
}

void WebView::pageFollowLink(const std::string& url) {
    std::string base = URL();
    // A relative link resolves against the current URL, for example "b.html" on ".../dir/a.html"
    // gives ".../dir/b.html"; with no URL it is used as given.
    navigate(net::URLRequest(base.empty() ? url : resolveURL(base, url)), NavigationType::LinkActivated, false, -1);
}

// Asks the delegate, then loads. historyTarget: the back-forward entry being revisited,
// or -1 for a new entry.
void WebView::navigate(net::URLRequest request, NavigationType type, bool isRedirect, long historyTarget) {
    // Stopping first drops the callbacks of the previous load; the generation is captured after
    // the bump.
    stopLoading();
    unsigned long gen = generation_;
    NavigationAction action{request, type, isRedirect, true};
    record("action", request.url, navigationTypeName(type), &request.headers);
    auto weak = weakSelf<WebView>();
    auto decided = std::make_shared<bool>(false);
    // decided makes the handler act only once. A load starts only when the delegate allows it and
    // nothing has bumped the generation meanwhile; with no delegate, the load starts
    // synchronously.
    auto handler = [weak, gen, request, historyTarget, decided](NavigationActionPolicy policy) {
        if (*decided) return;
        *decided = true;
        auto self = weak.lock();
        if (!self) return;
        // A cancel is recorded even when the delegate has started another load meanwhile.
        if (policy == NavigationActionPolicy::Cancel) self->record("cancel", request.url);
        if (self->generation_ != gen || policy == NavigationActionPolicy::Cancel) return;
        self->record("allow", request.url);
        self->startLoad(request, historyTarget, 0, true);
    };
    if (auto d = navigationDelegate()) d->decidePolicyForNavigationAction(*this, action, handler);
    else handler(NavigationActionPolicy::Allow);
}

// first marks the app's own request; later calls are redirect hops, counted by redirects, which
// skip the start bookkeeping.
void WebView::startLoad(const net::URLRequest& request, long historyTarget, int redirects, bool first) {
    std::string scheme = schemeOf(request.url);
    loading_ = true;
    if (first) {
        provisionalURL_ = request.url;
        // The bridge goes with the address the app gave (a page of the history keeps its
        // own), wherever its redirects lead.
        const bool revisit = historyTarget >= 0 && historyTarget < static_cast<long>(history_.size());
        // A revisited history entry keeps the bridge it first got; a new load takes the request's
        // URL, and redirects later leave it unchanged.
        bridgeURL_ = revisit ? history_[historyTarget].bridgeURL : request.url;
        hideFailure();
        record("start", request.url);
        if (auto d = navigationDelegate()) d->didStartProvisionalNavigation(*this);
    }
    // A server's redirect leads to a web page only: a data:, about: or file: page would
    // show what the server wrote under no origin of its own.
    if (!first && scheme != "http" && scheme != "https") {
        fail({-1002, "NSURLErrorDomain", "unsupported URL", request.url}, true);
        return;
    }
    // about: shows an empty text/html document; a data: URL supplies its own body and media type,
    // and a malformed one fails.
    if (scheme == "about" || scheme == "data") {
        std::string body, contentType = "text/html";
        if (scheme == "data") {
            std::optional<foundation::DataUrl> data = foundation::readDataUrl(request.url);
            if (!data) {
                fail({-1000, "NSURLErrorDomain", "bad URL", request.url}, true);
                return;
            }
            body = std::move(data->body);
            contentType = std::move(data->mediaType);
        }
        auto weak = weakSelf<WebView>();
        unsigned long gen = generation_;
        // Commits on a later main-queue turn, so loadRequest returns before any commit callback
        // arrives, just as with a network load; a stop before then drops the commit.
        foundation::dispatch::mainQueue()->async([weak, gen, request, body, contentType, historyTarget] {
            auto self = weak.lock();
            if (!self || self->generation_ != gen) return;
            self->commit(request.url, request, body, contentType, historyTarget);
        });
        return;
    }
    // Any other scheme, for example file: or ftp:, fails as unsupported.
    if (scheme != "http" && scheme != "https") {
        fail({-1002, "NSURLErrorDomain", "unsupported URL", request.url}, true);
        return;
    }
    auto weak = weakSelf<WebView>();
    unsigned long gen = generation_;
    // cancelLoad_ holds the canceller until the reply comes in, then is cleared before the reply
    // is handled, so a later stop does not cancel a task that has finished.
    cancelLoad_ = pageLoader()->load(request, [weak, gen, request, historyTarget, redirects](WebLoadResult r) {
        auto self = weak.lock();
        if (!self || self->generation_ != gen) return;
        self->cancelLoad_ = nullptr;
        self->handleResult(request, historyTarget, redirects, std::move(r));
    });
}

void WebView::handleResult(const net::URLRequest& request, long historyTarget, int redirects, WebLoadResult r) {
    if (!r.ok) {
        fail(r.error, true);
        return;
    }
    std::string location = r.headers.get("Location");
    // Only a 3xx reply with a Location header is followed; a 3xx reply without one falls through
    // and commits its body.
    if (r.statusCode >= 300 && r.statusCode < 400 && !location.empty()) {
        // redirects counts the hops already taken, so the chain fails as soon as one more hop
        // would pass kMaximumRedirects.
        if (redirects >= kMaximumRedirects) {
            fail({-1007, "NSURLErrorDomain", "too many HTTP redirects", request.url}, true);
            return;
        }
        net::URLRequest next = request;
        // The Location is resolved against the URL that answered, which may already differ from
        // the one requested.
        next.url = resolveURL(r.url.empty() ? request.url : r.url, location);
        // Credentials stay with their origin: another scheme, host or port gets none.
        if (!net::sameOrigin(request.url, next.url)) net::dropCredentialHeaders(next.headers);
        // 301, 302 and 303 turn a POST into a GET without a body, as browsers do.
        if (r.statusCode == 303 || ((r.statusCode == 301 || r.statusCode == 302) && request.httpMethod == "POST")) {
            next.httpMethod = "GET";
            next.httpBody.clear();
            next.headers.remove("Content-Type");
            next.headers.remove("Content-Length");
        }
        record("redirect", next.url, std::to_string(r.statusCode));
        if (auto d = navigationDelegate()) d->didReceiveServerRedirectForProvisionalNavigation(*this);
        NavigationAction action{next, NavigationType::Other, true, true};
        record("action", next.url, "redirect", &next.headers);
        unsigned long gen = generation_;
        auto weak = weakSelf<WebView>();
        auto decided = std::make_shared<bool>(false);
        // Like navigate's handler, it records a cancel even when the load has been superseded, and
        // then acts only if the generation is unchanged.
        auto handler = [weak, gen, next, historyTarget, redirects, decided](NavigationActionPolicy policy) {
            if (*decided) return;
            *decided = true;
            auto self = weak.lock();
            if (!self) return;
            if (policy == NavigationActionPolicy::Cancel) self->record("cancel", next.url);
            if (self->generation_ != gen) return;
            if (policy == NavigationActionPolicy::Cancel) {
                // A cancelled redirect ends the load without following it; showFailure does not
                // show the interrupted-frame code.
                self->loading_ = false;
                // A cancelled redirect ends the navigation as a failed one.
                self->fail(
                    {kFrameLoadInterruptedError, "WebKitErrorDomain", "Frame load interrupted", next.url},
                    true);
                return;
            }
            self->record("allow", next.url);
            self->provisionalURL_ = next.url;
            // first is false here, so startLoad sends no second didStartProvisionalNavigation and
            // allows only http and https.
            self->startLoad(next, historyTarget, redirects + 1, false);
        };
        if (auto d = navigationDelegate()) d->decidePolicyForNavigationAction(*this, action, handler);
        else handler(NavigationActionPolicy::Allow);
        return;
    }
    // An error status that has a body is committed and shown as the page, like any other document.
    if (r.statusCode >= 400 && r.body.empty()) {
        // An error with no page of its own leaves nothing to show: the load fails, where a
        // browser shows its own error page.
        fail({-1011, "NSURLErrorDomain", "bad server response: HTTP " + std::to_string(r.statusCode),
              r.url.empty() ? request.url : r.url},
             true);
        return;
    }
    std::string contentType = r.headers.get("Content-Type");
    // The header is preferred because it keeps the charset; the response's MIME type is only the
    // fallback.
    if (contentType.empty()) contentType = r.mimeType;
    commit(r.url.empty() ? request.url : r.url, request, r.body, contentType, historyTarget);
}

void WebView::commit(const std::string& url, const net::URLRequest& original, const std::string& body,
                     const std::string& contentType, long historyTarget) {
    // Holds the view alive through the delegate calls below, in case a delegate releases it.
    auto keep = sharedSelf<WebView>();
    // A revisit moves current_ to the target and takes the URL where the load landed, since
    // redirects may have moved it.
    if (historyTarget >= 0 && historyTarget < static_cast<long>(history_.size())) {
        current_ = historyTarget;
        history_[current_].url = url;
    } else {
        // A new page drops the forward list.
        if (current_ + 1 < static_cast<long>(history_.size())) history_.resize(static_cast<std::size_t>(current_ + 1));
        // A new entry stores the original request, so a reload replays the whole redirect chain,
        // together with the bridge chosen at the start of the load.
        history_.push_back({original, url, bridgeURL_});
        current_ = static_cast<long>(history_.size()) - 1;
    }
    content_ = body;
    pageDrawn_ = false;
    // The title is parsed only for HTML or unknown content types: "text/plain" gives no title,
    // "text/html; charset=utf-8" does.
    title_ = contentType.empty() || lower(contentType).find("html") != std::string::npos ? titleOf(body) : "";
    if (page_) {
        updatePageContent();
        page_->show(url, body, contentType, history_[current_].bridgeURL);
    }
    record("commit", url);
    if (auto d = navigationDelegate()) d->didCommitNavigation(*this);
    // With an engine, loading_ stays true and finishLoad waits for pageShown to report this URL
    // under this generation.
    if (page_) {
        // Finished once the page engine has loaded the document with its images, style
        // sheets and scripts.
        showing_ = url;
        showingGeneration_ = generation_;
        loading_ = true;
        return;
    }
    finishLoad(url);
}

void WebView::finishLoad(const std::string& url) {
    auto keep = sharedSelf<WebView>();
    // Clears loading_ before the delegate hears of the finish, so the delegate sees the load as
    // done.
    loading_ = false;
    record("finish", url, title_);
    if (auto d = navigationDelegate()) d->didFinishNavigation(*this);
}

// Ends the load: shows the failure text, records and logs it, then reports it as provisional
// (before a commit) or as a failure after the commit.
void WebView::fail(const WebError& error, bool provisional) {
    auto keep = sharedSelf<WebView>();
    loading_ = false;
    showFailure(error);
    record("fail", error.failingURL, std::to_string(error.code) + " " + error.description);
    foundation::logf(foundation::LogLevel::Debug, kTag, "load failed: %ld %s", error.code, error.description.c_str());
    if (auto d = navigationDelegate()) {
        if (provisional) d->didFailProvisionalNavigation(*this, error);
        else d->didFailNavigation(*this, error);
    }
}

// ---- failures in words

std::string WebView::failureTextFor(const WebError& error) {
    std::string why;
    // Maps the URL error codes to readable reasons for the player; any other code shows a general
    // network-error line with its number.
    switch (error.code) {
        case net::URLErrorCannotFindHost:
        case net::URLErrorCannotConnectToHost:
        case net::URLErrorNotConnectedToInternet:
            why = "无法连接到服务器，请检查网络后重试";
            break;
        case net::URLErrorTimedOut:
            why = "服务器没有响应，请稍后重试";
            break;
        case net::URLErrorNetworkConnectionLost:
            why = "连接中断，网页没有完整收到，请重试";
            break;
        case net::URLErrorBadServerResponse: {
            why = "服务器出错了，请稍后重试";
            // "bad server response: HTTP 503" names the status.
            const auto at = error.description.rfind("HTTP ");
            if (at != std::string::npos) why += "（" + error.description.substr(at) + "）";
            break;
        }
        case net::URLErrorBadURL:
        case net::URLErrorUnsupportedURL:
            why = "无法打开这个网址";
            break;
        case net::URLErrorHTTPTooManyRedirects:
            why = "网页跳转次数过多";
            break;
        case net::URLErrorUserCancelledAuthentication:
            why = "无法建立安全连接";
            break;
        case kPageEngineStoppedError:
            why = "网页意外停止运行，请返回后重新打开";
            break;
        default:
            why = "网络错误（" + std::to_string(error.code) + "），请稍后重试";
            break;
    }
    // A heading line and the reason are separated by a newline; the label allows any number of
    // lines.
    return "网页加载失败\n" + why;
}

// Empty when no failure label exists or it is hidden.
std::string WebView::failureText() const {
    return failureLabel_ && !failureLabel_->isHidden() ? failureLabel_->text() : std::string();
}

void WebView::showFailure(const WebError& error) {
    // A load the app stopped, or a navigation its delegate turned away (a payment app's
    // link, a page opened elsewhere), is no failure the player needs to read about.
    if (error.code == net::URLErrorCancelled || error.code == kFrameLoadInterruptedError) return;
    // The label is made once, on the first failure, and then reused.
    if (!failureLabel_) {
        failureLabel_ = make<Label>();
        failureLabel_->setNumberOfLines(0);
        failureLabel_->setTextAlignment(TextAlignment::Center);
        failureLabel_->setFont(Font::systemFont(15));
        failureLabel_->setTextColor(Color::white(0.33));
        // Opaque: what the page had painted before it failed does not show through.
        failureLabel_->setBackgroundColor(Color::whiteColor());
        addSubview(failureLabel_);
    }
    failureLabel_->setText(failureTextFor(error));
    failureLabel_->setHidden(false);
    // Raised above the content view so it covers the page's last picture; setNeedsLayout places it
    // inside pageArea.
    bringSubviewToFront(failureLabel_.get());
    setNeedsLayout();
}

void WebView::hideFailure() {
    // Only hides the label; its text stays until the next failure replaces it.
    if (failureLabel_) failureLabel_->setHidden(true);
}

void WebView::pageEngineStopped() {
    // The failing URL is the current one, since the page that ended was showing or loading there.
    const WebError stopped{kPageEngineStoppedError, "WKErrorDomain", "the page's process ended", URL()};
    pageDrawn_ = false;
    if (loading_) {
        // The load ends as failed: after its commit when its document was being shown.
        const bool provisional = showing_.empty();
        showing_.clear();
        fail(stopped, provisional);
        return;
    }
    // The page that showed is gone; nothing was loading, so no load ends.
    showFailure(stopped);
}

// Follows the start steps of startLoad without asking the delegate: the base URL, or about:blank,
// becomes both the page's URL and its bridge. The HTML is committed as UTF-8 text/html on a later
// main-queue turn, unless a stop comes first.
void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    stopLoading();
    std::string url = baseURL.empty() ? "about:blank" : baseURL;
    provisionalURL_ = url;
    bridgeURL_ = url;
    loading_ = true;
    hideFailure();
    record("start", url);
    if (auto d = navigationDelegate()) d->didStartProvisionalNavigation(*this);
    auto weak = weakSelf<WebView>();
    unsigned long gen = generation_;
    foundation::dispatch::mainQueue()->async([weak, gen, url, html] {
        auto self = weak.lock();
        if (!self || self->generation_ != gen) return;
        self->commit(url, net::URLRequest(url), html, "text/html; charset=utf-8", -1);
    });
}

// ---- the page's side

void WebView::pageAlert(const std::string& message, std::function<void()> done) {
    // Every page dialog is recorded with the current URL and its message before the UI delegate
    // sees it.
    record("alert", URL(), message);
    // An empty callback becomes a no-op, so the delegate can always call it; with no delegate the
    // alert is dismissed at once.
    auto finish = done ? std::move(done) : [] {};
    if (auto d = uiDelegate()) d->runJavaScriptAlertPanel(*this, message, finish);
    else finish();
}

void WebView::pageConfirm(const std::string& message, std::function<void(bool)> done) {
    record("confirm", URL(), message);
    auto finish = [done](bool answer) {
        if (done) done(answer);
    };
    // With no UI delegate, a confirm is answered false.
    if (auto d = uiDelegate()) d->runJavaScriptConfirmPanel(*this, message, finish);
    else finish(false);
}

void WebView::pagePrompt(const std::string& prompt, const std::string& defaultText,
                         std::function<void(std::optional<std::string>)> done) {
    record("prompt", URL(), prompt);
    auto finish = [done](std::optional<std::string> answer) {
        if (done) done(std::move(answer));
    };
    // With no UI delegate, a prompt is answered as cancelled (nullopt).
    if (auto d = uiDelegate()) d->runJavaScriptTextInputPanel(*this, prompt, defaultText, finish);
    else finish(std::nullopt);
}

std::string WebView::shownBridgeURL() const {
    // Before the first commit, this is the bridge of the load in progress.
    if (current_ >= 0 && current_ < static_cast<long>(history_.size())) return history_[current_].bridgeURL;
    return bridgeURL_;
}

bool WebView::pagePostMessage(const std::string& name, const foundation::Value& body) {
    // A page whose current URL is not of the bridge's origin has its message recorded but never
    // delivered.
    if (!net::sameOrigin(URL(), shownBridgeURL())) {
        record("message", URL(), name + " " + body.toJSON());
        return false;
    }
    return deliverMessage(name, body);
}

bool WebView::deliverMessage(const std::string& name, const foundation::Value& body) {
    auto h = configuration_.userContentController->handler(name);
    // Recorded before the handler lookup, so messages with no handler still appear in the
    // recorder; they return false.
    record("message", URL(), name + " " + body.toJSON());
    if (!h) return false;
    h->didReceiveScriptMessage(*this, {name, body});
    return true;
}

void WebView::evaluateJavaScript(const std::string& script,
                                 std::function<void(const foundation::Value&, const std::optional<WebError>&)> completion) {
    record("script", URL(), script);
    if (page_) {
        page_->evaluate(script, [completion](std::optional<std::string> json, std::string error) {
            if (!completion) return;
            // An engine error becomes a WKErrorDomain WebError carrying the engine's text; a
            // missing JSON result gives an empty Value.
            if (!error.empty()) completion(foundation::Value(), WebError{4, "WKErrorDomain", error, ""});
            else completion(json ? foundation::Value::fromJSON(*json) : foundation::Value(), std::nullopt);
        });
        return;
    }
    if (!completion) return;
    // Without an engine, the failure is delivered on a later main-queue turn, so the completion
    // never runs inside this call.
    foundation::dispatch::mainQueue()->async([completion] {
        completion(foundation::Value(), WebError{4, "WKErrorDomain", "JavaScript is not run by the headless web view", ""});
    });
}

void WebView::dumpProperties(DumpProperties& out) const {
    out.add("url", URL());
    if (!title_.empty()) out.add("title", title_);
    // "drawn" = "false" appears only when no load is running, an engine exists, no failure is
    // shown, and the engine has not yet drawn the page whole at its current size.
    if (loading_) out.add("loading", "true");
    else if (page_ && !pageDrawn_ && failureText().empty())
        out.add("drawn", "false");
}

}  // namespace ui
