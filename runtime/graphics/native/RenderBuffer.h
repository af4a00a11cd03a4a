#pragma once
// RenderBuffer: an off-screen colour target of the native renderer — a texture attached to
// a framebuffer, plus a depth-stencil renderbuffer made the first time stencil masking runs
// on it. Made by the script's NativeRenderBuffer and by the render walk; it gets its GL
// objects on its first resize. Registered in the render-buffer table under `id`.
#include <cstdint>

#include "runtime/core/script/ScriptObject.h"
#include "runtime/graphics/native/RendererBackend.h"
#include "runtime/graphics/webgl/WebGLObject.h"

namespace nimbo {

class WebGLFramebuffer;
class WebGLRenderbuffer;
class WebGLRenderingContextBase;
class WebGLTexture;

class RenderBuffer : public RenderBufferBase {
public:
    explicit RenderBuffer(WebGLRenderingContextBase* gl);
    // Frees the GL objects (destroy) and leaves the table.
    ~RenderBuffer() override;

    // Sizes of 0 become 3. The first resize makes the texture and the framebuffer (which
    // stays bound); later ones re-specify the texture only when the size changed, and drop
    // the depth-stencil buffer so the next stencil use makes one of the new size.
    void resize(std::int32_t width, std::int32_t height);
    // Gives the framebuffer a depth-stencil renderbuffer of the buffer's size, once.
    void ensureStencil();
    // Deletes the texture, the framebuffer and the depth-stencil renderbuffer.
    void destroy();

    std::int32_t width = 0;
    std::int32_t height = 0;
    ObjectRef<WebGLTexture> texture;
    ObjectRef<WebGLFramebuffer> framebuffer;
    ObjectRef<WebGLRenderbuffer> depthStencil;
    ObjectRef<WebGLRenderingContextBase> gl;
};

// The render buffer under the id; none for 0, negative, out-of-range or free ids.
RenderBuffer* getRenderBuffer(std::int64_t id);
// Destroys every render buffer in the table.
void clearRenderBuffers();

// A linear, clamped RGBA texture of the size without pixels, bound to GL_TEXTURE_2D.
ObjectRef<WebGLTexture> createRenderTexture(WebGLRenderingContextBase* gl, std::int32_t width, std::int32_t height);

}  // namespace nimbo
