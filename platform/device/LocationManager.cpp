/*
 * Turns heading changes posted by SensorSource into delegate calls. Starting subscribes to
 * kHeadingDidChange on the main queue and schedules one first report; each later report is dropped
 * unless the direction has moved by at least the heading filter since the last one reported. A
 * shared alive flag, cleared in the destructor, makes queued blocks that outlive the manager do
 * nothing.
 */
#include "platform/device/LocationManager.h"

#include <cmath>

#include "platform/foundation/Dispatch.h"

namespace device {

LocationManager::LocationManager() = default;

// Clearing the flag before unsubscribing makes any block already queued on the main loop return
// without touching this object.
LocationManager::~LocationManager() {
    *alive_ = false;
    stopUpdatingHeading();
}

bool LocationManager::headingAvailable() { return SensorSource::shared().isHeadingAvailable(); }

void LocationManager::startUpdatingHeading() {
    // Starting twice keeps the one subscription; with no heading available nothing starts and
    // isUpdatingHeading stays false.
    if (observer_ || !headingAvailable()) return;
    std::weak_ptr<bool> alive = alive_;
    auto& center = foundation::NotificationCenter::defaultCenter();
    observer_ = center.addObserver(
        SensorSource::kHeadingDidChange, nullptr,
        [this, alive](const foundation::Notification&) {
            auto a = alive.lock();
            // observer_ is checked too, so a change queued before stopUpdatingHeading is not
            // reported.
            if (a && *a && observer_) report(false);
        },
        foundation::dispatch::mainQueue());
    // The current heading arrives first, on a later turn of the main loop.
    foundation::dispatch::mainQueue()->async([this, alive] {
        auto a = alive.lock();
        if (a && *a && observer_) report(true);
    });
}

void LocationManager::stopUpdatingHeading() {
    if (!observer_) return;
    foundation::NotificationCenter::defaultCenter().removeObserver(observer_);
    observer_ = 0;
}

void LocationManager::report(bool first) {
    Heading heading = SensorSource::shared().heading();
    // trueHeading is used only when above zero; its default of -1 means unknown, so the magnetic
    // heading stands in.
    double direction = heading.trueHeading > 0 ? heading.trueHeading : heading.magneticHeading;
    // remainder folds the difference into -180..180, so a move from 359 to 1 degrees counts as 2
    // and is reported with the filter at 1, while a move of 0.5 is not. The first report skips the
    // filter.
    if (!first && std::fabs(std::remainder(direction - lastReported_, 360.0)) < headingFilter_) return;
    lastReported_ = direction;
    if (auto d = delegate_.lock()) d->locationManagerDidUpdateHeading(*this, heading);
}

}  // namespace device
