/*
 * Keeps the general pasteboard's string behind a mutex, forwarding reads and writes to an attached
 * backend when it has them and logging every write for recorded().
 */
#include "platform/device/Pasteboard.h"

namespace device {

Pasteboard& Pasteboard::general() {
    static Pasteboard* board = new Pasteboard();
    return *board;
}

std::optional<std::string> Pasteboard::string() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A backend getter takes over reading entirely; the locally kept text is returned only without
    // one.
    if (backend_.get) return backend_.get();
    return text_;
}

void Pasteboard::setString(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    text_ = text;
    recorded_.push_back(text);
    // The local copy and the record are updated even when a backend setter exists.
    if (backend_.set) backend_.set(text);
}

void Pasteboard::setBackend(Backend backend) {
    std::lock_guard<std::mutex> lock(mutex_);
    backend_ = std::move(backend);
}

std::vector<std::string> Pasteboard::recorded() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return recorded_;
}

void Pasteboard::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    text_.reset();
    recorded_.clear();
    backend_ = {};
}

}  // namespace device
