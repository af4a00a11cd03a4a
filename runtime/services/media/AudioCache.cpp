/*
 * Decodes one audio file and tells waiting players when it is done. decode() runs decodeFile and
 * moves state from Decoding to Ready or Failed. A file whose PCM fits kMaxWholeBytes goes into one
 * OpenAL buffer; a larger one keeps only its first kStreamBlocks blocks for players to stream
 * from. Players register as play or load listeners; when decoding ends, or one joins a finished
 * cache, a single engine callback is queued. runListeners then starts or fails the play listeners
 * and fires canplay or error to the load listeners.
 */
#include "runtime/services/media/AudioCache.h"

#include <AL/al.h>

#include <algorithm>
#include <memory>

#include "platform/media/AudioFile.h"
#include "platform/media/AudioOutput.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/services/media/AudioEngine.h"
#include "runtime/services/media/AudioPlayer.h"
#include "runtime/services/media/NativeAudio.h"

namespace nimbo {

AudioCache::AudioCache(AudioEngine* engine, std::string path) : path(std::move(path)), engine_(engine) {}

AudioCache::~AudioCache() {
    if (buffer) alDeleteBuffers(1, &buffer);
}

bool AudioCache::decodeFile() {
    std::string error;
    std::unique_ptr<media::AudioFile> file = media::AudioFile::open(path, &error);
    if (!file) {
        Log::print(Log::Error, "Audio:AC Open FAILED, Error = %ld", -1L);
        return false;
    }
    if (file->channels() > 2) {
        Log::print(Log::Error, "Audio:Unsupported Format, channel count is greater than stereo");
        return false;
    }
    channels = file->channels();
    sampleRate = file->sampleRate();
    bytesPerFrame = file->bytesPerFrame();
    const std::int64_t frames = file->frames();
    pcmBytes = bytesPerFrame * frames;
    format = media::pcm16Format(channels);
    duration = sampleRate > 0 ? static_cast<float>(frames) / sampleRate : 0.0f;

    if (pcmBytes > kMaxWholeBytes) {
        // Streamed: only the first three blocks are kept; the players read the rest.
        framesPerBlock = static_cast<unsigned>(sampleRate * 0.1);
        if (framesPerBlock == 0) return false;
        blockBytes = framesPerBlock * bytesPerFrame;
        for (int i = 0; i < kStreamBlocks; ++i) {
            blocks[i].assign(static_cast<size_t>(framesPerBlock) * channels, 0);
            long got = file->read(blocks[i].data(), framesPerBlock);
            // A failed read counts as an empty block; near the end of the file a block may hold
            // less than blockBytes.
            if (got < 0) got = 0;
            blockSizes[i] = static_cast<unsigned>(got) * bytesPerFrame;
        }
        return true;
    }

    // Whole: read in chunks of 0.3 s, then hand the PCM to one buffer. This OpenAL copies
    // buffer data, so the decoded memory is freed afterwards.
    std::vector<std::int16_t> pcm(static_cast<size_t>(pcmBytes / 2));
    // Chunks of 0.3 s and at least one frame, e.g. 13230 frames at 44100 Hz.
    const long chunk = std::max(1L, static_cast<long>(sampleRate * 0.3));
    std::int64_t framesRead = 0;
    bytesRead = 0;
    while (framesRead < frames) {
        long want = static_cast<long>(std::min<std::int64_t>(chunk, frames - framesRead));
        long got = file->read(pcm.data() + framesRead * channels, want);
        // A short or failed read stops the loop; the vector starts zeroed, so an unread tail stays
        // silent while bytesRead records what was read.
        if (got <= 0) break;
        framesRead += got;
        bytesRead = framesRead * bytesPerFrame;
    }
    // Without an output the sound is known but never played: no buffer.
    if (!engine_->hasDevice()) return true;
    // Clears any pending error so that the check below sees only alGenBuffers's own.
    alGetError();
    alGenBuffers(1, &buffer);
    ALenum err = alGetError();
    if (err != AL_NO_ERROR) {
        buffer = 0;
        Log::print(Log::Error, "Audio:Attaching audio to buffer FAILED: %x", err);
        return false;
    }
    // On this failure the buffer id stays set; decode() deletes it when it marks the cache Failed.
    if (!media::bufferPcm16(buffer, channels, sampleRate, pcm.data(), static_cast<size_t>(frames))) {
        Log::print(Log::Error, "Audio:Attaching audio to buffer FAILED: %x", alGetError());
        return false;
    }
    return true;
}

void AudioCache::decode() {
    decoded = false;
    state = Decoding;
    if (decodeFile()) {
        state = Ready;
    } else {
        state = Failed;
        if (buffer) {
            alDeleteBuffers(1, &buffer);
            buffer = 0;
        }
    }
    decoded = true;
    queueListenerRun();
}

void AudioCache::queueListenerRun() {
    // Triggers before the callback runs share one run; runListeners clears the flag first, so
    // listeners added during a run queue a new one.
    if (callbacksQueued_) return;
    callbacksQueued_ = true;
    engine_->queueCallback([this] { runListeners(); });
}

void AudioCache::addPlayListener(AudioPlayer* player) {
    playListeners_.push_back(player);
    // A listener added while New or Decoding needs no run yet: the one queued at the end of
    // decode() serves it.
    if (state == Ready || state == Failed)
        queueListenerRun();
    else if (state != New && state != Decoding)
        Log::print(Log::Error, "Audio:PlayCB Invalid state: %d", state);
}

void AudioCache::addLoadListener(AudioPlayer* player) {
    loadListeners_.push_back(player);
    if (state == Ready || state == Failed)
        queueListenerRun();
    else if (state != New && state != Decoding)
        Log::print(Log::Error, "Audio:LoadCB Invalid state: %d", state);
}

void AudioCache::removeListener(AudioPlayer* player) {
    playListeners_.erase(std::remove(playListeners_.begin(), playListeners_.end(), player), playListeners_.end());
    loadListeners_.erase(std::remove(loadListeners_.begin(), loadListeners_.end(), player), loadListeners_.end());
}

void AudioCache::runListeners() {
    callbacksQueued_ = false;
    if (state != Ready && state != Failed) {
        Log::print(Log::Error, "Audio:LoadCB Invalid state: %d", state);
        return;
    }
    // Starting a player or firing an event may add or remove listeners: work on copies.
    std::vector<AudioPlayer*> players;
    // Swapping empties the member list, so players added during the loop wait for the next run
    // instead of being visited now.
    players.swap(playListeners_);
    for (AudioPlayer* player : players) {
        if (state == Ready)
            player->startSource();
        else
            player->failed = true;
    }
    std::vector<AudioPlayer*> waiting;
    waiting.swap(loadListeners_);
    // An event may destroy other players of this list: each is looked up again by id.
    std::vector<int> ids;
    for (AudioPlayer* player : waiting) ids.push_back(player->id);
    for (int id : ids) {
        // A player destroyed by an earlier event is no longer found, and one without an owner gets
        // no event.
        AudioPlayer* player = engine_->findPlayer(id);
        if (player && player->owner)
            player->owner->fireEvent(state == Ready ? NativeAudio::kOnCanplay : NativeAudio::kOnError, player);
    }
}

}  // namespace nimbo
