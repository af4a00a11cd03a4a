#pragma once
// OpenALAudioEngine: the audio engine on the platform's OpenAL output. It holds the
// device and its context, a pool of 24 sources, the decoded files by path (never
// evicted), every player it made and the ones playing, the main-thread callback queue,
// and the audio-session observer that turns interruptions into pause and resume.
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runtime/services/media/AudioEngine.h"

namespace media {
class AudioDevice;
}

namespace nimbo {

class NimboAudioEngineSessionHandler;
class ScriptEngineHost;

class OpenALAudioEngine : public AudioEngine {
public:
    static constexpr int kMaxSources = 24;

    // Opens the output and makes the pool. `runtime` tells the runtime mode (none: 0).
    explicit OpenALAudioEngine(ScriptEngineHost* runtime);
    // Stops every player (they lose their engine link), deletes the sources and the
    // decoded files, closes the output and stops observing the session.
    ~OpenALAudioEngine() override;

    AudioPlayer* createPlayer(NativeAudio* owner) override;
    void pause() override;
    void resume() override;
    void update(double frameTime) override;
    size_t memoryUsage() const override;
    void onInterruption(bool began) override;

    AudioCache* getCache(const std::string& path, AudioPlayer* player) override;
    AudioCache* findCache(const std::string& path) const override;
    void queueCallback(Callback callback) override;

    bool hasDevice() const override;
    unsigned acquireSource() override;
    void returnSource(unsigned source) override;
    void addActivePlayer(AudioPlayer* player) override;
    void removeActivePlayer(AudioPlayer* player) override;
    void forgetPlayer(AudioPlayer* player) override;
    AudioPlayer* findPlayer(int id) const override;

    int sourceCount() const { return sourceCount_; }
    int sourcesInUse() const;
    size_t activePlayerCount() const { return activePlayers_.size(); }
    bool isActive(const AudioPlayer* player) const;
    NimboAudioEngineSessionHandler* sessionHandler() const { return sessionHandler_.get(); }

private:
    struct Source {
        unsigned name = 0;
        bool inUse = false;
    };
    // The cache map's key for a path as given: absolute, or in the app's resources.
    static std::string cachePath(const std::string& path);
    void activateSession();

    ScriptEngineHost* runtime_;
    // Every player made, by its id (events on their way find their player by it).
    std::unordered_map<int, AudioPlayer*> players_;
    std::unordered_set<AudioPlayer*> activePlayers_;
    std::mutex callbackMutex_;
    std::vector<Callback> callbacks_;
    bool zeroSourceGenerated_ = false;
    int sourceCount_ = kMaxSources;
    Source sources_[kMaxSources];
    std::unordered_map<std::string, std::unique_ptr<AudioCache>> caches_;
    std::unique_ptr<NimboAudioEngineSessionHandler> sessionHandler_;
    std::unique_ptr<media::AudioDevice> device_;
};

}  // namespace nimbo
