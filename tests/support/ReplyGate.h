#pragma once
// Holds a stand-in server's answer until the test opens the gate: a reply as slow as the
// test needs, without waiting for wall time. A stand-in's handler calls wait() on its own
// thread; the gate opens by itself after a bound, so a failing test cannot hang.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace testsupport {

class ReplyGate {
public:
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        opened_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; });
    }
    void open() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    ~ReplyGate() { open(); }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// A stand-in's handler that holds each request until the gate opens, then gives the reply.
template <class Reply>
auto heldBy(std::shared_ptr<ReplyGate> gate, Reply reply) {
    return [gate = std::move(gate), reply = std::move(reply)](const auto&) {
        gate->wait();
        return reply;
    };
}

}  // namespace testsupport
