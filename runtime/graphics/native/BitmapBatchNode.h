#pragma once
// BitmapBatchNode: a list of ready-made quads of one bitmap data (command 171), each
// stamped with the bitmap data's id at the time it was added.
#include <vector>

#include "runtime/graphics/native/BitmapNode.h"

namespace nimbo {

class BitmapBatchNode : public DisplayNode {
public:
    struct Quad {
        std::int32_t bitmapDataId = -1;
        DrawItem item;
    };

    BitmapBatchNode() : DisplayNode(kBitmapBatchNode) {}
    void measureContent(RectF& bounds) override;
    void applyCommand(std::int32_t commandId, const CommandArgs& args) override;
    std::int32_t drawContent(Renderer& renderer, float dx, float dy) override;

    BitmapDataHandle bitmapData;
    std::vector<Quad> quads;
};

}  // namespace nimbo
