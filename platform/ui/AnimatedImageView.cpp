/*
 * Implements the view's frame playback on top of ImageView. setImage keeps an AnimatedImage only
 * when it has more than one frame, and displayedImage then returns the current frame's image.
 * updatePlaying starts a one-shot main run-loop timer while the view has both an animation and a
 * window, and stops it otherwise. When the timer fires, step advances frameIndex_ by frame
 * durations measured against the clock and schedules the next timer. isPlaying simply reports
 * whether a timer id is held.
 */
#include "platform/ui/AnimatedImageView.h"

#include "platform/foundation/Clock.h"

namespace ui {

AnimatedImageView::AnimatedImageView(const Rect& frame) : ImageView(frame) {}

// Inside the base constructor, virtual calls reach only ImageView::setImage, so this override must
// run here to pick up the animation.
AnimatedImageView::AnimatedImageView(ImagePtr image) : ImageView(image) { setImage(std::move(image)); }

AnimatedImageView::~AnimatedImageView() { stopTimer(); }

void AnimatedImageView::setImage(ImagePtr image) {
    auto animation = std::dynamic_pointer_cast<AnimatedImage>(image);
    ImageView::setImage(std::move(image));
    // A one-frame animation counts as still: animation_ stays null and the plain ImageView path
    // shows it.
    if (animation && !animation->isAnimated()) animation.reset();
    // Setting the same animation again, or one still image after another, keeps the current frame
    // and any running timer.
    if (animation == animation_) return;
    stopTimer();
    animation_ = std::move(animation);
    frameIndex_ = 0;
    updatePlaying();
}

ImagePtr AnimatedImageView::displayedImage() const {
    // Frames of the image view's own animation and a highlighted image still come first.
    if (animation_ && !isAnimating() && !(isHighlighted() && highlightedImage()))
        return animation_->frames()[frameIndex_].image;
    return ImageView::displayedImage();
}

void AnimatedImageView::didMoveToWindow() { updatePlaying(); }

void AnimatedImageView::updatePlaying() {
    const bool shouldPlay = animation_ && window();
    if (shouldPlay == isPlaying()) return;
    if (!shouldPlay) {
        stopTimer();
        return;
    }
    // Playing starts or resumes at frameIndex_, which gets its full duration counted from now.
    nextFrameTime_ = foundation::Clock::current().now() + animation_->frames()[frameIndex_].duration;
    schedule();
}

void AnimatedImageView::stopTimer() {
    if (timer_) foundation::RunLoop::main().cancelTimer(timer_);
    timer_ = 0;
}

void AnimatedImageView::schedule() {
    // The timer holds only a weak reference, so a pending timer never keeps a destroyed view
    // alive.
    auto weak = weakSelf<AnimatedImageView>();
    timer_ = foundation::RunLoop::main().addTimer(nextFrameTime_, 0, [weak] {
        if (auto self = weak.lock()) {
            // The one-shot timer has already fired. Clearing its id means an early return in step
            // leaves isPlaying false and gives stopTimer nothing to cancel.
            self->timer_ = 0;
            self->step();
        }
    });
}

void AnimatedImageView::step() {
    if (!animation_ || !window()) return;
    const auto& frames = animation_->frames();
    const double now = foundation::Clock::current().now();
    // A loop that fell more than a whole pass behind (a stalled main thread) starts its
    // timing again from now rather than racing through the frames it missed.
    if (now - nextFrameTime_ > animation_->duration()) nextFrameTime_ = now;
    // With durations 0.1, 0.2 and 0.1, index 0, due 10.1 and now 10.35, the loop moves to index 1
    // (due 10.3) and then to index 2 (due 10.4), then stops.
    while (nextFrameTime_ <= now) {
        frameIndex_ = (frameIndex_ + 1) % frames.size();
        nextFrameTime_ += frames[frameIndex_].duration;
    }
    schedule();
}

void AnimatedImageView::dumpProperties(DumpProperties& out) const {
    ImageView::dumpProperties(out);
    if (!animation_) return;
    // Shown 1-based, for example "2/5".
    out.add("frame", std::to_string(frameIndex_ + 1) + "/" + std::to_string(animation_->frames().size()));
    if (isPlaying()) out.add("playing", "true");
}

}  // namespace ui
