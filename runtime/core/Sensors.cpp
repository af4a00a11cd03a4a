/*
 * Feeds accelerometer, gyroscope, device-motion and compass readings to the script as global
 * events that carry small JSON objects. Sensors starts and stops each sensor on a motion manager
 * and keeps one flag per sensor for what the game asked for. Pause stops the hardware but keeps
 * the flags, and resume restarts whatever they still mark. The compass goes through
 * NimboSensorReceiver, which is the location manager's delegate and passes headings to one stored
 * callback.
 */
#include "runtime/core/Sensors.h"

#include <cmath>
#include <string>

#include "platform/device/MotionManager.h"
#include "platform/foundation/Dispatch.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "runtime/core/ExternalInterface.h"
#include "runtime/core/Log.h"

namespace nimbo {

namespace {

using device::SensorKind;

// {"a":..,"b":..,"c":..} with the numbers written as doubles.
std::string readingJson(const char* a, double va, const char* b, double vb, const char* c = nullptr, double vc = 0) {
    // Keys appear in argument order, and the third pair is written only when c is given, as the
    // two-key compass reading relies on.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key(a);
    writer.Double(va);
    writer.Key(b);
    writer.Double(vb);
    if (c) {
        writer.Key(c);
        writer.Double(vc);
    }
    writer.EndObject();
    return buffer.GetString();
}

// The attitude angles are sent through this, so pi/2 becomes 90.
double degrees(double radians) { return radians * 180.0 / M_PI; }

}  // namespace

// ---- NimboSensorReceiver

std::shared_ptr<NimboSensorReceiver> NimboSensorReceiver::create() {
    // The receiver is owned by a shared_ptr before it becomes the manager's delegate. Heading
    // availability is read once here, and later calls rely on that cached answer.
    std::shared_ptr<NimboSensorReceiver> receiver(new NimboSensorReceiver());
    receiver->headingAvailable_ = device::LocationManager::headingAvailable();
    receiver->manager_ = std::make_unique<device::LocationManager>();
    receiver->manager_->setDelegate(receiver);
    return receiver;
}

bool NimboSensorReceiver::startCompress(CompassReceiver receiver) {
    // Each call replaces the callback, but heading updates start only on the first call after a
    // stop. The answer is false only when headings are unavailable.
    if (!headingAvailable_) return false;
    compassReceiver_ = std::move(receiver);
    if (!compressActive_) {
        manager_->setHeadingFilter(1.0);
        manager_->startUpdatingHeading();
        compressActive_ = true;
    }
    return true;
}

void NimboSensorReceiver::stopCompress() {
    if (!headingAvailable_ || !compressActive_) return;
    manager_->stopUpdatingHeading();
    compressActive_ = false;
}

void NimboSensorReceiver::locationManagerDidUpdateHeading(device::LocationManager&, const device::Heading& heading) {
    if (!compassReceiver_) return;
    // A positive true heading is preferred. Zero or a negative value falls back to the magnetic
    // heading, so a true heading of exactly 0 reports the magnetic one.
    double direction = heading.trueHeading > 0 ? heading.trueHeading : heading.magneticHeading;
    compassReceiver_(direction, heading.headingAccuracy);
}

// ---- Sensors

Sensors::Sensors()
    : motionManager_(std::make_unique<device::MotionManager>()), receiver_(NimboSensorReceiver::create()) {}

Sensors::~Sensors() {
    *alive_ = false;
    // Update callbacks hold a weak reference to alive_ and return once it has expired. The
    // hardware is stopped before the motion manager and the receiver are released.
    stopAll();
    motionManager_.reset();
    receiver_.reset();
}

// Kind 1 gives 0.02 and kind 2 gives 0.06; any other value, 0 included, gives 0.2.
double Sensors::intervalForKind(int kind) {
    if (kind == 1) return 0.02;
    if (kind == 2) return 0.06;
    return 0.2;
}

bool Sensors::isStarted(int type) const {
    switch (type) {
    case Accelerometer: return accelerometer_;
    case Compass: return compass_;
    case DeviceMotion: return deviceMotion_;
    case Gyroscope: return gyroscope_;
    default: return false;
    }
}

// An unavailable sensor returns before its flag is set, so isStarted stays false for it. A sensor
// that is already running only gets the new interval, because updates start only when it is not
// active.
void Sensors::start(int type, int intervalKind) {
    double interval = intervalForKind(intervalKind);
    device::MotionManager& m = *motionManager_;
    switch (type) {
    case Accelerometer:
        if (!m.isAvailable(SensorKind::Accelerometer)) return;
        m.setUpdateInterval(SensorKind::Accelerometer, interval);
        accelerometer_ = true;
        if (!m.isActive(SensorKind::Accelerometer)) startAccelerometerUpdates();
        break;
    case Compass:
        if (!m.isAvailable(SensorKind::Magnetometer)) return;
        m.setUpdateInterval(SensorKind::Magnetometer, interval);
        compass_ = true;
        startCompass();
        break;
    case DeviceMotion:
        if (!m.isAvailable(SensorKind::DeviceMotion)) return;
        m.setUpdateInterval(SensorKind::DeviceMotion, interval);
        deviceMotion_ = true;
        if (!m.isActive(SensorKind::DeviceMotion)) startDeviceMotionUpdates();
        break;
    case Gyroscope:
        if (!m.isAvailable(SensorKind::Gyroscope)) return;
        m.setUpdateInterval(SensorKind::Gyroscope, interval);
        gyroscope_ = true;
        if (!m.isActive(SensorKind::Gyroscope)) startGyroscopeUpdates();
        break;
    default: break;
    }
}

void Sensors::stop(int type) {
    device::MotionManager& m = *motionManager_;
    // A sensor that is unavailable or not running is left alone on the manager, but its flag is
    // cleared either way.
    auto stopKind = [&m](SensorKind kind) {
        if (m.isAvailable(kind) && m.isActive(kind)) m.stopUpdates(kind);
    };
    switch (type) {
    case Accelerometer:
        stopKind(SensorKind::Accelerometer);
        accelerometer_ = false;
        break;
    case Compass:
        receiver_->stopCompress();
        compass_ = false;
        break;
    case DeviceMotion:
        stopKind(SensorKind::DeviceMotion);
        deviceMotion_ = false;
        break;
    case Gyroscope:
        stopKind(SensorKind::Gyroscope);
        gyroscope_ = false;
        break;
    default: break;
    }
}

void Sensors::stopAll() {
    // stop clears each flag, so the flags are saved first and restored afterwards. The hardware
    // stops while the flags still record the game's requests, which restart reads on resume.
    bool flags[] = {accelerometer_, compass_, deviceMotion_, gyroscope_};
    for (int type = Accelerometer; type <= Gyroscope; ++type) stop(type);
    accelerometer_ = flags[0];
    compass_ = flags[1];
    deviceMotion_ = flags[2];
    gyroscope_ = flags[3];
}

void Sensors::restart() {
    device::MotionManager& m = *motionManager_;
    if (accelerometer_ && !m.isActive(SensorKind::Accelerometer)) startAccelerometerUpdates();
    // The compass needs no active check here, because startCompress itself skips the start when
    // headings already run.
    if (compass_) startCompass();
    if (deviceMotion_ && !m.isActive(SensorKind::DeviceMotion)) startDeviceMotionUpdates();
    if (gyroscope_ && !m.isActive(SensorKind::Gyroscope)) startGyroscopeUpdates();
}

void Sensors::pause() {
    paused_ = true;
    stopAll();
}

void Sensors::resume() {
    paused_ = false;
    restart();
}

void Sensors::startAccelerometerUpdates() {
    std::weak_ptr<bool> alive = alive_;
    motionManager_->startUpdates(
        SensorKind::Accelerometer, foundation::dispatch::mainQueue(),
        [this, alive](const device::Vector3* data, const device::SensorError* error) {
            // Returns here for a callback that arrives after this object's alive_ is gone.
            if (alive.expired()) return;
            // Missing data or an error stops the sensor and clears its flag, so a later resume
            // does not start it again.
            if (!data || error) {
                motionManager_->stopUpdates(SensorKind::Accelerometer);
                accelerometer_ = false;
                Log::print(Log::Error, "NimboNative, startAccelerometer %s",
                           error ? error->localizedDescription.c_str() : "");
                return;
            }
            std::string json = readingJson("x", data->x, "y", data->y, "z", data->z);
            ExternalInterface::sendGlobalEvent("AccelerometerChange", json.c_str());
        });
}

void Sensors::startGyroscopeUpdates() {
    std::weak_ptr<bool> alive = alive_;
    motionManager_->startUpdates(
        SensorKind::Gyroscope, foundation::dispatch::mainQueue(),
        [this, alive](const device::Vector3* data, const device::SensorError* error) {
            if (alive.expired()) return;
            if (!data || error) {
                motionManager_->stopUpdates(SensorKind::Gyroscope);
                gyroscope_ = false;
                Log::print(Log::Error, "NimboNative, startGyroscope %s", error ? error->localizedDescription.c_str() : "");
                return;
            }
            std::string json = readingJson("x", data->x, "y", data->y, "z", data->z);
            ExternalInterface::sendGlobalEvent("GyroscopeChange", json.c_str());
        });
}

void Sensors::startDeviceMotionUpdates() {
    std::weak_ptr<bool> alive = alive_;
    motionManager_->startDeviceMotionUpdates(
        foundation::dispatch::mainQueue(),
        [this, alive](const device::Attitude* attitude, const device::SensorError* error) {
            if (alive.expired()) return;
            if (!attitude || error) {
                motionManager_->stopUpdates(SensorKind::DeviceMotion);
                deviceMotion_ = false;
                Log::print(Log::Error, "NimboNative, startDeviceMotion %s",
                           error ? error->localizedDescription.c_str() : "");
                return;
            }
            // Yaw, pitch and roll become alpha, beta and gamma in degrees; a yaw of pi/2 is sent
            // as alpha 90.
            std::string json = readingJson("alpha", degrees(attitude->yaw), "beta", degrees(attitude->pitch), "gamma",
                                           degrees(attitude->roll));
            ExternalInterface::sendGlobalEvent("DeviceMotionChange", json.c_str());
        });
}

void Sensors::startCompass() {
    // The callback captures nothing from this object and only builds the CompassChange event from
    // each heading.
    receiver_->startCompress([](double direction, double accuracy) {
        std::string json = readingJson("direction", direction, "accuracy", accuracy);
        ExternalInterface::sendGlobalEvent("CompassChange", json.c_str());
    });
}

}  // namespace nimbo
