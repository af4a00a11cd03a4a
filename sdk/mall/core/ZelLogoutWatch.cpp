/*
 * Registers one observer of the mall's logout notice that runs the stored block, and removes it by
 * its token; a zero token means unarmed.
 */
#include "sdk/mall/core/ZelLogoutWatch.h"

#include "sdk/mall/core/ZelPropsSDK.h"

namespace mall {

void ZelLogoutWatch::arm(std::function<void()> onLogout) {
    if (token_) return;
    token_ = foundation::NotificationCenter::defaultCenter().addObserver(
        kZelPropsLogoutNotification, nullptr,
        [block = std::move(onLogout)](const foundation::Notification&) {
            if (block) block();
        });
}

void ZelLogoutWatch::disarm() {
    if (!token_) return;
    foundation::NotificationCenter::defaultCenter().removeObserver(token_);
    // Zero makes armed() false and lets a later disarm, such as the destructor's, return early.
    token_ = 0;
}

}  // namespace mall
