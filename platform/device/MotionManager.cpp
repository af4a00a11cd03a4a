/*
 * Runs one repeating main run loop timer per sensor kind, each firing at that kind's update
 * interval and reading SensorSource at that moment to hand the handler either a reading or a
 * pending injected error. Channels are indexed by the SensorKind value, so the four slots follow
 * the enum's order. Handlers run directly when their queue is the main queue, else are posted to
 * it; an alive flag shared with each timer block stops deliveries after destruction.
 */
#include "platform/device/MotionManager.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace device {

// State of one sensor kind; vectorHandler serves the three vector sensors and attitudeHandler
// device motion only.
struct MotionManager::Channel {
    double interval = 0.01;
    bool active = false;
    foundation::TimerId timer = 0;
    foundation::dispatch::QueuePtr queue;
    VectorHandler vectorHandler;
    AttitudeHandler attitudeHandler;
};

namespace {
int index(SensorKind kind) { return static_cast<int>(kind); }
}  // namespace

MotionManager::MotionManager() : alive_(std::make_shared<bool>(true)) {
    for (auto& c : channels_) c = std::make_unique<Channel>();
}

MotionManager::~MotionManager() {
    *alive_ = false;
    // Cancels all four timers so none fires into a destroyed object.
    for (int i = 0; i < 4; ++i) stopUpdates(static_cast<SensorKind>(i));
}

bool MotionManager::isAvailable(SensorKind kind) const { return SensorSource::shared().isAvailable(kind); }

bool MotionManager::isActive(SensorKind kind) const { return channels_[index(kind)]->active; }

double MotionManager::updateInterval(SensorKind kind) const { return channels_[index(kind)]->interval; }

void MotionManager::setUpdateInterval(SensorKind kind, double seconds) {
    Channel& c = *channels_[index(kind)];
    // Intervals are held at 0.001 seconds or more, so zero or a negative value gives 0.001. A
    // running channel is rescheduled so the new period applies at once.
    c.interval = seconds > 0.001 ? seconds : 0.001;
    if (c.active) schedule(kind);
}

void MotionManager::startUpdates(SensorKind kind, foundation::dispatch::QueuePtr queue, VectorHandler handler) {
    // Device motion delivers an Attitude and goes through startDeviceMotionUpdates, so this call
    // ignores it. Starting again replaces the queue and handler and restarts the timer.
    if (kind == SensorKind::DeviceMotion || !isAvailable(kind)) return;
    Channel& c = *channels_[index(kind)];
    c.queue = queue ? std::move(queue) : foundation::dispatch::mainQueue();
    c.vectorHandler = std::move(handler);
    c.active = true;
    schedule(kind);
}

void MotionManager::startDeviceMotionUpdates(foundation::dispatch::QueuePtr queue, AttitudeHandler handler) {
    if (!isAvailable(SensorKind::DeviceMotion)) return;
    Channel& c = *channels_[index(SensorKind::DeviceMotion)];
    c.queue = queue ? std::move(queue) : foundation::dispatch::mainQueue();
    c.attitudeHandler = std::move(handler);
    c.active = true;
    schedule(SensorKind::DeviceMotion);
}

void MotionManager::stopUpdates(SensorKind kind) {
    Channel& c = *channels_[index(kind)];
    if (c.timer) foundation::RunLoop::main().cancelTimer(c.timer);
    c.timer = 0;
    c.active = false;
    // The handlers are dropped too, so what they captured is released as soon as updates stop.
    c.vectorHandler = nullptr;
    c.attitudeHandler = nullptr;
}

void MotionManager::schedule(SensorKind kind) {
    Channel& c = *channels_[index(kind)];
    auto& loop = foundation::RunLoop::main();
    // Any earlier timer is cancelled so a channel never has two; the first fire comes one interval
    // from now.
    if (c.timer) loop.cancelTimer(c.timer);
    std::weak_ptr<bool> alive = alive_;
    c.timer = loop.addTimer(foundation::now() + c.interval, c.interval, [this, alive, kind] {
        auto a = alive.lock();
        if (a && *a) deliver(kind);
    });
}

void MotionManager::deliver(SensorKind kind) {
    Channel& c = *channels_[index(kind)];
    // A timer fire that arrives after stopUpdates returns here.
    if (!c.active) return;
    // takeError empties the slot, so an injected error is delivered once and the following tick
    // carries a reading again.
    auto error = SensorSource::shared().takeError(kind);
    std::function<void()> call;
    if (kind == SensorKind::DeviceMotion) {
        // The handler and the sample are copied into the call, so a stop or a new sample after
        // posting does not change what this delivery sees.
        auto handler = c.attitudeHandler;
        Attitude attitude = SensorSource::shared().attitude();
        call = [handler, attitude, error] {
            if (!handler) return;
            if (error)
                handler(nullptr, &*error);
            else
                handler(&attitude, nullptr);
        };
    } else {
        auto handler = c.vectorHandler;
        Vector3 data = SensorSource::shared().reading(kind);
        call = [handler, data, error] {
            if (!handler) return;
            if (error)
                handler(nullptr, &*error);
            else
                handler(&data, nullptr);
        };
    }
    // On the main queue the handler runs inside the timer callback itself, without waiting for
    // another turn of the loop.
    if (c.queue->isMain())
        call();
    else
        c.queue->async(std::move(call));
}

}  // namespace device
