#pragma once
// iOSNativeContext: the runtime object of the phone's host layer. Adds to the runtime the
// player that owns it, the serial queue of the WebSocket client and the sensors, and
// creates the on-screen GL context (current from then on) at construction.
#include <memory>

#include "platform/foundation/Dispatch.h"
#include "runtime/context/NativeContext.h"

namespace nimbo {

class NimboNativePlayer_ios;
class Sensors;

class iOSNativeContext : public NativeContext {
public:
    static constexpr const char* kJsQueueLabel = "com.nimbo.jsthread";
    // The folder in Documents whose presence turns debug mode on.
    static constexpr const char* kDebugMarkerFolder = "nimbo_internal";

    iOSNativeContext();
    ~iOSNativeContext() override;

    // Debug switch, script engine, queue and text input, then the runtime's systems, then
    // the sensors.
    bool init() override;
    // Sets the view of the player's root view controller to the largest rectangle of the screen's aspect
    // ratio turned by 90 degrees, centred on the screen.
    void adjustViewFrame() override;

    // The rectangle adjustViewFrame gives a view on a screen of the given size (x, y,
    // width, height).
    struct Rect {
        double x, y, width, height;
    };
    static Rect turnedViewFrame(double screenWidth, double screenHeight);

    // The player that owns this runtime (not owned here).
    NimboNativePlayer_ios* player = nullptr;
    foundation::dispatch::QueuePtr jsQueue;
    std::unique_ptr<Sensors> sensors;
};

}  // namespace nimbo
