#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "TestFonts.h"
#include "platform/text/GlyphRasterizer.h"

using namespace text;

namespace {

Font font(const char* family, float size, FontWeight weight = FontWeight::Regular, bool italic = false) {
    return testsupport::fixedFonts().font({family, size, weight, italic});
}

long totalInk(const AlphaBitmap& bitmap, int x0, int y0, int x1, int y1) {
    long sum = 0;
    for (int y = std::max(0, y0); y < std::min(bitmap.height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(bitmap.width, x1); ++x) sum += bitmap.at(x, y);
    }
    return sum;
}

long totalInk(const AlphaBitmap& bitmap) { return totalInk(bitmap, 0, 0, bitmap.width, bitmap.height); }

// The ink-weighted mean column of rows [y0, y1).
double inkCentre(const AlphaBitmap& bitmap, int y0, int y1) {
    double sum = 0, weighted = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            sum += bitmap.at(x, y);
            weighted += static_cast<double>(x) * bitmap.at(x, y);
        }
    }
    return sum > 0 ? weighted / sum : -1;
}

// DejaVu Sans "H" at 40 pixels: stems at about 0.10-0.19 and 0.56-0.65 em, the bar at about
// 0.38-0.42 em above the baseline, cap height 0.73 em.
TEST(GlyphRasterizerTest, AnHHasInkOnItsStemsAndBarAndNoneElsewhere) {
    const ShapedRun run = shapeText(font("Arial", 40), "H");
    const AlphaBitmap h = rasterizeRun(run, {});
    ASSERT_EQ(h.width, static_cast<int>(std::ceil(run.width)));
    ASSERT_EQ(h.height, static_cast<int>(std::ceil(run.ascent + run.descent)));
    const int baseline = static_cast<int>(std::lround(run.ascent));
    const auto above = [&](double em) { return baseline - static_cast<int>(std::lround(em * 40)); };
    const auto across = [&](double em) { return static_cast<int>(std::lround(em * 40)); };

    EXPECT_EQ(h.at(across(0.145), above(0.2)), 255);   // left stem
    EXPECT_EQ(h.at(across(0.61), above(0.6)), 255);    // right stem
    EXPECT_EQ(h.at(across(0.375), above(0.4)), 255);   // bar
    EXPECT_EQ(h.at(across(0.375), above(0.6)), 0);     // between the stems, above the bar
    EXPECT_EQ(h.at(across(0.375), above(0.15)), 0);    // and below it
    EXPECT_EQ(totalInk(h, 0, 0, h.width, above(0.75)), 0);          // above the cap height
    EXPECT_EQ(totalInk(h, 0, baseline + 1, h.width, h.height), 0);  // below the baseline
    EXPECT_EQ(totalInk(h, 0, 0, across(0.07), h.height), 0);        // left of the left stem
    EXPECT_EQ(totalInk(h, across(0.68), 0, h.width, h.height), 0);  // right of the right stem
}

// Light hinting fits an "H"'s top to a whole pixel row and leaves its stems where they were:
// its left stem's top row is inked as fully as the stem's middle, which unhinted it is not at
// sizes whose cap height ends inside a row, and the ink's centre across stays put.
TEST(GlyphRasterizerTest, LightHintingFitsRowsAndKeepsColumns) {
    RasterOptions hinted;
    hinted.lightHinting = true;
    // The top and the middle value of the inkiest column of the left half.
    const auto stem = [](const AlphaBitmap& b) {
        int column = 0;
        long most = -1;
        for (int x = 0; x < b.width / 2; ++x)
            if (long ink = totalInk(b, x, 0, x + 1, b.height); ink > most) most = ink, column = x;
        int top = 0;
        while (top < b.height && b.at(column, top) == 0) ++top;
        int bottom = top;
        while (bottom < b.height && b.at(column, bottom) != 0) ++bottom;
        return std::pair<int, int>{b.at(column, top), b.at(column, (top + bottom) / 2)};
    };
    for (float size : {13.0f, 17.0f, 23.0f}) {
        const ShapedRun run = shapeText(font("Arial", size), "H");
        const AlphaBitmap plain = rasterizeRun(run, {}), fitted = rasterizeRun(run, hinted);
        ASSERT_EQ(fitted.width, plain.width);
        ASSERT_EQ(fitted.height, plain.height);
        const auto [plainTop, plainMiddle] = stem(plain);
        const auto [fittedTop, fittedMiddle] = stem(fitted);
        EXPECT_LT(plainTop, plainMiddle - 40) << size;
        EXPECT_EQ(fittedTop, fittedMiddle) << size;
        EXPECT_NEAR(inkCentre(fitted, 0, fitted.height), inkCentre(plain, 0, plain.height), 0.3) << size;
    }
}

TEST(GlyphRasterizerTest, ScaleRastersAtTheScaledSize) {
    const AlphaBitmap scaled = rasterizeRun(shapeText(font("Arial", 20), "Hi中"), {2.0f});
    const AlphaBitmap large = rasterizeRun(shapeText(font("Arial", 40), "Hi中"), {1.0f});
    ASSERT_EQ(scaled.width, large.width);
    ASSERT_EQ(scaled.height, large.height);
    EXPECT_EQ(scaled.pixels, large.pixels);
}

TEST(GlyphRasterizerTest, StrokeDrawsTheOutlineAndPadsTheBox) {
    const ShapedRun run = shapeText(font("Arial", 80), "H");
    const AlphaBitmap fill = rasterizeRun(run, {1, false, 4});
    const AlphaBitmap stroke = rasterizeRun(run, {1, true, 4});
    ASSERT_EQ(fill.width, static_cast<int>(std::ceil(run.width + 4)));
    ASSERT_EQ(fill.height, static_cast<int>(std::ceil(run.ascent + run.descent + 4)));
    ASSERT_EQ(stroke.width, fill.width);
    // The stem's middle is inside the fill but between the two stroked edges.
    const int stemMiddle = static_cast<int>(std::lround(2 + 0.145 * 80));
    const int row = static_cast<int>(std::lround(2 + run.ascent - 0.2 * 80));
    EXPECT_EQ(fill.at(stemMiddle, row), 255);
    EXPECT_EQ(stroke.at(stemMiddle, row), 0);
    // The stroke reaches past the fill's left edge.
    int fillLeft = 0, strokeLeft = 0;
    while (fill.at(fillLeft, row) == 0) ++fillLeft;
    while (stroke.at(strokeLeft, row) == 0) ++strokeLeft;
    EXPECT_LT(strokeLeft, fillLeft);
    // Stroking without a width draws nothing.
    EXPECT_EQ(totalInk(rasterizeRun(run, {1, true, 0})), 0);
}

// A long line of small text is drawn however wide; a box of more than 4096 x 4096 pixels
// (a font thousands of pixels high) is not, rather than filling a gigabyte.
TEST(GlyphRasterizerTest, TheBoxIsBoundedByAreaNotByOneSide) {
    const AlphaBitmap line = rasterizeRun(shapeText(font("Arial", 20), std::string(600, 'H')), {});
    EXPECT_GT(line.width, 4096);
    EXPECT_GT(totalInk(line), 0);
    const ShapedRun huge = shapeText(font("Arial", 3000), "HHH");
    ASSERT_GT(static_cast<double>(huge.width) * (huge.ascent + huge.descent), 4096.0 * 4096.0);
    EXPECT_TRUE(rasterizeRun(huge, {}).empty());
    EXPECT_FALSE(rasterizeRun(shapeText(font("Arial", 3000), "H"), {0.5f}).empty());
}

TEST(GlyphRasterizerTest, BoldAndItalicAreSynthesisedForAFaceWithout) {
    const AlphaBitmap regular = rasterizeRun(shapeText(font("PingFang SC", 40), "中"), {});
    const AlphaBitmap bold = rasterizeRun(shapeText(font("PingFang SC", 40, FontWeight::Bold), "中"), {});
    const AlphaBitmap italic = rasterizeRun(shapeText(font("PingFang SC", 40, FontWeight::Regular, true), "中"), {});
    EXPECT_GT(totalInk(bold), totalInk(regular) * 11 / 10);
    ASSERT_EQ(italic.height, regular.height);
    // Slanted: the top of the glyph moves right against its bottom.
    const int q = regular.height / 4;
    const double regularLean = inkCentre(regular, q, 2 * q) - inkCentre(regular, 2 * q, 3 * q);
    const double italicLean = inkCentre(italic, q, 2 * q) - inkCentre(italic, 2 * q, 3 * q);
    EXPECT_GT(italicLean - regularLean, 1.5);
}

TEST(GlyphRasterizerTest, DrawingClipsToTheBitmapAndCompositesCoverage) {
    const ShapedRun run = shapeText(font("Arial", 40), "HHHH");
    AlphaBitmap target(30, 30);
    drawRun(target, run, -25, 35, {});
    EXPECT_GT(totalInk(target), 0);
    AlphaBitmap twice(30, 30);
    drawRun(twice, run, -25, 35, {});
    drawRun(twice, run, -25, 35, {});
    EXPECT_GE(totalInk(twice), totalInk(target));
    for (size_t i = 0; i < target.pixels.size(); ++i) ASSERT_GE(twice.pixels[i], target.pixels[i]);

    AlphaBitmap untouched(30, 30);
    drawRun(untouched, run, 1000, 1000, {});
    drawRun(untouched, run, 5, 20, {0});
    EXPECT_EQ(totalInk(untouched), 0);
}

TEST(GlyphRasterizerTest, NothingToDrawGivesAnEmptyBitmap) {
    EXPECT_TRUE(rasterizeRun(shapeText(font("Arial", 40), ""), {}).empty());
    EXPECT_TRUE(rasterizeRun(shapeText(font("Arial", 0), "H"), {}).empty());
    EXPECT_TRUE(rasterizeRun(shapeText(font("Arial", 40), "H"), {0}).empty());
    // A box beyond the size limit is refused rather than allocated.
    EXPECT_TRUE(rasterizeRun(shapeText(font("Arial", 1e6f), "HHHH"), {}).empty());
    // White space has a box but no ink.
    const AlphaBitmap space = rasterizeRun(shapeText(font("Arial", 40), " "), {});
    EXPECT_FALSE(space.empty());
    EXPECT_EQ(totalInk(space), 0);
}

TEST(GlyphRasterizerTest, WorkerThreadsRasteriseTheSameAsTheMainThread) {
    const ShapedRun run = shapeText(font("Arial", 23, FontWeight::Bold), "Threads 线程 draw");
    const AlphaBitmap expected = rasterizeRun(run, {1.5f, true, 1});
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                // Alternating sizes make the glyph caches fill while others read them.
                rasterizeRun(shapeText(font("Arial", 23.0f + static_cast<float>(round % 5), FontWeight::Bold),
                                       "Threads 线程 draw"),
                             {1.5f, true, 1});
                if (rasterizeRun(run, {1.5f, true, 1}).pixels != expected.pixels) ++mismatches[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
