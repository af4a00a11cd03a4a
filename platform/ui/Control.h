#pragma once
// The base of touch controls: enabled, selected and highlighted state, and actions for
// control events (touch down, touch up inside or outside, value changed, ...).
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

enum ControlEvent : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchDragEnter = 1u << 4,
    ControlEventTouchDragExit = 1u << 5,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventEditingDidBegin = 1u << 16,
    ControlEventEditingChanged = 1u << 17,
    ControlEventEditingDidEnd = 1u << 18,
    ControlEventEditingDidEndOnExit = 1u << 19,
    ControlEventAllTouchEvents = 0x0FFFu,
    ControlEventAllEvents = 0xFFFFFFFFu,
};

enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
};

using ActionToken = std::uint64_t;

class Control : public View {
public:
    UI_VIEW_CLASS(Control, View)
    using View::View;
    using Action = std::function<void(Control& sender)>;

    // Registers an action for the events; returns a token for removeTarget.
    ActionToken addTarget(Action action, unsigned events);
    void removeTarget(ActionToken token);
    void removeAllTargets();
    // Runs the actions registered for any of the events, in registration order.
    void sendActionsForControlEvents(unsigned events);
    bool hasActionsForEvent(unsigned event) const;

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    unsigned state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    // A touch released this far outside the bounds still counts as inside.
    static constexpr double kTouchSlop = 70;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void dumpProperties(DumpProperties& out) const override;

protected:
    // Called after enabled, selected or highlighted changed.
    virtual void stateDidChange() {}

private:
    bool isInsideForTracking(const Touch& touch) const;
    struct Target {
        ActionToken token;
        unsigned events;
        Action action;
    };
    std::vector<Target> targets_;
    ActionToken nextToken_ = 1;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
};

}  // namespace ui
