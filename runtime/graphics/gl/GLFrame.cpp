#include "runtime/graphics/gl/GLFrame.h"

#include <GLES2/gl2.h>

#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContext.h"
#include "runtime/graphics/gl/GLStateCache.h"

namespace nimbo {

namespace {

// Clears the default framebuffer to transparent black for the next frame; a WebGL owner's
// depth and stencil go back to 1 and 0 too, as a browser clears a drawing buffer once it was
// shown (a 2D canvas keeps its clip in the stencil). The state that the clear needs (the
// default framebuffer, the clear values, every channel and stencil bit, no scissor) is set on
// the GL directly and put back afterwards: the game's framebuffer binding, clear values,
// masks and scissor test hold across frames, as they do in a browser.
void clearScreen(GLContext& main) {
    const GLStateCache& state = *main.stateCache();
    const bool otherFramebuffer = state.framebuffer != main.defaultFramebuffer();
    const bool scissor = state.capabilities[GLStateCache::ScissorTest];
    const bool masked = !(state.colorMask[0] && state.colorMask[1] && state.colorMask[2] && state.colorMask[3]);
    const bool webgl = main.owner && main.owner->isWebGLContext();
    const GLApi& gl = glApi();
    if (otherFramebuffer) gl.glBindFramebuffer(GL_FRAMEBUFFER, main.defaultFramebuffer());
    if (scissor) gl.glDisable(GL_SCISSOR_TEST);
    if (masked) gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLboolean depthMask = GL_TRUE;
    GLfloat clearDepth = 1;
    GLint clearStencil = 0;
    if (webgl) {
        gl.glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        gl.glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
        gl.glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &clearStencil);
        gl.glDepthMask(GL_TRUE);
        gl.glStencilMask(0xffffffffu);
        gl.glClearDepthf(1);
        gl.glClearStencil(0);
    }
    gl.glClearColor(0, 0, 0, 0);
    gl.glClear(webgl ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
    gl.glClearColor(state.clearColor[0], state.clearColor[1], state.clearColor[2], state.clearColor[3]);
    if (webgl) {
        gl.glDepthMask(depthMask);
        gl.glStencilMaskSeparate(GL_FRONT, state.stencilWriteMask[GLStateCache::Front]);
        gl.glStencilMaskSeparate(GL_BACK, state.stencilWriteMask[GLStateCache::Back]);
        gl.glClearDepthf(clearDepth);
        gl.glClearStencil(clearStencil);
    }
    if (masked) gl.glColorMask(state.colorMask[0], state.colorMask[1], state.colorMask[2], state.colorMask[3]);
    if (scissor) gl.glEnable(GL_SCISSOR_TEST);
    if (otherFramebuffer) gl.glBindFramebuffer(GL_FRAMEBUFFER, state.framebuffer);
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
