/*
 * Holds the runtime's audio engine and forwards frames, pauses and resumes to it. g_current points
 * at the system initialised last, so script classes can find it.
 */
#include "runtime/services/media/MediaSystem.h"

#include "runtime/services/media/OpenALAudioEngine.h"

namespace nimbo {

namespace {
MediaSystem* g_current = nullptr;
}

MediaSystem::MediaSystem(ScriptEngineHost* runtime) : runtime_(runtime) {}

MediaSystem::~MediaSystem() {
    // Cleared only when it points here, so a newer system's pointer stays.
    if (g_current == this) g_current = nullptr;
    engine_.reset();
}

MediaSystem* MediaSystem::current() { return g_current; }

bool MediaSystem::init() {
    if (!engine_) engine_ = std::make_unique<OpenALAudioEngine>(runtime_);
    g_current = this;
    return engine_ != nullptr;
}

void MediaSystem::update(double frameTime) {
    if (engine_) engine_->update(frameTime);
}

void MediaSystem::pause() {
    if (!engine_) return;
    // Set before the engine's pause, so interruption handling sees the runtime paused.
    engine_->runtimePaused = true;
    engine_->pause();
}

void MediaSystem::resume() {
    if (!engine_) return;
    engine_->runtimePaused = false;
    engine_->resume();
}

std::string MediaSystem::resolveSource(const std::string& source) const {
    if (!resolver_) return source;
    std::string file = resolver_(source);
    // An empty lookup result keeps the source as given.
    return file.empty() ? source : file;
}

}  // namespace nimbo
