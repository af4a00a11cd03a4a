// Frame accessors move or resize a view and keep everything else; the snapshot is the
// view's frame size at the scale.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "sdk/mall/core/UIViewFrame.h"

namespace mall {
namespace {

// Every case starts from {10, 20, 30, 40}. setRight(100) moves x to 100 − 30 = 70; setBottom(100)
// moves y to 60; centre 0 gives x = −15 or y = −20. Width and height never change unless set.
TEST(FrameTest, SettersChangeOneValueAndKeepTheOthers) {
    struct Case {
        const char* name;
        std::function<void(ui::View&)> set;
        ui::Rect expected;
    };
    const Case cases[] = {
        {"x", [](ui::View& v) { Frame::setX(v, 5); }, {5, 20, 30, 40}},
        {"left", [](ui::View& v) { Frame::setLeft(v, 6); }, {6, 20, 30, 40}},
        {"y", [](ui::View& v) { Frame::setY(v, 7); }, {10, 7, 30, 40}},
        {"width", [](ui::View& v) { Frame::setWidth(v, 8); }, {10, 20, 8, 40}},
        {"height", [](ui::View& v) { Frame::setHeight(v, 9); }, {10, 20, 30, 9}},
        {"size", [](ui::View& v) { Frame::setSize(v, {1, 2}); }, {10, 20, 1, 2}},
        {"right", [](ui::View& v) { Frame::setRight(v, 100); }, {70, 20, 30, 40}},
        {"bottom", [](ui::View& v) { Frame::setBottom(v, 100); }, {10, 60, 30, 40}},
        {"centerX", [](ui::View& v) { Frame::setCenterX(v, 0); }, {-15, 20, 30, 40}},
        {"centerY", [](ui::View& v) { Frame::setCenterY(v, 0); }, {10, -20, 30, 40}},
        {"preserving height", [](ui::View& v) { Frame::setFramePreservingHeight(v, {1, 2, 3, 4}); }, {1, 2, 3, 40}},
    };
    for (const Case& c : cases) {
        // A fresh view per case, so one setter's change cannot leak into the next case.
        auto view = ui::make<ui::View>(ui::Rect{10, 20, 30, 40});
        c.set(*view);
        EXPECT_EQ(view->frame(), c.expected) << c.name;
    }
    auto view = ui::make<ui::View>(ui::Rect{10, 20, 30, 40});
    // Right edge is 10 + 30 = 40, bottom is 20 + 40 = 60, and the centre is (25, 40).
    EXPECT_EQ(Frame::right(*view), 40);
    EXPECT_EQ(Frame::bottom(*view), 60);
    EXPECT_EQ(Frame::centerX(*view), 25);
    EXPECT_EQ(Frame::sharpCenter(*view), (ui::Point{25, 40}));
}

// At scale 3 the 10×5 frame gives 30×15 pixels, while the size stays 10×5 points. The frame's
// origin (3, 4) does not shift the image, and the far corner pixel (29, 14) is filled with the
// background.
TEST(FrameTest, SnapshotHasTheFrameSizeAtTheScale) {
    auto view = ui::make<ui::View>(ui::Rect{3, 4, 10, 5});
    view->setBackgroundColor(ui::Color::whiteColor());
    auto image = Frame::imageForViewWithScale(*view, 3);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 30);
    EXPECT_EQ(image->pixelHeight(), 15);
    EXPECT_EQ(image->size(), (ui::Size{10, 5}));
    EXPECT_EQ(image->pixelAt(29, 14), ui::Color::whiteColor());
}

}  // namespace
}  // namespace mall
