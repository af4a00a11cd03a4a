/*
 * Implements the test driver. Lookups gather views from every window with a depth-first walk that
 * skips internal subviews, then filter them by a predicate and, by default, by on-screen
 * visibility; the single-result forms take the first match in that order. Each action first runs
 * pending layout, turns the view into a screen point, and sends numbered touches through the
 * shared touch dispatcher. Drags move a manual clock between steps, so time-based code sees the
 * drag's duration.
 */
#include "platform/ui/TestDriver.h"

#include <functional>

#include "platform/foundation/Clock.h"
#include "platform/ui/Alert.h"
#include "platform/ui/AnimationLog.h"
#include "platform/ui/Application.h"
#include "platform/ui/HUD.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewDump.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// An internal subview is skipped along with everything under it; a view is visited before its
// children, and children go from last to first so front-most subviews come first.
void walk(const ViewPtr& v, const std::function<void(const ViewPtr&)>& fn) {
    if (v->isInternalSubview()) return;
    fn(v);
    const auto& subs = v->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) walk(*it, fn);
}

std::vector<ViewPtr> collect(const std::function<bool(const View&)>& match, bool visibleOnly) {
    std::vector<ViewPtr> out;
    auto windows = Application::shared().windows();
    // Windows go from last to first, so matches in the front window lead the result.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        walk(*it, [&](const ViewPtr& v) {
            if (match(*v) && (!visibleOnly || TestDriver::isVisible(*v))) out.push_back(v);
        });
    }
    return out;
}

// Only a manual clock is moved; with any other clock, or with zero or negative seconds, nothing
// happens.
void advanceClock(double seconds) {
    if (seconds <= 0) return;
    auto clock = std::dynamic_pointer_cast<foundation::ManualClock>(foundation::Clock::currentShared());
    if (clock) clock->advance(seconds);
}

}  // namespace

// Fails as soon as any view up the superview chain is hidden or nearly transparent; after that the
// view must still be attached to a window.
bool TestDriver::isVisible(const View& view) {
    const View* v = &view;
    for (; v; v = v->superview())
        if (v->isHidden() || v->presentationAlpha() <= 0.01) return false;
    return view.window() != nullptr;
}

std::vector<ViewPtr> TestDriver::findAllByText(const std::string& text, bool visibleOnly) const {
    return collect([&](const View& v) { return v.displayText() == text; }, visibleOnly);
}
std::vector<ViewPtr> TestDriver::findAllByTag(long tag, bool visibleOnly) const {
    return collect([&](const View& v) { return v.tag() == tag; }, visibleOnly);
}
std::vector<ViewPtr> TestDriver::findAllByClass(const std::string& name, bool visibleOnly) const {
    return collect([&](const View& v) { return v.isKindOf(name); }, visibleOnly);
}
std::vector<ViewPtr> TestDriver::findAllByAccessibilityId(const std::string& id, bool visibleOnly) const {
    return collect([&](const View& v) { return v.accessibilityIdentifier() == id; }, visibleOnly);
}

// An empty result gives null.
static ViewPtr first(std::vector<ViewPtr> v) { return v.empty() ? nullptr : v.front(); }
ViewPtr TestDriver::findByText(const std::string& t, bool vis) const { return first(findAllByText(t, vis)); }
ViewPtr TestDriver::findByTag(long tag, bool vis) const { return first(findAllByTag(tag, vis)); }
ViewPtr TestDriver::findByClass(const std::string& n, bool vis) const { return first(findAllByClass(n, vis)); }
ViewPtr TestDriver::findByAccessibilityId(const std::string& id, bool vis) const {
    return first(findAllByAccessibilityId(id, vis));
}

void TestDriver::layout() const {
    for (auto& w : Application::shared().windows()) w->layoutIfNeeded();
}

Point TestDriver::screenCenter(const View& view) {
    // Converting to a null view gives window coordinates; the window's frame origin then shifts
    // them to screen points, e.g. a centre at (50,20) in a window at (0,100) becomes (50,120).
    Rect r = view.convertRectToView(view.bounds(), nullptr);
    Point c = r.center();
    if (Window* w = view.window()) {
        Rect f = w->frame();
        c = {c.x + f.origin.x, c.y + f.origin.y};
    }
    return c;
}

ViewPtr TestDriver::tap(const ViewPtr& view) {
    if (!view) return nullptr;
    layout();
    return tapAt(screenCenter(*view));
}

ViewPtr TestDriver::tapAt(Point p) {
    layout();
    // Each tap or drag gets a new touch id.
    long id = nextTouchId_++;
    TouchDispatcher& d = TouchDispatcher::shared();
    d.send({id, TouchPhase::Began, p, -1});
    // Read between Began and Ended: the hit view recorded for this touch's Began, before the touch
    // ends.
    ViewPtr hit = d.lastHitView();
    d.send({id, TouchPhase::Ended, p, -1});
    return hit;
}

bool TestDriver::tapText(const std::string& text) {
    auto v = findByText(text);
    if (!v) return false;
    tap(v);
    return true;
}

void TestDriver::drag(Point from, Point to, int steps, double duration) {
    layout();
    // Fewer than one step becomes one, so there is at least one move and no division by zero.
    if (steps < 1) steps = 1;
    long id = nextTouchId_++;
    TouchDispatcher& d = TouchDispatcher::shared();
    d.send({id, TouchPhase::Began, from, -1});
    // Each step advances the clock by duration/steps and moves linearly toward `to`; from (0,0) to
    // (100,0) in 4 steps over 0.2 s gives moves at x 25, 50, 75, 100, each 0.05 s apart.
    for (int i = 1; i <= steps; ++i) {
        advanceClock(duration / steps);
        double t = static_cast<double>(i) / steps;
        d.send({id, TouchPhase::Moved, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, -1});
    }
    d.send({id, TouchPhase::Ended, to, -1});
}

void TestDriver::swipe(const ViewPtr& view, SwipeDirection direction, double distance) {
    if (!view) return;
    layout();
    Point c = screenCenter(*view);
    Point to = c;
    switch (direction) {
        case SwipeDirection::Left: to.x -= distance; break;
        case SwipeDirection::Right: to.x += distance; break;
        case SwipeDirection::Up: to.y -= distance; break;
        case SwipeDirection::Down: to.y += distance; break;
    }
    // A swipe is a quick five-step drag lasting 0.1 s that starts at the view's centre.
    drag(c, to, 5, 0.1);
}

std::string TestDriver::dump() const {
    layout();
    return dumpWindows();
}

bool TestDriver::typeInto(const ViewPtr& view, const std::string& text) {
    if (!view) return false;
    // A view that is already first responder is not tapped again.
    if (!view->isFirstResponder()) tap(view);
    if (!Keyboard::shared().input()) return false;
    Keyboard::shared().type(text);
    return true;
}

void TestDriver::pressReturn() { Keyboard::shared().pressReturn(); }

void TestDriver::setRecording(bool on) {
    HUDRecorder::shared().setRecording(on);
    AlertRecorder::shared().setRecording(on);
    AnimationLog::shared().setRecording(on);
    WebViewRecorder::shared().setRecording(on);
}

}  // namespace ui
