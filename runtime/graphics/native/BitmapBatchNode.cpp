/*
 * Holds a list of ready-made quads that all come from one bitmap data, filled in by command 171.
 * Each quad is stamped with that bitmap data's id at the moment it was read. The quads are drawn
 * one by one through the renderer, and each call's return value is the number of quads.
 */
#include "runtime/graphics/native/BitmapBatchNode.h"

#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/graphics/native/Renderer.h"

namespace nimbo {

// The size is the explicit one. When there are quads, the origin moves to the last quad's
// placement (offX, offY).
void BitmapBatchNode::measureContent(RectF& bounds) {
    bounds = RectF{0, 0, explicitWidth, explicitHeight};
    if (!quads.empty()) {
        bounds.x = quads.back().item.offX;
        bounds.y = quads.back().item.offY;
    }
}

void BitmapBatchNode::applyCommand(std::int32_t commandId, const CommandArgs& a) {
    if (commandId != 171) return;
    // The old quads and bitmap data are dropped first, so an id that resolves to nothing leaves
    // the node empty.
    quads.clear();
    markDirty(true);
    bitmapData.reset(NativeRenderer::bitmapData(a.i(0)));
    BitmapData* data = bitmapData.get();
    if (!data) return;
    std::int32_t n = a.i(1);
    // A negative count reserves nothing, and the loop below then runs zero times.
    quads.reserve(static_cast<size_t>(n > 0 ? n : 0));
    for (std::int32_t k = 0; k < n; ++k) {
        float f[10] = {};
        // Quad k reads 10 floats starting at argument 2 + k * 10, in DrawItem field order: source
        // rectangle, placement, size, then texture size.
        a.copyFloats(2 + static_cast<size_t>(k) * 10, 10, f);
        quads.push_back(Quad{data->id, DrawItem{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9]}});
    }
    markDirty(true);
    tookMemory(quads.size() * sizeof(Quad));
}

std::int32_t BitmapBatchNode::drawContent(Renderer& r, float, float) {
    BitmapData* data = bitmapData.get();
    // Nothing is drawn while the bitmap data has no source.
    if (!data || data->sourceId == -1) return 0;
    for (const Quad& q : quads) {
        const DrawItem& it = q.item;
        r.addQuad(false, it.srcX, it.srcY, it.srcW, it.srcH, it.offX, it.offY, it.dstW, it.dstH, it.texW, it.texH);
        // Each quad is two triangles, drawn under the id it was stamped with and source kind 0.
        r.drawTriangles(q.bitmapDataId, 0, 2);
    }
    return static_cast<std::int32_t>(quads.size());
}

}  // namespace nimbo
