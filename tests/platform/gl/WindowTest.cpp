// The window backend on the window system's dummy video driver (the test environment
// asks for it), so it runs without a display. Window-system events are injected into its queue.
#include "platform/gl/Window.h"

#include "platform/gl/DisplayBackend.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <vector>

#include "support/ManualTime.h"

namespace {

using gl::TouchPhase;
using gl::WindowEvent;
using Type = gl::WindowEvent::Type;

// Each test gets a hidden 200 × 100 point window at scale 2 on the main run loop, with every event
// its handler receives kept in events; the manual time of ManualTimeTest lets advance() drive the
// run loop's pumping.
class WindowTest : public testsupport::ManualTimeTest {
protected:
    void SetUp() override {
        ManualTimeTest::SetUp();
        gl::WindowOptions options;
        options.width = 200;
        options.height = 100;
        options.scale = 2;
        options.hidden = true;
        window = gl::Window::open(options);
        if (!window) GTEST_SKIP() << "no window system here";
        window->setEventHandler([this](const WindowEvent& e) { events.push_back(e); });
        window->attachToRunLoop(foundation::RunLoop::main());
        // The window system's own news about the fresh window is pumped and dropped, so each test
        // sees only the events it pushes.
        window->pumpEvents();  // what the window system says about the new window
        events.clear();
        // Injected events carry this id so that the window takes them as its own.
        id = window->windowId();
    }
    void TearDown() override {
        // The window, attached to the main run loop, goes before the manual time it runs on is
        // torn down.
        window.reset();
        ManualTimeTest::TearDown();
    }

    void push(SDL_Event e) { SDL_PushEvent(&e); }
    void mouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = id;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    void mouseMove(int x, int y, bool held) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = id;
        // Without the left-button mask a motion is hovering and makes no touch; with it, the
        // motion moves the held touch.
        e.motion.state = held ? SDL_BUTTON_LMASK : 0;
        e.motion.x = x;
        e.motion.y = y;
        push(e);
    }
    // Finger coordinates are fractions of the window, 0 to 1, all from one touch device; the
    // window turns them into points.
    void finger(Uint32 type, SDL_FingerID f, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = f;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    }
    // The two numbers fill data1 and data2, which for a size change are the new width and height.
    void windowEvent(Uint8 kind, int a = 0, int b = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = kind;
        e.window.data1 = a;
        e.window.data2 = b;
        push(e);
    }

    std::unique_ptr<gl::Window> window;
    std::vector<WindowEvent> events;
    Uint32 id = 0;
};

// The expected times follow the manual clock when each event was pushed: the press at 1000.0, and
// the move and release after advance(0.5) at 1000.5, not the 1000.75 of the last pump.
TEST_F(WindowTest, MouseDragBecomesOneTouchWithTimestamps) {
    mouseMove(5, 5, false);  // hovering is no touch
    mouseButton(true, 10, 20);
    advance(0.5);  // the run loop pumps the window's events
    mouseMove(30, 40, true);
    mouseButton(true, 1, 1, SDL_BUTTON_RIGHT);  // other buttons are no touch
    mouseButton(false, 31, 41);
    advance(0.25);

    // Hovering and the right button add nothing, so only the left button's began, moved and ended
    // remain.
    ASSERT_EQ(events.size(), 3u);
    struct Expect {
        TouchPhase phase;
        double x, y, t;
    } expected[] = {{TouchPhase::Began, 10, 20, 1000.0}, {TouchPhase::Moved, 30, 40, 1000.5},
                    {TouchPhase::Ended, 31, 41, 1000.5}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].type, Type::Touch);
        EXPECT_EQ(events[i].phase, expected[i].phase) << i;
        EXPECT_EQ(events[i].touchId, gl::kMouseTouchId);
        EXPECT_EQ(events[i].x, expected[i].x);
        EXPECT_EQ(events[i].y, expected[i].y);
        EXPECT_NEAR(events[i].timestamp, expected[i].t, 1e-9) << i;
    }
}

// Finger 9 moves without a down, so it is dropped and four events remain. In points of the 200 ×
// 100 window, 0.5 becomes x 100 and y 50, y 1.0 becomes 100, and x 0.75 becomes 150.
TEST_F(WindowTest, FingersKeepTheirOwnIdsInWindowPoints) {
    finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    finger(SDL_FINGERDOWN, 2, 0.25f, 1.0f);
    finger(SDL_FINGERMOTION, 1, 0.75f, 0.5f);
    finger(SDL_FINGERUP, 2, 0.25f, 1.0f);
    finger(SDL_FINGERMOTION, 9, 0.1f, 0.1f);  // never began
    window->pumpEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].touchId, events[2].touchId);
    EXPECT_NE(events[0].touchId, events[1].touchId);
    EXPECT_NE(events[0].touchId, gl::kMouseTouchId);
    EXPECT_EQ(events[1].touchId, events[3].touchId);
    EXPECT_DOUBLE_EQ(events[0].x, 100);
    EXPECT_DOUBLE_EQ(events[0].y, 50);
    EXPECT_DOUBLE_EQ(events[1].y, 100);
    EXPECT_DOUBLE_EQ(events[2].x, 150);
    EXPECT_EQ(events[3].phase, TouchPhase::Ended);
}

// Focus loss first cancels the held mouse touch and then reports itself. Minimizing while focus is
// already lost adds nothing, and the release that follows finds no touch left to end.
TEST_F(WindowTest, FocusLossCancelsHeldTouchesThenReports) {
    mouseButton(true, 10, 10);
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);  // still lost: reported once
    mouseButton(false, 10, 10);              // released elsewhere: already cancelled
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    window->pumpEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].phase, TouchPhase::Began);
    EXPECT_EQ(events[1].type, Type::Touch);
    EXPECT_EQ(events[1].phase, TouchPhase::Cancelled);
    EXPECT_EQ(events[2].type, Type::FocusLost);
    EXPECT_EQ(events[3].type, Type::FocusGained);
    EXPECT_TRUE(window->isFocused());
}

// Shift maps to kModShift and the repeat flag passes through. A letter key has no Key of its own
// and becomes Key::Other. The text's bytes come through unchanged. A second resize to the same
// size makes no event, and quitting becomes CloseRequested.
TEST_F(WindowTest, KeysTextResizeAndClose) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = id;
    key.key.keysym.sym = SDLK_BACKSPACE;
    key.key.keysym.mod = KMOD_LSHIFT;
    key.key.repeat = 1;
    push(key);
    key.type = SDL_KEYUP;
    key.key.keysym.sym = SDLK_a;
    key.key.keysym.mod = 0;
    key.key.repeat = 0;
    push(key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = id;
    std::strcpy(text.text.text, "\xe4\xbd\xa0\xe5\xa5\xbd");
    push(text);
    windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 150);
    windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 150);  // no change: no event
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    window->pumpEvents();

    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].type, Type::KeyDown);
    EXPECT_EQ(events[0].key, gl::Key::Backspace);
    EXPECT_EQ(events[0].modifiers, unsigned(gl::kModShift));
    EXPECT_TRUE(events[0].repeat);
    EXPECT_EQ(events[1].type, Type::KeyUp);
    EXPECT_EQ(events[1].key, gl::Key::Other);
    EXPECT_EQ(events[2].type, Type::Text);
    EXPECT_EQ(events[2].text, "\xe4\xbd\xa0\xe5\xa5\xbd");
    EXPECT_EQ(events[3].type, Type::Resized);
    EXPECT_EQ(events[3].width, 300);
    EXPECT_EQ(events[3].height, 150);
    // The resize keeps the window's scale of 2 from the options.
    EXPECT_EQ(events[3].scale, 2);
    EXPECT_EQ(window->width(), 300);
    EXPECT_EQ(events[4].type, Type::CloseRequested);
}

// The frame is 400 × 200 pixels, which at scale 2 fills the 200 × 100 point window. Its top half
// is red and its bottom half blue, all opaque.
TEST_F(WindowTest, FramesShowScaledToTheWindow) {
    gl::Frame frame;
    frame.width = 400;
    frame.height = 200;
    frame.rgba.resize(400 * 200 * 4);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 400; ++x) {
            std::uint8_t* p = &frame.rgba[(y * 400 + x) * 4];
            bool top = y < 100;
            p[0] = top ? 255 : 0;
            p[1] = 0;
            p[2] = top ? 0 : 255;
            p[3] = 255;
        }
    }
    window->frameSink()->presentFrame(frame);
    gl::Frame shown = window->snapshot();
    ASSERT_EQ(shown.width, 200);
    ASSERT_EQ(shown.height, 100);
    // pixel() packs red into the top byte and alpha into the lowest, so opaque red reads
    // 0xff0000ff.
    EXPECT_EQ(shown.pixel(100, 10), 0xff0000ffu);
    EXPECT_EQ(shown.pixel(100, 90), 0x0000ffffu);
}

TEST_F(WindowTest, WindowBackendShowsTheScreenAndPumpsOnTheMainLoop) {
    // The fixture's window is closed so that only the backend's window is open.
    window.reset();
    gl::BackendOptions options;
    options.kind = gl::BackendKind::Window;
    options.window.width = 120;
    options.window.height = 80;
    options.window.hidden = true;
    gl::DisplayBackend& backend = gl::DisplayBackend::start(options);
    ASSERT_EQ(backend.kind(), gl::BackendKind::Window);
    ASSERT_NE(backend.window(), nullptr);
    EXPECT_EQ(backend.headlessSink(), nullptr);
    // While the window backend runs, the screen's frame sink is that window's sink; after stop()
    // there is none.
    EXPECT_EQ(gl::screenFrameSink(), backend.window()->frameSink());
    backend.window()->setEventHandler([this](const WindowEvent& e) { events.push_back(e); });
    backend.window()->pumpEvents();
    events.clear();

    // The injected events must name the backend's window, not the closed one.
    id = backend.window()->windowId();
    windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 160, 90);
    // No pumpEvents() here: the resize reaches the backend only because the main run loop pumps it
    // while time advances.
    advance(0.1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(backend.screenWidth(), 160);
    EXPECT_EQ(backend.screenHeight(), 90);
    gl::DisplayBackend::stop();
    EXPECT_EQ(gl::screenFrameSink(), nullptr);
}

}  // namespace
