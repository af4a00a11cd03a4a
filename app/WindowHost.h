#pragma once
// WindowHost: joins the process's screen to the running app. From the app's first frame on
// the platform's screens are presented (also before and outside the game's frames). With a
// window, its events (touches, keys, typed text, focus, size) reach the application, a
// close request ends the main run loop, and the window system's clipboard backs the
// general pasteboard. Everything is undone when the host goes. Main thread only.
namespace foundation {
class RunLoop;
}
namespace gl {
class DisplayBackend;
}

namespace app {

class WindowHost {
public:
    WindowHost(gl::DisplayBackend& backend, foundation::RunLoop& loop);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Whether the window asked to close (the run loop was stopped for it).
    bool closeRequested() const { return closeRequested_; }

private:
    gl::DisplayBackend& backend_;
    bool closeRequested_ = false;
};

}  // namespace app
