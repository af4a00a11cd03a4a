/*
 * Plays a video on the main run loop, with pictures from VideoDecoder and sound from an AudioFile
 * streamed into an OpenAL source. Impl keeps the frame on show (current) and the one after it
 * (next), and while playing a media clock anchored to foundation::now(). A timer calls tick, which
 * swaps in every due frame, refills the sound and ends or fails playback once no next frame
 * remains. load opens everything at once but reports the result from a posted task, and reset
 * bumps generation so that tasks of an earlier load do nothing. The sound follows the clock only
 * through play, pause and seek.
 */
#include "platform/media/VideoPlayer.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioFile.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/MusicPlayer.h"

namespace media {
namespace {

// Tolerance when comparing media times, so a frame due at exactly the current time counts as due.
constexpr double kEpsilon = 1e-6;
constexpr double kSoundRefill = 0.05;  // seconds between refills of the sound's buffers

// The video's sound on one OpenAL source fed from a few rotating buffers.
class VideoSound {
public:
    // Returns null without a file, without a current OpenAL context, or for a channel count
    // pcm16Format has no format for. The first alGetError() clears any earlier error so that the
    // checks below see only these calls.
    static std::unique_ptr<VideoSound> create(std::unique_ptr<AudioFile> file) {
        if (!file || !alcGetCurrentContext() || !pcm16Format(file->channels())) return nullptr;
        auto sound = std::unique_ptr<VideoSound>(new VideoSound(std::move(file)));
        alGetError();
        alGenSources(1, &sound->source_);
        if (alGetError() != AL_NO_ERROR) return nullptr;
        alGenBuffers(kBuffers, sound->buffers_);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &sound->source_);
            return nullptr;
        }
        sound->free_.assign(sound->buffers_, sound->buffers_ + kBuffers);
        sound->context_ = alcGetCurrentContext();
        return sound;
    }

    ~VideoSound() {
        // The context may be gone or not current any more: then its objects went with it.
        if (alcGetCurrentContext() != context_) return;
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
        alDeleteBuffers(kBuffers, buffers_);
    }

    // wanted_ records that sound should play, so a later seek() starts refilling at once.
    void play() {
        if (!current()) return;
        wanted_ = true;
        update();
    }

    // wanted_ is cleared even without the context, so update() stops queueing.
    void pause() {
        wanted_ = false;
        if (current()) alSourcePause(source_);
    }

    // Stopping and detaching the buffers unqueues all of them, so all four are free again.
    // Example: 2.5 s at 48000 Hz seeks to frame 120000. A failed seek marks the sound ended, and
    // nothing is queued until the next seek.
    void seek(double seconds) {
        if (!current()) return;
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        free_.assign(buffers_, buffers_ + kBuffers);
        ended_ = !file_->seek(static_cast<std::int64_t>(seconds * file_->sampleRate()));
        if (wanted_) update();
    }

    // Refills the buffers the source has played and keeps the source going.
    void update() {
        if (!current()) return;
        // The gain is set on every update, so a volume change is heard within one refill interval.
        alSourcef(source_, AL_GAIN, MusicPlayer::applicationMusicPlayer().volume());
        ALint processed = 0;
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        // Buffers the source has finished playing go back to the free list. This happens even
        // while paused.
        while (processed-- > 0) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(source_, 1, &buffer);
            free_.push_back(buffer);
        }
        if (!wanted_) return;
        // A tenth of a second per buffer, at least one frame. At 44100 Hz that is 4410 frames, so
        // the four buffers hold up to 0.4 s against the 0.05 s refill interval.
        const long chunk = std::max(1, file_->sampleRate() / 10);
        while (!free_.empty() && !ended_) {
            block_.resize(static_cast<std::size_t>(chunk) * file_->channels());
            long got = file_->read(block_.data(), chunk);
            // A read of 0 or -1 ends the sound until the next seek.
            if (got <= 0) {
                ended_ = true;
                break;
            }
            ALuint buffer = free_.back();
            if (!bufferPcm16(buffer, file_->channels(), file_->sampleRate(), block_.data(), static_cast<std::size_t>(got)))
                break;
            free_.pop_back();
            alSourceQueueBuffers(source_, 1, &buffer);
        }
        ALint state = 0, queued = 0;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
        // Starts the source after play(), after a seek, or after it ran dry and stopped, whenever
        // anything is queued.
        if (state != AL_PLAYING && queued > 0) alSourcePlay(source_);
    }

private:
    static constexpr int kBuffers = 4;
    explicit VideoSound(std::unique_ptr<AudioFile> file) : file_(std::move(file)) {}
    bool current() const { return alcGetCurrentContext() == context_; }

    std::unique_ptr<AudioFile> file_;
    ALCcontext* context_ = nullptr;
    ALuint source_ = 0;
    ALuint buffers_[kBuffers] = {};
    std::vector<ALuint> free_;  // buffers not queued on the source
    std::vector<std::int16_t> block_;
    bool wanted_ = false;
    bool ended_ = false;
};

}  // namespace

// Shared so that the timer and posted tasks can hold weak pointers. Once the player is gone they
// find nothing and return.
struct VideoPlayer::Impl : std::enable_shared_from_this<VideoPlayer::Impl> {
    std::function<void()> onReady, onEnd;
    std::function<void(const std::string&)> onError;
    std::function<void(const VideoFrame&)> onFrame;
    VideoDecoder::FrameSizeCheck frameSizeCheck;

    std::string path;
    std::unique_ptr<VideoDecoder> decoder;
    std::unique_ptr<AudioFile> audioFile;  // until the sound starts
    std::unique_ptr<VideoSound> sound;
    VideoFrame current, next;
    bool hasCurrent = false, hasNext = false;
    Status status = Status::Unknown;
    std::string error;
    bool playing = false, atEnd = false;
    double position = 0;  // media time while not playing
    // While playing, media time is anchorMedia plus the time since anchorClock. Anchored at 3.0 s
    // with the clock at 100.0, a clock of 101.5 gives 4.5.
    double anchorMedia = 0, anchorClock = 0;
    foundation::TimerId timer = 0;
    // Bumped by reset(). A posted load task runs only if this still matches the value it captured.
    unsigned generation = 0;

    double mediaTime() const {
        if (!playing) return position;
        return anchorMedia + (foundation::now() - anchorClock);
    }

    // The declared duration; once the last frame is on show, at least until its end.
    double endTime() const {
        double end = decoder ? decoder->duration() : 0.0;
        if (!hasNext && hasCurrent) end = std::max(end, current.time + current.duration);
        return end;
    }

    void stopTimer() {
        if (timer) foundation::RunLoop::main().cancelTimer(timer);
        timer = 0;
    }

    // Wakes the player when the next frame is due, at the end, and often enough to
    // keep the sound's buffers filled.
    void scheduleWake() {
        // The wake is due at the next frame's time, or at the end when there is none. With sound
        // it is capped at 0.05 s: media 1.00 with the next frame at 1.04 waits 0.04, and with the
        // next frame at 1.2 it waits 0.05.
        stopTimer();
        if (!playing) return;
        double media = mediaTime();
        double due = hasNext ? next.time : std::max(endTime(), media);
        double wait = std::max(0.0, due - media);
        if (sound) wait = std::min(wait, kSoundRefill);
        std::weak_ptr<Impl> weak = shared_from_this();
        timer = foundation::RunLoop::main().addTimer(foundation::now() + wait, 0, [weak] {
            if (auto self = weak.lock()) {
                // Marks no timer pending before tick, which may schedule the next one.
                self->timer = 0;
                self->tick();
            }
        });
    }

    // hasNext turns false at the end of the stream or on a decoder error, and tick tells the two
    // apart through failed().
    void fetchNext() { hasNext = decoder->nextFrame(next); }

    // Shows every frame whose time has come; reports the frame on show when it changed.
    void showFramesUpTo(double t) {
        bool changed = false;
        // After a late wake several frames may be due. At t 1.10, frames at 1.04 and 1.08 are both
        // swapped in, and onFrame runs once, for 1.08.
        while (hasNext && next.time <= t + kEpsilon) {
            std::swap(current, next);
            hasCurrent = true;
            changed = true;
            fetchNext();
        }
        if (changed && onFrame) onFrame(current);
    }

    void tick() {
        double t = mediaTime();
        showFramesUpTo(t);
        if (sound) sound->update();
        // A decoder error is acted on only once no next frame remains, so frames decoded before it
        // are still shown.
        if (!hasNext && decoder->failed()) {
            halt();
            std::string message = decoder->error();
            if (onError) onError(message);
            return;
        }
        if (!hasNext && t >= endTime() - kEpsilon) {
            halt();
            // position is pinned to the end, so currentTime and a later seek see the end and not
            // the overshoot of the clock.
            position = endTime();
            atEnd = true;
            if (onEnd) onEnd();
            return;
        }
        scheduleWake();
    }

    void halt() {
        // mediaTime() reads the clock only while playing, so the position is captured before
        // playing is cleared.
        position = mediaTime();
        playing = false;
        stopTimer();
        if (sound) sound->pause();
    }

    void reset() {
        stopTimer();
        // The sound goes before the decoder. Bumping generation makes any load task still posted
        // do nothing.
        sound.reset();
        audioFile.reset();
        decoder.reset();
        hasCurrent = hasNext = false;
        current = VideoFrame{};
        next = VideoFrame{};
        status = Status::Unknown;
        error.clear();
        playing = atEnd = false;
        position = 0;
        ++generation;
    }
};

VideoPlayer::VideoPlayer() : impl_(std::make_shared<Impl>()) {}

// reset() cancels the timer and releases the OpenAL objects while the player is destroyed.
VideoPlayer::~VideoPlayer() { impl_->reset(); }

void VideoPlayer::setReadyCallback(std::function<void()> callback) { impl_->onReady = std::move(callback); }
void VideoPlayer::setEndCallback(std::function<void()> callback) { impl_->onEnd = std::move(callback); }
void VideoPlayer::setErrorCallback(std::function<void(const std::string&)> callback) {
    impl_->onError = std::move(callback);
}
void VideoPlayer::setFrameCallback(std::function<void(const VideoFrame&)> callback) {
    impl_->onFrame = std::move(callback);
}
void VideoPlayer::setFrameSizeCheck(VideoDecoder::FrameSizeCheck check) { impl_->frameSizeCheck = std::move(check); }

// Opening and decoding the first frame happen synchronously, but ready or error is reported from a
// task posted to the main run loop, never from inside load.
void VideoPlayer::load(const std::string& path) {
    Impl& d = *impl_;
    d.reset();
    d.path = path;
    std::string error;
    d.decoder = VideoDecoder::open(path, &error, d.frameSizeCheck);
    if (d.decoder) {
        d.fetchNext();
        if (!d.hasNext) {
            error = path + ": " + (d.decoder->failed() ? d.decoder->error() : std::string("no video frames"));
            d.decoder.reset();
        } else {
            // The sound is optional: a video without one plays silently.
            d.audioFile = AudioFile::open(path);
        }
    }
    std::weak_ptr<Impl> weak = impl_;
    unsigned generation = d.generation;
    // The error text is captured by value, since the local string is gone when the task runs.
    foundation::RunLoop::main().post([weak, generation, error] {
        auto self = weak.lock();
        if (!self || self->generation != generation) return;  // replaced or gone meanwhile
        if (!self->decoder) {
            self->status = Status::Failed;
            self->error = error;
            if (self->onError) self->onError(error);
            return;
        }
        self->status = Status::ReadyToPlay;
        // Shows any frames stamped at time 0, within kEpsilon.
        self->showFramesUpTo(0);
        if (!self->hasCurrent && self->hasNext) {
            // The first frame starts late: it is still the picture before playback.
            std::swap(self->current, self->next);
            self->hasCurrent = true;
            self->fetchNext();
            if (self->onFrame) self->onFrame(self->current);
        }
        if (self->onReady) self->onReady();
    });
}

VideoPlayer::Status VideoPlayer::status() const { return impl_->status; }
const std::string& VideoPlayer::error() const { return impl_->error; }

// Ignored until ready, while playing, or at the end, where a seek clears atEnd first. The sound is
// created on the first play and moved to the position if a seek came before.
void VideoPlayer::play() {
    Impl& d = *impl_;
    if (d.status != Status::ReadyToPlay || d.playing || d.atEnd) return;
    d.playing = true;
    d.anchorMedia = d.position;
    d.anchorClock = foundation::now();
    if (!d.sound && d.audioFile) {
        d.sound = VideoSound::create(std::move(d.audioFile));
        if (d.sound && d.position > 0) d.sound->seek(d.position);
    }
    if (d.sound) d.sound->play();
    d.scheduleWake();
}

void VideoPlayer::pause() {
    Impl& d = *impl_;
    if (!d.playing) return;
    d.halt();
}

bool VideoPlayer::isPlaying() const { return impl_->playing; }
bool VideoPlayer::isAtEnd() const { return impl_->atEnd; }

void VideoPlayer::seek(double seconds) {
    Impl& d = *impl_;
    if (d.status != Status::ReadyToPlay || !d.decoder) return;
    // Clamped to the current end. Example: with endTime 10.0, seeking to 12 goes to 10.0.
    double t = std::clamp(seconds, 0.0, d.endTime());
    // The frame at the target is shown at once, even while paused, and one more is read as next.
    // position moves to t even when the decoder's seek returns false.
    if (d.decoder->seek(t)) {
        d.fetchNext();
        if (d.hasNext) {
            std::swap(d.current, d.next);
            d.hasCurrent = true;
            d.fetchNext();
            if (d.onFrame) d.onFrame(d.current);
        }
    }
    d.position = t;
    d.atEnd = false;
    if (d.sound) d.sound->seek(t);
    // Re-anchors the clock so that media time continues from t.
    if (d.playing) {
        d.anchorMedia = t;
        d.anchorClock = foundation::now();
        d.scheduleWake();
    }
}

double VideoPlayer::currentTime() const {
    double t = impl_->mediaTime();
    // Between two ticks the clock may pass the end before the end is noticed.
    return impl_->status == Status::ReadyToPlay ? std::min(t, impl_->endTime()) : t;
}

// 0 until the load has reported ready.
double VideoPlayer::duration() const {
    return impl_->status == Status::ReadyToPlay ? impl_->endTime() : 0.0;
}

int VideoPlayer::width() const { return impl_->decoder ? impl_->decoder->width() : 0; }
int VideoPlayer::height() const { return impl_->decoder ? impl_->decoder->height() : 0; }

const VideoFrame* VideoPlayer::currentFrame() const { return impl_->hasCurrent ? &impl_->current : nullptr; }

// True only while playing with a sound, which exists only after a play found an audio stream and a
// current OpenAL context.
bool VideoPlayer::isPlayingSound() const { return impl_->sound && impl_->playing; }

}  // namespace media
