#pragma once
// The screen of a run without a display: keeps the last presented frame and, when a
// folder is given, writes every frame there as frame-NNNNNN.png.
//
// A sink made to keep pixels (a test's capture, the default) has every frame read back. The
// screen of a headless run asks for pixels only while something needs them: a folder of
// frames, or a capture asked for; its other presents read nothing back and cost no copy.
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/gl/Frame.h"

namespace gl {

class HeadlessFrameSink final : public FrameSink {
public:
    enum class Pixels { EveryFrame, WhenAsked };

    HeadlessFrameSink() = default;
    explicit HeadlessFrameSink(std::string pngFolder, Pixels pixels = Pixels::EveryFrame)
        : pngFolder_(std::move(pngFolder)), pixels_(pixels) {}

    void presentFrame(const Frame& frame) override;
    bool wantsPixels() const override;

    // Asks for the pixels of the next `frames` presents (a screenshot); their last one is
    // then lastFrame().
    void capture(int frames = 1);

    // A copy of the last frame (empty before the first present).
    Frame lastFrame() const;
    std::uint64_t frameCount() const;
    // Writes the last frame as a PNG; false when there is none or writing fails.
    bool writeLastFrame(const std::string& path) const;

    const std::string& pngFolder() const { return pngFolder_; }

private:
    std::string pngFolder_;
    Pixels pixels_ = Pixels::EveryFrame;
    mutable std::mutex mutex_;
    int captures_ = 0;
    Frame last_;
    std::uint64_t count_ = 0;
};

// Writes RGBA8 pixels as an 8-bit RGBA PNG; false (logged) on failure.
bool writePNG(const std::string& path, const Frame& frame);

}  // namespace gl
