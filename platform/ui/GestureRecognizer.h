#pragma once
// Gesture recognisers: a base with the state machine and target actions, a tap
// recogniser and a pan recogniser. They see the touches of their view (and its
// descendants) before the view does.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace ui {

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };
const char* gestureStateName(GestureState s);

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;
    explicit GestureRecognizer(Action action = nullptr);
    virtual ~GestureRecognizer() = default;
    virtual std::string className() const { return "GestureRecognizer"; }

    void addTarget(Action action);
    View* view() const { return view_; }
    GestureState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool c) { cancelsTouchesInView_ = c; }
    // Optional veto hooks (the delegate's questions).
    std::function<bool(GestureRecognizer&)> shouldBegin;
    std::function<bool(GestureRecognizer&, const Touch&)> shouldReceiveTouch;

    // The centroid of the tracked touches (or the last one) in the view's coordinates.
    Point locationInView(const View* view) const;
    std::size_t numberOfTouches() const { return touches_.size(); }

    // Called by the touch dispatcher.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event) {}
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    // Back to Possible after a finished gesture.
    virtual void reset();
    void setView(View* view) { view_ = view; }
    // Whether the gesture recognised (began, changed or ended) since the last reset.
    bool hasRecognized() const { return recognized_; }

protected:
    // Moves the state and tells the targets (for began, changed, ended and cancelled).
    void setState(GestureState state);
    void removeTouches(const TouchSet& touches);
    TouchSet touches_;
    Point lastLocationInWindow_;

private:
    View* view_ = nullptr;
    GestureState state_ = GestureState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool recognized_ = false;
    std::vector<Action> actions_;
};

class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "TapGestureRecognizer"; }
    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int n) { tapsRequired_ = n; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = n; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

    // A touch that moves further than this from where it began is no tap.
    static constexpr double kAllowableMovement = 10;

private:
    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    std::size_t maxTouches_ = 0;
    Point start_;
};

class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "PanGestureRecognizer"; }
    std::size_t minimumNumberOfTouches() const { return minTouches_; }
    void setMinimumNumberOfTouches(std::size_t n) { minTouches_ = n; }
    std::size_t maximumNumberOfTouches() const { return maxTouches_; }
    void setMaximumNumberOfTouches(std::size_t n) { maxTouches_ = n; }

    // Movement since the gesture began (or since the last setTranslation), in the view's coordinates.
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second, from the last two moves.
    Point velocityInView(const View* view) const;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

    // Movement needed before the pan begins.
    static constexpr double kHysteresis = 10;

private:
    Point centroidInWindow() const;
    std::size_t minTouches_ = 1;
    std::size_t maxTouches_ = 1000;
    Point start_;        // window coordinates
    Point origin_;       // window coordinates where the translation is zero
    Point previous_;     // for velocity
    double previousTime_ = 0;
    Point velocity_;     // window points per second
};

}  // namespace ui
