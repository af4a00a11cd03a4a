/*
 * Manages the GL objects behind an off-screen colour target. createRenderTexture makes an empty,
 * linear, edge-clamped RGBA texture. resize creates that texture and a framebuffer on the first
 * call, and on later calls re-specifies the texture when the size changes. ensureStencil adds the
 * depth-stencil renderbuffer lazily, and destroy deletes all three objects. The destructor also
 * removes the buffer from the current OpenGL renderer. getRenderBuffer and clearRenderBuffers
 * reach buffers through the native renderer's render-buffer table.
 */
#include "runtime/graphics/native/RenderBuffer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <vector>

#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/graphics/native/NativeRendererClasses.h"
#include "runtime/graphics/native/OpenGLRenderer.h"
#include "runtime/graphics/native/RendererLimits.h"
#include "runtime/graphics/webgl/WebGLRenderingContextBase.h"
#include "runtime/services/files/HandleTable.h"

namespace nimbo {

namespace {

constexpr GLenum kUnpackPremultiplyAlpha = 0x9241;
constexpr GLenum kDepthStencil = 0x84F9;
constexpr GLenum kDepthStencilAttachment = 0x821A;

}  // namespace

ObjectRef<WebGLTexture> createRenderTexture(WebGLRenderingContextBase* gl, std::int32_t width, std::int32_t height) {
    // The new texture is still bound to GL_TEXTURE_2D on return, so the caller's previous texture
    // binding is replaced.
    auto texture = ObjectRef<WebGLTexture>::adopt(gl->createTexture());
    gl->bindTexture(GL_TEXTURE_2D, texture.get());
    // Pixel-store state belongs to the context, so the premultiply setting stays on for every
    // later upload as well.
    gl->pixelStorei(kUnpackPremultiplyAlpha, 1);
    gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With no pixel data this only allocates level 0 storage; no mipmaps are made, and the linear
    // min filter does not need any.
    gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return texture;
}

RenderBuffer::RenderBuffer(WebGLRenderingContextBase* context) : gl(context) {}

RenderBuffer::~RenderBuffer() {
    destroy();
    // The renderer must not keep drawing into a buffer that is gone.
    if (auto* renderer = dynamic_cast<OpenGLRenderer*>(Renderer::current)) renderer->forgetRenderBuffer(this);
}

void RenderBuffer::resize(std::int32_t w, std::int32_t h) {
    // Zero is mapped before clamping, so resize(0, 500) gives 3 × 500; a negative size is not
    // mapped and clamps to 1.
    if (w == 0) w = 3;
    if (h == 0) h = 3;
    // Sizes come from the display-list buffer: within 1 and the settings' texture side.
    const std::int32_t limit = RendererLimits::current().maxTextureSize;
    w = std::clamp(w, 1, limit);
    h = std::clamp(h, 1, limit);
    // The comparison uses the clamped values, so two requests that clamp to the same size count as
    // unchanged.
    bool changed = w != width || h != height;
    width = w;
    height = h;
    // Without a context only the size is recorded and no GL objects are made.
    if (!gl) return;
    if (texture) {
        // Same size with a texture already present: nothing is re-specified and no memory cost is
        // reported.
        if (!changed) return;
        gl->bindTexture(GL_TEXTURE_2D, texture.get());
        gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        if (depthStencil) {
            // The old depth-stencil storage has the old size; dropping it lets ensureStencil make
            // one that matches width and height.
            gl->deleteRenderbuffer(depthStencil.get());
            depthStencil = {};
        }
    } else {
        texture = createRenderTexture(gl.get(), width, height);
        framebuffer = ObjectRef<WebGLFramebuffer>::adopt(gl->createFramebuffer());
        gl->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
        gl->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.get(), 0);
    }
    // A new picture of a target the script made: its collector hears of it (last, as it may
    // collect).
    if (owner) owner->reportMemoryCost(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
}

void RenderBuffer::ensureStencil() {
    // This does nothing before the first resize (there is no framebuffer yet) and nothing while a
    // depth-stencil buffer already exists.
    if (!gl || !framebuffer || depthStencil) return;
    gl->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    depthStencil = ObjectRef<WebGLRenderbuffer>::adopt(gl->createRenderbuffer());
    gl->bindRenderbuffer(GL_RENDERBUFFER, depthStencil.get());
    // The storage takes the current width and height, so this must follow resize; resize drops the
    // buffer when the size changes.
    gl->renderbufferStorage(GL_RENDERBUFFER, kDepthStencil, width, height);
    gl->framebufferRenderbuffer(GL_FRAMEBUFFER, kDepthStencilAttachment, GL_RENDERBUFFER, depthStencil.get());
}

// A second call finds all three references empty and deletes nothing again.
void RenderBuffer::destroy() {
    if (gl) {
        if (texture) gl->deleteTexture(texture.get());
        if (framebuffer) gl->deleteFramebuffer(framebuffer.get());
        if (depthStencil) gl->deleteRenderbuffer(depthStencil.get());
    }
    texture = {};
    framebuffer = {};
    depthStencil = {};
}

// The result is null when the table entry is a RenderBufferBase of another kind.
RenderBuffer* getRenderBuffer(std::int64_t id) { return dynamic_cast<RenderBuffer*>(NativeRenderer::renderBuffer(id)); }

void clearRenderBuffers() {
    // Pointers are gathered first, so no buffer is deleted while forEach is still walking the
    // table.
    std::vector<RenderBufferBase*> buffers;
    NativeRenderer::renderBufferTable().forEach(
        [&](std::uint32_t, void* object) { buffers.push_back(static_cast<RenderBufferBase*>(object)); });
    for (RenderBufferBase* buffer : buffers) delete buffer;
}

}  // namespace nimbo
