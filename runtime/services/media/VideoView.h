#pragma once
// The native side of NativeVideo: the holder of the platform video player and the
// full-screen player controller presented over the game with the playback controls.
//
// VideoView belongs to one NativeVideo; its VideoViewHolder owns the player (made on the
// first load) and the controller, turns the player's readiness, end and failure into
// the owner's events, and counts closing the controller before the end as the end.
#include <memory>
#include <string>

namespace media {
class VideoPlayer;
struct VideoFrame;
}
namespace ui {
class Button;
class ImageView;
class View;
}

namespace nimbo {

class NativeVideo;
class VideoViewHolder;

// The full-screen player: the video's frames fitted into the screen (aspect kept) and a
// button that closes it.
class NimboAVPlayerViewController {
public:
    explicit NimboAVPlayerViewController(VideoViewHolder* holder);
    ~NimboAVPlayerViewController();
    NimboAVPlayerViewController(const NimboAVPlayerViewController&) = delete;
    NimboAVPlayerViewController& operator=(const NimboAVPlayerViewController&) = delete;

    const std::shared_ptr<ui::View>& view() const { return view_; }
    ui::Button* doneButton() const;
    ui::ImageView* frameView() const;
    void showFrame(const media::VideoFrame& frame);

    // Shows the controller over everything, filling the screen.
    void presentFullScreen();
    bool isPresented() const { return presented_; }
    // The user closes the player (the done button).
    void dismiss();
    // The controller goes away; while it is being dismissed the holder hears of it.
    void viewWillDisappear(bool animated);

private:
    VideoViewHolder* holder_;
    std::shared_ptr<ui::View> view_;
    std::shared_ptr<ui::ImageView> frameView_;
    std::shared_ptr<ui::Button> doneButton_;
    bool presented_ = false;
    bool beingDismissed_ = false;
};

class VideoViewHolder {
public:
    explicit VideoViewHolder(NativeVideo* owner);
    ~VideoViewHolder();
    VideoViewHolder(const VideoViewHolder&) = delete;
    VideoViewHolder& operator=(const VideoViewHolder&) = delete;

    // Pauses, takes the controller's view away and stops observing the video.
    void destroy();
    void setFilePath(const std::string& path);
    void load(const std::string& path) { setFilePath(path); }
    // The position and size are not used: the controller is always full screen.
    void playWithXYWidthHeight(int x, int y, int width, int height);
    void pause();
    void close() { pause(); }
    // Seconds.
    double getDuration() const;
    void setCurrentTime(double seconds);
    double getCurrentTime() const;
    // The application music volume.
    void setVolume(float volume);
    float getVolume() const;

    void onVideoCanPlay();
    void onVideoEnded();
    void onControlDismissing();
    void onPlayStateChanged();

    media::VideoPlayer* player() const { return player_.get(); }
    NimboAVPlayerViewController* controller() const { return controller_.get(); }
    bool isItemPlayEnd() const { return isItemPlayEnd_; }
    const std::string& itemPath() const { return itemPath_; }

private:
    void addObs();
    void removeObs();

    NativeVideo* owner_;
    std::string itemPath_;  // the current item; empty before the first load
    std::unique_ptr<media::VideoPlayer> player_;
    std::unique_ptr<NimboAVPlayerViewController> controller_;
    bool isItemPlayEnd_ = false;
};

class VideoView {
public:
    explicit VideoView(NativeVideo* owner);
    // Destroys the holder.
    ~VideoView();
    VideoView(const VideoView&) = delete;
    VideoView& operator=(const VideoView&) = delete;

    VideoViewHolder* holder() const { return holder_.get(); }

private:
    NativeVideo* owner_;
    std::unique_ptr<VideoViewHolder> holder_;
};

}  // namespace nimbo
