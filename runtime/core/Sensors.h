#pragma once
// Sensors: accelerometer, gyroscope, device motion and compass for the game. This is the
// runtime's slot for it: paused and resumed with the app by the player.
namespace nimbo {

class Sensors {
public:
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool paused() const { return paused_; }

private:
    bool paused_ = false;
};

}  // namespace nimbo
