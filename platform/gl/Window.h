#pragma once
// A desktop window that stands for the phone's screen: it shows presented frames
// (scaled to the window) and turns the window system's mouse, touch, keyboard, focus
// and size events into WindowEvents on the main run loop.
//
// On X11 the window carries an EGL window surface: presents copy the GL picture into it and
// swap, with nothing read back. Elsewhere (or when EGL was opened on another platform
// before the window) frames arrive as pixels and are copied into the window's software
// framebuffer. The window system's library never makes a GL context of its own.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/gl/EAGLContext.h"
#include "platform/gl/Frame.h"
#include "platform/gl/WindowEvent.h"

namespace gl {

struct WindowOptions {
    std::string title = "Nimbo";
    // Size in points (the screen's bounds) and pixels per point of presented frames.
    double width = 375;
    double height = 667;
    double scale = 2;
    bool hidden = false;
};

class Window {
public:
    // Opens the window; null (logged) when the window system cannot.
    static std::unique_ptr<Window> open(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void setEventHandler(WindowEventHandler handler) { handler_ = std::move(handler); }

    // Takes the window system's pending events and hands each, translated, to the
    // handler; returns how many events were handed over.
    int pumpEvents();
    // Pumps events at every turn of the run loop, until the window goes.
    void attachToRunLoop(foundation::RunLoop& loop);

    // The sink that shows frames in this window.
    std::shared_ptr<FrameSink> frameSink() const;
    // The pixels the window shows now (software framebuffer only; empty with a GL surface).
    Frame snapshot() const;
    // The window system's clipboard text (nothing when it holds no text), and a new text on it.
    std::optional<std::string> clipboardText() const;
    void setClipboardText(const std::string& text);

    // The EGL surface presents go into, or null when frames arrive as pixels.
    EAGLWindowSurface* glSurface() const { return surface_.get(); }

    double width() const { return width_; }
    double height() const { return height_; }
    double scale() const { return scale_; }
    bool isFocused() const { return focused_; }
    std::string videoDriver() const;
    // The window system's id of the window (what its events name).
    unsigned windowId() const { return windowId_; }

private:
    Window() = default;
    void handle(const void* sdlEvent);
    void emit(WindowEvent event);
    void setFocused(bool focused);

    struct Sink;
    void* window_ = nullptr;  // SDL_Window
    std::unique_ptr<EAGLWindowSurface> surface_;
    unsigned windowId_ = 0;
    double width_ = 0;
    double height_ = 0;
    double scale_ = 1;
    bool focused_ = true;
    WindowEventHandler handler_;
    std::shared_ptr<Sink> sink_;
    foundation::RunLoop* loop_ = nullptr;
    foundation::SourceId source_ = 0;
    // Touches down now, by touch id, with their last point.
    std::map<std::int64_t, std::pair<double, double>> active_;
};

}  // namespace gl
