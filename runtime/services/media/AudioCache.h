#pragma once
// AudioCache: one sound file decoded to 16-bit PCM. A file whose PCM is at most 1 MiB is
// decoded whole into one OpenAL buffer; a longer one keeps only its first three 0.1 s
// blocks and is streamed by its players. When decoding ends the cache starts the players
// waiting to play and tells the owners waiting for the load result, through the engine's
// main-thread callback queue.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace nimbo {

class AudioEngine;
class AudioPlayer;

class AudioCache {
public:
    enum State { New = 0, Decoding = 1, Ready = 2, Failed = 3 };
    // Above this many bytes of PCM a file is streamed.
    static constexpr int kMaxWholeBytes = 0x100000;
    static constexpr int kStreamBlocks = 3;

    AudioCache(AudioEngine* engine, std::string path);
    // Deletes the whole-file buffer (the engine's context must be current).
    ~AudioCache();
    AudioCache(const AudioCache&) = delete;
    AudioCache& operator=(const AudioCache&) = delete;

    // Decodes the file (main thread, as a task of the engine's queue), then queues the
    // listener run.
    void decode();

    // A player that starts as soon as the cache is ready.
    void addPlayListener(AudioPlayer* player);
    // A player whose owner gets "onCanplay" or "onError" when decoding has ended.
    void addLoadListener(AudioPlayer* player);
    void removeListener(AudioPlayer* player);
    // Starts the waiting players and reports the load result (main thread).
    void runListeners();

    int state = New;
    int format = 0;       // AL_FORMAT_MONO16 or AL_FORMAT_STEREO16
    int channels = 0;
    int sampleRate = 0;
    unsigned buffer = 0;  // the whole-file buffer; 0 when none
    std::array<std::vector<std::int16_t>, kStreamBlocks> blocks;
    std::array<unsigned, kStreamBlocks> blockSizes{};  // bytes actually read per block
    unsigned blockBytes = 0;
    unsigned framesPerBlock = 0;  // 0.1 s of frames; 0 when not streamed
    std::string path;
    bool decoded = false;
    std::int64_t pcmBytes = 0;
    float duration = 0;
    int bytesPerFrame = 0;
    std::int64_t bytesRead = 0;

    bool isStreamed() const { return framesPerBlock > 0; }

private:
    bool decodeFile();
    void queueListenerRun();

    AudioEngine* engine_;
    bool callbacksQueued_ = false;
    std::vector<AudioPlayer*> playListeners_;
    std::vector<AudioPlayer*> loadListeners_;
};

}  // namespace nimbo
