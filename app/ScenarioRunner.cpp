#include "app/ScenarioRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include "app/FatalSignalReport.h"
#include "app/LayoutCheck.h"
#include "app/LogWatch.h"
#include "platform/device/AppExit.h"
#include "platform/device/PaymentClient.h"
#include "platform/device/UrlOpener.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Trim.h"
#include "platform/gl/CADisplayLink.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "platform/net/URLSession.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewDump.h"
#include "platform/ui/WebPage.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "platform/ui/render/ViewRenderer.h"
#include "runtime/core/foundation/Log.h"

namespace app {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kWaitSeconds = 120;
// Real time each frame leaves the main loop for replies arriving from other threads.
constexpr double kFrameDwell = 0.002;
// Real time a shot waits at most for the web views on screen to show their pages (the web
// engine's processes start slowly on a busy machine); a page still not shown then is a
// fault the layout check names.
constexpr double kPageSeconds = 120;
// Real time a shot waits at most for a frame to be presented once its views have settled.
constexpr double kFrameSeconds = 60;
// Real time a shot of a toast waits at most, the clock held, for the replies under way.
constexpr double kReplySeconds = 30;
// Clock time a shot waits at most for toasts and animations to end, and, when it shoots a
// toast, for the rest to end while the toast still shows whole.
constexpr double kTransientSeconds = 8;
constexpr double kBesideToastSeconds = 0.3;
// The scheme through which the app hands a payment to WeChat.
constexpr const char* kWeChatScheme = "weixin";
// The setting that holds the key the payment app signs its notices with (the demo hands it
// to the app and to the stand-ins).
constexpr const char* kNoticeKeySetting = "paymentApp.noticeKey";

// A step's words without the spaces, tabs and carriage returns around them.
std::string trim(std::string_view text) { return foundation::trimmed(text, " \t\r"); }

// A finite number, the whole text ("inf" and "nan" are none).
bool readNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && end != text.c_str() && *end == '\0' && std::isfinite(out);
}
// Clock time a step may move on at once: a day (what a frame count holds).
constexpr double kLongestStep = 24 * 3600;
// A number of seconds for the clock to move on.
bool readSeconds(const std::string& text, double& out) {
    return readNumber(text, out) && out >= 0 && out <= kLongestStep;
}

// A coordinate in points, or "N%" of the screen's side `whole`.
bool readCoordinate(const std::string& text, double whole, double& out) {
    if (text.empty() || text.back() != '%') return readNumber(text, out);
    double share = 0;
    if (!readNumber(text.substr(0, text.size() - 1), share)) return false;
    out = whole * share / 100;
    return true;
}

// "X,Y" as a point, each coordinate in points or as a share of the side of `whole`.
bool readPoint(const std::string& text, ui::Size whole, ui::Point& out) {
    std::size_t comma = text.find(',');
    return comma != std::string::npos && readCoordinate(trim(text.substr(0, comma)), whole.width, out.x) &&
           readCoordinate(trim(text.substr(comma + 1)), whole.height, out.y);
}

// "portrait" or "landscape", as the screen is held.
std::string orientationName() {
    const ui::Rect screen = ui::Screen::main().bounds();
    return screen.width() > screen.height() ? "landscape" : "portrait";
}

using ViewTest = std::function<bool(const ui::View&)>;

// A view's text as a player reads it: without the marks of the pictures set in it.
std::string withoutAttachments(std::string text) {
    static const std::string kAttachment = "\xEF\xBF\xBC";  // U+FFFC
    for (std::size_t at = text.find(kAttachment); at != std::string::npos; at = text.find(kAttachment, at))
        text.erase(at, kAttachment.size());
    return text;
}

// Whether the view shows the bundle picture, or was given it and lacks it: an image view's
// image, a button's image or background; or an image view whose URL's last part is `name`
// (a picture of the server's data, "giftbox.png").
bool showsPicture(const ui::View& view, const std::string& name) {
    if (auto* image = dynamic_cast<const ui::ImageView*>(&view)) {
        const std::string& url = image->imageURL();
        if (url.size() > name.size() && url.compare(url.size() - name.size(), name.size(), name) == 0 &&
            url[url.size() - name.size() - 1] == '/')
            return true;
        return (image->displayedImage() && image->displayedImage()->name() == name) || image->missingPicture() == name;
    }
    if (auto* button = dynamic_cast<const ui::Button*>(&view)) {
        for (const auto& shown : {button->currentImage(), button->currentBackgroundImage()})
            if (shown && shown->name() == name) return true;
        for (const auto& missing : button->missingPictures())
            if (missing == name) return true;
    }
    return false;
}

// Whether the text matches the pattern, whose '*' stand for any run of characters (none
// too). Patterns and texts are UTF-8: a literal part matches whole characters only.
bool matchesPattern(std::string_view text, std::string_view pattern) {
    const std::size_t star = pattern.find('*');
    if (star == std::string_view::npos) return text == pattern;
    if (text.substr(0, star) != pattern.substr(0, star)) return false;
    text.remove_prefix(star);
    pattern.remove_prefix(star + 1);
    // Each literal part after a star at its first place from here on; the last one at the
    // text's end.
    for (;;) {
        const std::size_t next = pattern.find('*');
        const std::string_view part = pattern.substr(0, next);
        if (next == std::string_view::npos)
            return text.size() >= part.size() && text.substr(text.size() - part.size()) == part;
        const std::size_t at = text.find(part);
        if (at == std::string_view::npos) return false;
        text.remove_prefix(at + part.size());
        pattern.remove_prefix(next + 1);
    }
}

// What a step's view name asks for: "#ID" an accessibility id, "[PICTURE]" a bundle
// picture, else the text the view shows ('*' in it standing for any characters).
ViewTest viewTest(const std::string& name) {
    if (name.size() > 1 && name[0] == '#') {
        std::string id = name.substr(1);
        return [id](const ui::View& v) { return v.accessibilityIdentifier() == id; };
    }
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
        std::string picture = name.substr(1, name.size() - 2);
        return [picture](const ui::View& v) { return showsPicture(v, picture); };
    }
    // The spaces around a text (a title padded to sit apart from its picture) are not read.
    return [name](const ui::View& v) { return matchesPattern(trim(withoutAttachments(v.displayText())), name); };
}

// A web view whose page has not shown yet: still loading, or (where the page engine runs)
// not yet drawn as the view lays it out now. A page that failed shows its failure's words;
// a web view of no size (one kept to open addresses) shows nothing.
bool pageUnderWay(const ui::View& view) {
    auto* web = dynamic_cast<const ui::WebView*>(&view);
    return web && !web->bounds().isEmpty() &&
           (web->isLoading() || (web->hasPageEngine() && !web->isPageDrawn() && web->failureText().empty()));
}

bool isWebView(const ui::View& view) { return dynamic_cast<const ui::WebView*>(&view) != nullptr; }

// What goes by itself on a screen: a message or a toast (a HUD that is no loading cover),
// gone once it leaves the screen, or an animation that ends (a toast fading out, a bar
// sliding in), over once it has run. Animations that go on past the shot's wait (a spinner,
// a light repeated a huge number of times) are the screen's steady state and do not count.
struct Transient {
    std::weak_ptr<ui::View> view;
    std::shared_ptr<ui::Animation> animation;  // null for a message

    bool over(double now) const {
        auto shown = view.lock();
        if (!shown || !shown->window() || !ui::TestDriver::isVisible(*shown)) return true;
        if (!animation) return false;
        const std::vector<std::string> keys = shown->layer().animationKeys();
        const bool running = std::any_of(keys.begin(), keys.end(), [&](const std::string& key) {
            return shown->layer().animationForKey(key) == animation;
        });
        return !running || animation->startTime + animation->activeDuration() <= now;
    }
};

// The transients that show at or below `root`, with the outermost views they move.
void collectTransients(const ui::ViewPtr& root, double now, std::vector<Transient>& out,
                       std::vector<ui::ViewPtr>& views) {
    if (!root || !ui::TestDriver::isVisible(*root)) return;
    const std::size_t before = out.size();
    if (auto* hud = dynamic_cast<const ui::HUDView*>(root.get());
        hud && hud->kind() != "loading" && hud->kind() != "overlay")
        out.push_back({root, nullptr});
    for (const std::string& key : root->layer().animationKeys()) {
        auto animation = root->layer().animationForKey(key);
        if (!animation || animation->isEndless()) continue;
        const double end = animation->startTime + animation->activeDuration();
        if (end > now && end - now <= kTransientSeconds) out.push_back({root, animation});
    }
    if (out.size() > before) {
        views.push_back(root);
        return;
    }
    for (const auto& sub : root->subviews()) collectTransients(sub, now, out, views);
}

// Whether `view` is `outer` or lies inside it.
bool within(const ui::View* view, const ui::View* outer) {
    for (; view; view = view->superview())
        if (view == outer) return true;
    return false;
}
// Whether `view` is of the class, or lies inside a view of it.
template <typename ViewClass>
bool within(const ui::View* view) {
    for (; view; view = view->superview())
        if (dynamic_cast<const ViewClass*>(view)) return true;
    return false;
}

// Whether the view lies over the whole screen.
bool coversScreen(const ui::View& view) {
    const ui::Rect shown = view.convertRectToView(view.bounds(), nullptr);
    const ui::Rect screen = ui::Screen::main().bounds();
    return shown.minX() <= screen.minX() && shown.minY() <= screen.minY() && shown.maxX() >= screen.maxX() &&
           shown.maxY() >= screen.maxY();
}

// The first visible view at or below `root`, front subviews first, that passes the test.
ui::ViewPtr findIn(const ui::ViewPtr& root, const ViewTest& test) {
    if (!root || !ui::TestDriver::isVisible(*root)) return nullptr;
    if (test(*root)) return root;
    const auto& subviews = root->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (auto found = findIn(*it, test)) return found;
    return nullptr;
}

}  // namespace

struct ScenarioRunner::Impl {
    std::vector<Step> steps;
    std::string folder;
    std::shared_ptr<foundation::ManualClock> clock;
    std::shared_ptr<gl::HeadlessFrameSink> sink;
    ui::TestDriver driver;
    // The orientation the steps are played in ("in"): both, or only the one named.
    std::string heldIn = "both";
    // The runner's own drags, numbered apart from the driver's touches.
    long nextTouchId = 1'000'000;
    // The URLs the app opened that the payment app looked at.
    std::size_t paymentsPlayed = 0;

    // Log lines of the app and the game; wait-log looks from just after its last match on.
    std::mutex logMutex;
    std::vector<std::string> lines;
    std::size_t logCursor = 0;
    std::optional<int> exitStatus;

    // The layout check of each shot, the known faults ("ORIENTATION/NAME: FINDING") and
    // the run's report.
    LayoutCheck layout;
    std::set<std::string> knownFaults;
    // Known faults with '*' in them, each matching many findings.
    std::vector<std::string> knownPatterns;
    std::set<std::string> patternsSeen;
    bool checkingLayout = false;  // a list of known faults was given: other findings fail
    std::set<std::string> seenFaults;
    std::set<std::string> shotScreens;
    std::string report;
    std::string reportName = "report.txt";
    bool layoutFailed = false;

    std::optional<LogWatch> logWatch;
    device::ExitHook previousExit;

    void keep(std::string_view text) {
        std::lock_guard<std::mutex> lock(logMutex);
        lines.emplace_back(text);
    }

    void install() {
        logWatch.emplace([this](std::string_view text) { keep(text); });
        // WeChat stands beside the app: what the app hands it waits for payment-app.
        device::UrlOpener::shared().registerSchemeHandler(kWeChatScheme, [](const std::string&) {});
        // The exit is held so the run can check it and end in order.
        previousExit = device::setExitHook([this](int status) {
            std::printf("scenario: the app asked to exit with status %d\n", status);
            std::fflush(stdout);
            exitStatus = status;
        });
    }

    void uninstall() {
        device::UrlOpener::shared().registerSchemeHandler(kWeChatScheme, nullptr);
        device::setExitHook(std::move(previousExit));
        logWatch.reset();
    }

    void frame() {
        clock->advance(kFrame);
        foundation::RunLoop::main().runUntil([] { return false; }, kFrameDwell);
    }

    // The point `distance` points from `from` in the direction.
    static ui::Point moved(ui::Point from, ui::SwipeDirection direction, double distance) {
        switch (direction) {
            case ui::SwipeDirection::Left:
                from.x -= distance;
                break;
            case ui::SwipeDirection::Right:
                from.x += distance;
                break;
            case ui::SwipeDirection::Up:
                from.y -= distance;
                break;
            case ui::SwipeDirection::Down:
                from.y += distance;
                break;
        }
        return from;
    }
    // A quick swipe from `from`, as the test driver swipes a view: a list glides on.
    void flick(ui::Point from, ui::SwipeDirection direction) {
        constexpr double kFlickDistance = 120, kFlickSeconds = 0.1;
        driver.drag(from, moved(from, direction, kFlickDistance), 5, kFlickSeconds);
    }
    // A slow drag from `from` that rests at its end before the finger lifts.
    void drag(ui::Point from, ui::SwipeDirection direction, double distance) {
        const ui::Point to = moved(from, direction, distance);
        driver.layout();
        ui::TouchDispatcher& touches = ui::TouchDispatcher::shared();
        const long id = nextTouchId++;
        touches.send({id, ui::TouchPhase::Began, from});
        constexpr int kSteps = 30;
        for (int i = 1; i <= kSteps; ++i) {
            frame();
            const double t = static_cast<double>(i) / kSteps;
            touches.send({id, ui::TouchPhase::Moved, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}});
        }
        // At rest: the last move has no speed, so the list does not glide on.
        frame();
        touches.send({id, ui::TouchPhase::Moved, to});
        touches.send({id, ui::TouchPhase::Ended, to});
    }

    bool waitUntil(const std::function<bool()>& done, double seconds = kWaitSeconds) {
        for (int frames = static_cast<int>(seconds / kFrame); frames > 0; --frames) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    bool loggedSinceCursor(const std::string& text) {
        std::lock_guard<std::mutex> lock(logMutex);
        for (std::size_t i = logCursor; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) {
                logCursor = i + 1;
                return true;
            }
        return false;
    }

    // The view a step names: "TEXT", "#ID" or "[PICTURE]", or "CLASS > ..." for such a
    // view inside the first visible view of that class (pages side by side show the same
    // placeholders); "CLASS > *" is that view itself.
    ui::ViewPtr find(const std::string& names) const {
        // Alternatives, the first that shows wins (a screen's two skins name their
        // pictures apart).
        for (std::size_t at = 0;;) {
            std::size_t bar = names.find("||", at);
            if (auto found = findOne(trim(names.substr(at, bar == std::string::npos ? bar : bar - at)))) return found;
            if (bar == std::string::npos) return nullptr;
            at = bar + 2;
        }
    }
    ui::ViewPtr findOne(const std::string& name) const {
        // "ANCHOR >> TEXT": TEXT in the nearest ancestor of ANCHOR that shows one (the
        // button of a list's row named by its title).
        if (std::size_t near = name.find(" >> "); near != std::string::npos) {
            ui::ViewPtr anchor = findOne(trim(name.substr(0, near)));
            const ViewTest test = viewTest(trim(name.substr(near + 4)));
            for (ui::View* at = anchor.get(); at; at = at->superview())
                if (auto found = findIn(at->shared_from_this(), test)) return found;
            return nullptr;
        }
        std::size_t arrow = name.find(" > ");
        if (arrow != std::string::npos) {
            ui::ViewPtr scope = driver.findByClass(trim(name.substr(0, arrow)));
            const std::string inner = trim(name.substr(arrow + 3));
            return inner == "*" ? scope : findIn(scope, viewTest(inner));
        }
        // Windows front to back, as the driver looks.
        const ViewTest test = viewTest(name);
        auto windows = ui::Application::shared().windows();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            if (auto found = findIn(*it, test)) return found;
        return nullptr;
    }
    bool shows(const std::string& name) const { return find(name) != nullptr; }

    // Whether the screen's data and pictures have come: no request and no picture load
    // under way.
    static bool settled() {
        return net::URLSession::tasksUnderWay() == 0 && net::ImageLoader::shared().loadsUnderWay() == 0;
    }

    // Time passes a step at a time without drawing: timers fire in their order, replies
    // arrive between the steps, and animations are found at their ends when drawing resumes.
    void skip(double seconds) {
        constexpr double kStep = 0.5;
        gl::CADisplayLink::setRefreshesHeld(true);
        for (double left = seconds; left > 0; left -= kStep) {
            clock->advance(std::min(kStep, left));
            foundation::RunLoop::main().runUntil([] { return false; }, kFrameDwell);
        }
        gl::CADisplayLink::setRefreshesHeld(false);
        frame();
    }

    // What holds back a touch at the screen point: the screen still loading (a request or a
    // picture under way: what it shows may change under the finger) or a cover lying over
    // the point, which would swallow the touch: a HUD (a loading cover), or, for a touch
    // meant for `target`, a view over the whole screen that is neither the target, one
    // inside it nor one around it (the mall's loading cover, a popup's ground). A control
    // laid over a text takes the text's touch as it would a finger's. Empty when the touch
    // may go.
    std::string holdsTouch(ui::Point at, const ui::View* target) const {
        if (!settled()) return "the screen never settled (a request or a picture still under way)";
        ui::ViewPtr hit = ui::TouchDispatcher::hitTest(at);
        // A point no view takes is the touch's own failure to report.
        if (!hit || (target && (within(hit.get(), target) || within(target, hit.get())))) return "";
        if (within<ui::HUDView>(hit.get()) || (target && coversScreen(*hit)))
            return hit->className() + " lies over it";
        return "";
    }

    // The view a tap, a swipe or typing acts on, once it shows and is free to take the
    // touch at the point `aim` gives for it (a list reloading after the step before may take
    // a while on a busy machine; a loading cover may lie over it): the web pages on screen
    // first show, the clock held, then the screen settles and nothing lies over the
    // point (holdsTouch). `aim` may refuse the view (its point cannot be read): the step
    // then says why. Null, with `error` saying what never came, after the wait.
    ui::ViewPtr awaitFree(const std::string& names, bool reachesView, std::string& error,
                          const std::function<bool(const ui::View&, ui::Point&)>& aim = centreOf) {
        if (!waitUntil([&] { return shows(names); })) {
            error = "nothing shows that text";
            return nullptr;
        }
        waitForPages();
        ui::ViewPtr view;
        std::string held;
        const bool free = waitUntil([&] {
            ui::Point at;
            view = find(names);
            if (!view) held = "nothing shows that text";
            else held = aim(*view, at) ? holdsTouch(at, reachesView ? view.get() : nullptr) : "";
            return held.empty();
        });
        if (!free) error = held;
        return free ? view : nullptr;
    }
    static bool centreOf(const ui::View& view, ui::Point& at) {
        at = ui::TestDriver::screenCenter(view);
        return true;
    }
    // Where a finger grabs the view: the middle of what shows of it, within the screen and
    // the views that clip it (a view half beyond the screen's edge, such as the docked
    // floating button, by its visible half). False for a view of which nothing shows (a
    // list's row scrolled out of the list): no finger reaches it.
    static bool grabPointOf(const ui::View& view, ui::Point& at) {
        auto onScreen = [](const ui::View& v) {
            ui::Rect r = v.convertRectToView(v.bounds(), nullptr);
            if (const ui::Window* window = v.window())
                r.origin = {r.minX() + window->frame().minX(), r.minY() + window->frame().minY()};
            return r;
        };
        ui::Rect shown = onScreen(view).intersection(ui::Screen::main().bounds());
        for (const ui::View* v = view.superview(); v && !shown.isEmpty(); v = v->superview())
            if (v->clipsToBounds()) shown = shown.intersection(onScreen(*v));
        if (shown.isEmpty()) return false;
        at = {shown.midX(), shown.midY()};
        return true;
    }
    // A touch at a point waits as one at a view does, for the screen to settle and no HUD
    // to lie over the point.
    bool awaitFreePoint(ui::Point at, std::string& error) {
        waitForPages();
        std::string held;
        if (waitUntil([&] { return (held = holdsTouch(at, nullptr)).empty(); })) return true;
        error = held;
        return false;
    }

    // The web engine loads and paints in real time, apart from the manual clock: a shot
    // waits, the clock held, for the web views on screen to show their pages, loaded and
    // drawn as laid out now.
    void waitForPages() {
        auto pending = [] {
            for (const auto& window : ui::Application::shared().windows())
                if (findIn(window, pageUnderWay)) return true;
            return false;
        };
        if (pending() && !foundation::RunLoop::main().runUntil([&] { return !pending(); }, kPageSeconds))
            std::printf("scenario: a web page on screen has not shown after %.0f s\n", kPageSeconds);
    }

    // The toasts and animations on screen (into `found`), and those of them that show the
    // title.
    std::set<const ui::View*> transientsShowing(const std::string& title, std::vector<Transient>& found) const {
        std::vector<ui::ViewPtr> moving;
        for (const auto& window : ui::Application::shared().windows())
            collectTransients(window, clock->now(), found, moving);
        std::set<const ui::View*> shown;
        for (const auto& view : moving)
            if (ui::dumpText(*view, {false, true}).find(title) != std::string::npos) shown.insert(view.get());
        return shown;
    }

    // Toasts and animations end before a shot, as replies come before it: a toast left from
    // the step before would cover the screen, a bar still sliding in would lie where it
    // does not stay. A shot of a toast (its title is what a transient view shows) keeps
    // that toast and waits a moment for the rest, before the toast fades. The animations
    // that show when the shot is asked for are waited for, those started meanwhile are not
    // (a light that blinks on and on starts a new one as each ends). Waits at most
    // kTransientSeconds of the clock; true when it waited.
    bool waitForTransients(const std::string& title) {
        std::vector<Transient> found;
        std::set<const ui::View*> shown = transientsShowing(title, found);
        std::vector<Transient> pending;
        for (const Transient& t : found)
            if (auto view = t.view.lock(); view && !shown.count(view.get())) pending.push_back(t);
        if (pending.empty()) return false;
        auto allOver = [&] {
            return std::all_of(pending.begin(), pending.end(),
                               [&](const Transient& t) { return t.over(clock->now()); });
        };
        if (!waitUntil(allOver, shown.empty() ? kTransientSeconds : kBesideToastSeconds) && shown.empty()) {
            std::string classes;
            for (const Transient& t : pending)
                if (auto view = t.view.lock(); view && !t.over(clock->now()))
                    classes += " " + view->className();
            std::printf("scenario: still moving after %.0f s:%s\n", kTransientSeconds, classes.c_str());
        }
        return true;
    }

    // The next presented frames are read back; true once one with its pixels is the last.
    // The shot waits for its screen's data and pictures first, and fails when they never
    // come.
    bool writeShot(const std::string& name, const std::string& title, std::string& error) {
        waitForPages();
        // A shot of a toast waits for the replies under way with the clock held, as they
        // come in real time: frames would run the toast out on a busy machine, whose
        // replies take longer than the toast shows.
        std::vector<Transient> transients;
        if (!settled() && !transientsShowing(title, transients).empty())
            foundation::RunLoop::main().runUntil(settled, kReplySeconds);
        if (!waitUntil(settled)) {
            error = "its data or pictures never came (" + std::to_string(net::URLSession::tasksUnderWay()) +
                    " requests and " + std::to_string(net::ImageLoader::shared().loadsUnderWay()) +
                    " pictures still under way)";
            return false;
        }
        if (waitForTransients(title)) waitUntil(settled);
        std::filesystem::path png = std::filesystem::path(folder) / (name + ".png");
        std::filesystem::path txt = std::filesystem::path(folder) / (name + ".txt");
        std::uint64_t before = sink->frameCount();
        bool written = false;
        gl::Frame last;
        // The views as a frame shows them: a reply that lands after the frame was drawn
        // changes the views the dump and the layout check read, so the shot is a frame
        // after which the views' picture stayed the same (a moving picture is taken after
        // a few tries). Thirty frames on the manual clock; then, while a game restarts or a
        // busy machine lags, a frame at a time with real time for it to be presented, up to
        // a bound.
        ui::ViewRenderer views;
        int unsettled = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kFrameSeconds);
        for (int attempt = 0; !written && (attempt < 30 || std::chrono::steady_clock::now() < deadline); ++attempt) {
            driver.layout();
            views.update();
            sink->capture(4);
            frame();
            if (attempt >= 30)
                foundation::RunLoop::main().runUntil([&] { return sink->frameCount() > before; }, 0.25);
            driver.layout();
            const bool changed = views.update();
            last = sink->lastFrame();
            if (sink->frameCount() > before &&
                last.rgba.size() >= static_cast<std::size_t>(last.width) * last.height * 4 && !last.empty() &&
                (!changed || ++unsettled >= 4))
                written = gl::writePNG(png.string(), last);
        }
        if (!written) {
            error = "no frame was presented for " + png.string();
            return false;
        }
        std::string dump = driver.dump();
        std::ofstream(txt, std::ios::binary) << dump;
        if (dump.find(title) == std::string::npos) {
            error = "\"" + title + "\" is not on screen";
            return false;
        }
        report += "shot\t" + name + "\t" + title + "\n";
        noteBlankPage(name);
        // The check reads the picture just written, at its own scale.
        const double scale = last.width / std::max(1.0, ui::Screen::main().bounds().width());
        auto picture = std::make_shared<ui::Image>(last.width, last.height, scale, std::move(last.rgba));
        checkLayout(name, picture, error);
        return true;
    }

    // A web view on a screen shot in a process whose web engine cannot run (no display)
    // shows a blank page: said in the log and the report, so the picture is not taken for
    // a fault of the screen.
    void noteBlankPage(const std::string& name) {
        bool onScreen = false;
        for (const auto& window : ui::Application::shared().windows()) onScreen = onScreen || findIn(window, isWebView);
        if (!onScreen || ui::WebPage::available()) return;
        std::printf("scenario: %s shows a web page blank: the web engine has no display\n", name.c_str());
        report += "blank\t" + name + "\tthe web engine has no display\n";
    }

    // The layout check of the screen just shot: each finding is printed and reported with
    // where it lies; one that is not a known fault fails the step (the run goes on).
    void checkLayout(const std::string& name, std::shared_ptr<const ui::Image> picture, std::string& error) {
        const std::string screen = orientationName() + "/" + name;
        shotScreens.insert(screen);
        int fresh = 0;
        for (const LayoutFinding& finding : layout.run(std::move(picture))) {
            const std::string key = screen + ": " + finding.text();
            bool known = knownFaults.count(key) > 0;
            for (const std::string& pattern : knownPatterns)
                if (!known && matchesPattern(key, pattern)) {
                    known = true;
                    patternsSeen.insert(pattern);
                }
            seenFaults.insert(key);
            if (!known) ++fresh;
            std::printf("scenario layout %s%s\n", key.c_str(), known ? " (known fault)" : "");
            std::fflush(stdout);
            const ui::Rect& r = finding.rect;
            report += "finding\t" + name + "\t" + (known ? "known" : "new") + "\t" + finding.text() + "\t" +
                      ui::formatNumber(r.minX()) + "," + ui::formatNumber(r.minY()) + "," + ui::formatNumber(r.width()) +
                      "," + ui::formatNumber(r.height()) + "\n";
        }
        if (fresh > 0 && checkingLayout) {
            layoutFailed = true;
            error = "the layout check found " + std::to_string(fresh) + " new fault" + (fresh > 1 ? "s" : "");
        }
    }

    // Known faults of the screens shot that the run no longer saw.
    void reportStale() {
        auto stale = [&](const std::string& fault) {
            std::printf("scenario layout %s: no longer seen; take it off the list of known faults\n", fault.c_str());
            report += "stale\t" + fault + "\n";
        };
        for (const std::string& fault : knownFaults) {
            const std::string screen = fault.substr(0, fault.find(": "));
            if (shotScreens.count(screen) && !seenFaults.count(fault)) stale(fault);
        }
        for (const std::string& pattern : knownPatterns) {
            const std::string screens = pattern.substr(0, pattern.find(": "));
            const bool shot = std::any_of(shotScreens.begin(), shotScreens.end(),
                                          [&](const std::string& screen) { return matchesPattern(screen, screens); });
            if (shot && !patternsSeen.count(pattern)) stale(pattern);
        }
    }

    // The report as it stands: with its result at the run's end (`passed` given), else of
    // the steps played so far, so that a run that dies leaves its shots and findings.
    void writeReport(std::optional<bool> passed) {
        if (folder.empty()) return;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        // The screen's size in points: the findings' places are in points.
        const ui::Rect screen = ui::Screen::main().bounds();
        std::string text = "orientation\t" + orientationName() + "\n" + "screen\t" + ui::formatNumber(screen.width()) +
                           "\t" + ui::formatNumber(screen.height()) + "\n" + report;
        if (passed) text += std::string("result\t") + (*passed ? "passed" : "failed") + "\n";
        foundation::writeFileAtomically((std::filesystem::path(folder) / reportName).string(), text);
    }

    // Which view a tap reached, for reading a run that went astray.
    static void reportHit(const ui::ViewPtr& hit) {
        if (hit) std::printf("scenario: the tap reached %s\n", hit->className().c_str());
    }

    // One handler a command; each sets `error` when its step fails.
    void playWait(const Step& step, std::string& error) {
        if (!waitUntil([&] { return shows(step.first); })) error = "never shown";
    }
    void playWaitGone(const Step& step, std::string& error) {
        if (!waitUntil([&] { return !shows(step.first); })) error = "still shown";
    }
    void playWaitLog(const Step& step, std::string& error) {
        if (!waitUntil([&] { return loggedSinceCursor(step.first); })) error = "never logged";
    }
    void playTap(const Step& step, std::string& error) {
        auto view = awaitFree(step.first, true, error);
        ui::ViewPtr hit = view ? driver.tap(view) : nullptr;
        // A view scrolled off the screen shows to the tree but takes no tap.
        if (view && !hit) error = "it lies off the screen, where no tap reaches";
        else if (hit) reportHit(hit);
    }
    // tap-at and tap-near; tap-near's offset is from the centre of the named view, in
    // points or in shares of the view's size.
    void playTapAt(const Step& step, std::string& error) {
        ui::Point at;
        bool point = true;
        if (step.command == "tap-near") {
            // The offset may take the view beside the one named (a check box by its text):
            // only a HUD over the point holds the tap.
            awaitFree(step.first, false, error, [&](const ui::View& view, ui::Point& where) {
                point = readPoint(step.second, view.bounds().size, at);
                const ui::Point centre = ui::TestDriver::screenCenter(view);
                at = where = {centre.x + at.x, centre.y + at.y};
                return point;
            });
        } else if ((point = readPoint(step.first, ui::Screen::main().bounds().size, at))) {
            awaitFreePoint(at, error);
        }
        if (!point) error = "not a point";
        if (!error.empty()) return;
        ui::ViewPtr hit = driver.tapAt(at);
        if (!hit) error = "no view there";
        else reportHit(hit);
    }
    void playSwipe(const Step& step, std::string& error) {
        static const std::pair<const char*, ui::SwipeDirection> kDirections[] = {
            {"left", ui::SwipeDirection::Left}, {"right", ui::SwipeDirection::Right},
            {"up", ui::SwipeDirection::Up}, {"down", ui::SwipeDirection::Down}};
        // "up" flicks; "up 150" drags 150 points and rests before it lets go, so a list
        // stops where the finger left it.
        const std::size_t space = step.second.find(' ');
        const std::string word = step.second.substr(0, space);
        double distance = 0;
        const bool held = space != std::string::npos;
        const auto* direction = std::find_if(std::begin(kDirections), std::end(kDirections),
                                             [&](const auto& d) { return word == d.first; });
        if (direction == std::end(kDirections)) error = "not a direction (left, right, up, down)";
        else if (held && (!readNumber(trim(step.second.substr(space)), distance) || distance <= 0))
            error = "not a distance in points";
        if (!error.empty()) return;
        auto view = awaitFree(step.first, true, error, grabPointOf);
        if (!view) return;
        ui::Point from;
        if (!grabPointOf(*view, from)) {
            error = "nothing of it shows (the view that holds it, or the screen's edge, hides it whole): no finger "
                    "reaches it";
            return;
        }
        if (held)
            drag(from, direction->second, distance);
        else
            flick(from, direction->second);
    }
    void playType(const Step& step, std::string& error) {
        auto view = awaitFree(step.first, true, error);
        if (view && !driver.typeInto(view, step.second)) error = "no field takes the text";
    }
    void playAdvance(const Step& step, std::string& error) {
        double seconds = 0;
        if (!readSeconds(step.first, seconds)) error = "not a number of seconds (at most a day)";
        else
            for (int frames = static_cast<int>(seconds / kFrame + 0.5); frames > 0; --frames) frame();
    }
    void playBackground(const Step&, std::string&) { ui::Application::shared().enterBackground(); }
    void playForeground(const Step&, std::string&) { ui::Application::shared().enterForeground(); }
    void playOpenUrl(const Step& step, std::string&) { device::UrlOpener::shared().deliverIncoming(step.first); }
    // The payment app ends the payment the app handed it last (an order opened by URL and
    // not played yet) with the result: paid ("9000"), the payment company first tells the
    // server the order string names (its "notify_url", the order its "out_trade_no", the
    // amount paid its "total_amount") and waits for its "success"; then the app goes to the background and the payment app
    // opens it again with the result.
    void playPaymentApp(const Step& step, std::string& error) {
        std::string order, scheme;
        bool weChat = false;
        const bool opened = waitUntil([&] {
            const auto urls = device::UrlOpener::shared().opened();
            while (paymentsPlayed < urls.size()) {
                const std::string& url = urls[paymentsPlayed++];
                if (device::PaymentClient::parsePayURL(url, &order, &scheme)) return true;
                // A WeChat payment names its order's notice in its own query.
                if (device::UrlOpener::schemeOf(url) == kWeChatScheme) {
                    const std::size_t query = url.find('?');
                    order = query == std::string::npos ? std::string() : url.substr(query + 1);
                    weChat = true;
                    return true;
                }
            }
            return false;
        });
        if (!opened) {
            error = "the app opened no payment app";
            return;
        }
        if (step.first == "9000" && !tellPaymentServer(order, error)) return;
        ui::Application::shared().enterBackground();
        frame();
        // WeChat returns the player to the app without a result address.
        if (!weChat)
            device::UrlOpener::shared().deliverIncoming(
                device::PaymentClient::makeResultURL(scheme, step.first, ""));
        frame();
        ui::Application::shared().enterForeground();
    }
    bool tellPaymentServer(const std::string& order, std::string& error) {
        std::string notice, trade, amount;
        for (const auto& [key, value] : foundation::parseQuery(order)) {
            if (key == "notify_url") notice = value;
            if (key == "out_trade_no") trade = value;
            if (key == "total_amount") amount = value;
        }
        // An order that names no server has nobody to tell.
        if (notice.empty()) return true;
        // The notice is signed with the key the payment company shares with the servers;
        // a server takes no notice without it.
        const std::string key = foundation::Settings::shared().string(kNoticeKeySetting);
        if (key.empty()) {
            error = std::string("the payment app has no key to sign its notice with (the setting ") +
                    kNoticeKeySetting + ")";
            return false;
        }
        net::URLRequest request(notice, 15);
        request.httpMethod = "POST";
        request.setValue("application/x-www-form-urlencoded", "Content-Type");
        request.httpBody = foundation::buildQuery(device::PaymentClient::signedNotice(
            {{"out_trade_no", trade}, {"trade_status", "TRADE_SUCCESS"}, {"total_amount", amount}}, key));
        struct Answer {
            std::mutex mutex;
            bool done = false;
            int status = 0;
            std::string body;
        };
        auto answer = std::make_shared<Answer>();
        net::URLSession::sharedSession()
            ->dataTask(request,
                       [answer](const std::string& data, std::shared_ptr<const net::HTTPURLResponse> response,
                                const net::URLError&) {
                           std::lock_guard<std::mutex> lock(answer->mutex);
                           answer->done = true;
                           answer->status = response ? response->statusCode : 0;
                           answer->body = data;
                       })
            ->resume();
        const bool answered = waitUntil([&] {
            std::lock_guard<std::mutex> lock(answer->mutex);
            return answer->done;
        });
        std::lock_guard<std::mutex> lock(answer->mutex);
        if (!answered)
            error = "the payment's server never answered its notice";
        else if (answer->status != 200 || answer->body != "success")
            error = "the payment's server refused its notice (" + std::to_string(answer->status) + " " +
                    answer->body + ")";
        return error.empty();
    }
    void playIn(const Step& step, std::string& error) {
        if (step.first != "portrait" && step.first != "landscape" && step.first != "both")
            error = "not an orientation (portrait, landscape, both)";
        else heldIn = step.first;
    }
    void playShot(const Step& step, std::string& error) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        writeShot(step.first, step.second, error);
    }
    void playSkip(const Step& step, std::string& error) {
        double seconds = 0;
        if (!readSeconds(step.first, seconds)) error = "not a number of seconds (at most a day)";
        else skip(seconds);
    }
    // A note's "{NAME}" is the text the view NAME shows (as tap finds it, once it shows):
    // the note says what the screen showed, never what the scenario expected. A note
    // whose view never shows fails.
    void playNote(const Step& step, std::string& error) {
        std::string text;
        std::size_t at = 0;
        for (std::size_t open; (open = step.first.find('{', at)) != std::string::npos;) {
            const std::size_t close = step.first.find('}', open);
            if (close == std::string::npos) break;
            const std::string names = trim(step.first.substr(open + 1, close - open - 1));
            ui::ViewPtr view = waitUntil([&] { return shows(names); }) ? find(names) : nullptr;
            if (!view) {
                error = "nothing shows " + names;
                return;
            }
            text += step.first.substr(at, open - at) + trim(withoutAttachments(view->displayText()));
            at = close + 1;
        }
        text += step.first.substr(at);
        std::printf("scenario note: %s\n", text.c_str());
    }
    void playExpectExit(const Step& step, std::string& error) {
        double status = 0;
        if (!readNumber(step.first, status)) error = "not a status";
        else if (!waitUntil([&] { return exitStatus.has_value(); })) error = "the app never asked to exit";
        else if (*exitStatus != static_cast<int>(status)) error = "it exited with " + std::to_string(*exitStatus);
    }

    // The scenario's commands: the name, how many arguments the step takes (0, 1, or 2
    // split by " | "), and what plays it. Parsing and playing both read this table.
    struct Command {
        const char* name;
        int arguments;
        void (Impl::*play)(const Step& step, std::string& error);
    };
    static const Command* command(const std::string& name) {
        static const Command kCommands[] = {
            {"wait", 1, &Impl::playWait},
            {"wait-gone", 1, &Impl::playWaitGone},
            {"wait-log", 1, &Impl::playWaitLog},
            {"tap", 1, &Impl::playTap},
            {"tap-at", 1, &Impl::playTapAt},
            {"tap-near", 2, &Impl::playTapAt},
            {"type", 2, &Impl::playType},
            {"swipe", 2, &Impl::playSwipe},
            {"advance", 1, &Impl::playAdvance},
            {"background", 0, &Impl::playBackground},
            {"foreground", 0, &Impl::playForeground},
            {"open-url", 1, &Impl::playOpenUrl},
            {"payment-app", 1, &Impl::playPaymentApp},
            {"shot", 2, &Impl::playShot},
            {"expect-exit", 1, &Impl::playExpectExit},
            {"in", 1, &Impl::playIn},
            {"skip", 1, &Impl::playSkip},
            {"note", 1, &Impl::playNote},
        };
        for (const Command& c : kCommands)
            if (name == c.name) return &c;
        return nullptr;
    }

    bool play(const Step& step, std::string& error) {
        if (const Command* c = command(step.command)) (this->*(c->play))(step, error);
        // Whatever the step started runs on before the next one looks.
        if (error.empty()) frame();
        return error.empty();
    }
};

bool ScenarioRunner::parse(const std::string& text, std::vector<Step>& out, std::string& error) {
    std::istringstream lines(text);
    std::string raw;
    for (int number = 1; std::getline(lines, raw); ++number) {
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        Step step;
        step.line = number;
        std::size_t space = line.find(' ');
        step.command = line.substr(0, space);
        std::string rest = space == std::string::npos ? std::string() : trim(line.substr(space + 1));
        const Impl::Command* shape = Impl::command(step.command);
        if (!shape) {
            error = "line " + std::to_string(number) + ": unknown step \"" + step.command + "\"";
            return false;
        }
        if (shape->arguments == 0) {
            if (!rest.empty()) {
                error = "line " + std::to_string(number) + ": " + step.command + " takes no argument";
                return false;
            }
        } else if (shape->arguments == 2) {
            std::size_t bar = rest.find(" | ");
            if (bar != std::string::npos) {
                step.first = trim(rest.substr(0, bar));
                step.second = trim(rest.substr(bar + 3));
            }
            if (step.first.empty() || step.second.empty()) {
                error = "line " + std::to_string(number) + ": " + step.command + " needs two arguments split by \" | \"";
                return false;
            }
        } else {
            step.first = rest;
            if (step.first.empty()) {
                error = "line " + std::to_string(number) + ": " + step.command + " needs an argument";
                return false;
            }
        }
        out.push_back(std::move(step));
    }
    return true;
}

ScenarioRunner::ScenarioRunner(std::vector<Step> steps, std::string shotFolder,
                               std::shared_ptr<foundation::ManualClock> clock,
                               std::shared_ptr<gl::HeadlessFrameSink> sink)
    : impl_(std::make_unique<Impl>()) {
    impl_->steps = std::move(steps);
    impl_->folder = std::move(shotFolder);
    impl_->clock = std::move(clock);
    impl_->sink = std::move(sink);
}

ScenarioRunner::~ScenarioRunner() = default;

void ScenarioRunner::setReportName(const std::string& name) {
    // A name in the shot folder, never a path out of it.
    const std::string file = std::filesystem::path(name).filename().string();
    if (!file.empty() && file != "." && file != "..") impl_->reportName = file;
}

void ScenarioRunner::setKnownFaults(const std::string& text, const std::string& dataSet) {
    impl_->checkingLayout = true;
    std::istringstream lines(text);
    std::string raw;
    // Faults before any "[DATA SET]" line hold for every data set; those after one for that
    // data set only.
    bool applies = true;
    while (std::getline(lines, raw)) {
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            applies = line.substr(1, line.size() - 2) == dataSet;
            continue;
        }
        if (!applies) continue;
        if (line.find('*') != std::string::npos) impl_->knownPatterns.push_back(line);
        else impl_->knownFaults.insert(line);
    }
}

bool ScenarioRunner::run() {
    Impl& d = *impl_;
    if (!d.clock || !d.sink) {
        std::printf("scenario: needs the manual clock and the headless screen\n");
        return false;
    }
    d.install();
    bool passed = true;
    for (const Step& step : d.steps) {
        std::string error;
        std::string line = "line " + std::to_string(step.line) + ": " + step.command +
                           (step.first.empty() ? "" : " ") + step.first + (step.second.empty() ? "" : " | ") +
                           step.second;
        if (step.command != "in" && d.heldIn != "both" && d.heldIn != orientationName()) {
            std::printf("scenario %s: skipped in %s\n", line.c_str(), orientationName().c_str());
            continue;
        }
        d.layoutFailed = false;
        // Named by the app's report should it die during the step.
        setFatalSignalActivity("playing scenario " + line);
        const std::size_t reported = d.report.size();
        bool ok = d.play(step, error);
        std::printf("scenario %s: %s\n", line.c_str(), ok ? "ok" : error.c_str());
        std::fflush(stdout);
        if (!ok) {
            passed = false;
            d.report += "failed\t" + line + ": " + error + "\n";
        }
        if (d.report.size() != reported) d.writeReport(std::nullopt);
        if (ok) continue;
        // A screen with layout faults was shot: the screens after it are shot as well.
        if (d.layoutFailed) {
            d.frame();
            continue;
        }
        std::printf("scenario failed; the screen:\n%s\n", d.driver.dump().c_str());
        break;
    }
    setFatalSignalActivity("ending the scenario's run");
    d.reportStale();
    d.writeReport(passed);
    d.uninstall();
    std::printf("scenario %s\n", passed ? "passed" : "failed");
    return passed;
}

}  // namespace app
