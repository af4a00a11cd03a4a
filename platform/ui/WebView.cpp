#include "platform/ui/WebView.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/net/URLSession.h"

namespace ui {

namespace {

const char* const kTag = "WebView";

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
    if (!schemeOf(ref).empty()) return ref;
    std::string scheme = schemeOf(base);
    if (ref.rfind("//", 0) == 0) return scheme + ":" + ref;
    auto authorityStart = base.find("//");
    std::size_t pathStart = authorityStart == std::string::npos ? base.size() : base.find('/', authorityStart + 2);
    if (pathStart == std::string::npos) pathStart = base.size();
    std::string origin = base.substr(0, pathStart);
    if (!ref.empty() && ref[0] == '/') return origin + ref;
    std::string path = base.substr(pathStart);
    auto cut = path.find_first_of("?#");
    if (cut != std::string::npos) path = path.substr(0, cut);
    auto slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "/" : path.substr(0, slash + 1);
    if (!ref.empty() && (ref[0] == '?' || ref[0] == '#')) return origin + path + ref;
    return origin + dir + ref;
}

std::string titleOf(const std::string& html) {
    std::string l = lower(html);
    auto open = l.find("<title");
    if (open == std::string::npos) return {};
    auto start = l.find('>', open);
    if (start == std::string::npos) return {};
    auto end = l.find("</title", start);
    if (end == std::string::npos) return {};
    std::string t = html.substr(start + 1, end - start - 1);
    auto b = t.find_first_not_of(" \t\r\n");
    auto e = t.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
}

// The platform's HTTP stack, redirects handed back to the web view.
class SessionDelegate : public net::URLSessionDelegate {
public:
    bool willPerformHTTPRedirection(net::URLSession&, net::URLSessionTask&, const net::HTTPURLResponse&,
                                    const net::URLRequest&) override {
        return false;
    }
};

class NetPageLoader : public WebPageLoader {
public:
    NetPageLoader()
        : delegate_(std::make_shared<SessionDelegate>()),
          session_(net::URLSession::create({}, delegate_, foundation::dispatch::mainQueue())) {}

    std::function<void()> load(const net::URLRequest& request, std::function<void(WebLoadResult)> done) override {
        auto task = session_->dataTask(request, [done, url = request.url](
                                                    const std::string& data,
                                                    std::shared_ptr<const net::HTTPURLResponse> response,
                                                    const net::URLError& error) {
            WebLoadResult r;
            r.url = url;
            if (response) {
                r.ok = true;
                r.statusCode = response->statusCode;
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
        std::weak_ptr<net::URLSessionTask> weak = task;
        return [weak] {
            if (auto t = weak.lock()) t->cancel();
        };
    }

private:
    std::shared_ptr<SessionDelegate> delegate_;
    std::shared_ptr<net::URLSession> session_;
};

std::shared_ptr<WebPageLoader>& installedLoader() {
    static std::shared_ptr<WebPageLoader> loader;
    return loader;
}

std::shared_ptr<WebPageLoader> pageLoader() {
    auto& l = installedLoader();
    if (!l) l = std::make_shared<NetPageLoader>();
    return l;
}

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

// ---- content controller

void UserContentController::addScriptMessageHandler(std::weak_ptr<ScriptMessageHandler> handler,
                                                    const std::string& name) {
    handlers_[name] = std::move(handler);
}

void UserContentController::removeScriptMessageHandlerForName(const std::string& name) { handlers_.erase(name); }

bool UserContentController::hasScriptMessageHandler(const std::string& name) const {
    return handlers_.count(name) > 0;
}

std::shared_ptr<ScriptMessageHandler> UserContentController::handler(const std::string& name) const {
    auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : it->second.lock();
}

// ---- recorder

WebViewRecorder& WebViewRecorder::shared() {
    static WebViewRecorder recorder;
    return recorder;
}

std::vector<WebViewRecorder::Entry> WebViewRecorder::entries(const std::string& event) const {
    std::vector<Entry> out;
    for (const auto& e : entries_)
        if (e.event == event) out.push_back(e);
    return out;
}

// ---- view

void WebView::setPageLoader(std::shared_ptr<WebPageLoader> loader) { installedLoader() = std::move(loader); }

WebView::WebView(const Rect& frame, WebViewConfiguration configuration)
    : View(frame), configuration_(std::move(configuration)) {
    if (!configuration_.userContentController)
        configuration_.userContentController = std::make_shared<UserContentController>();
}

WebView::~WebView() {
    if (cancelLoad_) cancelLoad_();
}

void WebView::didInit() {
    scrollView_ = make<ScrollView>(bounds());
    scrollView_->setInternalSubview(true);
    addSubview(scrollView_);
}

void WebView::layoutSubviews() { scrollView_->setFrame(bounds()); }

void WebView::record(const std::string& event, const std::string& url, const std::string& detail,
                     const net::HTTPHeaderFields* headers) {
    WebViewRecorder::Entry e{event, url, detail, headers ? *headers : net::HTTPHeaderFields()};
    WebViewRecorder::shared().record(std::move(e));
}

std::string WebView::URL() const {
    if (current_ >= 0 && current_ < static_cast<long>(history_.size())) return history_[current_].url;
    return provisionalURL_;
}

std::vector<std::string> WebView::backForwardURLs() const {
    std::vector<std::string> out;
    for (const auto& h : history_) out.push_back(h.url);
    return out;
}

void WebView::loadRequest(const net::URLRequest& request) { navigate(request, NavigationType::Other, false, -1); }

void WebView::reload() {
    if (current_ < 0) return;
    navigate(history_[current_].request, NavigationType::Reload, false, current_);
}

void WebView::goBack() {
    if (!canGoBack()) return;
    navigate(history_[current_ - 1].request, NavigationType::BackForward, false, current_ - 1);
}

void WebView::goForward() {
    if (!canGoForward()) return;
    navigate(history_[current_ + 1].request, NavigationType::BackForward, false, current_ + 1);
}

void WebView::stopLoading() {
    ++generation_;
    if (cancelLoad_) cancelLoad_();
    cancelLoad_ = nullptr;
    loading_ = false;
}

void WebView::pageFollowLink(const std::string& url) {
    std::string base = URL();
    navigate(net::URLRequest(base.empty() ? url : resolveURL(base, url)), NavigationType::LinkActivated, false, -1);
}

// Asks the delegate, then loads. historyTarget: the back-forward entry being revisited,
// or -1 for a new entry.
void WebView::navigate(net::URLRequest request, NavigationType type, bool isRedirect, long historyTarget) {
    stopLoading();
    unsigned long gen = generation_;
    NavigationAction action{request, type, isRedirect, true};
    record("action", request.url, navigationTypeName(type), &request.headers);
    auto weak = weakSelf<WebView>();
    auto decided = std::make_shared<bool>(false);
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

void WebView::startLoad(const net::URLRequest& request, long historyTarget, int redirects, bool first) {
    std::string scheme = schemeOf(request.url);
    loading_ = true;
    if (first) {
        provisionalURL_ = request.url;
        record("start", request.url);
        if (auto d = navigationDelegate()) d->didStartProvisionalNavigation(*this);
    }
    if (scheme == "about" || scheme == "data") {
        std::string body;
        if (scheme == "data") {
            auto comma = request.url.find(',');
            body = comma == std::string::npos ? "" : request.url.substr(comma + 1);
        }
        auto weak = weakSelf<WebView>();
        unsigned long gen = generation_;
        foundation::dispatch::mainQueue()->async([weak, gen, request, body, historyTarget] {
            auto self = weak.lock();
            if (!self || self->generation_ != gen) return;
            self->commit(request.url, request, body, historyTarget);
        });
        return;
    }
    if (scheme != "http" && scheme != "https") {
        fail({-1002, "NSURLErrorDomain", "unsupported URL", request.url}, true);
        return;
    }
    auto weak = weakSelf<WebView>();
    unsigned long gen = generation_;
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
    if (r.statusCode >= 300 && r.statusCode < 400 && !location.empty()) {
        if (redirects >= kMaximumRedirects) {
            fail({-1007, "NSURLErrorDomain", "too many HTTP redirects", request.url}, true);
            return;
        }
        net::URLRequest next = request;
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
        auto handler = [weak, gen, next, historyTarget, redirects, decided](NavigationActionPolicy policy) {
            if (*decided) return;
            *decided = true;
            auto self = weak.lock();
            if (!self) return;
            if (policy == NavigationActionPolicy::Cancel) self->record("cancel", next.url);
            if (self->generation_ != gen) return;
            if (policy == NavigationActionPolicy::Cancel) {
                self->loading_ = false;
                // A cancelled redirect ends the navigation as a failed one.
                self->fail({102, "WebKitErrorDomain", "Frame load interrupted", next.url}, true);
                return;
            }
            self->record("allow", next.url);
            self->provisionalURL_ = next.url;
            self->startLoad(next, historyTarget, redirects + 1, false);
        };
        if (auto d = navigationDelegate()) d->decidePolicyForNavigationAction(*this, action, handler);
        else handler(NavigationActionPolicy::Allow);
        return;
    }
    commit(r.url.empty() ? request.url : r.url, request, r.body, historyTarget);
}

void WebView::commit(const std::string& url, const net::URLRequest& original, const std::string& body,
                     long historyTarget) {
    auto keep = sharedSelf<WebView>();
    if (historyTarget >= 0 && historyTarget < static_cast<long>(history_.size())) {
        current_ = historyTarget;
        history_[current_].url = url;
    } else {
        // A new page drops the forward list.
        if (current_ + 1 < static_cast<long>(history_.size())) history_.resize(static_cast<std::size_t>(current_ + 1));
        history_.push_back({original, url});
        current_ = static_cast<long>(history_.size()) - 1;
    }
    content_ = body;
    title_ = titleOf(body);
    record("commit", url);
    if (auto d = navigationDelegate()) d->didCommitNavigation(*this);
    loading_ = false;
    record("finish", url, title_);
    if (auto d = navigationDelegate()) d->didFinishNavigation(*this);
}

void WebView::fail(const WebError& error, bool provisional) {
    auto keep = sharedSelf<WebView>();
    loading_ = false;
    record("fail", error.failingURL, std::to_string(error.code) + " " + error.description);
    foundation::logf(foundation::LogLevel::Debug, kTag, "load failed: %ld %s", error.code, error.description.c_str());
    if (auto d = navigationDelegate()) {
        if (provisional) d->didFailProvisionalNavigation(*this, error);
        else d->didFailNavigation(*this, error);
    }
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    stopLoading();
    std::string url = baseURL.empty() ? "about:blank" : baseURL;
    provisionalURL_ = url;
    loading_ = true;
    record("start", url);
    if (auto d = navigationDelegate()) d->didStartProvisionalNavigation(*this);
    auto weak = weakSelf<WebView>();
    unsigned long gen = generation_;
    foundation::dispatch::mainQueue()->async([weak, gen, url, html] {
        auto self = weak.lock();
        if (!self || self->generation_ != gen) return;
        self->commit(url, net::URLRequest(url), html, -1);
    });
}

// ---- the page's side

void WebView::pageAlert(const std::string& message, std::function<void()> done) {
    record("alert", URL(), message);
    auto finish = done ? std::move(done) : [] {};
    if (auto d = uiDelegate()) d->runJavaScriptAlertPanel(*this, message, finish);
    else finish();
}

void WebView::pageConfirm(const std::string& message, std::function<void(bool)> done) {
    record("confirm", URL(), message);
    auto finish = [done](bool answer) {
        if (done) done(answer);
    };
    if (auto d = uiDelegate()) d->runJavaScriptConfirmPanel(*this, message, finish);
    else finish(false);
}

void WebView::pagePrompt(const std::string& prompt, const std::string& defaultText,
                         std::function<void(std::optional<std::string>)> done) {
    record("prompt", URL(), prompt);
    auto finish = [done](std::optional<std::string> answer) {
        if (done) done(std::move(answer));
    };
    if (auto d = uiDelegate()) d->runJavaScriptTextInputPanel(*this, prompt, defaultText, finish);
    else finish(std::nullopt);
}

bool WebView::pagePostMessage(const std::string& name, const foundation::Value& body) {
    auto h = configuration_.userContentController->handler(name);
    record("message", URL(), name + " " + body.toJSON());
    if (!h) return false;
    h->didReceiveScriptMessage(*this, {name, body});
    return true;
}

void WebView::evaluateJavaScript(const std::string& script,
                                 std::function<void(const foundation::Value&, const std::optional<WebError>&)> completion) {
    record("script", URL(), script);
    if (!completion) return;
    foundation::dispatch::mainQueue()->async([completion] {
        completion(foundation::Value(), WebError{4, "WKErrorDomain", "JavaScript is not run by the headless web view", ""});
    });
}

void WebView::dumpProperties(DumpProperties& out) const {
    out.add("url", URL());
    if (!title_.empty()) out.add("title", title_);
    if (loading_) out.add("loading", "true");
}

}  // namespace ui
