#pragma once
// The WebGL context a script (or the native renderer) makes: it attaches a GL context of
// its own choosing. The first context takes the runtime's free on-screen GL context;
// others (and every context in the mini-game mode) get a new GL context that shares
// objects with the on-screen one and render into a backing texture, which
// drawToDrawingBuffer shows on the screen. Main thread only.
#include "runtime/graphics/webgl/WebGLRenderingContextBase.h"

namespace nimbo {

class WebGLRenderingContext : public WebGLRenderingContextBase {
public:
    // A new context with one reference for the caller; with isMain it takes the on-screen
    // GL context at once, even from another owner.
    static WebGLRenderingContext* create(bool isMain);
    // The native renderer's context, made as create(true) does, which draws at the screen's
    // resolution where a canvas's context draws in canvas pixels.
    static WebGLRenderingContext* createAtScreenResolution();
    // Releases the backing texture; gives up the on-screen GL context only while it still
    // owns it (a newer owner keeps the screen), or deletes its own GL context.
    ~WebGLRenderingContext() override;

    // With none: the on-screen GL context when it has no owner (not in the mini-game mode),
    // else a new shared GL context with a backing texture.
    void attachGLContext(GLContext* context) override;

    // Gives back the GL context (the own one is deleted), the drawing buffer and the GL
    // objects of everything the context made.
    bool loseContext() override;

    // The most contexts the script has live at once, as browsers keep them.
    static constexpr std::size_t kMaxLiveContexts = 16;
    // A context the script made (a canvas's): past kMaxLiveContexts live ones, the one used
    // least recently (not this one) is lost, and its script object hears it through its
    // function onContextLost.
    static void madeForScript(WebGLRenderingContext* context);

private:
    WebGLRenderingContext() = default;
    // What the destructor and loseContext give back; with `objectsToo` also the GL objects
    // of what the context made.
    void giveBackGLContext(bool objectsToo);
    std::unique_ptr<GLContext> ownGLContext_;
};

}  // namespace nimbo
