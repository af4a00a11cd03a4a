#include "app/LogWatch.h"

#include <cstdio>

namespace app {

LogWatch::LogWatch(Listener listener) : listener_(std::move(listener)) {
    previousLog_ = foundation::setLogSink([this](foundation::LogLevel level, std::string_view tag, std::string_view text) {
        listener_(text);
        if (previousLog_) return previousLog_(level, tag, text);
        std::fprintf(stderr, "[%s] %.*s: %.*s\n", foundation::logLevelName(level), static_cast<int>(tag.size()),
                     tag.data(), static_cast<int>(text.size()), text.data());
    });
    previousSystemLog_ = nimbo::Log::setSystemLogSink([this](int thread, std::string_view name, std::string_view text) {
        listener_(text);
        if (previousSystemLog_) return previousSystemLog_(thread, name, text);
        std::fprintf(stderr, ":%d:%.*s:%.*s\n", thread, static_cast<int>(name.size()), name.data(),
                     static_cast<int>(text.size()), text.data());
    });
}

LogWatch::~LogWatch() {
    nimbo::Log::setSystemLogSink(std::move(previousSystemLog_));
    foundation::setLogSink(std::move(previousLog_));
}

}  // namespace app
