/*
 * Keeps one process-wide exit hook behind a mutex; exitApp passes the status to that hook when one
 * is set, and otherwise ends the process with std::exit.
 */
#include "platform/device/AppExit.h"

#include <cstdlib>
#include <mutex>

namespace device {
namespace {
std::mutex g_mutex;
ExitHook g_hook;
}  // namespace

ExitHook setExitHook(ExitHook hook) {
    std::lock_guard<std::mutex> lock(g_mutex);
    ExitHook old = std::move(g_hook);
    g_hook = std::move(hook);
    return old;
}

void exitApp(int status) {
    ExitHook hook;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The hook is copied under the lock and called outside it, so a hook that calls
        // setExitHook itself does not deadlock.
        hook = g_hook;
    }
    if (hook) {
        hook(status);
        // With a hook installed, exitApp returns to its caller.
        return;
    }
    std::exit(status);
}

}  // namespace device
