/*
 * Builds and keeps the renderbuffers behind a view's framebuffer in the current EAGL context.
 * update makes the colour, depth and stencil renderbuffers once, takes the colour storage from the
 * layer, and sizes depth and stencil to the width and height the colour renderbuffer reports. It
 * then attaches all three to the bound framebuffer and checks that it is complete. present
 * discards depth and stencil, then hands the colour renderbuffer to the context. release deletes
 * the renderbuffers and resets the sizes; present returns false until update has made the colour
 * renderbuffer.
 */
#include "platform/gl/ViewDrawable.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "platform/foundation/Log.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/EAGLContext.h"

namespace gl {

namespace {
constexpr const char* kTag = "gl";
}

bool ViewDrawable::update(EAGLContext& context, const std::shared_ptr<CAEAGLLayer>& layer) {
    // The GL calls below act on whichever context is current, so with another context current they
    // would make and attach renderbuffers there.
    if (EAGLContext::currentContext().get() != &context) return false;
    if (color_ == 0) {
        glGenRenderbuffers(1, &color_);
        glGenRenderbuffers(1, &depth_);
        packed_ = context.hasExtension("GL_OES_packed_depth_stencil");
        if (packed_) {
            // Packed: one renderbuffer serves both attachments, so stencil_ equals depth_ and
            // release deletes it only once.
            stencil_ = depth_;
        } else {
            glGenRenderbuffers(1, &stencil_);
        }
        if (color_ == 0 || depth_ == 0 || stencil_ == 0) {
            foundation::log(foundation::LogLevel::Error, kTag, "ViewDrawable: cannot make renderbuffers");
            return false;
        }
    }
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    if (!context.renderbufferStorageFromDrawable(GL_RENDERBUFFER, layer)) {
        foundation::log(foundation::LogLevel::Error, kTag, "ViewDrawable: no storage from the layer");
        return false;
    }
    // The layer decides the size, and depth and stencil below take the width and height the colour
    // renderbuffer reports, so all three attachments match.
    GLint width = 0, height = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    width_ = width;
    height_ = height;

    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    if (packed_) {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
    } else {
        GLenum depthFormat = context.hasExtension("GL_OES_depth24") ? GL_DEPTH_COMPONENT24_OES : GL_DEPTH_COMPONENT16;
        glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, stencil_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil_);
    // Rebinds the colour renderbuffer, so update leaves it bound just as present does.
    glBindRenderbuffer(GL_RENDERBUFFER, color_);

    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        foundation::logf(foundation::LogLevel::Error, kTag, "ViewDrawable: framebuffer incomplete 0x%X", status);
        return false;
    }
    return true;
}

bool ViewDrawable::present(EAGLContext& context) {
    if (color_ == 0) return false;
    // Depth and stencil contents are not needed once the frame is shown. Discarding them is
    // optional, and present goes on when discardFramebuffer returns false.
    const unsigned attachments[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    discardFramebuffer(context, GL_FRAMEBUFFER, 2, attachments);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    return context.presentRenderbuffer(GL_RENDERBUFFER);
}

void ViewDrawable::release() {
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (stencil_ && stencil_ != depth_) glDeleteRenderbuffers(1, &stencil_);
    color_ = depth_ = stencil_ = 0;
    width_ = height_ = 0;
    packed_ = false;
}

bool discardFramebuffer(EAGLContext& context, unsigned target, int count, const unsigned* attachments) {
    if (!context.hasExtension("GL_EXT_discard_framebuffer")) return false;
    // The function pointer is looked up once per process, on the first call that finds the
    // extension, and is reused for every context after that.
    static auto discard =
        reinterpret_cast<PFNGLDISCARDFRAMEBUFFEREXTPROC>(eglGetProcAddress("glDiscardFramebufferEXT"));
    if (!discard) return false;
    discard(target, count, attachments);
    return true;
}

}  // namespace gl
