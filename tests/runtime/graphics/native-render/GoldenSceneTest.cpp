// Golden scenes on Mesa: each display-list fixture in tests/fixtures/gfx is drawn through
// gfxreplay and compared with its committed picture, channel by channel with a tolerance
// (a golden is remade with `gfxreplay SCENE.scene SCENE.png`).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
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
