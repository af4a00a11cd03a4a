// Copies of a context's drawing buffer into a texture of another (or the same) context and,
// for a context whose drawing buffer is a framebuffer of its own on the on-screen GL context,
// onto the screen; made by the GL from framebuffer to framebuffer where it can (OpenGL ES 3's
// blit): the picture never passes through memory, however large the drawing buffer.
#include <GLES2/gl2.h>

#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/image/ImageCodec.h"
#include "runtime/graphics/webgl/WebGLHost.h"
#include "runtime/graphics/webgl/WebGLRenderingContextBase.h"

namespace nimbo {

namespace {
constexpr GLenum kReadFramebuffer = 0x8CA8;  // GL_READ_FRAMEBUFFER
constexpr GLenum kDrawFramebuffer = 0x8CA9;  // GL_DRAW_FRAMEBUFFER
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
        // Whatever the script's scissor and colour mask: the whole image.
        const bool scissor = cache.capabilities[GLStateCache::ScissorTest];
        if (scissor) gl.glDisable(GL_SCISSOR_TEST);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The drawing buffer's rows run bottom up; an image's top row comes first unless the
        // destination's unpack flips it.
        const bool turn = !unpackFlipY;
        gl.glBlitFramebuffer(source.x, source.y, source.x + source.width, source.y + source.height, xoffset,
                             turn ? yoffset + height_ : yoffset, xoffset + width_, turn ? yoffset : yoffset + height_,
                             GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl.glColorMask(cache.colorMask[0], cache.colorMask[1], cache.colorMask[2], cache.colorMask[3]);
        if (scissor) gl.glEnable(GL_SCISSOR_TEST);
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, cache.framebuffer);
    gl.glDeleteFramebuffers(2, framebuffers);
    // The texture is complete before its own context samples it.
    if (runIn != into) gl.glFinish();
    return complete;
}

bool WebGLRenderingContextBase::presentOwnBuffer() {
    if (!isOnScreen() || !ownFramebuffer_ || !canBlit_) return false;
    glContext_->makeCurrent();
    const GLStateCache& cache = *GLStateCache::current;
    const GLApi& gl = glApi();
    // The whole drawing buffer where the screen shows the canvas, whatever the script's
    // scissor and colour mask.
    const Rect shown = mapToScreen(0, 0, width_, height_);
    const bool scissor = cache.capabilities[GLStateCache::ScissorTest];
    gl.glBindFramebuffer(kReadFramebuffer, ownFramebuffer_);
    gl.glBindFramebuffer(kDrawFramebuffer, glContext_->defaultFramebuffer());
    if (scissor) gl.glDisable(GL_SCISSOR_TEST);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const bool scaled = shown.width != width_ || shown.height != height_;
    gl.glBlitFramebuffer(0, 0, width_, height_, shown.x, shown.y, shown.x + shown.width, shown.y + shown.height,
                         GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
    gl.glColorMask(cache.colorMask[0], cache.colorMask[1], cache.colorMask[2], cache.colorMask[3]);
    if (scissor) gl.glEnable(GL_SCISSOR_TEST);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, cache.framebuffer);
    ++framebufferWrites;
    return true;
}

void WebGLRenderingContextBase::copyScreenPicture() {
    if (!ownFramebuffer_ || !canBlit_) return;
    const GLStateCache& cache = *GLStateCache::current;
    const GLApi& gl = glApi();
    const Rect from = shownPicture_;
    const bool scissor = cache.capabilities[GLStateCache::ScissorTest];
    gl.glBindFramebuffer(kReadFramebuffer, glContext_->defaultFramebuffer());
    gl.glBindFramebuffer(kDrawFramebuffer, ownFramebuffer_);
    if (scissor) gl.glDisable(GL_SCISSOR_TEST);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const bool scaled = from.width != width_ || from.height != height_;
    gl.glBlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, 0, 0, width_, height_,
                         GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
    gl.glColorMask(cache.colorMask[0], cache.colorMask[1], cache.colorMask[2], cache.colorMask[3]);
    if (scissor) gl.glEnable(GL_SCISSOR_TEST);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, cache.framebuffer);
}

bool WebGLRenderingContextBase::readPicture(std::vector<std::uint8_t>& rgba) {
    if (!readDrawingBuffer(rgba)) return false;
    flipRows(rgba.data(), width_, height_, 4);
    return true;
}

}  // namespace nimbo
