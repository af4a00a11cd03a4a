#pragma once
// An image view that plays animated images: given an AnimatedImage of several frames it
// shows each frame for the frame's own time, looping, on the main run loop's timers. It
// plays only while it is in a window: taken out of one it keeps its frame and runs no
// timer, put back it goes on from that frame. Its URL slot asks the web image loader for
// every frame of the image. Still images show as in a plain image view.
#include <cstddef>
#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimatedImage.h"
#include "platform/ui/ImageView.h"

namespace ui {

class AnimatedImageView : public ImageView {
public:
    UI_VIEW_CLASS(AnimatedImageView, ImageView)
    explicit AnimatedImageView(const Rect& frame = {});
    explicit AnimatedImageView(ImagePtr image);
    ~AnimatedImageView() override;

    // An animated image starts from its first frame.
    void setImage(ImagePtr image) override;
    ImagePtr displayedImage() const override;
    bool playsAnimatedImages() const override { return true; }

    // The animation shown (null while the image is still or has one frame).
    const std::shared_ptr<AnimatedImage>& animatedImage() const { return animation_; }
    std::size_t currentFrameIndex() const { return frameIndex_; }
    bool isPlaying() const { return timer_ != 0; }

    void didMoveToWindow() override;
    void dumpProperties(DumpProperties& out) const override;

private:
    void updatePlaying();
    void stopTimer();
    void schedule();
    void step();

    std::shared_ptr<AnimatedImage> animation_;
    std::size_t frameIndex_ = 0;
    double nextFrameTime_ = 0;  // clock time at which the next frame is due
    foundation::TimerId timer_ = 0;
};

}  // namespace ui
