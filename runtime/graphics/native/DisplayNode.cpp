#include "runtime/graphics/native/DisplayNode.h"

#include "runtime/core/foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "runtime/graphics/native/DisplayList.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/services/files/HandleTable.h"

namespace nimbo {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kTwoPi = 6.2831855f;

// Sort key of a coordinate: NaN sorts first, so the ordering stays strict and weak.
float sortKey(float v) { return std::isnan(v) ? -INFINITY : v; }

// fmod into (-180, 180].
float foldDegrees(float degrees) {
    float v = std::fmod(degrees, 360.0f);
    if (v > 180) v -= 360;
    if (v < -180) v += 360;
    return v;
}

}  // namespace

DisplayNode::DisplayNode(std::int32_t k) : kind(k) {
    // Bitmaps and meshes tell an unset size (-1) from a size of 0.
    if (k == kBitmapNode || k == kMeshNode) explicitWidth = explicitHeight = -1;
}

DisplayNode::~DisplayNode() {
    // Mask links go on both sides. Several nodes may use one mask and a replaced mask keeps
    // its owner link, so a node that ever took part in a mask link looks for every pointer
    // to it (rare, and only then).
    if (maskLinked) {
        NativeRenderer::nodeTable().forEach([this](std::uint32_t, void* object) {
            auto* other = static_cast<DisplayNode*>(object);
            if (other->mask == this) other->mask = nullptr;
            if (other->maskOwner == this) other->maskOwner = nullptr;
        });
        if (mask && mask->maskOwner == this) mask->maskOwner = nullptr;
        if (maskOwner && maskOwner->mask == this) maskOwner->mask = nullptr;
    }
    mask = nullptr;
    maskOwner = nullptr;
    if (id > 0) NativeRenderer::nodeTable().remove(id);
    if (DisplayList* list = NativeRenderer::displayList(); list && list->root == this) list->root = nullptr;
    if (parent) parent->removeChild(this);
    releaseCache();
    filters.clear();
}

ContainerNode* DisplayNode::asContainer() { return isContainer() ? static_cast<ContainerNode*>(this) : nullptr; }

void DisplayNode::releaseCache() {
    if (!cache) return;
    RenderTarget* target = cache;
    cache = nullptr;
    NativeRenderer::releaseRenderTarget(target);
}

void DisplayNode::markDirty(bool self) {
    if (self) dirty = true;
    // Every node up to the root is marked. Only a cache's redraw clears a node's flag, so a
    // node that is not cached keeps it: stopping at the first node already marked would leave
    // a cached ancestor above it showing its old picture after the first change.
    for (DisplayNode* n = parent; n; n = n->parent) n->dirty = true;
    for (DisplayNode* n = maskOwner; n; n = n->parent) n->dirty = true;
}

void DisplayNode::setX(float v) {
    x = v;
    markDirty(false);
}

void DisplayNode::setY(float v) {
    y = v;
    markDirty(false);
    if (parent && (parent->childrenSortMode == 1 || parent->childrenSortMode == 2)) parent->replaceByY(this);
}

void DisplayNode::setRotation(float degrees) {
    // An angle that is no finite number has no rotation to give: the node keeps the one it has.
    if (!std::isfinite(degrees) || degrees == rotation) return;
    rotation = degrees;
    const float turned = foldDegrees(degrees) * kDegreesToRadians;
    skewX = skewXOwn + turned;
    skewY = skewYOwn + turned;
    transformChanged();
}

void DisplayNode::setSkewX(float degrees) { setSkew(degrees, skewXDegrees, skewX, skewXOwn); }
void DisplayNode::setSkewY(float degrees) { setSkew(degrees, skewYDegrees, skewY, skewYOwn); }

void DisplayNode::setSkew(float degrees, float& lastDegrees, float& radians, float& ownRadians) {
    // A rotation changes the skew angles but not the last skew set, so "the same value"
    // means the same degrees and the same angle.
    float folded = foldDegrees(degrees) * kDegreesToRadians;
    if (degrees == lastDegrees && folded == radians) return;
    lastDegrees = degrees;
    // The skew set replaces the angle on its axis, the rotation with it; a later rotation
    // turns it from there.
    radians = folded;
    ownRadians = folded - rotationRadians();
    transformChanged();
}

void DisplayNode::setScaleX(float v) {
    scaleX = v;
    transformChanged();
}

void DisplayNode::setScaleY(float v) {
    scaleY = v;
    transformChanged();
}

void DisplayNode::transformChanged() {
    matrixDirty = true;
    hasTransform = scaleX != 1 || scaleY != 1 || skewX != 0 || skewY != 0;
    markDirty(false);
}

void DisplayNode::setAlpha(float v) {
    alpha = v;
    markDirty(false);
}

void DisplayNode::setAnchorOffsetX(float v) {
    anchorOffsetX = v;
    markDirty(false);
}

void DisplayNode::setAnchorOffsetY(float v) {
    anchorOffsetY = v;
    markDirty(false);
}

void DisplayNode::setVisible(bool v) {
    visible = v;
    markDirty(false);
}

void DisplayNode::setBlendMode(std::int32_t mode) {
    blendMode = mode;
    markDirty(false);
}

void DisplayNode::setMaskRect(const RectF& r) {
    maskRect = r;
    markDirty(true);
}

void DisplayNode::setScrollRect(const RectF& r) {
    scrollRect = r;
    markDirty(true);
}

void DisplayNode::setMaskId(std::int32_t maskId) {
    if (maskId == -1) {
        setMask(nullptr);
        return;
    }
    DisplayNode* m = NativeRenderer::node(maskId);
    if (!m) {
        // Without a node under the id the node is left without a mask.
        mask = nullptr;
        markDirty(true);
        return;
    }
    // A node masked by itself or by an ancestor would draw its mask, which draws the node,
    // without end: the command is refused and the node keeps the mask it had.
    if (isSelfOrAncestor(m)) {
        Log::print(Log::Warning, "setMask: node %d cannot be masked by itself or an ancestor (%d)", id, maskId);
        return;
    }
    setMask(m);
}

bool DisplayNode::isSelfOrAncestor(const DisplayNode* other) const {
    for (const DisplayNode* n = this; n; n = n->parent) {
        if (n == other) return true;
    }
    return false;
}

void DisplayNode::setMask(DisplayNode* m) {
    if (!m) {
        if (mask && mask->maskOwner == this) mask->maskOwner = nullptr;
        mask = nullptr;
    } else {
        // A previous mask node keeps its maskOwner; the new mask points back here.
        mask = m;
        m->maskOwner = this;
        maskLinked = true;
        m->maskLinked = true;
    }
    markDirty(true);
}

void DisplayNode::setFilters(std::vector<FilterRef> list) {
    filters = std::move(list);
    markDirty(true);
}

void DisplayNode::setCacheAsBitmap(bool on) {
    cacheAsBitmap = on;
    if (on)
        dirty = true;
    else
        releaseCache();
}

void DisplayNode::setTint(std::int32_t rgb) {
    std::uint32_t v = static_cast<std::uint32_t>(rgb);
    tint = static_cast<std::int32_t>((v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu));
    // A cached ancestor's picture shows the old colour until it is drawn again.
    markDirty(false);
}

void DisplayNode::setMatrix(float a, float b, float c, float d, float tx, float ty) {
    matrix = Matrix2D{a, b, c, d, tx, ty};
    x = tx;
    y = ty;
    matrixDirty = false;
    hasTransform = !(a == 1 && b == 0 && c == 0 && d == 1);
    float det = a * d - b * c;
    if (b == 0)
        scaleX = a;
    else
        scaleX = std::sqrt(a * a + b * b) * (det < 0 ? -1.0f : 1.0f);
    if (c == 0)
        scaleY = d;
    else
        scaleY = std::sqrt(c * c + d * d) * (det < 0 ? -1.0f : 1.0f);
    constexpr float halfPi = 1.5707964f;
    constexpr float pi = 3.1415927f;
    skewX = std::atan2(d, c) + (d < 0 ? halfPi : -halfPi);
    skewY = std::atan2(b, a);
    if (a < 0) skewY -= pi;
    skewXDegrees = foldDegrees(skewX / kDegreesToRadians);
    skewYDegrees = foldDegrees(skewY / kDegreesToRadians);
    rotation = skewYDegrees;
    skewXOwn = skewX - rotationRadians();
    skewYOwn = skewY - rotationRadians();
}

float DisplayNode::rotationRadians() const {
    return std::isfinite(rotation) ? foldDegrees(rotation) * kDegreesToRadians : 0.0f;
}

void DisplayNode::setWidth(float v) {
    explicitWidth = v;
    markDirty(true);
}

void DisplayNode::setHeight(float v) {
    explicitHeight = v;
    markDirty(true);
}

float DisplayNode::getWidth() { return explicitWidth; }
float DisplayNode::getHeight() { return explicitHeight; }

void DisplayNode::setZIndex(float v) {
    zIndex = v;
    if (parent && parent->sortableChildren && !parent->children.empty()) parent->sortChildren();
}

void DisplayNode::setSortableChildren(bool flag) { sortableChildren = flag; }

const Matrix2D& DisplayNode::localMatrix() {
    if (matrixDirty) {
        matrixDirty = false;
        bool skewed = (skewX != 0 && skewX != kTwoPi) || (skewY != 0 && skewY != kTwoPi);
        if (skewed) {
            matrix.a = std::cos(skewY) * scaleX;
            matrix.b = std::sin(skewY) * scaleX;
            matrix.c = -std::sin(skewX) * scaleY;
            matrix.d = std::cos(skewX) * scaleY;
        } else {
            matrix.a = scaleX;
            matrix.b = 0;
            matrix.c = 0;
            matrix.d = scaleY;
        }
    }
    matrix.tx = x;
    matrix.ty = y;
    return matrix;
}

Matrix2D DisplayNode::worldMatrix() {
    Matrix2D world = localMatrix();
    if (parent) world = concat(parent->worldMatrix(), world);
    bool scrolls = scrollRect.width > 0 || scrollRect.height > 0;
    if (scrolls || anchorOffsetX != 0 || anchorOffsetY != 0) {
        offsetMatrix = Matrix2D{};
        offsetMatrix.tx = -anchorOffsetX - (scrolls ? scrollRect.x : 0);
        offsetMatrix.ty = -anchorOffsetY - (scrolls ? scrollRect.y : 0);
        world = concat(world, offsetMatrix);
    }
    worldMatrixScratch = world;
    return world;
}

RectF DisplayNode::measure(bool subtractAnchor) {
    RectF r;
    measureContent(r);
    measureChildren(r);
    float top = 0, bottom = 0, left = 0, right = 0;
    for (const FilterRef& ref : filters) {
        if (FilterData* f = ref.get()) {
            top += f->paddingTop;
            bottom += f->paddingBottom;
            left += f->paddingLeft;
            right += f->paddingRight;
        }
    }
    float dx = std::min(-left, 0.0f), dy = std::min(-top, 0.0f);
    r.x += dx;
    r.y += dy;
    r.width += std::max(right, 0.0f) - dx;
    r.height += std::max(bottom, 0.0f) - dy;
    if (subtractAnchor) {
        r.x -= anchorOffsetX;
        r.y -= anchorOffsetY;
    }
    return r;
}

// ContainerNode

ContainerNode::~ContainerNode() {
    for (DisplayNode* child : children) {
        child->parent = nullptr;
        child->depth = 0;
    }
    children.clear();
}

void ContainerNode::setSortableChildren(bool flag) {
    sortableChildren = flag;
    if (flag) sortChildren();
}

void ContainerNode::measureChildren(RectF& r) {
    if (children.empty()) return;
    float left = r.x, top = r.y, right = r.x + r.width, bottom = r.y + r.height;
    for (DisplayNode* child : children) {
        RectF c = transformRect(child->localMatrix(), child->measure(true));
        if (c.width <= 0 || c.height <= 0) continue;
        left = std::min(left, c.x);
        top = std::min(top, c.y);
        right = std::max(right, c.x + c.width);
        bottom = std::max(bottom, c.y + c.height);
    }
    r = RectF{left, top, right - left, bottom - top};
}

namespace {

// The levels below the node: 0 for a node without children. Walked with a stack of its own.
std::int32_t subtreeHeight(DisplayNode* root) {
    std::int32_t height = 0;
    std::vector<std::pair<DisplayNode*, std::int32_t>> pending{{root, 0}};
    while (!pending.empty()) {
        auto [node, level] = pending.back();
        pending.pop_back();
        height = std::max(height, level);
        if (ContainerNode* container = node->asContainer()) {
            for (DisplayNode* child : container->children) pending.emplace_back(child, level + 1);
        }
    }
    return height;
}

}  // namespace

bool ContainerNode::addChildAt(DisplayNode* child, std::int32_t index) {
    if (!child) return false;
    std::int32_t levels = 0;  // this node's own depth in its tree
    for (DisplayNode* n = this; n; n = n->parent, ++levels)
        if (n == child) return false;
    // The walks of the tree (drawing, measuring, the world matrix) recurse once per level.
    if (levels + subtreeHeight(child) > kMaxDisplayDepth) {
        Log::print(Log::Error, "addChild: the display list would be nested deeper than %d levels", kMaxDisplayDepth);
        return false;
    }
    if (child->parent) child->parent->removeChild(child);
    std::int32_t count = static_cast<std::int32_t>(children.size());
    index = std::clamp(index, 0, count);
    children.insert(children.begin() + index, child);
    child->parent = this;
    child->depth = depth + 1;
    if (childrenSortMode == 1 || childrenSortMode == 2) replaceByY(child);
    if (kind == kArmatureNode) static_cast<ArmatureNode*>(this)->markBoundsDirty();
    markDirty(true);
    return true;
}

void ContainerNode::removeChild(DisplayNode* child) {
    // A child is in the list once; looked for from both ends at once, where engines remove
    // children from (emptying a container of 100,000 from its end searched for seconds).
    size_t at = children.size();
    for (size_t lo = 0, hi = children.size(); lo < hi; ++lo) {
        if (children[lo] == child) {
            at = lo;
            break;
        }
        if (children[--hi] == child) {
            at = hi;
            break;
        }
    }
    if (at == children.size()) return;
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(at));
    child->parent = nullptr;
    child->depth = 0;
    if (kind == kArmatureNode) static_cast<ArmatureNode*>(this)->markBoundsDirty();
    markDirty(true);
}

void ContainerNode::swapChildren(std::int32_t i, std::int32_t j) {
    if (childrenSortMode != 0) return;
    std::int32_t count = static_cast<std::int32_t>(children.size());
    if (i < 0 || j < 0 || i >= count || j >= count) return;
    std::swap(children[i], children[j]);
    markDirty(true);
}

void ContainerNode::setChildrenSortMode(std::int32_t mode) {
    childrenSortMode = mode;
    if (!children.empty()) sortBy(mode);
}

void ContainerNode::sortChildren() { sortBy(3); }

void ContainerNode::sortBy(std::int32_t mode) {
    switch (mode) {
    case 1:
        std::stable_sort(children.begin(), children.end(),
                         [](const DisplayNode* p, const DisplayNode* q) { return sortKey(p->y) < sortKey(q->y); });
        break;
    case 2:
        std::stable_sort(children.begin(), children.end(),
                         [](const DisplayNode* p, const DisplayNode* q) { return sortKey(p->y) > sortKey(q->y); });
        break;
    case 3:
        std::stable_sort(children.begin(), children.end(),
                         [](const DisplayNode* p, const DisplayNode* q) {
                             return sortKey(p->zIndex) < sortKey(q->zIndex);
                         });
        break;
    default:
        return;
    }
    markDirty(true);
}

void ContainerNode::replaceByY(DisplayNode* child) {
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end()) return;
    size_t i = static_cast<size_t>(it - children.begin());
    // "Before" is the ordering of the mode: increasing y (1) or decreasing y (2).
    bool increasing = childrenSortMode == 1;
    auto before = [&](float p, float q) { return increasing ? p > q : p < q; };
    const float key = child->y;
    if (i > 0 && before(children[i - 1]->y, key)) {
        size_t j = i;
        while (j > 0 && before(children[j - 1]->y, key)) {
            children[j] = children[j - 1];
            --j;
        }
        children[j] = child;
    } else if (i + 1 < children.size() && before(key, children[i + 1]->y)) {
        size_t j = i;
        while (j + 1 < children.size() && before(key, children[j + 1]->y)) {
            children[j] = children[j + 1];
            ++j;
        }
        children[j] = child;
    }
}

// ArmatureNode

void ArmatureNode::measureContent(RectF& out) {
    if (boundsDirty) {
        boundsDirty = false;
        bool any = false;
        float left = 0, top = 0, right = 0, bottom = 0;
        for (DisplayNode* child : children) {
            RectF box;
            if (!child->armatureBox(box)) continue;
            RectF r = transformRect(child->localMatrix(), box);
            if (!any) {
                left = r.x;
                top = r.y;
                right = r.x + r.width;
                bottom = r.y + r.height;
                any = true;
            } else {
                left = std::min(left, r.x);
                top = std::min(top, r.y);
                right = std::max(right, r.x + r.width);
                bottom = std::max(bottom, r.y + r.height);
            }
        }
        cachedBounds = any ? RectF{left, top, right - left, bottom - top} : RectF{};
    }
    out = cachedBounds;
}

}  // namespace nimbo
