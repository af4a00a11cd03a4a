/*
 * Plays one decoded sound on a source taken from the engine's pool. play() takes a source and the
 * cache, then either starts at once through startSource() or waits as a play listener of the
 * cache. A whole-file cache is attached as the source's buffer and seeked with AL_SEC_OFFSET. A
 * streamed one plays three rotating buffers that streamingThread() refills from its own file
 * handle. The main thread and that thread share stopped, currentTime and timeDirty; stop() wakes
 * and joins the thread before it touches the source. pause() and releaseSource() keep the position
 * for the next start, while destroy() also leaves the cache.
 */
#include "runtime/services/media/AudioPlayer.h"

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/media/AudioFile.h"
#include "platform/media/AudioOutput.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/services/media/AudioCache.h"
#include "runtime/services/media/AudioEngine.h"
#include "runtime/services/media/NativeAudio.h"

namespace nimbo {

namespace {

// How long the streaming threads sleep between looks at their buffers.
std::atomic<std::chrono::milliseconds::rep> streamWaitMs{75};
// Seconds of progress between two "onTimeUpdate" events.
constexpr float kTimeUpdateStep = 0.3f;

// The count is whole frames, not samples: 4410 stereo frames are 8820 int16 values. The channel
// count and sample rate come from the cache.
bool fillBuffer(unsigned buffer, const AudioCache& cache, const std::int16_t* samples, long frames) {
    return media::bufferPcm16(buffer, cache.channels, cache.sampleRate, samples, static_cast<size_t>(frames));
}

}  // namespace

// stopped starts true, so stop() does nothing until the owner sets it false after load.
AudioPlayer::AudioPlayer(AudioEngine* engine, NativeAudio* owner, int id) : id(id), owner(owner), engine(engine) {}

// destroy() joins the streaming thread first, because that thread uses the source and the rotating
// buffers that are deleted and returned next. forgetPlayer() comes last, so queued callbacks that
// look up the id find no player.
AudioPlayer::~AudioPlayer() {
    destroy();
    if (streaming) alDeleteBuffers(kRotatingBuffers, rotatingBuffers);
    if (source && engine) engine->returnSource(source);
    if (engine) engine->forgetPlayer(this);
}

void AudioPlayer::play(bool resume) {
    // Clears and logs any error left by earlier calls, so the later alGetError checks see only
    // their own errors.
    ALenum pending = alGetError();
    if (pending != AL_NO_ERROR) Log::print(Log::Error, "Audio:play. Error code : %x.", pending);
    if (!engine || !engine->hasDevice()) return;
    // While the engine is paused no source is taken: the player is only put in the active set, so
    // that the engine's resume can start it.
    pausedByEngine = engine->paused;
    stopped = false;
    if (!engine->paused) {
        if (!source) {
            // A source is taken once and kept across plays until releaseSource() gives it back.
            source = engine->acquireSource();
            if (!source) {
                // Every source is in use: no sound. The start still ends, at the engine's
                // next update ("onEnd"), so that its owner can play again later.
                engine->addActivePlayer(this);
                return;
            }
        }
        if (!cache) {
            // After a full stop the cache link is gone. Only a cache already made for the path is
            // found; without one the start is dropped and the player does not join the active set.
            cache = engine->findCache(path);
            if (!cache) return;
        }
        // A kept position (a pause) is applied by the start.
        if (resume && currentTime > 0) timeDirty = true;
        // Not yet decoded: the cache's listener run calls startSource() when decoding ends.
        if (cache->state == AudioCache::Ready)
            startSource();
        else
            cache->addPlayListener(this);
        // This is the engine's resume. The player stayed in the active set through the engine's
        // pause, so it is not added again. The kept position is applied again to a started
        // whole-file source.
        if (resume) {
            setCurrentTime(currentTime);
            return;
        }
    }
    engine->addActivePlayer(this);
}

bool AudioPlayer::startSource() {
    // Needs a decoded cache and a source; a start that fails is recorded in failed.
    if (!cache || cache->state != AudioCache::Ready || !source) {
        Log::print(Log::Error, "alBuffer isn't ready for playing!");
        failed = true;
        return false;
    }
    // Detaches whatever the source held before (a static buffer or a rotating queue), so that a
    // new buffer or queue can be set. Pitch, gain (from volume) and looping are reset on every
    // start.
    alSourcei(source, AL_BUFFER, 0);
    alSourcef(source, AL_PITCH, 1.0f);
    alSourcef(source, AL_GAIN, volume);
    alSourcei(source, AL_LOOPING, AL_FALSE);

    bool filled = false;
    if (cache->isStreamed()) {
        // The rotating buffers are made once per player and are deleted only by the destructor.
        if (!streaming) {
            alGetError();
            alGenBuffers(kRotatingBuffers, rotatingBuffers);
            ALenum err = alGetError();
            if (err != AL_NO_ERROR) {
                Log::print(Log::Error, "Audio:alGenBuffers error code:%x", err);
                failed = true;
                return false;
            }
            streaming = true;
        }
        // Without a pending position, the three buffers take the cache's preloaded blocks, so
        // sound starts before the file is read. blockSizes are in bytes: 17640 bytes of 16-bit
        // stereo (4 bytes a frame) give 4410 frames.
        if (!timeDirty) {
            for (int i = 0; i < kRotatingBuffers; ++i)
                fillBuffer(rotatingBuffers[i], *cache, cache->blocks[i].data(),
                           cache->blockSizes[i] / cache->bytesPerFrame);
            filled = true;
        }
    }

    bool ok = true;
    {
        // The thread is created under mutex_, the same lock stop() takes to set stopped.
        std::lock_guard<std::mutex> lock(mutex_);
        if (cache->isStreamed()) {
            // Cleared before each new thread, so it turns true only when this run's thread
            // returns.
            threadExited = false;
            if (filled) {
                alSourceQueueBuffers(source, kRotatingBuffers, rotatingBuffers);
                // The thread goes on after the preloaded blocks: at 44100 Hz framesPerBlock is
                // 4410, so it seeks to frame 13230.
                long start = static_cast<long>(AudioCache::kStreamBlocks) * cache->framesPerBlock;
                thread_ = std::make_unique<std::thread>(&AudioPlayer::streamingThread, this, start);
                alSourcePlay(source);
            } else {
                // With a pending position, the thread seeks, fills and starts the source itself. A
                // source left stopped is rewound to its initial state first.
                ALint state = 0;
                alGetSourcei(source, AL_SOURCE_STATE, &state);
                if (state == AL_STOPPED) alSourceRewind(source);
                thread_ = std::make_unique<std::thread>(&AudioPlayer::streamingThread, this, 0L);
            }
        } else {
            // A whole-file sound plays the cache's single buffer. A pending position is applied as
            // an offset; one at or past the duration (2.5 s or more in a 2.5 s sound) plays
            // nothing.
            alSourcei(source, AL_BUFFER, static_cast<ALint>(cache->buffer));
            bool atEnd = false;
            if (timeDirty) {
                timeDirty = false;
                float t = currentTime;
                if (t > cache->duration) Log::print(Log::Error, "Audio:time > duration, time:%.2f", t);
                if (t >= cache->duration) {
                    atEnd = true;
                } else {
                    alGetError();
                    alSourcef(source, AL_SEC_OFFSET, t);
                    ALenum err = alGetError();
                    if (err != AL_NO_ERROR) {
                        Log::print(Log::Error, "Audio:Set AL_SEC_OFFSET error code:%x", err);
                        ok = false;
                    }
                }
            }
            if (ok) alSourcePlay(source);
            // Started at its end, the sound has nothing to play: it ends at once, and the
            // engine's next update reports it ended.
            if (ok && atEnd) alSourceStop(source);
        }
    }
    // This alGetError also reports errors left by the source calls above.
    if (ok) {
        ALenum err = alGetError();
        if (err != AL_NO_ERROR) {
            Log::print(Log::Error, "Audio:alSourcePlay error code:%x", err);
            ok = false;
        }
    }
    if (!ok) {
        failed = true;
        return false;
    }
    // From here on, getCurrentTime() and isFinished() consult the source.
    ready = true;
    return true;
}

// Opens its own handle on the file, so its read position is shared with nothing else.
void AudioPlayer::streamingThread(long startFrame) {
    Log::threadTag();
    std::string error;
    std::unique_ptr<media::AudioFile> file = media::AudioFile::open(cache->path, &error);
    if (!file) {
        Log::print(Log::Error, "Audio:AP Open FAILED, Error = %ld", -1L);
        threadExited = true;
        return;
    }
    const AudioCache& c = *cache;
    const long framesPerBlock = static_cast<long>(c.framesPerBlock);
    const std::int64_t totalFrames = file->frames();
    std::vector<std::int16_t> block(static_cast<size_t>(framesPerBlock) * c.channels);

    // startFrame 0 means that a pending position is applied here.
    if (startFrame > 0) {
        file->seek(startFrame);
    } else {
        // A pending position: seek there and fill the three buffers from it.
        timeDirty = false;
        // For example, 1.5 s at 44100 Hz is frame 66150.
        std::int64_t frame = static_cast<std::int64_t>(static_cast<double>(currentTime) * c.sampleRate);
        std::int64_t remaining = totalFrames - frame;
        if (currentTime >= c.duration || remaining < 3) {
            // Nothing left to play: the source is started and stopped, so the sound ends.
            alSourcePlay(source);
            alSourceStop(source);
            currentTime = 0;
            threadExited = true;
            return;
        }
        file->seek(frame);
        // Each of the three buffers gets at most one block, and a short tail is split evenly: 6000
        // frames left with 4410-frame blocks give 2000 frames each. With fewer than 3 frames left,
        // a buffer could not get even one frame, so that case ends above. A failed read fills an
        // empty buffer.
        long each = static_cast<long>(std::min<std::int64_t>(framesPerBlock, remaining / 3));
        for (int i = 0; i < kRotatingBuffers; ++i) {
            long got = std::max(0L, file->read(block.data(), each));
            fillBuffer(rotatingBuffers[i], c, block.data(), got);
        }
        alSourceQueueBuffers(source, kRotatingBuffers, rotatingBuffers);
        alSourcePlay(source);
    }

    float lastReport = currentTime;
    bool ended = false;
    while (!stopped) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        // Buffers are refilled only while the source plays; otherwise the source is only polled.
        if (state == AL_PLAYING) {
            ALint processed = 0;
            alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
            while (processed-- > 0 && !ended) {
                // A seek from setCurrentTime() is applied at the next processed buffer: the file
                // moves there, and the reads that follow start from that point.
                if (timeDirty) {
                    timeDirty = false;
                    if (currentTime >= c.duration) {
                        currentTime = 0;
                        ended = true;
                        break;
                    }
                    file->seek(static_cast<std::int64_t>(static_cast<double>(currentTime) * c.sampleRate));
                } else {
                    // Each processed buffer counts as 0.1 s, capped at the duration, so the kept
                    // position advances in 0.1 s steps.
                    float t = std::min(currentTime + 0.1f, c.duration);
                    currentTime = t;
                    if (t - lastReport > kTimeUpdateStep) {
                        lastReport = t;
                        // The callback captures the engine and the id, not this. The player may be
                        // deleted before the main thread runs the callback, and findPlayer() then
                        // returns none.
                        AudioEngine* e = engine;
                        int playerId = id;
                        e->queueCallback([e, playerId] {
                            AudioPlayer* player = e->findPlayer(playerId);
                            if (player && player->owner) player->owner->fireEvent(NativeAudio::kOnTimeUpdate, player);
                        });
                    }
                }
                long got = file->read(block.data(), framesPerBlock);
                // At the end of the file nothing is requeued. The queued buffers play out and the
                // source stops by itself, which isFinished() reports.
                if (got <= 0) {
                    ended = true;
                    break;
                }
                unsigned buffer = 0;
                // The processed buffer is taken off the front, refilled and put back at the end,
                // so the three buffers keep rotating.
                alSourceUnqueueBuffers(source, 1, &buffer);
                fillBuffer(buffer, c, block.data(), got);
                alSourceQueueBuffers(source, 1, &buffer);
            }
        }
        // stopped is checked under the lock that stop() sets it with. A stop that lands between
        // the check and the wait therefore still wakes the thread at once, instead of after
        // streamWaitMs.
        std::unique_lock<std::mutex> lock(mutex_);
        if (stopped || ended) break;
        wake_.wait_for(lock, std::chrono::milliseconds(streamWaitMs.load()));
    }
    threadExited = true;
}

// Without a source or a decoded cache there is nothing to keep. The position is read before
// releaseSource(), because stopping the source loses its offset.
void AudioPlayer::pause(bool byEngine) {
    pausedByEngine = byEngine;
    if (!source || !cache || !cache->decoded) return;
    currentTime = getCurrentTime();
    releaseSource();
    // A pause by the engine leaves the player active, so the engine's resume finds it.
    if (!byEngine && engine) engine->removeActivePlayer(this);
}

void AudioPlayer::releaseSource() {
    if (source) {
        alGetError();
        alSourcei(source, AL_LOOPING, AL_FALSE);
        ALenum err = alGetError();
        if (err != AL_NO_ERROR) Log::print(Log::Error, "Audio:audio id = %p, error = %x", static_cast<void*>(this), err);
    }
    // stop(true) keeps the cache link and the position for the next start.
    stop(true);
    if (source && engine) engine->returnSource(source);
    source = 0;
}

// A full stop: the position is dropped and the player leaves its cache's listeners.
void AudioPlayer::destroy() { stop(false); }

// Every player's thread uses the new wait from its next wait onward.
void AudioPlayer::setStreamWait(std::chrono::milliseconds wait) { streamWaitMs = wait.count(); }

void AudioPlayer::stop(bool keepPlace) {
    // Only the first stop after a start does the work; play() sets stopped false again.
    if (!stopped) {
        float kept = currentTime;
        currentTime = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set under mutex_ and then notified, so a waiting streaming thread wakes at once. The
            // thread is joined before the source is touched, because it uses the source.
            stopped = true;
        }
        wake_.notify_all();
        if (thread_) {
            thread_->join();
            thread_.reset();
        }
        if (source) {
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);  // also unqueues the rotating buffers
        }
        ready = false;
        if (keepPlace) {
            // The next start continues from here.
            currentTime = kept;
            // The next start seeks only when the kept position is past 0.
            timeDirty = kept > 0;
            return;
        }
        failed = true;
    }
    if (keepPlace) return;
    // Leaving the cache also when already stopped: a paused player may still be listed.
    if (cache) cache->removeListener(this);
    cache = nullptr;
}

float AudioPlayer::getCurrentTime() {
    // Only a started whole-file source is asked. A streamed player reports the position its thread
    // keeps in 0.1 s steps, and a failed query falls back to the kept value.
    if (!ready || streaming || !source) return currentTime;
    alGetError();
    ALfloat offset = 0;
    alGetSourcef(source, AL_SEC_OFFSET, &offset);
    ALenum err = alGetError();
    if (err != AL_NO_ERROR) {
        Log::print(Log::Error, "Audio:AP Get AL_SEC_OFFSET error code:%x", err);
        return currentTime;
    }
    return offset;
}

bool AudioPlayer::setCurrentTime(float seconds) {
    // Positions lie between the start and the end of the decoded sound.
    seconds = std::max(seconds, 0.0f);
    if (cache && cache->state == AudioCache::Ready) seconds = std::min(seconds, cache->duration);
    // A value within 1e-7 s of the current one counts as no change, so repeating a position does
    // not mark a seek.
    if (std::abs(seconds - currentTime) > 1e-7f) {
        currentTime = seconds;
        timeDirty = true;
    }
    // Not started yet: returns false, and the start applies the kept position.
    if (!ready) return false;
    if (streaming || !source) return true;  // the streaming thread applies it
    timeDirty = false;
    // A 2 s sound moved to 5 s is clamped to 2 and stopped.
    if (seconds >= (cache ? cache->duration : 0.0f)) {
        // Moved to the end while playing: the sound ends, as it would have there.
        alSourceStop(source);
        return true;
    }
    alGetError();
    alSourcef(source, AL_SEC_OFFSET, seconds);
    ALenum err = alGetError();
    if (err != AL_NO_ERROR) {
        Log::print(Log::Error, "Audio:AP Set AL_SEC_OFFSET error code:%x", err);
        return false;
    }
    return true;
}

bool AudioPlayer::isFinished() {
    // No source (for example, none was free in play()) counts as finished, so the end is still
    // reported.
    if (!source) return true;
    // A start is still pending.
    if (!ready) return false;
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state != AL_STOPPED) return false;
    // ready and the position are reset, so each end is reported once: the next call sees ready
    // false.
    ready = false;
    currentTime = 0;
    return true;
}

void AudioPlayer::applyVolume() {
    // startSource() also sets the gain from volume at each start.
    if (source) alSourcef(source, AL_GAIN, volume);
}

}  // namespace nimbo
