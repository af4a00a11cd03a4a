/*
 * Routes log lines through a replaceable process-wide sink, and falls back to standard error when
 * none is set. The level threshold is an atomic that is read without the lock. The sink sits
 * behind a mutex, and log copies it out before calling it, so the sink runs unlocked. logf formats
 * printf-style text and hands it to log.
 */
#include "platform/foundation/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace foundation {
namespace {

// Function-local statics are built on first use, so logging works even when called from other
// static initialisers.
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

LogSink& sinkSlot() {
    static LogSink sink;
    return sink;
}

// Holds a LogLevel as its int value, so the threshold comparisons are plain integer compares;
// lines start at Info.
std::atomic<int> g_threshold{static_cast<int>(LogLevel::Info)};

void writeDefault(LogLevel level, std::string_view tag, std::string_view text) {
    std::fprintf(stderr, "[%s] %.*s: %.*s\n", logLevelName(level), static_cast<int>(tag.size()), tag.data(),
                 static_cast<int>(text.size()), text.data());
}

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "DEBUG";
        case LogLevel::Info: return "INFO";
        case LogLevel::Warning: return "WARNING";
        case LogLevel::Error: return "ERROR";
    }
    return "?";
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    LogSink old = std::move(sinkSlot());
    sinkSlot() = std::move(sink);
    return old;
}

void setLogThreshold(LogLevel level) { g_threshold = static_cast<int>(level); }
LogLevel logThreshold() { return static_cast<LogLevel>(g_threshold.load()); }

void log(LogLevel level, std::string_view tag, std::string_view text) {
    if (static_cast<int>(level) < g_threshold.load()) return;
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        // The sink is copied under the lock and called outside it, so a sink that logs or calls
        // setLogSink does not deadlock on this mutex.
        sink = sinkSlot();
    }
    if (sink)
        sink(level, tag, text);
    else
        writeDefault(level, tag, text);
}

void logf(LogLevel level, const char* tag, const char* format, ...) {
    if (static_cast<int>(level) < g_threshold.load()) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf consumes its argument list, so the sizing pass uses a copy and the
    // writing pass uses the original. A negative size from a bad format logs an empty line.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    log(level, tag, text);
}

}  // namespace foundation
