#include "platform/foundation/Timer.h"

#include "platform/foundation/Clock.h"

namespace foundation {

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Block block) {
    auto timer = std::shared_ptr<Timer>(new Timer(interval, repeats, std::move(block)));
    std::weak_ptr<Timer> weak = timer;
    timer->id_ = RunLoop::main().addTimer(Clock::current().now() + std::max(0.0, interval),
                                          repeats ? std::max(interval, 0.0001) : 0, [weak] {
                                              if (auto t = weak.lock()) t->fire();
                                          });
    timer->selfWhileScheduled_ = timer;
    return timer;
}

Timer::Timer(double interval, bool repeats, Block block)
    : interval_(interval), repeats_(repeats), block_(std::make_shared<Block>(std::move(block))) {}

Timer::~Timer() {
    if (id_) RunLoop::main().cancelTimer(id_);
}

void Timer::fire() {
    if (!valid_) return;
    auto keep = shared_from_this();
    std::shared_ptr<Block> block = block_;
    if (block && *block) (*block)(*this);
    if (!repeats_) invalidate();
}

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    if (id_) RunLoop::main().cancelTimer(id_);
    id_ = 0;
    block_ = nullptr;
    selfWhileScheduled_.reset();
}

DelayedPerformer::~DelayedPerformer() {
    *alive_ = false;
    cancelAll();
}

void DelayedPerformer::performAfterDelay(const std::string& key, double delay, Task task) {
    cancelPrevious(key);
    std::weak_ptr<bool> alive = alive_;
    TimerId id = RunLoop::main().addTimer(Clock::current().now() + std::max(0.0, delay), 0,
                                          [this, alive, key, task = std::move(task)] {
                                              auto a = alive.lock();
                                              if (!a || !*a) return;
                                              pending_.erase(key);
                                              task();
                                          });
    pending_[key] = id;
}

void DelayedPerformer::cancelPrevious(const std::string& key) {
    auto it = pending_.find(key);
    if (it == pending_.end()) return;
    RunLoop::main().cancelTimer(it->second);
    pending_.erase(it);
}

void DelayedPerformer::cancelAll() {
    for (auto& [key, id] : pending_) RunLoop::main().cancelTimer(id);
    pending_.clear();
}

bool DelayedPerformer::isPending(const std::string& key) const { return pending_.count(key) != 0; }

}  // namespace foundation
