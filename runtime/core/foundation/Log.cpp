/*
 * Every message passes through emit, which sends it to the system log under the calling thread's
 * number and then to the log file. The system log goes to a replaceable sink, or to standard error
 * when none is set. initFileLog decides the file side, and each writeFile call appends one
 * timestamped line. The threshold and the thread counter are atomics. The sink and the file
 * settings each sit behind their own mutex, in heap objects that live for the whole process.
 */
#include "runtime/core/foundation/Log.h"

#include <pthread.h>

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/foundation/Clock.h"
#include "runtime/core/foundation/PlatformFiles.h"
#include "runtime/core/foundation/StringBuffer.h"

namespace nimbo {
namespace {

// Native names sit at 0 to 4, and script console names at 5 plus console level 0 to 3.
const char* const kLevelNames[9] = {"DEBUG",    "INFO",    "WARNING",    "ERROR",   "ALWAYS",
                                    "JS:DEBUG", "JS:INFO", "JS:WARNING", "JS:ERROR"};

// print drops anything below this threshold; printScript ignores it.
std::atomic<int> g_threshold{Log::Warning};
std::atomic<int> g_threadCounter{0};

// Process-lifetime state is never destroyed: worker threads may still log while the
// process exits.
struct SinkState {
    std::mutex mutex;
    Log::SystemLogSink sink;
};
SinkState& sinkState() {
    static SinkState* state = new SinkState;
    return *state;
}

struct FileLogState {
    std::mutex mutex;
    bool enabled = false;
    std::string path;
};
FileLogState& fileLogState() {
    static FileLogState* state = new FileLogState;
    return *state;
}

// Writes the head, the text whole and a line end as one line: the text goes out byte for
// byte, a NUL in it too ("%.*s" would end it there).
void writeLine(FILE* out, const std::string& head, std::string_view text) {
    // Holding the stream lock keeps the three writes together against other writers of the same
    // stream.
    flockfile(out);
    std::fwrite(head.data(), 1, head.size(), out);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
    funlockfile(out);
}

void threadEnded(void* value) {
    int number = static_cast<int>(reinterpret_cast<intptr_t>(value));
    // Called by the thread key's destructor as a numbered thread exits.
    Log::systemLog(number, "NimboNative", "thread_destroyed");
}

pthread_key_t threadKey() {
    // The static initializer creates the key once, on first use. Its destructor then runs
    // threadEnded for each thread that was given a number.
    static pthread_key_t key = [] {
        pthread_key_t k;
        pthread_key_create(&k, threadEnded);
        return k;
    }();
    return key;
}

void emit(const char* name, std::string_view text) {
    // threadTag may log the thread's attachment first, so that line comes before the message.
    Log::systemLog(Log::threadTag(), name, text);
    Log::writeFile(name, text);
}

}  // namespace

const char* Log::levelName(int index) {
    // Out-of-range indexes clamp: a negative index gives DEBUG, and one above 8 gives ALWAYS.
    if (index < 0) return kLevelNames[0];
    if (index > 8) return kLevelNames[Always];
    return kLevelNames[index];
}

void Log::setLevel(int level) { g_threshold.store(level); }
int Log::level() { return g_threshold.load(); }

void Log::print(int level, const char* format, ...) {
    if (level < g_threshold.load() || !format) return;
    StringBuffer text;
    va_list args;
    va_start(args, format);
    text.appendFormatV(format, args);
    va_end(args);
    // Levels above Always print as ALWAYS, so print never takes a script level's name.
    emit(levelName(level > Always ? Always : level), text.view());
}

void Log::printScript(int level, std::string_view text) {
    if (level < 0 || level > 3) return;
    emit(kLevelNames[5 + level], text);
}

Log::SystemLogSink Log::setSystemLogSink(SystemLogSink sink) {
    SinkState& state = sinkState();
    std::lock_guard<std::mutex> lock(state.mutex);
    SystemLogSink old = std::move(state.sink);
    state.sink = std::move(sink);
    return old;
}

void Log::systemLog(int thread, std::string_view name, std::string_view text) {
    SystemLogSink sink;
    {
        SinkState& state = sinkState();
        std::lock_guard<std::mutex> lock(state.mutex);
        // The sink is copied and then called outside the lock, so a sink that logs or replaces the
        // sink does not deadlock on this mutex.
        sink = state.sink;
    }
    if (sink)
        sink(thread, name, text);
    else
        writeStandardError(thread, name, text);
}

void Log::writeStandardError(int thread, std::string_view name, std::string_view text) {
    writeLine(stderr, ":" + std::to_string(thread) + ":" + std::string(name) + ":", text);
}

int Log::threadTag() {
    pthread_key_t key = threadKey();
    // Numbers start at 1, so a null value means this thread has no number yet.
    if (void* value = pthread_getspecific(key)) return static_cast<int>(reinterpret_cast<intptr_t>(value));
    // fetch_add gives each thread a distinct number, even when several threads ask at once.
    int number = g_threadCounter.fetch_add(1) + 1;
    systemLog(number, "NimboNative", "thread_attached");
    pthread_setspecific(key, reinterpret_cast<void*>(static_cast<intptr_t>(number)));
    return number;
}

void Log::initFileLog(const FileLogOptions& options) {
    std::string folder = options.storageRoot + "log";
    // Debug mode wins over the logToFile option. When neither applies, the file log is turned off
    // and its path cleared.
    bool enabled = options.debug;
    std::string path;
    if (options.debug) {
        PlatformFiles::createDirectories(folder);
        double wall = foundation::Clock::current().wallTime();
        time_t seconds = static_cast<time_t>(std::floor(wall));
        struct tm local {};
        localtime_r(&seconds, &local);
        char stamp[64];
        std::strftime(stamp, sizeof stamp, "%Y%m%d_%H-%M-%S", &local);
        // In debug mode each start gets its own file, named by the local start time to the second.
        path = folder + "/" + stamp + "-" + "log.txt";
    } else if (options.logToFile && *options.logToFile == "true") {
        // The folder is made here as well, so that the option alone is enough to get a file.
        PlatformFiles::createDirectories(folder);
        enabled = true;
        // Only the exact text "true" turns this on. Without debug mode, every start appends to the
        // same log.txt.
        path = folder + "/" + "log.txt";
    }
    FileLogState& state = fileLogState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.enabled = enabled;
    state.path = std::move(path);
}

void Log::closeFileLog() {
    FileLogState& state = fileLogState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.enabled = false;
}

bool Log::fileLogEnabled() {
    FileLogState& state = fileLogState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.enabled;
}

std::string Log::fileLogPath() {
    FileLogState& state = fileLogState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.path;
}

void Log::writeFile(std::string_view name, std::string_view text) {
    FileLogState& state = fileLogState();
    // The lock also keeps lines of different threads from interleaving.
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.enabled || state.path.empty()) return;
    // The file is opened for each line and closed after it, so each line is flushed before the
    // call returns.
    FILE* file = std::fopen(state.path.c_str(), "ab");
    if (!file) return;
    double wall = foundation::Clock::current().wallTime();
    double whole = std::floor(wall);
    time_t seconds = static_cast<time_t>(whole);
    long micros = static_cast<long>((wall - whole) * 1e6);
    // Keeps the floating-point fraction from reaching a full second. The stamp shows milliseconds,
    // computed as micros / 1000.
    if (micros > 999999) micros = 999999;
    struct tm local {};
    localtime_r(&seconds, &local);
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d %02d:%02d:%02d.%03d]", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(micros / 1000));
    writeLine(file, stamp + std::string(name) + ":", text);
    std::fclose(file);
}

}  // namespace nimbo
