/*
 * Checks which view a touch reaches. Hit testing skips hidden, nearly transparent and
 * non-interactive views, and does not reach a child outside its parent's bounds. It defers to
 * pointInside overrides and to rotated views' own coordinates, and lets a button's touches win
 * over a tap recogniser on its parent. Two local views replace pointInside to give round and
 * enlarged hit areas. The last test sends each tap to the frontmost window that contains the
 * point.
 */
#include <gtest/gtest.h>

#include "UiTest.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"

using namespace ui;

namespace {

// A view that takes touches only inside a circle of its bounds.
class RoundView : public View {
public:
    UI_VIEW_CLASS(RoundView, View)
    using View::View;
    // The point is in bounds coordinates. It is inside when its squared distance from the centre
    // is at most the squared radius, the radius being half the width.
    bool pointInside(Point p, const Event*) const override {
        Point c = bounds().center();
        double r = bounds().size.width / 2;
        // For a 100-point view, the point (5, 5) lies 45 points off on each axis: 4050 against
        // 2500, so it misses.
        return (p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y) <= r * r;
    }
};

// A view whose hit area reaches 20 points beyond its bounds.
class WideView : public View {
public:
    using View::View;
    // insetBy with −20 grows each side by 20, so a 50-point view takes touches over 90 points.
    bool pointInside(Point p, const Event*) const override { return bounds().insetBy(-20, -20).contains(p); }
};

class HitTestTest : public uitest::UiTest {};

TEST_F(HitTestTest, SkipsViewsThatDoNotTakeTouches) {
    struct Case {
        const char* name;
        std::function<void(View&)> change;
        bool topIsHit;
    };
    const Case cases[] = {
        {"plain", [](View&) {}, true},
        {"hidden", [](View& v) { v.setHidden(true); }, false},
        {"alpha 0", [](View& v) { v.setAlpha(0); }, false},
        {"alpha just below 0.01", [](View& v) { v.setAlpha(0.009); }, false},
        {"alpha 0.01", [](View& v) { v.setAlpha(0.01); }, true},
        {"interaction off", [](View& v) { v.setUserInteractionEnabled(false); }, false},
        {"transparent background", [](View& v) { v.setBackgroundColor(Color::clear()); }, true},
    };
    // Each case builds a fresh window so that no change carries over. Alpha counts from 0.01 up,
    // and a clear background still takes touches.
    for (const Case& c : cases) {
        auto window = makeWindow();
        auto below = make<View>(Rect{0, 0, 200, 200});
        auto top = make<View>(Rect{50, 50, 100, 100});
        window->addSubview(below);
        window->addSubview(top);
        c.change(*top);
        auto hit = window->hitTest({100, 100}, nullptr);
        EXPECT_EQ(hit.get(), c.topIsHit ? top.get() : below.get()) << c.name;
    }
}

TEST_F(HitTestTest, AHiddenParentHidesItsChildrenAndClippingIsByPointInside) {
    auto window = makeWindow();
    auto parent = make<View>(Rect{0, 0, 100, 100});
    auto child = make<View>(Rect{80, 80, 100, 100});  // sticks out of the parent
    window->addSubview(parent);
    parent->addSubview(child);
    // (90, 90) lies inside both parent and child, so the deeper child wins.
    EXPECT_EQ(window->hitTest({90, 90}, nullptr).get(), child.get());
    // Outside the parent's bounds the child is not reached, clipped or not.
    EXPECT_EQ(window->hitTest({150, 150}, nullptr).get(), window.get());
    parent->setHidden(true);
    // Hiding the parent removes the child with it, and the window itself takes the touch.
    EXPECT_EQ(window->hitTest({90, 90}, nullptr).get(), window.get());
}

TEST_F(HitTestTest, PointInsideOverridesDecide) {
    auto window = makeWindow();
    auto round = make<RoundView>(Rect{0, 0, 100, 100});
    auto wide = make<WideView>(Rect{200, 200, 50, 50});
    window->addSubview(round);
    window->addSubview(wide);
    EXPECT_EQ(window->hitTest({50, 50}, nullptr).get(), round.get());
    EXPECT_EQ(window->hitTest({5, 5}, nullptr).get(), window.get());  // a corner outside the circle
    // (190, 190) is 10 points above and to the left of the wide view's frame, within its 20-point
    // margin.
    EXPECT_EQ(window->hitTest({190, 190}, nullptr).get(), wide.get());
}

TEST_F(HitTestTest, RotatedViewsAreHitInTheirOwnCoordinates) {
    auto window = makeWindow();
    auto bar = make<View>(Rect{100, 180, 200, 40});  // centre (200, 200)
    bar->setTransform(AffineTransform::rotation(M_PI / 2));  // now stands upright: x 180..220, y 100..300
    window->addSubview(bar);
    // (200, 110) is inside the upright bar. (110, 200) lies in the unturned 200 × 40 rectangle but
    // outside the turned one.
    EXPECT_EQ(window->hitTest({200, 110}, nullptr).get(), bar.get());
    EXPECT_EQ(window->hitTest({110, 200}, nullptr).get(), window.get());
}

TEST_F(HitTestTest, ButtonWinsOverTapRecognizerOnItsParent) {
    auto window = makeWindow();
    auto panel = make<View>(Rect{0, 0, 300, 300});
    int panelTaps = 0, buttonTaps = 0;
    panel->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { panelTaps++; }));
    auto button = Button::create();
    button->setFrame({100, 100, 80, 40});
    button->setTitle("OK");
    button->addTarget([&](Control&) { buttonTaps++; }, ControlEventTouchUpInside);
    auto label = make<Label>(Rect{10, 10, 80, 20});  // labels take no touches: the panel gets the tap
    label->setText("title");
    window->addSubview(panel);
    panel->addSubview(button);
    panel->addSubview(label);

    // The button claims the tap, so the panel's recogniser does not fire.
    driver.tap(button);
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(panelTaps, 0);
    driver.tap(label);
    EXPECT_EQ(panelTaps, 1);
    // A disabled button no longer shields the recogniser.
    button->setEnabled(false);
    advance(1);
    // The touch now passes through to the panel's recogniser, and the button's count stays at 1.
    driver.tap(button);
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(panelTaps, 2);
}

TEST_F(HitTestTest, TouchesGoToTheFrontmostWindowThatIsHit) {
    auto back = makeWindow();
    auto backButton = Button::create();
    backButton->setFrame({0, 0, 100, 100});
    int backTaps = 0;
    backButton->addTarget([&](Control&) { backTaps++; }, ControlEventTouchUpInside);
    back->addSubview(backButton);

    auto front = make<Window>(Rect{0, 0, 50, 50});  // a small window over the corner
    front->setHidden(false);
    auto frontButton = Button::create();
    frontButton->setFrame({0, 0, 50, 50});
    int frontTaps = 0;
    frontButton->addTarget([&](Control&) { frontTaps++; }, ControlEventTouchUpInside);
    front->addSubview(frontButton);

    // The front window covers back's top-left 50 points. (25, 25) reaches the front button, while
    // (75, 75) falls through to the back one.
    driver.tapAt({25, 25});
    driver.tapAt({75, 75});
    EXPECT_EQ(frontTaps, 1);
    EXPECT_EQ(backTaps, 1);
}

}  // namespace
