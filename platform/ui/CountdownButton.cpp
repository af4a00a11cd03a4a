/*
 * Disables the button and puts a countdown title, built from format_, on both the normal and
 * disabled titles. A repeating one-second timer lowers the count. At zero, it restores the saved
 * title, re-enables the button and calls onFinished. onTick reports the starting count and each
 * later count above zero.
 */
#include "platform/ui/CountdownButton.h"

#include <cstdio>

namespace ui {

CountdownButton::~CountdownButton() {
    if (timer_) timer_->invalidate();
}

static std::string formatCount(const std::string& format, int n) {
    // Only one %d is expected; anything else in the format is copied as it stands.
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // For example, "Retry in %ds" with 5 gives "Retry in 5s". A trailing lone % is copied as
        // it stands.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd') {
            out += std::to_string(n);
            ++i;
        } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

void CountdownButton::startCountdown(int seconds) {
    // The title is saved only when none is saved yet, so restarting mid-countdown keeps the
    // original title.
    if (finishedTitle_.empty()) finishedTitle_ = titleForState(ControlStateNormal);
    stopCountdown();
    left_ = seconds;
    setEnabled(false);
    setTitle(formatCount(format_, left_), ControlStateNormal);
    setTitle(formatCount(format_, left_), ControlStateDisabled);
    if (onTick) onTick(*this, left_);
    std::weak_ptr<CountdownButton> weak = sharedSelf<CountdownButton>();
    CountdownButton* raw = this;
    // When a shared_ptr owns the button, the timer holds only a weak reference and skips the tick
    // once the button is gone. Otherwise it calls through the raw pointer.
    bool owned = !weak.expired();
    timer_ = foundation::Timer::scheduledTimer(1.0, true, [weak, raw, owned](foundation::Timer&) {
        if (owned) {
            if (auto self = weak.lock()) self->tick();
        } else {
            raw->tick();
        }
    });
}

void CountdownButton::stopCountdown() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void CountdownButton::tick() {
    --left_;
    // A start of 1, 0 or below finishes on the first tick, one second later.
    if (left_ <= 0) {
        left_ = 0;
        stopCountdown();
        setTitle(finishedTitle_, ControlStateNormal);
        setTitle(finishedTitle_, ControlStateDisabled);
        setEnabled(true);
        if (onFinished) onFinished(*this);
        return;
    }
    setTitle(formatCount(format_, left_), ControlStateNormal);
    setTitle(formatCount(format_, left_), ControlStateDisabled);
    if (onTick) onTick(*this, left_);
}

}  // namespace ui
