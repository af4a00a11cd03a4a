#include "app/FatalSignalReport.h"

#include <execinfo.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace app {
namespace {

struct Reported {
    int number;
    const char* name;
};
constexpr Reported kSignals[] = {{SIGABRT, "SIGABRT"}, {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},
                                 {SIGFPE, "SIGFPE"},   {SIGILL, "SIGILL"},   {SIGTRAP, "SIGTRAP"}};

// The activity, written by the main thread into the slot the handler is not told to read,
// then published; the handler reads the published slot as it stands.
constexpr std::size_t kActivityBytes = 512;
char activities[2][kActivityBytes];
std::atomic<int> publishedActivity{-1};

// Room for the handler to run on when the main thread's stack overflowed. Only the main
// thread has it: a stack overflow on another thread ends the app without a report (its
// exit status still says SIGSEGV).
char alternateStack[64 * 1024];

void put(const char* text) {
    if (!text) return;
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t wrote = ::write(STDERR_FILENO, text, left);
        if (wrote <= 0) return;
        text += wrote;
        left -= static_cast<std::size_t>(wrote);
    }
}

// A number in decimal, without the formatting functions (not safe in a handler).
void putNumber(long value) {
    char digits[24];
    int at = sizeof digits;
    digits[--at] = '\0';
    const bool negative = value < 0;
    unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[--at] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0 && at > 1);
    if (negative && at > 0) digits[--at] = '-';
    put(digits + at);
}

void onFatalSignal(int number) {
    const std::string_view name = fatalSignalName(number);
    const long thread = ::syscall(SYS_gettid);
    char threadName[17] = {};
    ::prctl(PR_GET_NAME, threadName, 0, 0, 0);
    put("nimbo-app: died of signal ");
    putNumber(number);
    put(" (");
    put(name.empty() ? "?" : name.data());
    put(") in thread ");
    putNumber(thread);
    put(" \"");
    put(threadName);
    put(thread == ::getpid() ? "\", the main thread\n" : "\"\n");
    const int slot = publishedActivity.load();
    if (slot >= 0) {
        put("nimbo-app: it was ");
        put(activities[slot]);
        put("\n");
    }
    put("nimbo-app: its stack:\n");
    void* frames[64];
    const int depth = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, depth, STDERR_FILENO);
    // Back to the signal's default (a handler that another library installed since, and
    // that called this one, included): the signal, raised again, ends the process as it
    // would have without a handler once this one returns (a fault meets its instruction
    // again).
    ::signal(number, SIG_DFL);
    ::raise(number);
}

}  // namespace

std::string_view fatalSignalName(int signal) {
    for (const Reported& r : kSignals)
        if (r.number == signal) return r.name;
    return {};
}

void installFatalSignalReport() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // The first walk of the stack loads the unwinder, which takes memory: done now, not in
    // the handler.
    void* frame[1];
    ::backtrace(frame, 1);
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // A signal that already has a handler (a sanitizer's, which reports the fault itself) keeps it.
    for (const Reported& r : kSignals) {
        struct sigaction current {};
        if (::sigaction(r.number, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            ::sigaction(r.number, &action, nullptr);
    }
}

void setFatalSignalActivity(std::string_view activity) {
    const int slot = publishedActivity.load() == 0 ? 1 : 0;
    const std::size_t length = std::min(activity.size(), kActivityBytes - 1);
    std::memcpy(activities[slot], activity.data(), length);
    activities[slot][length] = '\0';
    publishedActivity.store(slot);
}

}  // namespace app
