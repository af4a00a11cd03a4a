#pragma once
// The server's word on a payment made outside the app (in the payment app, or on the
// WeChat pay page): "Pay/getUserSuccess" for the user who paid, at once and every 2 s, at
// most 31 times, until the server says the user paid. A payment app's or a pay page's
// own word is never taken for the payment: the server is.
//
// The request names no order: the server answers for the user's last payment placed. So
// a poll asks nothing more once the same user places another such payment (the server's
// answer is then about that one): the answers of its requests already out still count,
// and it ends unconfirmed with the last of them. A poll asks for the user it was started
// for, whatever the login did meanwhile; its answers reach it across a logout, as a
// payment's do. Main thread only.
#include <functional>
#include <memory>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Value.h"

namespace channel {

class PayResultPoll : public std::enable_shared_from_this<PayResultPoll> {
public:
    static constexpr double kInterval = 2;
    // Requests go out while the countdown is not below 0: 31 of them.
    static constexpr int kCountdown = 30;

    // The poll's one end: true at the first reply that says the user paid; false when
    // every request has been answered (or has failed) without one, or when a newer payment
    // of the user took its place. False is no "not paid": the server never says so, and
    // the money may still arrive, so whoever is told hears that the result is not known.
    using Done = std::function<void(bool paid)>;
    // Whether a reply's "z" says paid: the number 1 or the text "1" (not true, not "1abc").
    static bool saysPaid(const foundation::Value& z);

    // Starts asking for `userName`. The caller keeps the poll: one that is let go stops.
    static std::shared_ptr<PayResultPoll> start(foundation::Value userName, Done done);
    // A payment of the user is placed with the payment app or the pay page: the polls of
    // the user's earlier payments ask no more and end with their requests out (paid when
    // one of those says so, else unconfirmed). Payments are numbered in the order they are
    // placed, whoever places them.
    static void paymentPlacedFor(const foundation::Value& userName);
    // The number of the user's latest payment placed (0 for none): the one the server's
    // answers are about. An earlier payment's number differs, and no answer is its.
    static unsigned long latestPaymentOf(const foundation::Value& userName);

    PayResultPoll(foundation::Value userName, Done done);
    ~PayResultPoll();
    // No more requests, and `done` does not run.
    void stop();
    // Another owner takes the poll on: its end goes to `done` instead (a request out
    // counts as the poll's own, so nothing is asked again).
    void setDone(Done done) { done_ = std::move(done); }
    bool isRunning() const { return running_; }
    // Whether any request was answered by the server (an answer, paid or not): a poll
    // whose every request failed on the way never heard from it.
    bool heardFromServer() const { return heard_; }

private:
    void fire();
    void lastRequestSent();
    void replied(const foundation::Value& reply);
    void answered();
    void finish(bool paid);

    foundation::Value user_;
    Done done_;
    std::shared_ptr<foundation::dispatch::TimerSource> timer_;
    int countdown_ = kCountdown;
    int outstanding_ = 0;
    bool running_ = false;
    bool heard_ = false;
};

}  // namespace channel
