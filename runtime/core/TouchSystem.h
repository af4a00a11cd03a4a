#pragma once
// TouchSystem: the runtime's touch input. This is the runtime's slot for it: init, the
// flush of deferred moves at the start of every frame, and the cancel of every touch when
// the app leaves the foreground.
namespace nimbo {

class TouchSystem {
public:
    bool init() { return true; }
    void flushPendingMoves() {}
    void cancelAllTouches() {}
};

}  // namespace nimbo
