#pragma once
// The ring of prize slots and the spin that every prize wheel of the hall shares (the
// welfare and super turntables, ZelTurnTable.h, and the buy-gift turntable,
// ZelBugTurnTableCell.h): eight ZelPieceTurnView slots round the wheel's middle, each
// pointing outwards with its icon upright, slot 0 in the special frame and highlighted at
// rest; and a spin whose steps walk the highlight one slot clockwise from slot 0 until the
// step count passes the stop.
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Timer.h"
#include "platform/ui/ImageView.h"
#include "sdk/mall/hall/ZelPieceTurnView.h"

namespace mall {

class ZelTurnWheel {
public:
    static constexpr int kSlotCount = 8;

    // How a wheel places its slots, in points.
    struct Ring {
        ui::Rect slot;           // a slot's frame before it is turned into place
        double pivotLift;        // how far above the wheel's middle the slots pivot
        const char* arrowImage;  // the slots' arrow picture; none keeps the slot's own
        double bottomNameTurn;   // the bottom slot's name turns by this, so it reads upright
    };

    ZelTurnWheel() = default;
    ~ZelTurnWheel();
    ZelTurnWheel(const ZelTurnWheel&) = delete;
    ZelTurnWheel& operator=(const ZelTurnWheel&) = delete;

    // Builds the ring on the wheel's picture; the slots and their rotations never change
    // afterwards.
    void buildRing(ui::ImageView& wheel, const Ring& ring);
    // Starts a spin from slot 0 that stops after the step at which the step count exceeds
    // `stopTime`: every `interval` seconds the timer calls `onStep`, which steps the wheel
    // (and holds whatever must live until the spin ends). A spin under way starts over.
    void spin(double interval, int stopTime, std::function<void()> onStep);
    // One step of the highlight; true when the spin has run its steps. A wheel without
    // slots never moves.
    bool step();
    // Stops the spin's timer.
    void stop();

    const std::vector<std::shared_ptr<ZelPieceTurnView>>& slots() const { return slots_; }
    const std::shared_ptr<foundation::Timer>& timer() const { return timer_; }
    int currentTime() const { return currentTime_; }
    int stopTime() const { return stopTime_; }

private:
    std::vector<std::shared_ptr<ZelPieceTurnView>> slots_;
    std::shared_ptr<foundation::Timer> timer_;
    int currentTime_ = 0;
    int stopTime_ = 0;
};

}  // namespace mall
