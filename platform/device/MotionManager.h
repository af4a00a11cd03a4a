#pragma once
// The motion manager: accelerometer, gyroscope, device motion (attitude) and
// magnetometer updates at an update interval, delivered to a handler on a queue.
// Readings come from SensorSource; a handler gets either a reading or an error.
#include <functional>
#include <memory>

#include "platform/device/SensorSource.h"
#include "platform/foundation/Dispatch.h"

namespace device {

class MotionManager {
public:
    using VectorHandler = std::function<void(const Vector3* data, const SensorError* error)>;
    using AttitudeHandler = std::function<void(const Attitude* attitude, const SensorError* error)>;

    MotionManager();
    ~MotionManager();
    MotionManager(const MotionManager&) = delete;
    MotionManager& operator=(const MotionManager&) = delete;

    bool isAvailable(SensorKind kind) const;
    bool isActive(SensorKind kind) const;
    double updateInterval(SensorKind kind) const;
    // Takes effect at once for running updates too.
    void setUpdateInterval(SensorKind kind, double seconds);

    // Accelerometer, gyroscope or magnetometer updates.
    void startUpdates(SensorKind kind, foundation::dispatch::QueuePtr queue, VectorHandler handler);
    void startDeviceMotionUpdates(foundation::dispatch::QueuePtr queue, AttitudeHandler handler);
    void stopUpdates(SensorKind kind);

private:
    struct Channel;
    void schedule(SensorKind kind);
    void deliver(SensorKind kind);
    std::unique_ptr<Channel> channels_[4];
    std::shared_ptr<bool> alive_;
};

}  // namespace device
