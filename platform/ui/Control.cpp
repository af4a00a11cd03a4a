/*
 * Control keeps a list of targets (token, event mask, action) and turns touch callbacks into
 * control events and highlight changes. A touch down starts tracking and highlights. Moves test
 * the first touch against the bounds grown by kTouchSlop to send drag inside or outside, plus
 * enter or exit when that changes. Ending or cancelling stops tracking and clears the highlight
 * before sending up-inside, up-outside or cancel. While disabled, touches go to View. Each state
 * setter returns early when the value is unchanged; otherwise it calls stateDidChange.
 */
#include "platform/ui/Control.h"

#include "platform/ui/Touch.h"

namespace ui {

ActionToken Control::addTarget(Action action, unsigned events) {
    // Tokens start at 1 and grow by one per call, so each token names one registration for
    // removeTarget.
    ActionToken t = nextToken_++;
    targets_.push_back({t, events, std::move(action)});
    return t;
}

void Control::removeTarget(ActionToken token) {
    std::erase_if(targets_, [&](const Target& t) { return t.token == token; });
}

void Control::removeAllTargets() { targets_.clear(); }

bool Control::hasActionsForEvent(unsigned event) const {
    for (auto& t : targets_)
        if (t.events & event) return true;
    return false;
}

void Control::sendActionsForControlEvents(unsigned events) {
    // An action may drop the last owner of this control: keep it for the loop.
    auto keep = weak_from_this().lock();
    // The actions are copied first, so an action that adds or removes targets does not change the
    // vector being walked.
    std::vector<Action> run;
    for (auto& t : targets_)
        if ((t.events & events) && t.action) run.push_back(t.action);
    for (auto& a : run) a(*this);
}

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Highlight and tracking are cleared directly, not through setHighlighted, so stateDidChange
    // runs once. With tracking_ false, later moves and ends of the touch go to View.
    if (!enabled) {
        highlighted_ = false;
        tracking_ = false;
    }
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    stateDidChange();
}

unsigned Control::state() const {
    unsigned s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

bool Control::isInsideForTracking(const Touch& touch) const {
    // A negative inset grows the rectangle by kTouchSlop on each side. For 100×40 bounds, a touch
    // at (-60, 20) counts as inside and one at (-80, 20) does not.
    return bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(touch.locationInView(this));
}

void Control::touchesBegan(const TouchSet& touches, const Event& event) {
    if (!enabled_) return View::touchesBegan(touches, event);
    tracking_ = true;
    touchInside_ = true;
    setHighlighted(true);
    unsigned events = ControlEventTouchDown;
    // For the second tap of a double tap, TouchDown and TouchDownRepeat go out together in one
    // call.
    if (!touches.empty() && touches.front()->tapCount() > 1) events |= ControlEventTouchDownRepeat;
    sendActionsForControlEvents(events);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event) {
    if (!tracking_) return View::touchesMoved(touches, event);
    if (touches.empty()) return;
    bool inside = isInsideForTracking(*touches.front());
    unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Going from inside to outside sends DragOutside|DragExit. Staying outside sends only
    // DragOutside.
    if (inside != touchInside_) events |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    touchInside_ = inside;
    setHighlighted(inside);
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event) {
    if (!tracking_) return View::touchesEnded(touches, event);
    // With no touches, the last known inside state decides between up-inside and up-outside.
    bool inside = touches.empty() ? touchInside_ : isInsideForTracking(*touches.front());
    tracking_ = false;
    touchInside_ = inside;
    setHighlighted(false);
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (!tracking_) return View::touchesCancelled(touches, event);
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

void Control::dumpProperties(DumpProperties& out) const {
    if (!enabled_) out.add("enabled", "false");
    if (selected_) out.add("selected", "true");
    if (highlighted_) out.add("highlighted", "true");
}

}  // namespace ui
