#pragma once
// ScreenGLContext: what the runtime and its frame loop need of the on-screen GL context.
// The runtime makes one at construction (which makes its platform context current); the
// frame loop begins every tick on it (current, the screen cleared after a presented frame,
// the default framebuffer bound for the game's frame callback), ends the frame and
// presents it.
//
// The context is made through a replaceable factory, so a test can run the frame loop on
// a recording context without GL. The GL users of the runtime reach the back end's
// context through context().
#include <functional>
#include <memory>

namespace gl {
class CAEAGLLayer;
class EAGLContext;
}  // namespace gl

namespace nimbo {

class GLContext;

class ScreenGLContext {
public:
    using Factory = std::function<std::unique_ptr<ScreenGLContext>()>;

    // A new on-screen context from the installed factory (the GL one by default).
    static std::unique_ptr<ScreenGLContext> create();
    // Installs a factory; an empty one restores the default. Returns the previous one.
    static Factory setFactory(Factory factory);

    virtual ~ScreenGLContext() = default;

    // The start of a frame: makes the context current; after a presented frame
    // (clearScreen) binds the default framebuffer and clears it to transparent black; with
    // a frame callback pending binds the default framebuffer for the game and clears the
    // drawn flag.
    virtual void beginFrame(bool clearScreen, bool frameCallbackPending) = 0;
    // Whether the game drew into the context this frame; cleared before each frame that
    // has a frame callback.
    virtual bool drawn() const = 0;
    virtual void setDrawn(bool drawn) = 0;
    // Whether a canvas (2D or WebGL) draws into the context.
    virtual bool hasOwner() const = 0;
    // End-of-frame work of the owner (flush, drawing-buffer copy, draw-call counters).
    virtual void endFrame() = 0;
    // Presents the colour buffer; a failure is logged and the loop goes on.
    virtual void swapBuffers() = 0;
    // Presents the last presented picture again (for a change of the screens over the game
    // in a frame the game did not draw); the colour buffer being drawn is left alone.
    virtual void presentLastFrame() {}
    // Sets both draw-call counters to 0.
    virtual void resetDrawCallCounters() {}
    // Gives the colour buffer storage from the view's layer (at its first layout, and again
    // when its size changes).
    virtual bool layoutDrawable(const std::shared_ptr<gl::CAEAGLLayer>& layer) { return false; }
    // The platform context, for the switch between the host's context and the engine's;
    // null for a context without one.
    virtual std::shared_ptr<gl::EAGLContext> platformContext() const { return nullptr; }
    // The graphics back end's context behind this one, for the GL users of the runtime
    // (WebGL, canvases, images); null for a context without GL.
    virtual GLContext* context() const { return nullptr; }
};

}  // namespace nimbo
