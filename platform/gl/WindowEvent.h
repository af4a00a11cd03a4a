#pragma once
// What a window hands to the rest of the platform: touches with identity and time, keys
// and text for the keyboard, focus changes for the application's lifecycle, and size
// changes for the screen. Plain data, with no window-system types.
#include <cstdint>
#include <functional>
#include <string>

namespace gl {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// Keys the text-editing keyboard acts on; printable keys arrive as Text events.
enum class Key { Other, Return, Backspace, Delete, Tab, Escape, Left, Right, Up, Down, Home, End };

enum KeyModifier : unsigned { kModShift = 1, kModControl = 2, kModAlt = 4, kModMeta = 8 };

struct WindowEvent {
    enum class Type { Touch, KeyDown, KeyUp, Text, FocusLost, FocusGained, Resized, CloseRequested };

    Type type = Type::Touch;
    // Seconds on the platform clock when the window system's event was taken.
    double timestamp = 0;

    // Touch: the phase, a touch id that stays the same from began to ended or cancelled
    // (the mouse is one touch of its own), and the point in window points.
    TouchPhase phase = TouchPhase::Began;
    std::int64_t touchId = 0;
    double x = 0;
    double y = 0;

    // KeyDown and KeyUp.
    Key key = Key::Other;
    unsigned modifiers = 0;
    bool repeat = false;

    // Text: UTF-8 text typed.
    std::string text;

    // Resized: the window's size in points and its pixels per point.
    double width = 0;
    double height = 0;
    double scale = 1;
};

using WindowEventHandler = std::function<void(const WindowEvent& event)>;

// The touch id of the mouse: window-system finger ids map to ids above it.
inline constexpr std::int64_t kMouseTouchId = 1;

}  // namespace gl
