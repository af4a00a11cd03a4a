#pragma once
// NimboRenderTicker: the display-link driver of the frame loop. While the application is
// active each fire of the display link runs one frame of the player, or the player's
// reload when the runtime asked for one; while it is inactive the link fires and nothing
// runs.
#include <memory>

namespace gl {
class CADisplayLink;
}

namespace nimbo {

class NimboNativePlayer_ios;

class NimboRenderTicker {
public:
    NimboRenderTicker();
    ~NimboRenderTicker();
    NimboRenderTicker(const NimboRenderTicker&) = delete;
    NimboRenderTicker& operator=(const NimboRenderTicker&) = delete;

    // Stores the player and starts a new display link on the current run loop.
    void startMainLoop(NimboNativePlayer_ios* player);
    void stopMainLoop();
    // Restarts the display link at one fire every seconds × 60 refreshes (truncated, at
    // least 1).
    void setAnimationInterval(double seconds);
    // The refreshes per fire for an interval in seconds.
    static int frameIntervalFor(double seconds);

    // One fire of the display link.
    void doCaller();

    int interval() const { return interval_; }
    bool isAppActive() const { return isAppActive_; }
    bool isRunning() const { return displayLink_ != nullptr; }
    const std::shared_ptr<gl::CADisplayLink>& displayLink() const { return displayLink_; }

private:
    void startMainLoopInner();

    std::shared_ptr<gl::CADisplayLink> displayLink_;
    int interval_ = 1;
    bool isAppActive_ = false;
    NimboNativePlayer_ios* player_ = nullptr;
};

}  // namespace nimbo
