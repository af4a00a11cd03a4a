#pragma once
// Numbers an SDK's logins so that a late reply finds its login gone. A logout (or an
// account switch) ends the login under way; a request notes the number of the login that
// sent it, and its reply runs only while that login lasts, so the reply of an ended login
// changes no screen, starts no timer and locks nothing.
//
// The count is shared with the blocks `forThisLogin` wraps: a reply that outlives the
// owner of the number still checks safely.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/foundation/Log.h"

namespace foundation {

class LoginNumber {
public:
    // `logTag` names the SDK in the line a dropped reply logs.
    explicit LoginNumber(std::string logTag) : state_(std::make_shared<State>(std::move(logTag))) {}
    LoginNumber(const LoginNumber&) = delete;
    LoginNumber& operator=(const LoginNumber&) = delete;

    // The number of the login under way.
    unsigned long current() const { return state_->number.load(); }
    // Ends the login under way; requests sent from now on belong to the next.
    void end() { ++state_->number; }
    // Whether the login whose number a request noted still lasts; logs a dropped reply.
    bool lasts(unsigned long noted) const { return state_->lasts(noted); }

    // The block, run only while the login under way now lasts: a reply of a login that
    // has ended is dropped (logged) and the block does not run.
    template <class Block>
    auto forThisLogin(Block block) const {
        return [state = state_, noted = current(), block = std::move(block)](auto&&... args) {
            if (state->lasts(noted)) block(std::forward<decltype(args)>(args)...);
        };
    }

    // The same for a block that may be empty: an empty block stays empty.
    template <class... Args>
    std::function<void(Args...)> forThisLogin(std::function<void(Args...)> block) const {
        if (!block) return block;
        return [state = state_, noted = current(), block = std::move(block)](Args... args) {
            if (state->lasts(noted)) block(std::forward<Args>(args)...);
        };
    }

private:
    struct State {
        explicit State(std::string tag) : logTag(std::move(tag)) {}
        bool lasts(unsigned long noted) const {
            if (noted == number.load()) return true;
            log(LogLevel::Info, logTag, "a reply of a login that has ended; dropped");
            return false;
        }
        std::atomic<unsigned long> number{0};
        const std::string logTag;
    };
    std::shared_ptr<State> state_;
};

}  // namespace foundation
