#pragma once
// Compass heading updates. A running manager reports the heading when updates start
// and again whenever it turns by at least the heading filter, on the main run loop.
#include <memory>

#include "platform/device/SensorSource.h"
#include "platform/foundation/NotificationCenter.h"

namespace device {

class LocationManager;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void locationManagerDidUpdateHeading(LocationManager& manager, const Heading& heading) = 0;
};

class LocationManager {
public:
    LocationManager();
    ~LocationManager();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    static bool headingAvailable();

    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { delegate_ = std::move(delegate); }
    double headingFilter() const { return headingFilter_; }
    void setHeadingFilter(double degrees) { headingFilter_ = degrees; }
    bool isUpdatingHeading() const { return observer_ != 0; }

    void startUpdatingHeading();
    void stopUpdatingHeading();

private:
    void report(bool first);
    std::weak_ptr<LocationManagerDelegate> delegate_;
    double headingFilter_ = 1.0;
    foundation::ObserverToken observer_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    double lastReported_ = 0;
};

}  // namespace device
