#pragma once
// Display nodes of the native display list: the base DisplayNode with its transform,
// alpha, tint, masks, filters and dirty flags; ContainerNode with its ordered children
// and sort modes; ArmatureNode with its cached bounds.
//
// Node kinds with content (bitmap, batch, mesh, particles, graphics, text, the sprite's
// graphics) derive from DisplayNode (or ContainerNode) and override:
// - the virtual sizes, matrix setter and measureContent, as the base class documents;
// - applyCommand, which receives the kind-specific commands of the display-list buffer
//   (124, 137, 144 to 171, 901 to 904) after the parser has checked their length and the
//   node's kind;
// - graphics(), when graphics commands (152 to 165) should reach a graphics part;
// - armatureBox(), when the node counts in an ArmatureNode parent's bounds.
// The factory that maps script types to classes is NodeFactory.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/graphics/native/CommandArgs.h"
#include "runtime/graphics/native/FilterData.h"
#include "runtime/graphics/native/Matrix2D.h"

namespace nimbo {

class DisplayNode;
class Renderer;
struct RenderTarget;

// Node kinds; a kind with bit 256 set is a container.
enum NodeKind : std::int32_t {
    kBitmapNode = 1,
    kTextNode = 2,
    kGraphicsNode = 3,
    kParticleNode = 4,
    kBitmapBatchNode = 5,
    kMeshNode = 6,
    kContainerNode = 256,
    kSpriteNode = 257,
    kArmatureNode = 258,
};
constexpr std::int32_t kContainerKindBit = 256;

// The script object that owns a node (NrNode). The node tells it when it is destroyed
// before the script object dies, and passes on the particle system's completion.
class NodeOwner {
public:
    virtual ~NodeOwner() = default;
    virtual void nodeDestroyed(DisplayNode* node) = 0;
    virtual void notifyComplete() {}
    // The node took `bytes` outside the script's heap (a picture, vertex data, particles).
    virtual void memoryTaken(std::size_t bytes) {}
};

class ContainerNode;

class DisplayNode {
public:
    explicit DisplayNode(std::int32_t kind);
    DisplayNode(const DisplayNode&) = delete;
    DisplayNode& operator=(const DisplayNode&) = delete;
    // Leaves the node table, clears mask links on both sides, leaves the parent, releases
    // the cache target and the filter list.
    virtual ~DisplayNode();

    // Virtual operations the kinds override.
    virtual void setMatrix(float a, float b, float c, float d, float tx, float ty);
    virtual void setWidth(float v);
    virtual void setHeight(float v);
    virtual float getWidth();
    virtual float getHeight();
    virtual void setZIndex(float v);
    virtual void setSortableChildren(bool flag);
    // The node's own content rectangle in local space, combined into `bounds`.
    virtual void measureContent(RectF& bounds) {}
    // Containers: the union of `bounds` with the children's boxes.
    virtual void measureChildren(RectF& bounds) {}

    // Draws the node's own content (not its children) through the renderer with the
    // renderer offset set to (dx, dy); returns the number of draws. The base draws nothing.
    virtual std::int32_t drawContent(Renderer& renderer, float dx, float dy) { return 0; }
    // Seam for node kinds with content: a kind-specific command (id, then the words after
    // the node word). The base ignores it.
    virtual void applyCommand(std::int32_t commandId, const CommandArgs& args) {}
    // The node that graphics commands draw into: itself for a graphics node, its own
    // graphics for a sprite, none otherwise.
    virtual DisplayNode* graphics() { return nullptr; }
    // The box (in the node's own space) this node adds to an ArmatureNode parent's bounds;
    // false when it adds nothing.
    virtual bool armatureBox(RectF& out) { return false; }

    bool isContainer() const { return (kind & kContainerKindBit) != 0; }
    ContainerNode* asContainer();

    // Setters of the display-list commands.
    void setX(float v);
    void setY(float v);
    // The cache-as-bitmap target goes back to the renderer (the node makes a new one when it
    // is drawn cached again).
    void releaseCache();

    // Degrees; an angle that is no finite number is ignored (the node keeps its rotation).
    void setRotation(float degrees);
    void setScaleX(float v);
    void setScaleY(float v);
    void setSkewX(float degrees);
    void setSkewY(float degrees);
    void setAlpha(float v);
    void setAnchorOffsetX(float v);
    void setAnchorOffsetY(float v);
    void setVisible(bool v);
    void setBlendMode(std::int32_t mode);
    void setMaskRect(const RectF& r);
    void setScrollRect(const RectF& r);
    // -1 clears the mask; another id that names a node makes it the mask; an id that names
    // nothing leaves the node without a mask.
    void setMaskId(std::int32_t maskId);
    void setMask(DisplayNode* mask);
    // Whether `other` is this node or one of its ancestors.
    bool isSelfOrAncestor(const DisplayNode* other) const;
    void setFilters(std::vector<FilterRef> list);
    void setCacheAsBitmap(bool on);
    // Script colour 0xRRGGBB, stored as 0xBBGGRR.
    void setTint(std::int32_t rgb);

    // Tells the owner that the node took `bytes` of memory, so that the script's collector
    // counts them: a node the script dropped is then collected as such memory mounts up, not
    // only when the script's own heap grows.
    void tookMemory(std::size_t bytes) {
        if (owner && bytes > 0) owner->memoryTaken(bytes);
    }

    // Sets dirty on the node (when self), then on every parent up to the root and on its
    // mask owner and that node's parents.
    void markDirty(bool self);

    // The local matrix (recomputing the 2x2 part when needed), the world matrix through
    // every parent with the anchor and scroll offset, and the measured bounds.
    const Matrix2D& localMatrix();
    Matrix2D worldMatrix();
    RectF measure(bool subtractAnchor);

    // Fields (public: the parser, the render walk and the node kinds read them).
    std::int32_t kind;
    std::int32_t id = -1;
    NodeOwner* owner = nullptr;
    bool visible = true;
    float explicitWidth = 0, explicitHeight = 0;
    float x = 0, y = 0;
    float rotation = 0;
    float scaleX = 1, scaleY = 1;
    float skewX = 0, skewY = 0;
    float skewXDegrees = 0, skewYDegrees = 0;
    float anchorOffsetX = 0, anchorOffsetY = 0;
    float alpha = 1;
    std::int32_t blendMode = 0;
    RectF maskRect, scrollRect;
    DisplayNode* mask = nullptr;
    DisplayNode* maskOwner = nullptr;
    std::vector<FilterRef> filters;
    std::int32_t depth = 0;
    ContainerNode* parent = nullptr;
    bool cacheAsBitmap = false;
    bool dirty = false;
    RenderTarget* cache = nullptr;
    bool matrixDirty = false;
    Matrix2D matrix;
    bool hasTransform = false;
    float zIndex = 0;
    bool sortableChildren = false;
    std::int32_t tint = 0xFFFFFF;
    Matrix2D worldMatrixScratch;
    Matrix2D inverseWorldMatrix;
    Matrix2D offsetMatrix;
    RectF bounds;
    std::int32_t childrenSortMode = 0;

protected:
    // After a scale, skew or rotation change: the 2x2 part is recomputed on next use.
    void transformChanged();
    void setSkew(float degrees, float& lastDegrees, float& radians, float& ownRadians);
    // The rotation as last set, folded into (-pi, pi].
    float rotationRadians() const;
    // The part of skewX and skewY that is not the rotation: each skew angle is its own part
    // plus the rotation as last set, worked out afresh at every change (never a running sum
    // of steps, which drifts and keeps a NaN for good).
    float skewXOwn = 0, skewYOwn = 0;
    bool maskLinked = false;  // has been a mask or had one
};

// The deepest a display tree may be: its walks recurse once per level.
inline constexpr std::int32_t kMaxDisplayDepth = 1000;

class ContainerNode : public DisplayNode {
public:
    explicit ContainerNode(std::int32_t kind = kContainerNode) : DisplayNode(kind) {}
    // Detaches every child (parent none, depth 0) without destroying it.
    ~ContainerNode() override;

    void setSortableChildren(bool flag) override;
    void measureChildren(RectF& bounds) override;

    // Inserts at the clamped index. A child that has another parent leaves it first; the
    // node itself or one of its ancestors is refused, and so is a child that would make the
    // tree deeper than kMaxDisplayDepth levels (logged). Returns whether it was added.
    bool addChildAt(DisplayNode* child, std::int32_t index);
    void removeChild(DisplayNode* child);
    // Only in sort mode 0 and for positions inside the list.
    void swapChildren(std::int32_t i, std::int32_t j);
    void setChildrenSortMode(std::int32_t mode);
    void sortChildren();
    // Moves the child to its place by y (sort modes 1 and 2).
    void replaceByY(DisplayNode* child);

    std::vector<DisplayNode*> children;

private:
    void sortBy(std::int32_t mode);
};

class ArmatureNode : public ContainerNode {
public:
    ArmatureNode() : ContainerNode(kArmatureNode) {}
    void measureContent(RectF& bounds) override;
    void markBoundsDirty() { boundsDirty = true; }

    bool boundsDirty = true;
    RectF cachedBounds;
};

}  // namespace nimbo
