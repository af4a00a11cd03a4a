#include "runtime/graphics/webgl/WebGLRenderingContext.h"

#include <GLES2/gl2.h>

#include "runtime/graphics/webgl/WebGLHost.h"

namespace nimbo {

WebGLRenderingContext* WebGLRenderingContext::create(bool isMain) {
    auto* context = new WebGLRenderingContext();
    if (isMain && WebGLHost::mainContext()) context->attachGLContext(WebGLHost::mainContext());
    return context;
}

WebGLRenderingContext::~WebGLRenderingContext() {
    if ((ownFramebuffer_ || ownDepthStencil_) && glContext_) {
        // The own buffer: its framebuffer is the GL context's.
        glContext_->makeCurrent();
        releaseOwnBuffer();
    }
    if (backingTexture_ && glContext_) {
        // Delete the GL texture while a context of its sharegroup is current; the units of
        // the own context's cache let it go too.
        glContext_->makeCurrent();
        deleteTexture(backingTexture_.get());
    }
    backingTexture_.reset();
    // A newer context that took the screen keeps it.
    if (glContext_ && glContext_->owner == this) glContext_->owner = nullptr;
    GLContext* main = WebGLHost::mainContext();
    if (main && main->owner == this) {
        // The screen no longer shows this context's picture through its drawing buffer.
        main->owner = nullptr;
        main->stopDrawingBuffer();
    }
    ownGLContext_.reset();
    glContext_ = nullptr;
}

void WebGLRenderingContext::attachGLContext(GLContext* context) {
    GLContext* main = WebGLHost::mainContext();
    if (!context) {
        if (main && !main->owner && WebGLHost::runtimeMode() != 1) {
            context = main;
        } else {
            auto own = std::make_unique<GLContext>(main);
            context = own.get();
            ownGLContext_ = std::move(own);
        }
    }
    // Moving to another GL context: what the GL held for this one goes with it.
    if (glContext_ && glContext_ != context && glContext_->stateUser() == this) {
        glContext_->makeCurrent();
        saveGLState();
    }
    adoptGLContext(context);
    if (context->isMain()) {
        // Now drawing on the screen directly: an earlier off-screen GL context and its
        // backing texture are no longer needed.
        if (ownGLContext_ && ownGLContext_.get() != context) {
            if (backingTexture_) deleteTexture(backingTexture_.get());
            backingTexture_.reset();
            releaseOwnBuffer();
            ownGLContext_.reset();
            context->makeCurrent();
        }
        // On the screen, or in a buffer of its own when the canvas does not fit on it.
        chooseDrawingBuffer();
        return;
    }
    backingTexture_ = ObjectRef<WebGLTexture>::adopt(createTexture());
    backingTexture_->setBindTarget(GL_TEXTURE_2D);
    allocateBackingTexture();
    allocateDepthStencil();
}

}  // namespace nimbo
