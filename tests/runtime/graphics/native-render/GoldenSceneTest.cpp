// Golden scenes on Mesa: each display-list fixture in tests/fixtures/gfx is drawn through
// gfxreplay and compared with its committed picture, channel by channel with a tolerance
// (a golden is remade with `gfxreplay SCENE.scene SCENE.png`).
#include <gtest/gtest.h>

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
