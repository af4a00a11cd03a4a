#pragma once
// LogWatch: hears every log line of the app and the game (the platform's log and the
// engine's) while it lives, and passes each on to where it went before (standard error
// by default). The scenario runner's wait-log and nimbo-app's --until-log use it.
//
// A thread that logs calls a copy of the sink after the log's own lock is released, so a
// call may still be under way, or about to start, when the watch ends: the sinks hold the
// watch's state, not the watch, and the end waits for a listener call under way and stops
// any later one, so the listener is never called once the destructor has returned.
#include <atomic>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/foundation/Log.h"
#include "runtime/core/foundation/Log.h"

namespace app {

class LogWatch {
public:
    // Called on the thread that logs, before the line is passed on.
    using Listener = std::function<void(std::string_view text)>;
    explicit LogWatch(Listener listener);
    ~LogWatch();
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

private:
    struct State {
        Listener listener;
        foundation::LogSink previousLog;
        nimbo::Log::SystemLogSink previousSystemLog;
        std::atomic<bool> listening{true};
        std::atomic<int> calling{0};
        void hear(std::string_view text);
    };
    std::shared_ptr<State> state_;
};

}  // namespace app
