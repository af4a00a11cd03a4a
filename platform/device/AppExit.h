#pragma once
// Leaving the app. The app's own "exit" buttons call exitApp; tests install a hook so
// that they see the exit instead of the process ending.
#include <functional>

namespace device {

using ExitHook = std::function<void(int status)>;

// Returns the previous hook; an empty hook restores the real exit.
ExitHook setExitHook(ExitHook hook);
void exitApp(int status);

}  // namespace device
