// Golden scenes on Mesa: each display-list fixture in tests/fixtures/gfx is drawn through
// gfxreplay and compared with its committed picture, channel by channel with a tolerance
// (a golden is remade with `gfxreplay SCENE.scene SCENE.png`).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "tools/gfxreplay/GfxReplay.h"

namespace {

constexpr int kTolerance = 8;

class GoldenSceneTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenSceneTest, MatchesItsPicture) {
    std::string base = std::string(NIMBO_FIXTURES_DIR) + "/gfx/" + GetParam();
    gfxreplay::Picture drawn, golden;
    std::string error;
    ASSERT_TRUE(gfxreplay::replayFile(base + ".scene", drawn, error)) << error;
    ASSERT_TRUE(gfxreplay::readPng(base + ".png", golden));
    ASSERT_EQ(drawn.width, golden.width);
    ASSERT_EQ(drawn.height, golden.height);
    int worst = 0, differing = 0;
    for (size_t i = 0; i < drawn.rgba.size(); ++i) {
        int d = std::abs(static_cast<int>(drawn.rgba[i]) - static_cast<int>(golden.rgba[i]));
        if (d > kTolerance) ++differing;
        worst = std::max(worst, d);
    }
    EXPECT_EQ(differing, 0) << "largest channel difference " << worst;
}

INSTANTIATE_TEST_SUITE_P(Mesa, GoldenSceneTest, ::testing::Values("bitmaps", "clipping", "filters"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The lowest row with ink (a channel above 100) between the columns, or -1.
int lowestInkRow(const gfxreplay::Picture& p, int fromX, int toX) {
    for (int y = p.height - 1; y >= 0; --y)
        for (int x = fromX; x < toX; ++x) {
            const std::uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
            if (px[0] > 100 || px[1] > 100 || px[2] > 100) return y;
        }
    return -1;
}

// Text fields 14 wide in a 20-pixel face, where a W is wider than the field: the W takes a
// line alone and the rest of the text follows on the lines below it, with and without word
// wrap (white text, one line every 20 pixels).
TEST(GfxReplayTest, TextAfterACharacterWiderThanItsFieldStillShows) {
    const char* scene = R"(size 96 320
node root 13
node plain 7
node wrapped 7
cmd 3 $root $plain 0
cmd 3 $root $wrapped 1
cmd 101 $wrapped 48.0
cmd 151 $plain 1 0 20.0
cmd 151 $plain 1 3 14.0
cmd 151 $plain 2 10 "Wii jjj"
cmd 151 $wrapped 1 0 20.0
cmd 151 $wrapped 1 3 14.0
cmd 151 $wrapped 1 13 1
cmd 151 $wrapped 6 10 "iii W iii more words"
)";
    gfxreplay::Picture drawn;
    std::string error;
    ASSERT_TRUE(gfxreplay::replay(scene, "text", drawn, error)) << error;
    EXPECT_GE(lowestInkRow(drawn, 0, 40), 60) << "the j's below the W";
    EXPECT_GE(lowestInkRow(drawn, 48, 96), 160) << "the words below the W";
}

// The pixel at (x, y) of a picture as 0xRRGGBBAA.
std::uint32_t pixelAt(const gfxreplay::Picture& p, int x, int y) {
    const std::uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
    return (std::uint32_t(px[0]) << 24) | (std::uint32_t(px[1]) << 16) | (std::uint32_t(px[2]) << 8) | px[3];
}

struct Probe {
    int x, y;
    std::uint32_t colour;
};

void expectPixels(const char* scene, std::initializer_list<Probe> probes) {
    gfxreplay::Picture drawn;
    std::string error;
    ASSERT_TRUE(gfxreplay::replay(scene, "scene", drawn, error)) << error;
    for (const Probe& p : probes) {
        EXPECT_EQ(pixelAt(drawn, p.x, p.y), p.colour) << "at " << p.x << ", " << p.y;
    }
}

constexpr std::uint32_t kRed = 0xff0000ffu, kGreen = 0x00ff00ffu, kBlue = 0x0000ffffu, kClear = 0;

// A red 16 x 16 bitmap turned by an exact quarter turn (a matrix whose a and d are 0) to
// cover x 24-40, y 8-24, masked by an 8 x 8 sibling at (24, 16): only the quarter under the
// mask shows, as it does for any other turn.
TEST(GfxReplayTest, AMaskStaysWhereItIsOverANodeTurnedAQuarter) {
    expectPixels(R"(size 64 32
image red 16 16 16 0xff0000ff 0xff0000ff
image white 8 8 8 0xffffffff 0xffffffff
node root 13
node turned 1
node shape 1
cmd 3 $root $turned 0
cmd 167 $turned 0.0 0.0 16.0 16.0 0.0 0.0 16.0 16.0 16.0 16.0 0
cmd 168 $turned $red
cmd 125 $turned 0.0 1.0 -1.0 0.0 40.0 8.0
cmd 3 $root $shape 1
cmd 167 $shape 0.0 0.0 8.0 8.0 0.0 0.0 8.0 8.0 8.0 8.0 0
cmd 168 $shape $white
cmd 101 $shape 24.0
cmd 102 $shape 16.0
cmd 131 $turned $shape
)",
                 {{28, 20, kRed}, {36, 12, kClear}, {28, 12, kClear}, {36, 20, kClear}});
}

// A scroll rectangle scrolls the content and keeps its window at the node's origin with a
// blend mode as without one. Left, a container at (2, 2) without a blend mode; in the middle
// the same with the additive blend mode (drawn off-screen): each has a green 32 x 32 fill and
// a red 4 x 4 square at (4, 4) and the window (4, 4, 16, 16). Right, a bitmap at (44, 2) of
// 4-pixel red and blue squares with the additive mode and the window (4, 0, 8, 8): its
// second square, blue, shows first.
TEST(GfxReplayTest, ABlendModeKeepsAScrolledWindowInPlace) {
    expectPixels(R"(size 64 24
image green 32 32 32 0x00ff00ff 0x00ff00ff
image red 4 4 4 0xff0000ff 0xff0000ff
image squares 16 16 4 0xff0000ff 0x0000ffff
node root 13
node plain 0
node plainFill 1
node plainCorner 1
node added 0
node addedFill 1
node addedCorner 1
node bitmap 1
cmd 3 $root $plain 0
cmd 3 $root $added 1
cmd 3 $root $bitmap 2
cmd 3 $plain $plainFill 0
cmd 3 $plain $plainCorner 1
cmd 3 $added $addedFill 0
cmd 3 $added $addedCorner 1
cmd 167 $plainFill 0.0 0.0 32.0 32.0 0.0 0.0 32.0 32.0 32.0 32.0 0
cmd 168 $plainFill $green
cmd 167 $addedFill 0.0 0.0 32.0 32.0 0.0 0.0 32.0 32.0 32.0 32.0 0
cmd 168 $addedFill $green
cmd 167 $plainCorner 0.0 0.0 4.0 4.0 0.0 0.0 4.0 4.0 4.0 4.0 0
cmd 168 $plainCorner $red
cmd 101 $plainCorner 4.0
cmd 102 $plainCorner 4.0
cmd 167 $addedCorner 0.0 0.0 4.0 4.0 0.0 0.0 4.0 4.0 4.0 4.0 0
cmd 168 $addedCorner $red
cmd 101 $addedCorner 4.0
cmd 102 $addedCorner 4.0
cmd 101 $plain 2.0
cmd 102 $plain 2.0
cmd 128 $plain 4.0 4.0 16.0 16.0
cmd 101 $added 22.0
cmd 102 $added 2.0
cmd 128 $added 4.0 4.0 16.0 16.0
cmd 126 $added 1
cmd 167 $bitmap 0.0 0.0 16.0 16.0 0.0 0.0 16.0 16.0 16.0 16.0 0
cmd 168 $bitmap $squares
cmd 101 $bitmap 44.0
cmd 102 $bitmap 2.0
cmd 128 $bitmap 4.0 0.0 8.0 8.0
cmd 126 $bitmap 1
)",
                 {// Without a blend mode: the red square in the window's corner, green to its edge.
                  {3, 3, kRed}, {10, 10, kGreen}, {17, 17, kGreen}, {19, 19, kClear},
                  // With the additive mode, the same.
                  {23, 3, kRed}, {30, 10, kGreen}, {37, 17, kGreen}, {39, 19, kClear},
                  // The bitmap: blue, then red, and nothing past the window's 8 pixels.
                  {45, 3, kBlue}, {49, 3, kRed}, {53, 3, kClear}});
}

TEST(GfxReplayTest, MalformedFixturesAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    for (Case c : {Case{"node root 13\n", "t:1: size must come first"}, Case{"size 0 10\n", "t:1: size out of range"},
                   Case{"size 8 8\ncmd 3 $nobody\n", "t:2: unknown name $nobody"},
                   Case{"size 8 8\nwhat\n", "t:2: cannot read \"what\""}}) {
        gfxreplay::Picture p;
        std::string error;
        EXPECT_FALSE(gfxreplay::replay(c.text, "t", p, error));
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
