// The canvas metrics: how the canvas size, style box and style transform map canvas pixels
// to drawable pixels, and the refit request for a rotated canvas.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>

#include "runtime/core/page/CanvasLayout.h"
#include "runtime/core/tasks/AsyncTaskManager.h"

namespace {

using nimbo::CanvasLayout;

struct RecordingRuntime : nimbo::ViewFrameAdjuster {
    int refits = 0;
    void adjustViewFrame() override { ++refits; }
};

class CanvasLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        nimbo::AsyncTaskManager::create();
        CanvasLayout::reset(&runtime);
    }
    void TearDown() override {
        nimbo::AsyncTaskManager::destroy();
        CanvasLayout::reset(nullptr);
    }
    // What the player does at start: the view's size in points, then its pixel ratio and
    // drawable size without a recompute.
    static void startPlayer(int width, int height, float ratio) {
        CanvasLayout::setViewSize(width, height);
        CanvasLayout::setDevicePixelRatio(ratio);
        CanvasLayout::setDrawableSize(static_cast<int>(width * ratio), static_cast<int>(height * ratio));
    }
    RecordingRuntime runtime;
};

TEST_F(CanvasLayoutTest, MetricsTable) {
    struct Expect {
        float styleWidth, styleHeight, scaleX, scaleY, offsetX, offsetY;
    };
    struct Case {
        const char* name;
        std::function<void()> steps;
        Expect expect;
    } cases[] = {
        {"defaults: 1x1 canvas, no style size", [] { startPlayer(320, 480, 1); CanvasLayout::setStyleLeft(0); },
         {0, 0, 0, 0, 0, 0}},
        {"a canvas size sets an unset style size",
         [] { startPlayer(375, 667, 2); CanvasLayout::setCanvasWidth(750); CanvasLayout::setCanvasHeight(1334); },
         {750, 1334, 2, 2, 0, 0}},
        {"a style box the size of the view maps the canvas onto the drawable",
         [] {
             startPlayer(375, 667, 2);
             CanvasLayout::setCanvasWidth(750);
             CanvasLayout::setCanvasHeight(1334);
             CanvasLayout::setStyleWidth(375);
             CanvasLayout::setStyleHeight(667);
         },
         {375, 667, 1, 1, 0, 0}},
        {"a later canvas size keeps the style size",
         [] { startPlayer(320, 480, 1); CanvasLayout::setCanvasWidth(640); CanvasLayout::setCanvasWidth(800); },
         {640, 0, 320.0f / 800 * 640 / 320, 0, 0, 0}},
        {"a canvas size of 0 gives unit scales",
         [] { startPlayer(320, 480, 2); CanvasLayout::setStyleWidth(320); CanvasLayout::setCanvasHeight(0); },
         {320, 0, 1, 1, 0, 0}},
        {"negative style sizes are stored positive",
         [] { startPlayer(320, 480, 1); CanvasLayout::setStyleWidth(-320); CanvasLayout::setStyleHeight(-240); },
         {320, 240, 320, 240, 0, 0}},
        {"the style position and translation give the offset in drawable pixels",
         [] {
             startPlayer(320, 480, 2);
             CanvasLayout::setStyleTransform(1, 0, 0, 1, 5, 8);
             CanvasLayout::setStyleLeft(10);
             CanvasLayout::setStyleTop(-4);
         },
         {1, 1, 640.0f / 320, 960.0f / 480, 30, 8}},
        {"a scale transform sets the style size from the canvas size",
         [] {
             startPlayer(320, 480, 2);
             CanvasLayout::setCanvasWidth(640);
             CanvasLayout::setCanvasHeight(960);
             CanvasLayout::setStyleTransform(0.5f, 0, 0, 0.5f, 0, 0);
         },
         {320, 480, 1, 1, 0, 0}},
        {"after a scale transform the canvas size drives the style size, truncated",
         [] {
             startPlayer(320, 480, 1);
             CanvasLayout::setStyleWidth(700);
             CanvasLayout::setStyleTransform(0.5f, 0, 0, 0.3333f, 0, 0);
             CanvasLayout::setCanvasWidth(1000);
             CanvasLayout::setCanvasHeight(1000);
         },
         {500, 333, 320.0f / 1000 * 500 / 320, 480.0f / 1000 * 333 / 480, 0, 0}},
        {"the identity takes a transform off: the canvas size no longer drives the style size",
         [] {
             startPlayer(320, 480, 1);
             CanvasLayout::setCanvasWidth(640);
             CanvasLayout::setStyleTransform(0.5f, 0, 0, 0.5f, 0, 0);
             CanvasLayout::setStyleTransform(1, 0, 0, 1, 0, 0);
             CanvasLayout::setStyleWidth(300);
             CanvasLayout::setCanvasWidth(800);
         },
         {300, 0, 320.0f / 800 * 300 / 320, 0, 0, 0}},
        {"a view of size 0 gives unit scales and no offset",
         [] { CanvasLayout::setStyleLeft(10); CanvasLayout::setCanvasWidth(100); },
         {100, 0, 1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        CanvasLayout::reset(&runtime);
        c.steps();
        EXPECT_FLOAT_EQ(CanvasLayout::styleWidth(), c.expect.styleWidth) << c.name;
        EXPECT_FLOAT_EQ(CanvasLayout::styleHeight(), c.expect.styleHeight) << c.name;
        EXPECT_FLOAT_EQ(CanvasLayout::scaleX(), c.expect.scaleX) << c.name;
        EXPECT_FLOAT_EQ(CanvasLayout::scaleY(), c.expect.scaleY) << c.name;
        EXPECT_FLOAT_EQ(CanvasLayout::offsetX(), c.expect.offsetX) << c.name;
        EXPECT_FLOAT_EQ(CanvasLayout::offsetY(), c.expect.offsetY) << c.name;
    }
}

// Canvas rectangles in GL's terms (rows from the canvas's bottom) map to the drawable's
// rows from its bottom: a canvas at the top of the screen has its bottom row far above the
// drawable's.
TEST_F(CanvasLayoutTest, RectanglesMapToTheDrawableCountingRowsFromTheBottom) {
    using Rect = CanvasLayout::DrawableRect;
    auto same = [](const Rect& a, const Rect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    // Before the player sized the view: the identity.
    Rect r = CanvasLayout::mapToDrawable(1, 2, 3, 4);
    EXPECT_TRUE(same(r, {1, 2, 3, 4})) << r.x << "," << r.y << "," << r.width << "," << r.height;
    struct Case {
        const char* name;
        int left, top, canvasWidth, canvasHeight;
        Rect in, out;
    } cases[] = {
        {"a canvas filling the screen", 0, 0, 375, 667, {0, 0, 375, 667}, {0, 0, 750, 1334}},
        // Its bottom row 934 pixels above the drawable's.
        {"a 300 x 200 canvas at the top", 0, 0, 300, 200, {0, 0, 300, 200}, {0, 934, 600, 400}},
        {"the same canvas at left 20, top 100", 20, 100, 300, 200, {0, 0, 300, 200}, {40, 734, 600, 400}},
        {"its rows 20 to 80 from the top", 20, 100, 300, 200, {100, 120, 100, 60}, {240, 974, 200, 120}},
    };
    for (const Case& c : cases) {
        CanvasLayout::reset(&runtime);
        startPlayer(375, 667, 2);
        CanvasLayout::setCanvasWidth(c.canvasWidth);
        CanvasLayout::setCanvasHeight(c.canvasHeight);
        CanvasLayout::setStyleLeft(c.left);
        CanvasLayout::setStyleTop(c.top);
        r = CanvasLayout::mapToDrawable(c.in.x, c.in.y, c.in.width, c.in.height);
        EXPECT_TRUE(same(r, c.out)) << c.name << ": " << r.x << "," << r.y << "," << r.width << ","
                                    << r.height;
    }
}

TEST_F(CanvasLayoutTest, PlayerStartSetsTheDrawableWithoutRecomputing) {
    CanvasLayout::setViewSize(375, 667);
    EXPECT_EQ(CanvasLayout::drawableWidth(), 375);
    float before = CanvasLayout::scaleX();
    CanvasLayout::setDevicePixelRatio(3);
    CanvasLayout::setDrawableSize(1125, 2001);
    EXPECT_EQ(CanvasLayout::drawableHeight(), 2001);
    EXPECT_FLOAT_EQ(CanvasLayout::scaleX(), before);  // the derived values wait for the next setter
    CanvasLayout::setViewSize(375, 667);                // a later view size uses the new ratio
    EXPECT_EQ(CanvasLayout::drawableWidth(), 1125);
    EXPECT_EQ(CanvasLayout::drawableHeight(), 2001);
    EXPECT_FLOAT_EQ(CanvasLayout::devicePixelRatio(), 3);
}

// A style transform that mirrors the canvas (a negative scale) keeps its box's size positive,
// where it gave a negative style size and so a negative viewport (the GL's INVALID_VALUE in
// the game's getError); the canvas is mirrored within its box, and its pixels no longer map
// one to one onto the screen's, even at scale 1.
TEST_F(CanvasLayoutTest, AMirroringTransformKeepsTheBoxPositive) {
    struct Case {
        const char* name;
        float a, d;
        bool mirroredX, mirroredY;
    } cases[] = {
        {"left to right", -1, 1, true, false},
        {"top to bottom", 1, -1, false, true},
        {"both, at half size", -0.5f, -0.5f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasLayout::reset(&runtime);
        startPlayer(320, 480, 2);
        CanvasLayout::setCanvasWidth(320);
        CanvasLayout::setCanvasHeight(480);
        CanvasLayout::setStyleLeft(0);
        CanvasLayout::setStyleTransform(c.a, 0, 0, c.d, 0, 0);
        EXPECT_FLOAT_EQ(CanvasLayout::styleWidth(), 320 * std::fabs(c.a));
        EXPECT_FLOAT_EQ(CanvasLayout::styleHeight(), 480 * std::fabs(c.d));
        EXPECT_EQ(CanvasLayout::mirroredX(), c.mirroredX);
        EXPECT_EQ(CanvasLayout::mirroredY(), c.mirroredY);
        EXPECT_FALSE(CanvasLayout::mapsOneToOne());
        // A later canvas size keeps it so; the canvas maps onto the drawable (twice the view)
        // from its top-left corner at the size of its box.
        CanvasLayout::setCanvasWidth(160);
        CanvasLayout::setCanvasHeight(240);
        EXPECT_FLOAT_EQ(CanvasLayout::styleWidth(), 160 * std::fabs(c.a));
        EXPECT_FLOAT_EQ(CanvasLayout::styleHeight(), 240 * std::fabs(c.d));
        const CanvasLayout::DrawableRect r = CanvasLayout::mapToDrawable(0, 0, 160, 240);
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.y, static_cast<int>(960 - 480 * std::fabs(c.d)));
        EXPECT_EQ(r.width, static_cast<int>(320 * std::fabs(c.a)));
        EXPECT_EQ(r.height, static_cast<int>(480 * std::fabs(c.d)));
    }
    CanvasLayout::setStyleTransform(1, 0, 0, 1, 0, 0);
    EXPECT_FALSE(CanvasLayout::mirroredX());
    EXPECT_FALSE(CanvasLayout::mirroredY());
}

TEST_F(CanvasLayoutTest, RotationAsksForARefitOnTheNextFrameAndChangesNothing) {
    startPlayer(320, 480, 2);
    CanvasLayout::setCanvasWidth(640);
    CanvasLayout::setStyleTransform(0.5f, 0, 0, 0.5f, 4, 0);
    float scaleX = CanvasLayout::scaleX(), offsetX = CanvasLayout::offsetX();
    CanvasLayout::setStyleTransform(0, 1, -1, 0, 100, 100);
    EXPECT_FLOAT_EQ(CanvasLayout::transformA(), 0.5f);
    EXPECT_FLOAT_EQ(CanvasLayout::transformB(), 0);
    EXPECT_FLOAT_EQ(CanvasLayout::transformTx(), 4);
    EXPECT_FLOAT_EQ(CanvasLayout::styleWidth(), 320);
    EXPECT_FLOAT_EQ(CanvasLayout::scaleX(), scaleX);
    EXPECT_FLOAT_EQ(CanvasLayout::offsetX(), offsetX);
    EXPECT_EQ(runtime.refits, 0);
    nimbo::AsyncTaskManager::runMainThreadCallbacks();
    EXPECT_EQ(runtime.refits, 1);
    nimbo::AsyncTaskManager::runMainThreadCallbacks();
    EXPECT_EQ(runtime.refits, 1);
}

TEST_F(CanvasLayoutTest, ScaleFactorsAndReset) {
    CanvasLayout::setCanvasScaleFactor(2, 3, 4);
    EXPECT_FLOAT_EQ(CanvasLayout::canvasScaleX(), 3);
    EXPECT_FLOAT_EQ(CanvasLayout::canvasScaleY(), 4);
    CanvasLayout::setStyleTransform(2, 0, 0, 2, 0, 0);
    EXPECT_TRUE(CanvasLayout::hasStyleTransform());
    RecordingRuntime next;
    CanvasLayout::reset(&next);
    EXPECT_EQ(CanvasLayout::runtime(), &next);
    EXPECT_FALSE(CanvasLayout::hasStyleTransform());
    EXPECT_FLOAT_EQ(CanvasLayout::canvasScaleX(), 1);
    EXPECT_EQ(CanvasLayout::canvasWidth(), 1);
    EXPECT_EQ(CanvasLayout::canvasHeight(), 1);
    EXPECT_FLOAT_EQ(CanvasLayout::transformA(), 1);
    EXPECT_FLOAT_EQ(CanvasLayout::devicePixelRatio(), 1);
}

}  // namespace

namespace {

// Values a script may pass: INT_MIN style sizes and transforms whose products leave the int
// range come out at the range's ends (the sanitizer build shows there is no undefined
// conversion on the way), and the mapping to drawable pixels stays in range too.
TEST_F(CanvasLayoutTest, ExtremeInputIsClampedIntoTheIntRange) {
    startPlayer(100, 100, 2);
    CanvasLayout::setStyleWidth(INT_MIN);
    EXPECT_EQ(CanvasLayout::styleWidth(), static_cast<float>(INT_MAX));
    CanvasLayout::setStyleHeight(INT_MIN + 1);
    EXPECT_EQ(CanvasLayout::styleHeight(), static_cast<float>(INT_MAX));

    CanvasLayout::setCanvasWidth(1000);
    CanvasLayout::setStyleTransform(1e30f, 0, 0, -1e30f, 3e38f, -3e38f);
    EXPECT_EQ(CanvasLayout::styleWidth(), static_cast<float>(INT_MAX));
    EXPECT_EQ(CanvasLayout::styleHeight(), static_cast<float>(INT_MAX));
    CanvasLayout::setCanvasHeight(INT_MAX);
    CanvasLayout::DrawableRect r = CanvasLayout::mapToDrawable(INT_MAX, INT_MIN, INT_MAX, INT_MIN);
    EXPECT_TRUE(r.x == INT_MAX || r.x == INT_MIN || r.x == 0);
    EXPECT_EQ(CanvasLayout::toInt(std::nanf("")), 0);
    EXPECT_EQ(CanvasLayout::toInt(-1e20f), INT_MIN);
    EXPECT_EQ(CanvasLayout::toInt(-2.7f), -2);

    CanvasLayout::setViewSize(INT_MAX, INT_MAX);
    EXPECT_EQ(CanvasLayout::drawableWidth(), INT_MAX);
}

}  // namespace
