#pragma once
// What the display list and its facade need of the native renderer back end: frames,
// sizes, targets, read-back, custom images and render buffers. The back end's renderer
// derives from RendererBackend and its render buffers from RenderBufferBase;
// NativeRenderer::setRendererFactory installs the factory that makes it at init.
// StandInRenderer is the stand-in used while no GL back end is installed: it keeps sizes
// and ids and draws nothing.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "runtime/graphics/native/Matrix2D.h"

namespace nimbo {

class DisplayNode;
struct RenderTarget;
class ScriptObject;

// An off-screen render buffer. Making one registers it in the render-buffer table;
// deleting it frees its GL objects (in the derived class) and leaves the table.
class RenderBufferBase {
public:
    RenderBufferBase();
    virtual ~RenderBufferBase();
    RenderBufferBase(const RenderBufferBase&) = delete;
    RenderBufferBase& operator=(const RenderBufferBase&) = delete;

    std::int32_t id = -1;
    ScriptObject* owner = nullptr;
};

class RendererBackend {
public:
    virtual ~RendererBackend() = default;

    // Builds the shader programs (and the GL objects when the back end can already).
    virtual void initGL() = 0;
    virtual bool hasGL() const = 0;
    // Resizes the screen target; only called when hasGL().
    virtual void resize(float width, float height) = 0;
    // A size given before the GL objects exist, applied when they are made.
    virtual void setPendingSize(float width, float height) = 0;

    virtual void begin() = 0;
    virtual void clear() = 0;
    // Draws the node's content and children with the matrix into the current target.
    virtual void render(DisplayNode* node, const Matrix2D& matrix) = 0;
    // Closes and executes the frame's commands (and then flushes the display list's
    // release lists).
    virtual void end() = 0;

    // Reads the rectangle of the current target as RGBA bytes; the array comes from the
    // script, so nothing is written past dstBytes.
    virtual void getPixels(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, void* dst,
                           size_t dstBytes) = 0;
    // The render buffer `id` resized to width × height becomes the target; 0 or an absent
    // id selects the screen.
    virtual void setActiveBuffer(std::int32_t id, std::int32_t width, std::int32_t height) = 0;
    // Keeps compressed texture data and returns its id.
    virtual std::int32_t addCustomImage(const void* bytes, size_t size, std::int32_t width, std::int32_t height,
                                        std::int32_t mipmapCount, std::int32_t format) = 0;
    // A new render buffer of the renderer's GL context.
    virtual RenderBufferBase* createRenderBuffer() = 0;
    // A node's cache-as-bitmap target is no longer used: its render buffer is queued for
    // release and the target freed.
    virtual void releaseRenderTarget(RenderTarget* target) = 0;
};

class StandInRenderer : public RendererBackend {
public:
    // Frees every render buffer, as the back end's renderer does.
    ~StandInRenderer() override;
    void initGL() override {}
    bool hasGL() const override { return false; }
    void resize(float width, float height) override {}
    void setPendingSize(float width, float height) override {
        pendingWidth = width;
        pendingHeight = height;
    }
    void begin() override {}
    void clear() override {}
    void render(DisplayNode* node, const Matrix2D& matrix) override {}
    void end() override;
    void getPixels(std::int32_t, std::int32_t, std::int32_t, std::int32_t, void*, size_t) override {}
    void setActiveBuffer(std::int32_t, std::int32_t, std::int32_t) override {}
    std::int32_t addCustomImage(const void*, size_t, std::int32_t, std::int32_t, std::int32_t,
                                std::int32_t) override {
        return ++customImages;
    }
    RenderBufferBase* createRenderBuffer() override { return new RenderBufferBase(); }
    void releaseRenderTarget(RenderTarget* target) override {}

    float pendingWidth = 0, pendingHeight = 0;
    std::int32_t customImages = 0;
};

}  // namespace nimbo
