#include "runtime/graphics/gl/GLContextIOS.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/EAGLContext.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLStateCache.h"

namespace nimbo {

GLContextIOS::GLContextIOS() : GLContext(nullptr) {}

GLContextIOS::~GLContextIOS() {
    if (!colourRenderbuffers_[0] && !colourRenderbuffers_[1] && !depthStencilRenderbuffer_) return;
    GLContext* previous = current == this ? nullptr : current;
    makeCurrent();
    for (GLuint& colour : colourRenderbuffers_) {
        if (colour) glApi().glDeleteRenderbuffers(1, &colour);
        colour = 0;
    }
    if (depthStencilRenderbuffer_) glApi().glDeleteRenderbuffers(1, &depthStencilRenderbuffer_);
    depthStencilRenderbuffer_ = 0;
    if (previous) previous->makeCurrent();
}

void GLContextIOS::attachColour(GLuint renderbuffer, GLbitfield clear) {
    GLStateCache* cache = stateCache();
    const GLuint framebuffer = cache->framebuffer;
    if (framebuffer != defaultFramebuffer()) GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer());
    GLCalls::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    // Every bit of the buffers; the masks and clear values of the context's owner stay.
    if (clear) clearToInitialValues(*cache, clear);
    if (framebuffer != defaultFramebuffer()) GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

bool GLContextIOS::layoutRenderbuffers(const std::shared_ptr<gl::CAEAGLLayer>& layer) {
    makeCurrent();
    // New storage holds nothing known.
    cleared_[0] = cleared_[1] = false;
    // The framebuffer and renderbuffer that a context drawing here has bound stay its own.
    const GLuint framebuffer = stateCache()->framebuffer;
    const GLuint renderbuffer = stateCache()->renderbuffer;
    const bool laidOut = layoutStorage(layer);
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    return laidOut;
}

bool GLContextIOS::layoutStorage(const std::shared_ptr<gl::CAEAGLLayer>& layer) {
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer());
    if (!renderbuffersMade_) {
        renderbuffersMade_ = true;
        colourRenderbuffers_[0] = GLCalls::glGenRenderbuffers();
        colourRenderbuffers_[1] = GLCalls::glGenRenderbuffers();
        if (colourRenderbuffers_[0] == 0 || colourRenderbuffers_[1] == 0)
            Log::print(Log::Error, "create color buffer failed");
        depthStencilRenderbuffer_ = GLCalls::glGenRenderbuffers();
        if (depthStencilRenderbuffer_ == 0) Log::print(Log::Error, "create depth buffer failed");
        // A generated name becomes a renderbuffer when first bound; only then can it be attached.
        GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, colourRenderbuffer());
        GLCalls::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                           colourRenderbuffer());
    }
    // The front renderbuffer first, so that the one drawn into stays bound.
    for (GLuint colour : {frontRenderbuffer(), colourRenderbuffer()}) {
        GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, colour);
        if (!platformContext() || !platformContext()->renderbufferStorageFromDrawable(GL_RENDERBUFFER, layer)) {
            Log::print(Log::Error, "set render buffer failed");
        }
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
    // New storage holds no picture yet, and whatever memory it was given: both colour
    // buffers start cleared (the front one is shown by a present of the screens alone, the
    // back one is what an owner that preserves its drawing buffer reads and shows until it
    // draws), and so do depth and stencil.
    lastPresented_ = 0;
    attachColour(frontRenderbuffer(), GL_COLOR_BUFFER_BIT);
    attachColour(colourRenderbuffer(), GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, colourRenderbuffer());
    return true;
}

void GLContextIOS::swapBuffers() {
    // The frame's last GL work may have run in another context (an off-screen WebGL
    // canvas read in the frame callback): the buffers swapped are this context's.
    makeCurrent();
    gl::EAGLContext* context = platformContext();
    const bool preserved = owner && owner->preservesDrawingBuffer();
    if (!preserved && context && context->hasExtension("GL_EXT_discard_framebuffer")) {
        // The screen's depth, whatever framebuffer a context drawing here has bound.
        const GLuint bound = stateCache()->framebuffer;
        if (bound != defaultFramebuffer()) glApi().glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer());
        const GLenum attachments[] = {GL_DEPTH_ATTACHMENT};
        glApi().glDiscardFramebufferEXT(GL_FRAMEBUFFER, 1, attachments);
        if (bound != defaultFramebuffer()) glApi().glBindFramebuffer(GL_FRAMEBUFFER, bound);
    }
    present(colourRenderbuffer());
    lastPresented_ = preserved ? colourRenderbuffer() : 0;
    if (!preserved && colourRenderbuffers_[0] && colourRenderbuffers_[1]) {
        back_ = 1 - back_;
        attachColour(colourRenderbuffer(), 0);
    }
    restoreRenderbufferBinding();
}

void GLContextIOS::restoreRenderbufferBinding() {
    // The present bound the screen's renderbuffer: the binding is the page's again.
    glApi().glBindRenderbuffer(GL_RENDERBUFFER, stateCache()->renderbuffer);
}

bool GLContextIOS::screenIsClear() const { return cleared_[back_] && clearedAtWrite_[back_] == framebufferWrites; }

void GLContextIOS::screenCleared() {
    cleared_[back_] = true;
    clearedAtWrite_[back_] = framebufferWrites;
}

void GLContextIOS::presentLastFrame() {
    makeCurrent();
    present(lastPresented_ ? lastPresented_ : frontRenderbuffer());
    restoreRenderbufferBinding();
}

bool GLContextIOS::present(GLuint renderbuffer) {
    gl::EAGLContext* context = platformContext();
    glApi().glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    if (!context || !renderbuffer || !context->presentRenderbuffer(GL_RENDERBUFFER)) {
        Log::print(Log::Debug, "GLContext: swap buffer failed");
        return false;
    }
    return true;
}

}  // namespace nimbo
