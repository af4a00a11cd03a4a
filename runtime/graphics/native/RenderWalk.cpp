// The render walk: turns the node tree into render commands and vertex data. Alpha and
// tint are inherited through the target record; children without rotation, scale or
// skew are placed by an offset only. Clipping becomes a scissor rectangle, or stencil
// rectangles when the target is rotated or already clipped; masks, blend modes other
// than normal, filters and cached subtrees are drawn through off-screen targets.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/core/foundation/Log.h"
#include "runtime/graphics/native/DisplayNode.h"
#include "runtime/graphics/native/FilterData.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/graphics/native/RenderTarget.h"
#include "runtime/graphics/native/Renderer.h"
#include "runtime/graphics/native/RendererLimits.h"

namespace nimbo {

namespace {

// A rectangle is empty only when neither side is positive, so a rectangle with one positive side
// is not empty here.
bool emptyRect(const RectF& r) { return r.width <= 0 && r.height <= 0; }

// The rectangle that clips a node: its scroll rectangle when that has an area, else its
// mask rectangle.
RectF clipRect(const DisplayNode* n, bool& scrolls) {
    // A scroll rectangle counts only with both sides positive; otherwise the mask rectangle is
    // used.
    scrolls = n->scrollRect.width > 0 && n->scrollRect.height > 0;
    return scrolls ? n->scrollRect : n->maskRect;
}

bool drawsChildrenOnly(const DisplayNode* n) {
    return n->kind == kContainerNode || n->kind == kArmatureNode;
}

// Maps (x, y) to (x + tx, ty − y); flipped(0, h) swaps y = 0 and y = h, so a picture stored upside
// down turns upright.
Matrix2D flipped(float tx, float ty) { return Matrix2D{1, 0, 0, -1, tx, ty}; }

bool invertible(const Matrix2D& m) {
    const float det = m.a * m.d - m.b * m.c;
    // A zero determinant, or one that is NaN or infinite, counts as not invertible.
    return det != 0 && std::isfinite(det);
}

}  // namespace

void Renderer::render(DisplayNode* node, const Matrix2D& matrix) {
    if (!node) return;
    // With no current target the walk starts at the root; if there is no root either, nothing is
    // drawn.
    if (!currentRenderTarget) currentRenderTarget = rootRenderTarget;
    RenderTarget* root = currentRenderTarget;
    if (!root) return;
    // The target's matrix is kept and put back as it was (rather than multiplied by the
    // inverse, which loses a singular matrix).
    Matrix2D saved = root->matrix;
    root->matrix = concat(saved, matrix);
    drawNode(node, root, 0, 0);
    root->matrix = saved;
}

float Renderer::vertexColour(float alpha) const {
    const RenderTarget* t = currentRenderTarget;
    // Only the low 24 bits of the tint are used.
    std::uint32_t tint = static_cast<std::uint32_t>(t->tint) & 0xFFFFFFu;
    // The comparison is false for NaN, so NaN becomes 0.
    if (!(alpha > 0)) alpha = 0;  // also NaN
    if (alpha > 1) alpha = 1;
    // This rounds to nearest: an alpha of 0.5 gives 128.
    auto alpha8 = static_cast<std::uint32_t>(alpha * 255 + 0.5f);
    std::uint32_t colour;
    if (alpha8 < 255) {
        auto premultiply = [alpha8](std::uint32_t c) {
            // This is an integer form of round(alpha8 × c / 255). For alpha8 128 and c 255: v =
            // 32768, and (32768 + 128) / 256 = 128.
            std::uint32_t v = alpha8 * c + 128;
            return (v + v / 256) / 256;
        };
        colour = (alpha8 << 24) | (premultiply((tint >> 16) & 0xFF) << 16) | (premultiply((tint >> 8) & 0xFF) << 8) |
                 premultiply(tint & 0xFF);
    } else {
        // A fully opaque colour needs no premultiplication: the tint is kept and the alpha byte is
        // set to 255.
        colour = tint | 0xFF000000u;
    }
    float f;
    // The packed colour's bits are reinterpreted as a float so they fit into the float vertex
    // array as the vertex's fifth value.
    std::memcpy(&f, &colour, 4);
    return f;
}

bool Renderer::reserve(std::int32_t floats, std::int32_t count, std::int32_t segmentVertices) {
    std::int32_t verts = floats / kFloatsPerVertex;
    // What can never fit, even in an empty frame, is refused (starting frame after frame
    // would never end).
    if (floats < 0 || count < 0 || verts > segmentVertices || 1 + floats > kVertexFloats ||
        1 + count > kIndexCapacity) {
        return false;
    }
    if (vertexCount + floats > kVertexFloats || indexCount + count > kIndexCapacity) {
        RenderTarget* target = currentRenderTarget;
        std::int32_t mode = blendMode;
        float ox = offsetX, oy = offsetY;
        // end() flushes the full frame and begin() starts an empty one; restartingFrame is raised
        // only for that pair.
        restartingFrame = true;
        end();
        begin();
        restartingFrame = false;
        // The new frame starts where the old one left the GL state; the target is bound
        // again so its binding, stencil and scissor hold.
        blendMode = mode;
        offsetX = ox, offsetY = oy;
        // setTarget re-emits the bind, stencil and scissor commands, so the new frame continues
        // with the same target state.
        if (target) setTarget(target);
    } else if (segmentVertexCount() + verts > segmentVertices) {
        // Indices are 16-bit and relative to the segment's first vertex, so a new segment restarts
        // numbering at 0 and keeps them in range.
        commands.writeUploadSegment(vertexCount, indexCount);
        segmentFloats = vertexCount;
        segmentIndices = indexCount;
    }
    return true;
}

void Renderer::addQuad(bool rotated, float srcX, float srcY, float srcW, float srcH, float offX, float offY,
                       float dstW, float dstH, float texW, float texH) {
    // A refused quad is dropped without adding vertices or indices.
    if (!reserve(4 * kFloatsPerVertex, 6, quadsPerSegment * 4)) return;
    const RenderTarget* t = currentRenderTarget;
    const Matrix2D& m = t->matrix;
    float colour = vertexColour(std::min(t->alpha, 1.0f));
    // The quad's origin is the target matrix applied to the render offset plus the quad's own
    // offset.
    float ox = offsetX + offX, oy = offsetY + offY;
    float px = m.tx + m.a * ox + m.c * oy;
    float py = m.ty + m.b * ox + m.d * oy;
    // Texture coordinates are normalised by the texture size. A 16 × 16 source at (32, 0) in a 64
    // × 64 texture gives u from 0.5 to 0.75 and v from 0 to 0.25.
    float uL = srcX / texW, vT = srcY / texH;
    float u[4], v[4];
    if (!rotated) {
        float uR = uL + srcW / texW, vB = vT + srcH / texH;
        u[0] = uL, v[0] = vT, u[1] = uR, v[1] = vT, u[2] = uR, v[2] = vB, u[3] = uL, v[3] = vB;
    } else {
        // A rotated source region lies turned by a quarter in the texture, so its width and height
        // swap and the corner coordinates rotate.
        float uR = uL + srcH / texW, vB = vT + srcW / texH;
        u[0] = uR, v[0] = vT, u[1] = uR, v[1] = vB, u[2] = uL, v[2] = vB, u[3] = uL, v[3] = vT;
    }
    // The corners run from the origin along the matrix's x axis, then across, then back along its
    // y axis, matching the uv order above.
    const float xs[4] = {px, px + m.a * dstW, px + m.a * dstW + m.c * dstH, px + m.c * dstH};
    const float ys[4] = {py, py + m.b * dstW, py + m.b * dstW + m.d * dstH, py + m.d * dstH};
    auto n = static_cast<std::uint16_t>(segmentVertexCount());
    float* out = vertices.get() + vertexCount;
    for (int k = 0; k < 4; ++k) {
        out[0] = xs[k], out[1] = ys[k], out[2] = u[k], out[3] = v[k], out[4] = colour;
        out += kFloatsPerVertex;
    }
    vertexCount += 4 * kFloatsPerVertex;
    std::uint16_t* idx = indices.get() + indexCount;
    // The quad is two triangles sharing the diagonal from corner 0 to corner 2.
    const std::uint16_t order[6] = {0, 1, 2, 0, 2, 3};
    for (int k = 0; k < 6; ++k) idx[k] = static_cast<std::uint16_t>(n + order[k]);
    indexCount += 6;
}

void Renderer::drawTriangles(std::int32_t bitmapDataId, std::int32_t sourceKind, std::int32_t triangles) {
    // The filter comes from the current target: with one set the draw is recorded as filtered and
    // never merges; without one it may merge with the previous textured draw.
    FilterData* filter = currentRenderTarget->filter;
    if (filter) {
        commands.writeFilteredTriangles(bitmapDataId, filter->id, sourceKind, triangles);
    } else {
        commands.writeTexturedTriangles(bitmapDataId, sourceKind, triangles);
    }
}

void Renderer::drawTexQuad(std::int32_t bitmapDataId, std::int32_t sourceKind, bool rotated, float srcX, float srcY,
                           float srcW, float srcH, float offX, float offY, float dstW, float dstH, float texW,
                           float texH) {
    RenderTarget* t = currentRenderTarget;
    // For a render buffer's picture, the offsets are folded into the translation, and the quad is
    // mirrored about 2·offY + dstH. For offY 10 and dstH 20, y = 10 maps to 30 and y = 30 maps to
    // 10, so the quad keeps its place.
    if (sourceKind == 1) {
        // A render buffer's picture is upside down: mirror the quad in place.
        Matrix2D saved = t->matrix;
        float ox = offsetX, oy = offsetY;
        Matrix2D shifted = saved;
        shifted.tx = saved.tx + saved.a * ox + saved.c * oy;
        shifted.ty = saved.ty + saved.b * ox + saved.d * oy;
        t->matrix = concat(shifted, flipped(0, 2 * offY + dstH));
        // The offsets are already inside the shifted matrix, so they are zeroed for addQuad and
        // restored afterwards.
        offsetX = offsetY = 0;
        addQuad(rotated, srcX, srcY, srcW, srcH, offX, offY, dstW, dstH, texW, texH);
        t->matrix = saved;
        offsetX = ox, offsetY = oy;
    } else {
        addQuad(rotated, srcX, srcY, srcW, srcH, offX, offY, dstW, dstH, texW, texH);
    }
    drawTriangles(bitmapDataId, sourceKind, 2);
}

void Renderer::setBlendMode(std::int32_t mode) {
    // A change to the current mode is not recorded again.
    if (mode == blendMode) return;
    blendMode = mode;
    commands.writeBlendMode(mode);
}

void Renderer::pushStencil(float x, float y, float w, float h) {
    RenderTarget* t = currentRenderTarget;
    // The first level turns stenciling on and clears the stencil, so marks from earlier use do not
    // leak in; levels count from 0.
    if (t->stencilDepth == 0) {
        t->stencilOn = true;
        commands.writeStencilOn();
        commands.writeClear(false, false, true);
    }
    std::int32_t level = t->stencilDepth++;
    // The clip rectangle goes into the vertex data as an ordinary quad, followed by the push
    // command for its level.
    addQuad(false, 0, 0, 1, 1, x, y, w, h, 1, 1);
    commands.writePushMask(level);
}

void Renderer::popStencil(float x, float y, float w, float h) {
    RenderTarget* t = currentRenderTarget;
    // A pop with no level pushed is ignored.
    if (t->stencilDepth <= 0) return;
    // When the outermost level is popped, stenciling is switched off without drawing, since no
    // outer rectangle remains.
    if (--t->stencilDepth == 0) {
        t->stencilOn = false;
        commands.writeStencilOff();
        return;
    }
    // For inner levels, the rectangle is drawn again with the level that is now current.
    addQuad(false, 0, 0, 1, 1, x, y, w, h, 1, 1);
    commands.writePopMask(t->stencilDepth);
}

RenderTarget* Renderer::newRenderTarget(float width, float height) {
    auto* t = new RenderTarget();
    // Non-positive sizes become 1.
    t->width = width > 0 ? width : 1;
    t->height = height > 0 ? height : 1;
    // When createRenderBuffer gives none, renderBufferId stays 0.
    if (RenderBufferBase* buffer = createRenderBuffer()) t->renderBufferId = buffer->id;
    if (t->stencilOn) {
        commands.writeStencilOn();
    } else {
        commands.writeStencilOff();
    }
    commands.writeScissorOff();
    // The new target is resized, bound and cleared, then made current; the caller releases it with
    // releaseRenderTarget.
    commands.writeResizeTarget(t->renderBufferId, t->width, t->height);
    commands.writeBindTarget(t->renderBufferId, t->width, t->height);
    commands.writeClearScreen();
    currentRenderTarget = t;
    return t;
}

void Renderer::setTarget(RenderTarget* t) {
    currentRenderTarget = t;
    // The bind is followed by this target's own stencil and scissor state, so settings left on by
    // the previous target are switched back.
    commands.writeBindTarget(t->renderBufferId, t->width, t->height);
    if (t->stencilOn) {
        commands.writeStencilOn();
    } else {
        commands.writeStencilOff();
    }
    if (t->scissorOn) {
        commands.writeScissorOn(t->scissorRect[0], t->scissorRect[1], t->scissorRect[2], t->scissorRect[3]);
    } else {
        commands.writeScissorOff();
    }
}

void Renderer::drawTargetTexture(RenderTarget* t, float width, float height) {
    // Source and texture sizes are equal, so the quad covers the whole picture with uv running
    // from 0 to 1.
    addQuad(false, 0, 0, width, height, 0, 0, width, height, width, height);
    // The filter is taken from the current target, not from t, whose picture is the one being
    // drawn.
    if (FilterData* filter = currentRenderTarget->filter) {
        commands.writeFilteredRenderBuffer(t->renderBufferId, filter->id);
    } else {
        commands.writeDrawRenderBuffer(t->renderBufferId);
    }
}

namespace {

// The parts of the walk that need the renderer's state but are not part of its interface.
class Walk {
public:
    explicit Walk(Renderer& r) : r(r) {}

    std::int32_t drawChild(DisplayNode* c, RenderTarget* target, float dx, float dy);
    std::int32_t clipPath(DisplayNode* c, RenderTarget* target, float dx, float dy);
    std::int32_t blendMaskPath(DisplayNode* c, RenderTarget* target, float dx, float dy);
    std::int32_t filterPath(DisplayNode* c, std::vector<FilterData*>& list, RenderTarget* target, float dx,
                            float dy);
    // Draws c by clip path or drawNode, as its rectangles say.
    std::int32_t drawClipped(DisplayNode* c, RenderTarget* target, float dx, float dy) {
        if (emptyRect(c->maskRect) && emptyRect(c->scrollRect)) return r.drawNode(c, target, dx, dy);
        return clipPath(c, target, dx, dy);
    }

    Renderer& r;
};

std::int32_t Walk::clipPath(DisplayNode* c, RenderTarget* target, float dx, float dy) {
    bool scrolls;
    RectF rect = clipRect(c, scrolls);
    // A clip without area hides the node entirely; the count is 0.
    if (rect.width <= 0 || rect.height <= 0) return 0;
    if (scrolls) {
        // Scrolling shifts the content by the rectangle's origin while the window stays at the
        // node: for scrollRect (50, 0, 100, 100), x0 = 50 + dx − 50.
        dx -= rect.x;
        dy -= rect.y;
    }
    const Matrix2D& m = target->matrix;
    std::int32_t count;
    // An axis-aligned scissor cannot follow rotation or skew, nor intersect with an active clip,
    // so these cases use stencil rectangles.
    if (target->clipActive || m.b != 0 || m.c != 0) {
        r.offsetX = dx, r.offsetY = dy;
        r.pushStencil(rect.x, rect.y, rect.width, rect.height);
        count = r.drawNode(c, target, dx, dy);
        // drawNode leaves the offsets at zero, so they are set again before the pop quad.
        r.offsetX = dx, r.offsetY = dy;
        r.popStencil(rect.x, rect.y, rect.width, rect.height);
        r.offsetX = r.offsetY = 0;
        return count;
    }
    float x0 = rect.x + dx, y0 = rect.y + dy, x1 = x0 + rect.width, y1 = y0 + rect.height;
    float left, top, right, bottom;
    // Scale may be negative, so min and max order the edges. With a = −1, x from 10 to 30 becomes
    // −30 to −10.
    if (m.a != 1 || m.d != 1) {
        float ax = m.a * x0 + m.tx, bx = m.a * x1 + m.tx, ay = m.d * y0 + m.ty, by = m.d * y1 + m.ty;
        left = std::min(ax, bx), right = std::max(ax, bx), top = std::min(ay, by), bottom = std::max(ay, by);
    } else {
        left = x0 + m.tx, right = x1 + m.tx, top = y0 + m.ty, bottom = y1 + m.ty;
    }
    bool recorded = false;
    // Only the call that records the rectangle on the target clears it afterwards. The stored
    // rectangle lets setTarget restore the scissor after an off-screen detour.
    if (!target->scissorOn) {
        target->scissorOn = true;
        target->scissorRect[0] = left, target->scissorRect[1] = -bottom;
        target->scissorRect[2] = right - left, target->scissorRect[3] = bottom - top;
        recorded = true;
    }
    r.commands.writeScissorOn(left, -bottom, right - left, bottom - top);
    // While clipActive is set, a nested clip inside this node takes the stencil path.
    target->clipActive = true;
    count = r.drawNode(c, target, dx, dy);
    if (recorded) {
        target->scissorOn = false;
        std::fill(std::begin(target->scissorRect), std::end(target->scissorRect), 0.0f);
    }
    r.commands.writeScissorOff();
    target->clipActive = false;
    return count;
}

std::int32_t Walk::blendMaskPath(DisplayNode* c, RenderTarget* target, float dx, float dy) {
    bool scrolls;
    RectF rect = clipRect(c, scrolls);
    bool clips = rect.width > 0 && rect.height > 0;
    // A scroll rectangle scrolls the content and keeps its window at the node's origin, as it
    // does without a blend mode or mask.
    if (scrolls) {
        dx -= rect.x;
        dy -= rect.y;
    }
    DisplayNode* m = c->mask;
    // A mask that became the node's ancestor after it was set (the tree changed since) would
    // draw the node again inside its own mask: it is left out.
    if (m && c->isSelfOrAncestor(m)) m = nullptr;
    if (m) {
        const Matrix2D& lm = m->localMatrix();
        // A mask whose local matrix has a zero column collapses to nothing, which hides the node;
        // nothing is drawn.
        if ((lm.a == 0 && lm.b == 0) || (lm.c == 0 && lm.d == 0)) return 0;
    }
    auto push = [&] {
        if (!clips) return;
        r.offsetX = dx, r.offsetY = dy;
        r.pushStencil(rect.x, rect.y, rect.width, rect.height);
        r.offsetX = r.offsetY = 0;
    };
    auto pop = [&] {
        if (!clips) return;
        r.offsetX = dx, r.offsetY = dy;
        r.popStencil(rect.x, rect.y, rect.width, rect.height);
        r.offsetX = r.offsetY = 0;
    };
    bool hasChildren = false;
    if (ContainerNode* cn = c->asContainer()) hasChildren = !cn->children.empty();
    // Without a mask, and unless the node is a container or armature with children, the blend mode
    // applies directly. Otherwise the node's content is first composed off-screen, so the mode
    // applies to the whole.
    if (!m && !(drawsChildrenOnly(c) && hasChildren)) {
        push();
        r.setBlendMode(c->blendMode);
        std::int32_t count = r.drawNode(c, target, dx, dy);
        pop();
        return count;
    }
    RectF b = c->measure(false);
    if (b.width <= 0 || b.height <= 0) return 0;
    RenderTarget* buffer = r.newRenderTarget(b.width, b.height);
    // Drawing at −b.x, −b.y puts the bounds' top-left corner at the buffer's origin.
    std::int32_t count = r.drawNode(c, buffer, -b.x, -b.y);
    if (m) {
        RenderTarget* maskBuffer = r.newRenderTarget(b.width, b.height);
        Matrix2D mw = m->worldMatrix();
        Matrix2D world = c->worldMatrix();
        Matrix2D mm;
        // Any invertible world matrix places the mask through its inverse: a quarter turn
        // has a = d = 0 and inverts all the same.
        if (invertible(world)) {
            // This places the mask in the node's local space: the inverse of the node's world
            // matrix followed by the mask's world matrix.
            mm = concat(invert(world), mw);
        } else {
            // The mask's matrix relative to the node through the local matrices.
            for (DisplayNode* p = m; p && p != c && p->depth > c->depth; p = p->parent) {
                Matrix2D local = p->localMatrix();
                if (p->scrollRect.width > 0 || p->scrollRect.height > 0) {
                    local = concat(local, Matrix2D{1, 0, 0, 1, -p->scrollRect.x, -p->scrollRect.y});
                }
                mm = concat(local, mm);
            }
        }
        // This shifts the mask into the buffer's coordinates, matching the −b.x, −b.y used for the
        // content.
        mm.tx -= b.x;
        mm.ty -= b.y;
        maskBuffer->matrix = mm;
        count += r.drawNode(m, maskBuffer, 0, 0);
        // The buffer's matrix flips the mask picture so it lands upright on the content.
        buffer->matrix = flipped(0, maskBuffer->height);
        r.setTarget(buffer);
        r.setBlendMode(3);
        r.drawTargetTexture(maskBuffer, maskBuffer->width, maskBuffer->height);
        r.releaseRenderTarget(maskBuffer);
    }
    r.setTarget(target);
    // The composite is drawn only when something was drawn; the extra 1 counts its quad.
    if (count >= 1) {
        r.setBlendMode(c->blendMode);
        count += 1;
        push();
        Matrix2D saved = target->matrix;
        // The flip about b.y + dy + b.height places the upside-down picture upright over the
        // node's bounds.
        target->matrix = concat(saved, flipped(b.x + dx, b.y + dy + b.height));
        r.drawTargetTexture(buffer, buffer->width, buffer->height);
        target->matrix = saved;
        pop();
    }
    r.releaseRenderTarget(buffer);
    // newRenderTarget and setTarget changed the current target, so it is set back for the caller.
    r.currentRenderTarget = target;
    return count;
}

std::int32_t Walk::filterPath(DisplayNode* c, std::vector<FilterData*>& list, RenderTarget* target, float dx,
                              float dy) {
    // Only this narrow case applies the filter quad by quad through target->filter; every other
    // case renders the node into an off-screen picture first.
    if (!c->mask && !drawsChildrenOnly(c) && list.size() == 1 &&
        (list[0]->type == 1 || (list[0]->type == 4 && !list[0]->hasPadding))) {
        r.setBlendMode(c->blendMode);
        FilterData* saved = target->filter;
        target->filter = list[0];
        std::int32_t count = drawClipped(c, target, dx, dy);
        target->filter = saved;
        return count;
    }
    RectF b = c->measure(false);
    if (b.width <= 0 || b.height <= 0) return 0;
    RenderTarget* buffer = r.newRenderTarget(b.width, b.height);
    std::int32_t count;
    if (c->mask) {
        // A mask is still honoured inside the buffer; the blend mode is applied later, when the
        // result is drawn.
        count = blendMaskPath(c, buffer, -b.x, -b.y);
    } else {
        count = drawClipped(c, buffer, -b.x, -b.y);
    }
    // Nothing drawn: the original target is rebound and the buffer released, with nothing
    // composited.
    if (count <= 0) {
        r.setTarget(target);
        r.releaseRenderTarget(buffer);
        r.currentRenderTarget = target;
        return 0;
    }
    r.setBlendMode(c->blendMode);
    RenderTarget* picture = buffer;
    // Every filter but the last runs as a pass into a new buffer. With three filters: buffer → f0
    // → p1 → f1 → p2, then p2 is drawn onto the target with f2.
    for (size_t k = 0; k + 1 < list.size(); ++k) {
        RenderTarget* next = r.newRenderTarget(picture->width, picture->height);
        next->matrix = flipped(0, next->height);
        next->filter = list[k];
        r.drawTargetTexture(picture, picture->width, picture->height);
        next->filter = nullptr;
        // Each intermediate picture is released once the next pass has consumed it; the first
        // buffer is released at the end.
        if (picture != buffer) r.releaseRenderTarget(picture);
        picture = next;
    }
    r.setTarget(target);
    Matrix2D saved = target->matrix;
    FilterData* savedFilter = target->filter;
    Matrix2D folded = saved;
    // The node's offset and its bounds' origin are folded into the translation, so the flip acts
    // on the picture's own height.
    folded.tx = saved.tx + saved.a * (b.x + dx) + saved.c * (b.y + dy);
    folded.ty = saved.ty + saved.b * (b.x + dx) + saved.d * (b.y + dy);
    target->matrix = concat(folded, flipped(0, picture->height));
    target->filter = list.back();
    r.drawTargetTexture(picture, picture->width, picture->height);
    target->filter = savedFilter;
    target->matrix = saved;
    if (picture != buffer) r.releaseRenderTarget(picture);
    r.releaseRenderTarget(buffer);
    r.currentRenderTarget = target;
    return count + 1;
}

std::int32_t Walk::drawChild(DisplayNode* c, RenderTarget* target, float dx, float dy) {
    // Hidden nodes, nodes with zero or NaN alpha, and nodes serving as another node's mask are
    // skipped; a mask is drawn only through blendMaskPath.
    if (!c->visible || !(c->alpha > 0) || c->maskOwner) return 0;
    std::vector<FilterData*> list;
    for (const FilterRef& ref : c->filters) {
        // Empty entries and destroyed filters are skipped.
        if (FilterData* f = ref.get()) list.push_back(f);
    }
    // Filters take precedence over blend modes and masks, which take precedence over plain
    // drawing; the filter and mask paths also handle the other features themselves.
    if (!list.empty()) return filterPath(c, list, target, dx, dy);
    if (c->blendMode != 0 || c->mask) return blendMaskPath(c, target, dx, dy);
    r.setBlendMode(0);
    return drawClipped(c, target, dx, dy);
}

}  // namespace

std::int32_t Renderer::drawNode(DisplayNode* node, RenderTarget* target, float dx, float dy) {
    // Each level of a tree takes up to two calls (its cache's picture, then itself).
    constexpr std::int32_t kMaxNesting = 2 * kMaxDisplayDepth + 2;
    // Each nesting level is counted, so a cycle through masks or caches cannot recurse without
    // bound.
    if (drawNesting_ >= kMaxNesting) {
        Log::print(Log::Error, "drawNode: masks nest the display list deeper than %d levels; the rest is not drawn",
                   kMaxNesting);
        return 0;
    }
    struct Nesting {
        std::int32_t& depth;
        // The counter rises on entry and falls on every return, including early ones.
        explicit Nesting(std::int32_t& d) : depth(++d) {}
        ~Nesting() { --depth; }
    } nesting(drawNesting_);
    const std::int32_t cacheLimit = RendererLimits::current().maxTextureSize;
    RectF b;
    // A picture larger than a texture can hold (or of no finite size) is drawn uncached.
    if (node->cacheAsBitmap) {
        b = node->measure(false);
        // The negated comparison also rejects NaN sizes.
        if (!(b.width <= static_cast<float>(cacheLimit) && b.height <= static_cast<float>(cacheLimit)) ||
            !std::isfinite(b.x) || !std::isfinite(b.y)) {
            // cacheAsBitmap is turned off only for the recursive call, so it takes the uncached
            // branch; the bounds are still recorded.
            node->bounds = b;
            node->cacheAsBitmap = false;
            std::int32_t count = drawNode(node, target, dx, dy);
            node->cacheAsBitmap = true;
            return count;
        }
    }
    if (node->cacheAsBitmap) {
        node->bounds = b;
        std::int32_t count = 1;
        if (b.width <= 0 || b.height <= 0) return 0;
        // The cached picture is redrawn only when the node is dirty or has no cache yet; otherwise
        // the existing picture is reused.
        if (node->dirty || !node->cache) {
            RenderTarget* remembered = currentRenderTarget;
            RenderTarget* cache = node->cache;
            if (cache) {
                commands.writeBindTarget(cache->renderBufferId, cache->width, cache->height);
                // The existing buffer is reused: it is resized when the bounds changed, and only
                // cleared when the size is the same.
                if (cache->width != b.width || cache->height != b.height) {
                    cache->width = b.width;
                    cache->height = b.height;
                    commands.writeResizeTarget(cache->renderBufferId, b.width, b.height);
                } else {
                    commands.writeClearScreen();
                }
                setTarget(cache);
            } else {
                cache = node->cache = newRenderTarget(b.width, b.height);
            }
            // The content is drawn flipped into the cache, so it comes out upright when
            // drawTargetTexture places it below without a further flip.
            cache->matrix = flipped(0, b.height);
            node->cacheAsBitmap = false;
            // The extra 1 counts the quad that draws the cache.
            count = drawNode(node, cache, -b.x, -b.y) + 1;
            node->cacheAsBitmap = true;
            setTarget(remembered);
        }
        // The picture is placed at the bounds' origin by way of the offsets, which are zeroed
        // again afterwards so later quads do not inherit them.
        offsetX = dx + b.x, offsetY = dy + b.y;
        drawTargetTexture(node->cache, node->cache->width, node->cache->height);
        offsetX = offsetY = 0;
        node->dirty = false;
        return count;
    }

    RenderTarget* saved = currentRenderTarget;
    currentRenderTarget = target;
    offsetX = dx, offsetY = dy;
    // The node's own content is drawn with the offsets set; resetting them keeps later quads from
    // inheriting them.
    std::int32_t count = node->drawContent(*this, dx, dy);
    offsetX = offsetY = 0;

    if (ContainerNode* container = node->asContainer()) {
        Walk walk(*this);
        // A copy: drawing may not change the list, but a script callback during text
        // drawing must not invalidate the iteration either.
        std::vector<DisplayNode*> children = container->children;
        for (DisplayNode* c : children) {
            float alpha = target->alpha;
            std::int32_t tint = target->tint;
            // Alpha multiplies down the tree (a parent at 0.5 and a child at 0.4 give 0.2). A
            // child's tint replaces the inherited one unless it is white.
            target->alpha = alpha * c->alpha;
            if (c->tint != 0xFFFFFF) target->tint = c->tint;
            float ox, oy;
            Matrix2D matrix;
            // A transformed child carries its position in the local matrix and only its anchor as
            // an offset; an untransformed child carries everything as an offset and leaves the
            // matrix as it is.
            if (c->hasTransform) {
                matrix = target->matrix;
                Matrix2D local = c->localMatrix();
                local.tx = c->x + dx;
                local.ty = c->y + dy;
                target->matrix = concat(matrix, local);
                ox = -c->anchorOffsetX, oy = -c->anchorOffsetY;
            } else {
                ox = c->x + dx - c->anchorOffsetX, oy = c->y + dy - c->anchorOffsetY;
            }
            // A child's path may switch targets, so the current target is set again before and
            // after each child.
            currentRenderTarget = target;
            count += walk.drawChild(c, target, ox, oy);
            currentRenderTarget = target;
            target->alpha = alpha;
            target->tint = tint;
            if (c->hasTransform) target->matrix = matrix;
        }
    }
    // The caller's target is restored; when there was none, the drawn target stays current.
    currentRenderTarget = saved ? saved : target;
    return count;
}

}  // namespace nimbo
