#pragma once
// TouchSystem: the runtime's touch input. This is the runtime's slot for it: init, the
// flush of deferred moves at the start of every frame, and the cancel of every touch when
// the app leaves the foreground, and the four touch callbacks of the GL view.
#include "runtime/core/TouchEventArray.h"

namespace nimbo {

class TouchSystem {
public:
    virtual ~TouchSystem() = default;
    bool init() { return true; }
    virtual void began(TouchEventArray& touches) {}
    virtual void moved(TouchEventArray& touches) {}
    virtual void ended(TouchEventArray& touches) {}
    virtual void cancelled(TouchEventArray& touches) {}
    void flushPendingMoves() {}
    void cancelAllTouches() {}
};

}  // namespace nimbo
