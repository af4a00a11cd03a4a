#include "runtime/graphics/gl/GLFrame.h"

#include <GLES2/gl2.h>

#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContext.h"
#include "runtime/graphics/gl/GLStateCache.h"

namespace nimbo {

namespace {

// Clears the default framebuffer to transparent black for the next frame; the depth and
// stencil of a WebGL owner that draws on the screen go back to 1 and 0 too, as a browser
// clears a drawing buffer once it was shown (a 2D canvas keeps its clip in the stencil; an
// owner that draws into a buffer of its own clears that one). The state that the clear needs
// (the default framebuffer, the clear values, every channel and stencil bit, no scissor) is
// set on the GL directly and put back afterwards: the game's framebuffer binding, clear
// values, masks and scissor test hold across frames, as they do in a browser.
void clearScreen(GLContext& main) {
    const GLStateCache& state = *main.stateCache();
    const bool otherFramebuffer = state.framebuffer != main.defaultFramebuffer();
    const bool webgl = main.owner && main.owner->isWebGLContext() && !main.owner->drawsInOwnBuffer();
    if (otherFramebuffer) glApi().glBindFramebuffer(GL_FRAMEBUFFER, main.defaultFramebuffer());
    clearToInitialValues(state, webgl ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT
                                      : GL_COLOR_BUFFER_BIT);
    if (otherFramebuffer) glApi().glBindFramebuffer(GL_FRAMEBUFFER, state.framebuffer);
}

}  // namespace

void GLFrame::begin(GLContext& main, bool presentedLastTick, bool frameCallbackPending) {
    main.makeCurrent();
    // A drawing buffer that preserves its picture is not cleared after it was shown, and a
    // screen buffer that nothing drew into since its last clear is clear still: an empty frame
    // costs no clear.
    const bool preserved = main.owner && main.owner->preservesDrawingBuffer();
    if (presentedLastTick && !preserved && !main.screenIsClear()) {
        clearScreen(main);
        main.screenCleared();
    }
    if (frameCallbackPending) {
        ContextFramebufferBinder(&main).bind();
        main.drawn = false;
    }
}

void GLFrame::end(GLContext& main, bool producedFrame) {
    main.endFrame();
    if (producedFrame) main.swapBuffers();
}

}  // namespace nimbo
