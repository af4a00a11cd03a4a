#pragma once
// The screen of the process, chosen at start: a desktop window when a display is present
// (or when asked), else a headless screen that keeps the last frame and may write PNGs.
// GL contexts run on EGL either way; the backend only decides where frames show and
// where input comes from.
#include <memory>
#include <string>

#include "platform/foundation/DeviceProfile.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "platform/gl/Window.h"

namespace gl {

enum class BackendKind { Auto, Headless, Window };

struct BackendOptions {
    BackendKind kind = BackendKind::Auto;
    WindowOptions window;
    // Headless: the folder that receives every presented frame as a PNG (none when empty).
    std::string frameFolder;
};

// Options whose screen is the device's: its bounds in the current orientation and its scale.
BackendOptions backendOptionsFor(const foundation::DeviceProfile& device);

// Reads "--gl-backend=auto|headless|window" and "--gl-frames=FOLDER" over `defaults`.
// Other arguments are left for their readers; an unknown backend name is logged and
// leaves the choice to Auto.
BackendOptions parseBackendArguments(int argc, const char* const* argv, BackendOptions defaults = {});

// Whether a window system is reachable (X11 or Wayland display named in the environment).
bool displayPresent();

class DisplayBackend {
public:
    // Starts the process's backend (replacing a running one) and installs its screen
    // sink. A window that cannot open falls back to headless. The window's events are
    // pumped on the main run loop.
    static DisplayBackend& start(const BackendOptions& options);
    // The running backend, or null before start() and after stop().
    static DisplayBackend* current();
    static void stop();

    ~DisplayBackend();

    BackendKind kind() const { return kind_; }
    const char* name() const { return kind_ == BackendKind::Window ? "window" : "headless"; }
    // The window (Window backend only).
    Window* window() const { return window_.get(); }
    // The headless screen (Headless backend only).
    std::shared_ptr<HeadlessFrameSink> headlessSink() const { return headless_; }

    // The screen's bounds in points and its scale: the window's size, or the options'.
    double screenWidth() const;
    double screenHeight() const;
    double screenScale() const;

private:
    DisplayBackend() = default;
    BackendKind kind_ = BackendKind::Headless;
    BackendOptions options_;
    std::unique_ptr<Window> window_;
    std::shared_ptr<HeadlessFrameSink> headless_;
};

}  // namespace gl
