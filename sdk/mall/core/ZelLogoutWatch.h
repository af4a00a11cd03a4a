#pragma once
// Runs a block at the mall's logout notice while armed: how a popup shown for one login
// ends with it. Disarmed by `disarm` or at its end, so a popup that is gone hears nothing.
#include <functional>

#include "platform/foundation/NotificationCenter.h"

namespace mall {

class ZelLogoutWatch {
public:
    ZelLogoutWatch() = default;
    ZelLogoutWatch(const ZelLogoutWatch&) = delete;
    ZelLogoutWatch& operator=(const ZelLogoutWatch&) = delete;
    ~ZelLogoutWatch() { disarm(); }

    // From now on every logout runs the block; a watch already armed keeps its own.
    void arm(std::function<void()> onLogout);
    void disarm();
    bool armed() const { return token_ != 0; }

private:
    foundation::ObserverToken token_ = 0;
};

}  // namespace mall
