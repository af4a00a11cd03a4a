#pragma once
// MeshNode: a textured triangle mesh over a bitmap data's region. Positions are in the
// region's pixel space; texture coordinates run 0 to 1 within the region; indices are
// vertex numbers, three a triangle.
#include <vector>

#include "runtime/graphics/native/BitmapNode.h"

namespace nimbo {

class MeshNode : public DisplayNode {
public:
    struct Item {
        std::int32_t bitmapDataId = -1;
        DrawItem item;
    };
    // The most vertices one upload segment takes (16-bit indices).
    static constexpr std::int32_t kSegmentVertices = 65536;

    MeshNode();
    void setWidth(float v) override;
    void setHeight(float v) override;
    float getWidth() override;
    float getHeight() override;
    void setMatrix(float a, float b, float c, float d, float tx, float ty) override;
    void measureContent(RectF& bounds) override;
    // In an armature: the box of the vertex positions, wherever they lie.
    bool armatureBox(RectF& out) override;
    void applyCommand(std::int32_t commandId, const CommandArgs& args) override;
    std::int32_t drawContent(Renderer& renderer, float dx, float dy) override;

    std::vector<float> positions;
    std::vector<float> uvs;
    std::vector<float> indices;
    BitmapDataHandle bitmapData;
    TextureValues values;
    std::vector<Item> items;
    bool needsRebuild = true;

private:
    void rebuild();
    void markArmatureParent();
    bool drawItem(Renderer& r, const Item& item);
};

}  // namespace nimbo
