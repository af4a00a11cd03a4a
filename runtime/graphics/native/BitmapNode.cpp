/*
 * Draws one region of a bitmap data's texture, described by TextureValues from command 167, in one
 * of four ways. Scale-9 wins whenever its grid is on; otherwise the fill mode decides between
 * clip, repeat and stretch. Width and height fall back to the texture size until they are set.
 * Commands and size changes set needsLayout, and drawContent rebuilds the cached scale-9 pieces in
 * items only when that flag is set.
 */
#include "runtime/graphics/native/BitmapNode.h"

#include <algorithm>
#include <cmath>

#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/graphics/native/Renderer.h"

namespace nimbo {

// A value of -1 marks a size as unset, so getWidth and getHeight fall back to the texture size.
BitmapNode::BitmapNode() : DisplayNode(kBitmapNode) { explicitWidth = explicitHeight = -1; }

void BitmapNode::setWidth(float v) {
    DisplayNode::setWidth(v);
    needsLayout = true;
}

void BitmapNode::setHeight(float v) {
    DisplayNode::setHeight(v);
    needsLayout = true;
}

float BitmapNode::getWidth() {
    if (explicitWidth != -1) return explicitWidth;
    return bitmapData.get() ? values.textureWidth : 0;
}

float BitmapNode::getHeight() {
    if (explicitHeight != -1) return explicitHeight;
    return bitmapData.get() ? values.textureHeight : 0;
}

void BitmapNode::measureContent(RectF& bounds) { bounds = RectF{0, 0, getWidth(), getHeight()}; }

bool BitmapNode::armatureBox(RectF& out) {
    if (!bitmapData.get()) return false;
    out = RectF{0, 0, values.textureWidth, values.textureHeight};
    return true;
}

void BitmapNode::applyCommand(std::int32_t commandId, const CommandArgs& a) {
    switch (commandId) {
    case 124:
        scale9Grid = RectF{a.f(0), a.f(1), a.f(2), a.f(3)};
        // A negative grid width or height turns scale-9 off; a zero one is kept and treated as one
        // pixel in layoutScale9.
        scale9On = !(scale9Grid.width < 0 || scale9Grid.height < 0);
        break;
    case 150:
        fillMode = a.i(0);
        break;
    case 167:
        values.read(a);
        break;
    case 168:
        bitmapData.reset(NativeRenderer::bitmapData(a.i(0)));
        break;
    default:
        // Commands this node does not handle leave the layout and dirty state untouched.
        return;
    }
    needsLayout = true;
    markDirty(true);
}

void BitmapNode::layoutScale9() {
    needsLayout = false;
    items.clear();
    const TextureValues& v = values;
    float W = getWidth(), H = getHeight();
    // The size the trimmed picture has to fill. Example: W 200, textureWidth 100, bitmapWidth 80
    // gives adjW 180.
    float adjW = W - (v.textureWidth - v.bitmapWidth), adjH = H - (v.textureHeight - v.bitmapHeight);
    float gx = scale9Grid.x - v.offsetX, gy = scale9Grid.y - v.offsetY;
    float left = gx, centerW = scale9Grid.width;
    // A zero-width centre becomes one pixel. A grid at or past the right edge moves left by one so
    // that the centre stays inside: with bitmapWidth 50 and gx 50, left becomes 49 and right
    // becomes 0.
    if (centerW == 0) {
        centerW = 1;
        if (gx >= v.bitmapWidth) left = gx - 1;
    }
    float top = gy, centerH = scale9Grid.height;
    if (centerH == 0) {
        centerH = 1;
        if (gy >= v.bitmapHeight) top = gy - 1;
    }
    float right = v.bitmapWidth - left - centerW, bottom = v.bitmapHeight - top - centerH;
    // When the fixed edges cannot fit, the whole region is stretched as a single quad instead.
    if (top + bottom > adjH || left + right > adjW) {
        items.push_back(DrawItem{v.bitmapX, v.bitmapY, v.bitmapWidth, v.bitmapHeight, v.offsetX, v.offsetY, adjW, adjH,
                                 v.sourceWidth, v.sourceHeight});
        return;
    }
    const float srcX[3] = {v.bitmapX, v.bitmapX + left, v.bitmapX + left + centerW};
    const float srcW[3] = {left, centerW, right};
    const float srcY[3] = {v.bitmapY, v.bitmapY + top, v.bitmapY + top + centerH};
    const float srcH[3] = {top, centerH, bottom};
    // The edges keep their widths and the centre stretches. Example: adjW 180, gx 10, right 20
    // gives dstW {10, 150, 20} at offX, offX + 10 and offX + 160.
    const float dstX[3] = {v.offsetX, v.offsetX + gx, v.offsetX + adjW - right};
    const float dstW[3] = {gx, adjW - gx - right, right};
    const float dstY[3] = {v.offsetY, v.offsetY + gy, v.offsetY + adjH - bottom};
    const float dstH[3] = {gy, adjH - gy - bottom, bottom};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Pieces with a zero (or NaN) source size are skipped, so a grid at an edge yields
            // fewer than nine quads.
            if (!(srcW[col] > 0) || !(srcH[row] > 0)) continue;
            items.push_back(DrawItem{srcX[col], srcY[row], srcW[col], srcH[row], dstX[col], dstY[row], dstW[col],
                                     dstH[row], v.sourceWidth, v.sourceHeight});
        }
    }
}

// Draws the region at natural scale, cropped so that offset plus size stays within maxW x maxH.
// Example: offsetX 10, bitmapWidth 80, maxW 50 gives srcW 40.
void BitmapNode::drawRegion(Renderer& r, BitmapData* data, float maxW, float maxH, float offX, float offY) {
    const TextureValues& v = values;
    float srcW = v.bitmapWidth, srcH = v.bitmapHeight;
    if (v.offsetX + srcW > maxW) srcW = maxW - v.offsetX;
    if (v.offsetY + srcH > maxH) srcH = maxH - v.offsetY;
    if (!(srcW > 0) || !(srcH > 0)) return;
    r.drawTexQuad(data->id, data->sourceKind, v.rotated > 0, v.bitmapX, v.bitmapY, srcW, srcH, v.offsetX + offX,
                  v.offsetY + offY, srcW, srcH, v.sourceWidth, v.sourceHeight);
}

std::int32_t BitmapNode::drawContent(Renderer& r, float, float) {
    BitmapData* data = bitmapData.get();
    if (!data) return 0;
    const TextureValues& v = values;
    float W = getWidth(), H = getHeight();
    if (scale9On) {
        if (needsLayout) layoutScale9();
        for (const DrawItem& it : items) {
            r.addQuad(false, it.srcX, it.srcY, it.srcW, it.srcH, it.offX, it.offY, it.dstW, it.dstH, it.texW, it.texH);
            r.drawTriangles(data->id, data->sourceKind, 2);
        }
        // Returns 1 however many pieces were drawn.
        return 1;
    }
    if (fillMode == kClip) {
        // Crops to whichever is smaller, the node or the texture.
        drawRegion(r, data, std::min(W, v.textureWidth), std::min(H, v.textureHeight), 0, 0);
        return 1;
    }
    if (fillMode == kRepeat) {
        // A texture without width or height would never advance the tiling.
        if (!(W > 0) || !(H > 0) || !(v.textureWidth > 0) || !(v.textureHeight > 0)) return 0;
        // Example: W 250, textureWidth 100 gives 3 columns, and the last one is cropped to 50.
        double columns = std::ceil(static_cast<double>(W) / v.textureWidth);
        double rows = std::ceil(static_cast<double>(H) / v.textureHeight);
        // The product is taken in double so it cannot overflow; a node that would need too many
        // tiles draws nothing.
        if (columns * rows > static_cast<double>(kMaxTiles)) return 0;
        // Tile positions are counted, not summed: a float sum can stop growing.
        for (std::int64_t i = 0; i < static_cast<std::int64_t>(columns); ++i) {
            float x = static_cast<float>(i) * v.textureWidth;
            for (std::int64_t j = 0; j < static_cast<std::int64_t>(rows); ++j) {
                float y = static_cast<float>(j) * v.textureHeight;
                drawRegion(r, data, std::min(v.textureWidth, W - x), std::min(v.textureHeight, H - y), x, y);
            }
        }
        return 1;
    }
    if (!(v.textureWidth > 0) || !(v.textureHeight > 0)) return 0;
    // Stretch: offsets and sizes scale by node size over texture size. Example: W 200,
    // textureWidth 100 gives sx 2.
    float sx = W / v.textureWidth, sy = H / v.textureHeight;
    r.drawTexQuad(data->id, data->sourceKind, v.rotated > 0, v.bitmapX, v.bitmapY, v.bitmapWidth, v.bitmapHeight,
                  sx * v.offsetX, sy * v.offsetY, sx * v.bitmapWidth, sy * v.bitmapHeight, v.sourceWidth,
                  v.sourceHeight);
    return 1;
}

}  // namespace nimbo
