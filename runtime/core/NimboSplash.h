#pragma once
// NimboSplash: the start-up logo drawn until the game draws. This is the runtime's slot
// for it: the calls the runtime makes each frame and with the app's pause and resume; it
// draws nothing yet.
namespace nimbo {

class ScreenGLContext;

class NimboSplash {
public:
    void draw(ScreenGLContext* context, double frameTime) {}
    // The game drew its first frame.
    void fadeOut() { fading_ = true; }
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool fading() const { return fading_; }
    bool paused() const { return paused_; }

private:
    bool fading_ = false;
    bool paused_ = false;
};

}  // namespace nimbo
