#pragma once
// The GL steps of the runtime's frame tick on the main context, for the frame loop:
//
//   GLFrame::begin(main, presentedLastTick, frameCallbackPending);
//   ... touches, timers and the game's callbacks draw ...
//   GLFrame::end(main, producedFrame);
//
// Main thread only.
namespace nimbo {

class GLContext;

struct GLFrame {
    // Makes the main context current. After a tick that presented, binds the default
    // framebuffer (when another one is recorded) and clears the screen to transparent black
    // (a WebGL owner's depth and stencil too), unless the owner preserves its drawing buffer
    // or the screen is clear already (nothing drew into it since its last clear).
    // With a frame callback pending, rebinds the recorded framebuffer with the owner's
    // viewport and scissor and clears the drawn mark.
    static void begin(GLContext& main, bool presentedLastTick, bool frameCallbackPending);
    // Ends the frame (the canvas flush, the drawing buffer's blit) and presents it when the
    // tick produced one.
    static void end(GLContext& main, bool producedFrame);
};

}  // namespace nimbo
