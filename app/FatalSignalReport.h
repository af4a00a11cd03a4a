#pragma once
// What the app writes when it dies of a fatal signal (a crash, an abort): on standard error,
// which is the run's log, the signal, the thread that met it, what the app was doing (a
// scenario's step) and the stack; then the app dies of that same signal, so its exit
// status (and a core dump where they are kept) still says how it ended.
//
//   nimbo-app: died of signal 6 (SIGABRT) in thread 1234 "nimbo-app", the main thread
//   nimbo-app: it was playing scenario line 717: wait-log sample pay result: paid Sheet 12
//   nimbo-app: its stack:
//   ...
//
// A frame the stack cannot name stands as its offset in its file ("nimbo-app(+0x1c2f3a)"),
// which `addr2line -f -C -e nimbo-app 0x1c2f3a` names.
// A stack overflow is reported on the main thread only (the handler runs on a stack of its
// own there; another thread's overflow leaves it no stack to run on).
// The handler writes with the system's write alone and takes no lock and no memory. A
// signal that has a handler already when the app starts (a sanitizer's, in a sanitizer
// build, for memory faults) is left to it.
#include <string_view>

namespace app {

// Installs the handlers (once; later calls do nothing).
void installFatalSignalReport();
// What the app is doing now, named by a report ("playing scenario line 12: tap 登录"):
// copied, its first few hundred bytes kept. Called from the main thread.
void setFatalSignalActivity(std::string_view activity);

// "SIGABRT" for 6, and so on for the signals reported; "" for any other.
std::string_view fatalSignalName(int signal);

}  // namespace app
