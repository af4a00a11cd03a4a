#pragma once
// MediaSystem: the runtime's sound. A member of the runtime object: init (at the
// runtime's start) creates the audio engine, update runs it once per frame, pause and
// resume follow the runtime's own. The system that was initialised last is the one the
// script classes reach (one runtime exists at a time).
#include <functional>
#include <memory>
#include <string>

namespace nimbo {

class AudioEngine;
class ScriptEngineHost;

class MediaSystem {
public:
    // `runtime` is the runtime object, for its mode; none counts as mode 0.
    explicit MediaSystem(ScriptEngineHost* runtime);
    // Deletes the engine.
    ~MediaSystem();
    MediaSystem(const MediaSystem&) = delete;
    MediaSystem& operator=(const MediaSystem&) = delete;

    // Creates the engine when there is none; true when it exists.
    bool init();
    // The engine's frame work with the seconds since the last frame.
    void update(double frameTime);
    void pause();
    void resume();

    AudioEngine* audioEngine() const { return engine_.get(); }
    ScriptEngineHost* runtime() const { return runtime_; }

    // In the mini-game runtime mode 2 a sound's source is looked up in the runtime's
    // resources (packages extracted to disk); the runtime object installs the lookup.
    // It returns the file to play, or an empty string to keep the source as given.
    using SourceResolver = std::function<std::string(const std::string& source)>;
    void setSourceResolver(SourceResolver resolver) { resolver_ = std::move(resolver); }
    std::string resolveSource(const std::string& source) const;

    // The media system of the current runtime, or none.
    static MediaSystem* current();

private:
    ScriptEngineHost* runtime_;
    std::unique_ptr<AudioEngine> engine_;
    SourceResolver resolver_;
};

}  // namespace nimbo
