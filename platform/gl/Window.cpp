/*
 * Opens an SDL window and turns its events into WindowEvents for one handler. open sets SDL hints,
 * creates the window, and on X11 makes an EGL surface for it. Sink then shows frames either
 * through that surface or by blitting RGBA pixels into the window's software framebuffer.
 * attachToRunLoop adds a source that pumps SDL events; handle maps the left mouse button and
 * fingers to touches, keeping begun touches in active_ so that moves and ends match a begin, and
 * setFocused cancels them when focus goes. The destructor detaches the sink first, so a sink still
 * held elsewhere shows nothing afterwards.
 */
#include "platform/gl/Window.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"

// Last: it brings the window systems' own headers and their macros.
#include <SDL2/SDL_syswm.h>

namespace gl {

namespace {
constexpr const char* kTag = "gl";

// Only these keys get their own Key; every other key, letters included, comes as Key::Other, and
// typed characters come separately as Text events.
Key keyFor(SDL_Keycode code) {
    switch (code) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_TAB: return Key::Tab;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        default: return Key::Other;
    }
}

// Each KMOD_ mask covers both the left and the right key, so either side sets the flag.
unsigned modifiersFor(Uint16 mod) {
    unsigned result = 0;
    if (mod & KMOD_SHIFT) result |= kModShift;
    if (mod & KMOD_CTRL) result |= kModControl;
    if (mod & KMOD_ALT) result |= kModAlt;
    if (mod & KMOD_GUI) result |= kModMeta;
    return result;
}
}  // namespace

// Shows frames in the window: through its EGL surface, else in its software framebuffer;
// detached when the window goes.
struct Window::Sink final : FrameSink {
    SDL_Window* window = nullptr;
    EAGLWindowSurface* surface = nullptr;

    // Null once the window is gone, so a holder of the sink never reaches a destroyed surface.
    EAGLWindowSurface* windowSurface() override { return window ? surface : nullptr; }

    void presentFrame(const Frame& frame) override {
        // With a GL surface the frames never come as pixels, and the window's framebuffer
        // must not be touched: the surface owns the window's contents.
        if (!window || surface || frame.empty() || frame.rgba.empty()) return;
        SDL_Surface* target = SDL_GetWindowSurface(window);
        if (!target) return;
        // Wraps the frame's pixels without copying them, with rows packed at width*4 bytes (a
        // 375-wide frame gives a pitch of 1500). The wrapper is freed before return, so it never
        // outlives the frame.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint8_t*>(frame.rgba.data()), frame.width, frame.height, 32, frame.width * 4,
            SDL_PIXELFORMAT_RGBA32);
        if (!source) return;
        // With no blending, the frame's pixels replace the old contents instead of being blended
        // over them.
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        // Equal sizes are copied directly; otherwise the frame is stretched to fill the whole
        // window surface, e.g. a 750x1334 frame into a 375x667 window.
        if (source->w == target->w && source->h == target->h) {
            SDL_BlitSurface(source, nullptr, target, nullptr);
        } else {
            SDL_BlitScaled(source, nullptr, target, nullptr);
        }
        SDL_FreeSurface(source);
        SDL_UpdateWindowSurface(window);
    }
};

std::unique_ptr<Window> Window::open(const WindowOptions& options) {
    // Touches and the mouse each arrive once: no synthesised copies of the other kind.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The window's software framebuffer stays in software: an accelerated one would make a
    // GL context beside the process's EGL contexts.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        foundation::logf(foundation::LogLevel::Error, kTag, "Window: no video (%s)", SDL_GetError());
        return nullptr;
    }
    // A width or height that is not above zero falls back to 375 by 667.
    int width = options.width > 0 ? static_cast<int>(options.width) : 375;
    int height = options.height > 0 ? static_cast<int>(options.height) : 667;
    Uint32 flags = SDL_WINDOW_RESIZABLE | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, flags);
    if (!window) {
        foundation::logf(foundation::LogLevel::Error, kTag, "Window: cannot open (%s)", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<Window> result(new Window());
    result->window_ = window;
    result->windowId_ = SDL_GetWindowID(window);
    result->width_ = width;
    result->height_ = height;
    // The scale is only reported with Resized events; a scale that is not above zero becomes 1.
    result->scale_ = options.scale > 0 ? options.scale : 1;
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs info.version filled in by SDL_VERSION before it is called.
    SDL_VERSION(&info.version);
    // The EGL surface is made only for an X11 window; elsewhere surface_ stays empty and frames go
    // through the software framebuffer.
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        result->surface_ = EAGLWindowSurface::createForX11Window(
            info.info.x11.display ? XDisplayString(info.info.x11.display) : nullptr, info.info.x11.window);
    }
    if (result->surface_) {
        int pixelsWide = 0, pixelsHigh = 0;
        // The surface takes the size in pixels, which can exceed the window size on a high-density
        // display, while width_ and height_ keep the window's own size.
        SDL_GetWindowSizeInPixels(window, &pixelsWide, &pixelsHigh);
        result->surface_->setWindowSize(pixelsWide, pixelsHigh);
    }
    result->sink_ = std::make_shared<Sink>();
    result->sink_->window = window;
    result->sink_->surface = result->surface_.get();
    // Starts text input so that typed characters arrive as SDL_TEXTINPUT events.
    SDL_StartTextInput();
    return result;
}

Window::~Window() {
    // The run loop source goes first because its callback captures this.
    if (loop_ && source_) loop_->removeSource(source_);
    if (sink_) {
        sink_->window = nullptr;
        sink_->surface = nullptr;
    }
    // The surface goes before its window.
    surface_.reset();
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    // Pairs with SDL_InitSubSystem in open; SDL counts these calls, so video stays up for its
    // other users.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::shared_ptr<FrameSink> Window::frameSink() const { return sink_; }

std::string Window::videoDriver() const {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

void Window::attachToRunLoop(foundation::RunLoop& loop) {
    // Attaching again drops the previous source, so the events are pumped by one loop only.
    if (loop_ && source_) loop_->removeSource(source_);
    loop_ = &loop;
    source_ = loop.addSource([this] {
        pumpEvents();
        return -1.0;
    });
}

int Window::pumpEvents() {
    int count = 0;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handle(&event);
        ++count;
    }
    return count;
}

void Window::emit(WindowEvent event) {
    event.timestamp = foundation::now();
    if (handler_) handler_(event);
}

void Window::setFocused(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    if (!focused) {
        // Buttons and fingers released while another window had the focus never reach
        // this one: their touches end as cancelled.
        auto active = std::move(active_);
        // The map is moved out and cleared before emitting, so the loop walks a copy that the
        // handler's reactions cannot change.
        active_.clear();
        for (const auto& [id, point] : active) {
            WindowEvent cancel;
            cancel.type = WindowEvent::Type::Touch;
            cancel.phase = TouchPhase::Cancelled;
            cancel.touchId = id;
            cancel.x = point.first;
            cancel.y = point.second;
            emit(cancel);
        }
    }
    WindowEvent change;
    change.type = focused ? WindowEvent::Type::FocusGained : WindowEvent::Type::FocusLost;
    emit(change);
}

void Window::handle(const void* raw) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    WindowEvent out;
    auto touch = [&](TouchPhase phase, std::int64_t id, double x, double y) {
        if (phase == TouchPhase::Began) {
            active_[id] = {x, y};
        } else {
            auto it = active_.find(id);
            if (it == active_.end()) return;  // a move or release of a touch this window never saw begin
            if (phase == TouchPhase::Moved) {
                it->second = {x, y};
            } else {
                active_.erase(it);
            }
        }
        out.type = WindowEvent::Type::Touch;
        out.phase = phase;
        out.touchId = id;
        out.x = x;
        out.y = y;
        emit(out);
    };
    // Finger ids of the window system, made distinct from the mouse's id.
    auto fingerId = [](SDL_TouchID device, SDL_FingerID finger) {
        // The device goes into the high bits and the finger into the low ones, and the mask keeps
        // the key non-negative. Every finger id therefore lands above kMouseTouchId, e.g. device
        // 3, finger 5 gives key 196613.
        std::uint64_t key = (static_cast<std::uint64_t>(device) << 16) ^ static_cast<std::uint64_t>(finger);
        return kMouseTouchId + 1 + static_cast<std::int64_t>(key & 0x3fffffffffffffffULL);
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Only the left button acts as a touch. SDL_TOUCH_MOUSEID events are mouse copies of
            // fingers, which also arrive as finger events.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            // An event whose windowID is 0 is accepted; events for other windows are dropped.
            if (e.button.windowID && e.button.windowID != windowId_) return;
            touch(e.type == SDL_MOUSEBUTTONDOWN ? TouchPhase::Began : TouchPhase::Ended, kMouseTouchId, e.button.x,
                  e.button.y);
            return;
        case SDL_MOUSEMOTION:
            // Motion counts only while the left button is held, so a mouse that merely hovers
            // emits nothing.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) return;
            if (e.motion.windowID && e.motion.windowID != windowId_) return;
            touch(TouchPhase::Moved, kMouseTouchId, e.motion.x, e.motion.y);
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            TouchPhase phase = e.type == SDL_FINGERDOWN   ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
            // Finger positions come normalised to 0..1, and multiplying by the window size gives
            // window coordinates, e.g. x 0.5 in a 375-wide window is 187.5.
            touch(phase, fingerId(e.tfinger.touchId, e.tfinger.fingerId), e.tfinger.x * width_,
                  e.tfinger.y * height_);
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.windowID && e.key.windowID != windowId_) return;
            out.type = e.type == SDL_KEYDOWN ? WindowEvent::Type::KeyDown : WindowEvent::Type::KeyUp;
            out.key = keyFor(e.key.keysym.sym);
            out.modifiers = modifiersFor(e.key.keysym.mod);
            out.repeat = e.key.repeat != 0;
            emit(out);
            return;
        case SDL_TEXTINPUT:
            if (e.text.windowID && e.text.windowID != windowId_) return;
            out.type = WindowEvent::Type::Text;
            // strnlen bounds the length by the event's fixed buffer, so text with no terminator
            // still stops at its end.
            out.text.assign(e.text.text, strnlen(e.text.text, sizeof e.text.text));
            if (!out.text.empty()) emit(out);
            return;
        case SDL_QUIT:
            out.type = WindowEvent::Type::CloseRequested;
            emit(out);
            return;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != windowId_) return;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                // Minimising counts as losing focus, so touches in progress end as cancelled.
                case SDL_WINDOWEVENT_MINIMIZED: setFocused(false); return;
                case SDL_WINDOWEVENT_FOCUS_GAINED: setFocused(true); return;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // Sizes that are not above zero, or that equal the current ones, emit no
                    // Resized and leave the surface as it is.
                    if (e.window.data1 <= 0 || e.window.data2 <= 0) return;
                    if (e.window.data1 == width_ && e.window.data2 == height_) return;
                    width_ = e.window.data1;
                    height_ = e.window.data2;
                    if (surface_) {
                        int pixelsWide = 0, pixelsHigh = 0;
                        SDL_GetWindowSizeInPixels(static_cast<SDL_Window*>(window_), &pixelsWide, &pixelsHigh);
                        surface_->setWindowSize(pixelsWide, pixelsHigh);
                    }
                    out.type = WindowEvent::Type::Resized;
                    out.width = width_;
                    out.height = height_;
                    out.scale = scale_;
                    emit(out);
                    return;
                case SDL_WINDOWEVENT_CLOSE:
                    out.type = WindowEvent::Type::CloseRequested;
                    emit(out);
                    return;
                default: return;
            }
        default: return;
    }
}

std::optional<std::string> Window::clipboardText() const {
    if (!SDL_HasClipboardText()) return std::nullopt;
    // SDL allocates the text, so it is copied into a std::string and then released with SDL_free.
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string result(text);
    SDL_free(text);
    return result;
}

void Window::setClipboardText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0)
        foundation::logf(foundation::LogLevel::Warning, kTag, "Window: clipboard not set (%s)", SDL_GetError());
}

Frame Window::snapshot() const {
    Frame frame;
    // With a GL surface the window framebuffer is never drawn into, so the snapshot is an empty
    // frame.
    if (surface_) return frame;
    SDL_Surface* surface = window_ ? SDL_GetWindowSurface(static_cast<SDL_Window*>(window_)) : nullptr;
    if (!surface) return frame;
    frame.width = surface->w;
    frame.height = surface->h;
    // Rows are packed at width*4 bytes, e.g. 375 x 667 gives 1,000,500 bytes, converted from
    // whatever format the window surface has.
    frame.rgba.resize(static_cast<std::size_t>(frame.width) * frame.height * 4);
    SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                      SDL_PIXELFORMAT_RGBA32, frame.rgba.data(), frame.width * 4);
    return frame;
}

}  // namespace gl
