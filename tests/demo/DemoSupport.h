#pragma once
// Helpers of the end-to-end demo tests: running a program and reading what it printed and
// the files it wrote, and probing the PNG frames it wrote. Included by one source file of each test program (it
// carries the PNG decoder's definitions).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace demotest {

struct RunResult {
    int status = -1;
    std::string output;  // standard output and error, joined
};

inline RunResult runCommand(const std::string& command) {
    RunResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    result.status = pclose(pipe);
    return result;
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using PixelTest = std::function<bool(int r, int g, int b)>;

// Pixels of a PNG frame that pass `test`; -1 when the frame cannot be read.
inline int countPixels(const std::string& path, const PixelTest& test) {
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!pixels) return -1;
    int count = 0;
    for (int i = 0; i < width * height; ++i)
        if (test(pixels[i * 4], pixels[i * 4 + 1], pixels[i * 4 + 2])) ++count;
    stbi_image_free(pixels);
    return count;
}

inline std::string framePath(const std::string& folder, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", frame);
    return folder + name;
}

// The newest frame in `folder`, or "" when none was written.
inline std::string lastFrame(const std::string& folder) {
    std::string last;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string path = entry.path().string();
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0 && path > last) last = path;
    }
    return last;
}

}  // namespace demotest
