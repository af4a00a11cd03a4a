#pragma once
// BitmapNode: one region of a bitmap data's texture, stretched to the node's size, tiled,
// cropped, or split as a scale-9 grid.
#include <vector>

#include "runtime/graphics/native/DisplayNode.h"
#include "runtime/graphics/native/TextureValues.h"

namespace nimbo {

// The arguments of one quad: source rectangle, placement, size and texture size.
struct DrawItem {
    float srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    float offX = 0, offY = 0, dstW = 0, dstH = 0;
    float texW = 0, texH = 0;
};

class BitmapNode : public DisplayNode {
public:
    enum FillMode : std::int32_t { kScale = 0, kRepeat = 1, kClip = 2 };
    // Tiling stops after this many tiles: a node far larger than its texture would
    // otherwise take the frame's whole time.
    static constexpr std::int64_t kMaxTiles = 1 << 20;

    BitmapNode();
    void setWidth(float v) override;
    void setHeight(float v) override;
    float getWidth() override;
    float getHeight() override;
    void measureContent(RectF& bounds) override;
    // In an armature: the untrimmed picture, (0, 0, textureWidth, textureHeight).
    bool armatureBox(RectF& out) override;
    void applyCommand(std::int32_t commandId, const CommandArgs& args) override;
    std::int32_t drawContent(Renderer& renderer, float dx, float dy) override;

    // The scale-9 pieces for the current size and values.
    void layoutScale9();

    BitmapDataHandle bitmapData;
    TextureValues values;
    RectF scale9Grid;
    bool scale9On = false;
    std::vector<DrawItem> items;
    bool needsLayout = true;
    std::int32_t fillMode = kScale;

private:
    void drawRegion(Renderer& r, BitmapData* data, float maxW, float maxH, float offX, float offY);
};

}  // namespace nimbo
