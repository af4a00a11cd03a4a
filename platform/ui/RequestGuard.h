#pragma once
// One request at a time from a screen's taps, so that a tap that sends a request (a claim,
// a draw, a payment, a form) sends it once however fast the player taps.
//
// begin() answers an empty ticket while a request is out; otherwise it marks one out, turns
// the given controls off and hands out the ticket that names that request. end(ticket) (the
// reply or the failure of that request arrived) turns them on again. Call end() before
// applying the reply, so that a reply that disables a control for good (a claimed reward)
// has the last word.
//
// A request whose reply never comes ends on its own after the time-out, longer than every
// transport's own, so that a lost reply does not leave a screen dead; the time-out handler
// may say so. The reply that then arrives late ends nothing: its ticket names a request
// that is over, not the one a later tap started. A guard that is never ended (begin() on a
// screen that is closing) simply refuses every later begin() until the time-out.
//
// Main thread only. The guard is a member of the screen it guards; its timer holds it
// weakly, so destroying the screen ends everything.
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/ui/Control.h"

namespace ui {

class RequestGuard {
public:
    static constexpr double kDefaultTimeout = 15.0;

    explicit RequestGuard(double timeoutSeconds = kDefaultTimeout);
    ~RequestGuard();
    RequestGuard(const RequestGuard&) = delete;
    RequestGuard& operator=(const RequestGuard&) = delete;

    // Names one request of the guard; an empty ticket (false) names none.
    class Ticket {
    public:
        Ticket() = default;
        explicit operator bool() const { return id_ != 0; }

    private:
        friend class RequestGuard;
        explicit Ticket(unsigned long id) : id_(id) {}
        unsigned long id_ = 0;
    };

    // Starts a request: an empty ticket (nothing changes) while one is out. The controls
    // are held weakly and turned off until end() or the time-out.
    Ticket begin(std::initializer_list<std::shared_ptr<Control>> controls = {});
    Ticket begin(const std::vector<std::shared_ptr<Control>>& controls);
    // The reply or failure of the ticket's request arrived: the controls turn on again.
    // Nothing happens when that request is no longer out (ended, or ended by the time-out
    // and another begun since).
    void end(Ticket ticket);
    // end(ticket) as a block for a reply handler that may outlive the guard (a member of a
    // screen that has gone): it does nothing then.
    std::function<void()> ending(Ticket ticket) const;
    bool busy() const;
    // Runs when a request is ended by the time-out (after its controls turned on again).
    void setTimeoutHandler(std::function<void()> handler);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace ui
