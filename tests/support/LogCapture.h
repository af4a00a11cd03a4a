#pragma once
// Captures the engine log's lines (runtime/core/foundation/Log.h) for a test's scope, so a test can
// assert "this text at this level". While alive it lowers the threshold to DEBUG (or the
// given level) and takes the system-log sink; both are restored at the end of the scope.
//
//   testsupport::LogCapture log;
//   ... code under test ...
//   EXPECT_TRUE(log.contains("ERROR", "create default framebuffer failed"));
//   EXPECT_EQ(log.count("WARNING"), 0);
//
// Levels are the engine's level names: "DEBUG", "INFO", "WARNING", "ERROR", "ALWAYS",
// "JS:DEBUG" ... "JS:ERROR". The thread attach and detach lines are not kept.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/foundation/Log.h"

namespace testsupport {

// A sink that keeps each line as "name:text" (or the text alone) in `lines`, under `mutex`.
// The lines a thread logs as it starts and ends are not kept: a worker of an earlier test
// may end at any moment, and its line would only race the test's own.
inline nimbo::Log::SystemLogSink lineSink(std::vector<std::string>& lines, std::mutex& mutex, bool withName = true) {
    return [&lines, &mutex, withName](int, std::string_view name, std::string_view text) {
        if (text == "thread_attached" || text == "thread_destroyed") return;
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(withName ? std::string(name) + ":" + std::string(text) : std::string(text));
    };
}

class LogCapture {
public:
    struct Line {
        std::string level;
        std::string text;
    };

    explicit LogCapture(int threshold = nimbo::Log::Debug) : previousLevel_(nimbo::Log::level()) {
        nimbo::Log::setLevel(threshold);
        previousSink_ = nimbo::Log::setSystemLogSink([this](int, std::string_view name, std::string_view text) {
            if (text == "thread_attached" || text == "thread_destroyed") return;
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back({std::string(name), std::string(text)});
        });
    }
    ~LogCapture() {
        nimbo::Log::setSystemLogSink(std::move(previousSink_));
        nimbo::Log::setLevel(previousLevel_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // Whether a line of the level has exactly this text.
    bool contains(std::string_view level, std::string_view text) const { return count(level, text) > 0; }
    // Lines of the level with exactly this text, or of the level at all.
    int count(std::string_view level, std::string_view text) const {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const Line& line : lines_) n += line.level == level && line.text == text;
        return n;
    }
    int count(std::string_view level) const {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const Line& line : lines_) n += line.level == level;
        return n;
    }
    // "LEVEL: text" lines, for failure messages.
    std::string dump() const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string out;
        for (const Line& line : lines_) out += line.level + ": " + line.text + "\n";
        return out;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    int previousLevel_;
    nimbo::Log::SystemLogSink previousSink_;
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

}  // namespace testsupport
