#pragma once
// An animated image: whole pictures (frames), each shown for its own time, looping. A GIF
// decodes into one frame per image it holds, each composed over what the frames before it
// left as the file asks (kept, cleared to transparent or restored), shown for the delay it
// states (delays of 10 ms and less show for 100 ms, as web pages show them). Any other
// image the decoder knows is an animation of one frame.
//
// The animation is itself an Image, its first frame, so everything that shows or caches
// images takes it; an AnimatedImageView plays it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Image.h"

namespace ui {

struct AnimationFrame {
    ImagePtr image;
    double duration = 0;  // seconds
};

class AnimatedImage : public Image {
public:
    // Frames of one pixel size; a frame's duration that is not above zero becomes 100 ms.
    // No frames make an empty image.
    explicit AnimatedImage(std::vector<AnimationFrame> frames, std::string name = {});

    // Decodes every frame; null on failure, with the reason in *error when asked: no image
    // the decoder knows, a picture above the image limits (ImageLimits.h), or more frames
    // or frame bytes than the animation limits allow.
    static std::shared_ptr<AnimatedImage> fromData(const std::uint8_t* data, std::size_t size, double scale = 1,
                                                   std::string name = {}, std::string* error = nullptr);

    const std::vector<AnimationFrame>& frames() const { return frames_; }
    bool isAnimated() const { return frames_.size() > 1; }
    // One pass over every frame, in seconds.
    double duration() const;
    std::size_t byteCount() const override;

private:
    std::vector<AnimationFrame> frames_;
};

}  // namespace ui
