#pragma once
// Hands the window backend's events to the toolkit: touches go through hit testing to
// views and gesture recognisers, focus changes become the application's resign and
// become-active steps. Keys and text belong to the keyboard and are not handled here.
namespace gl {
struct WindowEvent;
}

namespace ui {

// Returns whether the event was taken.
bool handleWindowEvent(const gl::WindowEvent& event);

}  // namespace ui
