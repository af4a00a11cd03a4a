#pragma once
// AudioPlayer: plays one decoded file (AudioCache) on one source of the engine's pool,
// keeps the playing position and seeks. A streamed file is played by a thread of its own
// that refills three rotating OpenAL buffers, 0.1 s each. Made only by the engine's
// createPlayer; the owning NativeAudio deletes it.
#include <atomic>
#include <chrono>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace nimbo {

class AudioCache;
class AudioEngine;
class NativeAudio;

class AudioPlayer {
public:
    static constexpr int kRotatingBuffers = 3;
    // How long a streaming thread sleeps between looks at its buffers (75 ms; a stop wakes
    // it). Tests lengthen it to see that a stop does not wait for the sleep.
    static void setStreamWait(std::chrono::milliseconds wait);

    AudioPlayer(AudioEngine* engine, NativeAudio* owner, int id);
    // Stops, deletes the rotating buffers and leaves the engine's sets.
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Starts playing: at once when the cache is ready, else when decoding ends. With
    // `resume` the kept position is applied (the engine's resume).
    void play(bool resume);
    // Keeps the position and gives the source back. A pause by the engine keeps the
    // player active so that the engine's resume starts it again.
    void pause(bool byEngine);
    // Seconds from the start.
    float getCurrentTime();
    // Moves to `seconds`; false when the position could not be applied now (it is kept
    // and applied at the next start).
    bool setCurrentTime(float seconds);
    // The source stopped by itself after it was started (or there is none).
    bool isFinished();
    // Stops and gives the source back to the pool.
    void releaseSource();
    // Stops the streaming thread and the source, and leaves the cache (main thread).
    void destroy();
    // Starts the source on the ready cache (also run by the cache's listener run).
    bool startSource();
    // Applies the volume to the source when there is one.
    void applyVolume();

    AudioCache* cache = nullptr;
    float volume = 1.0f;
    std::atomic<bool> stopped{true};
    bool failed = false;
    bool ready = false;
    bool pausedByEngine = false;
    unsigned source = 0;
    std::atomic<float> currentTime{0.0f};
    bool streaming = false;
    unsigned rotatingBuffers[kRotatingBuffers] = {0, 0, 0};
    std::atomic<bool> timeDirty{false};
    std::atomic<bool> threadExited{false};
    const int id;
    std::string path;
    NativeAudio* const owner;
    AudioEngine* engine;

private:
    void streamingThread(long startFrame);
    // Stops the thread and the source. Keeping the place leaves the cache link and the
    // position, which the next start applies; otherwise the player leaves its cache.
    void stop(bool keepPlace);

    std::unique_ptr<std::thread> thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
};

}  // namespace nimbo
