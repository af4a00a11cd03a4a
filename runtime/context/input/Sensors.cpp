/*
 * Drives the device's motion sensors and compass and forwards each reading to the game as a JSON
 * global event. Motion sensors go through the motion manager and are described by the kMotions
 * table, whose member pointers let start, stop, restart and failed act on the right flag without a
 * case per sensor. The compass goes through NimboSensorReceiver, which owns a location manager and
 * hands each heading to one stored block. Readings arrive on the main queue, are checked by
 * failed, turned into JSON by readingJson and sent with sendGlobalEvent. stopAll and pause stop
 * the platform updates but restore the flags, so restart and resume bring back exactly the sensors
 * the game had asked for.
 */
#include "runtime/context/input/Sensors.h"

#include <cmath>
#include <string>

#include "platform/device/MotionManager.h"
#include "platform/foundation/Dispatch.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/tasks/ExternalInterface.h"

namespace nimbo {

namespace {

using device::SensorKind;

// {"a":..,"b":..,"c":..} with the numbers written as doubles.
std::string readingJson(const char* a, double va, const char* b, double vb, const char* c = nullptr, double vc = 0) {
    // A null c leaves out the third pair, as the compass readings do; keys come out in argument
    // order, and the buffer's text is copied into the returned string before the buffer goes away.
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

// Attitude angles arrive in radians and the events carry degrees; a yaw of π/2 becomes 90.
double degrees(double radians) { return radians * 180.0 / M_PI; }

}  // namespace

// ---- NimboSensorReceiver

std::shared_ptr<NimboSensorReceiver> NimboSensorReceiver::create() {
    std::shared_ptr<NimboSensorReceiver> receiver(new NimboSensorReceiver());
    // Availability is read once here; startCompress and stopCompress rely on this cached value
    // afterwards.
    receiver->headingAvailable_ = device::LocationManager::headingAvailable();
    receiver->manager_ = std::make_unique<device::LocationManager>();
    // The private constructor forces creation through here, so the receiver is always held by a
    // shared pointer by the time it becomes the delegate.
    receiver->manager_->setDelegate(receiver);
    return receiver;
}

bool NimboSensorReceiver::startCompress(CompassReceiver receiver) {
    if (!headingAvailable_) return false;
    // The block is replaced even when updates already run, so a second start redirects readings
    // without restarting the manager.
    compassReceiver_ = std::move(receiver);
    if (!compressActive_) {
        // With a filter of 1, headings are delivered only after a change of at least one degree.
        manager_->setHeadingFilter(1.0);
        manager_->startUpdatingHeading();
        compressActive_ = true;
    }
    return true;
}

void NimboSensorReceiver::stopCompress() {
    // Without heading support nothing was started, so there is nothing to stop; the stored block
    // is kept either way.
    if (!headingAvailable_ || !compressActive_) return;
    manager_->stopUpdatingHeading();
    compressActive_ = false;
}

void NimboSensorReceiver::locationManagerDidUpdateHeading(device::LocationManager&, const device::Heading& heading) {
    if (!compassReceiver_) return;
    // The true heading is used only when above zero, otherwise the magnetic one; a true heading of
    // 0 with a magnetic one of 12.5 reports 12.5.
    double direction = heading.trueHeading > 0 ? heading.trueHeading : heading.magneticHeading;
    compassReceiver_(direction, heading.headingAccuracy);
}

// ---- Sensors

Sensors::Sensors()
    : motionManager_(std::make_unique<device::MotionManager>()), receiver_(NimboSensorReceiver::create()) {}

Sensors::~Sensors() {
    *alive_ = false;
    // stopAll runs while both managers still exist, so every stop call reaches a live manager.
    stopAll();
    motionManager_.reset();
    receiver_.reset();
}

double Sensors::intervalForKind(int kind) {
    // Unknown kinds, including 0 and negatives, fall to the slowest rate of 0.2 s, five updates a
    // second; kind 1 gives fifty a second.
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

void Sensors::start(int type, int intervalKind) {
    double interval = intervalForKind(intervalKind);
    device::MotionManager& m = *motionManager_;
    if (type == Compass) {
        // The interval is set on the motion manager's magnetometer while the headings themselves
        // come from the receiver; a device without a magnetometer never starts the compass.
        if (!m.isAvailable(SensorKind::Magnetometer)) return;
        m.setUpdateInterval(SensorKind::Magnetometer, interval);
        compass_ = true;
        startCompass();
        return;
    }
    const Motion* motion = motionOf(type);
    if (!motion || !m.isAvailable(motion->kind)) return;
    m.setUpdateInterval(motion->kind, interval);
    // The flag is set through the table's member pointer, so type 4 sets gyroscope_.
    this->*motion->flag = true;
    // Updates that already run keep their handler; only the interval set above changes.
    if (!m.isActive(motion->kind)) startMotionUpdates(*motion);
}

void Sensors::stop(int type) {
    if (type == Compass) {
        receiver_->stopCompress();
        compass_ = false;
        return;
    }
    const Motion* motion = motionOf(type);
    if (!motion) return;
    device::MotionManager& m = *motionManager_;
    // Stopping is asked of the manager only for an available, running kind, so a second stop just
    // clears the flag again.
    if (m.isAvailable(motion->kind) && m.isActive(motion->kind)) m.stopUpdates(motion->kind);
    this->*motion->flag = false;
}

void Sensors::stopAll() {
    // stop clears each flag as it goes; saving and restoring them is what lets restart know what
    // the game had asked for.
    bool flags[] = {accelerometer_, compass_, deviceMotion_, gyroscope_};
    for (int type = Accelerometer; type <= Gyroscope; ++type) stop(type);
    accelerometer_ = flags[0];
    compass_ = flags[1];
    deviceMotion_ = flags[2];
    gyroscope_ = flags[3];
}

void Sensors::restart() {
    for (const Motion& motion : kMotions)
        if (this->*motion.flag && !motionManager_->isActive(motion.kind)) startMotionUpdates(motion);
    // startCompress starts heading updates only when they are not already active, so this just
    // renews the block otherwise.
    if (compass_) startCompass();
}

void Sensors::pause() {
    paused_ = true;
    stopAll();
}

void Sensors::resume() {
    paused_ = false;
    restart();
}

const Sensors::Motion Sensors::kMotions[3] = {
    {Accelerometer, SensorKind::Accelerometer, &Sensors::accelerometer_, "AccelerometerChange",
     "NimboNative, startAccelerometer %s"},
    {DeviceMotion, SensorKind::DeviceMotion, &Sensors::deviceMotion_, "DeviceMotionChange",
     "NimboNative, startDeviceMotion %s"},
    {Gyroscope, SensorKind::Gyroscope, &Sensors::gyroscope_, "GyroscopeChange", "NimboNative, startGyroscope %s"},
};

const Sensors::Motion* Sensors::motionOf(int type) {
    // Linear search of the three motion entries; Compass and unknown types give null, which
    // callers treat as nothing to do.
    for (const Motion& motion : kMotions)
        if (motion.type == type) return &motion;
    return nullptr;
}

bool Sensors::failed(const Motion& motion, const void* reading, const device::SensorError* error) {
    // Only a reading without an error passes; a null reading, or any error even alongside a
    // reading, stops the sensor.
    if (reading && !error) return false;
    motionManager_->stopUpdates(motion.kind);
    this->*motion.flag = false;
    // Without an error object the format gets an empty string, so the line ends after the sensor
    // name.
    Log::print(Log::Error, motion.errorFormat, error ? error->localizedDescription.c_str() : "");
    return true;
}

void Sensors::startMotionUpdates(const Motion& motion) {
    // The weak pointer expires once this Sensors and its alive_ are destroyed, so a reading queued
    // on the main queue after that returns without touching this.
    std::weak_ptr<bool> alive = alive_;
    const Motion* m = &motion;
    if (motion.kind == SensorKind::DeviceMotion) {
        motionManager_->startDeviceMotionUpdates(
            foundation::dispatch::mainQueue(),
            [this, alive, m](const device::Attitude* attitude, const device::SensorError* error) {
                // alive is checked before failed, so a destroyed Sensors is never dereferenced.
                if (alive.expired() || failed(*m, attitude, error)) return;
                std::string json = readingJson("alpha", degrees(attitude->yaw), "beta", degrees(attitude->pitch),
                                               "gamma", degrees(attitude->roll));
                // m points into the static kMotions table, which outlives any queued callback.
                ExternalInterface::sendGlobalEvent(m->event, json.c_str());
            });
        return;
    }
    motionManager_->startUpdates(motion.kind, foundation::dispatch::mainQueue(),
                                 [this, alive, m](const device::Vector3* data, const device::SensorError* error) {
                                     if (alive.expired() || failed(*m, data, error)) return;
                                     std::string json = readingJson("x", data->x, "y", data->y, "z", data->z);
                                     ExternalInterface::sendGlobalEvent(m->event, json.c_str());
                                 });
}

void Sensors::startCompass() {
    // The block captures nothing from this Sensors, so it stays usable even after the Sensors is
    // gone.
    receiver_->startCompress([](double direction, double accuracy) {
        std::string json = readingJson("direction", direction, "accuracy", accuracy);
        ExternalInterface::sendGlobalEvent("CompassChange", json.c_str());
    });
}

}  // namespace nimbo
