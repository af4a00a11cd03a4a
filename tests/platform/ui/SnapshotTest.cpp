// Pictures of a view drawn on the CPU: the view's content from its bounds origin at the
// image's corner, at the asked scale, wherever the view sits in its superview; uncovered
// pixels opaque black.
#include <gtest/gtest.h>

#include <cmath>

#include "UiTest.h"
#include "platform/ui/Image.h"
#include "platform/ui/render/Snapshot.h"

namespace {

class SnapshotTest : public uitest::UiTest {};

std::string rgb(const ui::Image& image, int x, int y) {
    ui::Color c = image.pixelAt(x, y);
    auto byte = [](double v) { return std::to_string(std::lround(v * 255)); };
    return byte(c.red) + "," + byte(c.green) + "," + byte(c.blue) + "," + byte(c.alpha);
}

TEST_F(SnapshotTest, DrawsTheViewsOwnContentAtTheScale) {
    auto window = makeWindow();
    auto view = ui::make<ui::View>(ui::Rect{50, 60, 4, 2});
    view->setBackgroundColor(ui::Color::rgba(1, 0, 0, 1));
    auto half = ui::make<ui::View>(ui::Rect{2, 0, 2, 1});
    half->setBackgroundColor(ui::Color::rgba(0, 0, 1, 1));
    view->addSubview(half);
    window->addSubview(view);  // where the view sits in its window changes nothing

    auto image = ui::snapshotView(*view, 2, true);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 8);
    EXPECT_EQ(image->pixelHeight(), 4);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(rgb(*image, 0, 0), "255,0,0,255");
    EXPECT_EQ(rgb(*image, 3, 3), "255,0,0,255");
    EXPECT_EQ(rgb(*image, 4, 0), "0,0,255,255");
    EXPECT_EQ(rgb(*image, 7, 1), "0,0,255,255");
    EXPECT_EQ(rgb(*image, 7, 2), "255,0,0,255");
}

TEST_F(SnapshotTest, BoundsOriginMovesTheContentAndUncoveredPixelsAreBlack) {
    auto view = ui::make<ui::View>(ui::Rect{0, 0, 4, 4});
    auto square = ui::make<ui::View>(ui::Rect{2, 2, 2, 2});
    square->setBackgroundColor(ui::Color::whiteColor());
    view->addSubview(square);
    view->setBounds({2, 2, 4, 4});  // the square now shows at the top left

    auto image = ui::snapshotView(*view, 1, true);
    ASSERT_TRUE(image);
    EXPECT_EQ(rgb(*image, 0, 0), "255,255,255,255");
    EXPECT_EQ(rgb(*image, 1, 1), "255,255,255,255");
    EXPECT_EQ(rgb(*image, 2, 2), "0,0,0,255");
    EXPECT_EQ(rgb(*image, 3, 0), "0,0,0,255");

    auto empty = ui::make<ui::View>(ui::Rect{0, 0, 0, 10});
    EXPECT_FALSE(ui::snapshotView(*empty, 1, true));
}

}  // namespace
