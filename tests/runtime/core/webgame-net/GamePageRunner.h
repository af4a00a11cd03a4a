#pragma once
// Whole game pages run headless in nimbo-run (NIMBO_RUN_PROGRAM) against a dev server: the
// runner's output and the pixels of the frames it presented. Include from one file of a test
// program only (it carries the PNG reader).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "tools/devserver/DevServer.h"

namespace gamepages {

struct RunResult {
    int status = -1;
    std::string output;  // the runner's standard output and error, joined
};

// A rectangle of frame pixels, left and top included, right and bottom not.
struct FrameRegion {
    int left = 0;
    int top = 0;
    int right = 1 << 30;
    int bottom = 1 << 30;
};

class GamePageTest : public ::testing::Test {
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

    // Runs nimbo-run on `entry` for `frames` frames of the real clock, with extra arguments.
    RunResult runPage(const std::string& entry, int frames, const std::string& extra = "") {
        return run("' --entry '" + entry + "' --frames " + std::to_string(frames) + " " + extra);
    }

    // Runs nimbo-run on `entry` until the page logs `until` (at most a minute of frames, so a
    // busy machine's slower load still finishes); countPixels(0, ...) reads the last frame.
    RunResult runPageUntil(const std::string& entry, const std::string& until, const std::string& extra = "",
                           const std::string& shell = "") {
        return run("' --entry '" + entry + "' --frames 3600 --until '" + until + "' " + extra, shell);
    }

    // `shell`: commands the shell runs before the runner (a limit it runs under, say).
    RunResult run(const std::string& arguments, const std::string& shell = "") {
        std::string command = shell + std::string("ALSOFT_DRIVERS=null '") + NIMBO_RUN_PROGRAM + "' --home '" +
                              home + "/home" + arguments +
                              (keepFrames ? " --frames-dir '" + home + "/frames'" : std::string()) + " 2>&1";
        RunResult result;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return result;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
        result.status = pclose(pipe);
        return result;
    }

    using Region = FrameRegion;

    // Pixels of presented frame `frame` (0: the last one written) that match `test` (r, g, b),
    // within `region` (the whole frame unless given).
    template <typename Test>
    int countPixels(int frame, Test test, Region region = {}) {
        char name[64];
        if (frame == 0) {
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(home + "/frames", ec)) {
                std::string file = entry.path().filename().string();
                if (file.rfind("frame-", 0) == 0) frame = std::max(frame, std::atoi(file.c_str() + 6));
            }
        }
        std::snprintf(name, sizeof name, "/frames/frame-%06d.png", frame);
        int width = 0, height = 0, channels = 0;
        unsigned char* pixels = stbi_load((home + name).c_str(), &width, &height, &channels, 4);
        if (!pixels) return -1;
        int count = 0;
        for (int y = std::max(region.top, 0); y < std::min(region.bottom, height); ++y) {
            for (int x = std::max(region.left, 0); x < std::min(region.right, width); ++x) {
                const unsigned char* p = pixels + (static_cast<size_t>(y) * width + x) * 4;
                if (test(p[0], p[1], p[2])) ++count;
            }
        }
        stbi_image_free(pixels);
        return count;
    }

    std::string home;
    devserver::DevServer server;
    // Whether the runner writes every presented frame as a PNG for countPixels. A test that
    // reads no pixels turns it off: on a busy machine writing the frames is most of what a
    // frame costs, and what such a test counts a frame (timer beats, database results)
    // would be counted against the disk.
    bool keepFrames = true;
};

}  // namespace gamepages
