/*
 * Runs the gesture state machine shared by recognisers, along with tap and pan recognition on top
 * of it. The touch dispatcher calls the touches methods; the base keeps the tracked touches and
 * the last window location, and each subclass decides when to call setState. setState applies the
 * shouldBegin veto, records recognition and calls the targets. reset() returns a recogniser to
 * Possible, and the subclass overrides also clear their own counters. Locations are kept in window
 * coordinates and converted to a view only when asked.
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Touch.h"

namespace ui {

const char* gestureStateName(GestureState s) {
    switch (s) {
        case GestureState::Possible: return "possible";
        case GestureState::Began: return "began";
        case GestureState::Changed: return "changed";
        case GestureState::Ended: return "ended";
        case GestureState::Cancelled: return "cancelled";
        case GestureState::Failed: return "failed";
    }
    // Reached only for a value outside the listed enumerators.
    return "possible";
}

GestureRecognizer::GestureRecognizer(Action action) {
    // Empty actions are dropped, so setState never calls an empty function.
    if (action) actions_.push_back(std::move(action));
}

void GestureRecognizer::addTarget(Action action) {
    if (action) actions_.push_back(std::move(action));
}

void GestureRecognizer::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Disabling cancels only an active gesture, and its targets hear Cancelled; a Possible or
    // finished state is left as it is.
    if (!enabled && (state_ == GestureState::Began || state_ == GestureState::Changed))
        setState(GestureState::Cancelled);
}

Point GestureRecognizer::locationInView(const View* view) const {
    // With no touches tracked, the last location stands in. Otherwise the centroid is used:
    // touches at (0,0) and (10,20) give (5,10), which is then converted from window coordinates
    // into the view.
    Point p = lastLocationInWindow_;
    if (!touches_.empty()) {
        double x = 0, y = 0;
        for (auto& t : touches_) {
            Point q = t->locationInView(nullptr);
            x += q.x;
            y += q.y;
        }
        p = {x / touches_.size(), y / touches_.size()};
    }
    if (!view) return p;
    return view->convertPointFromView(p, nullptr);
}

void GestureRecognizer::touchesBegan(const TouchSet& touches, const Event&) {
    for (auto& t : touches)
        if (std::find(touches_.begin(), touches_.end(), t) == touches_.end()) touches_.push_back(t);
    if (!touches.empty()) lastLocationInWindow_ = touches.back()->locationInView(nullptr);
}

void GestureRecognizer::removeTouches(const TouchSet& touches) {
    for (auto& t : touches) {
        // Each lifted touch updates the last location, so after the last finger lifts,
        // locationInView reports where it left.
        lastLocationInWindow_ = t->locationInView(nullptr);
        touches_.erase(std::remove(touches_.begin(), touches_.end(), t), touches_.end());
    }
}

void GestureRecognizer::touchesEnded(const TouchSet& touches, const Event&) { removeTouches(touches); }

void GestureRecognizer::touchesCancelled(const TouchSet& touches, const Event&) {
    removeTouches(touches);
    // A gesture that was running is Cancelled and its targets hear it; one still Possible simply
    // Failed.
    if (state_ == GestureState::Began || state_ == GestureState::Changed) setState(GestureState::Cancelled);
    else if (state_ == GestureState::Possible) setState(GestureState::Failed);
}

void GestureRecognizer::reset() {
    state_ = GestureState::Possible;
    recognized_ = false;
    touches_.clear();
}

void GestureRecognizer::setState(GestureState state) {
    // The veto is asked only when leaving Possible for Began or Ended (a tap ends without
    // beginning); a refusal sets Failed without calling any target.
    if ((state == GestureState::Began || state == GestureState::Ended) && state_ == GestureState::Possible && shouldBegin &&
        !shouldBegin(*this)) {
        state_ = GestureState::Failed;
        return;
    }
    state_ = state;
    if (state == GestureState::Began || state == GestureState::Changed || state == GestureState::Ended)
        recognized_ = true;
    // Failed and Possible are silent states.
    if (state == GestureState::Failed || state == GestureState::Possible) return;
    // The strong reference keeps the recogniser alive if an action drops its last owner. Iterating
    // a copy of the actions lets an action call addTarget without disturbing the loop.
    auto keep = weak_from_this().lock();
    auto actions = actions_;
    for (auto& a : actions) a(*this);
}

// ---- tap

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
    if (state() != GestureState::Possible) return;
    // The start point is taken from the first finger only, and movement is measured against it.
    if (touches_.empty()) start_ = touches.front()->locationInView(nullptr);
    GestureRecognizer::touchesBegan(touches, event);
    maxTouches_ = std::max(maxTouches_, touches_.size());
    // Too many fingers fails the tap, for example a second finger on a one-touch tap.
    if (static_cast<int>(touches_.size()) > touchesRequired_) setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&) {
    if (state() != GestureState::Possible) return;
    for (auto& t : touches) {
        Point p = t->locationInView(nullptr);
        // A move of 6 across and 8 down is exactly 10 and is still a tap; 9 and 9 is about 12.7
        // and fails.
        if (std::hypot(p.x - start_.x, p.y - start_.y) > kAllowableMovement) {
            setState(GestureState::Failed);
            return;
        }
    }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event) {
    // The tap count is read before the base drops the touches; an empty set counts as a single
    // tap.
    int taps = touches.empty() ? 1 : touches.front()->tapCount();
    GestureRecognizer::touchesEnded(touches, event);
    // Nothing is decided until every finger has lifted.
    if (state() != GestureState::Possible || !touches_.empty()) return;
    // The peak finger count must match exactly: a two-touch tap where only one finger ever came
    // down fails here.
    if (static_cast<int>(maxTouches_) != touchesRequired_) {
        setState(GestureState::Failed);
        return;
    }
    // A double tap ends on the second lift, when tapCount reaches 2. Either way the peak count is
    // cleared so the next tap in the sequence counts afresh.
    if (taps >= tapsRequired_) setState(GestureState::Ended);
    // Fewer taps than required: stay possible for the next tap of the sequence.
    maxTouches_ = 0;
}

void TapGestureRecognizer::reset() {
    GestureRecognizer::reset();
    maxTouches_ = 0;
}

// ---- pan

Point PanGestureRecognizer::centroidInWindow() const {
    // The centroid in window coordinates, without locationInView's conversion.
    if (touches_.empty()) return lastLocationInWindow_;
    double x = 0, y = 0;
    for (auto& t : touches_) {
        Point q = t->locationInView(nullptr);
        x += q.x;
        y += q.y;
    }
    return {x / touches_.size(), y / touches_.size()};
}

// Converts a delta, not a position: subtracting the converted origin removes the view's offset and
// leaves only its scale and rotation. A view merely offset by (100,50) maps the delta (5,0) to
// (5,0).
static Point windowDeltaToView(Point d, const View* view) {
    if (!view) return d;
    Point a = view->convertPointFromView({0, 0}, nullptr);
    Point b = view->convertPointFromView(d, nullptr);
    return {b.x - a.x, b.y - a.y};
}

Point PanGestureRecognizer::translationInView(const View* view) const {
    Point c = centroidInWindow();
    return windowDeltaToView({c.x - origin_.x, c.y - origin_.y}, view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
    // The window-space delta that gives `translation` in the view.
    Point unit = windowDeltaToView({1, 0}, view), unitY = windowDeltaToView({0, 1}, view);
    double det = unit.x * unitY.y - unit.y * unitY.x;
    Point d = translation;
    if (det != 0) d = {(translation.x * unitY.y - translation.y * unitY.x) / det,
                       (unit.x * translation.y - unit.y * translation.x) / det};
    Point c = centroidInWindow();
    origin_ = {c.x - d.x, c.y - d.y};
}

Point PanGestureRecognizer::velocityInView(const View* view) const { return windowDeltaToView(velocity_, view); }

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesBegan(touches, event);
    // An extra finger fails a pan that is still Possible; a running pan keeps its start and
    // ignores it.
    if (touches_.size() > maxTouches_) {
        if (state() == GestureState::Possible) setState(GestureState::Failed);
        return;
    }
    // The start is re-taken at each new finger, so the centroid's jump when a finger lands does
    // not count as movement toward the hysteresis.
    start_ = centroidInWindow();
    previous_ = start_;
    previousTime_ = event.timestamp();
}

void PanGestureRecognizer::touchesMoved(const TouchSet& touches, const Event& event) {
    if (state() == GestureState::Failed || state() == GestureState::Cancelled || state() == GestureState::Ended) return;
    Point c = centroidInWindow();
    double dt = event.timestamp() - previousTime_;
    // Events with equal timestamps keep the old velocity instead of dividing by zero; 30 points in
    // 0.1 s gives 300 points per second.
    if (dt > 0) velocity_ = {(c.x - previous_.x) / dt, (c.y - previous_.y) / dt};
    previous_ = c;
    previousTime_ = event.timestamp();
    if (state() == GestureState::Possible) {
        if (touches_.size() < minTouches_) return;
        // The pan stays Possible until the centroid is 10 points from the start.
        if (std::hypot(c.x - start_.x, c.y - start_.y) < kHysteresis) return;
        // Measuring from start_ means the first translation already holds the hysteresis distance,
        // at least 10 points rather than 0.
        origin_ = start_;
        setState(GestureState::Began);
    } else {
        // Every later move reports Changed, even if the centroid did not move.
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesEnded(touches, event);
    // The pan ends only when the last finger lifts.
    if (!touches_.empty()) return;
    if (state() == GestureState::Began || state() == GestureState::Changed) setState(GestureState::Ended);
    else if (state() == GestureState::Possible) setState(GestureState::Failed);
}

void PanGestureRecognizer::reset() {
    GestureRecognizer::reset();
    // Velocity is cleared; start_ and origin_ are kept until they are next set.
    velocity_ = {};
}

}  // namespace ui
