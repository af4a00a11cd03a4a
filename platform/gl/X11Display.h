#pragma once
// The little of Xlib that EGL on a window needs, kept apart so that Xlib's macros stay out
// of every other file.
namespace gl::x11 {

// A connection of the process's own to the X server named `name` (the default one when
// null or empty), opened on the first call and kept for the life of the process; null
// when the server cannot be reached. EGL keeps its display on it, so it must outlive
// every GL context, whoever closes the window system's own connection.
void* processDisplay(const char* name);

// The X visual id of a window, 0 when the window cannot be asked.
unsigned long windowVisual(void* display, unsigned long window);

}  // namespace gl::x11
