#include <gtest/gtest.h>

#include "UiTest.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Touch.h"

using namespace ui;

namespace {

class TouchLog : public View {
public:
    using View::View;
    std::vector<std::string> log;
    std::vector<const Touch*> identities;
    void record(const char* what, const TouchSet& t) {
        log.push_back(std::string(what) + " " + toString(t.front()->locationInView(this)));
        identities.push_back(t.front().get());
    }
    void touchesBegan(const TouchSet& t, const Event&) override { record("began", t); }
    void touchesMoved(const TouchSet& t, const Event&) override { record("moved", t); }
    void touchesEnded(const TouchSet& t, const Event&) override { record("ended", t); }
    void touchesCancelled(const TouchSet& t, const Event&) override { record("cancelled", t); }
};

class TouchTest : public uitest::UiTest {};

TEST_F(TouchTest, TouchesKeepIdentityViewAndTimestamps) {
    auto window = makeWindow();
    auto v = make<TouchLog>(Rect{100, 100, 100, 100});
    window->addSubview(v);
    TouchDispatcher& d = TouchDispatcher::shared();
    d.send({7, TouchPhase::Began, {110, 120}, -1});
    advance(0.1);
    d.send({7, TouchPhase::Moved, {300, 300}, -1});  // outside the view: still delivered to it
    d.send({7, TouchPhase::Ended, {300, 300}, -1});
    EXPECT_EQ(v->log, (std::vector<std::string>{"began (10,20)", "moved (200,200)", "ended (200,200)"}));
    EXPECT_EQ(v->identities[0], v->identities[2]);
    EXPECT_EQ(d.activeTouchCount(), 0u);
    // Unknown touches and a second begin of a live touch are ignored.
    d.send({8, TouchPhase::Moved, {110, 110}, -1});
    EXPECT_EQ(v->log.size(), 3u);
}

TEST_F(TouchTest, UnhandledTouchesGoUpTheResponderChain) {
    auto window = makeWindow();
    auto parent = make<TouchLog>(Rect{0, 0, 200, 200});
    auto child = make<View>(Rect{50, 50, 50, 50});
    window->addSubview(parent);
    parent->addSubview(child);
    driver.tapAt({60, 60});
    EXPECT_EQ(parent->log, (std::vector<std::string>{"began (60,60)", "ended (60,60)"}));
}

TEST_F(TouchTest, ButtonTouchUpInsideAndOutside) {
    auto window = makeWindow();
    auto b = Button::create();
    b->setFrame({100, 100, 100, 40});
    std::vector<std::string> events;
    b->addTarget([&](Control&) { events.push_back("down"); }, ControlEventTouchDown);
    b->addTarget([&](Control&) { events.push_back("inside"); }, ControlEventTouchUpInside);
    b->addTarget([&](Control&) { events.push_back("outside"); }, ControlEventTouchUpOutside);
    window->addSubview(b);
    driver.tap(b);
    driver.drag({150, 120}, {160, 170}, 3);  // ends within the slop below the button
    driver.drag({150, 120}, {150, 400}, 3);  // ends far away
    EXPECT_EQ(events, (std::vector<std::string>{"down", "inside", "down", "inside", "down", "outside"}));
    EXPECT_FALSE(b->isHighlighted());
}

TEST_F(TouchTest, PanRecognizerTracksTranslationAndCancelsTheViewsTouch) {
    auto window = makeWindow();
    auto v = make<TouchLog>(Rect{0, 0, 300, 300});
    window->addSubview(v);
    std::vector<std::string> states;
    Point lastTranslation, lastVelocity;
    auto pan = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& g) {
        states.push_back(gestureStateName(g.state()));
        lastTranslation = static_cast<PanGestureRecognizer&>(g).translationInView(v.get());
        lastVelocity = static_cast<PanGestureRecognizer&>(g).velocityInView(v.get());
    });
    v->addGestureRecognizer(pan);
    driver.drag({50, 50}, {150, 90}, 4, 0.2);
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), "began");
    EXPECT_EQ(states.back(), "ended");
    EXPECT_EQ(lastTranslation, (Point{100, 40}));
    EXPECT_NEAR(lastVelocity.x, 25 / 0.05, 1e-6);
    // The view saw the touch begin, then a cancel when the pan took over; no end.
    EXPECT_EQ(v->log.front(), "began (50,50)");
    EXPECT_EQ(v->log.back().rfind("cancelled", 0), 0u);
    EXPECT_EQ(pan->state(), GestureState::Possible);  // ready for the next gesture
}

TEST_F(TouchTest, TapRecognizerFailsWhenTheFingerMovesAndCountsDoubleTaps) {
    auto window = makeWindow();
    auto v = make<View>(Rect{0, 0, 300, 300});
    window->addSubview(v);
    int singles = 0, doubles = 0;
    v->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { singles++; }));
    auto dbl = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { doubles++; });
    dbl->setNumberOfTapsRequired(2);
    v->addGestureRecognizer(dbl);
    driver.drag({50, 50}, {100, 50}, 3);
    EXPECT_EQ(singles, 0);
    advance(1);
    driver.tapAt({50, 50});
    advance(0.1);
    driver.tapAt({52, 50});
    EXPECT_EQ(singles, 2);
    EXPECT_EQ(doubles, 1);
}

}  // namespace

#include "platform/gl/WindowEvent.h"
#include "platform/ui/WindowEvents.h"

namespace {

TEST_F(TouchTest, WindowBackendEventsReachViewsAndTheLifecycle) {
    auto window = makeWindow();
    auto b = Button::create();
    b->setFrame({0, 0, 100, 100});
    int taps = 0;
    b->addTarget([&](Control&) { taps++; }, ControlEventTouchUpInside);
    window->addSubview(b);
    gl::WindowEvent e;
    e.type = gl::WindowEvent::Type::Touch;
    e.touchId = gl::kMouseTouchId;
    e.x = 50;
    e.y = 50;
    e.timestamp = now();
    EXPECT_TRUE(handleWindowEvent(e));
    e.phase = gl::TouchPhase::Ended;
    EXPECT_TRUE(handleWindowEvent(e));
    EXPECT_EQ(taps, 1);

    Application::shared().launch();
    gl::WindowEvent focus;
    focus.type = gl::WindowEvent::Type::FocusLost;
    handleWindowEvent(focus);
    EXPECT_EQ(Application::shared().applicationState(), ApplicationState::Background);
    focus.type = gl::WindowEvent::Type::FocusGained;
    handleWindowEvent(focus);
    EXPECT_EQ(Application::shared().applicationState(), ApplicationState::Active);
    gl::WindowEvent key;
    key.type = gl::WindowEvent::Type::KeyDown;
    EXPECT_FALSE(handleWindowEvent(key));
}

}  // namespace
