#pragma once
// Renderer: the native display list's renderer without its GL side. It keeps one frame's
// recording — the render commands (RenderCommandBuffer), the vertex array (5 floats a
// vertex: x, y, u, v and the premultiplied RGBA colour bytes) and the 16-bit index array —,
// the render targets the walk draws into, and the canvas 2D context that measures and
// draws text. OpenGLRenderer derives from it and executes the recording with GL.
//
// A frame: begin() resets the recording, the walk (render) appends vertices, indices and
// commands, end() closes the open upload segment (OpenGLRenderer then executes the
// commands). Main thread only.
#include <cstdint>
#include <memory>

#include "runtime/core/ScriptObject.h"
#include "runtime/graphics/native/RenderCommandBuffer.h"
#include "runtime/graphics/native/RendererBackend.h"

namespace nimbo {

class CanvasRenderingContext2D;
struct RenderTarget;

class Renderer : public RendererBackend {
public:
    static constexpr std::int32_t kVertexFloats = 327650;
    static constexpr std::int32_t kIndexCapacity = 800000;
    static constexpr std::int32_t kFloatsPerVertex = 5;

    Renderer();
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The renderer made last, or none (text measuring uses it).
    static Renderer* current;

    // The walk: draws the node's content and children with the matrix into the current
    // target.
    void render(DisplayNode* node, const Matrix2D& matrix) override;
    // The clear-screen command.
    void clear() override;
    // Starts a frame's recording: the index-mode command and the first upload segment.
    void begin() override;
    // Closes the open upload segment.
    void end() override;
    // Stores the size as the root target's size.
    void resize(float width, float height) override;
    // Makes the render target record (one record for root and current).
    void initGL() override;
    // The canvas 2D context of the text (none here).
    virtual CanvasRenderingContext2D* getTextContext() { return nullptr; }

    // A cache target the walk no longer needs: its render buffer is queued for release.
    void releaseRenderTarget(RenderTarget* target) override;

    RenderCommandBuffer commands;
    std::unique_ptr<float[]> vertices;
    std::int32_t vertexCount = 1;
    std::int32_t segmentFloats = 1;
    std::unique_ptr<std::uint16_t[]> indices;
    std::int32_t indexCount = 1;
    std::int32_t blendMode = 0;
    RenderTarget* currentRenderTarget = nullptr;
    RenderTarget* rootRenderTarget = nullptr;
    ObjectRef<CanvasRenderingContext2D> textContext;
    std::int32_t quadsPerSegment = 4096;
    float offsetX = 0, offsetY = 0;
    std::int32_t frameFloats = 1;
    std::int32_t frameIndices = 1;

protected:
    // A new root target with the initial values; replaces an earlier one.
    void makeRootTarget();
};

}  // namespace nimbo
