#pragma once
// Sensors: the accelerometer, the gyroscope, the device attitude and the compass heading for
// the game. The game starts and stops each sensor by type; readings reach it as global events
// of the external interface ("AccelerometerChange", "GyroscopeChange", "DeviceMotionChange",
// "CompassChange"). The flags record what the game asked for, not what runs: a pause stops
// the platform updates and keeps the flags, so the resume restarts exactly those sensors. A
// sensor whose updates fail stops and is forgotten. Main thread only.
#include <functional>
#include <memory>

#include "platform/device/LocationManager.h"

namespace device {
class MotionManager;
}

namespace nimbo {

// The compass: heading updates of the location manager, handed to one block.
class NimboSensorReceiver : public device::LocationManagerDelegate,
                            public std::enable_shared_from_this<NimboSensorReceiver> {
public:
    using CompassReceiver = std::function<void(double direction, double accuracy)>;

    // Reads whether heading is offered and makes the location manager with this as its
    // delegate.
    static std::shared_ptr<NimboSensorReceiver> create();

    // Returns whether heading is available; when it is, the block replaces the stored one and
    // updates start (filter 1 degree) unless they already run.
    bool startCompress(CompassReceiver receiver);
    void stopCompress();
    bool compassActive() const { return compressActive_; }

    void locationManagerDidUpdateHeading(device::LocationManager& manager, const device::Heading& heading) override;

private:
    NimboSensorReceiver() = default;
    std::unique_ptr<device::LocationManager> manager_;
    CompassReceiver compassReceiver_;
    bool headingAvailable_ = false;
    bool compressActive_ = false;
};

class Sensors {
public:
    // Sensor types of startSensor and stopSensor.
    enum Type { Accelerometer = 1, Compass = 2, DeviceMotion = 3, Gyroscope = 4 };

    Sensors();
    ~Sensors();
    Sensors(const Sensors&) = delete;
    Sensors& operator=(const Sensors&) = delete;

    // The update interval of an interval kind: 1 "game" 0.02 s, 2 "ui" 0.06 s, else 0.2 s.
    static double intervalForKind(int kind);

    // Starts a sensor, or changes the interval of a running one; an unavailable sensor or an
    // unknown type is left alone.
    void start(int type, int intervalKind);
    void stop(int type);
    // Stops every sensor, keeping the flags.
    void stopAll();
    // Restarts every sensor whose flag is set, with the intervals already set.
    void restart();

    // The player's pause and resume.
    void pause();
    void resume();
    bool paused() const { return paused_; }

    // Whether the game has the sensor started.
    bool isStarted(int type) const;

private:
    // A motion sensor: its type, platform kind, flag, event and the error line of its updates.
    struct Motion {
        int type;
        device::SensorKind kind;
        bool Sensors::*flag;
        const char* event;
        const char* errorFormat;
    };
    static const Motion kMotions[3];
    static const Motion* motionOf(int type);

    void startMotionUpdates(const Motion& motion);
    // A missing reading or an error: the sensor stops, its flag is cleared and the error logged.
    bool failed(const Motion& motion, const void* reading, const device::SensorError* error);
    void startCompass();

    std::unique_ptr<device::MotionManager> motionManager_;
    std::shared_ptr<NimboSensorReceiver> receiver_;
    bool accelerometer_ = false;
    bool compass_ = false;
    bool deviceMotion_ = false;
    bool gyroscope_ = false;
    bool paused_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace nimbo
