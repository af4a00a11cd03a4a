#pragma once
// What the window tests do to the app from outside, as a user of the X server would: a
// virtual X server when the environment names none, the app's window found by its title,
// clicks and a resize and a close request sent to it through the server, its pixels and
// the clipboard read back. Xlib stays inside X11Driver.cpp.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace xtest {

// The X server the test runs against: the environment's DISPLAY when it answers, else a
// virtual one (Xvfb on a free display number) that goes with this object. With ownServer
// it is always a virtual one of its own, whatever DISPLAY names. Sets DISPLAY for the
// process and the programs it starts.
class VirtualDisplay {
public:
    explicit VirtualDisplay(bool ownServer = false);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Whether a server answers; why not, when it does not.
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    const std::string& name() const { return name_; }

private:
    bool ok_ = false;
    std::string error_;
    std::string name_;
    int pid_ = 0;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;  // 0xRRGGBB, row 0 at the top
    std::uint32_t at(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : rgb[static_cast<std::size_t>(y) * width + x];
    }
    // Pixels whose channels each lie within `tolerance` of the colour.
    int count(std::uint32_t colour, int tolerance = 12) const;
};

// A client of the server of its own.
class X11Client {
public:
    X11Client();
    ~X11Client();
    X11Client(const X11Client&) = delete;
    X11Client& operator=(const X11Client&) = delete;
    bool ok() const { return display_ != nullptr; }

    // The top-level window with the title, once it is mapped; 0 after the timeout.
    unsigned long findWindow(const std::string& title, double timeoutSeconds);
    // The window's size now.
    std::pair<int, int> size(unsigned long window);
    // A left click (pointer moved there, pressed, released) at window coordinates.
    void click(unsigned long window, int x, int y);
    void resize(unsigned long window, int width, int height);
    // The window manager's close request.
    void close(unsigned long window);
    Picture capture(unsigned long window);
    // The text on the CLIPBOARD selection, as its owner answers; nothing after the timeout.
    std::optional<std::string> clipboard(double timeoutSeconds);

private:
    void* display_ = nullptr;
};

}  // namespace xtest
