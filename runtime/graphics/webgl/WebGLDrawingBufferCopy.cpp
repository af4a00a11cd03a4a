// Copies of a context's drawing buffer into a texture of another (or the same) context, made
// by the GL from framebuffer to framebuffer where it can (OpenGL ES 3's blit): the picture
// never passes through memory, however large the drawing buffer; and, for a context whose
// drawing buffer is a framebuffer of its own on the on-screen GL context, its picture drawn
// onto the screen.
#include <GLES2/gl2.h>

#include <cstdlib>

#include "runtime/graphics/gl/DrawingBuffer.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/image/ImageCodec.h"
#include "runtime/graphics/webgl/WebGLHost.h"
#include "runtime/graphics/webgl/WebGLRenderingContextBase.h"

namespace nimbo {

namespace {
constexpr GLenum kReadFramebuffer = 0x8CA8;  // GL_READ_FRAMEBUFFER
constexpr GLenum kDrawFramebuffer = 0x8CA9;  // GL_DRAW_FRAMEBUFFER

// With the read and draw framebuffers bound: copies the corners `from` (x0, y0, x1, y1) of
// the one to the corners `to` of the other (rows turned when to's y1 is below its y0, scaled
// linearly when the sizes differ), whatever the script's scissor test and colour mask, which
// are put back as the state cache has them; GL_FRAMEBUFFER is then bound to the cache's
// framebuffer again.
void blitBetween(const GLStateCache& cache, const GLint from[4], const GLint to[4]) {
    const GLApi& gl = glApi();
    const bool scissor = cache.capabilities[GLStateCache::ScissorTest];
    if (scissor) gl.glDisable(GL_SCISSOR_TEST);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const bool scaled = from[2] - from[0] != to[2] - to[0] || std::abs(from[3] - from[1]) != std::abs(to[3] - to[1]);
    gl.glBlitFramebuffer(from[0], from[1], from[2], from[3], to[0], to[1], to[2], to[3], GL_COLOR_BUFFER_BIT,
                         scaled ? GL_LINEAR : GL_NEAREST);
    gl.glColorMask(cache.colorMask[0], cache.colorMask[1], cache.colorMask[2], cache.colorMask[3]);
    if (scissor) gl.glEnable(GL_SCISSOR_TEST);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, cache.framebuffer);
}

}  // namespace

bool WebGLRenderingContextBase::blitDrawingBuffer(GLContext* into, GLenum target, GLint level, GLuint texture,
                                                  GLint xoffset, GLint yoffset, bool unpackFlipY) {
    if (!canBlit_ || !into || !ensureCurrent()) return false;
    // The source: the screen's pixels of the canvas, read in the screen's GL context, or the
    // backing texture, which any context of the share group reads.
    Rect source{0, 0, width_, height_};
    GLuint backing = 0;
    GLContext* runIn = into;
    if (drawsOnScreen()) {
        source = mapToScreen(0, 0, width_, height_);
        runIn = glContext_;
    } else if (backingTexture_ && backingTexture_->name() != 0) {
        backing = backingTexture_->name();
    } else {
        return false;
    }
    const GLuint screen = glContext_->defaultFramebuffer();
    // What one context drew is complete before another reads it.
    if (runIn != glContext_) glApi().glFinish();
    runIn->makeCurrent();
    const GLStateCache& cache = *GLStateCache::current;
    const GLApi& gl = glApi();
    GLuint framebuffers[2] = {0, 0};
    gl.glGenFramebuffers(2, framebuffers);
    gl.glBindFramebuffer(kReadFramebuffer, backing ? framebuffers[0] : screen);
    if (backing) gl.glFramebufferTexture2D(kReadFramebuffer, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backing, 0);
    gl.glBindFramebuffer(kDrawFramebuffer, framebuffers[1]);
    gl.glFramebufferTexture2D(kDrawFramebuffer, GL_COLOR_ATTACHMENT0, target, texture, level);
    const bool complete = gl.glCheckFramebufferStatus(kReadFramebuffer) == GL_FRAMEBUFFER_COMPLETE &&
                          gl.glCheckFramebufferStatus(kDrawFramebuffer) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // The drawing buffer's rows run bottom up; an image's top row comes first unless the
        // destination's unpack flips it.
        const bool turn = !unpackFlipY;
        const GLint from[4] = {source.x, source.y, source.x + source.width, source.y + source.height};
        const GLint to[4] = {xoffset, turn ? yoffset + height_ : yoffset, xoffset + width_,
                             turn ? yoffset : yoffset + height_};
        blitBetween(cache, from, to);
    } else {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, cache.framebuffer);
    }
    gl.glDeleteFramebuffers(2, framebuffers);
    // The texture is complete before its own context samples it.
    if (runIn != into) gl.glFinish();
    return complete;
}

bool WebGLRenderingContextBase::presentOwnBuffer() {
    if (!drawsInOwnBuffer() || !backingTexture_) return false;
    glContext_->makeCurrent();
    // The whole drawing buffer where the screen shows the canvas, sampled as a texture: the
    // GL scales it for less than a framebuffer blit costs it.
    if (!ownBufferQuad_) ownBufferQuad_ = std::make_unique<DrawingBuffer>(glContext_);
    ownBufferQuad_->setTexture(backingTexture_->name());
    const Rect shown = mapToScreen(0, 0, width_, height_);
    ownBufferQuad_->drawAt(shown.x, shown.y, shown.width, shown.height, false);
    return true;
}

void WebGLRenderingContextBase::copyScreenPicture() {
    if (!ownFramebuffer_ || !canBlit_) return;
    const Rect shown = shownPicture_;
    const GLint from[4] = {shown.x, shown.y, shown.x + shown.width, shown.y + shown.height};
    const GLint to[4] = {0, 0, width_, height_};
    glApi().glBindFramebuffer(kReadFramebuffer, glContext_->defaultFramebuffer());
    glApi().glBindFramebuffer(kDrawFramebuffer, ownFramebuffer_);
    blitBetween(*GLStateCache::current, from, to);
}

void WebGLRenderingContextBase::copyOwnBufferToScreen() {
    if (!ownFramebuffer_ || !canBlit_) return;
    const GLint corners[4] = {0, 0, width_, height_};
    glApi().glBindFramebuffer(kReadFramebuffer, ownFramebuffer_);
    glApi().glBindFramebuffer(kDrawFramebuffer, glContext_->defaultFramebuffer());
    blitBetween(*GLStateCache::current, corners, corners);
}

bool WebGLRenderingContextBase::readPicture(std::vector<std::uint8_t>& rgba) {
    if (!readDrawingBuffer(rgba)) return false;
    flipRows(rgba.data(), width_, height_, 4);
    return true;
}

}  // namespace nimbo
