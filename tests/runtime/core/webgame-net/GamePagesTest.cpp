// Whole game pages run headless in nimbo-run against the dev server: the frames the runner
// presents must show what the page drew, and the page must report no script error.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "tools/devserver/DevServer.h"

namespace {

struct RunResult {
    int status = -1;
    std::string output;  // the runner's standard output and error, joined
};

class GamePagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "nimbo-pages-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home = pattern;
        std::filesystem::create_directories(home + "/frames");
    }
    void TearDown() override {
        server.stop();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }

    // Runs nimbo-run on `entry` for `frames` frames of the real clock.
    RunResult runPage(const std::string& entry, int frames) {
        std::string command = std::string("ALSOFT_DRIVERS=null '") + NIMBO_RUN_PROGRAM + "' --home '" + home +
                              "/home' --entry '" + entry + "' --frames " + std::to_string(frames) +
                              " --frames-dir '" + home + "/frames' 2>&1";
        RunResult result;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return result;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
        result.status = pclose(pipe);
        return result;
    }

    // Pixels of the last presented frame that match `test` (r, g, b).
    template <typename Test>
    int countPixels(int frame, Test test) {
        char name[64];
        std::snprintf(name, sizeof name, "/frames/frame-%06d.png", frame);
        int width = 0, height = 0, channels = 0;
        unsigned char* pixels = stbi_load((home + name).c_str(), &width, &height, &channels, 4);
        if (!pixels) return -1;
        int count = 0;
        for (int i = 0; i < width * height; ++i)
            if (test(pixels[i * 4], pixels[i * 4 + 1], pixels[i * 4 + 2])) ++count;
        stbi_image_free(pixels);
        return count;
    }

    std::string home;
    devserver::DevServer server;
};

// The project's sample game: a WebGL stage with an off-screen 2D canvas (the title and
// score) uploaded as a texture, a sound, localStorage and the host bridge.
TEST_F(GamePagesTest, SampleGameDrawsItsStageAndTitle) {
    ASSERT_TRUE(server.addStaticRoot("/game", NIMBO_SOURCE_DIR "/tools/devserver/sample-game"));
    ASSERT_TRUE(server.start());
    RunResult run = runPage(server.baseUrl() + "/game/index.html", 60);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("JS:INFO:sample game started"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("JS:ERROR"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("@onJSError"), std::string::npos) << run.output;
    // The stage's dark blue background, and the yellow title drawn by the 2D canvas.
    EXPECT_GT(countPixels(60, [](int r, int g, int b) { return r < 40 && g < 50 && b > 30 && b < 70; }), 100000);
    EXPECT_GT(countPixels(60, [](int r, int g, int b) { return r > 230 && g > 190 && g < 230 && b < 110; }), 2000);
}

// A page of a 2D engine library from the npm registry: its WebGL renderer clears to green,
// fills a turning red square, shows a label drawn on a 2D canvas and uploaded as a texture,
// and a blue sprite whose texture is an image file loaded through Image.
TEST_F(GamePagesTest, EngineLibraryPageRendersWithWebGL) {
    ASSERT_TRUE(server.addStaticRoot("/pixi", NIMBO_SOURCE_DIR "/node_modules/pixi.js/dist"));
    ASSERT_TRUE(server.addStaticRoot("/page", NIMBO_SOURCE_DIR "/tests/fixtures/webgame/pixi"));
    ASSERT_TRUE(server.start());
    RunResult run = runPage(server.baseUrl() + "/page/index.html", 30);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("JS:INFO:engine page rendered 7."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" webgl"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("JS:ERROR"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("@onJSError"), std::string::npos) << run.output;
    EXPECT_GT(countPixels(30, [](int r, int g, int b) { return r < 20 && g > 150 && g < 190 && b < 20; }), 500000);
    EXPECT_GT(countPixels(30, [](int r, int g, int b) { return r > 230 && g < 20 && b < 20; }), 20000);
    EXPECT_GT(countPixels(30, [](int r, int g, int b) { return r > 230 && g > 230 && b > 230; }), 1000);
    EXPECT_GT(countPixels(30, [](int r, int g, int b) { return r < 20 && g < 20 && b > 230; }), 20000);
}

}  // namespace
