#pragma once
// Hands the window backend's events to the toolkit: touches go through hit testing to
// views and gesture recognisers; keys and typed text go to the keyboard's editor when one
// is attached; a lost focus sends the application to the background and a regained one
// brings it back to the foreground; a new window size is the screen's new size. A close
// request is left to the program.
namespace gl {
struct WindowEvent;
}

namespace ui {

// Returns whether the event was taken.
bool handleWindowEvent(const gl::WindowEvent& event);

}  // namespace ui
