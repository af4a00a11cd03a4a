#pragma once
// A bundle: a folder of resources. The main bundle is the app's resources/ folder
// (chosen with "--resources DIR", else resources/ beside the program, else the
// source tree's resources/).
#include <string>

namespace foundation {

class Bundle {
public:
    explicit Bundle(std::string path) : path_(std::move(path)) {}

    static Bundle mainBundle();
    // Uses `path` as the main bundle from now on; an empty path returns to the default.
    static void setMainBundlePath(const std::string& path);

    const std::string& bundlePath() const { return path_; }
    const std::string& resourcePath() const { return path_; }

private:
    std::string path_;
};

}  // namespace foundation
