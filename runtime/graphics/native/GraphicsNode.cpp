/*
 * Records a script's Graphics drawing calls as an ordered list of fill, gradient-fill and stroke
 * paths, and widens an integer-sized extent as they grow. Commands arrive through applyCommand;
 * each drawing call hands its segment to inBoth, moves the pen (lastX, lastY) and calls
 * invalidate. invalidate raises needsRedraw and marks the tree dirty. drawContent adds a quad and
 * writes a graphics command for it. Only when needsRedraw is set, or the drawn area changed, does
 * redraw replay every path into the shared 2D canvas and copy the result into this node's GL
 * texture. A drawing larger than the texture limit is drawn only where the current target shows
 * it, plus a margin.
 */
#include "runtime/graphics/native/GraphicsNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "runtime/core/foundation/Log.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/canvas/CanvasRenderingContext2D.h"
#include "runtime/graphics/native/RenderTarget.h"
#include "runtime/graphics/native/Renderer.h"
#include "runtime/graphics/native/RendererLimits.h"
#include "runtime/graphics/webgl/WebGLObject.h"

namespace nimbo {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2;
constexpr float kTwoPiF = static_cast<float>(2 * kPi);

}  // namespace

// ---- paths ----

void GraphicsPath::arc(float cx, float cy, float rx, float ry, float start, float end, bool anticlockwise) {
    const float halfPi = static_cast<float>(kHalfPi);
    // h is start's remainder within a quarter turn. Going clockwise, the first segment therefore
    // ends on the next multiple of pi/2, and later segments are whole quarters until end.
    float h = std::fmod(start, halfPi);
    // A start just short of a boundary skips it. With start = pi/2 - 0.0005, h becomes -0.0005 and
    // the first segment ends at pi, not after a sliver.
    if (halfPi - h < 0.001f) h -= halfPi;
    float s = start;
    float t = anticlockwise ? std::max(s - halfPi - h, end) : std::min(s + halfPi - h, end);
    float px = cx + rx * std::cos(s), py = cy + ry * std::sin(s);
    // The arc continues the current subpath when its first point is already the pen position in
    // arcX/arcY; otherwise it starts a new subpath there.
    if (px != arcX || py != arcY) moveTo(px, py);
    // At most four quarter segments: a whole turn, whatever the angles' size.
    for (int segment = 0; segment < 4; ++segment) {
        // The cubic control points lie along the tangents at distance 4/3 * tan(sweep/4), the
        // usual approximation of a circular arc by one cubic per quarter or less.
        float k = std::tan((t - s) / 4) * 4.0f / 3.0f;
        float ex = cx + rx * std::cos(t), ey = cy + ry * std::sin(t);
        cubicTo(px - rx * std::sin(s) * k, py + ry * std::cos(s) * k, ex + rx * std::sin(t) * k,
                ey - ry * std::cos(t) * k, ex, ey);
        // t == t is false only for NaN, so a NaN angle ends the arc after one segment.
        if (t == end || !(t == t)) break;
        s = t, px = ex, py = ey;
        t = anticlockwise ? std::max(t - halfPi, end) : std::min(t + halfPi, end);
    }
}

void GraphicsPath::ellipse(float cx, float cy, float rx, float ry) {
    moveTo(cx + rx, cy);
    // Setting arcX/arcY to the start point stops arc from issuing a second moveTo.
    arcX = cx + rx, arcY = cy;
    arc(cx, cy, rx, ry, 0, kTwoPiF, false);
}

void GraphicsPath::roundRect(float x, float y, float w, float h, float ellipseWidth, float ellipseHeight) {
    float rx = ellipseWidth * 0.5f;
    // An ellipseHeight of -1 means round corners, with both radii half the width.
    float ry = ellipseHeight == -1 ? rx : ellipseHeight * 0.5f;
    if (rx < 0 || ry < 0) {
        moveTo(x, y);
        lineTo(x + w, y);
        lineTo(x + w, y + h);
        lineTo(x, y + h);
        lineTo(x, y);
        return;
    }
    // Radii are clamped to half the sides. When both reach half, the shape is a full ellipse: a 10
    // by 10 rect with ellipse sizes of 20 becomes a circle of radius 5.
    rx = std::min(rx, w / 2);
    ry = std::min(ry, h / 2);
    if (rx == w / 2 && ry == h / 2) {
        ellipse(x + rx, y + ry, rx, ry);
        return;
    }
    float r = x + w, b = y + h;
    // The outline starts just above the bottom-right corner and goes round through the four
    // corners, each drawn as a quadratic with the corner as control point.
    moveTo(r, b - ry);
    curveTo(r, b, r - rx, b);
    lineTo(x + rx, b);
    curveTo(x, b, x, b - ry);
    lineTo(x, y + ry);
    curveTo(x, y, x + rx, y);
    lineTo(r - rx, y);
    curveTo(r, y, r, y + ry);
    lineTo(r, b - ry);
}

// ---- node ----

GraphicsNode::GraphicsNode(DisplayNode* ownerNode) : DisplayNode(kGraphicsNode), ownerNode_(ownerNode) {}

GraphicsNode::~GraphicsNode() { dispose(); }

std::uint32_t GraphicsNode::rgba(std::int32_t rgb, float alpha) {
    // Packs 0xRRGGBBAA, with alpha rounded down to a byte: rgb 0xFF8040 at alpha 0.5 gives
    // 0xFF80407F. A value above 0xFFFFFF loses its top byte and gets red 0xFF instead.
    std::uint32_t c = static_cast<std::uint32_t>(rgb) << 8;
    if (rgb > 0xFFFFFF) c |= 0xFF000000u;
    // Alpha outside 0..1 (or NaN) is clamped: the conversion to a byte must stay defined.
    float a = alpha > 0 ? std::min(alpha, 1.0f) : 0.0f;
    return (c & 0xFFFFFF00u) | static_cast<std::uint32_t>(a * 255);
}

void GraphicsNode::extendX(float v) {
    // Points are widened by the stroke margins, and extent keeps minX/minY with sizes rounded up.
    // With points 0.5 and 10.2 and no stroke, extent is 10 wide.
    minX = std::min(minX, v - static_cast<float>(strokeBefore));
    maxX = std::max(maxX, v + static_cast<float>(strokeAfter));
    extent = RectF{minX, minY, std::ceil(maxX - minX), std::ceil(maxY - minY)};
}

void GraphicsNode::extendY(float v) {
    minY = std::min(minY, v - static_cast<float>(strokeBefore));
    maxY = std::max(maxY, v + static_cast<float>(strokeAfter));
    extent = RectF{minX, minY, std::ceil(maxX - minX), std::ceil(maxY - minY)};
}

void GraphicsNode::moveCurrent(float x, float y) {
    // A moveTo leaves the pen uncounted, so a bare move adds nothing to the extent. The first
    // segment drawn from the pen then adds its starting point.
    if (!positionInBounds) {
        extend(lastX, lastY);
        positionInBounds = true;
    }
    lastX = x, lastY = y;
    extend(x, y);
}

void GraphicsNode::arcBounds(float x, float y, float r, float from, float to) {
    // Angles within 0.01 of each other are taken as a whole circle, so the full square around the
    // centre is added.
    if (std::fabs(from - to) < 0.01f) {
        extend(x - r, y - r);
        extend(x + r, y + r);
        return;
    }
    double f = from, t = to;
    // Wraps t past f so that the sweep always runs forward from f.
    if (f > t) t += 2 * kPi;
    double cosF = r * std::cos(f), cosT = r * std::cos(t), sinF = r * std::sin(f), sinT = r * std::sin(t);
    double lowX = std::min(cosF, cosT), highX = std::max(cosF, cosT);
    double lowY = std::min(sinF, sinT), highY = std::max(sinF, sinT);
    // Quarter turns crossed between the angles; negative ones count for nothing. Four
    // consecutive ones reach every side, so huge angles end after at most four steps.
    double first = std::max(std::ceil(f / kHalfPi), 0.0), last = std::trunc(t / kHalfPi);
    if (first <= last) {
        // Example: from 0 to pi gives first 0 and last 2, so cases 0, 1 and 2 push highX, highY
        // and lowX out to r. The box is then x from -r to r and y from 0 to r.
        const bool all = last - first >= 3;
        const int steps = all ? 4 : static_cast<int>(last - first) + 1;
        for (int step = 0; step < steps; ++step) {
            switch (all ? step : static_cast<int>(std::fmod(first + step, 4.0))) {
            case 0: highX = r; break;
            case 1: highY = r; break;
            case 2: lowX = -r; break;
            case 3: lowY = -r; break;
            }
        }
    }
    // The box is rounded outward to whole units before the centre is added.
    extend(static_cast<float>(std::floor(lowX)) + x, static_cast<float>(std::floor(lowY)) + y);
    extend(static_cast<float>(std::ceil(highX)) + x, static_cast<float>(std::ceil(highY)) + y);
}

void GraphicsNode::invalidate() {
    needsRedraw = true;
    // A cached ancestor (or the node itself when cached) must draw its picture again.
    DisplayNode* inTree = ownerNode_ ? ownerNode_ : this;
    inTree->markDirty(inTree->cacheAsBitmap);
}

void GraphicsNode::beginFill(std::uint32_t colour) {
    auto path = std::make_unique<GraphicsPath>();
    path->type = GraphicsPath::kFill;
    path->colour = colour;
    GraphicsPath* fill = path.get();
    // A fill goes just before the current stroke, so that replay, which draws in list order,
    // paints it under that stroke.
    auto at = paths.end();
    if (currentStroke) {
        // The stroke is nearly always the last path: looked for from the end, so that a drawing
        // of many shapes costs no more per shape as it grows.
        auto stroke = std::find_if(paths.rbegin(), paths.rend(),
                                   [&](const auto& p) { return p.get() == currentStroke; });
        // prev of the reverse iterator's base is the stroke path itself, so the insert lands in
        // front of it.
        if (stroke != paths.rend()) at = std::prev(stroke.base());
    }
    paths.insert(at, std::move(path));
    currentFill = fill;
    // Once another path exists, the new fill starts from the pen position.
    if (paths.size() >= 2) fill->moveTo(lastX, lastY);
}

void GraphicsNode::beginGradientFill(std::int32_t type, const float matrix[6],
                                     std::vector<std::pair<float, std::uint32_t>> stops) {
    auto path = std::make_unique<GraphicsPath>();
    path->type = GraphicsPath::kGradientFill;
    path->gradientType = type;
    std::memcpy(path->matrix, matrix, sizeof path->matrix);
    path->stops = std::move(stops);
    currentFill = path.get();
    // A gradient fill is appended at the end of the list, after any stroke.
    paths.push_back(std::move(path));
    if (paths.size() >= 2) currentFill->moveTo(lastX, lastY);
}

void GraphicsNode::endFill() {
    currentFill = nullptr;
    invalidate();
}

void GraphicsNode::lineStyle(std::int32_t thickness, std::uint32_t colour) {
    // A thickness below 1 ends stroking: later segments get no stroke and no stroke margin.
    if (thickness < 1) {
        currentStroke = nullptr;
        strokeBefore = strokeAfter = 0;
        return;
    }
    std::int32_t half = static_cast<std::int32_t>(std::ceil(thickness * 0.5));
    // The margins by which stroked points widen the extent. Thickness 1 gives 0 before and 1
    // after, thickness 3 gives 1 and 2, and otherwise both are ceil(thickness/2), so 4 gives 2 and
    // 2 and 5 gives 3 and 3.
    strokeBefore = thickness == 1 ? 0 : thickness == 3 ? 1 : half;
    strokeAfter = thickness == 1 ? 1 : thickness == 3 ? 2 : half;
    auto path = std::make_unique<GraphicsPath>();
    path->type = GraphicsPath::kStroke;
    path->thickness = thickness;
    path->colour = colour;
    // Every lineStyle call starts a new stroke path at the pen, so earlier strokes keep their own
    // style.
    path->moveTo(lastX, lastY);
    currentStroke = path.get();
    paths.push_back(std::move(path));
}

void GraphicsNode::moveTo(float x, float y) {
    inBoth([&](GraphicsPath& p) { p.moveTo(x, y); });
    positionInBounds = false;
    lastX = x, lastY = y;
    invalidate();
}

void GraphicsNode::lineTo(float x, float y) {
    inBoth([&](GraphicsPath& p) { p.lineTo(x, y); });
    moveCurrent(x, y);
    invalidate();
}

void GraphicsNode::curveTo(float cx, float cy, float x, float y) {
    inBoth([&](GraphicsPath& p) { p.curveTo(cx, cy, x, y); });
    extend(cx, cy);
    extend(x, y);
    moveCurrent(x, y);
    invalidate();
}

void GraphicsNode::cubicCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    inBoth([&](GraphicsPath& p) { p.cubicTo(c1x, c1y, c2x, c2y, x, y); });
    extend(c1x, c1y);
    extend(c2x, c2y);
    extend(x, y);
    moveCurrent(x, y);
    invalidate();
}

void GraphicsNode::drawRect(float x, float y, float w, float h) {
    inBoth([&](GraphicsPath& p) {
        p.moveTo(x, y);
        p.lineTo(x + w, y);
        p.lineTo(x + w, y + h);
        p.lineTo(x, y + h);
        p.lineTo(x, y);
    });
    // The far corner is added here and the near corner through moveCurrent, which also leaves the
    // pen at (x, y), where the outline closed.
    extend(x + w, y + h);
    moveCurrent(x, y);
    invalidate();
}

void GraphicsNode::drawRoundRect(float x, float y, float w, float h, float ellipseWidth, float ellipseHeight) {
    inBoth([&](GraphicsPath& p) { p.roundRect(x, y, w, h, ellipseWidth, ellipseHeight); });
    extend(x, y);
    extend(x + w, y + h);
    // The pen ends where roundRect's outline starts and ends, on the right edge above the bottom
    // corner.
    float k = ellipseHeight == 0 ? ellipseWidth * 0.5f : ellipseHeight * 0.5f;
    moveCurrent(x + w, y + h - k);
    invalidate();
}

void GraphicsNode::drawCircle(float x, float y, float r) {
    inBoth([&](GraphicsPath& p) { p.ellipse(x, y, r, r); });
    // The circle's box gets 1 unit more before and 2 units more after its bounds. The pen ends at
    // the angle-0 point, where the ellipse path closes.
    extend(x - r - 1, y - r - 1);
    extend(x + r + 2, y + r + 2);
    moveCurrent(x + r, y);
    invalidate();
}

void GraphicsNode::drawEllipse(float x, float y, float w, float h) {
    inBoth([&](GraphicsPath& p) { p.ellipse(x + w / 2, y + h / 2, w / 2, h / 2); });
    extend(x - 1, y - 1);
    extend(x + w + 2, y + h + 2);
    moveCurrent(x + w, y + h / 2);
    invalidate();
}

void GraphicsNode::drawArc(float x, float y, float r, float start, float end, bool anticlockwise) {
    float adjusted = end;
    // The end is shifted by a full turn when needed, so the sweep goes the requested way.
    // Clockwise from 1 to 0.5, the end becomes 0.5 + 2pi, a sweep of nearly a whole turn.
    if (anticlockwise && start <= end) adjusted -= kTwoPiF;
    if (!anticlockwise && start >= end) adjusted += kTwoPiF;
    inBoth([&](GraphicsPath& p) {
        p.arcX = lastX, p.arcY = lastY;
        p.arc(x, y, r, r, start, adjusted, anticlockwise);
    });
    // arcBounds measures clockwise sweeps, so an anticlockwise arc is measured from end to start,
    // which covers the same points.
    if (anticlockwise) arcBounds(x, y, r, end, start);
    else arcBounds(x, y, r, start, end);
    moveCurrent(x + std::cos(end) * r, y + std::sin(end) * r);
    invalidate();
}

void GraphicsNode::clear() {
    // Leaves extent and the pen as they were; measureContent reports nothing while the list is
    // empty.
    paths.clear();
    currentFill = currentStroke = nullptr;
    invalidate();
}

void GraphicsNode::dispose() {
    // The holder owns the GL texture; the WebGL view over it must not delete it as well.
    if (texture_) texture_->clearName();
    texture_.reset();
    holder_.reset();
    // Forces the next draw to paint a new picture.
    needsRedraw = true;
}

void GraphicsNode::applyCommand(std::int32_t commandId, const CommandArgs& a) {
    switch (commandId) {
    case 148: dispose(); break;
    case 152: beginFill(rgba(a.i(0), a.f(1))); break;
    case 153: {
        float matrix[6];
        for (int k = 0; k < 6; ++k) matrix[k] = a.f(2 + k);
        // Command 153 words: 0 type, 1 stop count, 2 to 7 the matrix, then ratio and colour pairs
        // from word 8. The count is clamped to the pairs present: with 12 words and a count of 5,
        // 2 stops are read.
        std::int32_t n = a.i(1);
        size_t room = a.size() > 8 ? (a.size() - 8) / 2 : 0;
        size_t count = n > 0 ? std::min(static_cast<size_t>(n), room) : 0;
        std::vector<std::pair<float, std::uint32_t>> stops;
        stops.reserve(count);
        for (size_t k = 0; k < count; ++k)
            stops.emplace_back(a.f(8 + 2 * k), static_cast<std::uint32_t>(a.i(9 + 2 * k)));
        beginGradientFill(a.i(0), matrix, std::move(stops));
        break;
    }
    case 154: endFill(); break;
    case 155: lineStyle(a.i(0), rgba(a.i(1), a.f(2))); break;
    case 156: drawRect(a.f(0), a.f(1), a.f(2), a.f(3)); break;
    case 157: drawRoundRect(a.f(0), a.f(1), a.f(2), a.f(3), a.f(4), a.f(5)); break;
    case 158: drawCircle(a.f(0), a.f(1), a.f(2)); break;
    case 159: drawEllipse(a.f(0), a.f(1), a.f(2), a.f(3)); break;
    case 160: moveTo(a.f(0), a.f(1)); break;
    case 161: lineTo(a.f(0), a.f(1)); break;
    case 162: curveTo(a.f(0), a.f(1), a.f(2), a.f(3)); break;
    case 163: cubicCurveTo(a.f(0), a.f(1), a.f(2), a.f(3), a.f(4), a.f(5)); break;
    case 164: drawArc(a.f(0), a.f(1), a.f(2), a.f(3), a.f(4), a.b(5)); break;
    case 165: clear(); break;
    default: break;
    }
}

void GraphicsNode::measureContent(RectF& out) {
    // With no paths, the bounds passed in are left unchanged.
    if (!paths.empty()) out = extent;
}

// None until a redraw has succeeded, and again after one fails.
WebGLTexture* GraphicsNode::readyTexture() { return textureReady ? texture_.get() : nullptr; }

namespace {

// The canvas scale of a picture of the area: the screen's pixels per canvas unit, or 1 for an
// area less than a pixel across.
void areaScale(const RectF& area, float& sx, float& sy) {
    sx = CanvasLayout::canvasScaleX(), sy = CanvasLayout::canvasScaleY();
    if (area.width * sx < 1 || area.height * sy < 1) sx = sy = 1;
}

// The largest side of the node's texture: the device's and the renderer's limit.
int textureLimit(CanvasRenderingContext2D* canvas) {
    int limit = RendererLimits::current().maxTextureSize;
    if (canvas && canvas->maxTextureSize() > 0) limit = std::min(limit, canvas->maxTextureSize());
    // Never below 1, so the texture sizes derived from it stay positive.
    return std::max(limit, 1);
}

bool contains(const RectF& outer, const RectF& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

bool sameRect(const RectF& a, const RectF& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The part of `r` inside `bounds`, in whole units; false when none.
bool intersect(const RectF& r, const RectF& bounds, RectF& out) {
    // The rectangle is first widened outward to whole units, then clipped. Example: {1.5, 2.2, 3,
    // 1} within {0, 0, 10, 10} gives {1, 2, 4, 2}.
    const double left = std::max<double>(std::floor(r.x), bounds.x);
    const double top = std::max<double>(std::floor(r.y), bounds.y);
    const double right = std::min<double>(std::ceil(static_cast<double>(r.x) + r.width),
                                          static_cast<double>(bounds.x) + bounds.width);
    const double bottom = std::min<double>(std::ceil(static_cast<double>(r.y) + r.height),
                                           static_cast<double>(bounds.y) + bounds.height);
    if (!(right > left) || !(bottom > top)) return false;
    out = RectF{static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left),
                static_cast<float>(bottom - top)};
    return true;
}

}  // namespace

bool GraphicsNode::seenArea(const Renderer& r, RectF& seen, RectF& drawn) const {
    // Maps the current target's four corners back through the inverse of its 2x2 matrix and
    // translation, then subtracts the renderer offset. The box around those points is the part of
    // node space the target can show.
    const RenderTarget* target = r.currentRenderTarget;
    if (!target) return false;
    const Matrix2D& m = target->matrix;
    const double det = static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c;
    if (!(std::fabs(det) > 1e-12)) return false;  // flattened: nothing shows
    // The target's corners in the node's space (the quad is placed at the renderer offset).
    const double corners[4][2] = {{0, 0}, {target->width, 0}, {0, target->height}, {target->width, target->height}};
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const auto& corner : corners) {
        const double x = corner[0] - m.tx, y = corner[1] - m.ty;
        const double lx = (m.d * x - m.c * y) / det - r.offsetX, ly = (m.a * y - m.b * x) / det - r.offsetY;
        left = std::min(left, lx), right = std::max(right, lx);
        top = std::min(top, ly), bottom = std::max(bottom, ly);
    }
    auto box = [&](double margin) {
        // Example: a view 100 wide gets 25 added on each side, so the drawn area is 150 wide
        // before both boxes are clipped to the extent.
        const double mx = (right - left) * margin, my = (bottom - top) * margin;
        return RectF{static_cast<float>(left - mx), static_cast<float>(top - my),
                     static_cast<float>(right - left + 2 * mx), static_cast<float>(bottom - top + 2 * my)};
    };
    // What is drawn takes a quarter of the view more on every side, so that a small move
    // draws nothing again.
    return intersect(box(0), extent, seen) && intersect(box(0.25), extent, drawn);
}

std::int32_t GraphicsNode::drawContent(Renderer& r, float, float) {
    // An empty or NaN extent, or no paths, draws nothing and counts no draw.
    if (!(extent.width > 0) || !(extent.height > 0) || paths.empty()) return 0;
    CanvasRenderingContext2D* canvas = r.getTextContext();
    const int limit = textureLimit(canvas);
    float sx = 1, sy = 1;
    areaScale(extent, sx, sy);
    RectF area = extent;
    if (!(std::ceil(extent.width * sx) <= limit) || !(std::ceil(extent.height * sy) <= limit)) {
        // Larger than a texture: only what the target shows, with a margin.
        RectF seen, drawn;
        if (!seenArea(r, seen, drawn)) return 0;
        // The area drawn before is kept while it still covers what is seen and nothing changed, so
        // scrolling within the margin costs no redraw.
        area = needsRedraw || !contains(drawnArea_, seen) ? drawn : drawnArea_;
    }
    // Any change of area forces a new picture, even when the paths are unchanged.
    if (!sameRect(area, drawnArea_)) needsRedraw = true;
    // The quad sits at the area's position in node space, with the area's size.
    r.addQuad(false, 0, 0, area.width, area.height, area.x, area.y, area.width, area.height, area.width, area.height);
    if (FilterData* filter = r.currentRenderTarget ? r.currentRenderTarget->filter : nullptr) {
        r.commands.writeFilteredGraphicsNode(ownerId(), filter->id);
    } else {
        r.commands.writeGraphicsNode(ownerId());
    }
    // The draw still counts when redraw fails; readyTexture then returns none.
    if (needsRedraw) textureReady = redraw(canvas, area);
    return 1;
}

bool GraphicsNode::redraw(CanvasRenderingContext2D* canvas, const RectF& area) {
    if (!canvas || !(area.width > 0) || !(area.height > 0) || paths.empty()) return false;
    float sx = 1, sy = 1;
    areaScale(area, sx, sy);
    // Within the texture limit (the picture is then scaled down to fit), which also keeps
    // the sizes' conversion to int defined.
    const int limit = textureLimit(canvas);
    float fw = std::ceil(area.width * sx), fh = std::ceil(area.height * sy);
    // Sizes at or above the limit, or NaN, become the limit, and the picture is scaled to fit.
    // Example: an area 3000 wide at canvas scale 2 gives 6000; with a limit of 4096 the texture is
    // 4096 wide and drawn at 4096/3000 per unit.
    int tw = !(fw < static_cast<float>(limit)) ? limit : std::max(static_cast<int>(fw), 1);
    int th = !(fh < static_cast<float>(limit)) ? limit : std::max(static_cast<int>(fh), 1);
    CanvasTextureHolder* holder = canvas->prepareTexture(holder_.get(), tw, th);
    const bool newPicture = holder != holder_.get() || tw != pictureWidth_ || th != pictureHeight_;
    pictureWidth_ = tw, pictureHeight_ = th;
    // prepareTexture can hand back a different holder. The old texture view and holder are dropped
    // first, because dispose clears holder_ and texture_, and only then is the new pair adopted.
    if (holder != holder_.get()) {
        dispose();
        holder_ = ObjectRef<CanvasTextureHolder>::adopt(holder);
        texture_ = ObjectRef<WebGLTexture>::adopt(WebGLTexture::wrapExisting(holder->texture()));
    }
    // Maps the area onto the whole texture: its top-left goes to pixel (0, 0) at tw/width and
    // th/height pixels per unit.
    canvas->setTransform(tw / area.width, 0, 0, th / area.height, 0, 0);
    canvas->translate(-area.x, -area.y);
    replay(*canvas);
    canvas->translate(area.x, area.y);
    canvas->drawIntoTexture(holder_.get());
    drawnArea_ = area;
    needsRedraw = false;
    // Memory is reported only for a new or resized picture, at 4 bytes per pixel: 256 by 128
    // counts 131072 bytes.
    if (newPicture) {
        DisplayNode* counted = ownerNode_ ? ownerNode_ : this;  // a sprite's graphics count as the sprite's
        counted->tookMemory(static_cast<std::size_t>(tw) * static_cast<std::size_t>(th) * 4);
    }
    return true;
}

namespace {

void buildPath(CanvasRenderingContext2D& canvas, const GraphicsPath& path) {
    canvas.beginPath();
    const std::vector<float>& c = path.commands;
    // Each command is a code word followed by its coordinates: 2 for move and line, 4 for
    // quadratic, 6 for cubic. An unknown code, or one short of words, ends the path, and the part
    // already built is still filled or stroked by the caller.
    for (size_t k = 0; k < c.size();) {
        const float* v = c.data() + k + 1;
        size_t left = c.size() - k - 1;
        auto code = static_cast<std::int32_t>(c[k]);
        if (code == GraphicsPath::kMove && left >= 2) {
            canvas.moveTo(v[0], v[1]);
            k += 3;
        } else if (code == GraphicsPath::kLine && left >= 2) {
            canvas.lineTo(v[0], v[1]);
            k += 3;
        } else if (code == GraphicsPath::kQuadratic && left >= 4) {
            canvas.quadraticCurveTo(v[0], v[1], v[2], v[3]);
            k += 5;
        } else if (code == GraphicsPath::kCubic && left >= 6) {
            canvas.bezierCurveTo(v[0], v[1], v[2], v[3], v[4], v[5]);
            k += 7;
        } else {
            // The rest of this path cannot be read.
            Log::print(Log::Error, "%s graphic PathCommand error", "updatePath");
            return;
        }
    }
}

}  // namespace

void GraphicsNode::replay(CanvasRenderingContext2D& canvas) const {
    // Paths are painted in list order, so later ones cover earlier ones.
    for (const auto& p : paths) {
        switch (p->type) {
        case GraphicsPath::kFill:
            buildPath(canvas, *p);
            canvas.nativeSetFillStyle(p->colour);
            canvas.fill();
            break;
        case GraphicsPath::kGradientFill: {
            buildPath(canvas, *p);
            // The path was built before the transform, so it stays in node space; only the
            // gradient's coordinates pass through the path's matrix, and save/restore keeps the
            // transform from reaching later paths.
            canvas.save();
            const float* m = p->matrix;
            canvas.transform(m[0], m[1], m[2], m[3], m[4], m[5]);
            // In the gradient's own space: linear from (-1, 0) to (1, 0), radial from
            // radius 0 to radius 1 around the origin.
            std::vector<std::uint32_t> words;
            // The style data is a sequence of 32-bit words: the gradient's coordinates as float
            // bit patterns, then a ratio and an RGBA colour word for each stop.
            auto put = [&](float f) {
                std::uint32_t u;
                std::memcpy(&u, &f, 4);
                words.push_back(u);
            };
            // Gradient type 0 is linear; any other type is radial.
            if (p->gradientType == 0) {
                for (float f : {-1.0f, 0.0f, 1.0f, 0.0f}) put(f);
            } else {
                for (float f : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}) put(f);
            }
            for (const auto& stop : p->stops) {
                put(stop.first);
                words.push_back(stop.second);
            }
            // The length passed is in bytes, four per word.
            canvas.nativeSetFillStyle(p->gradientType == 0 ? 0 : 1, words.data(),
                                      static_cast<int>(words.size() * 4));
            canvas.fill();
            canvas.restore();
            break;
        }
        case GraphicsPath::kStroke:
            buildPath(canvas, *p);
            canvas.nativeSetStrokeStyle(p->colour);
            canvas.nativeSetLineWidth(static_cast<float>(p->thickness));
            canvas.stroke();
            break;
        default:
            Log::print(Log::Warning, "No graphic Path type=%d", p->type);
            break;
        }
    }
}

}  // namespace nimbo
