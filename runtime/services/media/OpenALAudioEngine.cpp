/*
 * Implements the OpenAL engine. The constructor opens the device, activates the ambient audio
 * session and fills a fixed pool of source names; players created here are kept by id and borrow
 * pool sources. Decoding and event delivery go through a mutex-guarded callback queue, which
 * update drains each frame after turning finished active players into queued onEnd events. pause
 * and resume suspend or restart the device and the players, and interruptions from the session
 * handler drive them. The destructor detaches every player before clearing sources, caches and the
 * device.
 */
#include "runtime/services/media/OpenALAudioEngine.h"

#include <AL/al.h>
#include <AL/alc.h>

#include "platform/media/AudioOutput.h"
#include "platform/media/AudioSession.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/PlatformFiles.h"
#include "runtime/core/script/ScriptEngineHost.h"
#include "runtime/core/tasks/ExternalInterface.h"
#include "runtime/services/media/AudioCache.h"
#include "runtime/services/media/AudioPlayer.h"
#include "runtime/services/media/NativeAudio.h"
#include "runtime/services/media/NimboAudioEngineSessionHandler.h"

namespace nimbo {

namespace {
// Ids grow by one per player, so an id captured in a queued callback is not taken by a later
// player.
int g_nextPlayerId = 1;
}

OpenALAudioEngine::OpenALAudioEngine(ScriptEngineHost* runtime) : runtime_(runtime) {
    std::string error;
    device_ = media::AudioDevice::open(&error);
    if (device_) {
        activateSession();
        // held advances only on a usable name. On an AL error the pool shrinks to what was stored:
        // if the tenth call fails after nine good names, sourceCount_ becomes 9.
        for (int held = 0; held < kMaxSources;) {
            ALuint name = 0;
            // Clears any earlier error, so the check below sees only this call's error.
            alGetError();
            alGenSources(1, &name);
            ALenum err = alGetError();
            if (err != AL_NO_ERROR) {
                sourceCount_ = held;
                Log::print(Log::Error, "Audio:alGenSources FAILED! error = %x.", err);
                break;
            }
            if (name == 0) {
                // Name 0 means "no source" to the players: keep it aside, take another.
                zeroSourceGenerated_ = true;
                // held does not advance, so the loop still aims for kMaxSources usable names.
                continue;
            }
            sources_[held].name = name;
            sources_[held].inUse = false;
            ++held;
        }
        ALuint probe = 0;
        alGenBuffers(1, &probe);
        alDeleteBuffers(1, &probe);
    } else {
        // With no device the pool is empty, so acquireSource always returns 0.
        sourceCount_ = 0;
    }
    // The handler is made in both cases, so interruptions reach onInterruption even without a
    // device.
    sessionHandler_ = std::make_unique<NimboAudioEngineSessionHandler>(this);
}

OpenALAudioEngine::~OpenALAudioEngine() {
    // Each player is stopped and loses its source and engine pointer; streaming players also have
    // their rotating buffers deleted here.
    for (const auto& [id, player] : players_) {
        player->destroy();
        if (player->streaming) {
            alDeleteBuffers(AudioPlayer::kRotatingBuffers, player->rotatingBuffers);
            player->streaming = false;
        }
        player->source = 0;
        player->engine = nullptr;
    }
    if (device_) {
        device_->resume();
        // The name-0 source set aside in the constructor is deleted too.
        if (zeroSourceGenerated_) {
            ALuint zero = 0;
            alDeleteSources(1, &zero);
        }
        for (int i = 0; i < sourceCount_; ++i) alDeleteSources(1, &sources_[i].name);
    }
    caches_.clear();
    activePlayers_.clear();
    players_.clear();
    device_.reset();
    {
        // Takes the same lock as queueCallback.
        std::lock_guard<std::mutex> lock(callbackMutex_);
        callbacks_.clear();
    }
    if (sessionHandler_) sessionHandler_->destroy();
    sessionHandler_.reset();
}

void OpenALAudioEngine::activateSession() {
    media::AudioSession& session = media::AudioSession::sharedInstance();
    std::string error;
    if (!session.setCategory(media::AudioSessionCategoryAmbient, &error))
        Log::print(Log::Error, "Audio:setCategory %s", error.c_str());
    error.clear();
    if (!session.setActive(true, &error)) Log::print(Log::Error, "Audio:setActive %s", error.c_str());
}

AudioPlayer* OpenALAudioEngine::createPlayer(NativeAudio* owner) {
    auto* player = new AudioPlayer(this, owner, g_nextPlayerId++);
    players_.emplace(player->id, player);
    return player;
}

std::string OpenALAudioEngine::cachePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    return PlatformFiles::bundleResourcePath() + "/" + path;
}

AudioCache* OpenALAudioEngine::getCache(const std::string& path, AudioPlayer* player) {
    if (!player) return nullptr;
    auto it = caches_.find(path);
    AudioCache* cache;
    if (it != caches_.end()) {
        cache = it->second.get();
    } else {
        // Only the first request for a path makes a cache, opened at cachePath but keyed by the
        // path as given, and queues its decode for the next update; later requests share that
        // cache. Every call adds the player as a load listener.
        auto made = std::make_unique<AudioCache>(this, cachePath(path));
        cache = made.get();
        caches_.emplace(path, std::move(made));
        queueCallback([cache] { cache->decode(); });
    }
    cache->addLoadListener(player);
    return cache;
}

AudioCache* OpenALAudioEngine::findCache(const std::string& path) const {
    auto it = caches_.find(path);
    return it == caches_.end() ? nullptr : it->second.get();
}

void OpenALAudioEngine::queueCallback(Callback callback) {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callbacks_.push_back(std::move(callback));
}

void OpenALAudioEngine::update(double) {
    // Iterates a copy because the loop erases from activePlayers_.
    std::vector<AudioPlayer*> active(activePlayers_.begin(), activePlayers_.end());
    for (AudioPlayer* player : active) {
        // Players paused by the engine are skipped even if finished. The onEnd callback captures
        // only the id and looks the player up again when it runs, so a player forgotten in the
        // meantime gets no event.
        if (!player->isFinished() || player->pausedByEngine) continue;
        int id = player->id;
        queueCallback([this, id] {
            AudioPlayer* p = findPlayer(id);
            if (p && p->owner) p->owner->fireEvent(NativeAudio::kOnEnd, p);
        });
        player->releaseSource();
        activePlayers_.erase(player);
    }
    // Callbacks are swapped out under the lock and run without it; any callback queued while they
    // run waits for the next update.
    std::vector<Callback> run;
    {
        std::lock_guard<std::mutex> lock(callbackMutex_);
        run.swap(callbacks_);
    }
    for (Callback& callback : run) callback();
}

void OpenALAudioEngine::pause() {
    paused = true;
    // Ends true only if at least one player was active, which onInterruption uses to decide
    // whether to send AudioInterruptionBegin.
    playersPausedByEngine = false;
    std::vector<AudioPlayer*> active(activePlayers_.begin(), activePlayers_.end());
    for (AudioPlayer* player : active) {
        player->pause(true);
        playersPausedByEngine = true;
    }
    if (device_) device_->suspend();
}

void OpenALAudioEngine::resume() {
    paused = false;
    if (device_) {
        activateSession();
        device_->resume();
    }
    int mode = runtime_ ? runtime_->runtimeMode() : 0;
    // In runtime mode 1, players are not restarted here and the engine-paused mark is cleared.
    if (mode == 1) {
        playersPausedByEngine = false;
        return;
    }
    std::vector<AudioPlayer*> active(activePlayers_.begin(), activePlayers_.end());
    // Only players the engine itself paused are restarted.
    for (AudioPlayer* player : active)
        if (player->pausedByEngine) player->play(true);
}

void OpenALAudioEngine::onInterruption(bool began) {
    if (began) {
        // A began while already paused does nothing, so no second AudioInterruptionBegin is sent.
        if (paused) return;
        pause();
        if (playersPausedByEngine) ExternalInterface::sendGlobalEvent("AudioInterruptionBegin", nullptr);
        return;
    }
    // Read before resume, because resume clears it in runtime mode 1.
    bool hadPlayers = playersPausedByEngine;
    // While the runtime itself is paused the engine stays paused; its resume restarts it.
    if (!runtimePaused) resume();
    if (hadPlayers) ExternalInterface::sendGlobalEvent("AudioInterruptionEnd", nullptr);
}

// Counts the engine object plus one AudioPlayer size per player; caches and decoded data are not
// included.
size_t OpenALAudioEngine::memoryUsage() const { return sizeof(*this) + players_.size() * sizeof(AudioPlayer); }

bool OpenALAudioEngine::hasDevice() const { return device_ != nullptr; }

unsigned OpenALAudioEngine::acquireSource() {
    // Takes the first free slot in pool order, and returns 0 when every slot is in use or the pool
    // is empty.
    for (int i = 0; i < sourceCount_; ++i) {
        if (!sources_[i].inUse) {
            sources_[i].inUse = true;
            return sources_[i].name;
        }
    }
    return 0;
}

void OpenALAudioEngine::returnSource(unsigned source) {
    // A name that matches no slot, including 0, changes nothing.
    for (int i = 0; i < sourceCount_; ++i)
        if (sources_[i].name == source) sources_[i].inUse = false;
}

int OpenALAudioEngine::sourcesInUse() const {
    int n = 0;
    for (int i = 0; i < sourceCount_; ++i) n += sources_[i].inUse ? 1 : 0;
    return n;
}

void OpenALAudioEngine::addActivePlayer(AudioPlayer* player) { activePlayers_.insert(player); }
void OpenALAudioEngine::removeActivePlayer(AudioPlayer* player) { activePlayers_.erase(player); }
bool OpenALAudioEngine::isActive(const AudioPlayer* player) const {
    return activePlayers_.count(const_cast<AudioPlayer*>(player)) > 0;
}

void OpenALAudioEngine::forgetPlayer(AudioPlayer* player) {
    activePlayers_.erase(player);
    auto it = players_.find(player->id);
    // The entry is erased only if the id still maps to this same player.
    if (it != players_.end() && it->second == player) players_.erase(it);
}

AudioPlayer* OpenALAudioEngine::findPlayer(int id) const {
    auto it = players_.find(id);
    return it == players_.end() ? nullptr : it->second;
}

}  // namespace nimbo
