#pragma once
// OpenGLRenderer: the native display list's GL back end. It owns a WebGL context attached
// to the runtime's on-screen GL context (whose owner it becomes) and issues every GL
// operation through it, so the state cache, the image cache and the draw counts stay
// informed. It executes a frame's recording (execute), draws textured triangles with the
// plain program or one of the filter programs, binds the screen or a render buffer as the
// target, reads pixels back, makes the textures of bitmap data and keeps custom images.
//
// Made by NativeRenderer::init without GL objects; initGL (also run by the first begin or
// getTextContext) gives it its context, buffers, the "texture" program and the text
// context, and applies a size given before. Main thread only.
#include <cstdint>

#include "runtime/core/script/ScriptObject.h"
#include "runtime/graphics/native/BitmapData.h"
#include "runtime/graphics/native/Renderer.h"
#include "runtime/graphics/webgl/WebGLObject.h"

namespace nimbo {

class FilterData;
class RenderBuffer;
class ShaderProgram;
class WebGLBuffer;
class WebGLProgram;
class WebGLRenderingContextBase;
class WebGLTexture;
struct ShaderUniform;

// The texture the renderer made for a bitmap data (one counted reference).
class GLBitmapTexture : public BitmapTexture {
public:
    explicit GLBitmapTexture(ObjectRef<WebGLTexture> t) : texture(std::move(t)) {}
    ObjectRef<WebGLTexture> texture;
};

class OpenGLRenderer : public Renderer {
public:
    OpenGLRenderer();
    ~OpenGLRenderer() override;

    // RendererBackend / Renderer
    void initGL() override;
    bool hasGL() const override { return static_cast<bool>(gl); }
    void setPendingSize(float width, float height) override;
    void begin() override;
    // Closes the upload segment and executes the frame's commands.
    void end() override;
    void resize(float width, float height) override;
    CanvasRenderingContext2D* getTextContext() override;
    void getPixels(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, void* dst,
                   size_t dstBytes) override;
    void setActiveBuffer(std::int32_t id, std::int32_t width, std::int32_t height) override;
    std::int32_t addCustomImage(const void* bytes, size_t size, std::int32_t width, std::int32_t height,
                                std::int32_t mipmapCount, std::int32_t format) override;
    RenderBufferBase* createRenderBuffer() override;

    // The viewport and the projection of the program in use.
    void setViewport(float width, float height);
    // Binds the render buffer, or the screen for none, as the drawing target.
    void activeBuffer(RenderBuffer* buffer);
    void useShaderProgram(ShaderProgram* program);
    void applyUniforms(ShaderProgram* program, FilterData* filter, std::int32_t textureWidth,
                       std::int32_t textureHeight);
    void drawTextured(WebGLTexture* texture, std::int32_t triangles, std::int32_t indexOffset);
    // Returns the number of indices drawn (0 for a filter type without a program).
    std::int32_t drawFiltered(WebGLTexture* texture, std::int32_t triangles, std::int32_t indexOffset,
                              FilterData* filter, std::int32_t textureWidth, std::int32_t textureHeight);
    void pushStencilMask(std::int32_t level, std::int32_t indexOffset);
    void popStencilMask(std::int32_t level, std::int32_t indexOffset);
    void uploadDefaultQuadIndices();
    // Runs the recorded commands, then flushes the display list's release lists.
    void execute();

    // The texture of the bitmap data, made from its source on first use; none when the
    // bitmap data or its source is gone.
    WebGLTexture* getTexture(std::int32_t bitmapDataId);
    void deleteCustomImage(std::int32_t id);
    // A render buffer going away is no longer the active or bound one.
    void forgetRenderBuffer(RenderBuffer* buffer);

    WebGLRenderingContextBase* context() const { return gl.get(); }
    RenderBuffer* activeRenderBuffer() const { return activeBuffer_; }
    RenderBuffer* boundRenderBuffer() const { return boundRenderBuffer_; }
    ShaderProgram* currentProgram() const { return currentProgram_; }

    ObjectRef<WebGLBuffer> vertexBuffer;
    ObjectRef<WebGLBuffer> indexBuffer;
    float viewWidth = 2, viewHeight = 2;
    ObjectRef<WebGLRenderingContextBase> gl;
    bool defaultIndicesBound = true;
    float pendingWidth = 0, pendingHeight = 0;
    bool pendingResize = false;

private:
    void setUniformFloats(const ShaderUniform& uniform, const float* values, std::int32_t count);
    void bindTarget(std::int32_t id, float width, float height);
    void drawNodeTexture(std::int32_t command, std::int32_t nodeId, std::int32_t triangles,
                         std::int32_t indexOffset, std::int32_t filterId);
    WebGLTexture* makeTexture(BitmapData* data);

    RenderBuffer* activeBuffer_ = nullptr;
    RenderBuffer* boundRenderBuffer_ = nullptr;
    WebGLProgram* currentGLProgram_ = nullptr;
    ShaderProgram* currentProgram_ = nullptr;
};

}  // namespace nimbo
