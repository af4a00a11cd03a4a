/*
 * Turns audio-session interruption notifications and application activation into the engine's
 * onInterruption calls. The constructor registers for both notifications and destroy removes the
 * observer once. An interruption end that arrives while the app is not active is held in
 * endWaitsForActive_ until the next activation.
 */
#include "runtime/services/media/NimboAudioEngineSessionHandler.h"

#include "platform/media/AudioSession.h"
#include "platform/ui/Application.h"
#include "runtime/services/media/AudioEngine.h"

namespace nimbo {

NimboAudioEngineSessionHandler::NimboAudioEngineSessionHandler(AudioEngine* engine) : engine_(engine) {
    auto& center = foundation::NotificationCenter::defaultCenter();
    // Both notifications go to one handler, which tells them apart by name.
    center.addObserver(this, &NimboAudioEngineSessionHandler::handleInterruption,
                       media::AudioSessionInterruptionNotification);
    center.addObserver(this, &NimboAudioEngineSessionHandler::handleInterruption,
                       ui::ApplicationDidBecomeActiveNotification);
    // Lets destroy, which the destructor also calls, remove the observer only once.
    observing_ = true;
}

NimboAudioEngineSessionHandler::~NimboAudioEngineSessionHandler() { destroy(); }

void NimboAudioEngineSessionHandler::handleInterruption(const foundation::Notification& notification) {
    if (!engine_) return;
    if (notification.name == media::AudioSessionInterruptionNotification) {
        int type = notification.userInfo[media::AudioSessionInterruptionTypeKey].intValue();
        if (type == media::AudioSessionInterruptionTypeBegan) {
            // A new interruption cancels any end still waiting for activation, so a later
            // activation does not resume the engine in the middle of an interruption.
            endWaitsForActive_ = false;
            engine_->onInterruption(true);
        } else if (type == media::AudioSessionInterruptionTypeEnded) {
            // Sound comes back only in the foreground.
            if (ui::Application::shared().applicationState() != ui::ApplicationState::Active)
                endWaitsForActive_ = true;
            else
                engine_->onInterruption(false);
        }
    } else if (notification.name == ui::ApplicationDidBecomeActiveNotification) {
        // Activation with no pending end does nothing, so an ordinary return to the foreground
        // never resumes the engine here.
        if (endWaitsForActive_) {
            endWaitsForActive_ = false;
            engine_->onInterruption(false);
        }
    }
}

void NimboAudioEngineSessionHandler::destroy() {
    if (!observing_) return;
    observing_ = false;
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

}  // namespace nimbo
