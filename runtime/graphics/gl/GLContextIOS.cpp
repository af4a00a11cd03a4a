#include "runtime/graphics/gl/GLContextIOS.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/EAGLContext.h"
#include "runtime/core/Log.h"
#include "runtime/graphics/gl/GLCalls.h"

namespace nimbo {

GLContextIOS::GLContextIOS() : GLContext(nullptr) {}

GLContextIOS::~GLContextIOS() {
    if (!colourRenderbuffer_ && !depthStencilRenderbuffer_) return;
    GLContext* previous = current == this ? nullptr : current;
    makeCurrent();
    if (colourRenderbuffer_) glApi().glDeleteRenderbuffers(1, &colourRenderbuffer_);
    if (depthStencilRenderbuffer_) glApi().glDeleteRenderbuffers(1, &depthStencilRenderbuffer_);
    colourRenderbuffer_ = depthStencilRenderbuffer_ = 0;
    if (previous) previous->makeCurrent();
}

bool GLContextIOS::layoutRenderbuffers(const std::shared_ptr<gl::CAEAGLLayer>& layer) {
    makeCurrent();
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer());
    if (!renderbuffersMade_) {
        renderbuffersMade_ = true;
        colourRenderbuffer_ = GLCalls::glGenRenderbuffers();
        if (colourRenderbuffer_ == 0) Log::print(Log::Error, "create color buffer failed");
        depthStencilRenderbuffer_ = GLCalls::glGenRenderbuffers();
        if (depthStencilRenderbuffer_ == 0) Log::print(Log::Error, "create depth buffer failed");
        // A generated name becomes a renderbuffer when first bound; only then can it be attached.
        GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, colourRenderbuffer_);
        GLCalls::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                           colourRenderbuffer_);
    }
    GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, colourRenderbuffer_);
    if (!platformContext() || !platformContext()->renderbufferStorageFromDrawable(GL_RENDERBUFFER, layer)) {
        Log::print(Log::Error, "set render buffer failed");
    }
    GLint width = 0, height = 0;
    glApi().glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glApi().glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    renderbufferWidth_ = width;
    renderbufferHeight_ = height;
    // Packed depth and stencil storage, attached at both points (ES 2 has no combined
    // depth-stencil attachment point).
    GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, depthStencilRenderbuffer_);
    GLCalls::glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
    GLCalls::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                       depthStencilRenderbuffer_);
    GLCalls::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                       depthStencilRenderbuffer_);
    GLenum status = glApi().glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::print(Log::Error, "Failed to make complete framebuffer object 0x%X", status);
        return false;
    }
    return true;
}

void GLContextIOS::swapBuffers() {
    gl::EAGLContext* context = platformContext();
    if (context && context->hasExtension("GL_EXT_discard_framebuffer")) {
        const GLenum attachments[] = {GL_DEPTH_ATTACHMENT};
        glApi().glDiscardFramebufferEXT(GL_FRAMEBUFFER, 1, attachments);
    }
    glApi().glBindRenderbuffer(GL_RENDERBUFFER, colourRenderbuffer_);
    if (!context || !context->presentRenderbuffer(GL_RENDERBUFFER)) {
        Log::print(Log::Debug, "GLContext: swap buffer failed");
    }
}

}  // namespace nimbo
