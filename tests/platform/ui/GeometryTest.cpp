#include <gtest/gtest.h>

#include <cmath>

#include "UiTest.h"
#include "platform/ui/View.h"

using namespace ui;

namespace {

void expectRect(const Rect& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.origin.x, x, 1e-9) << toString(r);
    EXPECT_NEAR(r.origin.y, y, 1e-9) << toString(r);
    EXPECT_NEAR(r.size.width, w, 1e-9) << toString(r);
    EXPECT_NEAR(r.size.height, h, 1e-9) << toString(r);
}

class GeometryTest : public uitest::UiTest {};

TEST_F(GeometryTest, RectIntersectionUnionAndNull) {
    Rect a{0, 0, 100, 50}, b{50, 25, 100, 100};
    expectRect(a.intersection(b), 50, 25, 50, 25);
    expectRect(a.unionWith(b), 0, 0, 150, 125);
    EXPECT_TRUE(a.intersection(Rect{200, 200, 1, 1}).isNull());
    EXPECT_FALSE(a.intersects(Rect{200, 200, 1, 1}));
    // Touching edges give an empty, not a null, intersection.
    EXPECT_FALSE(a.intersection(Rect{100, 0, 10, 10}).isNull());
    EXPECT_TRUE(a.contains(Point{0, 0}));
    EXPECT_FALSE(a.contains(Point{100, 10}));
    // A rectangle with a NaN in it meets nothing, from either side.
    const double nan = std::nan("");
    for (Rect bad : {Rect{nan, 0, 10, 10}, Rect{0, nan, 10, 10}, Rect{0, 0, nan, 10}, Rect{0, 0, 10, nan}}) {
        EXPECT_TRUE(a.intersection(bad).isNull());
        EXPECT_TRUE(bad.intersection(a).isNull());
        EXPECT_FALSE(a.intersects(bad));
    }
}

TEST_F(GeometryTest, FrameBoundsCenterAndAnchor) {
    auto v = make<View>(Rect{10, 20, 100, 50});
    EXPECT_EQ(v->center(), (Point{60, 45}));
    expectRect(v->bounds(), 0, 0, 100, 50);
    v->setBounds({5, 5, 200, 50});  // grows around the centre
    expectRect(v->frame(), -40, 20, 200, 50);
    v->setAnchorPoint({0, 0});
    expectRect(v->frame(), 60, 45, 200, 50);
}

TEST_F(GeometryTest, RotatedViewFrameIsTheEnclosingRectangle) {
    auto v = make<View>(Rect{0, 0, 100, 50});
    v->setTransform(AffineTransform::rotation(M_PI / 2));
    expectRect(v->frame(), 25, -25, 50, 100);
    v->setTransform(AffineTransform::rotation(M_PI / 4));
    double half = (100 + 50) / std::sqrt(2.0) / 2;
    expectRect(v->frame(), 50 - half, 25 - half, 2 * half, 2 * half);
    // The bounds stay as they were.
    expectRect(v->bounds(), 0, 0, 100, 50);
}

TEST_F(GeometryTest, ConvertThroughRotatedParent) {
    auto window = makeWindow();
    auto parent = make<View>(Rect{100, 100, 200, 100});
    parent->setTransform(AffineTransform::rotation(M_PI / 2));  // a quarter turn clockwise about its centre (200,150)
    auto child = make<View>(Rect{0, 0, 20, 10});
    window->addSubview(parent);
    parent->addSubview(child);

    // The parent's top-left corner lands at the top right of the turned rectangle.
    Point corner = parent->convertPointToView({0, 0}, nullptr);
    EXPECT_NEAR(corner.x, 250, 1e-9);
    EXPECT_NEAR(corner.y, 50, 1e-9);
    // A rectangle through the turn becomes its enclosing rectangle, turned on its side.
    expectRect(child->convertRectToView(child->bounds(), nullptr), 240, 50, 10, 20);
    expectRect(child->convertRectToView(child->bounds(), window.get()), 240, 50, 10, 20);
    // And back again.
    Point back = child->convertPointFromView({245, 60}, nullptr);
    EXPECT_NEAR(back.x, 10, 1e-9);
    EXPECT_NEAR(back.y, 5, 1e-9);
    // Between siblings of different parents.
    auto other = make<View>(Rect{200, 0, 50, 50});
    window->addSubview(other);
    Point inOther = child->convertPointToView({0, 0}, other.get());
    EXPECT_NEAR(inOther.x, 50, 1e-9);
    EXPECT_NEAR(inOther.y, 50, 1e-9);
}

TEST_F(GeometryTest, ConvertHonoursBoundsOriginAndScale) {
    auto window = makeWindow();
    auto scroller = make<View>(Rect{0, 100, 300, 300});
    scroller->setBounds({0, 40, 300, 300});  // scrolled down by 40
    auto row = make<View>(Rect{0, 60, 300, 20});
    window->addSubview(scroller);
    scroller->addSubview(row);
    expectRect(row->convertRectToView(row->bounds(), nullptr), 0, 120, 300, 20);

    auto scaled = make<View>(Rect{0, 0, 100, 100});
    scaled->setTransform(AffineTransform::scale(2, 2));
    window->addSubview(scaled);
    expectRect(scaled->frame(), -50, -50, 200, 200);
    expectRect(scaled->convertRectToView({0, 0, 10, 10}, nullptr), -50, -50, 20, 20);
}

}  // namespace
