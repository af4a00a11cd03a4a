/*
 * Polls the server on whether a user's payment made outside the app has arrived. start lists the
 * poll in a shared registry and drives fire from a main-queue timer; each fire posts one request
 * and counts it as outstanding. replied and answered end the poll at the first paid reply, or once
 * the timer is gone and nothing is outstanding. paymentPlacedFor cuts off a user's earlier polls
 * through lastRequestSent, and finish reports through done at most once.
 */
#include "sdk/channel/pay/PayResultPoll.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/PlainNumber.h"
#include "platform/foundation/PresentKeys.h"
#include "sdk/channel/core/Endpoints.h"
#include "sdk/channel/core/NetWorkManager.h"

namespace channel {
namespace {

using foundation::Value;

// The polls still asking, for the users whose next payment ends them.
std::vector<std::weak_ptr<PayResultPoll>>& running() {
    // Holds weak pointers only, so a poll its caller lets go drops out on the next sweep.
    static std::vector<std::weak_ptr<PayResultPoll>> polls;
    return polls;
}

// Each user's latest payment placed, by its number.
std::map<std::string, unsigned long>& latestPayments() {
    static std::map<std::string, unsigned long> latest;
    return latest;
}

// Removes this poll and, in the same pass, every entry whose poll is already gone.
void forget(const PayResultPoll* poll) {
    auto& polls = running();
    polls.erase(std::remove_if(polls.begin(), polls.end(),
                               [poll](const std::weak_ptr<PayResultPoll>& p) {
                                   auto live = p.lock();
                                   return !live || live.get() == poll;
                               }),
                polls.end());
}

}  // namespace

PayResultPoll::PayResultPoll(Value userName, Done done)
    : user_(std::move(userName)), done_(std::move(done)) {}

PayResultPoll::~PayResultPoll() = default;

std::shared_ptr<PayResultPoll> PayResultPoll::start(Value userName, Done done) {
    auto poll = std::make_shared<PayResultPoll>(std::move(userName), std::move(done));
    // The poll is running and listed before the timer starts, so a payment placed right after can
    // end it.
    poll->running_ = true;
    running().push_back(poll);
    namespace dispatch = foundation::dispatch;
    poll->timer_ = dispatch::TimerSource::create(dispatch::mainQueue());
    std::weak_ptr<PayResultPoll> weak = poll;
    // The timer holds the poll weakly: once the caller lets go, the handler does nothing.
    poll->timer_->setEventHandler([weak] {
        if (auto self = weak.lock()) self->fire();
    });
    poll->timer_->setTimer(0, kInterval);
    poll->timer_->resume();
    return poll;
}

void PayResultPoll::paymentPlacedFor(const Value& userName) {
    // One counter serves all users, so the numbers rise in placement order: A gets 1, B gets 2,
    // then A again gets 3.
    static unsigned long placed = 0;
    const std::string user = userName.description();
    latestPayments()[user] = ++placed;
    // Polls are collected first because ending one erases it from running() while a loop would
    // still be walking that list.
    std::vector<std::shared_ptr<PayResultPoll>> ended;
    for (const auto& weak : running())
        if (auto poll = weak.lock(); poll && poll->running_ && poll->user_.description() == user)
            ended.push_back(poll);
    for (const auto& poll : ended) {
        foundation::log(foundation::LogLevel::Info, "VTPay",
                        "a newer payment of the user ends an earlier result poll; its requests out still answer");
        poll->lastRequestSent();
    }
}

unsigned long PayResultPoll::latestPaymentOf(const Value& userName) {
    const auto found = latestPayments().find(userName.description());
    return found == latestPayments().end() ? 0 : found->second;
}

// No request goes out any more; the answers of those out still count (they were asked
// about this poll's payment), and the poll ends with the last of them.
void PayResultPoll::lastRequestSent() {
    if (!running_) return;
    countdown_ = -1;
    if (timer_) {
        timer_->cancel();
        timer_.reset();
    }
    // With nothing outstanding the poll ends here; otherwise the last answer's answered ends it.
    if (outstanding_ == 0) finish(false);
}

void PayResultPoll::stop() {
    running_ = false;
    done_ = nullptr;
    if (timer_) {
        timer_->cancel();
        timer_.reset();
    }
    forget(this);
}

void PayResultPoll::fire() {
    if (!running_) return;
    if (countdown_ < 0) {
        // The last request went out: the poll ends with its answer.
        lastRequestSent();
        return;
    }
    Value body = Value::dictionary();
    foundation::setIfPresent(body, "z", user_);
    std::weak_ptr<PayResultPoll> weak = weak_from_this();
    // Counted before the post; the reply or the failure of each request takes one back off.
    ++outstanding_;
    NetWorkManager::sharedInstance()->PostPaymentURL(
        endpoint::payGetUserSuccess, body,
        [weak](const Value& reply) {
            if (auto self = weak.lock()) self->replied(reply);
        },
        [weak](const net::URLError& error) {
            foundation::log(foundation::LogLevel::Info, "VTPay", "error = " + error.localizedDescription);
            if (auto self = weak.lock()) self->answered();
        });
    // From 30, requests go out at counts 30 down to 0, which is 31 of them; the next fire finds
    // -1.
    --countdown_;
}

void PayResultPoll::replied(const Value& reply) {
    if (!running_) return;
    // Set by any server answer, paid or not; failures never set it.
    heard_ = true;
    if (saysPaid(reply["z"])) {
        finish(true);
        return;
    }
    answered();
}

bool PayResultPoll::saysPaid(const Value& z) {
    if (foundation::isPlainNumber(z)) return z.doubleValue() == 1.0;
    return z.isString() && z.asString() == "1";
}

void PayResultPoll::answered() {
    if (outstanding_ > 0) --outstanding_;
    // Ends only after the last request went out (timer reset) and every answer is in.
    if (running_ && !timer_ && outstanding_ == 0) finish(false);
}

void PayResultPoll::finish(bool paid) {
    if (!running_) return;
    // The owner may let the poll go inside `done`.
    auto keep = shared_from_this();
    // Taken out before stop, which clears done_.
    Done done = std::move(done_);
    stop();
    if (done) done(paid);
}

}  // namespace channel
