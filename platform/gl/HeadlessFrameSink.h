#pragma once
// The screen of a run without a display: keeps the last presented frame and, when a
// folder is given, writes every frame there as frame-NNNNNN.png.
//
// A sink made to keep pixels (a test's capture, the default) has every frame read back. The
// screen of a headless run asks for pixels only while something needs them: a folder of
// frames, or a capture asked for; its other presents read nothing back and cost no copy.
#include <atomic>
#include <cstdint>
#include <functional>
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
    bool wantsLayerPixels() const override { return layerPixels_; }
    // While a capture waits for its frames.
    bool wantsFrame() const override;

    // Whether presents with something over the layer read the layer's own picture too
    // (Frame::layerRgba, for an observer); off by default.
    void setLayerPixels(bool on) { layerPixels_ = on; }
    // Called on the presenting thread after each present was kept (and written), with the
    // frame and its number (frameCount() then). The observer may change the sink's
    // settings; it must not be set while frames are presented.
    using Observer = std::function<void(const Frame& frame, std::uint64_t number)>;
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    // Asks for the pixels of the next `frames` presents (a screenshot); their last one is
    // then lastFrame(). The screen presents them even when nothing on it changes.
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
    std::atomic<bool> layerPixels_{false};
    Observer observer_;
    mutable std::mutex mutex_;
    int captures_ = 0;
    Frame last_;
    std::uint64_t count_ = 0;
};

// Writes RGBA8 pixels as an 8-bit RGBA PNG; false (logged) on failure.
bool writePNG(const std::string& path, const Frame& frame);

}  // namespace gl
