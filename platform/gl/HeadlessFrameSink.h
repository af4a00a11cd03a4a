#pragma once
// The screen of a run without a display: keeps the last presented frame and, when a
// folder is given, writes every frame there as frame-NNNNNN.png.
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/gl/Frame.h"

namespace gl {

class HeadlessFrameSink final : public FrameSink {
public:
    HeadlessFrameSink() = default;
    explicit HeadlessFrameSink(std::string pngFolder) : pngFolder_(std::move(pngFolder)) {}

    void presentFrame(const Frame& frame) override;

    // A copy of the last frame (empty before the first present).
    Frame lastFrame() const;
    std::uint64_t frameCount() const;
    // Writes the last frame as a PNG; false when there is none or writing fails.
    bool writeLastFrame(const std::string& path) const;

    const std::string& pngFolder() const { return pngFolder_; }

private:
    std::string pngFolder_;
    mutable std::mutex mutex_;
    Frame last_;
    std::uint64_t count_ = 0;
};

// Writes RGBA8 pixels as an 8-bit RGBA PNG; false (logged) on failure.
bool writePNG(const std::string& path, const Frame& frame);

}  // namespace gl
