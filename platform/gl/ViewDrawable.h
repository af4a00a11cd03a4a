#pragma once
// The renderbuffers behind a GL view's framebuffer: a colour renderbuffer whose storage
// comes from the view's layer, and depth and stencil storage of the same size (one packed
// renderbuffer where the context offers GL_OES_packed_depth_stencil, a depth and a
// stencil renderbuffer otherwise).
#include <memory>

namespace gl {

class CAEAGLLayer;
class EAGLContext;

class ViewDrawable {
public:
    // Makes the renderbuffers on the first call, renews their storage at the layer's
    // pixel size and attaches them to the framebuffer bound in `context`, which must be
    // current. False when a step failed (logged); the framebuffer is then incomplete.
    bool update(EAGLContext& context, const std::shared_ptr<CAEAGLLayer>& layer);
    // Discards depth and stencil where the context can, then presents the colour
    // renderbuffer into the layer. Leaves the colour renderbuffer bound.
    bool present(EAGLContext& context);
    // Deletes the renderbuffers; `context` (or one of its sharegroup) must be current.
    void release();

    unsigned colorRenderbuffer() const { return color_; }
    unsigned depthRenderbuffer() const { return depth_; }
    // Equal to the depth renderbuffer when depth and stencil are packed.
    unsigned stencilRenderbuffer() const { return stencil_; }
    bool packedDepthStencil() const { return packed_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    unsigned color_ = 0;
    unsigned depth_ = 0;
    unsigned stencil_ = 0;
    bool packed_ = false;
    int width_ = 0;
    int height_ = 0;
};

// Discards attachments of the framebuffer bound to `target` (GL_EXT_discard_framebuffer)
// in the current context. False, doing nothing, where the extension is missing.
bool discardFramebuffer(EAGLContext& context, unsigned target, int count, const unsigned* attachments);

}  // namespace gl
