#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Window.h"

namespace ui {

Window* Touch::window() const {
    auto w = window_.lock();
    return w ? static_cast<Window*>(w.get()) : nullptr;
}

Point Touch::locationInView(const View* view) const {
    if (!view) return location_;
    return view->convertPointFromView(location_, nullptr);
}

Point Touch::previousLocationInView(const View* view) const {
    if (!view) return previousLocation_;
    return view->convertPointFromView(previousLocation_, nullptr);
}

TouchSet Event::touchesForView(const View* view) const {
    TouchSet out;
    for (auto& t : touches_)
        if (t->view() && t->view()->isDescendantOfView(view)) out.push_back(t);
    return out;
}

TouchDispatcher& TouchDispatcher::shared() {
    static TouchDispatcher d;
    return d;
}

void TouchDispatcher::reset() {
    active_.clear();
    lastHit_.reset();
    lastTapTime_ = -1e9;
    lastTapCount_ = 0;
}

namespace {

// Taps closer than this in time and space count as one sequence (double taps).
constexpr double kMultiTapInterval = 0.35;
constexpr double kMultiTapDistance = 40;

// A tap recogniser on an ancestor does not take a tap that lands on an enabled control
// below it: the control wins.
bool controlBelowRecognizer(View* hit, View* recognizerView) {
    for (View* v = hit; v && v != recognizerView; v = v->superview()) {
        auto* c = dynamic_cast<Control*>(v);
        if (c && c->isEnabled()) return true;
    }
    return false;
}

}  // namespace

void TouchDispatcher::deliverToView(Active& a, TouchPhase phase, const Event& event) {
    auto view = a.touch->viewShared();
    if (!view || a.cancelledForView) return;
    TouchSet set{a.touch};
    switch (phase) {
        case TouchPhase::Began: view->touchesBegan(set, event); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: view->touchesMoved(set, event); break;
        case TouchPhase::Ended: view->touchesEnded(set, event); break;
        case TouchPhase::Cancelled: view->touchesCancelled(set, event); break;
    }
}

std::shared_ptr<View> TouchDispatcher::hitTest(Point location, std::shared_ptr<Window>* window) {
    auto windows = Application::shared().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if ((*it)->isHidden()) continue;
        (*it)->layoutIfNeeded();
        Rect f = (*it)->frame();
        if (auto hit = (*it)->hitTest({location.x - f.origin.x, location.y - f.origin.y}, nullptr)) {
            if (window) *window = *it;
            return hit;
        }
    }
    return nullptr;
}

void TouchDispatcher::send(const TouchInput& input) {
    double now = input.timestamp >= 0 ? input.timestamp : foundation::Clock::current().now();
    auto makeEvent = [&] {
        Event e;
        e.timestamp_ = now;
        for (auto& [id, a] : active_) e.touches_.push_back(a.touch);
        return e;
    };

    if (input.phase == TouchPhase::Began) {
        if (active_.count(input.id)) return;  // a touch cannot begin twice
        std::shared_ptr<Window> window;
        std::shared_ptr<View> hit = hitTest(input.location, &window);
        lastHit_ = hit;
        if (!hit) return;
        Active a;
        a.touch = std::shared_ptr<Touch>(new Touch());
        Touch& t = *a.touch;
        t.identifier_ = input.id;
        t.phase_ = TouchPhase::Began;
        t.timestamp_ = now;
        t.view_ = hit;
        t.window_ = window;
        Rect f = window->frame();
        t.location_ = t.previousLocation_ = {input.location.x - f.origin.x, input.location.y - f.origin.y};
        bool sequence = now - lastTapTime_ <= kMultiTapInterval &&
                        std::hypot(input.location.x - lastTapLocation_.x, input.location.y - lastTapLocation_.y) <=
                            kMultiTapDistance;
        t.tapCount_ = sequence ? lastTapCount_ + 1 : 1;
        for (View* v = hit.get(); v; v = v->superview()) {
            for (auto& r : v->gestureRecognizers()) {
                if (!r->isEnabled()) continue;
                if (r->state() == GestureState::Failed || r->state() == GestureState::Cancelled) continue;
                if (dynamic_cast<TapGestureRecognizer*>(r.get()) && controlBelowRecognizer(hit.get(), v)) continue;
                if (r->shouldReceiveTouch && !r->shouldReceiveTouch(*r, t)) continue;
                a.recognizers.push_back(r);
            }
        }
        active_[input.id] = a;
        Event e = makeEvent();
        Active& ref = active_[input.id];
        for (auto& r : ref.recognizers) r->touchesBegan({ref.touch}, e);
        deliverToView(ref, TouchPhase::Began, e);
        return;
    }

    auto it = active_.find(input.id);
    if (it == active_.end()) return;
    Active& a = it->second;
    Touch& t = *a.touch;
    t.previousLocation_ = t.location_;
    if (auto w = t.window_.lock()) {
        Rect f = w->frame();
        t.location_ = {input.location.x - f.origin.x, input.location.y - f.origin.y};
    }
    t.timestamp_ = now;
    t.phase_ = input.phase;
    Event e = makeEvent();
    TouchSet set{a.touch};

    auto recognizedAndCancels = [&] {
        for (auto& r : a.recognizers)
            if (r->hasRecognized() && r->cancelsTouchesInView()) return true;
        return false;
    };

    switch (input.phase) {
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            for (auto& r : a.recognizers) r->touchesMoved(set, e);
            if (!a.cancelledForView && recognizedAndCancels()) {
                deliverToView(a, TouchPhase::Cancelled, e);
                a.cancelledForView = true;
            }
            deliverToView(a, TouchPhase::Moved, e);
            break;
        case TouchPhase::Ended:
            for (auto& r : a.recognizers) r->touchesEnded(set, e);
            if (!a.cancelledForView && recognizedAndCancels()) {
                deliverToView(a, TouchPhase::Cancelled, e);
                a.cancelledForView = true;
            }
            deliverToView(a, TouchPhase::Ended, e);
            lastTapTime_ = now;
            lastTapLocation_ = input.location;
            lastTapCount_ = t.tapCount_;
            break;
        case TouchPhase::Cancelled:
            for (auto& r : a.recognizers) r->touchesCancelled(set, e);
            deliverToView(a, TouchPhase::Cancelled, e);
            break;
        case TouchPhase::Began: break;
    }

    if (input.phase == TouchPhase::Ended || input.phase == TouchPhase::Cancelled) {
        auto recognizers = a.recognizers;
        active_.erase(it);
        // Recognisers that finished and track no other touch start over.
        for (auto& r : recognizers) {
            bool inUse = false;
            for (auto& [id, other] : active_)
                if (std::find(other.recognizers.begin(), other.recognizers.end(), r) != other.recognizers.end())
                    inUse = true;
            if (inUse) continue;
            GestureState s = r->state();
            if (s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed) r->reset();
        }
    }
}

}  // namespace ui
