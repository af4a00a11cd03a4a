// Pages of the engines from npm, each with the engine's default configuration (the engine
// makes its canvas and it joins the page), run headless in nimbo-run against the dev server.
// Each page draws a yellow 120 x 80 sprite at (100, 200) on a dark blue stage, logs
// "<name> page ready" after a few frames, answers a tap on the sprite from the engine's
// pointer handler ("<name> sprite tapped at x,y") by playing a sound, and logs
// "<name> sound playing" a moment after the sound started. The sound output is a wave file.
// A text page of pixi.js checks what its texts show after their strings change.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/runtime/core/webgame-net/GamePageRunner.h"

namespace {

using gamepages::RunResult;

// Samples of a wave file louder than about -50 dB (16-bit or 32-bit integer PCM, or 32-bit
// float, as the wave writer mixes); -1 when the file is no wave file.
long loudSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0)
        return -1;
    auto u16 = [&](size_t at) { return static_cast<unsigned>(d[at] | d[at + 1] << 8); };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
    unsigned format = 0, bits = 0;
    for (size_t at = 12; at + 8 <= d.size();) {
        uint32_t size = u32(at + 4);
        size_t body = at + 8;
        if (std::memcmp(&d[at], "fmt ", 4) == 0 && body + 16 <= d.size()) {
            format = u16(body);
            bits = u16(body + 14);
            // The extensible form names the sample format in its sub-format's first bytes.
            if (format == 0xFFFE && body + 26 <= d.size()) format = u16(body + 24);
        } else if (std::memcmp(&d[at], "data", 4) == 0) {
            size_t end = std::min(d.size(), body + size);
            long loud = 0;
            for (size_t i = body; i + bits / 8 <= end; i += bits / 8) {
                double v = 0;
                if (bits == 16) {
                    v = static_cast<int16_t>(u16(i)) / 32768.0;
                } else if (bits == 32 && format == 3) {
                    float f;
                    std::memcpy(&f, &d[i], 4);
                    v = f;
                } else if (bits == 32) {
                    v = static_cast<int32_t>(u32(i)) / 2147483648.0;
                }
                if (std::fabs(v) > 0.003) ++loud;
            }
            return loud;
        }
        at = body + size + (size & 1);
    }
    return -1;
}

class EngineTapTest : public gamepages::GamePageTest {
protected:
    // Runs the page until its sound plays, tapping the sprite's middle once the page is
    // ready, and checks the picture, the tap and the sound.
    void tapPage(const std::string& page, const std::string& name, const std::string& ready) {
        ASSERT_TRUE(server.addStaticRoot("/engines", NIMBO_FIXTURES_DIR "/engines"));
        ASSERT_TRUE(server.addStaticRoot("/node_modules", NIMBO_SOURCE_DIR "/node_modules"));
        ASSERT_TRUE(server.addStaticRoot("/sounds", NIMBO_SOURCE_DIR "/tools/devserver/sample-game"));
        ASSERT_TRUE(server.start());
        std::string wave = home + "/sound.wav";
        RunResult run = runPageUntil(server.baseUrl() + "/engines/" + page, name + " sound playing",
                                     "--tap '160,240:" + name + " page ready' --audio 'wave:" + wave + "'");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("JS:INFO:" + ready), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("JS:INFO:" + name + " sprite tapped at 160,240"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("JS:INFO:" + name + " sound playing"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("JS Error"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("@onJSError"), std::string::npos) << run.output;

        // At the runner's scale 3 the sprite covers (300, 600) to (660, 840) of the frame.
        auto yellow = [](int r, int g, int b) { return r > 240 && g > 200 && g < 225 && b > 55 && b < 95; };
        auto stage = [](int r, int g, int b) { return r == 27 && g == 58 && b == 92; };
        EXPECT_GT(countPixels(0, yellow, {303, 603, 657, 837}), 354 * 234 * 99 / 100);
        EXPECT_EQ(countPixels(0, yellow), countPixels(0, yellow, {297, 597, 663, 843}));
        EXPECT_GT(countPixels(0, stage), 1000000);
        // The tap started the sound: the output is not silent.
        EXPECT_GT(loudSamples(wave), 1000) << wave;
    }
};

TEST_F(EngineTapTest, PixiPageDrawsTakesATapAndPlaysItsSound) {
    tapPage("pixi-tap.html", "pixi", "pixi page ready with 7.");
}

// The engine probes WebGL with a 1 x 1 canvas first, keeps it for its game and adds it to
// the page; its sound goes through the page's audio context, which the page never unlocks
// itself.
TEST_F(EngineTapTest, PhaserPageDrawsTakesATapAndPlaysItsSound) {
    tapPage("phaser-tap.html", "phaser", "phaser page ready on 2 with 3.");  // 2: WebGL
}

// With no parent the engine keeps its canvas out of the page: it is shown all the same,
// and touches on it still reach the body.
TEST_F(EngineTapTest, PhaserPageWithItsCanvasOutOfThePageDrawsTakesATapAndPlaysItsSound) {
    tapPage("phaser-tap.html?detached", "phaser", "phaser page ready on 2 with 3.");
}

TEST_F(EngineTapTest, PhaserPageOnItsCanvasRendererDrawsTakesATapAndPlaysItsSound) {
    tapPage("phaser-tap.html?canvas", "phaser", "phaser page ready on 1 with 3.");  // 1: canvas
}

// Pixels of frame `frame` (0: the last) in rows [top, bottom) that differ (any channel by more
// than 24) from the pixels `offset` rows further down; -1 when the frame cannot be read.
int differingRows(const std::string& framesDir, int top, int bottom, int offset) {
    int last = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(framesDir, ec)) {
        std::string file = entry.path().filename().string();
        if (file.rfind("frame-", 0) == 0) last = std::max(last, std::atoi(file.c_str() + 6));
    }
    char name[64];
    std::snprintf(name, sizeof name, "/frame-%06d.png", last);
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load((framesDir + name).c_str(), &width, &height, &channels, 4);
    if (!pixels || bottom + offset > height) {
        if (pixels) stbi_image_free(pixels);
        return -1;
    }
    int differing = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* a = pixels + (static_cast<size_t>(y) * width + x) * 4;
            const unsigned char* b = a + static_cast<size_t>(offset) * width * 4;
            for (int c = 0; c < 3; ++c) {
                if (std::abs(a[c] - b[c]) > 24) {
                    ++differing;
                    break;
                }
            }
        }
    }
    stbi_image_free(pixels);
    return differing;
}

using EngineTextTest = gamepages::GamePageTest;

// Two texts drawn from 2D canvases on two texture units; one is given a longer string, the
// other one of the same width. Each must look like a fresh text of its final string, with and
// without the command batch (an upload went into the texture bound last on any unit).
TEST_F(EngineTextTest, PixiTextsShowTheirOwnNewStrings) {
    ASSERT_TRUE(server.addStaticRoot("/engines", NIMBO_FIXTURES_DIR "/engines"));
    ASSERT_TRUE(server.addStaticRoot("/node_modules", NIMBO_SOURCE_DIR "/node_modules"));
    ASSERT_TRUE(server.start());
    for (const char* option : {"", "--option nativeGLBatch=YES"}) {
        std::filesystem::remove_all(home + "/frames");
        std::filesystem::create_directories(home + "/frames");
        RunResult run = runPageUntil(server.baseUrl() + "/engines/pixi-text.html", "pixi text page ready", option);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("JS Error"), std::string::npos) << run.output;
        // At the runner's scale 3 the 360 x 640 canvas fills the frame's top 1920 rows: the
        // texts stand in frame rows 150 to 1000, their fresh twins 300 canvas rows (900
        // frame rows) below.
        auto red = [](int r, int g, int b) { return r > 200 && g < 110 && b < 110; };
        auto green = [](int r, int g, int b) { return g > 200 && r < 110 && b < 110; };
        EXPECT_GT(countPixels(0, red, {0, 150, 1125, 1000}), 1000) << option;
        EXPECT_GT(countPixels(0, green, {0, 150, 1125, 1000}), 500) << option;
        EXPECT_EQ(differingRows(home + "/frames", 150, 1000, 900), 0) << option;
    }
}

}  // namespace
