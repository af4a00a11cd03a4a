#pragma once
// LogWatch: hears every log line of the app and the game (the platform's log and the
// engine's) while it lives, and passes each on to where it went before (standard error
// by default). The scenario runner's wait-log and nimbo-app's --until-log use it.
#include <functional>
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
    Listener listener_;
    foundation::LogSink previousLog_;
    nimbo::Log::SystemLogSink previousSystemLog_;
};

}  // namespace app
