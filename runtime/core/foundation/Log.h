#pragma once
// The engine log. Every line goes to the system log as ":<thread>:<level name>:<text>"
// and, when file logging is on, to the log file under the storage root. Safe to call
// from any thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace nimbo {

class Log {
public:
    // Native levels; script console levels 0 to 3 are printed with printScript.
    static constexpr int Debug = 0;
    static constexpr int Info = 1;
    static constexpr int Warning = 2;
    static constexpr int Error = 3;
    static constexpr int Always = 4;

    // Formats and writes the message unless level is below the threshold.
    static void print(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Writes a script console line ("JS:DEBUG" ... "JS:ERROR") whatever the threshold;
    // levels outside 0 to 3 write nothing.
    static void printScript(int level, std::string_view text);

    // The process-wide threshold, WARNING at start.
    static void setLevel(int level);
    static int level();

    // Name of a native level (0 to 4) or of a script level (5 + console level).
    static const char* levelName(int index);

    // One line to the system log.
    static void systemLog(int thread, std::string_view name, std::string_view text);
    // The system log's default: the line ":<thread>:<name>:<text>" to standard error, its
    // text whole (a NUL in it too). For sinks that watch the lines and still print them.
    static void writeStandardError(int thread, std::string_view name, std::string_view text);
    // One line appended to the log file when file logging is on.
    static void writeFile(std::string_view name, std::string_view text);

    struct FileLogOptions {
        bool debug = false;                    // the runtime's debug mode
        std::string storageRoot;               // the storage root, ending with '/'
        std::optional<std::string> logToFile;  // the runtime option "logToFile", when set
    };
    // Decides whether lines also go to a file, and which (called at every script start).
    static void initFileLog(const FileLogOptions& options);
    static void closeFileLog();
    static bool fileLogEnabled();
    static std::string fileLogPath();

    // The calling thread's number: 1 for the first thread that asks, then 2, 3, ...
    static int threadTag();

    // Where system-log lines go; the default writes them to standard error. An empty
    // sink restores the default. Returns the previous sink.
    using SystemLogSink = std::function<void(int thread, std::string_view name, std::string_view text)>;
    static SystemLogSink setSystemLogSink(SystemLogSink sink);
};

}  // namespace nimbo
