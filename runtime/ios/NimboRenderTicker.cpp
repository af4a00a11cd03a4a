/*
 * Drives the player's frames from a display link. The constructor reads the application state and
 * keeps isAppActive_ current from activation notifications. startMainLoop stores the player and
 * replaces any earlier link, and every fire goes to doCaller. setAnimationInterval rebuilds the
 * link at a new interval.
 */
#include "runtime/ios/NimboRenderTicker.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gl/CADisplayLink.h"
#include "platform/ui/Application.h"
#include "runtime/context/iOSNativeContext.h"
#include "runtime/ios/NimboNativePlayer_ios.h"

namespace nimbo {

NimboRenderTicker::NimboRenderTicker() {
    isAppActive_ = ui::Application::shared().applicationState() == ui::ApplicationState::Active;
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.addObserver(this, ui::ApplicationDidBecomeActiveNotification, nullptr,
                       [this](const foundation::Notification&) { isAppActive_ = true; });
    center.addObserver(this, ui::ApplicationWillResignActiveNotification, nullptr,
                       [this](const foundation::Notification&) { isAppActive_ = false; });
}

NimboRenderTicker::~NimboRenderTicker() {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    stopMainLoop();
}

void NimboRenderTicker::startMainLoop(NimboNativePlayer_ios* player) {
    player_ = player;
    // The old link is stopped first, so only one link ever calls doCaller.
    stopMainLoop();
    startMainLoopInner();
}

void NimboRenderTicker::startMainLoopInner() {
    displayLink_ = gl::CADisplayLink::displayLink([this](gl::CADisplayLink&) { doCaller(); });
    displayLink_->setFrameInterval(interval_);
    displayLink_->addToRunLoop(foundation::RunLoop::main());
}

void NimboRenderTicker::stopMainLoop() {
    if (!displayLink_) return;
    displayLink_->invalidate();
    displayLink_.reset();
}

int NimboRenderTicker::frameIntervalFor(double seconds) {
    // Example: 0.5 s gives 30 refreshes per fire, and 0.02 s gives 1.2, truncated to 1.
    int interval = static_cast<int>(seconds * 60.0);
    // A rate above 60 frames per second gives a fraction of a refresh: every refresh.
    return interval < 1 ? 1 : interval;
}

void NimboRenderTicker::setAnimationInterval(double seconds) {
    // A link is started here even when none was running before.
    stopMainLoop();
    interval_ = frameIntervalFor(seconds);
    startMainLoopInner();
}

void NimboRenderTicker::doCaller() {
    if (!isAppActive_ || !player_) return;
    iOSNativeContext* runtime = player_->getContext();
    // When the runtime has asked for a reload, the player reloads and no frame runs on that fire.
    if (runtime && runtime->reloadRequested) {
        player_->reload();
    } else {
        player_->update();
    }
}

}  // namespace nimbo
