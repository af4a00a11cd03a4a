#include "runtime/graphics/gl/GLFrame.h"

#include <GLES2/gl2.h>

#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContext.h"
#include "runtime/graphics/gl/GLStateCache.h"

namespace nimbo {

namespace {

// Clears the default framebuffer to transparent black for the next frame. The state that the
// clear needs (the default framebuffer, the clear colour, every colour channel, no scissor)
// is set on the GL directly and put back afterwards: the game's framebuffer binding, clear
// colour, colour mask and scissor test hold across frames, as they do in a browser.
void clearScreen(GLContext& main) {
    const GLStateCache& state = *main.stateCache();
    const bool otherFramebuffer = state.framebuffer != main.defaultFramebuffer();
    const bool scissor = state.capabilities[GLStateCache::ScissorTest];
    const bool masked = !(state.colorMask[0] && state.colorMask[1] && state.colorMask[2] && state.colorMask[3]);
    const GLApi& gl = glApi();
    if (otherFramebuffer) gl.glBindFramebuffer(GL_FRAMEBUFFER, main.defaultFramebuffer());
    if (scissor) gl.glDisable(GL_SCISSOR_TEST);
    if (masked) gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glClearColor(0, 0, 0, 0);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glClearColor(state.clearColor[0], state.clearColor[1], state.clearColor[2], state.clearColor[3]);
    if (masked) gl.glColorMask(state.colorMask[0], state.colorMask[1], state.colorMask[2], state.colorMask[3]);
    if (scissor) gl.glEnable(GL_SCISSOR_TEST);
    if (otherFramebuffer) gl.glBindFramebuffer(GL_FRAMEBUFFER, state.framebuffer);
}

}  // namespace

void GLFrame::begin(GLContext& main, bool presentedLastTick, bool frameCallbackPending) {
    main.makeCurrent();
    // A screen buffer that nothing drew into since its last clear is clear still: an empty
    // frame costs no clear.
    if (presentedLastTick && !main.screenIsClear()) {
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
