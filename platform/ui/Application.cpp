/*
 * Implements the process-wide application singleton. Each lifecycle transition calls the delegate
 * first and then posts the matching notification on the default centre, and each guards on state_
 * so that a repeated call does nothing. Windows are held weakly, with a raise counter that sets
 * front-to-back order within a level. Status-bar and screen changes write the main Screen's
 * orientation and portrait size, resize the full-screen windows and lay them out again. reset
 * returns every UI singleton touched here to a fresh state for tests.
 */
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"

#include <algorithm>

#include "platform/device/UrlOpener.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/AnimationLog.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

namespace ui {

const char* const ApplicationDidFinishLaunchingNotification = "ApplicationDidFinishLaunchingNotification";
const char* const ApplicationDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
const char* const ApplicationWillResignActiveNotification = "ApplicationWillResignActiveNotification";
const char* const ApplicationDidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
const char* const ApplicationWillEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
const char* const ApplicationWillTerminateNotification = "ApplicationWillTerminateNotification";
const char* const ApplicationDidReceiveMemoryWarningNotification = "ApplicationDidReceiveMemoryWarningNotification";
const char* const ApplicationWillChangeStatusBarOrientationNotification =
    "ApplicationWillChangeStatusBarOrientationNotification";
const char* const ApplicationDidChangeStatusBarOrientationNotification =
    "ApplicationDidChangeStatusBarOrientationNotification";
const char* const ApplicationWillChangeStatusBarFrameNotification = "ApplicationWillChangeStatusBarFrameNotification";
const char* const ApplicationDidChangeStatusBarFrameNotification = "ApplicationDidChangeStatusBarFrameNotification";

// Built on first use and kept until the process ends; the private constructor makes this the only
// instance.
Application& Application::shared() {
    static Application app;
    return app;
}

// nextOrder_ is left as is, because only the relative order of windows matters. Clearing the
// incoming URL handler means no URL reaches openURL until the next launch installs it again.
void Application::reset() {
    Application& a = shared();
    a.delegate_.reset();
    a.windows_.clear();
    a.keyWindow_ = nullptr;
    a.state_ = ApplicationState::Inactive;
    a.launched_ = false;
    a.idleTimerDisabled_ = false;
    device::UrlOpener::shared().setIncomingHandler(nullptr);
    TouchDispatcher::shared().reset();
    View::discardPendingLayout();
    View::forgetFirstResponder();
    Keyboard::reset();
    AlertRecorder::shared().clear();
    HUD::reset();
    AnimationLog::shared().clear();
    a.statusBarHidden_ = false;
    Screen::main().reloadProfile();
}

void Application::post(const char* name, const foundation::Value& info) {
    foundation::NotificationCenter::defaultCenter().post(name, this, info);
}

bool Application::launch(const foundation::Value& options) {
    // Calling through a local copy keeps the delegate alive through its callback even if the
    // callback replaces it with setDelegate. The other callers copy for the same reason.
    auto d = delegate_;
    bool result = true;
    // Set before the callback, so isLaunched is already true inside the delegate's launch method.
    // Without a delegate the result is true.
    launched_ = true;
    if (d) result = d->applicationDidFinishLaunchingWithOptions(*this, options);
    post(ApplicationDidFinishLaunchingNotification, options);
    becomeActive();
    // URLs other apps open in this one (the command line, a payment app) arrive from now on;
    // those that came before the launch were kept for this moment.
    device::UrlOpener::shared().setIncomingHandler([](const std::string& url, const std::string& source) {
        foundation::Value options;
        // The source key is added only when the source is named.
        if (!source.empty()) options.set(kOpenURLOptionsSourceApplicationKey, source);
        Application::shared().openURL(url, options);
    });
    return result;
}

void Application::becomeActive() {
    if (state_ == ApplicationState::Active) return;
    state_ = ApplicationState::Active;
    if (auto d = delegate_) d->applicationDidBecomeActive(*this);
    post(ApplicationDidBecomeActiveNotification);
}

// Only an active app resigns; from Inactive or Background nothing happens and nothing is posted.
void Application::resignActive() {
    if (state_ != ApplicationState::Active) return;
    state_ = ApplicationState::Inactive;
    if (auto d = delegate_) d->applicationWillResignActive(*this);
    post(ApplicationWillResignActiveNotification);
}

// From Active this posts will-resign, then did-enter-background. From Inactive the resign step is
// a no-op and only the background step runs.
void Application::enterBackground() {
    if (state_ == ApplicationState::Background) return;
    resignActive();
    state_ = ApplicationState::Background;
    if (auto d = delegate_) d->applicationDidEnterBackground(*this);
    post(ApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
    // Only a backgrounded app comes forward, passing through Inactive before becoming active.
    if (state_ != ApplicationState::Background) return;
    state_ = ApplicationState::Inactive;
    if (auto d = delegate_) d->applicationWillEnterForeground(*this);
    post(ApplicationWillEnterForegroundNotification);
    becomeActive();
}

// Neither of these changes state_, and each posts its notification every time it is called.
void Application::terminate() {
    if (auto d = delegate_) d->applicationWillTerminate(*this);
    post(ApplicationWillTerminateNotification);
}

void Application::receiveMemoryWarning() {
    if (auto d = delegate_) d->applicationDidReceiveMemoryWarning(*this);
    post(ApplicationDidReceiveMemoryWarningNotification);
}

bool Application::openURL(const std::string& url, const foundation::Value& options) {
    auto d = delegate_;
    return d ? d->applicationOpenURLOptions(*this, url, options) : false;
}

// ---- windows

void Application::registerWindow(Window* window) {
    // Registering the same window twice is ignored.
    for (auto& e : windows_)
        if (e.raw == window) return;
    // The cast yields a Window pointer that shares the window's existing ownership. The entry
    // keeps only a weak reference to it.
    auto weak = std::dynamic_pointer_cast<Window>(window->weak_from_this().lock());
    if (!weak) return;  // not owned by a shared pointer (yet)
    // The counter gives each new entry a later order, which puts it in front of earlier windows of
    // its level.
    windows_.push_back({window, weak, nextOrder_++});
}

void Application::forgetWindow(Window* window) {
    // Forgetting the key window clears keyWindow_ without calling resignKeyWindow.
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [&](const WindowEntry& e) { return e.raw == window; }),
                   windows_.end());
    if (keyWindow_ == window) keyWindow_ = nullptr;
}

void Application::setKeyWindow(Window* window) {
    if (window == keyWindow_) return;
    Window* old = keyWindow_;
    // keyWindow_ changes before either callback runs, so both callbacks already see the new key
    // window. An unregistered window is stored here, but keyWindow() still returns null for it.
    keyWindow_ = window;
    if (old) old->resignKeyWindow();
    if (window) {
        // The new key window comes to the front of its level.
        for (auto& e : windows_)
            if (e.raw == window) e.order = nextOrder_++;
        window->becomeKeyWindow();
    }
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    // Locking each entry keeps its window alive while it is sorted and returned. Dead entries are
    // skipped in the result but stay in windows_.
    std::vector<std::pair<const WindowEntry*, std::shared_ptr<Window>>> live;
    for (auto& e : windows_)
        if (auto w = e.weak.lock()) live.emplace_back(&e, w);
    // For example, windows of level 0 with order 3, level 1 with order 1 and level 0 with order 5
    // come out as level 0/3, level 0/5, then level 1/1.
    std::stable_sort(live.begin(), live.end(), [](const auto& a, const auto& b) {
        if (a.second->windowLevel() != b.second->windowLevel())
            return a.second->windowLevel() < b.second->windowLevel();
        return a.first->order < b.first->order;
    });
    std::vector<std::shared_ptr<Window>> out;
    for (auto& p : live) out.push_back(p.second);
    return out;
}

std::shared_ptr<Window> Application::keyWindow() const {
    if (!keyWindow_) return nullptr;
    for (auto& e : windows_)
        if (e.raw == keyWindow_) return e.weak.lock();
    return nullptr;
}

std::shared_ptr<Window> Application::delegateWindow() const {
    if (delegate_)
        if (auto w = delegate_->window()) return w;
    return keyWindow();
}

std::shared_ptr<Window> Application::topWindow() const {
    Rect screen = Screen::main().bounds();
    auto qualifies = [&](const std::shared_ptr<Window>& w) {
        // Only a window whose frame equals the screen bounds exactly qualifies.
        return w && w->frame() == screen && !w->isHidden() && w->isOpaque();
    };
    auto key = keyWindow();
    if (qualifies(key)) return key;
    auto all = windows();
    // The search runs front to back. If nothing qualifies, the key window is returned, which may
    // be null.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (qualifies(*it)) return *it;
    return key;
}

// ---- status bar

InterfaceOrientation Application::statusBarOrientation() const { return Screen::main().orientation_; }

Rect Application::statusBarFrame() const {
    if (statusBarHidden_) return {};
    // A cutout makes the bar as high as the top inset; a phone shows no bar in landscape.
    Screen& s = Screen::main();
    EdgeInsets e = s.safeAreaInsetsFor(s.orientation_);
    // In landscape the bar is 20 points high across the full width when there is a top inset, and
    // empty when there is not. In portrait it is max(20, top inset) high, so a top inset of 44 on
    // a 390-wide screen gives {0, 0, 390, 44}.
    if (isLandscape(s.orientation_)) return e.top > 0 ? Rect{0, 0, s.bounds().size.width, 20} : Rect{};
    return {0, 0, s.bounds().size.width, std::max(20.0, e.top)};
}

static foundation::Value frameValue(const Rect& r) {
    return foundation::Value::array({r.origin.x, r.origin.y, r.size.width, r.size.height});
}

void Application::setStatusBarOrientation(InterfaceOrientation orientation) {
    Screen& s = Screen::main();
    if (orientation == s.orientation_) return;
    // Unknown is ignored. A turn keeps the profile's portrait size.
    if (orientation == InterfaceOrientation::Unknown) return;
    changeScreen(orientation, s.profile_.screenWidth, s.profile_.screenHeight);
}

void Application::setScreenSize(double width, double height) {
    Screen& s = Screen::main();
    // Written negated so that NaN is rejected as well as zero and negative sizes.
    if (!(width > 0) || !(height > 0)) return;
    Rect bounds = s.bounds();
    if (bounds.size.width == width && bounds.size.height == height) return;
    InterfaceOrientation orientation = s.orientation_;
    // A square size counts as portrait.
    const bool landscape = width > height;
    if (landscape != isLandscape(orientation)) {
        // Turned the other way: the profile's own orientation when it is of that kind.
        InterfaceOrientation own = s.profile_.orientation;
        if (landscape) {
            orientation = isLandscape(own) ? own : InterfaceOrientation::LandscapeRight;
        } else {
            orientation = isPortrait(own) && own != InterfaceOrientation::Unknown ? own : InterfaceOrientation::Portrait;
        }
    }
    // The stored size is always portrait. For example, 844×390 in landscape stores 390 wide and
    // 844 high.
    changeScreen(orientation, landscape ? height : width, landscape ? width : height);
}

void Application::changeScreen(InterfaceOrientation orientation, double portraitWidth, double portraitHeight) {
    Screen& s = Screen::main();
    const bool turning = orientation != s.orientation_;
    Rect oldBounds = s.bounds();
    EdgeInsets oldInsets = s.safeAreaInsets();
    // The will-notifications go out before orientation and size are stored, so observers still see
    // the old screen and the old status-bar frame.
    if (turning) {
        post(ApplicationWillChangeStatusBarOrientationNotification,
             foundation::Value::dictionary({{"orientation", static_cast<int>(orientation)}}));
    }
    post(ApplicationWillChangeStatusBarFrameNotification,
         foundation::Value::dictionary({{"frame", frameValue(statusBarFrame())}}));
    s.orientation_ = orientation;
    s.profile_.screenWidth = portraitWidth;
    s.profile_.screenHeight = portraitHeight;
    Rect newBounds = s.bounds();
    bool insetsChanged = !(oldInsets == s.safeAreaInsets());
    const bool resized = !(oldBounds == newBounds);
    for (auto& w : windows()) {
        // Only windows that exactly filled the old bounds are resized. Every window is asked to
        // lay out again.
        if (w->frame() == oldBounds) w->setFrame(newBounds);
        w->setNeedsLayout();
        if (insetsChanged || resized) {
            // Views that place themselves by the screen (centred panels, full-screen
            // sheets) lay out again on a new screen, whether or not their own size changed.
            std::function<void(View*)> tell = [&](View* v) {
                if (insetsChanged) v->safeAreaInsetsDidChange();
                if (resized) v->setNeedsLayout();
                for (auto& sub : v->subviews()) tell(sub.get());
            };
            tell(w.get());
        }
    }
    // A keyboard on screen turns with the interface.
    Keyboard::shared().interfaceDidTurn();
    if (turning) {
        post(ApplicationDidChangeStatusBarOrientationNotification,
             foundation::Value::dictionary({{"orientation", static_cast<int>(orientation)}}));
    }
    post(ApplicationDidChangeStatusBarFrameNotification,
         foundation::Value::dictionary({{"frame", frameValue(statusBarFrame())}}));
}

void Application::setStatusBarHidden(bool hidden) {
    if (hidden == statusBarHidden_) return;
    // This will-notification carries no user info; only the did-notification carries the new
    // frame.
    post(ApplicationWillChangeStatusBarFrameNotification);
    statusBarHidden_ = hidden;
    post(ApplicationDidChangeStatusBarFrameNotification,
         foundation::Value::dictionary({{"frame", frameValue(statusBarFrame())}}));
}

// Sets the state directly, with no notifications and no relayout.
void Application::resetStatusBar(InterfaceOrientation orientation, bool hidden) {
    Screen::main().orientation_ = orientation;
    statusBarHidden_ = hidden;
}

void Application::sendTouch(const TouchInput& input) { TouchDispatcher::shared().send(input); }

}  // namespace ui
