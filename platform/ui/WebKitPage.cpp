// The web engine behind web views: a WebKit view in an off-screen GTK window, one per web
// view, on the same WebKit release as the JavaScriptCore the runtime links. GTK's main
// context is iterated from the platform's run loop; the page paints in software, and what
// each paint damaged in the off-screen window is copied into the page's picture for the
// view tree. The engine's cookies are kept in step with the URL sessions' store.
#include "platform/ui/WebPage.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/net/URLSession.h"
#include "platform/ui/Image.h"
#include "platform/ui/WebView.h"

#ifdef NIMBO_HAVE_WEBKIT
#include <webkit2/webkit2.h>
#endif

namespace ui {

namespace {

const char* const kTag = "WebView";

bool engineSwitchedOff() {
    const char* choice = std::getenv("NIMBO_WEB_ENGINE");
    return choice && std::strcmp(choice, "none") == 0;
}

}  // namespace

#ifndef NIMBO_HAVE_WEBKIT

bool WebPage::available() {
    static bool logged = false;
    if (!logged && !engineSwitchedOff())
        foundation::log(foundation::LogLevel::Warning, kTag,
                        "web views cannot show pages: built without the web engine; pages are loaded but not shown");
    logged = true;
    return false;
}

std::unique_ptr<WebPage> WebPage::create(WebPageClient&) {
    available();
    return nullptr;
}

void WebPage::prepare() {}

#else

namespace {

class WebKitPage;

// The page's focus is watched by a script of the app's own (in a world of its own, out
// of the page's sight) that tells whether a text field has it.
const char* const kInputWorld = "nimbo-input";
const char* const kEditingChannel = "nimboEditing";
const char* const kEditingWatch =
    "(function(){"
    "function editing(){var e=document.activeElement;if(!e)return false;if(e.isContentEditable)return true;"
    "if(e.tagName==='TEXTAREA')return !e.readOnly&&!e.disabled;if(e.tagName!=='INPUT')return false;"
    "return !e.readOnly&&!e.disabled&&"
    "!/^(button|checkbox|color|file|hidden|image|radio|range|reset|submit)$/.test(e.type);}"
    "var last=false;"
    "function report(){var now=editing();if(now!==last){last=now;"
    "window.webkit.messageHandlers.nimboEditing.postMessage(now);}}"
    "document.addEventListener('focusin',report,true);"
    "document.addEventListener('focusout',function(){setTimeout(report,0);},true);"
    "})();";

// window.stop() of the top document ends the navigations the page asked for before it, as on
// the web; the engine stops its loads but carries out a navigation asked for in the same
// turn (location = url; window.stop()), which it has only scheduled. The top document's stop
// is wrapped (in the page's own world, with the platform's functions taken at the start) to
// tell a watch of the app's own world, in the input world, which says so to the app and, on
// a timer set then, that the page's turn is over: a navigation the page scheduled before the
// stop is decided between the two (the engine runs its timers in the order they were set), one
// it asked for after the stop, after them. Navigations a link starts at once are not scheduled,
// and a stop in a click handler does not end the link's.
const char* const kStopChannel = "nimboStop";
const char* const kStopWrap =
    "(function(){var apply=Reflect.apply,original=window.stop,dispatch=EventTarget.prototype.dispatchEvent,"
    "Made=Event,doc=document;"
    "window.stop=function stop(){apply(dispatch,doc,[new Made('nimbo-stop')]);return apply(original,window,[]);};"
    "})();";
// Stops in one run of script are told once, their turn's end timed from the last of them.
const char* const kStopWatch =
    "(function(){var post=function(what){window.webkit.messageHandlers.nimboStop.postMessage(what);},"
    "timer=0,told=false;"
    "document.addEventListener('nimbo-stop',function(){"
    "if(told)clearTimeout(timer);else{told=true;post('stop');queueMicrotask(function(){told=false;});}"
    "timer=setTimeout(function(){post('turn');},0);},true);})();";

// The page's messages reach the app only from its top document's own script, and only
// while that document is of the bridge's origin (that of the address the app gave).
// window.webkit.messageHandlers[name], which a script run at the start of such a top
// document alone gives the page's own world, is the window of a hidden frame of the top
// document (in a shadow tree, out of window.frames): its postMessage is the window's own,
// so each message event names the window whose script called it as its source. The app's
// message channel lives in a world of its own, out of the page's reach, where the top
// document's listener hears each hidden frame and hands on what its messages are and who
// sent them. A frame of another origin cannot reach the top document's objects at all; a
// frame of the page's own origin (one nested in a frame of another, run with the query
// that frame chose) reaches them, but posts as itself and is not heard.
const char* const kBridgeWorld = "nimbo-bridge";
const char* const kBridgeChannel = "nimboBridge";

// Whether the top document is of the bridge's origin (givenJSON: the app's address as a
// JSON text); an opaque origin (data:, about:, a sandbox) is never.
std::string bridgeOriginTest(const std::string& givenJSON) {
    return "var given=new URL(" + givenJSON + ").origin;if(given==='null'||given!==location.origin)return;";
}

// A page hands the app at most this many messages a second; the rest are dropped where the
// page runs, before they cost the app's main thread anything, and counted. The app holds
// the bound again over the documents the page goes through (each counts only its own).
constexpr int kMessagesPerSecond = 1000;
// A message is a link or an action: one whose JSON text is longer than this (in bytes of
// UTF-8) is dropped where the page runs, its size found before any JSON is made of it.
constexpr int kLargestMessage = 64 * 1024;
// And the messages a page hands the app in a second hold at most this many bytes.
constexpr int kMessageBytesPerSecond = 1024 * 1024;

// The app's listener: each hidden frame the page's stand-in announces is heard once, and
// the messages the engine delivers to it (not events a script made) are handed on, as
// their JSON text, with whether the top document's own script sent them. A message too
// large, or one past the second's bound on messages or on bytes, is dropped; the counts
// of those dropped are handed on at the end of their second, or when the document goes.
// The size of a message is first found by a walk that counts, from below, the characters
// of its JSON text and stops once they pass the bound (so a huge text, a long or sparse
// array, a typed array or a structure that repeats or loops costs no more than the bound);
// only a message within it is turned to JSON, which is measured again.
std::string bridgeListener(const std::string& givenJSON) {
    const std::string largest = std::to_string(kLargestMessage);
    return "(function(){" + bridgeOriginTest(givenJSON) +
           "var heard=new WeakSet(),since=0,sent=0,bytes=0,report=0,dropped={count:0,bytes:0,large:0};"
           "function send(what){window.webkit.messageHandlers.nimboBridge.postMessage(what);}"
           "function tell(){if(report)clearTimeout(report);report=0;"
           "if(dropped.count||dropped.bytes||dropped.large)send({dropped:dropped});"
           "dropped={count:0,bytes:0,large:0};}"
           "function drop(why,now){dropped[why]++;if(!report)report=setTimeout(tell,since+1000-now);}"
           "function fits(v,left){var todo=[v];while(todo.length&&left>=0){var x=todo.pop();"
           "if(typeof x==='string')left-=x.length+2;else if(x===null||typeof x!=='object')left-=1;"
           "else if(ArrayBuffer.isView(x))left-=2+6*(x.length||0);"
           "else if(Array.isArray(x)){left-=2+x.length;for(var i=0;i<x.length&&left>=0;i++)todo.push(x[i]);}"
           "else{left-=2;for(var k in x){if(left<0)break;"
           "if(Object.prototype.hasOwnProperty.call(x,k)){left-=k.length+3;todo.push(x[k]);}}}}"
           "return left>=0;}"
           "function utf8(s){var n=s.length;for(var i=0;i<s.length;i++){var c=s.charCodeAt(i);"
           "if(c>=0x80)n+=c<0x800||(c>=0xD800&&c<=0xDFFF)?1:2;}return n;}"
           "function hand(name,m){var now=Date.now();if(now-since>=1000){since=now;sent=0;bytes=0;}"
           "if(++sent>" +
           std::to_string(kMessagesPerSecond) +
           ")return drop('count',now);"
           "var body=m.data===undefined?null:m.data,json=null,size=0;"
           "if(fits(body," + largest + ")){try{json=JSON.stringify(body)}catch(e){json='null'}"
           "if(json===undefined)json='null';}"
           "if(json===null||json.length>" + largest + "||(size=utf8(json))>" + largest +
           ")return drop('large',now);"
           "if(bytes+size>" + std::to_string(kMessageBytesPerSecond) +
           ")return drop('bytes',now);bytes+=size;"
           "send({name:name,page:location.origin,top:m.source===window,from:m.origin,json:json});}"
           "addEventListener('pagehide',tell,true);"
           "document.addEventListener('nimbo-bridge-frame',function(e){var name=e.detail,host=e.target,"
           "frame=host&&host.shadowRoot&&host.shadowRoot.firstChild,target=frame&&frame.contentWindow;"
           "if(typeof name!=='string'||!target||heard.has(target))return;heard.add(target);"
           "target.addEventListener('message',function(m){if(m.isTrusted)hand(name,m);});},true);})();";
}

// The page's stand-in of window.webkit.messageHandlers for the names (a JSON array): each
// name's hidden frame is made when the page first asks for it, and again when the page has
// taken it out of the document. The platform's functions it uses are taken at the start,
// called without Function.prototype.call, and its frames are kept off Object.prototype, so
// what the page replaces later does not reach them.
std::string bridgeHandlers(const std::string& namesJSON, const std::string& givenJSON) {
    return "(function(){" + bridgeOriginTest(givenJSON) + "var names=" + namesJSON +
           ",own=Function.prototype.bind.bind(Function.prototype.call),"
           "getter=function(type,name){"
           "return own(Object.getOwnPropertyDescriptor(type.prototype,name).get);},"
           "create=own(Document.prototype.createElement),append=own(Node.prototype.appendChild),"
           "attach=own(Element.prototype.attachShadow),dispatch=own(EventTarget.prototype.dispatchEvent),"
           "setAttribute=own(Element.prototype.setAttribute),root=getter(Document,'documentElement'),"
           "windowOf=getter(HTMLIFrameElement,'contentWindow'),Announce=CustomEvent,doc=document,"
           "frames=Object.create(null),handlers={};"
           "function handler(name){var frame=frames[name],shown=frame&&windowOf(frame);"
           "if(shown)return shown;var host=create(doc,'nimbo-bridge');"
           "setAttribute(host,'style','display:none!important');"
           "frame=create(doc,'iframe');append(attach(host,{mode:'open'}),frame);"
           "append(root(doc)||doc,host);"
           "dispatch(host,new Announce('nimbo-bridge-frame',{detail:name}));"
           "frames[name]=frame;return windowOf(frame);}"
           "names.forEach(function(name){Object.defineProperty(handlers,name,"
           "{get:function(){return handler(name);},enumerable:true});});"
           "Object.defineProperty(window,'webkit',{value:{messageHandlers:handlers},configurable:true,"
           "writable:true});})();";
}

// A navigation the page started, until a response shows whether it loads the top
// document: what it asked for (its address, and the Referer its document gave, which the
// request of its response carries too) and whether it may take the top document elsewhere.
struct PageStart {
    std::string url;
    std::string referer;
    bool mayLeave = true;
};
// The page-started navigations remembered (those of frames never start a load of the top).
constexpr std::size_t kRememberedStarts = 32;

// How far a page scrolls for one unit of a smooth scroll event, in CSS pixels.
constexpr double kPixelsPerScrollUnit = 28;

// The largest picture of a page, in pixels a side and in all (64 MB of RGBA): a view larger
// than that at the screen's scale (a page that sizes its view to its content) is painted
// at a lower scale, its picture stretched over the view, so that its picture, the window
// it is painted in and their copies can always be made.
constexpr double kLargestPictureSide = 8192;
constexpr double kLargestPicturePixels = 4096.0 * 4096.0;

// The scale a page of the size (points) is painted at, for the screen's scale: that scale,
// or a lower one that keeps its picture within the bounds.
double pictureScale(Size size, double screenScale) {
    double scale = screenScale;
    const double width = std::max(size.width, 0.0), height = std::max(size.height, 0.0);
    if (width > 0) scale = std::min(scale, kLargestPictureSide / width);
    if (height > 0) scale = std::min(scale, kLargestPictureSide / height);
    if (width > 0 && height > 0) scale = std::min(scale, std::sqrt(kLargestPicturePixels / (width * height)));
    return scale;
}

// One cookie jar for the app and its pages. The engine keeps cookies of its own, so its
// store and the URL sessions' store are kept in step: before a document is shown, what the
// app's requests changed since the last look (the document's own Set-Cookie among it) goes
// into the engine, and whatever pages change in the engine goes back to the app's store.
// `known_` holds the cookies the engine held at the last look, which tells which side
// changed what.
class CookieBridge {
public:
    explicit CookieBridge(WebKitCookieManager* manager) : manager_(manager) {
        g_signal_connect(manager_, "changed", G_CALLBACK(onChanged), this);
    }

    // Runs `then` once both stores hold the same cookies.
    void sync(std::function<void()> then) {
        waiting_.push_back(std::move(then));
        run();
    }

private:
    using Key = std::tuple<std::string, std::string, std::string>;
    using Cookies = std::map<Key, net::HTTPCookie>;
    static Key keyOf(const net::HTTPCookie& c) { return {c.domain, c.path, c.name}; }

    static void onChanged(WebKitCookieManager*, CookieBridge* self) {
        self->pageChanged_ = true;
        self->run();
    }

    // One look at a time: the engine's changes first, then, for those waiting, the app's.
    void run() {
        if (busy_ || (waiting_.empty() && !pageChanged_)) return;
        busy_ = true;
        pageChanged_ = false;
        auto callers = std::move(waiting_);
        waiting_.clear();
        pull([this, callers = std::move(callers)]() mutable {
            const bool pushes = !callers.empty();
            auto done = [this, callers = std::move(callers)] {
                busy_ = false;
                for (const auto& call : callers) call();
                run();
            };
            if (pushes) push(std::move(done));
            else done();
        });
    }

    struct Step {
        CookieBridge* bridge;
        std::function<void()> then;
    };

    // The engine's changes into the app's store.
    void pull(std::function<void()> then) {
        webkit_cookie_manager_get_all_cookies(manager_, nullptr, onAllCookies, new Step{this, std::move(then)});
    }

    static void onAllCookies(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Step> step(static_cast<Step*>(data));
        GError* error = nullptr;
        GList* list = webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
        if (error) {
            foundation::logf(foundation::LogLevel::Warning, kTag, "the pages' cookies cannot be read: %s",
                             error->message);
            g_error_free(error);
            step->then();
            return;
        }
        Cookies engine;
        for (GList* item = list; item; item = item->next) {
            net::HTTPCookie c = fromSoup(static_cast<SoupCookie*>(item->data));
            engine[keyOf(c)] = c;
        }
        g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
        CookieBridge& self = *step->bridge;
        auto& store = net::HTTPCookieStorage::sharedStorage();
        for (const auto& [key, cookie] : engine) {
            auto known = self.known_.find(key);
            if (known == self.known_.end() || !(known->second == cookie)) store.setCookie(cookie);
        }
        for (const auto& [key, cookie] : self.known_)
            if (!engine.count(key)) store.deleteCookie(cookie);
        self.known_ = std::move(engine);
        step->then();
    }

    // The app's changes into the engine; `then` once the engine has taken them all.
    void push(std::function<void()> then) {
        Cookies app;
        for (const auto& c : net::HTTPCookieStorage::sharedStorage().cookies()) app[keyOf(c)] = c;
        std::vector<std::pair<SoupCookie*, Change*>> added;
        std::vector<std::pair<SoupCookie*, Change*>> removed;
        for (const auto& [key, cookie] : app) {
            auto known = known_.find(key);
            if (known != known_.end() && known->second == cookie) continue;
            auto* change = new Change{this, key, std::nullopt, nullptr};
            if (known != known_.end()) change->before = known->second;
            added.emplace_back(toSoup(cookie), change);
        }
        for (const auto& [key, cookie] : known_)
            if (!app.count(key)) removed.emplace_back(toSoup(cookie), new Change{this, key, cookie, nullptr});
        known_ = std::move(app);
        if (added.empty() && removed.empty()) {
            then();
            return;
        }
        auto left = std::make_shared<std::size_t>(added.size() + removed.size());
        auto finished = std::make_shared<std::function<void()>>([left, then = std::move(then)] {
            if (--*left == 0) then();
        });
        for (auto [cookie, change] : added) {
            change->finished = finished;
            webkit_cookie_manager_add_cookie(manager_, cookie, nullptr, onAdded, change);
            soup_cookie_free(cookie);
        }
        for (auto [cookie, change] : removed) {
            change->finished = finished;
            webkit_cookie_manager_delete_cookie(manager_, cookie, nullptr, onDeleted, change);
            soup_cookie_free(cookie);
        }
    }

    // One cookie added to or deleted from the engine; `before`: what the engine held under
    // its key.
    struct Change {
        CookieBridge* bridge;
        Key key;
        std::optional<net::HTTPCookie> before;
        std::shared_ptr<std::function<void()>> finished;

        void done(bool ok, GError* error) {
            if (!ok) {
                // The engine holds what it held: the next look must not take the difference
                // for a page's change, which would undo the app's change in its own store.
                if (before) bridge->known_[key] = *before;
                else bridge->known_.erase(key);
            }
            if (error) g_error_free(error);
            (*finished)();
        }
    };
    static void onAdded(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Change> change(static_cast<Change*>(data));
        GError* error = nullptr;
        change->done(webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, &error), error);
    }
    static void onDeleted(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Change> change(static_cast<Change*>(data));
        GError* error = nullptr;
        change->done(webkit_cookie_manager_delete_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, &error), error);
    }

    static net::HTTPCookie fromSoup(SoupCookie* s) {
        net::HTTPCookie c;
        c.name = soup_cookie_get_name(s) ? soup_cookie_get_name(s) : "";
        c.value = soup_cookie_get_value(s) ? soup_cookie_get_value(s) : "";
        c.domain = soup_cookie_get_domain(s) ? soup_cookie_get_domain(s) : "";
        c.path = soup_cookie_get_path(s) ? soup_cookie_get_path(s) : "/";
        c.secure = soup_cookie_get_secure(s);
        c.httpOnly = soup_cookie_get_http_only(s);
        if (GDateTime* expires = soup_cookie_get_expires(s)) c.expires = g_date_time_to_unix(expires);
        return c;
    }

    static SoupCookie* toSoup(const net::HTTPCookie& c) {
        SoupCookie* s = soup_cookie_new(c.name.c_str(), c.value.c_str(), c.domain.c_str(),
                                        c.path.empty() ? "/" : c.path.c_str(), -1);
        soup_cookie_set_secure(s, c.secure);
        soup_cookie_set_http_only(s, c.httpOnly);
        if (c.expires > 0) {
            GDateTime* expires = g_date_time_new_from_unix_utc(c.expires);
            soup_cookie_set_expires(s, expires);
            g_date_time_unref(expires);
        }
        return s;
    }

    WebKitCookieManager* manager_;
    Cookies known_;
    std::vector<std::function<void()>> waiting_;
    bool busy_ = false;
    bool pageChanged_ = false;
};

struct Engine {
    bool tried = false;
    bool ok = false;
    WebKitWebContext* context = nullptr;
    std::unique_ptr<CookieBridge> cookies;
    std::set<WebKitPage*> pages;
    foundation::SourceId pump = 0;
};

// The engine lasts as long as the process: a web view that an object of the process's
// exit handlers still holds ends its page after every static of this file is gone, so
// the engine is never taken down under it.
Engine& engine() {
    static Engine* e = new Engine;
    return *e;
}

double pumpEngine();

void ensurePump() {
    Engine& e = engine();
    auto& loop = foundation::RunLoop::main();
    if (e.pump && loop.hasSource(e.pump)) return;
    e.pump = loop.addSource(pumpEngine);
}

bool startEngine() {
    Engine& e = engine();
    if (e.tried) return e.ok;
    e.tried = true;
    if (engineSwitchedOff()) {
        foundation::log(foundation::LogLevel::Info, kTag,
                        "web views: the web engine is off (NIMBO_WEB_ENGINE=none); pages are loaded but not shown");
        return false;
    }
    // The process keeps its own locale (numbers are formatted the C way everywhere).
    gtk_disable_setlocale();
    // Pages paint in software; the engine's GPU buffer path would share the process's EGL
    // display with the game's GL contexts and end it under them.
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    if (!gtk_init_check(nullptr, nullptr)) {
        foundation::log(foundation::LogLevel::Warning, kTag,
                        "web views cannot show pages: the web engine needs a display and none answers; pages are "
                        "loaded but not shown");
        return false;
    }
    // Cookies and caches for the run only, as the rest of the app keeps them.
    e.context = webkit_web_context_new_ephemeral();
    e.cookies = std::make_unique<CookieBridge>(
        webkit_website_data_manager_get_cookie_manager(webkit_web_context_get_website_data_manager(e.context)));
    e.ok = true;
    foundation::logf(foundation::LogLevel::Info, kTag, "web views: pages shown by the web engine %u.%u.%u",
                     webkit_get_major_version(), webkit_get_minor_version(), webkit_get_micro_version());
    return true;
}

NavigationType navigationTypeOf(WebKitNavigationType t) {
    switch (t) {
        case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return NavigationType::LinkActivated;
        case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return NavigationType::FormSubmitted;
        case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return NavigationType::BackForward;
        case WEBKIT_NAVIGATION_TYPE_RELOAD: return NavigationType::Reload;
        case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return NavigationType::FormResubmitted;
        default: return NavigationType::Other;
    }
}

// A policy decision the engine waits on; one that is dropped unanswered is refused.
class PendingDecision {
public:
    explicit PendingDecision(WebKitPolicyDecision* d) : decision_(WEBKIT_POLICY_DECISION(g_object_ref(d))) {}
    ~PendingDecision() {
        if (decision_) finish(false);
    }
    PendingDecision(const PendingDecision&) = delete;
    PendingDecision& operator=(const PendingDecision&) = delete;
    void finish(bool use) {
        if (!decision_) return;
        if (use) webkit_policy_decision_use(decision_);
        else webkit_policy_decision_ignore(decision_);
        g_object_unref(decision_);
        decision_ = nullptr;
    }

private:
    WebKitPolicyDecision* decision_;
};

// A script dialog the page waits on; one that is dropped unanswered is dismissed.
class PendingDialog {
public:
    explicit PendingDialog(WebKitScriptDialog* d) : dialog_(webkit_script_dialog_ref(d)) {}
    ~PendingDialog() { finish(false, std::nullopt); }
    PendingDialog(const PendingDialog&) = delete;
    PendingDialog& operator=(const PendingDialog&) = delete;
    void finish(bool confirmed, const std::optional<std::string>& text) {
        if (!dialog_) return;
        switch (webkit_script_dialog_get_dialog_type(dialog_)) {
            case WEBKIT_SCRIPT_DIALOG_CONFIRM:
            case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
                webkit_script_dialog_confirm_set_confirmed(dialog_, confirmed);
                break;
            case WEBKIT_SCRIPT_DIALOG_PROMPT:
                if (text) webkit_script_dialog_prompt_set_text(dialog_, text->c_str());
                break;
            default: break;
        }
        webkit_script_dialog_close(dialog_);
        webkit_script_dialog_unref(dialog_);
        dialog_ = nullptr;
    }

private:
    WebKitScriptDialog* dialog_;
};

class WebKitPage final : public WebPage {
public:
    explicit WebKitPage(WebPageClient& client) : client_(client) {
        Engine& e = engine();
        manager_ = webkit_user_content_manager_new();
        view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", e.context, "user-content-manager",
                                             manager_, nullptr));
        WebKitSettings* settings = webkit_web_view_get_settings(view_);
        // Software painting: every paint reaches the off-screen window as a damage.
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        webkit_settings_set_enable_smooth_scrolling(settings, FALSE);
        webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
        // The document came over the app's URL sessions: what it loads goes out as the same
        // client.
        webkit_settings_set_user_agent(settings, net::kDefaultUserAgent);
        window_ = gtk_offscreen_window_new();
        // Where the page has not painted yet (while it loads, or when it failed) the window
        // shows the page's white, not the toolkit's window colour.
        gtk_widget_set_app_paintable(window_, TRUE);
        g_signal_connect(window_, "draw", G_CALLBACK(onDrawWindow), nullptr);
        gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
        resizeWidget();
        g_signal_connect(window_, "damage-event", G_CALLBACK(onDamage), this);
        g_signal_connect(view_, "size-allocate", G_CALLBACK(onSizeAllocate), this);
        g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
        g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
        g_signal_connect(view_, "load-failed", G_CALLBACK(onLoadFailed), this);
        g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onProcessEnded), this);
        g_signal_connect(view_, "notify::title", G_CALLBACK(onTitle), this);
        g_signal_connect(view_, "script-dialog", G_CALLBACK(onScriptDialog), this);
        g_signal_connect(view_, "create", G_CALLBACK(onCreate), this);
        std::string editingSignal = std::string("script-message-received::") + kEditingChannel;
        g_signal_connect(manager_, editingSignal.c_str(), G_CALLBACK(onEditing), this);
        webkit_user_content_manager_register_script_message_handler_in_world(manager_, kEditingChannel, kInputWorld);
        std::string stopSignal = std::string("script-message-received::") + kStopChannel;
        g_signal_connect(manager_, stopSignal.c_str(), G_CALLBACK(onStopSignal), this);
        webkit_user_content_manager_register_script_message_handler_in_world(manager_, kStopChannel, kInputWorld);
        std::string bridgeSignal = std::string("script-message-received::") + kBridgeChannel;
        g_signal_connect(manager_, bridgeSignal.c_str(), G_CALLBACK(onScriptMessage), this);
        webkit_user_content_manager_register_script_message_handler_in_world(manager_, kBridgeChannel,
                                                                             kBridgeWorld);
        installScripts();
        gtk_widget_show_all(window_);
        // The page behaves as the focused one: its fields take the caret and key events.
        gtk_widget_grab_focus(GTK_WIDGET(view_));
        GdkEvent* focus = gdk_event_new(GDK_FOCUS_CHANGE);
        focus->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(view_))));
        focus->focus_change.send_event = TRUE;
        focus->focus_change.in = TRUE;
        gtk_widget_send_focus_change(GTK_WIDGET(view_), focus);
        gdk_event_free(focus);
        e.pages.insert(this);
        ensurePump();
    }

    ~WebKitPage() override {
        *alive_ = false;
        if (droppedLog_) g_source_remove(droppedLog_);
        if (retryTimer_) g_source_remove(retryTimer_);
        logDropped();
        engine().pages.erase(this);
        webkit_user_content_manager_unregister_script_message_handler_in_world(manager_, kEditingChannel, kInputWorld);
        webkit_user_content_manager_unregister_script_message_handler_in_world(manager_, kStopChannel, kInputWorld);
        webkit_user_content_manager_unregister_script_message_handler_in_world(manager_, kBridgeChannel,
                                                                               kBridgeWorld);
        g_signal_handlers_disconnect_by_data(manager_, this);
        g_signal_handlers_disconnect_by_data(view_, this);
        g_signal_handlers_disconnect_by_data(window_, this);
        webkit_web_view_stop_loading(view_);
        gtk_widget_destroy(window_);
        g_object_unref(manager_);
        cairo_region_destroy(damage_);
    }

    void show(const std::string& url, const std::string& body, const std::string& contentType,
              const std::string& bridgeURL) override {
        ensurePump();
        std::string mime = contentType, charset;
        auto semicolon = mime.find(';');
        if (semicolon != std::string::npos) {
            std::string params = mime.substr(semicolon + 1);
            mime = mime.substr(0, semicolon);
            auto at = params.find("charset=");
            if (at != std::string::npos) {
                charset = params.substr(at + 8);
                auto end = charset.find_first_of("; ");
                if (end != std::string::npos) charset = charset.substr(0, end);
                if (charset.size() >= 2 && charset.front() == '"') charset = charset.substr(1, charset.size() - 2);
            }
        }
        while (!mime.empty() && mime.back() == ' ') mime.pop_back();
        if (mime.empty()) mime = "text/html";
        // The document is loaded once the engine has the cookies the app holds (those its
        // own response set among them); a later show or a stop drops it.
        const unsigned long generation = ++showGeneration_;
        engine().cookies->sync([this, alive = std::weak_ptr<bool>(alive_), generation, url, body, mime,
                                charset, bridgeURL] {
            auto a = alive.lock();
            if (!a || !*a || generation != showGeneration_) return;
            pendingShows_.push_back(url);
            if (bridgeURL != bridgeURL_) {
                bridgeURL_ = bridgeURL;
                installScripts();
            }
            if (body.empty()) {
                // The engine takes no empty byte load; an empty document is shown as one.
                webkit_web_view_load_html(view_, "", url.c_str());
                return;
            }
            GBytes* bytes = g_bytes_new(body.data(), body.size());
            webkit_web_view_load_bytes(view_, bytes, mime.c_str(), charset.empty() ? nullptr : charset.c_str(),
                                       url.c_str());
            g_bytes_unref(bytes);
        });
    }

    void resize(Size size, double scale) override {
        if (!(scale > 0)) scale = 1;
        if (!(size.width >= 0)) size.width = 0;
        if (!(size.height >= 0)) size.height = 0;
        if (size.width == size_.width && size.height == size_.height && scale == screenScale_) return;
        size_ = size;
        screenScale_ = scale;
        scale_ = pictureScale(size, scale);
        resizeWidget();
        // The paints that follow piece the new layout together; once the view has its new
        // size (the window's resize is carried out later), a picture of the page whole is
        // taken.
        wholePending_ = true;
        drawWholeIfSized();
    }

    void setMessageNames(const std::vector<std::string>& names) override {
        std::set<std::string> wanted(names.begin(), names.end());
        if (wanted == messageNames_) return;
        messageNames_ = std::move(wanted);
        installScripts();
    }

    void setUserScripts(const std::vector<std::string>& sources) override {
        if (sources == userScripts_) return;
        userScripts_ = sources;
        installScripts();
    }

    using Completion = std::function<void(std::optional<std::string>, std::string)>;
    struct Call {
        std::weak_ptr<bool> alive;
        Completion completion;
    };

    void evaluate(const std::string& script, Completion completion) override {
        ensurePump();
        auto* call = new Call{alive_, std::move(completion)};
        webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, onEvaluated, call);
    }

    void tap(Point at) override {
        double x = at.x * scale_, y = at.y * scale_;
        sendPointer(GDK_MOTION_NOTIFY, x, y);
        sendPointer(GDK_BUTTON_PRESS, x, y);
        sendPointer(GDK_BUTTON_RELEASE, x, y);
    }

    void scroll(Point at, double dx, double dy) override {
        GdkEvent* ev = gdk_event_new(GDK_SCROLL);
        ev->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(view_))));
        ev->scroll.send_event = TRUE;
        ev->scroll.time = GDK_CURRENT_TIME;
        ev->scroll.x = ev->scroll.x_root = at.x * scale_;
        ev->scroll.y = ev->scroll.y_root = at.y * scale_;
        ev->scroll.direction = GDK_SCROLL_SMOOTH;
        // A finger moving down pulls the page down: the content scrolls up.
        ev->scroll.delta_x = -dx / kPixelsPerScrollUnit;
        ev->scroll.delta_y = -dy / kPixelsPerScrollUnit;
        gdk_event_set_device(ev, pointer());
        gtk_widget_event(GTK_WIDGET(view_), ev);
        gdk_event_free(ev);
    }

    void insertText(const std::string& text) override {
        // Inserted as the page's editing command, so any text (not only what a key map
        // spells) arrives with its input events.
        std::string script = "document.execCommand('insertText', false, " + foundation::Value(text).toJSON() + ")";
        webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    void deleteBackward() override { sendKey(GDK_KEY_BackSpace); }

    void pressReturn() override {
        sendKey(GDK_KEY_Return);
    }

    void stop() override {
        ++showGeneration_;
        appStopped_ = true;
        webkit_web_view_stop_loading(view_);
    }

    // After a paint: copies what it damaged into the picture's pixels and hands the client
    // a new picture. A window whose pixels cannot be read (its surface or their copy could
    // not be made) gives no picture.
    void grabIfDamaged() {
        if (cairo_region_is_empty(damage_)) return;
        cairo_surface_t* surface = gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(window_));
        if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return;
        const int w = pixelWidth(), h = pixelHeight();
        if (w != pictureWidth_ || h != pictureHeight_) {
            pictureWidth_ = w;
            pictureHeight_ = h;
            rgba_.assign(static_cast<std::size_t>(w) * h * 4, 0);
            damageAll();
        }
        const cairo_rectangle_int_t whole{0, 0, w, h};
        cairo_region_intersect_rectangle(damage_, &whole);
        bool copied = true;
        for (int i = 0, n = cairo_region_num_rectangles(damage_); i < n && copied; ++i) {
            cairo_rectangle_int_t area;
            cairo_region_get_rectangle(damage_, i, &area);
            copied = copyArea(surface, area);
        }
        cairo_region_destroy(damage_);
        damage_ = cairo_region_create();
        if (!copied) return;
        if (size_.width <= 0 || size_.height <= 0) return;
        client_.pagePainted(std::make_shared<Image>(w, h, scale_, rgba_));
    }

private:
    int pixelWidth() const { return std::max(1, static_cast<int>(size_.width * scale_ + 0.5)); }
    int pixelHeight() const { return std::max(1, static_cast<int>(size_.height * scale_ + 0.5)); }

    void resizeWidget() {
        const int w = pixelWidth(), h = pixelHeight();
        gtk_widget_set_size_request(GTK_WIDGET(view_), w, h);
        gtk_window_resize(GTK_WINDOW(window_), w, h);
        // Laid out in points (CSS pixels), painted at the screen's scale.
        webkit_web_view_set_zoom_level(view_, scale_);
        damageAll();
    }

    void damageAll() {
        const cairo_rectangle_int_t whole{0, 0, pixelWidth(), pixelHeight()};
        cairo_region_union_rectangle(damage_, &whole);
    }

    // The window's pixels in the area (premultiplied native-endian ARGB) into the picture
    // (straight RGBA); false, the picture unchanged, when they cannot be read (the memory
    // for their copy could not be had).
    bool copyArea(cairo_surface_t* surface, const cairo_rectangle_int_t& area) {
        if (area.width <= 0 || area.height <= 0) return true;
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.width, area.height);
        cairo_t* cr = cairo_create(image);
        cairo_set_source_surface(cr, surface, -area.x, -area.y);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        const bool painted = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        cairo_surface_flush(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        if (!painted || cairo_surface_status(image) != CAIRO_STATUS_SUCCESS || !data ||
            stride < area.width * 4) {
            cairo_surface_destroy(image);
            if (!pictureFailed_)
                foundation::logf(foundation::LogLevel::Warning, kTag,
                                 "a picture of %d x %d pixels of the page cannot be made: the view shows none",
                                 area.width, area.height);
            pictureFailed_ = true;
            return false;
        }
        pictureFailed_ = false;
        for (int y = 0; y < area.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
            std::uint8_t* out = rgba_.data() + (static_cast<std::size_t>(area.y + y) * pictureWidth_ + area.x) * 4;
            for (int x = 0; x < area.width; ++x, out += 4) {
                std::uint32_t p = row[x];
                unsigned a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
                if (a && a < 255) {
                    r = r * 255 / a;
                    g = g * 255 / a;
                    b = b * 255 / a;
                }
                out[0] = static_cast<std::uint8_t>(r);
                out[1] = static_cast<std::uint8_t>(g);
                out[2] = static_cast<std::uint8_t>(b);
                out[3] = static_cast<std::uint8_t>(a);
            }
        }
        cairo_surface_destroy(image);
        return true;
    }

    // Runs a client call on a later turn of the run loop, unless the page is gone by then.
    void later(std::function<void()> call) {
        foundation::RunLoop::main().post([alive = std::weak_ptr<bool>(alive_), call = std::move(call)] {
            auto a = alive.lock();
            if (a && *a) call();
        });
    }

    GdkDevice* pointer() const {
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(view_));
        return gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    }

    void sendPointer(GdkEventType type, double x, double y) {
        GdkEvent* ev = gdk_event_new(type);
        GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view_));
        if (type == GDK_MOTION_NOTIFY) {
            ev->motion.window = GDK_WINDOW(g_object_ref(window));
            ev->motion.send_event = TRUE;
            ev->motion.time = GDK_CURRENT_TIME;
            ev->motion.x = ev->motion.x_root = x;
            ev->motion.y = ev->motion.y_root = y;
        } else {
            ev->button.window = GDK_WINDOW(g_object_ref(window));
            ev->button.send_event = TRUE;
            ev->button.time = GDK_CURRENT_TIME;
            ev->button.x = ev->button.x_root = x;
            ev->button.y = ev->button.y_root = y;
            ev->button.button = 1;
            ev->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
        }
        gdk_event_set_device(ev, pointer());
        gtk_widget_event(GTK_WIDGET(view_), ev);
        gdk_event_free(ev);
    }

    void sendKey(guint keyval) {
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(view_));
        GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
        guint16 keycode = 0;
        GdkKeymapKey* keys = nullptr;
        gint count = 0;
        if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count) && count > 0)
            keycode = static_cast<guint16>(keys[0].keycode);
        g_free(keys);
        for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
            GdkEvent* ev = gdk_event_new(type);
            ev->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(view_))));
            ev->key.send_event = TRUE;
            ev->key.time = GDK_CURRENT_TIME;
            ev->key.keyval = keyval;
            ev->key.hardware_keycode = keycode;
            ev->key.string = g_strdup("");
            gdk_event_set_device(ev, keyboard);
            gtk_widget_event(GTK_WIDGET(view_), ev);
            gdk_event_free(ev);
        }
    }

    // The scripts of each top document: the app's focus watch and message channel (where
    // the app's address has an origin of its own), then the web view's own scripts at the
    // document's end.
    void installScripts() {
        webkit_user_content_manager_remove_all_scripts(manager_);
        auto add = [this](const std::string& source, WebKitUserScriptInjectionTime when, const char* world) {
            WebKitUserScript* script =
                world ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         when, world, nullptr, nullptr)
                      : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, when,
                                               nullptr, nullptr);
            webkit_user_content_manager_add_script(manager_, script);
            webkit_user_script_unref(script);
        };
        add(kEditingWatch, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kInputWorld);
        add(kStopWatch, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kInputWorld);
        add(kStopWrap, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr);
        if (!messageNames_.empty() && net::sameOrigin(bridgeURL_, bridgeURL_)) {
            std::vector<foundation::Value> names(messageNames_.begin(), messageNames_.end());
            const std::string given = foundation::Value(bridgeURL_).toJSON();
            add(bridgeListener(given), WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld);
            add(bridgeHandlers(foundation::Value(names).toJSON(), given),
                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr);
        }
        for (const auto& source : userScripts_)
            add(source, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr);
    }

    static void onEditing(WebKitUserContentManager*, WebKitJavascriptResult* result, WebKitPage* self) {
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        const bool editing = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
        self->later([self, editing] { self->client_.pageEditing(editing); });
    }

    // The top document's window.stop() and the end of the turn it came in.
    static void onStopSignal(WebKitUserContentManager*, WebKitJavascriptResult* result, WebKitPage* self) {
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        char* text = value && jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
        const std::string what = text ? text : "";
        g_free(text);
        if (what == "stop") ++self->stopsInTurn_;
        else if (what == "turn" && self->stopsInTurn_ > 0) --self->stopsInTurn_;
    }

    static gboolean onDrawWindow(GtkWidget*, cairo_t* cr, gpointer) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        return FALSE;
    }

    // The picture of the page laid out anew, asked for at a resize, is taken once the
    // view's allocation has the new size.
    void drawWholeIfSized() {
        if (!wholePending_) return;
        GtkAllocation allocation;
        gtk_widget_get_allocation(GTK_WIDGET(view_), &allocation);
        if (allocation.width != pixelWidth() || allocation.height != pixelHeight()) return;
        wholePending_ = false;
        settle([] {});
    }
    static void onSizeAllocate(GtkWidget*, GdkRectangle*, WebKitPage* self) { self->drawWholeIfSized(); }

    static gboolean onDamage(GtkWidget*, GdkEvent* event, WebKitPage* self) {
        const GdkRectangle& area = event->expose.area;
        const cairo_rectangle_int_t damaged{area.x, area.y, area.width, area.height};
        cairo_region_union_rectangle(self->damage_, &damaged);
        return FALSE;
    }

    static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, WebKitPage*) {
        // New windows are not opened; a link that asks for one loads in this view (decided
        // as a new-window navigation below).
        return nullptr;
    }

    static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, WebKitPage* self) {
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            // A document for the top that a frame of another origin asked for is not taken
            // (only here does the engine say which frame a load is for): the page stays.
            if (!self->ownLoad_ && webkit_response_policy_decision_is_main_frame_main_resource(response) &&
                !self->mayReplacePage(webkit_response_policy_decision_get_request(response))) {
                refusedLeaving();
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            // What the engine cannot show (a download) is not taken.
            if (!webkit_response_policy_decision_is_mime_type_supported(response))
                webkit_policy_decision_ignore(decision);
            else webkit_policy_decision_use(decision);
            return TRUE;
        }
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        std::string url = webkit_uri_request_get_uri(request) ? webkit_uri_request_get_uri(request) : "";
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            // The web view's own documents were decided before it loaded them.
            if (!self->pendingShows_.empty() && self->pendingShows_.front() == url) {
                self->pendingShows_.pop_front();
                self->ownLoad_ = true;
                self->ownLoadStarted_ = false;
                self->ownLoadURL_ = url;
                webkit_policy_decision_use(decision);
                return TRUE;
            }
            // A new window's load the app made in its place asks with no Referer: a frame's
            // navigation to the same address does not pass for it.
            auto approved = self->approved_.find(url);
            if (approved != self->approved_.end() && refererOf(request).empty()) {
                self->approved_.erase(approved);
                self->rememberStart(request, true);
                webkit_policy_decision_use(decision);
                return TRUE;
            }
        }
        const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
        // A navigation the page scheduled before its top document's window.stop() (of the
        // top, or of a frame in it) was ended by the stop: it does not go on, and nobody is
        // asked about it.
        if (!newWindow && self->stopsInTurn_ > 0 && scheduledByThePage(action)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        // A reload, back or forward to an address the top document's history does not hold
        // is a frame's own: it never loads the top document, and so is not remembered (were
        // it, a frame's reload would speak for a navigation of the top to its address).
        const bool history = throughHistory(action);
        const bool frameHistory = history && !newWindow && !self->inTopHistory(url);
        const bool mayLeave = !frameHistory && (history || mayLeaveTop(action, request, self->topURL_));
        if (newWindow && !mayLeave) {
            // A new window loads in place of the top document: the same rule holds.
            refusedLeaving();
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        // Whether it loads the top document or a frame shows with its response.
        if (!newWindow && !frameHistory) self->rememberStart(request, mayLeave);
        WebPageClient::Navigation navigation;
        navigation.url = url;
        const char* method = webkit_uri_request_get_http_method(request);
        navigation.method = method ? method : "GET";
        navigation.type = navigationTypeOf(webkit_navigation_action_get_navigation_type(action));
        navigation.isRedirect = webkit_navigation_action_is_redirect(action);
        auto pending = std::make_shared<PendingDecision>(decision);
        self->later([self, navigation, pending, newWindow, view] {
            std::weak_ptr<bool> alive = self->alive_;
            self->client_.pageWillNavigate(navigation, [self, alive, pending, newWindow, view,
                                                        url = navigation.url](bool allow) {
                auto a = alive.lock();
                if (!a || !*a) return;
                if (allow && newWindow) {
                    // Loaded here, in place of the window the page asked for.
                    pending->finish(false);
                    self->approved_.insert(url);
                    webkit_web_view_load_uri(view, url.c_str());
                    return;
                }
                pending->finish(allow);
            });
        });
        return TRUE;
    }

    // Whether a navigation the page started may take the top document to another origin:
    // the user started it (a tap), or the document that started it is of the top document's
    // origin, which the Referer the engine gives the request names. Without a Referer only a
    // top document without an origin of its own (about:, data:) lets it go. So a frame of
    // another origin does not move the page away without a tap. (The top document's own
    // reloads, backs and forwards may: see onDecidePolicy.)
    static bool mayLeaveTop(WebKitNavigationAction* action, WebKitURIRequest* request,
                            const std::string& top) {
        return webkit_navigation_action_is_user_gesture(action) || refererAllows(request, top);
    }
    static bool refererAllows(WebKitURIRequest* request, const std::string& top) {
        const char* uri = webkit_uri_request_get_uri(request);
        if (uri && net::sameOrigin(uri, top)) return true;
        const std::string referer = refererOf(request);
        if (!referer.empty()) return net::sameOrigin(referer, top);
        return !net::sameOrigin(top, top);
    }
    static std::string refererOf(WebKitURIRequest* request) {
        SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
        const char* referer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
        return referer ? referer : "";
    }

    // Whether the page's script scheduled the navigation (a change of location, a form sent):
    // the engine decides it once the turn that asked for it is over, where a link's starts
    // at once. A redirect belongs to a load under way, which a stop ends itself.
    static bool scheduledByThePage(WebKitNavigationAction* action) {
        if (webkit_navigation_action_is_redirect(action)) return false;
        switch (webkit_navigation_action_get_navigation_type(action)) {
            case WEBKIT_NAVIGATION_TYPE_OTHER:
            case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
                return true;
            default:
                return false;
        }
    }

    static bool throughHistory(WebKitNavigationAction* action) {
        switch (webkit_navigation_action_get_navigation_type(action)) {
            case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
            case WEBKIT_NAVIGATION_TYPE_RELOAD:
            case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
                return true;
            default:
                return false;
        }
    }

    // Whether the address is the top document's, or one of the top's history, which a
    // reload, back or forward of the top document goes to.
    bool inTopHistory(const std::string& url) const {
        const auto unfragmented = [](const std::string& u) { return u.substr(0, u.find('#')); };
        const std::string wanted = unfragmented(url);
        if (wanted == unfragmented(topURL_)) return true;
        WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view_);
        GList* back = webkit_back_forward_list_get_back_list(list);
        GList* forward = webkit_back_forward_list_get_forward_list(list);
        bool found = false;
        for (GList* items : {back, forward})
            for (GList* item = items; item && !found; item = item->next) {
                auto* entry = WEBKIT_BACK_FORWARD_LIST_ITEM(item->data);
                for (const char* uri : {webkit_back_forward_list_item_get_uri(entry),
                                        webkit_back_forward_list_item_get_original_uri(entry)})
                    if (uri && unfragmented(uri) == wanted) found = true;
            }
        g_list_free(back);
        g_list_free(forward);
        return found;
    }

    void rememberStart(WebKitURIRequest* request, bool mayLeave) {
        const char* uri = webkit_uri_request_get_uri(request);
        pageStarts_.push_back({uri ? uri : "", refererOf(request), mayLeave});
        if (pageStarts_.size() > kRememberedStarts) pageStarts_.pop_front();
    }

    static void refusedLeaving() {
        foundation::log(
            foundation::LogLevel::Warning, kTag,
            "the page is not taken to another origin: neither a tap nor the page's own origin started it");
    }

    // Whether the response of a navigation of the top document may replace the page: what
    // was decided of that navigation (or of the redirect that asked for it), the one that
    // asked for its address with its Referer (the newest such, should the page have asked
    // twice); failing that, what its Referer says.
    bool mayReplacePage(WebKitURIRequest* request) {
        const char* uri = webkit_uri_request_get_uri(request);
        const std::string url = uri ? uri : "", referer = refererOf(request);
        for (auto it = pageStarts_.rbegin(); it != pageStarts_.rend(); ++it) {
            if (it->url != url || it->referer != referer) continue;
            const bool mayLeave = it->mayLeave;
            pageStarts_.erase(std::next(it).base());
            return mayLeave;
        }
        return refererAllows(request, topURL_);
    }

    static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, WebKitPage* self) {
        if (event == WEBKIT_LOAD_STARTED) self->appStopped_ = false;
        if (event == WEBKIT_LOAD_STARTED && self->ownLoad_) {
            // A second start while a document of the web view's loads is a navigation of
            // the page (or of one of its frames) in its place.
            if (self->ownLoadStarted_) self->ownLoad_ = false;
            self->ownLoadStarted_ = true;
        }
        if (event == WEBKIT_LOAD_COMMITTED) {
            // The turn of a document gone is over.
            self->stopsInTurn_ = 0;
            self->topURL_ = webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : "";
            self->later([self] { self->client_.pageEditing(false); });
        }
        if (self->ownLoad_) {
            if (event == WEBKIT_LOAD_FINISHED) {
                self->ownLoad_ = false;
                self->settle([self, url = self->ownLoadURL_] { self->client_.pageShown(url); });
            }
            return;
        }
        std::string url = webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : "";
        if (event == WEBKIT_LOAD_STARTED) self->pageLoadFailed_ = false;
        // The engine ends a failed load once more: it has ended with its failure.
        if (event == WEBKIT_LOAD_FINISHED && self->pageLoadFailed_) return;
        switch (event) {
            case WEBKIT_LOAD_STARTED: self->later([self] { self->client_.pageLoadStarted(); }); break;
            case WEBKIT_LOAD_REDIRECTED: self->later([self, url] { self->client_.pageLoadRedirected(url); }); break;
            case WEBKIT_LOAD_COMMITTED: self->later([self, url] { self->client_.pageLoadCommitted(url); }); break;
            case WEBKIT_LOAD_FINISHED: self->settle([self] { self->client_.pageLoadFinished(); }); break;
        }
    }

    // A finished load is reported with the page's picture as it stands then: the paints
    // that reach the off-screen window trail the page (its first may come before its text
    // is laid out), so the picture is taken from the engine before the report.
    struct Settle {
        std::weak_ptr<bool> alive;
        WebKitPage* page;
        std::function<void()> then;
    };
    void settle(std::function<void()> then) {
        webkit_web_view_get_snapshot(view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                                     nullptr, onSnapshot, new Settle{alive_, this, std::move(then)});
    }
    static void onSnapshot(GObject* object, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Settle> settle(static_cast<Settle*>(data));
        GError* error = nullptr;
        cairo_surface_t* surface =
            webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(object), result, &error);
        if (error) g_error_free(error);
        auto alive = settle->alive.lock();
        if (alive && *alive) {
            // Without a picture (the engine could not take one) the load is reported all the
            // same, and the picture asked for again.
            if (!surface || !settle->page->takeSnapshot(surface)) settle->page->retryWhole();
            settle->page->later(std::move(settle->then));
        }
        if (surface) cairo_surface_destroy(surface);
    }

    // The engine's picture of the whole view becomes the page's picture; paints damaged
    // before it are older. False when it gave none of the view's size: its page process may
    // not have taken the view's last size yet.
    bool takeSnapshot(cairo_surface_t* surface) {
        const int w = pixelWidth(), h = pixelHeight();
        if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
            cairo_image_surface_get_width(surface) != w || cairo_image_surface_get_height(surface) != h ||
            size_.width <= 0 || size_.height <= 0)
            return false;
        if (w != pictureWidth_ || h != pictureHeight_) {
            pictureWidth_ = w;
            pictureHeight_ = h;
            rgba_.assign(static_cast<std::size_t>(w) * h * 4, 0);
        }
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || !copyArea(surface, {0, 0, w, h})) return false;
        retrySeconds_ = 0;
        cairo_region_destroy(damage_);
        damage_ = cairo_region_create();
        client_.pagePainted(std::make_shared<Image>(w, h, scale_, rgba_));
        // Told in turn with the load's reports queued before it (a commit queued before
        // the snapshot came is a new page not drawn yet), and only while the page keeps
        // this size.
        later([this, w, h] {
            if (!wholePending_ && w == pixelWidth() && h == pixelHeight()) client_.pageDrawn();
        });
        return true;
    }

    // A picture of the page whole is asked for again, a while after one came without it (a
    // busy machine's page process may take long to lay the page out at the view's new
    // size): sooner at first, then at most every two seconds, until one comes. A view of no
    // size has no picture to wait for.
    void retryWhole() {
        if (size_.width <= 0 || size_.height <= 0) return;
        wholePending_ = true;
        if (retryTimer_) return;
        retrySeconds_ = std::clamp(retrySeconds_ * 2, 0.05, 2.0);
        retryTimer_ = g_timeout_add(static_cast<guint>(retrySeconds_ * 1000), onRetryWhole, this);
    }
    static gboolean onRetryWhole(gpointer data) {
        auto* self = static_cast<WebKitPage*>(data);
        self->retryTimer_ = 0;
        self->drawWholeIfSized();
        return G_SOURCE_REMOVE;
    }

    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* uri, GError* error, WebKitPage* self) {
        if (self->ownLoad_) return TRUE;
        self->pageLoadFailed_ = true;
        // A load the app stopped has ended already for the web view.
        const bool cancelled = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
        if (cancelled && self->appStopped_) return TRUE;
        // A load the page cancelled itself (window.stop()), or one replaced by another the page
        // started (whose own start follows), ends as cancelled: the web view says nothing of it
        // over the page and is no longer loading; the engine's finish that follows is none.
        std::string url = uri ? uri : "", description = error ? error->message : "";
        const bool provisional = event != WEBKIT_LOAD_COMMITTED;
        const long code = cancelled ? static_cast<long>(net::URLErrorCancelled) : urlErrorCodeOf(error);
        self->later([self, url, code, description, provisional] {
            self->client_.pageLoadFailed(url, code, description, provisional);
        });
        return TRUE;
    }

    // The URL error code of the engine's network error, where one says the same; a
    // navigation turned away by its response (a frame's try to take the page, a download)
    // is the web view's own interruption; -1 else.
    static long urlErrorCodeOf(const GError* error) {
        if (!error) return -1;
        if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
            return WebView::kFrameLoadInterruptedError;
        if (error->domain == G_RESOLVER_ERROR) return net::URLErrorCannotFindHost;
        if (error->domain == G_TLS_ERROR) return net::URLErrorUserCancelledAuthentication;
        if (error->domain == G_IO_ERROR) {
            switch (error->code) {
                case G_IO_ERROR_TIMED_OUT:
                    return net::URLErrorTimedOut;
                case G_IO_ERROR_CONNECTION_REFUSED:
                case G_IO_ERROR_HOST_UNREACHABLE:
                case G_IO_ERROR_NETWORK_UNREACHABLE:
                    return net::URLErrorCannotConnectToHost;
                case G_IO_ERROR_CONNECTION_CLOSED:
                case G_IO_ERROR_PARTIAL_INPUT:
                    return net::URLErrorNetworkConnectionLost;
                default:
                    return -1;
            }
        }
        return -1;
    }

    // The web process died: a document it was loading for the web view will not finish,
    // and the next one is loaded by a new process.
    static void onProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason reason, WebKitPage* self) {
        foundation::logf(foundation::LogLevel::Warning, kTag, "the page's process ended (%s)",
                         reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "ended");
        self->ownLoad_ = false;
        self->stopsInTurn_ = 0;
        self->pendingShows_.clear();
        ++self->showGeneration_;
        self->later([self] { self->client_.pageProcessEnded(); });
    }

    static void onTitle(WebKitWebView* view, GParamSpec*, WebKitPage* self) {
        std::string title = webkit_web_view_get_title(view) ? webkit_web_view_get_title(view) : "";
        self->later([self, title] { self->client_.pageTitleChanged(title); });
    }

    static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, WebKitPage* self) {
        WebPageClient::Dialog kind;
        switch (webkit_script_dialog_get_dialog_type(dialog)) {
            case WEBKIT_SCRIPT_DIALOG_ALERT: kind = WebPageClient::Dialog::Alert; break;
            case WEBKIT_SCRIPT_DIALOG_CONFIRM: kind = WebPageClient::Dialog::Confirm; break;
            case WEBKIT_SCRIPT_DIALOG_PROMPT: kind = WebPageClient::Dialog::Prompt; break;
            default:
                // Leaving the page is never held up.
                webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
                return TRUE;
        }
        std::string message = webkit_script_dialog_get_message(dialog) ? webkit_script_dialog_get_message(dialog) : "";
        std::string defaultText;
        if (kind == WebPageClient::Dialog::Prompt && webkit_script_dialog_prompt_get_default_text(dialog))
            defaultText = webkit_script_dialog_prompt_get_default_text(dialog);
        auto pending = std::make_shared<PendingDialog>(dialog);
        self->later([self, kind, message, defaultText, pending] {
            self->client_.pageDialog(kind, message, defaultText,
                                     [pending](bool confirmed, std::optional<std::string> text) {
                                         pending->finish(confirmed, text);
                                     });
        });
        return TRUE;
    }

    // A message posted to the top document's handlers, as its JSON text, with the top
    // document's origin and whether the top document's own script sent it: heard only then,
    // and only while the top document is of the bridge's origin; at most a thousand a second
    // and a bounded number of bytes a second over all the page's documents, none larger than
    // a message may be. Or the counts of those the page's side dropped.
    static void onScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, WebKitPage* self) {
        JSCValue* message = webkit_javascript_result_get_js_value(result);
        if (!message || !jsc_value_is_object(message)) return;
        auto text = [message](const char* name) {
            JSCValue* value = jsc_value_object_get_property(message, name);
            std::string out;
            if (value && jsc_value_is_string(value)) {
                char* chars = jsc_value_to_string(value);
                out = chars ? chars : "";
                g_free(chars);
            }
            if (value) g_object_unref(value);
            return out;
        };
        // The counts of the messages of a second that the page's side dropped.
        if (JSCValue* dropped = jsc_value_object_get_property(message, "dropped")) {
            const bool counts = jsc_value_is_object(dropped);
            if (counts)
                for (Drop why : {Drop::Count, Drop::Bytes, Drop::Large}) {
                    JSCValue* count = jsc_value_object_get_property(dropped, dropName(why));
                    if (count && jsc_value_is_number(count)) self->countDropped(why, std::max(0, jsc_value_to_int32(count)));
                    if (count) g_object_unref(count);
                }
            g_object_unref(dropped);
            if (counts) return;
        }
        if (!self->admitMessage()) {
            self->countDropped(Drop::Count, 1);
            return;
        }
        const std::string name = text("name"), page = text("page");
        if (!self->messageNames_.count(name)) return;
        JSCValue* top = jsc_value_object_get_property(message, "top");
        const bool fromTop = top && jsc_value_is_boolean(top) && jsc_value_to_boolean(top);
        if (top) g_object_unref(top);
        if (!fromTop) {
            foundation::logf(
                foundation::LogLevel::Warning, kTag,
                "a message from the script of a frame (of %s), not of the page itself, is dropped",
                text("from").c_str());
            return;
        }
        if (!net::sameOrigin(page, self->bridgeURL_)) {
            foundation::log(
                foundation::LogLevel::Warning, kTag,
                "a message from a page of another origin than the address the app gave is dropped");
            return;
        }
        JSCValue* json = jsc_value_object_get_property(message, "json");
        std::optional<std::string> body = self->admitBody(json);
        if (json) g_object_unref(json);
        if (!body) return;
        self->later([self, name, bodyJSON = std::move(*body)] { self->client_.pageScriptMessage(name, bodyJSON); });
    }

    // Why messages of the page were dropped: too many in a second, too many bytes in a
    // second, or one too large.
    enum class Drop { Count, Bytes, Large };
    static const char* dropName(Drop why) {
        switch (why) {
            case Drop::Count: return "count";
            case Drop::Bytes: return "bytes";
            case Drop::Large: return "large";
        }
        return "";
    }

    // Whether a message fits in this second's bound, over all the documents of the page.
    bool admitMessage() {
        const auto now = std::chrono::steady_clock::now();
        if (now - secondStart_ >= std::chrono::seconds(1)) {
            secondStart_ = now;
            heardThisSecond_ = 0;
            bytesThisSecond_ = 0;
        }
        return ++heardThisSecond_ <= kMessagesPerSecond;
    }

    // A message's JSON text, when it is no larger than a message may be and fits in this
    // second's bytes; its length is looked at before any of it is copied.
    std::optional<std::string> admitBody(JSCValue* json) {
        if (!json || !jsc_value_is_string(json)) return std::nullopt;
        JSCValue* length = jsc_value_object_get_property(json, "length");
        const double units = length && jsc_value_is_number(length) ? jsc_value_to_double(length) : 0;
        if (length) g_object_unref(length);
        // A character is at least one byte of UTF-8.
        if (units > kLargestMessage) {
            countDropped(Drop::Large, 1);
            return std::nullopt;
        }
        char* chars = jsc_value_to_string(json);
        std::string out = chars ? chars : "null";
        g_free(chars);
        if (out.size() > static_cast<std::size_t>(kLargestMessage)) {
            countDropped(Drop::Large, 1);
            return std::nullopt;
        }
        if (bytesThisSecond_ + static_cast<long>(out.size()) > kMessageBytesPerSecond) {
            countDropped(Drop::Bytes, 1);
            return std::nullopt;
        }
        bytesThisSecond_ += static_cast<long>(out.size());
        return out;
    }

    // Messages dropped are logged together, once a second.
    void countDropped(Drop why, long count) {
        dropped_[static_cast<std::size_t>(why)] += count;
        if (count > 0 && !droppedLog_) droppedLog_ = g_timeout_add(1000, onDroppedLog, this);
    }

    static gboolean onDroppedLog(gpointer data) {
        auto* self = static_cast<WebKitPage*>(data);
        self->droppedLog_ = 0;
        self->logDropped();
        return G_SOURCE_REMOVE;
    }

    void logDropped() {
        const std::string why[] = {
            "it posted more than " + std::to_string(kMessagesPerSecond) + " in a second",
            "it handed the app more than " + std::to_string(kMessageBytesPerSecond) + " bytes in a second",
            "each was larger than " + std::to_string(kLargestMessage) + " bytes"};
        for (std::size_t reason = 0; reason < dropped_.size(); ++reason) {
            if (dropped_[reason] <= 0) continue;
            foundation::logf(foundation::LogLevel::Warning, kTag, "%ld messages of the page were dropped: %s",
                             dropped_[reason], why[reason].c_str());
            dropped_[reason] = 0;
        }
    }

    static void onEvaluated(GObject* object, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
        std::optional<std::string> json;
        std::string message;
        if (value) {
            if (!jsc_value_is_undefined(value)) {
                char* text = jsc_value_to_json(value, 0);
                if (text) json = text;
                else message = "the script's value has no JSON form";
                g_free(text);
            }
            g_object_unref(value);
        } else {
            message = error ? error->message : "the script failed";
        }
        if (error) g_error_free(error);
        auto alive = call->alive.lock();
        if (!alive || !*alive || !call->completion) return;
        foundation::RunLoop::main().post([alive = call->alive, completion = std::move(call->completion), json,
                                          message] {
            auto a = alive.lock();
            if (a && *a) completion(json, message);
        });
    }

    WebPageClient& client_;
    WebKitUserContentManager* manager_ = nullptr;
    WebKitWebView* view_ = nullptr;
    GtkWidget* window_ = nullptr;
    Size size_{1, 1};
    // The screen's scale, and the scale the page is painted at (lower for a view too large
    // for a picture at the screen's).
    double screenScale_ = 1;
    double scale_ = 1;
    // What paints damaged since the last picture, in the window's pixels.
    cairo_region_t* damage_ = cairo_region_create();
    // The page's picture, kept between paints: each paint copies only what it damaged.
    std::vector<std::uint8_t> rgba_;
    // A resize asked for a picture of the page whole, not taken yet.
    bool wholePending_ = false;
    // The timer that asks for it again after a picture that came without it, and its wait.
    guint retryTimer_ = 0;
    double retrySeconds_ = 0;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    // The last picture could not be made (said once until one can).
    bool pictureFailed_ = false;
    unsigned long showGeneration_ = 0;
    bool ownLoad_ = false;  // the main frame loads a document handed to show()
    bool ownLoadStarted_ = false;  // and its load has started
    bool pageLoadFailed_ = false;  // the page's current navigation failed
    bool appStopped_ = false;      // the app stopped the loads under way since the last start
    // The top document's window.stop() calls whose turn is not known to be over.
    int stopsInTurn_ = 0;
    std::string ownLoadURL_;
    std::deque<std::string> pendingShows_;
    std::multiset<std::string> approved_;
    std::set<std::string> messageNames_;
    std::vector<std::string> userScripts_;
    // The address the app gave for the document last handed to show(): top documents of
    // its origin alone may post messages.
    std::string bridgeURL_;
    // The top document's address, as last committed.
    std::string topURL_;
    // Navigations the page started, oldest first, until the top document's response.
    std::deque<PageStart> pageStarts_;
    // The bounds on the page's messages: this second's start, how many came in it and their
    // bytes, and those dropped since the log last said so, for each reason (with the log's
    // timer, or 0).
    std::chrono::steady_clock::time_point secondStart_{};
    int heardThisSecond_ = 0;
    long bytesThisSecond_ = 0;
    std::array<long, 3> dropped_{};
    guint droppedLog_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// One turn of GTK's main context (the pages' messages from the engine's processes, their
// paints), then the pictures of the pages that painted.
double pumpEngine() {
    Engine& e = engine();
    for (int i = 0; i < 200 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    std::vector<WebKitPage*> pages(e.pages.begin(), e.pages.end());
    for (WebKitPage* page : pages)
        if (e.pages.count(page)) page->grabIfDamaged();
    // The engine's processes answer over sockets this loop does not watch: look again soon.
    return e.pages.empty() ? -1.0 : 0.01;
}

}  // namespace

bool WebPage::available() { return startEngine(); }

void WebPage::prepare() {
    static bool prepared = false;
    if (prepared || engineSwitchedOff()) return;
    prepared = true;
    // The first of the engine's objects sets the engine's main thread up: its loop then
    // runs on GTK's default main context, which the pump iterates. (The script engine,
    // made first, would give this thread a loop on a context of its own.)
    g_object_unref(webkit_user_content_manager_new());
}

std::unique_ptr<WebPage> WebPage::create(WebPageClient& client) {
    if (!startEngine()) return nullptr;
    return std::make_unique<WebKitPage>(client);
}

#endif

}  // namespace ui
