// Bitmap, bitmap batch and mesh nodes: the quads and triangles they append.
#include "tests/runtime/graphics/native-render/WalkFixture.h"

#include "runtime/graphics/native/BitmapBatchNode.h"
#include "runtime/graphics/native/BitmapNode.h"
#include "runtime/graphics/native/MeshNode.h"

using namespace nimbo;
using nrrender::Texts;

namespace {

class BitmapNodesTest : public nrrender::WalkTest {
protected:
    BitmapNode* bitmap(float textureW, float textureH, float width, float height, std::int32_t fill) {
        auto* b = add<BitmapNode>(root, 1);
        b->values = region(textureW, textureH);
        data = bitmapData();
        b->bitmapData.reset(data);
        b->fillMode = fill;
        b->setWidth(width);
        b->setHeight(height);
        return b;
    }
    MeshNode* mesh(size_t vertices, std::vector<float> indices) {
        auto* m = add<MeshNode>(root, 12);
        m->values = region(10, 10);
        if (!data) data = bitmapData();
        m->bitmapData.reset(data);
        m->positions.assign(vertices * 2, 1.0f);
        m->uvs.assign(vertices * 2, 0.5f);
        m->indices = std::move(indices);
        return m;
    }
    std::string draw(int triangles) { return "1 " + std::to_string(data->id) + " " + std::to_string(triangles) + " 0"; }
    // Quad k's top-left corner and size.
    std::vector<float> quad(int k) {
        std::vector<float> a = vertex(4 * k), c = vertex(4 * k + 2);
        return {a[0], a[1], c[0] - a[0], c[1] - a[1]};
    }

    BitmapData* data = nullptr;
};

TEST_F(BitmapNodesTest, RepeatFillTilesAndCutsTheLastRowAndColumn) {
    bitmap(30, 20, 100, 50, BitmapNode::kRepeat);
    EXPECT_EQ(frame(), Texts{draw(24)});
    ASSERT_EQ(vertexTotal(), 48);
    EXPECT_EQ(quad(0), (std::vector<float>{0, 0, 30, 20}));
    EXPECT_EQ(quad(2), (std::vector<float>{0, 40, 30, 10}));
    EXPECT_EQ(quad(11), (std::vector<float>{90, 40, 10, 10}));
    EXPECT_FLOAT_EQ(vertex(46)[2], 10.0f / 256);
}

TEST_F(BitmapNodesTest, DegenerateFillsDrawNothingAndEnd) {
    struct Case {
        float textureW, textureH, width, height;
        std::int32_t fill;
    };
    for (Case c : {Case{0, 20, 100, 50, BitmapNode::kRepeat}, Case{30, 0, 100, 50, BitmapNode::kRepeat},
                   Case{30, 20, 0, 50, BitmapNode::kRepeat}, Case{1, 1, 1e9f, 1e9f, BitmapNode::kRepeat},
                   Case{0, 0, 10, 10, BitmapNode::kScale}}) {
        SCOPED_TRACE(c.textureW);
        BitmapNode* b = bitmap(c.textureW, c.textureH, c.width, c.height, c.fill);
        EXPECT_EQ(frame(), Texts{});
        EXPECT_EQ(vertexTotal(), 0);
        root->removeChild(b);
    }
}

TEST_F(BitmapNodesTest, ScaleAndClipFills) {
    BitmapNode* b = bitmap(40, 20, 80, 10, BitmapNode::kScale);
    frame();
    EXPECT_EQ(quad(0), (std::vector<float>{0, 0, 80, 10}));
    b->fillMode = BitmapNode::kClip;
    b->setWidth(25);
    frame();
    // Only the top-left part shows, with its texture coordinates cut to match.
    EXPECT_EQ(quad(0), (std::vector<float>{0, 0, 25, 10}));
    EXPECT_FLOAT_EQ(vertex(2)[2], 25.0f / 256);
}

TEST_F(BitmapNodesTest, ScaleNineGrid) {
    BitmapNode* b = bitmap(40, 40, 40, 40, BitmapNode::kScale);
    b->scale9Grid = RectF{10, 10, 0, 0};
    b->scale9On = true;
    EXPECT_EQ(frame(), Texts{draw(18)});
    ASSERT_EQ(b->items.size(), 9u);
    auto item = [&](int k) {
        const DrawItem& i = b->items[k];
        return std::vector<float>{i.srcX, i.srcY, i.srcW, i.srcH, i.offX, i.offY, i.dstW, i.dstH};
    };
    // A one-pixel centre at 10, 10; right and bottom pieces 29 wide and high.
    EXPECT_EQ(item(4), (std::vector<float>{10, 10, 1, 1, 10, 10, 1, 1}));
    EXPECT_EQ(item(8), (std::vector<float>{11, 11, 29, 29, 11, 11, 29, 29}));
    b->setWidth(100);
    frame();
    EXPECT_EQ(item(5), (std::vector<float>{11, 10, 29, 1, 71, 10, 29, 1}));
    EXPECT_EQ(item(4), (std::vector<float>{10, 10, 1, 1, 10, 10, 61, 1}));

    // A grid that does not fit the node's size gives one stretched piece.
    b->scale9Grid = RectF{15, 15, 5, 5};
    b->setWidth(20);
    b->setHeight(20);
    EXPECT_EQ(frame(), Texts{draw(2)});
    ASSERT_EQ(b->items.size(), 1u);
    EXPECT_EQ(item(0), (std::vector<float>{0, 0, 40, 40, 0, 0, 20, 20}));
}

TEST_F(BitmapNodesTest, RenderBufferPicturesAreMirroredUpright) {
    BitmapNode* b = bitmap(8, 4, 8, 4, BitmapNode::kScale);
    data->sourceKind = BitmapData::kRenderBuffer;
    b->setX(10);
    frame();
    EXPECT_EQ(vertex(0), (std::vector<float>{10, 4, 0, 0}));
    EXPECT_EQ(vertex(2), (std::vector<float>{18, 0, 8.0f / 256, 4.0f / 256}));
}

TEST_F(BitmapNodesTest, NodesWithoutBitmapDataDrawNothing) {
    BitmapNode* b = bitmap(8, 4, 8, 4, BitmapNode::kScale);
    b->bitmapData.reset(nullptr);
    auto* batch = add<BitmapBatchNode>(root, 11);
    batch->quads.push_back({1, DrawItem{0, 0, 1, 1, 0, 0, 1, 1, 1, 1}});
    mesh(3, {0, 1, 2})->bitmapData.reset(nullptr);
    EXPECT_EQ(frame(), Texts{});
    // A destroyed bitmap data empties the handle.
    b->bitmapData.reset(data);
    NativeRenderer::destroyBitmapData(data);
    EXPECT_EQ(frame(), Texts{});
}

TEST_F(BitmapNodesTest, BatchQuadsCarryTheirStampedIds) {
    auto* batch = add<BitmapBatchNode>(root, 11);
    data = bitmapData();
    batch->bitmapData.reset(data);
    batch->quads.push_back({data->id, DrawItem{0, 0, 4, 4, 0, 0, 4, 4, 16, 16}});
    batch->quads.push_back({data->id, DrawItem{4, 0, 4, 4, 10, 0, 4, 4, 16, 16}});
    batch->quads.push_back({99, DrawItem{0, 0, 4, 4, 20, 0, 4, 4, 16, 16}});
    EXPECT_EQ(frame(), (Texts{draw(4), "1 99 2 0"}));
    EXPECT_EQ(quad(1), (std::vector<float>{10, 0, 4, 4}));
}

TEST_F(BitmapNodesTest, MeshesAddTheirVerticesAndOwnIndices) {
    MeshNode* m = mesh(3, {});
    m->positions = {0, 0, 10, 0, 10, 10};
    m->uvs = {0, 0, 1, 0, 1, 1};
    m->setX(5);
    // An empty index list still adds the vertices and a draw of no triangles.
    EXPECT_EQ(frame(), Texts{draw(0)});
    EXPECT_EQ(vertexTotal(), 3);
    EXPECT_EQ(vertex(1), (std::vector<float>{15, 0, 10.0f / 256, 0}));
    EXPECT_EQ(r->commands.words()[r->commands.indexModeWord], 1);

    m->indices = {0, 1, 2};
    m->markDirty(true);
    mesh(3, {2, 1, 0});
    EXPECT_EQ(frame(), Texts{draw(2)});
    // The second mesh's indices follow its vertices in the segment.
    EXPECT_EQ(std::vector<int>(r->indices.get() + 1, r->indices.get() + 7), (std::vector<int>{0, 1, 2, 5, 4, 3}));
}

TEST_F(BitmapNodesTest, MeshesThatCannotFitAreSkippedAndLargeOnesStartNewFrames) {
    // Beyond what one upload segment indexes, and indices outside the mesh: not drawn.
    MeshNode* huge = mesh(70000, {0, 1, 2});
    MeshNode* bad = mesh(3, {0, 1, 3});
    EXPECT_EQ(frame(), Texts{});
    EXPECT_EQ(r->framesEnded, 1);
    root->removeChild(huge);
    root->removeChild(bad);
    // Three meshes of 30,000 vertices: the third does not fit the frame, which is ended
    // and a new one begun.
    for (int k = 0; k < 3; ++k) mesh(30000, {0, 1, 2})->setX(7);
    // The new frame binds the target again before the third mesh's draw.
    EXPECT_EQ(frame(), (Texts{"4 0 200 200", "9", "7", draw(1)}));
    EXPECT_EQ(r->framesEnded, 3);
    EXPECT_EQ(vertexTotal(), 30000);
    // The node's offset holds across the new frame.
    EXPECT_EQ(vertex(0)[0], 8);
}

// An armature's bounds hold what its parts show: a bitmap's untrimmed picture and a mesh's
// vertices wherever they lie, beyond the mesh's region too, so that a filter or cache of the
// armature takes all of it.
TEST_F(BitmapNodesTest, AnArmatureMeasuresItsBitmapsAndMeshesByWhatTheyShow) {
    auto* armature = static_cast<ArmatureNode*>(add<ContainerNode>(root, 14));
    ASSERT_EQ(armature->kind, kArmatureNode);
    BitmapNode* b = bitmap(30, 20, 30, 20, BitmapNode::kScale);
    b->setX(50);
    armature->addChildAt(b, 0);
    RectF r = armature->measure(false);
    EXPECT_EQ((std::vector<float>{r.x, r.y, r.width, r.height}), (std::vector<float>{50, 0, 30, 20}));
    // A part added later counts too.
    MeshNode* m = mesh(3, {0, 1, 2});
    m->positions = {-20, -20, 20, -20, 0, 20};
    armature->addChildAt(m, 0);
    r = armature->measure(false);
    EXPECT_EQ((std::vector<float>{r.x, r.y, r.width, r.height}), (std::vector<float>{-20, -20, 100, 40}));
}

TEST_F(BitmapNodesTest, ManyQuadsStartNewUploadSegments) {
    r->quadsPerSegment = 4;
    bitmap(1, 1, 3, 2, BitmapNode::kRepeat);
    Texts t = frame();
    Texts all = nrrender::commandTexts(*r, true);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& s) { return s.rfind("14 ", 0) == 0; }), 2);
    EXPECT_EQ(t, (Texts{draw(8), draw(4)}));
    // The second segment's quads are numbered from its own start.
    EXPECT_EQ(r->indices[1 + 4 * 6], 0);
}

}  // namespace
