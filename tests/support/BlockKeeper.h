#pragma once
// What a block handed to a client keeps, watched: a block captures a BlockKeeper, which
// counts the copies made of it and tells on which thread its last copy went. A client
// that answers on the main queue from a loader's thread must move its caller's blocks
// there, never copy them: a copy the loader's thread holds is let go of there, and, when
// the main thread is done with the answer first, it takes the last reference to whatever
// the block holds (a screen, whose views must never be released off the main thread).
#include <atomic>
#include <memory>

#include "platform/foundation/RunLoop.h"

namespace testsupport {

class BlockKeeper {
public:
    struct Tally {
        std::atomic<int> copies{0};
        std::atomic<int> alive{0};
        std::atomic<bool> lastOnMainThread{false};
    };

    explicit BlockKeeper(std::shared_ptr<Tally> tally) : tally_(std::move(tally)) { ++tally_->alive; }
    BlockKeeper(const BlockKeeper& other) : tally_(other.tally_) {
        ++tally_->copies;
        ++tally_->alive;
    }
    BlockKeeper(BlockKeeper&& other) noexcept : tally_(std::move(other.tally_)) {}
    BlockKeeper& operator=(const BlockKeeper&) = delete;
    BlockKeeper& operator=(BlockKeeper&&) = delete;
    ~BlockKeeper() {
        if (tally_ && --tally_->alive == 0)
            tally_->lastOnMainThread = foundation::RunLoop::main().isCurrentThread();
    }

private:
    std::shared_ptr<Tally> tally_;
};

}  // namespace testsupport
