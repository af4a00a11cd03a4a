/*
 * Drives an X server from outside for the window tests. VirtualDisplay reuses the environment's
 * DISPLAY when a connection to it opens; otherwise it forks Xvfb with -displayfd, reads the
 * display number back over a pipe, and exports DISPLAY. X11Client's constructor connects through
 * XOpenDisplay(nullptr), so it reaches that server only when built after the VirtualDisplay. The
 * client finds a mapped window by title, sends it synthetic pointer and close events, reads its
 * pixels and asks the clipboard owner for text. Each X11Client method returns 0, an empty result
 * or nothing when its connection failed.
 */
#include "X11Driver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace xtest {

namespace {

::Display* dpy(void* d) { return static_cast<::Display*>(d); }

// Opens a connection only to see whether the server accepts one, then drops it.
bool serverAnswers(const char* name) {
    ::Display* d = XOpenDisplay(name);
    if (!d) return false;
    XCloseDisplay(d);
    return true;
}

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

}  // namespace

// Only the low three bytes are compared, each on its own. With colour 0x102030 and tolerance 12,
// pixel 0x1a2a3a matches because each channel is 10 off, while 0x1d2030 does not because red is 13
// off.
int Picture::count(std::uint32_t colour, int tolerance) const {
    int n = 0;
    for (std::uint32_t p : rgb) {
        bool near = true;
        for (int shift = 0; shift < 24; shift += 8) {
            int a = (p >> shift) & 0xff, b = (colour >> shift) & 0xff;
            near &= std::abs(a - b) <= tolerance;
        }
        n += near;
    }
    return n;
}

VirtualDisplay::VirtualDisplay(bool ownServer) {
    const char* given = std::getenv("DISPLAY");
    // An empty DISPLAY counts as none, so a server is started.
    if (!ownServer && given && *given && serverAnswers(given)) {
        ok_ = true;
        name_ = given;
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "no pipe";
        return;
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        // -noreset: the server stays as it is between clients (a reset refuses connections).
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        // Reached only if exec fails; _exit leaves the parent's state untouched, and the parent
        // then reads end-of-file with no number.
        _exit(127);
    }
    // The parent must drop its write end, or the read below would never see end-of-file if Xvfb
    // dies without writing.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        error_ = "cannot start Xvfb";
        return;
    }
    pid_ = pid;
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        error_ = "Xvfb did not start (is it installed? scripts/setup installs it)";
        return;
    }
    name_ = ":" + number;
    // Overwrites any DISPLAY, so later connections and the programs the tests start reach this
    // server.
    setenv("DISPLAY", name_.c_str(), 1);
    ok_ = serverAnswers(name_.c_str());
    if (!ok_) error_ = "Xvfb on " + name_ + " does not answer";
}

VirtualDisplay::~VirtualDisplay() {
    // pid_ stays 0 when an existing server was reused, so only a server this object started is
    // stopped.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

X11Client::X11Client() { display_ = XOpenDisplay(nullptr); }

X11Client::~X11Client() {
    if (display_) XCloseDisplay(dpy(display_));
}

// Only the root's direct children are searched, and only an exact title whose window is viewable
// counts. The deadline is checked after each search, so a zero timeout still searches once.
// Searches repeat every 50 ms.
unsigned long X11Client::findWindow(const std::string& title, double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (display_) {
        ::Window root = DefaultRootWindow(dpy(display_)), parent = 0, *children = nullptr;
        unsigned int count = 0;
        unsigned long found = 0;
        if (XQueryTree(dpy(display_), root, &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                XWindowAttributes attributes;
                if (XFetchName(dpy(display_), children[i], &name) && name) {
                    if (title == name && XGetWindowAttributes(dpy(display_), children[i], &attributes) &&
                        attributes.map_state == IsViewable) {
                        found = children[i];
                    }
                    XFree(name);
                }
            }
            if (children) XFree(children);
        }
        if (found) return found;
        if (std::chrono::steady_clock::now() > deadline) return 0;
        pause(0.05);
    }
    // Reached only when there is no connection.
    return 0;
}

std::pair<int, int> X11Client::size(unsigned long window) {
    XWindowAttributes attributes;
    if (!display_ || !XGetWindowAttributes(dpy(display_), window, &attributes)) return {0, 0};
    return {attributes.width, attributes.height};
}

void X11Client::click(unsigned long window, int x, int y) {
    ::Display* d = dpy(display_);
    if (!d) return;
    ::Window root = DefaultRootWindow(d), child = 0;
    int rootX = 0, rootY = 0;
    // The root coordinates fill the x_root and y_root fields that a real pointer event carries.
    XTranslateCoordinates(d, window, root, x, y, &rootX, &rootY, &child);
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xmotion.type = MotionNotify;
    event.xmotion.display = d;
    event.xmotion.window = window;
    event.xmotion.root = root;
    event.xmotion.x = x;
    event.xmotion.y = y;
    event.xmotion.x_root = rootX;
    event.xmotion.y_root = rootY;
    event.xmotion.same_screen = True;
    event.xmotion.time = CurrentTime;
    XSendEvent(d, window, True, PointerMotionMask, &event);
    for (int type : {ButtonPress, ButtonRelease}) {
        std::memset(&event, 0, sizeof event);
        event.xbutton.type = type;
        event.xbutton.display = d;
        event.xbutton.window = window;
        event.xbutton.root = root;
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.x_root = rootX;
        event.xbutton.y_root = rootY;
        event.xbutton.button = Button1;
        // At release the button is still down, so the state holds Button1Mask; at press it holds
        // nothing.
        event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        event.xbutton.same_screen = True;
        event.xbutton.time = CurrentTime;
        XSendEvent(d, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    // XSync waits until the server has handled the sent events, so they are delivered before the
    // call returns.
    XSync(d, False);
}

void X11Client::resize(unsigned long window, int width, int height) {
    if (!display_) return;
    XResizeWindow(dpy(display_), window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(dpy(display_), False);
}

void X11Client::close(unsigned long window) {
    ::Display* d = dpy(display_);
    if (!d) return;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    // The ClientMessage a window manager sends under ICCCM to ask a window to close.
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(d, window, False, NoEventMask, &event);
    XSync(d, False);
}

Picture X11Client::capture(unsigned long window) {
    Picture picture;
    auto [width, height] = size(window);
    // Uses the window's size at this moment; a zero or failed size gives an empty Picture.
    if (width <= 0 || height <= 0) return picture;
    XImage* image = XGetImage(dpy(display_), window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.rgb[static_cast<std::size_t>(y) * width + x] = XGetPixel(image, x, y) & 0xffffff;
    XDestroyImage(image);
    return picture;
}

std::optional<std::string> X11Client::clipboard(double timeoutSeconds) {
    ::Display* d = dpy(display_);
    if (!d) return std::nullopt;
    ::Window requestor = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    Atom selection = XInternAtom(d, "CLIPBOARD", False);
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom property = XInternAtom(d, "NIMBO_TEST_CLIPBOARD", False);
    XConvertSelection(d, selection, utf8, property, requestor, CurrentTime);
    XFlush(d);
    std::optional<std::string> text;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        XEvent event;
        // Waits only for this window's SelectionNotify, polling every 20 ms until the deadline.
        if (!XCheckTypedWindowEvent(d, requestor, SelectionNotify, &event)) {
            pause(0.02);
            continue;
        }
        // None means the owner refused the conversion or there is no owner; the result is then
        // nothing.
        if (event.xselection.property == None) break;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // The length is counted in 32-bit units, so up to 256 KiB is read, and the property is
        // deleted as it is read.
        if (XGetWindowProperty(d, requestor, property, 0, 1 << 16, True, AnyPropertyType, &type, &format, &items,
                               &after, &data) == Success &&
            data) {
            text = std::string(reinterpret_cast<char*>(data), items);
            XFree(data);
        }
        break;
    }
    // The window is destroyed on every path, including a timeout.
    XDestroyWindow(d, requestor);
    XFlush(d);
    return text;
}

}  // namespace xtest
