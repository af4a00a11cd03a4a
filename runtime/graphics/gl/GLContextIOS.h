#pragma once
// The on-screen main context: its default framebuffer has a colour renderbuffer whose
// storage comes from the GL view's layer and a packed depth-stencil renderbuffer of the
// same size; swapBuffers presents the colour renderbuffer into the layer.
//
// The colour renderbuffers are two, swapped at every present as a window system's buffers
// are: the one presented last keeps the picture the screen shows, while the game draws the
// next frame into the other. A present of the screens alone (the platform's views over the
// game changed while the game drew nothing) shows that last picture again under them.
#include <cstdint>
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

    // The GL side of the view's layout: the first time makes the colour and depth-stencil
    // renderbuffers and attaches the colour one; every time gives the colour renderbuffers
    // storage from the layer and the depth-stencil one storage of the same size, attaches it
    // as depth and stencil, checks completeness and clears them all. The framebuffer and
    // renderbuffer bindings stay as they were. Failures are logged; false when the
    // framebuffer is not complete.
    bool layoutRenderbuffers(const std::shared_ptr<gl::CAEAGLLayer>& layer);

    // Discards depth, then presents the colour renderbuffer; a failed present is logged. The
    // renderbuffer binding stays the one the state cache records.
    // The presented renderbuffer becomes the front one; the other one is attached in its place.
    // While the owner preserves its drawing buffer, nothing is discarded or swapped: the next
    // frame draws over the picture just shown.
    void swapBuffers() override;
    // Presents the last presented picture (the front renderbuffer, cleared before the first
    // present) again; nothing is swapped.
    void presentLastFrame();
    bool screenIsClear() const override;
    void screenCleared() override;

    // The colour renderbuffer attached to the default framebuffer (the one drawn into).
    GLuint colourRenderbuffer() const { return colourRenderbuffers_[back_]; }
    GLuint frontRenderbuffer() const { return colourRenderbuffers_[1 - back_]; }
    GLuint depthStencilRenderbuffer() const { return depthStencilRenderbuffer_; }
    // The colour storage's size after the last layout.
    GLint renderbufferWidth() const { return renderbufferWidth_; }
    GLint renderbufferHeight() const { return renderbufferHeight_; }

private:
    // Attaches the renderbuffer as the default framebuffer's colour, leaving the bindings as
    // they were; clears the buffers of the mask (transparent black, depth 1, stencil 0) on
    // the way, the state it sets for that put back.
    void attachColour(GLuint renderbuffer, GLbitfield clear);
    // The storage of the layout, with the default framebuffer bound.
    bool layoutStorage(const std::shared_ptr<gl::CAEAGLLayer>& layer);
    bool present(GLuint renderbuffer);
    // Binds the renderbuffer the state cache records (a present binds the screen's).
    void restoreRenderbufferBinding();

    GLuint colourRenderbuffers_[2] = {0, 0};
    int back_ = 0;
    GLuint lastPresented_ = 0;  // 0: the front renderbuffer
    // Per colour renderbuffer: cleared by the frame loop, with the framebuffer-write count
    // of that moment.
    bool cleared_[2] = {false, false};
    std::uint64_t clearedAtWrite_[2] = {0, 0};
    GLuint depthStencilRenderbuffer_ = 0;
    bool renderbuffersMade_ = false;
    GLint renderbufferWidth_ = 0;
    GLint renderbufferHeight_ = 0;
};

}  // namespace nimbo
