#include "platform/ui/RequestGuard.h"

#include "platform/foundation/Dispatch.h"

namespace ui {

struct RequestGuard::State {
    double timeout = RequestGuard::kDefaultTimeout;
    bool busy = false;
    // The number of the last request begun: the request out, while busy.
    unsigned long issued = 0;
    std::vector<std::weak_ptr<Control>> controls;
    std::shared_ptr<foundation::dispatch::TimerSource> timer;
    std::function<void()> onTimeout;

    // The request of that number is over: its controls turn on again, unless it is no
    // longer the one out.
    void end(unsigned long id) {
        if (busy && id == issued) finish();
    }

    void finish() {
        busy = false;
        if (timer) {
            timer->cancel();
            timer.reset();
        }
        auto held = std::move(controls);
        controls.clear();
        for (const auto& weak : held)
            if (auto control = weak.lock()) control->setEnabled(true);
    }
};

RequestGuard::RequestGuard(double timeoutSeconds) : state_(std::make_shared<State>()) {
    state_->timeout = timeoutSeconds;
}

RequestGuard::~RequestGuard() {
    if (state_->timer) state_->timer->cancel();
}

RequestGuard::Ticket RequestGuard::begin(std::initializer_list<std::shared_ptr<Control>> controls) {
    return begin(std::vector<std::shared_ptr<Control>>(controls));
}

RequestGuard::Ticket RequestGuard::begin(const std::vector<std::shared_ptr<Control>>& controls) {
    if (state_->busy) return Ticket();
    state_->busy = true;
    ++state_->issued;
    for (const auto& control : controls) {
        if (!control) continue;
        control->setEnabled(false);
        state_->controls.push_back(control);
    }
    namespace dispatch = foundation::dispatch;
    state_->timer = dispatch::TimerSource::create(dispatch::mainQueue());
    std::weak_ptr<State> weak = state_;
    state_->timer->setEventHandler([weak] {
        auto state = weak.lock();
        if (!state || !state->busy) return;
        state->finish();
        auto handler = state->onTimeout;
        if (handler) handler();
    });
    state_->timer->setTimer(state_->timeout, 0);
    state_->timer->resume();
    return Ticket(state_->issued);
}

void RequestGuard::end(Ticket ticket) { state_->end(ticket.id_); }

std::function<void()> RequestGuard::ending(Ticket ticket) const {
    std::weak_ptr<State> weak = state_;
    return [weak, id = ticket.id_] {
        if (auto state = weak.lock()) state->end(id);
    };
}

bool RequestGuard::busy() const { return state_->busy; }

void RequestGuard::setTimeoutHandler(std::function<void()> handler) { state_->onTimeout = std::move(handler); }

}  // namespace ui
