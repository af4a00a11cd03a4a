#pragma once
// The process-wide sink for platform and SDK log lines. The engine keeps its own log
// with its own formats; this one is for everything around it.
#include <functional>
#include <string>
#include <string_view>

namespace foundation {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

const char* logLevelName(LogLevel level);

using LogSink = std::function<void(LogLevel level, std::string_view tag, std::string_view text)>;

// Replaces the sink; an empty sink restores the default (standard error). Returns the old one.
LogSink setLogSink(LogSink sink);
// Lines below the threshold are dropped (Info by default).
void setLogThreshold(LogLevel level);
LogLevel logThreshold();

void log(LogLevel level, std::string_view tag, std::string_view text);
void logf(LogLevel level, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace foundation
