/*
 * Holds the simulated sensor state that MotionManager and LocationManager read: per-kind
 * availability, readings and one pending error, plus attitude and heading, each read or written
 * under one mutex. Arrays are indexed by the SensorKind value. Only setHeading notifies anyone;
 * other readings are picked up when a consumer next polls.
 */
#include "platform/device/SensorSource.h"

#include "platform/foundation/NotificationCenter.h"

namespace device {

SensorSource& SensorSource::shared() {
    // Allocated once and never deleted, so it stays usable from code running during program exit.
    static SensorSource* source = new SensorSource();
    return *source;
}

// The constructor reuses reset, so a fresh source and a reset one start the same.
SensorSource::SensorSource() { reset(); }

void SensorSource::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < 4; ++i) {
        available_[i] = true;
        readings_[i] = {};
        errors_[i].reset();
    }
    headingAvailable_ = true;
    attitude_ = {};
    heading_ = {};
}

bool SensorSource::isAvailable(SensorKind kind) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return available_[static_cast<int>(kind)];
}

void SensorSource::setAvailable(SensorKind kind, bool available) {
    std::lock_guard<std::mutex> lock(mutex_);
    available_[static_cast<int>(kind)] = available;
}

bool SensorSource::isHeadingAvailable() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return headingAvailable_;
}

void SensorSource::setHeadingAvailable(bool available) {
    std::lock_guard<std::mutex> lock(mutex_);
    headingAvailable_ = available;
}

Vector3 SensorSource::reading(SensorKind kind) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return readings_[static_cast<int>(kind)];
}

void SensorSource::setReading(SensorKind kind, Vector3 value) {
    std::lock_guard<std::mutex> lock(mutex_);
    readings_[static_cast<int>(kind)] = value;
}

Attitude SensorSource::attitude() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return attitude_;
}

void SensorSource::setAttitude(Attitude value) {
    std::lock_guard<std::mutex> lock(mutex_);
    attitude_ = value;
}

Heading SensorSource::heading() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return heading_;
}

void SensorSource::setHeading(Heading value) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        heading_ = value;
    }
    // Posted after the lock is released, so an observer that calls back into this source does not
    // wait on a lock held here.
    foundation::NotificationCenter::defaultCenter().post(kHeadingDidChange, this);
}

void SensorSource::injectError(SensorKind kind, SensorError error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A second injection before the next update replaces the first; one error per kind is kept.
    errors_[static_cast<int>(kind)] = std::move(error);
}

std::optional<SensorError> SensorSource::takeError(SensorKind kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Moving from an optional leaves it engaged, so it is reset explicitly to mark the error
    // consumed.
    auto e = std::move(errors_[static_cast<int>(kind)]);
    errors_[static_cast<int>(kind)].reset();
    return e;
}

}  // namespace device
