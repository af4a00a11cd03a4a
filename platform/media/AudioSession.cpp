/*
 * Keeps the process's single audio session state under one mutex: category, active flag,
 * interruption flag, app state and armed test failures. Interruption changes are announced as
 * notifications on the main run loop. Each setter first consumes a failure armed by failNext,
 * which fails just that one call. beginInterruption and endInterruption change state under the
 * lock and post outside it, and each ignores a repeat, so began and ended notifications alternate.
 */
#include "platform/media/AudioSession.h"

#include <array>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace media {

// A function-local static, built on first use and kept for the life of the process; the private
// constructor makes this the only instance.
AudioSession& AudioSession::sharedInstance() {
    static AudioSession session;
    return session;
}

// Picks the flag and text for the operation. An armed failure is disarmed as it is taken, so only
// the next call fails, and its message is copied into error when one is given.
bool AudioSession::takeInjectedFailure(Operation operation, std::string* error) {
    bool& armed = operation == Operation::SetCategory ? failCategorySet_ : failActiveSet_;
    std::string& text = operation == Operation::SetCategory ? failCategory_ : failActive_;
    if (!armed) return false;
    armed = false;
    if (error) *error = text;
    return true;
}

bool AudioSession::setCategory(const std::string& category, std::string* error) {
    static const std::array<const char*, 6> known = {
        AudioSessionCategoryAmbient, AudioSessionCategorySoloAmbient, AudioSessionCategoryPlayback,
        AudioSessionCategoryRecord,  AudioSessionCategoryPlayAndRecord, AudioSessionCategoryMultiRoute};
    std::lock_guard<std::mutex> lock(mutex_);
    // An injected failure wins even over a known category and leaves category_ unchanged.
    if (takeInjectedFailure(Operation::SetCategory, error)) return false;
    for (const char* name : known) {
        if (category == name) {
            category_ = category;
            return true;
        }
    }
    // Names are compared exactly, so a different case counts as unknown, and the old category
    // stays.
    if (error) *error = "The operation couldn't be completed. (unknown audio session category \"" + category + "\")";
    return false;
}

std::string AudioSession::category() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return category_;
}

bool AudioSession::setActive(bool active, std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (takeInjectedFailure(Operation::SetActive, error)) return false;
    active_ = active;
    return true;
}

bool AudioSession::isActive() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return active_;
}

bool AudioSession::isInterrupted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return interrupted_;
}

void AudioSession::beginInterruption() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (interrupted_) return;
        interrupted_ = true;
        // An interruption deactivates the session, but ending it does not reactivate it; that
        // takes a setActive call.
        active_ = false;
    }
    // Posted after the lock is released, because delivery on this thread runs observers that may
    // call back into the session.
    postInterruption(AudioSessionInterruptionTypeBegan, 0);
}

void AudioSession::endInterruption(bool shouldResume) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!interrupted_) return;
        interrupted_ = false;
    }
    postInterruption(AudioSessionInterruptionTypeEnded, shouldResume ? AudioSessionInterruptionOptionShouldResume : 0);
}

void AudioSession::postInterruption(int type, int options) {
    foundation::Value info = foundation::Value::dictionary({{AudioSessionInterruptionTypeKey, type}});
    if (type == AudioSessionInterruptionTypeEnded) info.set(AudioSessionInterruptionOptionKey, options);
    // The lambda holds its own copy of info, so a delivery posted to the main loop does not depend
    // on this call's local.
    auto deliver = [this, info] {
        foundation::NotificationCenter::defaultCenter().post(AudioSessionInterruptionNotification, this, info);
    };
    // Observers hear of interruptions on the main thread, in the order they happened.
    if (foundation::RunLoop::main().isCurrentThread())
        deliver();
    else
        foundation::RunLoop::main().post(deliver);
}

void AudioSession::applicationDidBecomeActive() {
    std::lock_guard<std::mutex> lock(mutex_);
    appState_ = ApplicationState::Active;
}

void AudioSession::applicationWillResignActive() {
    std::lock_guard<std::mutex> lock(mutex_);
    appState_ = ApplicationState::Inactive;
}

void AudioSession::applicationDidEnterBackground() {
    std::lock_guard<std::mutex> lock(mutex_);
    appState_ = ApplicationState::Background;
}

// Returning from the background lands in Inactive; only applicationDidBecomeActive goes back to
// Active.
void AudioSession::applicationWillEnterForeground() {
    std::lock_guard<std::mutex> lock(mutex_);
    appState_ = ApplicationState::Inactive;
}

ApplicationState AudioSession::applicationState() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return appState_;
}

void AudioSession::failNext(Operation operation, const std::string& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (operation == Operation::SetCategory) {
        failCategory_ = message;
        failCategorySet_ = true;
    } else {
        failActive_ = message;
        failActiveSet_ = true;
    }
}

void AudioSession::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    category_ = AudioSessionCategorySoloAmbient;
    active_ = false;
    interrupted_ = false;
    appState_ = ApplicationState::Active;
    failCategorySet_ = failActiveSet_ = false;
    failCategory_.clear();
    failActive_.clear();
}

}  // namespace media
