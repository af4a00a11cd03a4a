#pragma once
// The mall's one registry of second-by-second countdowns, each named by a text key: the
// boot cycle's timers, the feature cards' refresh countdowns and the popups' auto-close.
// One timer runs per key; starting a running key again restarts it with the new count
// and blocks.
//
// Key conventions: the boot keys "luck_time", "online_time_report", "shop_time" and
// "bug_time" are cancelled only by the facade's logout (and the lucky bag cancels
// "luck_time"); a feature's keys begin with its menu id and "-", so that a window cancels
// them by prefix when it leaves the menu.
//
// Threads: start, cancel and the key list may be called from any thread; the table is
// kept under a lock and readers get a copy of its keys. The timers run on the platform
// clock; progress and finish blocks run on the main thread.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Dispatch.h"

namespace mall {

// The countdown keys of one pass over a list: the registry keeps one countdown a key, so a
// key met again in the pass takes "#1", "#2"... after it and each entry counts down under a
// key of its own.
class ZelCountdownKeys {
public:
    std::string take(std::string key) {
        if (const int earlier = taken_[key]++; earlier > 0) key += "#" + std::to_string(earlier);
        return key;
    }

private:
    std::map<std::string, int> taken_;
};

class ZelJHCountdown {
public:
    using Progress = std::function<void(double remaining)>;
    using Finish = std::function<void(const std::string& key)>;

    static ZelJHCountdown& shareInstance();
    // Tests: cancels every countdown without calling its blocks.
    static void resetShareInstance();

    // Starts or restarts the key: progress runs at once with the count, then every second
    // with one less while the count is above 0; the first tick that finds it at 0 or
    // below forgets the key and calls finish with it. n whole seconds give n progress
    // calls and the finish n seconds after the start; a count of 0 or less finishes at
    // once.
    void countdown(double seconds, Progress progress, Finish finish, const std::string& key);
    void timeTimeDownFinishTimeKey(double seconds, Progress progress, Finish finish, const std::string& key) {
        countdown(seconds, std::move(progress), std::move(finish), key);
    }
    // Starts or restarts the key toward an end on the platform clock: progress runs at once
    // with the seconds begun before the end (37.5 s left show 38), then on each whole
    // second before the end with one less; finish at the end (at once when it is past).
    // Keys that end together tick together and show alike, however late each was started.
    void countdownTo(double end, Progress progress, Finish finish, const std::string& key);
    // Stops and forgets the key's countdown without calling its blocks; an unknown key is
    // ignored.
    void cancelTimer(const std::string& key);
    // Calls the completion, on the registry's queue, with whether the key runs.
    void checkExistTimer(const std::string& key, std::function<void(bool exists)> completion);

    // A copy of the running keys, in key order: what callers read to cancel by prefix.
    std::vector<std::string> timerKeys() const;
    // The registry's queue "com.ZelJHCountdown.queue".
    const foundation::dispatch::QueuePtr& queue() const { return queue_; }

    // The bounded reading of a server's count of seconds, for every time and whole number
    // the mall makes of one: the whole seconds, truncated; 0 for negative and
    // not-a-number counts; at most kMaxSeconds, so any text or sum made from it is defined.
    static constexpr long long kMaxSeconds = 1000000000000000LL;
    static long long wholeSeconds(double seconds);
    // A count of seconds sent as text ("90", " 90.5s"): its leading decimal number, read
    // as the models read numbers (no hexadecimal, "inf" or "nan"); 0 without one.
    static double secondsFromText(const std::string& text);

    // "hh:mm:ss" of the whole seconds (hours may take more digits); "00:00:00" when
    // negative.
    static std::string createTimeStingWithTime(double seconds);
    // "mm:ss" of the whole seconds, minutes not wrapped at 60; "00:00" when negative.
    static std::string createMMSS(double seconds);
    // The days, hours and minutes of the whole seconds as "1天2时3分", each part left out
    // when 0 (seconds are not shown); "" under a minute.
    static std::string dayHourMinuteText(double seconds);

private:
    ZelJHCountdown();
    // One start of a key: its count and blocks. A restart replaces the run but keeps the
    // key's timer.
    struct Run;
    struct Entry {
        std::shared_ptr<foundation::dispatch::TimerSource> timer;
        std::shared_ptr<Run> run;
    };
    // Arms the key's timer: a first tick now, the second `firstGap` seconds later, then
    // one a second.
    void start(double seconds, double firstGap, Progress progress, Finish finish, const std::string& key);
    void tick(const std::shared_ptr<Run>& run);

    foundation::dispatch::QueuePtr queue_;
    mutable std::mutex mutex_;
    std::map<std::string, Entry> timerDictionary_;
};

}  // namespace mall
