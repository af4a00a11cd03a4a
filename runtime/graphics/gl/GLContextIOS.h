#pragma once
// The on-screen main context: its default framebuffer has a colour renderbuffer whose
// storage comes from the GL view's layer and a packed depth-stencil renderbuffer of the
// same size; swapBuffers presents the colour renderbuffer into the layer.
#include <memory>

#include "runtime/graphics/gl/GLContext.h"

namespace gl {
class CAEAGLLayer;
}

namespace nimbo {

class GLContextIOS : public GLContext {
public:
    // A main context; both renderbuffers are made by the first layout.
    GLContextIOS();
    ~GLContextIOS() override;

    // The GL side of the view's layout: binds the default framebuffer; the first time makes
    // the colour and depth-stencil renderbuffers and attaches the colour one; every time
    // gives the colour renderbuffer storage from the layer and the depth-stencil one storage
    // of the same size, attaches it as depth and stencil and checks completeness. Failures
    // are logged; false when the framebuffer is not complete.
    bool layoutRenderbuffers(const std::shared_ptr<gl::CAEAGLLayer>& layer);

    // Discards depth, then presents the colour renderbuffer; a failed present is logged.
    void swapBuffers() override;

    GLuint colourRenderbuffer() const { return colourRenderbuffer_; }
    GLuint depthStencilRenderbuffer() const { return depthStencilRenderbuffer_; }
    // The colour storage's size after the last layout.
    GLint renderbufferWidth() const { return renderbufferWidth_; }
    GLint renderbufferHeight() const { return renderbufferHeight_; }

private:
    GLuint colourRenderbuffer_ = 0;
    GLuint depthStencilRenderbuffer_ = 0;
    bool renderbuffersMade_ = false;
    GLint renderbufferWidth_ = 0;
    GLint renderbufferHeight_ = 0;
};

}  // namespace nimbo
