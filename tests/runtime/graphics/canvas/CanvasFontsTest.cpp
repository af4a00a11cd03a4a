// Canvas text: the family mapping and text codes, measuring against the shaper, fitting
// by whole characters, fonts per text scale, custom fonts from packages, and text pixels.
#include <algorithm>
#include <filesystem>

#include "CanvasFixture.h"
#include "platform/text/TextShaper.h"
#include "runtime/graphics/gl/RecordingGL.h"
#include "runtime/graphics/path/PathRenderer.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/FileUtils.h"
#include "runtime/services/files/resources/ZipFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using namespace nimbo;
using canvastest::kSize;

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class CanvasFontsTest : public canvastest::CanvasTest {};

TEST(CanvasFontNames, FamilyMappingTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"宋体", "Songti SC"},
        {"SimSun", "Songti SC"},
        {"SIMSUN", "Songti SC"},
        {"\\5B8B\\4F53", "Songti SC"},
        {"黑体", "PingFang SC"},
        {"微软雅黑", "PingFang SC"},
        {"MS MingLiU", "Songti TC"},
        {"微軟新細明體", "Songti TC"},
        {"微軟正黑體", "PingFang TC"},
        {"Microsoft JhengHei", "PingFang TC"},
        {"Microsoft YaHei", "Microsoft YaHei"},
        {"simsun ", "simsun "},
        {"Arial", "Liberation Sans"},
        {"HELVETICA", "Liberation Sans"},
        {"sans-serif", "Liberation Sans"},
        {"serif", "Liberation Serif"},
        {"Times New Roman", "Liberation Serif"},
        {"monospace", "Liberation Mono"},
        {"Courier New", "Liberation Mono"},
        {"Verdana", "Verdana"},
    };
    for (const auto& [requested, used] : cases) EXPECT_EQ(CanvasFonts::mapFamily(requested), used) << requested;
}

// A font-family list draws with its first family that has a face, as in a browser.
TEST(CanvasFontNames, AListDrawsWithItsFirstFamilyThatHasAFace) {
    const std::pair<const char*, const char*> cases[] = {
        {"sans-serif", "Liberation Sans"},
        {"Arial, sans-serif", "Liberation Sans"},
        {"'No Such Font', serif", "Liberation Serif"},
        {" \"No Such Font\" ,monospace ", "Liberation Mono"},
        {"DejaVu Sans, serif", "DejaVu Sans"},
        {"微软雅黑, sans-serif", "PingFang SC"},
        {"No Such Font", "No Such Font"},  // none has a face: the system font draws it
        {"No Such Font, Other Font", "No Such Font"},
        {",, serif", "Liberation Serif"},
        {"", ""},
        // Names past the sixteenth are not looked at; a path is a font file only on its own.
        {"a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, serif", "a"},
        {"a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, serif", "Liberation Serif"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf, serif", "Liberation Serif"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    };
    for (const auto& [list, chosen] : cases) EXPECT_EQ(CanvasFonts::shared().chooseFamily(list), chosen) << list;
}

TEST(CanvasFontNames, BaselineAndAlignCodes) {
    const std::pair<const char*, int> baselines[] = {{"alphabetic", 0}, {"top", 1},    {"hanging", 2},
                                                     {"middle", 3},     {"ideographic", 4}, {"bottom", 5},
                                                     {"Top", 3},        {"", 3}};
    for (const auto& [name, code] : baselines) EXPECT_EQ(textBaselineCode(name), code) << name;
    const std::pair<const char*, int> aligns[] = {{"left", 0},  {"center", 1}, {"right", 2},
                                                  {"start", 0}, {"end", 2},    {"Right", 0}};
    for (const auto& [name, code] : aligns) EXPECT_EQ(textAlignCode(name), code) << name;
}

TEST_F(CanvasFontsTest, MeasuringFollowsTheShapedAdvancesAndSizeZeroMeasuresNothing) {
    CanvasRenderingContext2D* canvas = make(false);
    canvas->nativeSetFontPath("Arial");
    canvas->nativeSetFontInfo(20, false, false);
    text::Font arial = text::FontRegistry::shared().font({"Liberation Sans", 20, text::FontWeight::Regular, false});
    EXPECT_FLOAT_EQ(canvas->nativeGetTextWidth("Hello, 世界"), text::textAdvance(arial, "Hello, 世界"));
    EXPECT_GT(canvas->nativeGetTextWidth("Hello"), 20.0f);
    canvas->nativeSetFontInfo(20, true, false);
    EXPECT_GT(canvas->nativeGetTextWidth("Hello"), text::textAdvance(arial, "Hello"));
    EXPECT_EQ(canvas->nativeGetTextWidth("bad \xff utf-8"), 0.0f);

    canvas->nativeSetFontInfo(0, false, false);
    EXPECT_EQ(canvas->nativeGetTextWidth("Hello"), 0.0f);
    canvas->fillText("Hello", 10, 10);
    EXPECT_FALSE(canvas->frameOpen());  // nothing queued
    EXPECT_EQ(canvas->fitTextLength("Hello", 1), -1);
}

TEST_F(CanvasFontsTest, FittingKeepsWholeCharacters) {
    CanvasRenderingContext2D* canvas = make(false);
    canvas->nativeSetFontInfo(16, false, false);
    struct Case {
        std::string unit;  // one user-perceived character
    };
    const Case cases[] = {{"a"}, {"e\xcc\x81"}, {"\xf0\x9f\x98\x80"}, {"\xe4\xb8\x96"}, {"n\xcc\x83\xcc\x81"}};
    for (const Case& c : cases) {
        std::string text;
        for (int i = 0; i < 6; ++i) text += c.unit;
        std::string two = c.unit + c.unit;
        float w2 = canvas->nativeGetTextWidth(two);
        float w3 = canvas->nativeGetTextWidth(two + c.unit);
        ASSERT_GT(w3, w2);
        // Room for two characters and a bit of the third: the prefix of two whole characters.
        EXPECT_EQ(canvas->fitTextLength(text, (w2 + w3) / 2), static_cast<int>(two.size())) << c.unit;
        EXPECT_EQ(canvas->fitTextLength(text, canvas->nativeGetTextWidth(text)), -1) << c.unit;
        EXPECT_EQ(canvas->fitTextLength(text, 0.5f), 0) << c.unit;
    }
    EXPECT_EQ(canvas->fitTextLength("W", 1), 0);
}

TEST_F(CanvasFontsTest, TextIsRasterisedAtTheTextScaleAndDrawnAtCanvasSize) {
    CanvasRenderingContext2D* canvas = make(true);
    CanvasFonts& fonts = CanvasFonts::shared();
    canvas->nativeSetFontInfo(10, false, false);
    canvas->scale(2, 2);
    canvas->fillText("x", 0, 10);
    canvas->strokeText("x", 0, 10);
    std::size_t count = fonts.cachedFontCount();
    // The commands' fonts: the size and a stroke's width scaled by 2; a fill has no stroke
    // width (the line width does not move or pad filled text).
    FontKey key;
    key.size = 20;
    fonts.font(key);
    key.strokeWidth = 2;
    fonts.font(key);
    EXPECT_EQ(fonts.cachedFontCount(), count);

    canvas->setTransform(0.5f, 0, 0, 0.5f, 0, 0);
    canvas->strokeText("x", 0, 10);
    count = fonts.cachedFontCount();
    key.size = 10;
    key.strokeWidth = 1;
    fonts.font(key);
    EXPECT_EQ(fonts.cachedFontCount(), count);  // the scale never falls below 1

    // A bitmap at twice the size is twice as large; a font with a stroke width pads it.
    auto small = fonts.font({10, 0, "", false, false});
    auto large = fonts.font({20, 0, "", false, false});
    auto padded = fonts.font({20, 4, "", false, false});
    int w10 = fonts.rasterize(*small, "HHHH", 0, false).width;
    int w20 = fonts.rasterize(*large, "HHHH", 0, false).width;
    int w20p = fonts.rasterize(*padded, "HHHH", 0, false).width;
    EXPECT_NEAR(w20, 2 * w10, 2);
    EXPECT_NEAR(w20p, w20 + 4, 1);
}

// A size animated frame by frame asks for a new font each frame: the cache keeps a bounded
// number of them, and a text queued with a font the cache forgot still draws.
TEST_F(CanvasFontsTest, TheFontCacheStaysBoundedOverAnimatedSizes) {
    CanvasFonts& fonts = CanvasFonts::shared();
    CanvasRenderingContext2D* canvas = make(false, 32, 32);
    canvas->nativeSetFillStyle(canvastest::kBlack);
    canvas->nativeSetFontInfo(30, false, false);
    canvas->fillText("H", 4, 28);
    for (int i = 0; i < 3000; ++i) {
        canvas->nativeSetFontInfo(10 + i / 100.0f, false, false);
        canvas->nativeGetTextWidth("abc");
    }
    EXPECT_LE(fonts.cachedFontCount(), CanvasFonts::kMaxCachedFonts);
    std::uint8_t p[4];
    canvas->nativeGetImageData(8, 20, 1, 1, p);
    EXPECT_EQ(p[3], 255);
}

// Text no texture could hold is not drawn, and is refused before its glyphs are rasterised
// at that size; what follows draws as before.
TEST_F(CanvasFontsTest, TextLargerThanATextureIsRefusedBeforeItIsRasterised) {
    make(true);
    CanvasFonts& fonts = CanvasFonts::shared();
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    ASSERT_GT(side, 0);
    const float huge = static_cast<float>(side) * 4;
    EXPECT_EQ(fonts.rasterize(*fonts.font({huge, 0, "", false, false}), "W", 0, false).width, 0);
    EXPECT_EQ(fonts.rasterize(*fonts.font({16, huge, "", false, false}), "W", 0, true).width, 0);
    const std::string longLine(static_cast<std::size_t>(side), 'W');  // far wider than a texture at 16 px
    EXPECT_EQ(fonts.rasterize(*fonts.font({16, 0, "", false, false}), longLine, 0, false).width, 0);
    EXPECT_GT(fonts.rasterize(*fonts.font({16, 0, "", false, false}), "W", 0, false).width, 0);
}

// A line wider than a texture draws the part of it that shows, as the web draws it: its
// start, its end when right-aligned there, its middle when moved far left, and under a
// turn; from its window in the atlas frame after frame.
TEST_F(CanvasFontsTest, ALineWiderThanATextureDrawsThePartThatShows) {
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    ASSERT_GT(side, 0);
    std::string line;
    const int blocks = side / 8;  // two textures wide at 16 px
    for (int i = 0; i < blocks; ++i) line += "\xe2\x96\x88";
    struct Case {
        const char* name;
        const char* align;
        float x, turn;
        int firstInked, lastInked;  // columns along row 32, -1: any
    } cases[] = {
        {"start", "left", 4, 0, 4, kSize - 1},
        {"end", "right", 60, 0, 0, 59},
        {"middle", "left", -static_cast<float>(side), 0, 0, kSize - 1},
        {"turned", "left", 4, 0.001f, 4, kSize - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int frame = 0; frame < 2; ++frame) {
            CanvasRenderingContext2D* canvas = make(true);
            canvas->nativeSetFontInfo(16, false, false);
            canvas->nativeSetFillStyle(0xff0000ffu);
            canvas->nativeSetTextAlign(c.align);
            canvas->nativeSetTextBaseline("middle");
            canvas->rotate(c.turn);
            canvas->fillText(line, c.x, 32);
            main->endFrame();
            int first = -1, last = -1;
            for (int x = 0; x < kSize; ++x) {
                if ((screenPixel(x, 32) >> 24) < 128) continue;
                if (first < 0) first = x;
                last = x;
            }
            EXPECT_NEAR(first, c.firstInked, 1) << "frame " << frame;
            EXPECT_NEAR(last, c.lastInked, 1) << "frame " << frame;
        }
    }
    EXPECT_LE(CanvasFonts::shared().atlasLineCount(), 4u);
}

TEST_F(CanvasFontsTest, FilledTextReachesTheScreenWithItsColourAlignmentAndBaseline) {
    CanvasRenderingContext2D* canvas = make(true);
    canvas->nativeSetFontInfo(24, false, false);
    canvas->nativeSetFillStyle(0xff0000ffu);
    canvas->nativeSetTextAlign("right");
    canvas->nativeSetTextBaseline("bottom");
    canvas->fillText("\xe2\x96\x88\xe2\x96\x88", 60, 60);  // two full blocks, ending at x 60 and y 60
    canvas->nativeSetTextAlign("left");
    canvas->nativeSetTextBaseline("top");
    canvas->scale(2, 2);
    canvas->fillText("\xe2\x96\x88", 0, 0);  // one block of 48 device units from the top left
    main->endFrame();

    auto isRed = [](std::uint32_t p) { return (p >> 24) > 200 && ((p >> 8) & 0xff) < 40 && (p & 0xff) > 200; };
    EXPECT_TRUE(isRed(screenPixel(50, 52))) << std::hex << screenPixel(50, 52);
    EXPECT_EQ(screenPixel(62, 52), 0u);
    EXPECT_TRUE(isRed(screenPixel(5, 5))) << std::hex << screenPixel(5, 5);
    EXPECT_TRUE(isRed(screenPixel(20, 30))) << std::hex << screenPixel(20, 30);
}

// The inked box of what the screen shows (alpha above half), in canvas pixels.
struct InkBox {
    int left = kSize, top = kSize, right = -1, bottom = -1;
};

class CanvasTextPlacementTest : public CanvasFontsTest {
protected:
    // One full block of 20 px drawn by `draw` at (24, 32) on a fresh display frame.
    template <typename Draw>
    InkBox inkOf(Draw draw) {
        CanvasRenderingContext2D* canvas = make(true);
        canvas->nativeSetFontInfo(20, false, false);
        draw(*canvas);
        main->endFrame();
        InkBox box;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if ((screenPixel(x, y) & 0xFF) > 127) {
                    box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
                }
        return box;
    }
    static constexpr const char* kBlock = "\xe2\x96\x88";
};

// Alignments move the text by its advance, as the HTML canvas places it; "end" is the right
// edge of left-to-right text.
TEST_F(CanvasTextPlacementTest, TextSitsAtItsAlignment) {
    InkBox reference = inkOf([](CanvasRenderingContext2D& c) { c.fillText(kBlock, 24, 32); });
    ASSERT_GT(reference.right, reference.left);
    float advance = 0;
    inkOf([&](CanvasRenderingContext2D& c) { advance = c.nativeGetTextWidth(kBlock); });
    struct Case {
        const char* align;
        float dx;
    } cases[] = {{"right", -advance}, {"end", -advance}, {"center", -advance / 2}, {"start", 0}};
    for (const Case& c : cases) {
        InkBox box = inkOf([&](CanvasRenderingContext2D& canvas) {
            canvas.nativeSetTextAlign(c.align);
            canvas.fillText(kBlock, 24, 32);
        });
        EXPECT_NEAR(box.left, reference.left + c.dx, 1) << c.align;
        EXPECT_EQ(box.top, reference.top) << c.align;
    }
}

// The baselines sit where a browser puts them: "top", "middle" and "bottom" on the font's em
// box (its typographic ascender and descender scaled to the font size), "hanging" at 80% of
// its ascent and "ideographic" at its descent, both in whole pixels. The rows an "H" drawn at
// y 100 inks in each, as Chromium inked them with these faces.
TEST_F(CanvasFontsTest, BaselinesInkTheRowsABrowserInks) {
    const std::string faces = "/usr/share/fonts/truetype/liberation/";
    const char* baselines[] = {"top", "hanging", "middle", "alphabetic", "ideographic", "bottom"};
    struct Case {
        const char* file;
        float size;
        int rows[6][2];  // first and last inked row, in the order of `baselines`
    } cases[] = {
        {"LiberationSans-Regular.ttf", 40, {{103, 130}, {101, 128}, {83, 110}, {72, 99}, {64, 91}, {63, 90}}},
        {"LiberationSans-Regular.ttf", 20, {{102, 115}, {100, 113}, {92, 105}, {86, 99}, {82, 95}, {82, 95}}},
        {"LiberationSans-Bold.ttf", 24, {{102, 118}, {101, 117}, {90, 106}, {83, 99}, {78, 94}, {78, 94}}},
        {"LiberationSerif-Regular.ttf", 64, {{107, 148}, {104, 145}, {75, 116}, {58, 99}, {44, 85}, {43, 84}}},
    };
    constexpr int kSide = 160;
    std::vector<std::uint8_t> pixels(kSide * kSide * 4);
    for (const Case& c : cases) {
        for (int b = 0; b < 6; ++b) {
            CanvasRenderingContext2D* canvas = make(false, kSide, kSide);
            canvas->nativeSetFontPath(faces + c.file);
            canvas->nativeSetFontInfo(c.size, false, false);
            canvas->nativeSetTextBaseline(baselines[b]);
            canvas->fillText("H", 20, 100);
            canvas->nativeGetImageData(0, 0, kSide, kSide, pixels.data());
            int first = -1, last = -1;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    if (pixels[(static_cast<std::size_t>(y) * kSide + x) * 4 + 3] > 127) {
                        if (first < 0) first = y;
                        last = y;
                    }
            EXPECT_EQ(first, c.rows[b][0]) << c.file << " " << c.size << " " << baselines[b];
            EXPECT_EQ(last, c.rows[b][1]) << c.file << " " << c.size << " " << baselines[b];
            canvases.clear();
        }
    }
}

// The line width pads only stroked text, centred on the glyphs' outlines: filled text stays
// where it is, whatever the line width.
TEST_F(CanvasTextPlacementTest, TheLineWidthMovesNoText) {
    InkBox thin = inkOf([](CanvasRenderingContext2D& c) { c.fillText(kBlock, 24, 32); });
    InkBox wide = inkOf([](CanvasRenderingContext2D& c) {
        c.nativeSetLineWidth(12);
        c.fillText(kBlock, 24, 32);
    });
    EXPECT_EQ(wide.left, thin.left);
    EXPECT_EQ(wide.top, thin.top);
    EXPECT_EQ(wide.right, thin.right);
    EXPECT_EQ(wide.bottom, thin.bottom);
    InkBox stroked = inkOf([](CanvasRenderingContext2D& c) {
        c.nativeSetLineWidth(6);
        c.strokeText(kBlock, 24, 32);
    });
    EXPECT_NEAR(stroked.left, thin.left - 3, 1);
    EXPECT_NEAR(stroked.right, thin.right + 3, 1);
    EXPECT_NEAR(stroked.top, thin.top - 3, 1);
    EXPECT_NEAR(stroked.bottom, thin.bottom + 3, 1);
}

// Upright text lands on the canvas's pixels as its bitmap was rasterised, unfiltered: the
// baseline on the nearest whole row, the start at the nearest quarter of a pixel (drawn into
// the bitmap), also for a stroke of odd width and for scaled text.
TEST_F(CanvasTextPlacementTest, UprightTextLandsOnWholePixelsAsRasterised) {
    struct Case {
        float x, y;       // where fillText or strokeText draws "Hx"
        float scale;      // the canvas's scale
        float lineWidth;  // > 0: stroked
        int quarter;      // the quarter pixel the bitmap starts its text at
        int left, baseline;  // the whole pixel the pen starts on and the baseline's row, on the screen
    } cases[] = {
        {24, 32, 1, 0, 0, 24, 32},        {24.1f, 32.3f, 1, 0, 0, 24, 32}, {24.25f, 31.6f, 1, 0, 1, 24, 32},
        {23.9f, 32.49f, 1, 0, 0, 24, 32}, {24.6f, 32, 1, 0, 2, 24, 32},    {24, 32, 1, 3, 0, 24, 32},
        {5.5f, 26, 1.5f, 0, 1, 8, 39},
    };
    CanvasFonts& fonts = CanvasFonts::shared();
    for (const Case& c : cases) {
        CanvasRenderingContext2D* canvas = make(true);
        canvas->nativeSetFontInfo(20, false, false);
        canvas->scale(c.scale, c.scale);
        if (c.lineWidth > 0) {
            canvas->nativeSetLineWidth(c.lineWidth);
            canvas->strokeText("Hx", c.x, c.y);
        } else {
            canvas->fillText("Hx", c.x, c.y);
        }
        main->endFrame();
        auto font = fonts.font({20 * c.scale, c.lineWidth * c.scale, "", false, false});
        const TextBitmap& bitmap = fonts.rasterize(*font, "Hx", 0, c.lineWidth > 0, c.quarter);
        ASSERT_GT(bitmap.width, 0);
        const int left = c.left - static_cast<int>(bitmap.penX), top = c.baseline - bitmap.baseline;
        int wrong = 0, ink = 0;
        for (int y = 0; y < bitmap.height; ++y)
            for (int x = 0; x < bitmap.width; ++x) {
                const int expected = bitmap.pixels[(static_cast<std::size_t>(y) * bitmap.width + x) * 4 + 3];
                ink += expected > 0;
                if (left + x < 0 || left + x >= kSize || top + y < 0 || top + y >= kSize) {
                    wrong += expected > 0;
                    continue;
                }
                const int shown = static_cast<int>(screenPixel(left + x, top + y) & 0xFF);
                wrong += std::abs(shown - expected) > 1;
            }
        EXPECT_GT(ink, 20) << c.x << "," << c.y;
        EXPECT_EQ(wrong, 0) << c.x << "," << c.y << " scale " << c.scale << " line width " << c.lineWidth;
    }
}

// Light text is drawn with heavier edges than dark text, as browsers draw it: white text's
// partly covered pixels are more opaque than black text's, its full and empty ones the same.
TEST_F(CanvasFontsTest, LightTextHasHeavierEdges) {
    CanvasFonts& fonts = CanvasFonts::shared();
    auto font = fonts.font({15, 0, "", false, false});
    const TextBitmap& black = fonts.rasterize(*font, "Score 12345", 0x000000, false);
    const std::vector<std::uint8_t> blackPixels(black.pixels.begin(),
                                                black.pixels.begin() + static_cast<long>(black.width) * black.height * 4);
    const TextBitmap& white = fonts.rasterize(*font, "Score 12345", 0xffffff, false);
    ASSERT_EQ(blackPixels.size(), static_cast<std::size_t>(white.width) * white.height * 4);
    int heavier = 0;
    for (std::size_t i = 3; i < blackPixels.size(); i += 4) {
        const int dark = blackPixels[i], light = white.pixels[i];
        if (dark == 0 || dark == 255) EXPECT_EQ(light, dark) << i;
        else EXPECT_GE(light, dark) << i;
        heavier += light > dark;
        EXPECT_EQ(white.pixels[i - 1], white.pixels[i]);  // premultiplied white
    }
    EXPECT_GT(heavier, 20);
}

// Text takes its alpha from its own colour and the global alpha: a translucent fill colour
// does not fade stroked text.
TEST_F(CanvasTextPlacementTest, TextAlphaComesFromItsColourAndTheGlobalAlpha) {
    struct Case {
        std::uint32_t fill, stroke;
        float globalAlpha;
        bool stroked;
        unsigned alpha;
    } cases[] = {
        {0xff000080u, 0x0000ffffu, 1, false, 128},
        {0xff0000ffu, 0x0000ffffu, 0.5f, false, 128},
        {0xff000033u, 0x0000ffffu, 1, true, 255},
    };
    for (const Case& c : cases) {
        CanvasRenderingContext2D* canvas = make(true);
        canvas->nativeSetFontInfo(20, false, false);
        canvas->nativeSetFillStyle(c.fill);
        canvas->nativeSetStrokeStyle(c.stroke);
        canvas->nativeSetGlobalAlpha(c.globalAlpha);
        canvas->nativeSetLineWidth(8);
        canvas->nativeSetTextBaseline("middle");
        if (c.stroked) canvas->strokeText(kBlock, 24, 32);
        else canvas->fillText(kBlock, 24, 32);
        main->endFrame();
        unsigned most = 0;
        for (int x = 20; x < 44; ++x) most = std::max(most, screenPixel(x, 32) & 0xFFu);
        EXPECT_NEAR(most, c.alpha, 3) << std::hex << c.fill << " " << c.globalAlpha;
    }
}

TEST_F(CanvasFontsTest, EveryTextOfAFrameKeepsItsOwnPicture) {
    // Many texts in two colours: each still shows its own colour at its own place.
    CanvasRenderingContext2D* canvas = make(true);
    canvas->nativeSetFontInfo(8, false, false);
    canvas->nativeSetTextBaseline("top");
    const int count = 20;
    for (int i = 0; i < count; ++i) {
        canvas->nativeSetFillStyle(i % 2 ? 0x0000ffffu : 0xff0000ffu);
        canvas->fillText("\xe2\x96\x88", static_cast<float>(i % 6) * 10, static_cast<float>(i / 6) * 12);
    }
    main->endFrame();
    for (int i = 0; i < count; ++i) {
        std::uint32_t p = screenPixel(i % 6 * 10 + 3, i / 6 * 12 + 5);
        std::uint32_t channel = i % 2 ? (p >> 8) & 0xff : p >> 24;
        EXPECT_GT(channel, 200u) << "text " << i << std::hex << " " << p;
    }
    CanvasFonts::shared().releaseAll();
    EXPECT_EQ(CanvasFonts::shared().atlasPageCount(), 0u);
}

// A line is rasterised and uploaded the first time a frame draws it and drawn from the atlas
// in later frames; when the pages are full, the page least recently drawn from makes room,
// and every line of a frame still shows.
TEST_F(CanvasFontsTest, TextLinesComeFromTheAtlasOnceRasterised) {
    CanvasFonts::shared().releaseAll();
    CanvasRenderingContext2D* canvas = make(true);
    canvas->nativeSetFontInfo(8, false, false);
    canvas->nativeSetTextBaseline("top");
    RecordingGL gl(RecordingGL::Forward);
    for (int frame = 0; frame < 3; ++frame) {
        canvas->nativeSetFillStyle(0xff0000ffu);
        canvas->fillText("\xe2\x96\x88", 10, 10);
        canvas->fillText("\xe2\x96\x88", 30, 10);
        main->endFrame();
        EXPECT_EQ(gl.count("glTexSubImage2D"), frame == 0 ? 1 : 0) << frame;
        gl.clear();
    }
    EXPECT_GT(screenPixel(33, 15) >> 24, 200u);
    EXPECT_EQ(CanvasFonts::shared().atlasLineCount(), 1u);

    // Lines as high as a page: each frame's two lines take two pages, and older ones go.
    canvas->nativeSetFontInfo(static_cast<float>(CanvasFonts::kAtlasPageSize) * 0.6f, false, false);
    for (int frame = 0; frame < 4; ++frame) {
        canvas->nativeSetFillStyle(frame % 2 ? 0x0000ffffu : 0x00ff00ffu);
        canvas->fillText("\xe2\x96\x88" + std::to_string(frame), 0, 0);
        canvas->fillText("\xe2\x96\x88x" + std::to_string(frame), 0, 0);
        main->endFrame();
        EXPECT_EQ(gl.count("glTexSubImage2D"), 2) << frame;
        EXPECT_LE(CanvasFonts::shared().atlasPageCount(), CanvasFonts::kMaxAtlasPages) << frame;
        gl.clear();
    }
    std::uint32_t p = screenPixel(kSize / 2, kSize / 2);
    EXPECT_GT((p >> 8) & 0xff, 200u) << std::hex << p;  // the last frame's blue
}

// A two-word Hebrew line stands as the web stands it: read from the right, its first word
// (one letter) inks the right end of the line and the long word the left. The family has no
// Hebrew (as the faces of sans-serif and serif here): the letters come from a fallback face
// and the space from the family's own.
TEST_F(CanvasFontsTest, RightToLeftWordsInkFromTheRight) {
    CanvasRenderingContext2D* canvas = make(true);
    canvas->nativeSetFontPath("WenQuanYi Micro Hei");
    canvas->nativeSetFontInfo(12, false, false);
    canvas->nativeSetFillStyle(0x000000ffu);
    canvas->fillText("\u05e9 \u05de\u05de\u05de\u05de", 4, 40);
    main->endFrame();
    // The inked columns' stretches, split where 3 or more columns stay blank.
    std::vector<std::pair<int, int>> words;
    int blank = 0;
    for (int x = 0; x < kSize; ++x) {
        bool ink = false;
        for (int y = 20; y < 48 && !ink; ++y) ink = (screenPixel(x, y) & 0xFF) > 100;
        if (!ink) {
            ++blank;
            continue;
        }
        if (words.empty() || blank >= 3) words.emplace_back(x, x);
        words.back().second = x;
        blank = 0;
    }
    ASSERT_EQ(words.size(), 2u);
    const int left = words[0].second - words[0].first, right = words[1].second - words[1].first;
    EXPECT_LT(right * 2, left) << "the one-letter word stands on the right";
}

// Text under a mirroring transform shows mirrored, as images do.
TEST_F(CanvasFontsTest, MirroredTextShows) {
    CanvasRenderingContext2D* canvas = make(true);
    canvas->nativeSetFontInfo(16, false, false);
    canvas->nativeSetTextBaseline("top");
    canvas->nativeSetFillStyle(0xff0000ffu);
    canvas->scale(-1, 1);
    canvas->fillText("\xe2\x96\x88", -40, 10);  // lands left of x = 40
    main->endFrame();
    int red = 0;
    for (int x = 20; x < 40; ++x) red += (screenPixel(x, 20) >> 24) > 200;
    EXPECT_GT(red, 4);
}

TEST_F(CanvasFontsTest, StrokeTextUsesTheStrokeColour) {
    CanvasRenderingContext2D* canvas = make(true);
    canvas->nativeSetFontInfo(40, false, false);
    canvas->nativeSetStrokeStyle(0x0000ffffu);
    canvas->nativeSetFillStyle(0xff0000ffu);
    canvas->nativeSetLineWidth(3);
    canvas->nativeSetTextBaseline("top");
    canvas->strokeText("\xe2\x96\x88", 4, 4);
    main->endFrame();
    int blue = 0, red = 0;
    for (int y = 0; y < kSize; y += 2)
        for (int x = 0; x < kSize; x += 2) {
            std::uint32_t p = screenPixel(x, y);
            if ((p >> 8 & 0xff) > 200 && (p >> 24) < 40) ++blue;
            if ((p >> 24) > 200) ++red;
        }
    EXPECT_GT(blue, 10);
    EXPECT_EQ(red, 0);
}

class CanvasPackageFontTest : public CanvasFontsTest {
protected:
    void SetUp() override {
        CanvasFontsTest::SetUp();
        FileUtils::shared().setWorkDirectory(work.path() + "/");
        FileSystem::initRoots(true);
        std::string font = testsupport::readBytes(kDejaVu);
        ASSERT_FALSE(font.empty());
        ASSERT_TRUE(testsupport::writeZip(work / "game.zip", {{"fonts/a.ttf", font},
                                                              {"fonts/we\"ird.ttf", font},
                                                              {"fonts/not-a-font.ttf", "plain text"},
                                                              {"../escape.ttf", font}}));
        ASSERT_TRUE(FileUtils::shared().addPackage(work / "game.zip"));
    }
    void TearDown() override {
        FileUtils::shared().removeAllPackages();
        FileUtils::shared().reset();
        CanvasFontsTest::TearDown();
    }
    testsupport::TempDir work;
};

TEST_F(CanvasPackageFontTest, GameLoadFontGivesThePostScriptNameAndTheDiskPath) {
    CanvasFonts& fonts = CanvasFonts::shared();
    const std::string disk = work.path() + "/package/fonts/a.ttf";
    EXPECT_EQ(fonts.gameLoadFont("fonts/a.ttf"), "{\"name\":\"DejaVuSans\",\"path\":\"" + disk + "\"}");
    EXPECT_TRUE(std::filesystem::is_regular_file(disk));
    EXPECT_EQ(fonts.gameLoadFont("/fonts/a.ttf"), "{\"name\":\"DejaVuSans\",\"path\":\"" + disk + "\"}");
    EXPECT_EQ(fonts.customFontCount(), 1u);

    // Quotes in the path are escaped in the JSON text.
    EXPECT_EQ(fonts.gameLoadFont("fonts/we\"ird.ttf"),
              "{\"name\":\"DejaVuSans\",\"path\":\"" + work.path() + "/package/fonts/we\\\"ird.ttf\"}");

    testsupport::LogCapture log;
    EXPECT_EQ(fonts.gameLoadFont("fonts/missing.ttf"), "{\"name\":\"\",\"path\":\"\"}");
    EXPECT_TRUE(log.contains("ERROR", "staticUnzipFile fileExist fail: [fonts/missing.ttf]")) << log.dump();
    EXPECT_EQ(fonts.gameLoadFont("user://tmp/a.ttf"), "{\"name\":\"\",\"path\":\"\"}");
    EXPECT_EQ(fonts.gameLoadFont("fonts/not-a-font.ttf"),
              "{\"name\":\"\",\"path\":\"" + work.path() + "/package/fonts/not-a-font.ttf\"}");
    // An entry whose name climbs out of the package folder is not written.
    EXPECT_EQ(fonts.gameLoadFont("../escape.ttf"), "{\"name\":\"\",\"path\":\"\"}");
    EXPECT_FALSE(std::filesystem::exists(work.path() + "/escape.ttf"));
}

TEST_F(CanvasPackageFontTest, AFontFileAsFamilyIsACustomFont) {
    CanvasRenderingContext2D* canvas = make(false);
    canvas->nativeSetFontInfo(20, false, false);
    canvas->nativeSetFontPath(kDejaVu);
    EXPECT_EQ(canvas->textStyle().family, kDejaVu);
    text::Font dejaVu = text::FontRegistry::shared().font({kDejaVu, 20, text::FontWeight::Regular, false});
    EXPECT_FLOAT_EQ(canvas->nativeGetTextWidth("Canvas"), text::textAdvance(dejaVu, "Canvas"));
    EXPECT_EQ(CanvasFonts::shared().customFontCount(), 1u);

    // A file that is no font: logged, and the text still measures in the fallback font.
    std::string plain = work / "plain.ttf";
    FileUtils::shared().writeFile(plain, "abc", 3);
    testsupport::LogCapture log;
    canvas->nativeSetFontPath(plain);
    EXPECT_GT(canvas->nativeGetTextWidth("Canvas"), 0.0f);
    EXPECT_TRUE(log.contains("ERROR", "Failed to load font: " + plain)) << log.dump();

    CanvasFonts::shared().releaseAll();
    EXPECT_EQ(CanvasFonts::shared().customFontCount(), 0u);
    EXPECT_EQ(CanvasFonts::shared().cachedFontCount(), 0u);
}

}  // namespace
