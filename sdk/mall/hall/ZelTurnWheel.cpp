/*
 * Lays out a wheel's slots and drives its highlight. buildRing places eight rotated slots. spin
 * resets the counters and schedules a repeating timer whose callback steps the wheel. stop ends
 * the timer, and the destructor calls it as well.
 */
#include "sdk/mall/hall/ZelTurnWheel.h"

#include <numbers>

#include "platform/ui/Image.h"

namespace mall {

// Invalidates the timer so that onStep is no longer called once the wheel is gone.
ZelTurnWheel::~ZelTurnWheel() {
    stop();
}

void ZelTurnWheel::buildRing(ui::ImageView& wheel, const Ring& ring) {
    slots_.clear();
    ui::Rect bounds = wheel.bounds();
    // Every slot pivots on the middle of its bottom edge, on the wheel's middle raised by
    // the lift: the centre of the centre plate.
    ui::Point pivot{bounds.size.width / 2, bounds.size.height / 2 - ring.pivotLift};
    for (int i = 0; i < kSlotCount; ++i) {
        // Steps of 45 degrees clockwise: slot 2 points at 90 degrees and slot 4 at 180, the
        // bottom, which is why it alone turns its name.
        double angle = i * std::numbers::pi / 4;
        auto slot = ui::make<ZelPieceTurnView>(ring.slot);
        slot->setAnchorPoint({0.5, 1});
        slot->setCenter(pivot);
        slot->setTransform(ui::AffineTransform::rotation(angle));
        // The icon stays upright; the plate behind it turns with the slot.
        slot->iconBg()->setTransform(ui::AffineTransform::rotation(-angle));
        slot->maskingBg()->setTransform(ui::AffineTransform::rotation(angle));
        wheel.addSubview(slot);
        slots_.push_back(slot);
        slot->setUserInteractionEnabled(true);
        if (ring.arrowImage) slot->arrow()->setImage(ui::Image::named(ring.arrowImage));
        if (i == 0) slot->iconBg()->setImage(ui::Image::named("ZelFUNSDK.bundle/mall/frame_specialitem"));
        slot->setHighlighted(i == 0);
        if (i == 4) slot->name()->setTransform(ui::AffineTransform::rotation(ring.bottomNameTurn));
    }
}

void ZelTurnWheel::spin(double interval, int stopTime, std::function<void()> onStep) {
    currentTime_ = 0;
    stopTime_ = stopTime;
    // Invalidates any spin under way before its timer is replaced.
    stop();
    timer_ = foundation::Timer::scheduledTimer(
        interval, true, [onStep = std::move(onStep)](foundation::Timer&) { onStep(); });
}

bool ZelTurnWheel::step() {
    if (slots_.empty()) return false;
    const int count = static_cast<int>(slots_.size());
    // Wraps round the ring. With stopTime 15, steps 1 to 16 run, and step 16 lands on 16 % 8 = 0.
    // With 23, step 24 lands on 24 % 8 = 0. Either way the spin ends back on slot 0.
    const auto& previous = slots_[currentTime_ % count];
    ++currentTime_;
    const auto& next = slots_[currentTime_ % count];
    previous->setHighlighted(false);
    next->setHighlighted(true);
    return currentTime_ > stopTime_;
}

void ZelTurnWheel::stop() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

}  // namespace mall
