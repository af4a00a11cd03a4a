/*
 * Plays one game video through a platform player whose view is shown full screen above the game
 * window, and reports its progress to the owning NativeVideo as events. The first load makes the
 * player and puts the controller's view at the back of the top window. Play brings that view
 * forward, and the done button takes it off the window again. Readiness, end and failure arrive as
 * player callbacks and become canplay, ended and error events. Each decoded frame replaces the
 * picture in the controller's image view.
 */
#include "runtime/services/media/VideoView.h"

#include <cmath>

#include "platform/media/MusicPlayer.h"
#include "platform/media/VideoPlayer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLimits.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "runtime/services/media/NativeVideo.h"

namespace nimbo {

namespace {

// Where the player's view goes: the window the game is shown in.
std::shared_ptr<ui::Window> rootWindow() { return ui::Application::shared().topWindow(); }

}  // namespace

// ---- NimboAVPlayerViewController

NimboAVPlayerViewController::NimboAVPlayerViewController(VideoViewHolder* holder) : holder_(holder) {
    // The root view stays transparent until presented, so while it waits behind the game it shows
    // nothing of its own.
    view_ = ui::make<ui::View>();
    view_->setBackgroundColor(ui::Color::clear());
    view_->setAccessibilityIdentifier("NimboAVPlayerView");
    frameView_ = ui::make<ui::ImageView>();
    // Aspect fit: a 1920x1080 frame in a 1000x1000 view is drawn 1000 by 562.5, centred, with bars
    // above and below.
    frameView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    frameView_->setBackgroundColor(ui::Color::clear());
    view_->addSubview(frameView_);
    doneButton_ = ui::Button::create();
    doneButton_->setTitle("Done");
    doneButton_->setBackgroundColor(ui::Color::clear());
    // The button's only action is dismiss, which is what tells the holder of a close before the
    // end.
    doneButton_->addTarget([this](ui::Control&) { dismiss(); }, ui::ControlEventTouchUpInside);
    view_->addSubview(doneButton_);
}

NimboAVPlayerViewController::~NimboAVPlayerViewController() { view_->removeFromSuperview(); }

ui::Button* NimboAVPlayerViewController::doneButton() const { return doneButton_.get(); }
ui::ImageView* NimboAVPlayerViewController::frameView() const { return frameView_.get(); }

void NimboAVPlayerViewController::showFrame(const media::VideoFrame& frame) {
    // A new image is made for every frame, at scale 1, from the frame's RGBA pixels, and it
    // replaces the previous one.
    frameView_->setImage(std::make_shared<ui::Image>(frame.width, frame.height, 1.0, frame.rgba));
}

void NimboAVPlayerViewController::presentFullScreen() {
    // Presented, the player covers the game: the bars beside a video of another shape are
    // black, not the game's picture.
    view_->setBackgroundColor(ui::Color::black());
    // Without a window the view is only unhidden and marked presented; it is sized and attached by
    // a later present.
    if (std::shared_ptr<ui::Window> window = rootWindow()) {
        // After a dismiss the view is off the window and is added again; when it already sits
        // there (placed at the back by the first load) it is only brought forward.
        if (view_->superview() != window.get()) window->addSubview(view_);
        window->bringSubviewToFront(view_.get());
        ui::Rect bounds = window->bounds();
        view_->setFrame(bounds);
        frameView_->setFrame({0, 0, bounds.size.width, bounds.size.height});
        ui::EdgeInsets safe = window->safeAreaInsets();
        // The button keeps clear of the safe area: with a left inset of 0 and a top inset of 47 it
        // sits at (16, 55), 64 by 32.
        doneButton_->setFrame({safe.left + 16, safe.top + 8, 64, 32});
    }
    view_->setHidden(false);
    presented_ = true;
}

void NimboAVPlayerViewController::dismiss() {
    // Dismissing twice, or before any present, does nothing.
    if (!presented_) return;
    // The flag marks this call of viewWillDisappear as a real close, so only a dismiss reaches the
    // holder.
    beingDismissed_ = true;
    viewWillDisappear(true);
    beingDismissed_ = false;
    presented_ = false;
    view_->removeFromSuperview();
    // Back to clear, so the view paints nothing while it is off screen; the next present makes it
    // black again.
    view_->setBackgroundColor(ui::Color::clear());
}

void NimboAVPlayerViewController::viewWillDisappear(bool) {
    // Any other call, with the flag unset or with no holder, is ignored.
    if (beingDismissed_ && holder_) holder_->onControlDismissing();
}

// ---- VideoViewHolder

VideoViewHolder::VideoViewHolder(NativeVideo* owner)
    : owner_(owner), controller_(std::make_unique<NimboAVPlayerViewController>(this)) {}

VideoViewHolder::~VideoViewHolder() { destroy(); }

// This runs from both destructors, VideoView's first and then this holder's. The view leaves the
// window and the player's callbacks are cleared, so reports no longer reach the owner.
void VideoViewHolder::destroy() {
    if (player_) player_->pause();
    if (controller_) controller_->view()->removeFromSuperview();
    removeObs();
}

void VideoViewHolder::addObs() {
    if (!player_) return;
    player_->setReadyCallback([this] { onVideoCanPlay(); });
    player_->setEndCallback([this] { onVideoEnded(); });
    // The player's error message is dropped; the owner receives only the error event.
    player_->setErrorCallback([this](const std::string&) { onPlayStateChanged(); });
}

void VideoViewHolder::removeObs() {
    if (!player_) return;
    player_->setReadyCallback(nullptr);
    player_->setEndCallback(nullptr);
    player_->setErrorCallback(nullptr);
}

void VideoViewHolder::setFilePath(const std::string& path) {
    removeObs();
    itemPath_ = path;
    // Only the first load makes the player and places the view; later loads reuse both with the
    // new path.
    if (!player_) {
        player_ = std::make_unique<media::VideoPlayer>();
        // Frames are shown as pictures: a video of frames larger than a picture may be
        // (a few bytes of a hostile file can declare gigabytes) fails with "error".
        player_->setFrameSizeCheck([](int width, int height) { return ui::imageSizeAllowed(width, height); });
        player_->setFrameCallback([this](const media::VideoFrame& frame) { controller_->showFrame(frame); });
        // The controller's view waits behind the game until the player is presented.
        if (std::shared_ptr<ui::Window> window = rootWindow()) {
            controller_->view()->setFrame(window->bounds());
            // Index 0 puts the view behind every other subview of the window. Without a window at
            // this time, the first present places it instead.
            window->insertSubview(controller_->view(), 0);
        }
    }
    addObs();
    player_->load(path);
}

void VideoViewHolder::playWithXYWidthHeight(int, int, int, int) {
    if (!player_) return;
    // A video that ended, or was closed before its end, starts again from 0 rather than from its
    // last position.
    if (isItemPlayEnd_) {
        player_->seek(0);
        isItemPlayEnd_ = false;
    }
    controller_->presentFullScreen();
    player_->play();
}

void VideoViewHolder::pause() {
    if (player_) player_->pause();
}

// This is 0 before any load, and after a load of an empty path, because itemPath_ is set only by
// setFilePath.
double VideoViewHolder::getDuration() const { return player_ && !itemPath_.empty() ? player_->duration() : 0.0; }

void VideoViewHolder::setCurrentTime(double seconds) {
    // Positions are kept in milliseconds.
    if (player_) player_->seek(static_cast<double>(std::llround(seconds * 1000)) / 1000);
}

double VideoViewHolder::getCurrentTime() const { return player_ ? player_->currentTime() : 0.0; }

// The volume set here is the application music player's, not this video player's own, so the
// change reaches whatever else plays through it.
void VideoViewHolder::setVolume(float volume) { media::MusicPlayer::applicationMusicPlayer().setVolume(volume); }

float VideoViewHolder::getVolume() const { return media::MusicPlayer::applicationMusicPlayer().volume(); }

void VideoViewHolder::onVideoCanPlay() {
    if (!owner_) return;
    // canPlay is set before the event, so a canplay listener already sees it true.
    owner_->canPlay = true;
    owner_->dispatchEvent(NativeVideo::kCanplay);
}

void VideoViewHolder::onVideoEnded() {
    if (!player_) return;
    // Marking the end makes the next play rewind, and it stops a later dismiss from sending a
    // second ended event.
    isItemPlayEnd_ = true;
    if (owner_) owner_->dispatchEvent(NativeVideo::kEnded);
}

void VideoViewHolder::onControlDismissing() {
    if (!player_) return;
    // Closing the player stops the video.
    player_->pause();
    // A video that already ended has had its ended event. Otherwise the close counts as the end:
    // it is marked, so the next play starts from 0, and ended is sent once.
    if (isItemPlayEnd_) return;
    isItemPlayEnd_ = true;
    if (owner_) owner_->dispatchEvent(NativeVideo::kEnded);
}

void VideoViewHolder::onPlayStateChanged() {
    // A failure does not mark the end, so the next play does not seek back to 0.
    if (player_ && owner_) owner_->dispatchEvent(NativeVideo::kError);
}

// ---- VideoView

VideoView::VideoView(NativeVideo* owner) : owner_(owner), holder_(std::make_unique<VideoViewHolder>(owner)) {}

VideoView::~VideoView() {
    // Pauses and detaches the view before the holder is freed; the holder's own destructor then
    // runs destroy a second time.
    if (holder_) holder_->destroy();
}

}  // namespace nimbo
