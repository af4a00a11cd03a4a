#include "app/LogWatch.h"

#include <cstdio>
#include <thread>

namespace app {

void LogWatch::State::hear(std::string_view text) {
    // Counted before the check: the watch's end either sees this call and waits for it, or
    // has already stopped listening and this call sees that.
    ++calling;
    if (listening) listener(text);
    --calling;
}

LogWatch::LogWatch(Listener listener) : state_(std::make_shared<State>()) {
    state_->listener = std::move(listener);
    state_->previousLog = foundation::setLogSink(
        [state = state_](foundation::LogLevel level, std::string_view tag, std::string_view text) {
            state->hear(text);
            if (state->previousLog) return state->previousLog(level, tag, text);
            std::fprintf(stderr, "[%s] %.*s: %.*s\n", foundation::logLevelName(level), static_cast<int>(tag.size()),
                         tag.data(), static_cast<int>(text.size()), text.data());
        });
    state_->previousSystemLog =
        nimbo::Log::setSystemLogSink([state = state_](int thread, std::string_view name, std::string_view text) {
            state->hear(text);
            if (state->previousSystemLog) return state->previousSystemLog(thread, name, text);
            nimbo::Log::writeStandardError(thread, name, text);
        });
}

LogWatch::~LogWatch() {
    // The sinks before this watch come back; copies of this watch's sinks that a logging
    // thread still holds pass their lines on without calling the listener.
    nimbo::Log::setSystemLogSink(state_->previousSystemLog);
    foundation::setLogSink(state_->previousLog);
    state_->listening = false;
    while (state_->calling > 0) std::this_thread::yield();
}

}  // namespace app
