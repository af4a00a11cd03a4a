/*
 * Opens one process-wide X connection on first use and reads a window's visual id, with Xlib types
 * hidden behind void pointers and unsigned longs.
 */
#include "platform/gl/X11Display.h"

#include <X11/Xlib.h>

#include <string>

namespace gl::x11 {

void* processDisplay(const char* name) {
    static Display* display = nullptr;
    static bool tried = false;
    // Only the first call opens; a failed open is never retried, and names given on later calls
    // are ignored.
    if (!tried) {
        tried = true;
        std::string which = name ? name : "";
        display = XOpenDisplay(which.empty() ? nullptr : which.c_str());
    }
    return display;
}

unsigned long windowVisual(void* display, unsigned long window) {
    if (!display || !window) return 0;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(static_cast<Display*>(display), static_cast<Window>(window), &attributes) ||
        !attributes.visual) {
        return 0;
    }
    return XVisualIDFromVisual(attributes.visual);
}

}  // namespace gl::x11
