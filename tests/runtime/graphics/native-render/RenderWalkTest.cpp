// The render walk's command stream: inheritance of alpha and tint, clipping by scissor or
// stencil, blend modes, masks, cached subtrees and the filter passes.
#include "tests/runtime/graphics/native-render/WalkFixture.h"

#include <functional>

#include "runtime/graphics/native/BitmapNode.h"
#include "support/LogCapture.h"

using namespace nimbo;
using nrrender::Texts;

namespace {

class RenderWalkTest : public nrrender::WalkTest {
protected:
    // An 8 × 4 bitmap under the parent.
    BitmapNode* bitmap(ContainerNode* parent, float x = 0, float y = 0) {
        auto* b = add<BitmapNode>(parent, 1);
        b->values = region(8, 4);
        b->bitmapData.reset(data_ ? data_ : (data_ = bitmapData()));
        b->setX(x);
        b->setY(y);
        return b;
    }
    std::string draw(int triangles = 2) { return "1 " + std::to_string(data_->id) + " " + std::to_string(triangles) + " 0"; }
    // The id of the render buffer that the command at `index` names.
    static std::string bufferOf(const Texts& t, size_t index) {
        if (index >= t.size()) return "?";
        std::string s = t[index];
        size_t a = s.find(' ') + 1;
        return s.substr(a, s.find(' ', a) - a);
    }

    BitmapData* data_ = nullptr;
};

TEST_F(RenderWalkTest, NestedAlphaAndTintReachTheVertexColour) {
    ContainerNode* c = add<ContainerNode>(root, 0);
    c->setAlpha(0.5f);
    c->setX(5);
    c->setTint(0xFF0000);  // red
    BitmapNode* b = bitmap(c, 10, 20);
    b->setAlpha(0.5f);
    EXPECT_EQ(frame(), Texts{draw()});
    ASSERT_EQ(vertexTotal(), 4);
    EXPECT_EQ(vertex(0), (std::vector<float>{15, 20, 0, 0}));
    EXPECT_EQ(vertex(2), (std::vector<float>{23, 24, 8.0f / 256, 4.0f / 256}));
    // alpha8 = 64; red 255 premultiplied to 64, green and blue 0.
    EXPECT_EQ(nrrender::colourBits(r->vertices[1 + 4]), 0x40000040u);
    // The tint is not inherited by a sibling.
    c->setTint(0xFFFFFF);
    frame();
    EXPECT_EQ(nrrender::colourBits(r->vertices[1 + 4]), 0x40404040u);
}

TEST_F(RenderWalkTest, HiddenTransparentAndMaskChildrenAreSkipped) {
    bitmap(root)->setVisible(false);
    bitmap(root)->setAlpha(0);
    BitmapNode* masked = bitmap(root);
    BitmapNode* mask = bitmap(root);
    masked->setMask(mask);
    mask->setScaleX(0);
    // The masked node's mask has no area, and the mask itself is never drawn as a child.
    EXPECT_EQ(frame(), Texts{});
    EXPECT_EQ(r->buffersMade, 0);
}

TEST_F(RenderWalkTest, RotatedChildrenGoThroughTheMatrix) {
    BitmapNode* b = bitmap(root, 50, 60);
    b->setRotation(90);
    b->setAnchorOffsetX(2);
    frame();
    // (0, 0) of the picture sits at the anchor's negative, turned by a quarter.
    std::vector<float> v0 = vertex(0), v1 = vertex(1);
    EXPECT_NEAR(v0[0], 50, 1e-4);
    EXPECT_NEAR(v0[1], 58, 1e-4);
    EXPECT_NEAR(v1[0], 50, 1e-4);
    EXPECT_NEAR(v1[1], 66, 1e-4);
}

TEST_F(RenderWalkTest, BlendModesAreEmittedOnChange) {
    bitmap(root)->setBlendMode(1);
    bitmap(root)->setBlendMode(1);
    bitmap(root);
    // Quads of one bitmap data in a row share one draw.
    EXPECT_EQ(frame(), (Texts{"2 1", draw(4), "2 0", draw()}));
}

TEST_F(RenderWalkTest, ClipsInAPlainParentUseTheScissor) {
    ContainerNode* c = add<ContainerNode>(root, 0);
    c->setX(10);
    c->setY(10);
    c->setMaskRect(RectF{5, 5, 20, 20});
    c->setScrollRect(RectF{0, 0, 0, 0});
    bitmap(c);
    EXPECT_EQ(frame(), (Texts{"6 15 -35 20 20", draw(), "7"}));

    // The scroll rectangle wins over the mask rectangle and scrolls the content; the
    // window stays at the node's origin.
    c->setScrollRect(RectF{4, 0, 50, 40});
    EXPECT_EQ(frame(), (Texts{"6 10 -50 50 40", draw(), "7"}));
    EXPECT_EQ(vertex(0)[0], 6);

    // A scroll rectangle without height and an empty mask rectangle hide the node.
    c->setScrollRect(RectF{0, 0, 10, 0});
    c->setMaskRect(RectF{});
    EXPECT_EQ(frame(), Texts{});
}

TEST_F(RenderWalkTest, ClipsInARotatedOrClippedParentUseTheStencil) {
    ContainerNode* p = add<ContainerNode>(root, 0);
    p->setRotation(90);
    ContainerNode* c = add<ContainerNode>(p, 0);
    c->setMaskRect(RectF{5, 5, 20, 20});
    bitmap(c);
    EXPECT_EQ(frame(), (Texts{"8", "12 0 0 1", "10 0", draw(), "9"}));

    // Nested inside a scissor clip: the inner clip pushes and pops a stencil level.
    p->setRotation(0);
    p->setMaskRect(RectF{0, 0, 100, 100});
    EXPECT_EQ(frame(), (Texts{"6 0 -100 100 100", "8", "12 0 0 1", "10 0", draw(), "9", "7"}));
    EXPECT_FALSE(r->rootRenderTarget->clipActive);
    EXPECT_EQ(r->rootRenderTarget->stencilDepth, 0);
}

TEST_F(RenderWalkTest, NestedStencilLevelsPushAndPopTheirRectangles) {
    ContainerNode* p = add<ContainerNode>(root, 0);
    p->setRotation(90);
    ContainerNode* outer = add<ContainerNode>(p, 0);
    outer->setMaskRect(RectF{0, 0, 50, 50});
    ContainerNode* inner = add<ContainerNode>(outer, 0);
    inner->setMaskRect(RectF{5, 5, 10, 10});
    bitmap(inner);
    EXPECT_EQ(frame(), (Texts{"8", "12 0 0 1", "10 0", "10 1", draw(), "11 1", "9"}));
}

TEST_F(RenderWalkTest, CachedSubtreesRedrawOnlyWhenDirty) {
    ContainerNode* c = add<ContainerNode>(root, 0);
    BitmapNode* b = bitmap(c, 1, 1);
    c->setCacheAsBitmap(true);
    Texts first = frame();
    std::string buf = bufferOf(first, 2);
    EXPECT_EQ(first, (Texts{"9", "7", "5 " + buf + " 9 5", "4 " + buf + " 9 5", "0 1 1", draw(), "4 0 200 200", "9",
                            "7", "15 " + buf + " 2"}));
    EXPECT_EQ(frame(), Texts{"15 " + buf + " 2"});
    c->setX(30);  // moving marks only the parents
    EXPECT_EQ(frame(), Texts{"15 " + buf + " 2"});
    EXPECT_EQ(vertex(0)[0], 30);
    b->setScaleX(2);  // a change inside marks the cache dirty
    Texts again = frame();
    EXPECT_EQ(again.front(), "4 " + buf + " 9 5");
    EXPECT_EQ(again[1], "5 " + buf + " 17 5");
    EXPECT_EQ(r->buffersMade, 1);
}

// A cached panel holding a group of two bitmaps: every change that alters what the panel
// shows draws its cache again, the second change to a node as the first.
TEST_F(RenderWalkTest, EveryChangeInsideACachedSubtreeRedrawsItsCache) {
    struct Change {
        const char* name;
        std::function<void(ContainerNode* group, BitmapNode* first, BitmapNode* second)> apply;
    };
    const std::vector<Change> changes = {
        {"moving a node in the group", [](ContainerNode*, BitmapNode* a, BitmapNode*) { a->setX(3); }},
        {"moving it again", [](ContainerNode*, BitmapNode* a, BitmapNode*) { a->setX(5); }},
        {"fading it", [](ContainerNode*, BitmapNode* a, BitmapNode*) { a->setAlpha(0.5f); }},
        {"tinting it", [](ContainerNode*, BitmapNode* a, BitmapNode*) { a->setTint(0xFF0000); }},
        {"swapping the two", [](ContainerNode* g, BitmapNode*, BitmapNode*) { g->swapChildren(0, 1); }},
        {"sorting them by zIndex",
         [](ContainerNode* g, BitmapNode* a, BitmapNode*) {
             a->zIndex = -1;
             g->sortChildren();
         }},
        {"removing one", [](ContainerNode* g, BitmapNode*, BitmapNode* b) { g->removeChild(b); }},
        {"adding it back", [](ContainerNode* g, BitmapNode*, BitmapNode* b) { g->addChildAt(b, 0); }},
        {"destroying one",
         [](ContainerNode*, BitmapNode*, BitmapNode* b) { NativeRenderer::destroyNode(b); }},
    };
    ContainerNode* panel = add<ContainerNode>(root, 0);
    ContainerNode* group = add<ContainerNode>(panel, 0);
    BitmapNode* first = bitmap(group);
    BitmapNode* second = bitmap(group, 10);
    panel->setCacheAsBitmap(true);
    std::string buf = bufferOf(frame(), 2);
    for (const Change& change : changes) {
        change.apply(group, first, second);
        Texts t = frame();
        EXPECT_EQ(t.front().substr(0, 2 + buf.size()), "4 " + buf) << change.name;
        // Nothing changed: the cached picture is drawn as it is.
        EXPECT_EQ(frame(), Texts{"15 " + buf + " 2"}) << change.name;
    }
}

// A cache target belongs to the renderer that made it: a second nrInit's renderer draws the
// cached subtree again into a target of its own (the old one's buffer went with its renderer).
TEST_F(RenderWalkTest, ASecondInitDrawsCachedSubtreesIntoTargetsOfItsOwn) {
    ContainerNode* panel = add<ContainerNode>(root, 0);
    bitmap(panel);
    panel->setCacheAsBitmap(true);
    frame();
    NativeRenderer::init();
    r = static_cast<nrrender::WalkRenderer*>(NativeRenderer::renderer());
    r->initGL();
    r->resize(200, 200);
    Texts t = frame();
    EXPECT_EQ(r->buffersMade, 1);
    EXPECT_EQ(t.back(), "15 " + bufferOf(t, 2) + " 2");
}

TEST_F(RenderWalkTest, BlendModeOfAContainerDrawsOffscreen) {
    ContainerNode* c = add<ContainerNode>(root, 0);
    c->setBlendMode(2);
    bitmap(c);
    Texts t = frame();
    std::string buf = bufferOf(t, 2);
    EXPECT_EQ(t, (Texts{"9", "7", "5 " + buf + " 8 4", "4 " + buf + " 8 4", "0 1 1", draw(), "4 0 200 200", "9", "7",
                        "2 2", "15 " + buf + " 2"}));
}

TEST_F(RenderWalkTest, MaskedNodesMultiplyByTheMaskPicture) {
    BitmapNode* b = bitmap(root);
    BitmapNode* m = bitmap(root);
    b->setMask(m);
    Texts t = frame();
    EXPECT_EQ(r->buffersMade, 2);
    EXPECT_NE(std::find(t.begin(), t.end(), "2 3"), t.end());
    EXPECT_EQ(std::count(t.begin(), t.end(), draw()), 2);
    EXPECT_EQ(t.back(), "15 " + bufferOf(t, 2) + " 2");
}

TEST_F(RenderWalkTest, MaskCyclesAreRefusedAndNeverDrawn) {
    testsupport::LogCapture log;
    ContainerNode* group = add<ContainerNode>(root, 0);
    BitmapNode* b = bitmap(group);
    // Itself, its parent and the stage: each would draw the node inside its own mask.
    for (DisplayNode* cycle : {static_cast<DisplayNode*>(b), static_cast<DisplayNode*>(group),
                               static_cast<DisplayNode*>(root)}) {
        b->setMaskId(cycle->id);
        EXPECT_EQ(b->mask, nullptr) << cycle->id;
        EXPECT_EQ(cycle->maskOwner, nullptr) << cycle->id;
    }
    EXPECT_TRUE(log.contains("WARNING", "setMask: node " + std::to_string(b->id) +
                                            " cannot be masked by itself or an ancestor (" +
                                            std::to_string(root->id) + ")"))
        << log.dump();
    // A refused command keeps the mask the node had.
    BitmapNode* m = bitmap(root);
    b->setMaskId(m->id);
    b->setMaskId(group->id);
    EXPECT_EQ(b->mask, m);

    // A mask linked before the tree changed, so that it is now an ancestor: the frame ends
    // and draws the node without it.
    b->setMask(root);
    Texts t = frame();
    EXPECT_EQ(r->framesEnded, 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), draw()), 1);
}

struct FilterCase {
    const char* name;
    std::vector<int> types;  // 0: a filter destroyed while listed
    bool container;
    int buffers;
    int filteredPasses;
    bool direct;
};

class FilterPathTest : public RenderWalkTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterPathTest, ChoosesTheDirectOrOffscreenPath) {
    const FilterCase& fc = GetParam();
    ContainerNode* parent = root;
    DisplayNode* target;
    if (fc.container) {
        parent = add<ContainerNode>(root, 0);
        target = parent;
        bitmap(parent);
    } else {
        target = bitmap(root);
    }
    std::vector<FilterRef> list;
    std::vector<FilterData*> made;
    for (int type : fc.types) {
        FilterData* f = filter(type == 0 ? 2 : type);
        made.push_back(f);
        list.emplace_back(f);
        if (type == 0) NativeRenderer::destroyFilter(f);
    }
    target->setFilters(list);
    Texts t = frame();
    EXPECT_EQ(r->buffersMade, fc.buffers);
    int passes = 0, direct = 0;
    for (const std::string& s : t) {
        passes += s.rfind("20 ", 0) == 0;
        direct += s.rfind("19 ", 0) == 0;
    }
    EXPECT_EQ(passes, fc.filteredPasses);
    EXPECT_EQ(direct > 0, fc.direct);
    if (fc.filteredPasses > 0) {
        // The last pass carries the last live filter and ends the frame.
        EXPECT_EQ(t.back().substr(t.back().rfind(' ') + 1), std::to_string(made.back()->id));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Walk, FilterPathTest,
    ::testing::Values(FilterCase{"oneBlurPass", {2}, false, 1, 1, false},
                      FilterCase{"twoDirectionsOneIntermediate", {2, 2}, false, 2, 2, false},
                      FilterCase{"destroyedFilterSkipped", {0}, false, 0, 0, false},
                      FilterCase{"destroyedBetweenTwo", {2, 0, 2}, false, 2, 2, false},
                      FilterCase{"colourMatrixDirect", {1}, false, 0, 0, true},
                      FilterCase{"customWithoutPaddingDirect", {4}, false, 0, 0, true},
                      FilterCase{"containerColourMatrixOffscreen", {1}, true, 1, 1, false}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST_F(RenderWalkTest, OneBlurPassComposesTheOffscreenPicture) {
    BitmapNode* b = bitmap(root, 10, 20);
    FilterData* f = filter(2);
    b->setFilters({FilterRef(f)});
    Texts t = frame();
    std::string buf = bufferOf(t, 2);
    EXPECT_EQ(t, (Texts{"9", "7", "5 " + buf + " 8 4", "4 " + buf + " 8 4", "0 1 1", draw(), "4 0 200 200", "9", "7",
                        "20 " + buf + " 2 " + std::to_string(f->id)}));
    // The picture lands upright at the node's place: flipped rows, top at y = 20.
    EXPECT_EQ(vertex(4), (std::vector<float>{10, 24, 0, 0}));
    EXPECT_EQ(vertex(6), (std::vector<float>{18, 20, 1, 1}));
}

}  // namespace
