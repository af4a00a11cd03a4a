// Display nodes: transforms, children, dirty marking, masks and bounds.
#include <cmath>

#include "NrFixture.h"
#include "runtime/graphics/native/FilterData.h"
#include "support/LogCapture.h"

using namespace nimbo;

namespace {

// Tolerance for matrix entries that come from sines and cosines, where exact float equality would
// fail on rounding.
constexpr float kEps = 1e-5f;

// A node with a fixed content rectangle, registered like the factory's nodes.
class BoxNode : public DisplayNode {
public:
    // The id is the slot the node table hands back, narrowed to int32, so lookups by id reach this
    // box like any other node.
    explicit BoxNode(RectF box) : DisplayNode(kBitmapNode), box_(box) {
        id = static_cast<std::int32_t>(NativeRenderer::nodeTable().add(this));
    }
    // A fixed content rectangle means container bounds in these tests follow only from the box's
    // own transform.
    void measureContent(RectF& r) override { r = box_; }
    bool armatureBox(RectF& r) override {
        r = box_;
        return true;
    }

private:
    RectF box_;
};

// Exact equality per field suits bounds built from sums and products of small whole numbers, which
// carry no rounding.
void expectRect(const RectF& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}

// Returns a copy of the child list, so each comparison sees the order at that moment and later
// sorts cannot change it.
std::vector<DisplayNode*> order(ContainerNode* c) { return c->children; }

}  // namespace

using nrtest::NrTest;
using DisplayNodeTest = NrTest;

// Each case starts from a fresh node, applies its setters and checks all six local matrix entries
// within kEps; for rotation 90 that is a = cos 90 = 0, b = sin 90 = 1, c = -sin 90 = -1, d = cos
// 90 = 0.
TEST_F(DisplayNodeTest, TransformsTable) {
    struct Case {
        const char* name;
        void (*apply)(DisplayNode*);
        Matrix2D expected;
    };
    // The skew cases expect c = -sin 30 = -0.5 and d = cos 30 ≈ 0.8660254, and 390 degrees must
    // give the same matrix as 30 once the full turn is removed.
    const Case cases[] = {
        {"rotation 90", [](DisplayNode* n) { n->setRotation(90); }, {0, 1, -1, 0, 0, 0}},
        {"scale then rotation 180",
         [](DisplayNode* n) {
             // Scale 2 on x and then a rotation of 180 give a = 2·cos 180 = -2 and d = 1·cos 180 =
             // -1, with b and c close to 0.
             n->setScaleX(2);
             n->setRotation(180);
         },
         {-2, 0, 0, -1, 0, 0}},
        {"skewX 30 only", [](DisplayNode* n) { n->setSkewX(30); }, {1, 0, -0.5f, 0.8660254f, 0, 0}},
        {"skewX 390 folds to 30", [](DisplayNode* n) { n->setSkewX(390); }, {1, 0, -0.5f, 0.8660254f, 0, 0}},
        {"position", [](DisplayNode* n) {
             n->setX(3);
             n->setY(4);
         },
         {1, 0, 0, 1, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Type 1 yields a bitmap node, as UnknownTypeMakesNoNode checks. A fresh node per case
        // keeps an earlier case's setters out of the next one.
        DisplayNode* n = make(1);
        c.apply(n);
        const Matrix2D& m = n->localMatrix();
        EXPECT_NEAR(m.a, c.expected.a, kEps);
        EXPECT_NEAR(m.b, c.expected.b, kEps);
        EXPECT_NEAR(m.c, c.expected.c, kEps);
        EXPECT_NEAR(m.d, c.expected.d, kEps);
        EXPECT_NEAR(m.tx, c.expected.tx, kEps);
        EXPECT_NEAR(m.ty, c.expected.ty, kEps);
    }
}

// A rotation of 30 puts 30 degrees on both skew axes, and zeroing skewX then leaves only skewY at
// 30·π/180 ≈ 0.5236 radians.
TEST_F(DisplayNodeTest, SkewAfterRotationDropsTheRotationFromThatAxis) {
    DisplayNode* n = make(1);
    n->setRotation(30);
    n->setSkewX(0);
    EXPECT_FLOAT_EQ(n->skewX, 0);
    EXPECT_NEAR(n->skewY, 30 * 0.017453292f, kEps);
    EXPECT_TRUE(n->hasTransform);
    // Setting the same rotation again changes nothing.
    n->setRotation(30);
    // skewX must still be 0 afterwards, so setting an unchanged rotation does not rewrite the
    // skews.
    EXPECT_FLOAT_EQ(n->skewX, 0);
}

// The rotation is the angle last set, whatever came before it: an angle that is no finite
// number leaves the node as it was, and a long run of growing angles ends where a single
// set of the last one would (on each axis together with the skew set on it).
TEST_F(DisplayNodeTest, RotationIsTheAngleLastSet) {
    // Compares only the 2x2 part, with a looser tolerance than kEps; none of these nodes is
    // translated.
    auto expectSameMatrix = [](DisplayNode* n, DisplayNode* reference) {
        const Matrix2D& m = n->localMatrix();
        const Matrix2D& r = reference->localMatrix();
        EXPECT_NEAR(m.a, r.a, 1e-4f);
        EXPECT_NEAR(m.b, r.b, 1e-4f);
        EXPECT_NEAR(m.c, r.c, 1e-4f);
        EXPECT_NEAR(m.d, r.d, 1e-4f);
    };
    DisplayNode* thirty = make(1);
    thirty->setRotation(30);
    DisplayNode* n = make(1);
    n->setRotation(30);
    // Each non-finite angle must leave rotation at 30 and a matrix equal to that of a node set
    // once to 30.
    for (float bad : {NAN, INFINITY, -INFINITY}) {
        n->setRotation(bad);
        EXPECT_FLOAT_EQ(n->rotation, 30);
        expectSameMatrix(n, thirty);
    }
    n->setRotation(45);
    DisplayNode* fortyFive = make(1);
    fortyFive->setRotation(45);
    expectSameMatrix(n, fortyFive);

    // Both nodes carry skewX 10, so the comparison also covers a rotation combined with a skew set
    // on one axis.
    DisplayNode* spun = make(1);
    spun->setSkewX(10);
    DisplayNode* once = make(1);
    once->setSkewX(10);
    float angle = 0;
    // 100000 sets of frame·0.37 end near 37000 degrees, and the matrix must match a single set of
    // that last angle, so no error builds up across the sets.
    for (int frame = 1; frame <= 100000; ++frame) {
        angle = frame * 0.37f;
        spun->setRotation(angle);
    }
    once->setRotation(angle);
    expectSameMatrix(spun, once);
    EXPECT_FLOAT_EQ(spun->rotation, angle);
}

// A matrix mirrored on x reads back as scaleX -1 and scaleY 1 with rotation 0, and its translation
// reads back as x and y.
TEST_F(DisplayNodeTest, SetMatrixDerivesTheOtherFields) {
    DisplayNode* n = make(1);
    n->setMatrix(-1, 0, 0, 1, 5, 6);
    EXPECT_FLOAT_EQ(n->scaleX, -1);
    EXPECT_FLOAT_EQ(n->scaleY, 1);
    EXPECT_FLOAT_EQ(n->x, 5);
    EXPECT_FLOAT_EQ(n->y, 6);
    EXPECT_NEAR(n->rotation, 0, kEps);
    EXPECT_TRUE(n->hasTransform);

    // A rotation by 90 degrees with a uniform scale of 2.
    n->setMatrix(0, 2, -2, 0, 0, 0);
    // Both columns of (0, 2, -2, 0) have length 2, which matches the two scales, and the quarter
    // turn shows up in both rotation and skewXDegrees.
    EXPECT_FLOAT_EQ(n->scaleX, 2);
    EXPECT_FLOAT_EQ(n->scaleY, 2);
    EXPECT_NEAR(n->rotation, 90, 1e-3);
    EXPECT_NEAR(n->skewXDegrees, 90, 1e-3);
    // The stored matrix is used as given until a setter changes the 2x2 part.
    const Matrix2D& m = n->localMatrix();
    EXPECT_FLOAT_EQ(m.b, 2);
    EXPECT_FLOAT_EQ(m.c, -2);

    // An identity matrix clears hasTransform again.
    n->setMatrix(1, 0, 0, 1, 0, 0);
    EXPECT_FALSE(n->hasTransform);
}

TEST_F(DisplayNodeTest, InverseOfDegenerateMatrices) {
    // With determinant 0, the zero-scale input comes back with zero scales and no translation, and
    // the singular skew input comes back with an identity 2x2 and no translation.
    Matrix2D zeroScale = invert(Matrix2D{0, 0, 0, 2, 3, 4});
    EXPECT_EQ(zeroScale.a, 0);
    EXPECT_EQ(zeroScale.d, 0);
    EXPECT_EQ(zeroScale.tx, 0);
    EXPECT_EQ(zeroScale.ty, 0);
    Matrix2D singularSkew = invert(Matrix2D{1, 1, 1, 1, 5, 5});
    EXPECT_TRUE(singularSkew.isIdentity2x2());
    EXPECT_EQ(singularSkew.tx, 0);
    // Scale 2 and 4 with offset 10, 20 invert to a = 1/2 and d = 1/4, with tx = -10/2 = -5 and ty
    // = -20/4 = -5.
    Matrix2D scaled = invert(Matrix2D{2, 0, 0, 4, 10, 20});
    EXPECT_FLOAT_EQ(scaled.a, 0.5f);
    EXPECT_FLOAT_EQ(scaled.tx, -5);
    EXPECT_FLOAT_EQ(scaled.ty, -5);
    // Concatenating the inverse with the original rotation must give identity, which is checked on
    // a, b and tx.
    Matrix2D rotated = invert(Matrix2D{0, 1, -1, 0, 3, 0});
    Matrix2D back = concat(rotated, Matrix2D{0, 1, -1, 0, 3, 0});
    EXPECT_NEAR(back.a, 1, kEps);
    EXPECT_NEAR(back.b, 0, kEps);
    EXPECT_NEAR(back.tx, 0, kEps);
}

// Both queries answer with text "x,y" printed with six decimals; for an id that names no node the
// answer is a bare "0,0".
TEST_F(DisplayNodeTest, LocalToGlobalAndBackAsText) {
    ContainerNode* stage = container();
    ContainerNode* parent = container();
    DisplayNode* child = make(1);
    stage->addChildAt(parent, 0);
    parent->addChildAt(child, 0);
    child->setX(10);
    child->setY(20);
    EXPECT_EQ(NativeRenderer::localToGlobal(child->id, 0, 0), "10.000000,20.000000");

    parent->setX(100);
    parent->setScaleX(2);
    parent->setAnchorOffsetX(5);  // the anchor shifts the children's space too
    // Point 1,1 in the child becomes 11,21 in the parent. The parent subtracts its anchor, scales
    // and then translates: (11 - 5)·2 + 100 = 112, and y stays 21.
    EXPECT_EQ(NativeRenderer::localToGlobal(child->id, 1, 1), "112.000000,21.000000");
    // The inverse walk gives (112 - 100)/2 + 5 = 11, then 11 - 10 = 1 in the child, and 21 - 20 =
    // 1 for y.
    EXPECT_EQ(NativeRenderer::globalToLocal(child->id, 112, 21), "1.000000,1.000000");

    child->setScrollRect(RectF{3, 4, 10, 10});
    // The scroll rect shifts the child's origin by -3, -4, giving 7,16 in the parent and then (7 -
    // 5)·2 + 100 = 104 on the stage.
    EXPECT_EQ(NativeRenderer::localToGlobal(child->id, 0, 0), "104.000000,16.000000");

    // A zero x scale makes the parent's matrix singular, and globalToLocal then answers 0,0.
    parent->setScaleX(0);
    EXPECT_EQ(NativeRenderer::globalToLocal(child->id, 50, 50), "0.000000,0.000000");

    EXPECT_EQ(NativeRenderer::localToGlobal(9999, 1, 1), "0,0");
    EXPECT_EQ(NativeRenderer::globalToLocal(0, 1, 1), "0,0");
}

// Indexes are clamped into range: -3 inserts at the front and 99 appends at the end.
TEST_F(DisplayNodeTest, AddChildAtClampsTheIndex) {
    ContainerNode* c = container();
    DisplayNode* a = make(1);
    DisplayNode* b = make(1);
    DisplayNode* front = make(1);
    DisplayNode* back = make(1);
    c->addChildAt(a, 0);
    c->addChildAt(b, 1);
    c->addChildAt(front, -3);
    c->addChildAt(back, 99);
    EXPECT_EQ(order(c), (std::vector<DisplayNode*>{front, a, b, back}));
    EXPECT_EQ(back->parent, c);
    // A child's depth is its container's depth plus one, and removing the child resets the depth
    // to 0.
    EXPECT_EQ(back->depth, c->depth + 1);
    c->removeChild(a);
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(a->depth, 0);
    c->removeChild(a);  // not there: nothing
    EXPECT_EQ(c->children.size(), 3u);
}

TEST_F(DisplayNodeTest, ReparentingLeavesTheOldParentAndCyclesAreRefused) {
    ContainerNode* first = container();
    ContainerNode* second = container();
    ContainerNode* inner = container();
    DisplayNode* leaf = make(1);
    first->addChildAt(leaf, 0);
    // Adding a node that already has a parent moves it, so the old parent's list ends up empty.
    EXPECT_TRUE(second->addChildAt(leaf, 0));
    EXPECT_TRUE(first->children.empty());
    EXPECT_EQ(leaf->parent, second);

    second->addChildAt(inner, 0);
    EXPECT_FALSE(inner->addChildAt(second, 0));  // its own ancestor
    EXPECT_FALSE(inner->addChildAt(inner, 0));   // itself
    // Refused adds leave the tree as it was: second has no parent and inner has no children.
    EXPECT_EQ(second->parent, nullptr);
    EXPECT_TRUE(inner->children.empty());
}

TEST_F(DisplayNodeTest, SortModesAndReplacingByY) {
    ContainerNode* c = container();
    DisplayNode* n10 = make(1);
    DisplayNode* n20 = make(1);
    DisplayNode* n30 = make(1);
    n10->setY(10);
    n20->setY(20);
    n30->setY(30);
    c->addChildAt(n30, 0);
    c->addChildAt(n10, 1);
    c->addChildAt(n20, 2);
    // Mode 1 sorts by ascending y, so the children added as 30, 10, 20 come out as 10, 20, 30.
    c->setChildrenSortMode(1);
    EXPECT_EQ(order(c), (std::vector<DisplayNode*>{n10, n20, n30}));

    n10->setY(20);  // an equal neighbour is not passed
    EXPECT_EQ(order(c), (std::vector<DisplayNode*>{n10, n20, n30}));
    // At y 25, n10 moves past n20 only, since n30 at 30 is still greater.
    n10->setY(25);
    EXPECT_EQ(order(c), (std::vector<DisplayNode*>{n20, n10, n30}));

    DisplayNode* late = make(1);
    late->setY(0);
    c->addChildAt(late, 3);  // an add is re-placed by y too
    EXPECT_EQ(order(c).front(), late);

    c->swapChildren(0, 1);  // ignored with a sort mode
    EXPECT_EQ(order(c).front(), late);

    c->setChildrenSortMode(2);
    // Mode 2 sorts by descending y: 30, 25, 20, then 0 for late.
    EXPECT_EQ(order(c), (std::vector<DisplayNode*>{n30, n10, n20, late}));

    n30->setZIndex(5);
    late->setZIndex(-1);
    // After sortChildren the lowest zIndex (-1) must lead and the highest (5) must end the list.
    c->sortChildren();
    EXPECT_EQ(order(c).front(), late);
    EXPECT_EQ(order(c).back(), n30);

    c->setChildrenSortMode(0);
    // With mode 0 swaps take effect again, and swapping the first and last children brings n30 to
    // the front.
    c->swapChildren(0, 3);
    EXPECT_EQ(order(c).front(), n30);
    c->swapChildren(0, 4);  // outside the list: ignored
    c->swapChildren(-1, 0);
    EXPECT_EQ(order(c).front(), n30);

    // A y that is not a number sorts first and keeps the others in order.
    n20->y = NAN;
    // The NaN is written straight to the field rather than through setY. Switching back to mode 1
    // re-sorts, and the rest follow in y order: late 0, n10 25, n30 30.
    c->setChildrenSortMode(1);
    EXPECT_EQ(order(c), (std::vector<DisplayNode*>{n20, late, n10, n30}));
}

// Once sortable, children are ordered by ascending zIndex: a at 2 moves behind b, and then b at 3
// moves behind a.
TEST_F(DisplayNodeTest, SortableChildrenFollowZIndex) {
    ContainerNode* c = container();
    DisplayNode* a = make(1);
    DisplayNode* b = make(1);
    c->addChildAt(a, 0);
    c->addChildAt(b, 1);
    a->setZIndex(2);
    EXPECT_EQ(order(c).front(), a);  // not sortable yet
    c->setSortableChildren(true);
    EXPECT_EQ(order(c).front(), b);
    b->setZIndex(3);
    EXPECT_EQ(order(c).front(), a);
}

TEST_F(DisplayNodeTest, DirtyMarkingWalksUpToTheRoot) {
    ContainerNode* top = container();
    ContainerNode* middle = container();
    DisplayNode* leaf = make(1);
    top->addChildAt(middle, 0);
    middle->addChildAt(leaf, 0);

    leaf->setX(5);  // position: parents only
    EXPECT_FALSE(leaf->dirty);
    EXPECT_TRUE(middle->dirty);
    EXPECT_TRUE(top->dirty);

    top->dirty = false;  // as a cache's redraw leaves it; middle, not cached, stays dirty
    // An alpha change marks the chain up to the root again, as the position change did.
    leaf->setAlpha(0.5f);
    EXPECT_TRUE(top->dirty);

    middle->dirty = false;
    leaf->setWidth(10);  // size: the node itself too
    EXPECT_TRUE(leaf->dirty);
    EXPECT_TRUE(middle->dirty);

    // A mask's change reaches its owner's chain.
    DisplayNode* mask = make(1);
    ContainerNode* other = container();
    other->addChildAt(mask, 0);
    leaf->setMask(mask);
    leaf->dirty = middle->dirty = top->dirty = false;
    // The mask's own parent, other, is marked as well, besides the owner leaf and its chain.
    mask->setX(1);
    EXPECT_TRUE(leaf->dirty);
    EXPECT_TRUE(middle->dirty);
    EXPECT_TRUE(other->dirty);
}

TEST_F(DisplayNodeTest, MaskLinksClearOnBothSidesWhenEitherNodeGoes) {
    DisplayNode* a = make(1);
    DisplayNode* maskA = make(1);
    // setMaskId links both ways: the node points to its mask, and the mask points back to its
    // owner.
    a->setMaskId(maskA->id);
    EXPECT_EQ(a->mask, maskA);
    EXPECT_EQ(maskA->maskOwner, a);
    NativeRenderer::destroyNode(maskA);
    EXPECT_EQ(a->mask, nullptr);

    DisplayNode* b = make(1);
    DisplayNode* first = make(1);
    DisplayNode* second = make(1);
    b->setMaskId(first->id);
    b->setMaskId(second->id);  // the replaced mask keeps its owner link
    EXPECT_EQ(first->maskOwner, b);
    // Destroying the owner clears maskOwner on both the replaced mask and the current one.
    NativeRenderer::destroyNode(b);
    EXPECT_EQ(first->maskOwner, nullptr);
    EXPECT_EQ(second->maskOwner, nullptr);

    DisplayNode* c = make(1);
    DisplayNode* m = make(1);
    c->setMaskId(m->id);
    // An id of -1 unlinks both sides.
    c->setMaskId(-1);
    EXPECT_EQ(c->mask, nullptr);
    EXPECT_EQ(m->maskOwner, nullptr);
    c->setMaskId(m->id);
    c->setMaskId(424242);  // names nothing: no mask
    EXPECT_EQ(c->mask, nullptr);
}

TEST_F(DisplayNodeTest, DestroyingNodesDetachesChildrenAndLeavesTheParent) {
    ContainerNode* parent = container();
    ContainerNode* c = container();
    DisplayNode* child = make(1);
    parent->addChildAt(c, 0);
    c->addChildAt(child, 0);
    std::int32_t id = c->id;
    NativeRenderer::destroyNode(c);
    // The fixture's owner is told which node was lost. The parent no longer lists it, the child is
    // detached with depth 0, and the id no longer resolves.
    EXPECT_EQ(owner_.lost, c);
    EXPECT_TRUE(parent->children.empty());
    EXPECT_EQ(child->parent, nullptr);
    EXPECT_EQ(child->depth, 0);
    EXPECT_EQ(NativeRenderer::node(id), nullptr);
}

TEST_F(DisplayNodeTest, BoundsOfContainersAndFilterPadding) {
    ContainerNode* c = container();
    auto* box = new BoxNode(RectF{0, 0, 10, 10});
    c->addChildAt(box, 0);
    expectRect(c->measure(false), 0, 0, 10, 10);

    box->setX(5);
    box->setScaleX(2);
    box->setAnchorOffsetY(2);
    // With x 5 and scale 2 the box spans x 5 to 25. The y anchor moves it to y -2 to 8. The union
    // with the container's empty content at 0,0 gives 0, -2, 25, 10.
    expectRect(c->measure(false), 0, -2, 25, 10);  // the own (empty) content counts from 0,0

    FilterData* pad = NativeRenderer::createFilter(nullptr);
    pad->setPadding(2, 3, 4, 5);
    FilterData* more = NativeRenderer::createFilter(nullptr);
    more->setPadding(1, 0, 0, 0);
    box->setFilters({FilterRef(pad), FilterRef(), FilterRef(more)});
    // The expected rectangles show that listed paddings add up and an empty FilterRef adds
    // nothing. The first filter extends top 2, bottom 3, left 4 and right 5; the second adds 1 to
    // the top, so 10 + 4 + 5 = 19 wide and 10 + 3 + 3 = 16 high.
    expectRect(box->measure(false), -4, -3, 19, 16);

    // A filter destroyed while listed no longer pads.
    NativeRenderer::destroyFilter(more);
    // Without the second filter's 1 on top, the rectangle shrinks to y -2 and height 15.
    expectRect(box->measure(false), -4, -2, 19, 15);
    expectRect(box->measure(true), -4, -4, 19, 15);
    pad->release();
    more->release();

    ContainerNode* empty = container();
    empty->addChildAt(container(), 0);
    // A container holding only an empty container measures as an empty rectangle at the origin.
    expectRect(empty->measure(false), 0, 0, 0, 0);
}

TEST_F(DisplayNodeTest, ArmatureCachesTheBoundsOfItsParts) {
    // Type 14 gives an armature, which this test reaches through its container part and
    // ArmatureNode.
    DisplayNode* armature = make(14);
    auto* part = new BoxNode(RectF{0, 0, 4, 6});
    part->setX(10);
    armature->asContainer()->addChildAt(part, 0);
    RectF content;
    armature->measureContent(content);
    expectRect(content, 10, 0, 4, 6);
    part->setX(20);  // cached until marked
    armature->measureContent(content);
    expectRect(content, 10, 0, 4, 6);
    // Marking the bounds dirty makes the next measureContent collect the parts again, so it now
    // reports x 20.
    static_cast<ArmatureNode*>(armature)->markBoundsDirty();
    armature->measureContent(content);
    expectRect(content, 20, 0, 4, 6);
    expectRect(armature->measure(false), 20, 0, 4, 6);
}

TEST_F(DisplayNodeTest, TintIsStoredWithRedAndBlueSwapped) {
    DisplayNode* n = make(1);
    EXPECT_EQ(n->tint, 0xFFFFFF);
    n->setTint(0x112233);
    // The bytes 11 and 33 trade places and 22 stays; the white default reads the same either way.
    EXPECT_EQ(n->tint, 0x332211);
}

TEST_F(DisplayNodeTest, UnknownTypeMakesNoNode) {
    testsupport::LogCapture log;
    EXPECT_EQ(make(5), nullptr);
    EXPECT_TRUE(log.contains("ERROR", "create unknown type(5) node"));
    DisplayNode* bitmap = make(1);
    EXPECT_EQ(bitmap->kind, kBitmapNode);
    // -1 marks a width that has not been set explicitly.
    EXPECT_EQ(bitmap->explicitWidth, -1);
    // Not set and without bitmap data: no width.
    EXPECT_EQ(bitmap->getWidth(), 0);
    // Type 9 is a sprite, which is a container.
    EXPECT_EQ(make(9)->kind, kSpriteNode);
    EXPECT_TRUE(make(9)->isContainer());
}

TEST_F(DisplayNodeTest, TreesStopAtTheDepthLimitWhicheverWayTheyGrow) {
    testsupport::LogCapture log;
    // A chain at the limit: its deepest node lies kMaxDisplayDepth levels down.
    ContainerNode* root = container();
    ContainerNode* deepest = root;
    // Adds kMaxDisplayDepth containers below root, one under the next. The last add stays within
    // the limit, and one more child below it is refused with the logged error.
    for (std::int32_t i = 0; i < kMaxDisplayDepth; ++i) {
        ContainerNode* next = container();
        ASSERT_TRUE(deepest->addChildAt(next, 0)) << i;
        deepest = next;
    }
    EXPECT_EQ(log.count("ERROR"), 0);
    EXPECT_FALSE(deepest->addChildAt(make(1), 0));
    EXPECT_TRUE(log.contains("ERROR", "addChild: the display list would be nested deeper than 1000 levels"));

    // A subtree brings its own levels: two chains of half the limit and more do not join,
    // at the top or below.
    ContainerNode* other = container();
    ContainerNode* tail = other;
    // This chain reaches kMaxDisplayDepth/2 + 1 levels below other. Hung under the node
    // kMaxDisplayDepth/2 down, its tail would sit at kMaxDisplayDepth + 2 and is refused; under
    // root it ends at kMaxDisplayDepth/2 + 2 and fits.
    for (std::int32_t i = 0; i < kMaxDisplayDepth / 2 + 1; ++i) {
        ContainerNode* next = container();
        tail->addChildAt(next, 0);
        tail = next;
    }
    ContainerNode* half = root;
    for (std::int32_t i = 0; i < kMaxDisplayDepth / 2; ++i) half = static_cast<ContainerNode*>(half->children[0]);
    EXPECT_FALSE(half->addChildAt(other, 0));
    EXPECT_EQ(other->parent, nullptr);
    EXPECT_TRUE(root->addChildAt(other, 0));

    // The walks over the deepest tree allowed finish.
    root->measure(false);
    deepest->worldMatrix();
}
