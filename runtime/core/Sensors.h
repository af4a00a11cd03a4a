#pragma once
// Sensors: accelerometer, gyroscope, device motion and compass for the game. This is the
// runtime's slot for it: paused and resumed with the app by the player.
#include <map>

namespace nimbo {

class Sensors {
public:
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool paused() const { return paused_; }

    // The sensors the game asked for, by type, with their interval kind; the sensor
    // implementation reads them from here.
    void start(int type, int intervalKind) { started_[type] = intervalKind; }
    void stop(int type) { started_.erase(type); }
    const std::map<int, int>& started() const { return started_; }

private:
    bool paused_ = false;
    std::map<int, int> started_;
};

}  // namespace nimbo
