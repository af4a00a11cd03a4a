#pragma once
// Watches the audio session's interruptions and the application becoming active for an
// audio engine. An interruption that ends while the app is not active is handed to the
// engine only when the app becomes active again.
#include "platform/foundation/NotificationCenter.h"

namespace nimbo {

class AudioEngine;

class NimboAudioEngineSessionHandler {
public:
    // Starts observing for the engine (not owned).
    explicit NimboAudioEngineSessionHandler(AudioEngine* engine);
    ~NimboAudioEngineSessionHandler();
    NimboAudioEngineSessionHandler(const NimboAudioEngineSessionHandler&) = delete;
    NimboAudioEngineSessionHandler& operator=(const NimboAudioEngineSessionHandler&) = delete;

    void handleInterruption(const foundation::Notification& notification);
    // Stops observing.
    void destroy();

    bool endWaitsForActive() const { return endWaitsForActive_; }

private:
    AudioEngine* engine_;
    bool endWaitsForActive_ = false;
    bool observing_ = false;
};

}  // namespace nimbo
