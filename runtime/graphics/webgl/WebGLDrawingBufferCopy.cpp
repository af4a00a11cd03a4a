// Copies of a context's drawing buffer into the texture bound on the on-screen context, made
// by the GL from framebuffer to framebuffer where it can (OpenGL ES 3's blit): the picture
// never passes through memory, however large the drawing buffer.
#include <GLES2/gl2.h>

#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/webgl/WebGLHost.h"
#include "runtime/graphics/webgl/WebGLRenderingContextBase.h"

namespace nimbo {

namespace {
constexpr GLenum kReadFramebuffer = 0x8CA8;  // GL_READ_FRAMEBUFFER
constexpr GLenum kDrawFramebuffer = 0x8CA9;  // GL_DRAW_FRAMEBUFFER
}  // namespace

bool WebGLRenderingContextBase::blitDrawingBuffer(GLenum target, GLint level, GLuint texture, GLint xoffset,
                                                  GLint yoffset, bool allocate) {
    GLContext* main = WebGLHost::mainContext();
    if (!canBlit_ || !main || !ensureCurrent()) return false;
    // The source: the screen's pixels of the canvas, or the backing texture, which another
    // GL context reads once what this one drew is finished.
    Rect source{0, 0, width_, height_};
    GLuint backing = 0;
    if (isOnScreen()) {
        source = mapToScreen(0, 0, width_, height_);
    } else if (backingTexture_ && backingTexture_->name() != 0) {
        backing = backingTexture_->name();
    } else {
        return false;
    }
    const GLuint screen = defaultFramebuffer_;
    glApi().glFlush();
    main->makeCurrent();
    const GLStateCache& cache = *GLStateCache::current;
    const GLApi& gl = glApi();
    if (allocate)
        gl.glTexImage2D(target, level, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLuint framebuffers[2] = {0, 0};
    gl.glGenFramebuffers(2, framebuffers);
    gl.glBindFramebuffer(kReadFramebuffer, backing ? framebuffers[0] : screen);
    if (backing) gl.glFramebufferTexture2D(kReadFramebuffer, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backing, 0);
    gl.glBindFramebuffer(kDrawFramebuffer, framebuffers[1]);
    gl.glFramebufferTexture2D(kDrawFramebuffer, GL_COLOR_ATTACHMENT0, target, texture, level);
    const bool complete = gl.glCheckFramebufferStatus(kReadFramebuffer) == GL_FRAMEBUFFER_COMPLETE &&
                          gl.glCheckFramebufferStatus(kDrawFramebuffer) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // Whatever the script's scissor and colour mask: the whole image.
        const bool scissor = cache.capabilities[GLStateCache::ScissorTest];
        if (scissor) gl.glDisable(GL_SCISSOR_TEST);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The drawing buffer's rows run bottom up; an image's top row comes first unless the
        // destination's unpack flips it.
        const bool flip = !cache.unpackFlipY;
        gl.glBlitFramebuffer(source.x, source.y, source.x + source.width, source.y + source.height, xoffset,
                             flip ? yoffset + height_ : yoffset, xoffset + width_,
                             flip ? yoffset : yoffset + height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl.glColorMask(cache.colorMask[0], cache.colorMask[1], cache.colorMask[2], cache.colorMask[3]);
        if (scissor) gl.glEnable(GL_SCISSOR_TEST);
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, cache.framebuffer);
    gl.glDeleteFramebuffers(2, framebuffers);
    return complete;
}

}  // namespace nimbo
