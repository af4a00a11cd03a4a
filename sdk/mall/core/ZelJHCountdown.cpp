/*
 * Keeps one main-queue timer per text key in a locked table, with each entry pairing the timer
 * with the Run that holds its count, first gap and blocks. countdown and countdownTo normalise the
 * count and hand it to start, which creates or re-arms the key's timer and replaces its Run. Each
 * tick first checks that its Run is still the key's current one. It then calls progress, or, once
 * the count is used up, removes the entry, cancels the timer and calls finish. The formatting
 * helpers all pass through wholeSeconds, so every text they build comes from a count clamped to
 * 0..kMaxSeconds.
 */
#include "sdk/mall/core/ZelJHCountdown.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Value.h"

namespace mall {

using foundation::dispatch::TimerSource;

// The entry and the timer's handler share the Run, and tick compares Run pointers rather than
// keys. A tick queued by an earlier start of the same key therefore sees a different Run and does
// nothing.
struct ZelJHCountdown::Run {
    std::string key;
    double remaining;  // read and changed on the main thread only
    // Seconds from the first tick to the second (main thread only).
    double firstGap;
    Progress progress;
    Finish finish;
};

// The queue is used only by checkExistTimer, which runs its completion there.
ZelJHCountdown::ZelJHCountdown() : queue_(foundation::dispatch::createConcurrentQueue("com.ZelJHCountdown.queue")) {}

ZelJHCountdown& ZelJHCountdown::shareInstance() {
    // The registry is never deleted, so the `this` captured by timer handlers stays valid for the
    // whole run, including exit.
    static ZelJHCountdown* registry = new ZelJHCountdown();
    return *registry;
}

void ZelJHCountdown::resetShareInstance() {
    ZelJHCountdown& registry = shareInstance();
    // The table is swapped out under the lock and the timers are cancelled after it is released. A
    // tick already queued then finds its key missing and returns, so no block runs.
    std::map<std::string, Entry> table;
    {
        std::lock_guard<std::mutex> lock(registry.mutex_);
        table.swap(registry.timerDictionary_);
    }
    for (auto& [key, entry] : table) entry.timer->cancel();
}

void ZelJHCountdown::countdown(double seconds, Progress progress, Finish finish, const std::string& key) {
    // A count beyond any countdown stays one (each tick still takes a second off it); one
    // that is not a number ends at once.
    if (std::isnan(seconds)) seconds = 0;
    // An infinite count is clamped to kMaxSeconds. A negative one is passed on as it is and
    // finishes on the first tick. A first gap of 1 means the ticks are evenly spaced from the
    // start.
    start(std::min(seconds, static_cast<double>(kMaxSeconds)), 1, std::move(progress), std::move(finish), key);
}

void ZelJHCountdown::countdownTo(double end, Progress progress, Finish finish, const std::string& key) {
    // A past end gives a negative count and a NaN end gives 0; either finishes on the first tick.
    double seconds = std::isnan(end) ? 0 : std::min(end - foundation::now(), static_cast<double>(kMaxSeconds));
    // The seconds begun before the end, the first of them cut short to what is left of it.
    double firstGap = 1;
    // For example, 37.5 s left gives whole 38 and firstGap 0.5. The ticks show 38 at once, 37 at
    // 0.5 s, and so on down to 1 at 36.5 s, and finish at 37.5 s. An exact 10 is not changed: it
    // shows 10 down to 1 and finishes at 10 s.
    if (const double whole = std::ceil(seconds); seconds > 0 && whole > seconds) {
        firstGap = seconds - (whole - 1);
        seconds = whole;
    }
    start(seconds, firstGap, std::move(progress), std::move(finish), key);
}

void ZelJHCountdown::start(double seconds, double firstGap, Progress progress, Finish finish,
                           const std::string& key) {
    // The Run is built before the lock is taken; only the table update happens under it.
    auto run = std::make_shared<Run>(Run{key, seconds, firstGap, std::move(progress), std::move(finish)});
    std::lock_guard<std::mutex> lock(mutex_);
    // operator[] inserts an empty entry for a new key, which is how `fresh` detects a first start.
    Entry& entry = timerDictionary_[key];
    const bool fresh = !entry.timer;
    // The timer fires on the main thread, where the count and the blocks live.
    if (fresh) entry.timer = TimerSource::create(foundation::dispatch::mainQueue());
    entry.run = run;
    entry.timer->setEventHandler([this, run] { tick(run); });
    entry.timer->setTimer(0, 1);  // (re)armed: first tick now, then every second
    if (fresh) entry.timer->resume();
}

void ZelJHCountdown::tick(const std::shared_ptr<Run>& run) {
    std::shared_ptr<TimerSource> finished;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = timerDictionary_.find(run->key);
        // A tick of a run that was restarted or cancelled meanwhile does nothing.
        if (it == timerDictionary_.end() || it->second.run != run) return;
        // The entry is erased under the lock and its timer is moved out. Cancelling happens after
        // unlocking, so the lock is never held across the timer call.
        if (run->remaining <= 0) {
            finished = std::move(it->second.timer);
            timerDictionary_.erase(it);
        } else if (run->firstGap != 1) {
            it->second.timer->setTimer(run->firstGap, 1);
            run->firstGap = 1;
        }
    }
    // progress sees the count before the decrement. A count of 3 therefore shows 3, 2, 1, and the
    // fourth tick finishes. The blocks run without the lock held.
    if (!finished) {
        if (run->progress) run->progress(run->remaining);
        run->remaining -= 1;
        return;
    }
    // The timer is cancelled and the key is already gone before finish runs. A finish block that
    // starts the same key again therefore gets a fresh timer.
    finished->cancel();
    if (run->finish) run->finish(run->key);
}

void ZelJHCountdown::cancelTimer(const std::string& key) {
    std::shared_ptr<TimerSource> timer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = timerDictionary_.find(key);
        if (it == timerDictionary_.end()) return;
        timer = std::move(it->second.timer);
        timerDictionary_.erase(it);
    }
    // The cancel runs after the lock is released, as in tick; cancelling an unknown key touches
    // nothing.
    timer->cancel();
}

void ZelJHCountdown::checkExistTimer(const std::string& key, std::function<void(bool exists)> completion) {
    // Without a completion nothing is queued, since no one would read the answer.
    if (!completion) return;
    // The completion runs on the registry's concurrent queue, not the main thread. The key is
    // copied, so the caller's string need not outlive the call.
    queue_->async([this, key, completion = std::move(completion)] {
        bool exists;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            exists = timerDictionary_.count(key) > 0;
        }
        completion(exists);
    });
}

std::vector<std::string> ZelJHCountdown::timerKeys() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> keys;
    keys.reserve(timerDictionary_.size());
    // std::map iterates in key order, so the keys come out sorted.
    for (const auto& [key, entry] : timerDictionary_) keys.push_back(key);
    return keys;
}

long long ZelJHCountdown::wholeSeconds(double seconds) {
    // The negated test also catches NaN, which compares false with everything. For example, 59.9
    // becomes 59 after truncation.
    if (!(seconds > 0)) return 0;
    // The clamp keeps the cast to long long defined for huge counts.
    return seconds < static_cast<double>(kMaxSeconds) ? static_cast<long long>(seconds) : kMaxSeconds;
}

double ZelJHCountdown::secondsFromText(const std::string& text) {
    const double seconds = foundation::Value(text).doubleValue();
    // An infinite or NaN reading becomes 0, so callers always get a finite count.
    return std::isfinite(seconds) ? seconds : 0;
}

std::string ZelJHCountdown::createTimeStingWithTime(double seconds) {
    const long long t = wholeSeconds(seconds);
    char text[64];
    // For example, 3725 seconds gives "01:02:05". The 64-byte buffer holds the widest result that
    // kMaxSeconds allows.
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", t / 3600, t % 3600 / 60, t % 60);
    return text;
}

std::string ZelJHCountdown::createMMSS(double seconds) {
    const long long t = wholeSeconds(seconds);
    char text[64];
    // For example, 3725 seconds gives "62:05", since the minutes are not wrapped into hours.
    std::snprintf(text, sizeof text, "%02lld:%02lld", t / 60, t % 60);
    return text;
}

std::string ZelJHCountdown::dayHourMinuteText(double seconds) {
    const long long s = wholeSeconds(seconds);
    // For example, 90061 seconds gives d 1, h 1 and m 1, so "1天1时1分". The leftover second is
    // dropped.
    const long long d = s / 86400, h = (s / 3600) % 24, m = (s / 60) % 60;
    std::string text;
    if (d > 0) text += std::to_string(d) + "天";
    if (h > 0) text += std::to_string(h) + "时";
    if (m > 0) text += std::to_string(m) + "分";
    return text;
}

}  // namespace mall
