/*
 * Tests Log's level threshold, script-line naming, per-thread tags and the optional file log. The
 * fixture replaces the system log sink with one that records each (thread, name, text) triple
 * under a mutex, and it installs a manual clock so that timestamps are predictable. TearDown
 * closes the file log and restores the previous sink, the clock and the default Warning level, so
 * later tests start clean. Tests read back either the recorded lines or the raw bytes of the log
 * file.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "runtime/core/foundation/Log.h"
#include "support/TempDir.h"

namespace {

using nimbo::Log;

struct Line {
    int thread;
    std::string name;
    std::string text;
};

// Reads in binary so that embedded NULs and exact newlines reach the comparison; a missing file
// yields an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setLevel(Log::Warning);
        // The sink can be called from worker threads, hence the mutex around lines_. The sink it
        // replaces is kept so TearDown can restore it.
        previous_ = Log::setSystemLogSink([this](int thread, std::string_view name, std::string_view text) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back({thread, std::string(name), std::string(text)});
        });
        // A wall clock with a known fraction of a second: .123456 s gives 123 ms.
        clock_ = std::make_shared<foundation::ManualClock>(1000.0, 1700000000.123456);
        foundation::Clock::install(clock_);
    }
    void TearDown() override {
        Log::closeFileLog();
        Log::setLevel(Log::Warning);
        Log::setSystemLogSink(std::move(previous_));
        foundation::Clock::install(nullptr);
    }
    // Returns a copy taken under the lock, so callers can iterate while other threads keep
    // logging.
    std::vector<Line> lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // The lines written by this thread other than its attach line.
    std::vector<Line> messages() {
        std::vector<Line> out;
        // The filter is by text alone: the attach and detach lines of every thread are skipped,
        // while messages from other threads stay.
        for (const Line& l : lines())
            if (l.text != "thread_attached" && l.text != "thread_destroyed") out.push_back(l);
        return out;
    }
    // Formats the whole-second part of a wall time in local time; callers append the milliseconds
    // themselves.
    static std::string localStamp(double wall, const char* format) {
        time_t seconds = static_cast<time_t>(wall);
        struct tm local {};
        localtime_r(&seconds, &local);
        char buf[64];
        std::strftime(buf, sizeof buf, format, &local);
        return buf;
    }

    std::mutex mutex_;
    std::vector<Line> lines_;
    Log::SystemLogSink previous_;
    std::shared_ptr<foundation::ManualClock> clock_;
};

TEST_F(LogTest, ThresholdDropsLowerLevelsAndNamesTheLevel) {
    // Info is below the Warning threshold set in SetUp, so nothing reaches the sink.
    Log::print(Log::Info, "hello %d", 1);
    EXPECT_TRUE(messages().empty());

    Log::setLevel(Log::Debug);
    Log::print(Log::Info, "hello %d", 2);
    Log::print(Log::Error, "%s:%s", "a", "b");
    auto got = messages();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].name, "INFO");
    EXPECT_EQ(got[0].text, "hello 2");
    // Each line carries the calling thread's tag.
    EXPECT_EQ(got[0].thread, Log::threadTag());
    EXPECT_EQ(got[1].name, "ERROR");
    EXPECT_EQ(got[1].text, "a:b");

    // At the Always threshold, Error is dropped and only Always lines pass, giving three lines in
    // total.
    Log::setLevel(Log::Always);
    Log::print(Log::Error, "dropped");
    Log::print(Log::Always, "kept");
    got = messages();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].name, "ALWAYS");
}

TEST_F(LogTest, ScriptLinesIgnoreTheThresholdAndUnknownLevels) {
    Log::setLevel(Log::Always);
    const char* names[] = {"JS:DEBUG", "JS:INFO", "JS:WARNING", "JS:ERROR"};
    // Script levels 0 to 3 map in order to the four names, and they pass even at the Always
    // threshold.
    for (int level = 0; level < 4; ++level) Log::printScript(level, "console text");
    // Levels outside 0..3 produce no line at all.
    Log::printScript(7, "never");
    Log::printScript(-1, "never");
    auto got = messages();
    ASSERT_EQ(got.size(), 4u);
    for (int level = 0; level < 4; ++level) {
        EXPECT_EQ(got[level].name, names[level]);
        EXPECT_EQ(got[level].text, "console text");
    }
}

TEST_F(LogTest, LongMessagesAreNotCut) {
    std::string longText(3000, 'x');
    // The expected text is all 3002 characters: the 3000 characters plus the two brackets.
    Log::print(Log::Error, "<%s>", longText.c_str());
    auto got = messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, "<" + longText + ">");
}

// A script's text is written whole, a NUL in it too: to the log file and to standard error.
TEST_F(LogTest, TextWithANulIsWrittenWhole) {
    testsupport::TempDir root;
    // With the first field false, only the exact string "true" in the third field turns on the
    // file log at log/log.txt under the root given second.
    Log::initFileLog({false, root.path() + "/", std::string("true")});
    const std::string text("a\0b", 3);
    Log::printScript(1, text);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back().text, text);
    // Script lines go to the file as name, colon, text and newline; the search skips the timestamp
    // prefix and includes the NUL.
    EXPECT_NE(readAll(root / "log/log.txt").find("JS:INFO:" + text + "\n"), std::string::npos);
    testing::internal::CaptureStderr();
    Log::writeStandardError(7, "JS:INFO", text);
    // Standard error gets ':', the given tag, ':', the name, ':', the text and a newline, with no
    // timestamp.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ":7:JS:INFO:" + text + "\n");
}

TEST_F(LogTest, EachThreadGetsItsOwnNumberAnnouncedBeforeItsFirstLine) {
    int mainTag = Log::threadTag();
    int workerTag = 0;
    // workerTag is read only after join, so the plain int needs no extra synchronisation.
    std::thread worker([&] { Log::print(Log::Error, "from worker"); workerTag = Log::threadTag(); });
    worker.join();
    EXPECT_NE(workerTag, mainTag);
    EXPECT_GT(workerTag, 0);

    std::vector<Line> ofWorker;
    for (const Line& l : lines())
        if (l.thread == workerTag) ofWorker.push_back(l);
    // Three lines: the attach announcement before the first message, the message itself, and the
    // detach line when the thread ends.
    ASSERT_EQ(ofWorker.size(), 3u);
    EXPECT_EQ(ofWorker[0].name, "NimboNative");
    EXPECT_EQ(ofWorker[0].text, "thread_attached");
    EXPECT_EQ(ofWorker[1].name, "ERROR");
    EXPECT_EQ(ofWorker[1].text, "from worker");
    EXPECT_EQ(ofWorker[2].name, "NimboNative");
    EXPECT_EQ(ofWorker[2].text, "thread_destroyed");
    // Running the worker does not change the main thread's tag.
    EXPECT_EQ(Log::threadTag(), mainTag);
}

TEST_F(LogTest, DebugModeWritesATimestampedFileUnderTheStorageRoot) {
    testsupport::TempDir root;
    double wall = clock_->wallTime();
    // With the first field true, the file name is built from the clock's wall time in local time,
    // so localStamp must format the same instant.
    Log::initFileLog({true, root.path() + "/", std::nullopt});
    ASSERT_TRUE(Log::fileLogEnabled());
    std::string expectedPath = root.path() + "/log/" + localStamp(wall, "%Y%m%d_%H-%M-%S") + "-log.txt";
    EXPECT_EQ(Log::fileLogPath(), expectedPath);

    Log::setLevel(Log::Debug);
    Log::print(Log::Warning, "first %s", "line");
    Log::printScript(3, "boom");
    Log::setLevel(Log::Error);
    // Raising the threshold to Error keeps the Info line out of the file as well.
    Log::print(Log::Info, "dropped");

    // The .123 comes from the clock's fraction of .123456 s, cut to whole milliseconds.
    std::string stamp = std::string("[") + localStamp(wall, "%Y-%m-%d %H:%M:%S") + ".123]";
    EXPECT_EQ(readAll(expectedPath), stamp + "WARNING:first line\n" + stamp + "JS:ERROR:boom\n");

    Log::closeFileLog();
    Log::print(Log::Error, "after close");
    // After close, nothing more is written to the file, but its earlier contents remain.
    EXPECT_EQ(readAll(expectedPath).find("after close"), std::string::npos);
}

TEST_F(LogTest, LogToFileOptionMustBeExactlyTrue) {
    testsupport::TempDir root;
    // Case matters: "TRUE" does not enable the file, and no file is created.
    Log::initFileLog({false, root.path() + "/", std::string("TRUE")});
    EXPECT_FALSE(Log::fileLogEnabled());
    Log::print(Log::Error, "nowhere");
    EXPECT_FALSE(std::filesystem::exists(root / "log/log.txt"));

    // An absent option also leaves file logging off.
    Log::initFileLog({false, root.path() + "/", std::nullopt});
    EXPECT_FALSE(Log::fileLogEnabled());

    Log::initFileLog({false, root.path() + "/", std::string("true")});
    ASSERT_TRUE(Log::fileLogEnabled());
    EXPECT_EQ(Log::fileLogPath(), root / "log/log.txt");
    Log::print(Log::Error, "somewhere");
    std::string stamp = std::string("[") + localStamp(clock_->wallTime(), "%Y-%m-%d %H:%M:%S") + ".123]";
    EXPECT_EQ(readAll(root / "log/log.txt"), stamp + "ERROR:somewhere\n");
}

TEST_F(LogTest, UnwritableLogFileLosesOnlyThatLine) {
    testsupport::TempDir root;
    Log::initFileLog({false, root.path() + "/", std::string("true")});
    // Removing the folder makes the next file write fail. The line still reaches the system sink,
    // and file logging stays on for the lines after it.
    std::filesystem::remove_all(root / "log");
    Log::print(Log::Error, "lost");
    EXPECT_EQ(messages().size(), 1u);  // the system log still has it
    std::filesystem::create_directory(root / "log");
    Log::print(Log::Error, "kept");
    // Once the folder exists again, the next line reaches the file.
    EXPECT_NE(readAll(root / "log/log.txt").find("ERROR:kept\n"), std::string::npos);
    EXPECT_EQ(readAll(root / "log/log.txt").find("lost"), std::string::npos);
}

TEST_F(LogTest, ConcurrentWritersKeepLinesWhole) {
    testsupport::TempDir root;
    Log::initFileLog({false, root.path() + "/", std::string("true")});
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) Log::print(Log::Error, "worker %d line %d", t, i);
        });
    for (auto& th : threads) th.join();
    std::istringstream in(readAll(root / "log/log.txt"));
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        // Each line must hold a whole prefix and message, so lines from different threads are
        // never interleaved; 4 × 200 gives the 800 lines counted.
        EXPECT_NE(line.find("]ERROR:worker "), std::string::npos) << line;
    }
    EXPECT_EQ(count, 800);
}

}  // namespace
