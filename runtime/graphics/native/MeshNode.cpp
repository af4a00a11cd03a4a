/*
 * Draws a textured triangle mesh from position, texture-coordinate and index arrays that the
 * display-list commands fill in. A command that changes the arrays, the texture values or the
 * bitmap data sets needsRebuild. A width or height change sets it too. At draw time, rebuild turns
 * the texture values into one Item scaled to the node's size. drawItem checks the mesh against the
 * renderer's limits, reserves space, and writes transformed vertices and offset indices straight
 * into the renderer's buffers. Changes to the matrix and the arrays also mark a parent armature's
 * bounds dirty.
 */
#include "runtime/graphics/native/MeshNode.h"

#include <algorithm>
#include <cmath>

#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/graphics/native/RenderTarget.h"
#include "runtime/graphics/native/Renderer.h"

namespace nimbo {

// -1 means no explicit size, so getWidth and getHeight fall back to the bitmap region's size.
MeshNode::MeshNode() : DisplayNode(kMeshNode) { explicitWidth = explicitHeight = -1; }

void MeshNode::setWidth(float v) {
    DisplayNode::setWidth(v);
    needsRebuild = true;
}

void MeshNode::setHeight(float v) {
    DisplayNode::setHeight(v);
    needsRebuild = true;
}

// An explicit width wins. Otherwise it is the region width while a bitmap data is attached, and 0
// without one.
float MeshNode::getWidth() {
    if (explicitWidth != -1) return explicitWidth;
    return bitmapData.get() ? values.bitmapWidth : 0;
}

float MeshNode::getHeight() {
    if (explicitHeight != -1) return explicitHeight;
    return bitmapData.get() ? values.bitmapHeight : 0;
}

void MeshNode::setMatrix(float a, float b, float c, float d, float tx, float ty) {
    DisplayNode::setMatrix(a, b, c, d, tx, ty);
    markArmatureParent();
}

void MeshNode::markArmatureParent() {
    if (parent && parent->kind == kArmatureNode) static_cast<ArmatureNode*>(parent)->markBoundsDirty();
}

void MeshNode::measureContent(RectF& bounds) { bounds = RectF{0, 0, getWidth(), getHeight()}; }

// The loop steps over x,y pairs, and a trailing odd value is ignored. For example, positions {0,0,
// 10,5, -2,3} give the box {-2, 0, 12, 5}.
bool MeshNode::armatureBox(RectF& out) {
    if (!bitmapData.get() || positions.size() < 2) return false;
    float left = positions[0], top = positions[1], right = left, bottom = top;
    for (size_t k = 2; k + 1 < positions.size(); k += 2) {
        left = std::min(left, positions[k]), right = std::max(right, positions[k]);
        top = std::min(top, positions[k + 1]), bottom = std::max(bottom, positions[k + 1]);
    }
    out = RectF{left, top, right - left, bottom - top};
    return true;
}

void MeshNode::applyCommand(std::int32_t commandId, const CommandArgs& a) {
    std::vector<float>* array = nullptr;
    switch (commandId) {
    case 144: array = &positions; break;
    case 145: array = &uvs; break;
    case 146: array = &indices; break;
    case 167:
        values.read(a);
        needsRebuild = true;
        markDirty(true);
        return;
    case 169:
        bitmapData.reset(NativeRenderer::bitmapData(a.i(0)));
        needsRebuild = true;
        markDirty(true);
        return;
    default:
        return;
    }
    // Argument 0 is the float count, and a negative count becomes 0. The array is sized to that
    // many zeros, then trimmed to the count copyFloats returns.
    std::int32_t n = std::max(a.i(0), 0);
    array->assign(static_cast<size_t>(n), 0.0f);
    array->resize(a.copyFloats(1, static_cast<size_t>(n), array->data()));
    needsRebuild = true;
    markDirty(true);
    markArmatureParent();
    tookMemory(array->size() * sizeof(float));
}

void MeshNode::rebuild() {
    items.clear();
    needsRebuild = false;
    BitmapData* data = bitmapData.get();
    if (!data) return;
    const TextureValues& v = values;
    // The scale runs from texture size to displayed size, and a zero texture size gives 0. For
    // example, a width of 200 over a textureWidth of 100 gives sx = 2, so an offsetX of 3 becomes
    // offX 6 and dstW is twice bitmapWidth.
    float sx = v.textureWidth != 0 ? getWidth() / v.textureWidth : 0;
    float sy = v.textureHeight != 0 ? getHeight() / v.textureHeight : 0;
    items.push_back(Item{data->id, DrawItem{v.bitmapX, v.bitmapY, v.bitmapWidth, v.bitmapHeight, sx * v.offsetX,
                                            sy * v.offsetY, sx * v.bitmapWidth, sy * v.bitmapHeight, v.sourceWidth,
                                            v.sourceHeight}});
    markDirty(true);
}

bool MeshNode::drawItem(Renderer& r, const Item& entry) {
    const DrawItem& it = entry.item;
    // The negated comparisons also reject NaN sizes. They also keep the divisions below from going
    // by zero.
    if (!(it.srcW > 0) || !(it.srcH > 0) || !(it.texW > 0) || !(it.texH > 0)) return false;
    // A vertex needs both its position and its texture coordinate.
    size_t vertexTotal = std::min(positions.size(), uvs.size()) / 2;
    // Indices that do not complete a triangle are dropped; for example, 7 indices give 6.
    size_t indexTotal = indices.size() / 3 * 3;
    // Index values are written as 16 bits, so a mesh above kSegmentVertices could not be
    // addressed.
    if (vertexTotal > static_cast<size_t>(kSegmentVertices)) return false;
    for (size_t k = 0; k < indexTotal; ++k) {
        float i = indices[k];
        // Indices outside the mesh would make GL read past the uploaded vertices.
        if (!(i >= 0) || i >= static_cast<float>(vertexTotal)) return false;
    }
    auto floats = static_cast<std::int32_t>(vertexTotal * Renderer::kFloatsPerVertex);
    auto count = static_cast<std::int32_t>(indexTotal);
    // A mesh that does not fit even an empty frame is not drawn.
    if (!r.reserve(floats, count, kSegmentVertices)) return false;

    RenderTarget* t = r.currentRenderTarget;
    const Matrix2D& m = t->matrix;
    float colour = r.vertexColour(t->alpha);
    float ox = r.offsetX + it.offX, oy = r.offsetY + it.offY;
    // This is the item's offset mapped through the target matrix. Each vertex then adds only the
    // 2×2 part of its scaled position.
    float px = m.tx + m.a * ox + m.c * oy, py = m.ty + m.b * ox + m.d * oy;
    // This scales positions from source-region pixels to the destination size; dstW 200 over srcW
    // 100 doubles every x.
    float kx = it.dstW / it.srcW, ky = it.dstH / it.srcH;
    std::int32_t first = r.segmentVertexCount();
    float* out = r.vertices.get() + r.vertexCount;
    for (size_t k = 0; k < vertexTotal; ++k) {
        float x = positions[2 * k] * kx, y = positions[2 * k + 1] * ky;
        out[0] = px + m.a * x + m.c * y;
        out[1] = py + m.b * x + m.d * y;
        // This maps a coordinate within the region to the whole texture. For example, u = 0.5,
        // srcW 100, srcX 20 and texW 256 give 70/256.
        out[2] = (uvs[2 * k] * it.srcW + it.srcX) / it.texW;
        out[3] = (uvs[2 * k + 1] * it.srcH + it.srcY) / it.texH;
        out[4] = colour;
        out += Renderer::kFloatsPerVertex;
    }
    r.vertexCount += floats;
    std::uint16_t* idx = r.indices.get() + r.indexCount;
    for (size_t k = 0; k < indexTotal; ++k) {
        // Each index is shifted by the vertices already in the segment before this mesh, so it
        // addresses the vertices just appended.
        idx[k] = static_cast<std::uint16_t>(static_cast<std::int32_t>(indices[k]) + first);
    }
    r.indexCount += count;
    // count is a multiple of 3, so this is the triangle count.
    r.drawTriangles(entry.bitmapDataId, 0, count / 3);
    return true;
}

// dx and dy are not used; the position comes from the render target's matrix and the renderer's
// offset.
std::int32_t MeshNode::drawContent(Renderer& r, float, float) {
    if (!bitmapData.get()) return 0;
    if (needsRebuild) rebuild();
    std::int32_t drawn = 0;
    for (const Item& item : items) {
        if (drawItem(r, item)) ++drawn;
    }
    // The frame's index list now carries the mesh's own indices.
    if (drawn > 0) r.commands.setIndexMode(true);
    return drawn;
}

}  // namespace nimbo
