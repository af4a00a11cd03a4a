#pragma once
// AudioEngine: the game's sound engine, one per runtime (owned by the MediaSystem). It
// owns the output device, a fixed pool of sources, the decoded files by path, every
// player it made, and a queue of callbacks that runs on the main thread once per frame.
// The one implementation is OpenALAudioEngine; players and caches reach the engine only
// through this interface.
#include <cstddef>
#include <functional>
#include <string>

namespace nimbo {

class AudioCache;
class AudioPlayer;
class NativeAudio;

class AudioEngine {
public:
    using Callback = std::function<void()>;

    AudioEngine() = default;
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;
    virtual ~AudioEngine() = default;

    // A new player owned by the caller (its owner receives the events), volume 1.0.
    virtual AudioPlayer* createPlayer(NativeAudio* owner) = 0;
    // The runtime leaves the foreground, or an interruption begins: playing sounds keep
    // their place and give their sources back.
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Once per frame on the main thread: finished players are released and the callback
    // queue is drained.
    virtual void update(double frameTime) = 0;
    // An estimate of the engine's memory in bytes.
    virtual size_t memoryUsage() const = 0;
    virtual void onInterruption(bool began) = 0;

    // The decoded file of a path (relative paths are in the app's resources), made and
    // queued for decoding on first use; the player waits for its load result. None
    // without a player.
    virtual AudioCache* getCache(const std::string& path, AudioPlayer* player) = 0;
    // The cache already made for a player's path (as given to getCache), or none.
    virtual AudioCache* findCache(const std::string& path) const = 0;
    // Appends work for the main thread; callable from any thread.
    virtual void queueCallback(Callback callback) = 0;

    // ---- used by the players
    // Whether an output device opened; without one players stay silent.
    virtual bool hasDevice() const = 0;
    // The first free source of the pool, marked in use; 0 when none is free.
    virtual unsigned acquireSource() = 0;
    virtual void returnSource(unsigned source) = 0;
    virtual void addActivePlayer(AudioPlayer* player) = 0;
    virtual void removeActivePlayer(AudioPlayer* player) = 0;
    // A player being deleted leaves every set of the engine.
    virtual void forgetPlayer(AudioPlayer* player) = 0;
    // The live player with the id, or none (events queued for a player that is gone).
    virtual AudioPlayer* findPlayer(int id) const = 0;

    // The engine is paused (by the runtime or an interruption).
    bool paused = false;
    // The last pause found active players and paused them.
    bool playersPausedByEngine = false;
    // The runtime itself is paused (set by the media system around its pause and resume):
    // the end of an interruption then leaves the engine paused.
    bool runtimePaused = false;
};

}  // namespace nimbo
