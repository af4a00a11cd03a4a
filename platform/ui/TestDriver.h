#pragma once
// Drives the UI as a user would, for tests and headless runs: finds views by text, tag,
// class or accessibility id, and taps, drags and swipes through real hit testing and touch
// delivery. With the manual clock a drag moves time along its steps.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace ui {

enum class SwipeDirection { Left, Right, Up, Down };

class TestDriver {
public:
    // Lookups walk every window front to back, each tree depth first, front subviews first.
    // By default only views that are visible on screen count.
    std::vector<ViewPtr> findAllByText(const std::string& text, bool visibleOnly = true) const;
    std::vector<ViewPtr> findAllByTag(long tag, bool visibleOnly = true) const;
    std::vector<ViewPtr> findAllByClass(const std::string& className, bool visibleOnly = true) const;
    std::vector<ViewPtr> findAllByAccessibilityId(const std::string& id, bool visibleOnly = true) const;
    ViewPtr findByText(const std::string& text, bool visibleOnly = true) const;
    ViewPtr findByTag(long tag, bool visibleOnly = true) const;
    ViewPtr findByClass(const std::string& className, bool visibleOnly = true) const;
    ViewPtr findByAccessibilityId(const std::string& id, bool visibleOnly = true) const;
    template <class T>
    std::shared_ptr<T> find(const std::string& className, bool visibleOnly = true) const {
        return std::dynamic_pointer_cast<T>(findByClass(className, visibleOnly));
    }

    // Whether the view and its ancestors are shown (not hidden, alpha above 0.01) in a
    // visible window.
    static bool isVisible(const View& view);

    // Runs pending layout in every window (each action does this first).
    void layout() const;

    // Taps the centre of the view (in screen points) through hit testing; returns the view
    // that was hit (which may be another view lying on top), null when nothing was hit.
    ViewPtr tap(const ViewPtr& view);
    ViewPtr tapAt(Point screenPoint);
    // Taps the first visible view with the text; false when there is none.
    bool tapText(const std::string& text);
    // A touch that goes down at `from`, moves in `steps` to `to` and lifts there.
    void drag(Point from, Point to, int steps = 10, double duration = 0.25);
    void swipe(const ViewPtr& view, SwipeDirection direction, double distance = 120);
    // Taps the view (a text field or text view takes the keyboard) and types the text
    // through the keyboard; false when nothing took the keyboard.
    bool typeInto(const ViewPtr& view, const std::string& text);
    // The keyboard's return key.
    void pressReturn();
    // The centre of a view in screen points.
    static Point screenCenter(const View& view);

    std::string dump() const;

    // Turns the recorders of side effects on or off together: HUDs and toasts, alerts,
    // animations and web views. Off unless a test turns them on, so a running app keeps
    // no records.
    static void setRecording(bool on);

private:
    long nextTouchId_ = 1;
};

}  // namespace ui
