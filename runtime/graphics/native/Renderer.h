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

#include "runtime/core/script/ScriptObject.h"
#include "runtime/graphics/native/RenderCommandBuffer.h"
#include "runtime/graphics/native/RendererBackend.h"

namespace nimbo {

class CanvasRenderingContext2D;
class FilterData;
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

    // The walk (RenderWalk.cpp). drawNode draws a node's content and children into the
    // target at the offset and returns the number of draws (0: nothing was drawn).
    std::int32_t drawNode(DisplayNode* node, RenderTarget* target, float dx, float dy);
    // Appends one textured quad (4 vertices, 6 indices) of the source rectangle of a
    // texW × texH texture, placed at (offX, offY) with size dstW × dstH in the current
    // target's space plus the renderer offset. `rotated`: the region is stored turned by
    // a quarter.
    void addQuad(bool rotated, float srcX, float srcY, float srcW, float srcH, float offX, float offY, float dstW,
                 float dstH, float texW, float texH);
    // A quad of a bitmap data and its draw command (render-buffer sources are mirrored so
    // they show upright).
    void drawTexQuad(std::int32_t bitmapDataId, std::int32_t sourceKind, bool rotated, float srcX, float srcY,
                     float srcW, float srcH, float offX, float offY, float dstW, float dstH, float texW,
                     float texH);
    // The draw command of `triangles` triangles of a bitmap data: filtered when the
    // current target has a filter.
    void drawTriangles(std::int32_t bitmapDataId, std::int32_t sourceKind, std::int32_t triangles);
    // Room for `floats` vertex floats and `count` indices in the open segment and the
    // frame: starts a new segment or a new frame when needed. False when they can never
    // fit (the caller draws nothing). segmentVertices is the segment's vertex limit.
    bool reserve(std::int32_t floats, std::int32_t count, std::int32_t segmentVertices);
    // The vertex colour of the current target's alpha and tint (premultiplied bytes).
    float vertexColour(float alpha) const;
    // The blend mode command, only when it changes.
    void setBlendMode(std::int32_t mode);
    void pushStencil(float x, float y, float w, float h);
    void popStencil(float x, float y, float w, float h);
    // A new off-screen target (zero sizes become 1), bound and cleared, made current.
    RenderTarget* newRenderTarget(float width, float height);
    // Makes the target current and restores its binding, stencil and scissor state.
    void setTarget(RenderTarget* target);
    // A full quad of the target's picture, drawn with the current target's filter if any.
    void drawTargetTexture(RenderTarget* target, float width, float height);
    // The number of vertices in the open segment.
    std::int32_t segmentVertexCount() const { return (vertexCount - segmentFloats) / kFloatsPerVertex; }

    std::int32_t segmentIndices = 1;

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

    // Set while a full frame is ended and a new one begun in the middle of a walk: what the
    // script dropped during the frame may still be drawn by the rest of the walk, so the
    // release lists are flushed only after the walk's last part.
    bool restartingFrame = false;

private:
    // drawNode calls open now: a tree is bounded by its depth, but masks can chain trees.
    std::int32_t drawNesting_ = 0;
};

}  // namespace nimbo
