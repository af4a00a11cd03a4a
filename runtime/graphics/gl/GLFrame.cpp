#include "runtime/graphics/gl/GLFrame.h"

#include <GLES2/gl2.h>

#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContext.h"
#include "runtime/graphics/gl/GLStateCache.h"

namespace nimbo {

void GLFrame::begin(GLContext& main, bool presentedLastTick, bool frameCallbackPending) {
    main.makeCurrent();
    if (presentedLastTick) {
        if (main.stateCache()->framebuffer != main.defaultFramebuffer()) {
            GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, main.defaultFramebuffer());
        }
        GLCalls::glClearColor(0, 0, 0, 0);
        GLCalls::glClear(GL_COLOR_BUFFER_BIT);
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
