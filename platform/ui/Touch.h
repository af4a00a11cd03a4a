#pragma once
// Touches and their delivery. A touch keeps its identity from began to ended or
// cancelled; its view is the one hit-tested when it began. Gesture recognisers on that
// view and its ancestors see the touch first; a recogniser that recognises cancels the
// touch for the view.
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
public:
    long identifier() const { return identifier_; }
    TouchPhase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    int tapCount() const { return tapCount_; }
    View* view() const { return view_.lock().get(); }
    std::shared_ptr<View> viewShared() const { return view_.lock(); }
    Window* window() const;
    // Location in the view's coordinates (null: the window's).
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;

private:
    friend class TouchDispatcher;
    long identifier_ = 0;
    TouchPhase phase_ = TouchPhase::Began;
    double timestamp_ = 0;
    int tapCount_ = 1;
    std::weak_ptr<View> view_;
    std::weak_ptr<View> window_;
    Point location_;          // window coordinates
    Point previousLocation_;  // window coordinates
};

class Event {
public:
    double timestamp() const { return timestamp_; }
    const TouchSet& allTouches() const { return touches_; }
    TouchSet touchesForView(const View* view) const;

private:
    friend class TouchDispatcher;
    double timestamp_ = 0;
    TouchSet touches_;
};

// One raw touch from a window backend or the test driver, in screen points.
struct TouchInput {
    long id = 0;
    TouchPhase phase = TouchPhase::Began;
    Point location;
    double timestamp = -1;  // negative: the clock's time now
};

class TouchDispatcher {
public:
    static TouchDispatcher& shared();
    void send(const TouchInput& input);
    // Touches still down (for tests).
    std::size_t activeTouchCount() const { return active_.size(); }
    // The view the last began touch was hit-tested to (null when it hit nothing).
    std::shared_ptr<View> lastHitView() const { return lastHit_.lock(); }
    // The view a touch beginning at the screen point would go to, and its window: the
    // shown windows front to back (null when it hits nothing).
    static std::shared_ptr<View> hitTest(Point location, std::shared_ptr<Window>* window = nullptr);
    void reset();

private:
    struct Active {
        std::shared_ptr<Touch> touch;
        std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
        bool cancelledForView = false;
    };
    void deliverToView(Active& a, TouchPhase phase, const Event& event);
    std::map<long, Active> active_;
    std::weak_ptr<View> lastHit_;
    // For tap counting: where and when the last touch ended.
    Point lastTapLocation_;
    double lastTapTime_ = -1e9;
    int lastTapCount_ = 0;
};

}  // namespace ui
