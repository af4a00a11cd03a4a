#pragma once
// NimboScreenTicker: shows the platform's screens (the launch screen, alerts, the failure
// screen) from the app's first frame on, also while the game's own frame loop does not run:
// before the game configuration has arrived, while the network permission is refused,
// after a failed start. At every screen refresh while the app is active it hands a change
// of the screens to the player, which presents them over the game's last picture; while
// the player's frame loop runs, the player shows them in the game's frames and this ticker
// does nothing. The player is made on the first refresh when the app has none yet (it
// makes nothing heavier than its GL context before its start). Main thread only.
#include <memory>

namespace gl {
class CADisplayLink;
}

namespace nimbo {

class NimboScreenTicker {
public:
    // Starts ticking on the main run loop (again after a stop).
    static void start();
    // Stops ticking; nothing is presented afterwards.
    static void stop();
    static bool isRunning();
    // Screens pictures this ticker presented so far.
    static unsigned long presentCount();

    // One refresh.
    static void tick();
};

}  // namespace nimbo
