#include "runtime/graphics/path/PathContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "runtime/core/foundation/Log.h"

namespace nimbo {

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Circles of larger radii are stroked as paths: the backend's circle stroke measures
// distances in single floats, which lose the fringe's precision far out.
constexpr float kMaxCircleRadius = 16384.0f;
// A stroke is as wide as the page asks, in target units, up to a width whose band reaches
// far past any canvas (a larger one would only lose the floats' precision).
constexpr float kMaxStrokeWidth = 100000.0f;
// The segments of a round cap or join: as many as its curve needs to stay within the
// tolerance, and no more than a cap of a few thousand units needs, so that a wide stroke of
// many subpaths keeps its vertices bounded.
constexpr int kMaxCapDivisions = 64;

float clampf(float a, float lo, float hi) { return a < lo ? lo : (a > hi ? hi : a); }

float normalize(float& x, float& y) {
    float d = std::sqrt(x * x + y * y);
    if (d > 1e-6f) {
        float id = 1.0f / d;
        x *= id;
        y *= id;
    }
    return d;
}

bool pointsEqual(float x1, float y1, float x2, float y2, float tol) {
    float dx = x2 - x1, dy = y2 - y1;
    return dx * dx + dy * dy < tol * tol;
}

float cross(float dx0, float dy0, float dx1, float dy1) { return dx1 * dy0 - dx0 * dy1; }

// Twice the signed area of the triangle; positive for counter-clockwise turns on screen
// (y pointing down).
float triangleArea2(float ax, float ay, float bx, float by, float cx, float cy) {
    return (cx - ax) * (by - ay) - (bx - ax) * (cy - ay);
}

float polygonArea(const PathPoint* pts, int count) {
    float area = 0;
    for (int i = 2; i < count; ++i)
        area += triangleArea2(pts[0].x, pts[0].y, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y);
    return area * 0.5f;
}

void reversePolygon(PathPoint* pts, int count) { std::reverse(pts, pts + count); }

// Divisions of a half circle of radius r for the tolerance.
int curveDivisions(float r, float arc, float tol) {
    float da = std::acos(r / (r + tol)) * 2.0f;
    if (!(da > 0)) return kMaxCapDivisions;
    return std::clamp(static_cast<int>(std::min(std::ceil(arc / da), 1e6f)), 2, kMaxCapDivisions);
}

Vertex* put(Vertex* v, float x, float y, float s, float t) {
    *v = {x, y, s, t};
    return v + 1;
}

void colourPaint(Paint& p, const float rgba[4]) {
    std::memset(&p, 0, sizeof p);
    transformIdentity(p.transform);
    p.feather = 1.0f;
    std::memcpy(p.innerColour, rgba, sizeof p.innerColour);
    std::memcpy(p.outerColour, rgba, sizeof p.outerColour);
}

void multiplyAlpha(Paint& p, float alpha) {
    p.innerColour[3] *= alpha;
    p.outerColour[3] *= alpha;
}

void chooseBevel(bool bevel, const PathPoint& p0, const PathPoint& p1, float w, float& x0, float& y0, float& x1,
                 float& y1) {
    if (bevel) {
        x0 = p1.x + p0.dy * w;
        y0 = p1.y - p0.dx * w;
        x1 = p1.x + p1.dy * w;
        y1 = p1.y - p1.dx * w;
    } else {
        x0 = x1 = p1.x + p1.dmx * w;
        y0 = y1 = p1.y + p1.dmy * w;
    }
}

Vertex* bevelJoin(Vertex* dst, const PathPoint& p0, const PathPoint& p1, float lw, float rw, float lu, float ru) {
    float dlx0 = p0.dy, dly0 = -p0.dx;
    float dlx1 = p1.dy, dly1 = -p1.dx;
    bool inner = p1.flags & kPointInnerBevel;
    if (p1.flags & kPointLeft) {
        float lx0, ly0, lx1, ly1;
        chooseBevel(inner, p0, p1, lw, lx0, ly0, lx1, ly1);
        dst = put(dst, lx0, ly0, lu, 1);
        dst = put(dst, p1.x - dlx0 * rw, p1.y - dly0 * rw, ru, 1);
        if (p1.flags & kPointBevel) {
            dst = put(dst, lx0, ly0, lu, 1);
            dst = put(dst, p1.x - dlx0 * rw, p1.y - dly0 * rw, ru, 1);
            dst = put(dst, lx1, ly1, lu, 1);
            dst = put(dst, p1.x - dlx1 * rw, p1.y - dly1 * rw, ru, 1);
        } else {
            float rx0 = p1.x - p1.dmx * rw, ry0 = p1.y - p1.dmy * rw;
            dst = put(dst, p1.x, p1.y, 0.5f, 1);
            dst = put(dst, p1.x - dlx0 * rw, p1.y - dly0 * rw, ru, 1);
            dst = put(dst, rx0, ry0, ru, 1);
            dst = put(dst, rx0, ry0, ru, 1);
            dst = put(dst, p1.x, p1.y, 0.5f, 1);
            dst = put(dst, p1.x - dlx1 * rw, p1.y - dly1 * rw, ru, 1);
        }
        dst = put(dst, lx1, ly1, lu, 1);
        dst = put(dst, p1.x - dlx1 * rw, p1.y - dly1 * rw, ru, 1);
    } else {
        float rx0, ry0, rx1, ry1;
        chooseBevel(inner, p0, p1, -rw, rx0, ry0, rx1, ry1);
        dst = put(dst, p1.x + dlx0 * lw, p1.y + dly0 * lw, lu, 1);
        dst = put(dst, rx0, ry0, ru, 1);
        if (p1.flags & kPointBevel) {
            dst = put(dst, p1.x + dlx0 * lw, p1.y + dly0 * lw, lu, 1);
            dst = put(dst, rx0, ry0, ru, 1);
            dst = put(dst, p1.x + dlx1 * lw, p1.y + dly1 * lw, lu, 1);
            dst = put(dst, rx1, ry1, ru, 1);
        } else {
            float lx0 = p1.x + p1.dmx * lw, ly0 = p1.y + p1.dmy * lw;
            dst = put(dst, p1.x + dlx0 * lw, p1.y + dly0 * lw, lu, 1);
            dst = put(dst, p1.x, p1.y, 0.5f, 1);
            dst = put(dst, lx0, ly0, lu, 1);
            dst = put(dst, lx0, ly0, lu, 1);
            dst = put(dst, p1.x + dlx1 * lw, p1.y + dly1 * lw, lu, 1);
            dst = put(dst, p1.x, p1.y, 0.5f, 1);
        }
        dst = put(dst, p1.x + dlx1 * lw, p1.y + dly1 * lw, lu, 1);
        dst = put(dst, rx1, ry1, ru, 1);
    }
    return dst;
}

Vertex* roundJoin(Vertex* dst, const PathPoint& p0, const PathPoint& p1, float lw, float rw, float lu, float ru,
                  int ncap) {
    float dlx0 = p0.dy, dly0 = -p0.dx;
    float dlx1 = p1.dy, dly1 = -p1.dx;
    bool inner = p1.flags & kPointInnerBevel;
    if (p1.flags & kPointLeft) {
        float lx0, ly0, lx1, ly1;
        chooseBevel(inner, p0, p1, lw, lx0, ly0, lx1, ly1);
        float a0 = std::atan2(-dly0, -dlx0);
        float a1 = std::atan2(-dly1, -dlx1);
        if (a1 > a0) a1 -= kPi * 2;
        dst = put(dst, lx0, ly0, lu, 1);
        dst = put(dst, p1.x - dlx0 * rw, p1.y - dly0 * rw, ru, 1);
        int n = std::clamp(static_cast<int>(std::ceil(((a0 - a1) / kPi) * ncap)), 2, ncap);
        for (int i = 0; i < n; ++i) {
            float a = a0 + (i / static_cast<float>(n - 1)) * (a1 - a0);
            dst = put(dst, p1.x, p1.y, 0.5f, 1);
            dst = put(dst, p1.x + std::cos(a) * rw, p1.y + std::sin(a) * rw, ru, 1);
        }
        dst = put(dst, lx1, ly1, lu, 1);
        dst = put(dst, p1.x - dlx1 * rw, p1.y - dly1 * rw, ru, 1);
    } else {
        float rx0, ry0, rx1, ry1;
        chooseBevel(inner, p0, p1, -rw, rx0, ry0, rx1, ry1);
        float a0 = std::atan2(dly0, dlx0);
        float a1 = std::atan2(dly1, dlx1);
        if (a1 < a0) a1 += kPi * 2;
        dst = put(dst, p1.x + dlx0 * rw, p1.y + dly0 * rw, lu, 1);
        dst = put(dst, rx0, ry0, ru, 1);
        int n = std::clamp(static_cast<int>(std::ceil(((a1 - a0) / kPi) * ncap)), 2, ncap);
        for (int i = 0; i < n; ++i) {
            float a = a0 + (i / static_cast<float>(n - 1)) * (a1 - a0);
            dst = put(dst, p1.x + std::cos(a) * lw, p1.y + std::sin(a) * lw, lu, 1);
            dst = put(dst, p1.x, p1.y, 0.5f, 1);
        }
        dst = put(dst, p1.x + dlx1 * rw, p1.y + dly1 * rw, lu, 1);
        dst = put(dst, rx1, ry1, ru, 1);
    }
    return dst;
}

// A butt or square cap at the start (d moves the end back along the direction).
Vertex* buttCapStart(Vertex* dst, const PathPoint& p, float dx, float dy, float w, float d, float aa) {
    float px = p.x - dx * d, py = p.y - dy * d;
    float dlx = dy, dly = -dx;
    dst = put(dst, px + dlx * w - dx * aa, py + dly * w - dy * aa, 0, 0);
    dst = put(dst, px - dlx * w - dx * aa, py - dly * w - dy * aa, 1, 0);
    dst = put(dst, px + dlx * w, py + dly * w, 0, 1);
    dst = put(dst, px - dlx * w, py - dly * w, 1, 1);
    return dst;
}

Vertex* buttCapEnd(Vertex* dst, const PathPoint& p, float dx, float dy, float w, float d, float aa) {
    float px = p.x + dx * d, py = p.y + dy * d;
    float dlx = dy, dly = -dx;
    dst = put(dst, px + dlx * w, py + dly * w, 0, 1);
    dst = put(dst, px - dlx * w, py - dly * w, 1, 1);
    dst = put(dst, px + dlx * w + dx * aa, py + dly * w + dy * aa, 0, 0);
    dst = put(dst, px - dlx * w + dx * aa, py - dly * w + dy * aa, 1, 0);
    return dst;
}

Vertex* roundCapStart(Vertex* dst, const PathPoint& p, float dx, float dy, float w, int ncap) {
    float dlx = dy, dly = -dx;
    for (int i = 0; i < ncap; ++i) {
        float a = i / static_cast<float>(ncap - 1) * kPi;
        float ax = std::cos(a) * w, ay = std::sin(a) * w;
        dst = put(dst, p.x - dlx * ax - dx * ay, p.y - dly * ax - dy * ay, 0, 1);
        dst = put(dst, p.x, p.y, 0.5f, 1);
    }
    dst = put(dst, p.x + dlx * w, p.y + dly * w, 0, 1);
    dst = put(dst, p.x - dlx * w, p.y - dly * w, 1, 1);
    return dst;
}

Vertex* roundCapEnd(Vertex* dst, const PathPoint& p, float dx, float dy, float w, int ncap) {
    float dlx = dy, dly = -dx;
    dst = put(dst, p.x + dlx * w, p.y + dly * w, 0, 1);
    dst = put(dst, p.x - dlx * w, p.y - dly * w, 1, 1);
    for (int i = 0; i < ncap; ++i) {
        float a = i / static_cast<float>(ncap - 1) * kPi;
        float ax = std::cos(a) * w, ay = std::sin(a) * w;
        dst = put(dst, p.x, p.y, 0.5f, 1);
        dst = put(dst, p.x - dlx * ax + dx * ay, p.y - dly * ax + dy * ay, 0, 1);
    }
    return dst;
}

// Whether the edge directions of a closed outline go round once: each component of the
// direction changes its sign at most twice on the way.
bool turnsOnce(const PathPoint* pts, int count) {
    int changesX = 0, changesY = 0, lastX = 0, lastY = 0, firstX = 0, firstY = 0;
    auto step = [](float v, int& last, int& first, int& changes) {
        int sign = v > 1e-6f ? 1 : (v < -1e-6f ? -1 : 0);
        if (sign == 0) return;
        if (first == 0) first = sign;
        else if (sign != last) ++changes;
        last = sign;
    };
    for (int i = 0; i < count; ++i) {
        step(pts[i].dx, lastX, firstX, changesX);
        step(pts[i].dy, lastY, firstY, changesY);
    }
    if (lastX != 0 && lastX != firstX) ++changesX;
    if (lastY != 0 && lastY != firstY) ++changesY;
    return changesX <= 2 && changesY <= 2;
}

int rampTexel(float offset) {
    if (!(offset > 0)) return 0;
    if (offset >= 1) return PathContext::kRampWidth;
    return static_cast<int>(offset * PathContext::kRampWidth);
}


}  // namespace

// ---- transforms ----

void transformIdentity(float* t) {
    t[0] = 1; t[1] = 0; t[2] = 0; t[3] = 1; t[4] = 0; t[5] = 0;
}

void transformTranslate(float* t, float x, float y) {
    t[0] = 1; t[1] = 0; t[2] = 0; t[3] = 1; t[4] = x; t[5] = y;
}

void transformScale(float* t, float x, float y) {
    t[0] = x; t[1] = 0; t[2] = 0; t[3] = y; t[4] = 0; t[5] = 0;
}

void transformRotate(float* t, float angle) {
    float cs = std::cos(angle), sn = std::sin(angle);
    t[0] = cs; t[1] = sn; t[2] = -sn; t[3] = cs; t[4] = 0; t[5] = 0;
}

void transformMultiply(float* t, const float* s) {
    float t0 = t[0] * s[0] + t[1] * s[2];
    float t2 = t[2] * s[0] + t[3] * s[2];
    float t4 = t[4] * s[0] + t[5] * s[2] + s[4];
    t[1] = t[0] * s[1] + t[1] * s[3];
    t[3] = t[2] * s[1] + t[3] * s[3];
    t[5] = t[4] * s[1] + t[5] * s[3] + s[5];
    t[0] = t0;
    t[2] = t2;
    t[4] = t4;
}

void transformPremultiply(float* t, const float* s) {
    float s2[6];
    std::memcpy(s2, s, sizeof s2);
    transformMultiply(s2, t);
    std::memcpy(t, s2, sizeof s2);
}

bool transformInverse(float* inv, const float* t) {
    double det = static_cast<double>(t[0]) * t[3] - static_cast<double>(t[2]) * t[1];
    if (det > -1e-6 && det < 1e-6) {
        transformIdentity(inv);
        return false;
    }
    double invdet = 1.0 / det;
    inv[0] = static_cast<float>(t[3] * invdet);
    inv[2] = static_cast<float>(-t[2] * invdet);
    inv[4] = static_cast<float>((static_cast<double>(t[2]) * t[5] - static_cast<double>(t[3]) * t[4]) * invdet);
    inv[1] = static_cast<float>(-t[1] * invdet);
    inv[3] = static_cast<float>(t[0] * invdet);
    inv[5] = static_cast<float>((static_cast<double>(t[1]) * t[4] - static_cast<double>(t[0]) * t[5]) * invdet);
    return true;
}

void transformPoint(float* dx, float* dy, const float* t, float x, float y) {
    *dx = x * t[0] + y * t[2] + t[4];
    *dy = x * t[1] + y * t[3] + t[5];
}

// ---- life ----

PathContext::PathContext(const RenderParams& params) : m_params(params), m_states(1) {
    m_commands.reserve(256);
    for (PathCache* cache : {&m_mainCache, &m_rectCache}) {
        cache->points.reserve(128);
        cache->paths.reserve(16);
        cache->vertices.reserve(256);
    }
}

std::unique_ptr<PathContext> PathContext::create(const RenderParams& params) {
    std::unique_ptr<PathContext> ctx(new (std::nothrow) PathContext(params));
    if (!ctx) {
        if (params.destroy) params.destroy(params.user);
        return nullptr;
    }
    ctx->reset();
    ctx->setTolerances(1.0f);
    if (!params.create || !params.create(params.user)) return nullptr;  // the destructor deletes the backend
    return ctx;
}

PathContext::~PathContext() {
    if (m_params.deleteTexture)
        for (const auto& [id, users] : m_rampUsers) m_params.deleteTexture(m_params.user, id);
    if (m_params.destroy) m_params.destroy(m_params.user);
}

void PathContext::setTolerances(float ratio) {
    m_tessTol = 0.25f / ratio;
    m_distTol = 0.01f / ratio;
    m_fringeWidth = 1.0f / ratio;
    m_devicePixelRatio = ratio;
}

void PathContext::beginFrame(int width, int height, float ratio) {
    m_viewWidth = std::max(width, 0), m_viewHeight = std::max(height, 0);
    m_viewArea = m_viewWidth * m_viewHeight;
    m_refusalLogged = false;
    // The frame starts from the default state, without clips.
    endRecordedClips(0);
    m_clips.clear();
    while (m_states.size() > 1) {
        releaseRamp(m_states.back().fill);
        m_states.pop_back();
    }
    reset();
    setTolerances(ratio);
    if (m_params.viewport) m_params.viewport(m_params.user, width, height, ratio);
}

void PathContext::endFrame(bool flipY) { finishFrame(true, flipY); }

void PathContext::discardFrame() { finishFrame(false, false); }

void PathContext::finishFrame(bool draw, bool flipY) {
    // The path outlives the frame (a read of the canvas ends one in the middle of a path):
    // commands not flattened yet go into it before the list is emptied.
    if (m_flattenedTo < m_commands.size()) flattenPaths();
    m_commands.clear();
    m_circleEnd = 0;
    m_flattenedTo = 0;
    for (FlatPath& path : m_mainCache.paths) path.commandStart = -1;
    // A backend that cannot forget its calls draws them.
    if (!draw && m_params.discard) m_params.discard(m_params.user);
    else if (m_params.flush) m_params.flush(m_params.user, flipY ? 1 : 0);
    // The backend forgot the clips with the flush; they stay in force and it is given them
    // again before its next drawing.
    m_clipsRecorded = 0;
    // Ramps no state fills with any more were sampled for the last time.
    for (auto it = m_rampUsers.begin(); it != m_rampUsers.end();) {
        if (it->second > 0) {
            ++it;
            continue;
        }
        if (m_params.deleteTexture) m_params.deleteTexture(m_params.user, it->first);
        if (it->first == m_gradientTexture) m_gradientTexture = 0;
        it = m_rampUsers.erase(it);
    }
}

// ---- states ----

void PathContext::save() {
    if (m_states.size() >= static_cast<std::size_t>(kMaxStates)) return;
    m_states.push_back(m_states.back());
    holdRamp(m_states.back().fill);
}

void PathContext::restore() {
    // Only the clips made since the save end here; those of the saved state stay.
    const std::size_t count = m_states.size();
    int below = count > 1 ? m_states[count - 2].clipSet : 0;
    endRecordedClips(static_cast<std::size_t>(below));
    if (m_clips.size() > static_cast<std::size_t>(below)) m_clips.resize(below);
    state().clipSet = below;
    if (count > 1) {
        releaseRamp(m_states.back().fill);
        m_states.pop_back();
    }
}

ClipShape::~ClipShape() {
    std::shared_ptr<const ClipShape> next = std::move(below);
    // A clip no one else holds is emptied of its own `below` before it goes (this is its
    // last reference, so nothing sees the change).
    while (next && next.use_count() == 1) next = std::move(const_cast<ClipShape&>(*next).below);
}

void PathContext::setClips(const std::shared_ptr<const ClipShape>& last) {
    // A clip stands for the clips under it when it was made, and is in force only on top of
    // them: the first clip of the chain that is in force at its place keeps those below it.
    auto inForce = [&](const ClipShape* clip) {
        return clip->depth <= m_clips.size() && m_clips[clip->depth - 1].get() == clip;
    };
    ClipList above;
    std::shared_ptr<const ClipShape> kept = last;
    for (; kept && !inForce(kept.get()); kept = kept->below) above.push_back(kept);
    const std::size_t same = kept ? kept->depth : 0;
    endRecordedClips(same);
    m_clips.resize(same);
    m_clips.insert(m_clips.end(), above.rbegin(), above.rend());
    state().clipSet = static_cast<int>(m_clips.size());
}

void PathContext::recordClips() {
    if (m_params.clip) {
        for (std::size_t i = m_clipsRecorded; i < m_clips.size(); ++i) {
            const ClipShape& shape = *m_clips[i];
            m_params.clip(m_params.user, shape.composite, shape.paths.data(), static_cast<int>(shape.paths.size()),
                          shape.alone ? 1 : 0);
        }
    }
    m_clipsRecorded = m_clips.size();
}

void PathContext::endRecordedClips(std::size_t keep) {
    if (m_params.restoreClip)
        for (std::size_t i = keep; i < m_clipsRecorded; ++i) m_params.restoreClip(m_params.user);
    m_clipsRecorded = std::min(m_clipsRecorded, keep);
}

void PathContext::reset() {
    PathState& s = state();
    releaseRamp(s.fill);
    std::memset(&s, 0, sizeof s);
    s.composite = CompositeState::sourceOver();
    const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    colourPaint(s.fill, white);
    colourPaint(s.stroke, black);
    s.strokeWidth = 1.0f;
    s.miterLimit = 10.0f;
    s.lineJoin = kJoinMiter;
    s.lineCap = kCapButt;
    s.alpha = 1.0f;
    transformIdentity(s.transform);
    transformIdentity(s.scissor.transform);
    s.scissor.extent[0] = -1.0f;
    s.scissor.extent[1] = -1.0f;
    s.clipSet = 0;
}

void PathContext::setStrokeWidth(float width) { state().strokeWidth = width; }
void PathContext::setMiterLimit(float limit) { state().miterLimit = limit; }
void PathContext::setLineCap(int cap) { state().lineCap = cap; }
void PathContext::setLineJoin(int join) { state().lineJoin = join; }
void PathContext::setGlobalAlpha(float alpha) { state().alpha = alpha; }
void PathContext::setFillColour(const float rgba[4]) {
    releaseRamp(state().fill);
    colourPaint(state().fill, rgba);
}
void PathContext::setStrokeColour(const float rgba[4]) { colourPaint(state().stroke, rgba); }
void PathContext::setFillPaint(const Paint& paint) {
    holdRamp(paint);
    releaseRamp(state().fill);
    state().fill = paint;
}
void PathContext::setStrokePaint(const Paint& paint) { state().stroke = paint; }
void PathContext::setComposite(const CompositeState& composite) { state().composite = composite; }

void PathContext::resetTransform() { transformIdentity(state().transform); }

void PathContext::transform(float a, float b, float c, float d, float e, float f) {
    float t[6] = {a, b, c, d, e, f};
    transformPremultiply(state().transform, t);
}

void PathContext::translate(float x, float y) {
    float t[6];
    transformTranslate(t, x, y);
    transformPremultiply(state().transform, t);
}

void PathContext::rotate(float angle) {
    float t[6];
    transformRotate(t, angle);
    transformPremultiply(state().transform, t);
}

void PathContext::scale(float x, float y) {
    float t[6];
    transformScale(t, x, y);
    transformPremultiply(state().transform, t);
}

// ---- commands ----

void PathContext::appendCommands(float* vals, int count) {
    const PathState& s = state();
    int first = static_cast<int>(vals[0]);
    if (first != kCmdClose && first != kCmdWinding) {
        m_commandX = vals[count - 2];
        m_commandY = vals[count - 1];
    }
    // A segment after a close begins a new subpath at the closed one's first point, as on
    // the web: it does not go on from the closed outline's last point.
    const bool reopens = m_subpathClosed && (first == kCmdLine || first == kCmdBezier);
    bool hasSubpath = m_hasSubpath, closed = m_subpathClosed;
    float start[2] = {m_subpathStart[0], m_subpathStart[1]};
    float startGiven[2] = {m_subpathStartGiven[0], m_subpathStartGiven[1]};
    for (int i = 0; i < count;) {
        int cmd = static_cast<int>(vals[i]);
        switch (cmd) {
        case kCmdMove:
        case kCmdLine:
            if (cmd == kCmdMove || !hasSubpath) {
                // A line without a subpath starts one at its point.
                startGiven[0] = vals[i + 1], startGiven[1] = vals[i + 2];
                transformPoint(&vals[i + 1], &vals[i + 2], s.transform, vals[i + 1], vals[i + 2]);
                start[0] = vals[i + 1], start[1] = vals[i + 2];
                hasSubpath = true;
            } else {
                transformPoint(&vals[i + 1], &vals[i + 2], s.transform, vals[i + 1], vals[i + 2]);
            }
            closed = false;
            i += 3;
            break;
        case kCmdBezier:
            transformPoint(&vals[i + 1], &vals[i + 2], s.transform, vals[i + 1], vals[i + 2]);
            transformPoint(&vals[i + 3], &vals[i + 4], s.transform, vals[i + 3], vals[i + 4]);
            transformPoint(&vals[i + 5], &vals[i + 6], s.transform, vals[i + 5], vals[i + 6]);
            closed = false;
            i += 7;
            break;
        case kCmdClose:
            closed = hasSubpath;
            i += 1;
            break;
        case kCmdWinding:
            i += 2;
            break;
        default:
            i += 1;
        }
    }
    try {
        const std::size_t added = static_cast<std::size_t>(count) + (reopens ? 3 : 0);
        if (m_commands.size() + added > m_commands.capacity())
            m_commands.reserve(m_commands.size() + added + m_commands.capacity() / 2);
        if (reopens)
            m_commands.insert(m_commands.end(), {static_cast<float>(kCmdMove), m_subpathStart[0], m_subpathStart[1]});
        m_commands.insert(m_commands.end(), vals, vals + count);
    } catch (const std::bad_alloc&) {
        // The command is dropped.
        return;
    }
    m_hasSubpath = hasSubpath;
    m_subpathClosed = closed;
    std::copy(start, start + 2, m_subpathStart);
    std::copy(startGiven, startGiven + 2, m_subpathStartGiven);
    // After a close the current point is the subpath's first point.
    if (closed) m_commandX = startGiven[0], m_commandY = startGiven[1];
}

void PathContext::beginPath() {
    m_mainCache.clear();
    m_commands.clear();
    m_circleEnd = 0;
    m_flattenedTo = 0;
    m_hasSubpath = m_subpathClosed = false;
}

void PathContext::moveTo(float x, float y) {
    float vals[] = {kCmdMove, x, y};
    appendCommands(vals, 3);
}

void PathContext::lineTo(float x, float y) {
    float vals[] = {kCmdLine, x, y};
    appendCommands(vals, 3);
}

void PathContext::bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    float vals[] = {kCmdBezier, c1x, c1y, c2x, c2y, x, y};
    appendCommands(vals, 7);
}

void PathContext::quadTo(float cx, float cy, float x, float y) {
    float x0 = m_commandX, y0 = m_commandY;
    float vals[] = {kCmdBezier,
                    x0 + 2.0f / 3.0f * (cx - x0),
                    y0 + 2.0f / 3.0f * (cy - y0),
                    x + 2.0f / 3.0f * (cx - x),
                    y + 2.0f / 3.0f * (cy - y),
                    x,
                    y};
    appendCommands(vals, 7);
}

void PathContext::closePath() {
    float vals[] = {kCmdClose};
    appendCommands(vals, 1);
}

void PathContext::pathWinding(int winding) {
    float vals[] = {kCmdWinding, static_cast<float>(winding)};
    appendCommands(vals, 2);
}

void PathContext::rect(float x, float y, float w, float h) {
    float vals[] = {kCmdMove, x, y, kCmdLine, x, y + h, kCmdLine, x + w, y + h, kCmdLine, x + w, y, kCmdClose};
    appendCommands(vals, 13);
}

void PathContext::arc(int dir, float cx, float cy, float r, float a0, float a1) {
    const std::size_t before = m_commands.size();
    const bool wholeTurn = std::isfinite(a0) && std::isfinite(a1) && std::fabs(a1 - a0) >= kPi * 2;
    // A line from the current point when the path has one (also from before a frame end,
    // which keeps the path but not its commands).
    int move = m_hasSubpath ? kCmdLine : kCmdMove;
    float da = a1 - a0;
    if (dir == kArcClockwise) {
        if (std::fabs(da) >= kPi * 2) {
            da = kPi * 2;
        } else {
            while (da < 0.0f) da += kPi * 2;
        }
    } else {
        if (std::fabs(da) >= kPi * 2) {
            da = -kPi * 2;
        } else {
            while (da > 0.0f) da -= kPi * 2;
        }
    }
    // Angles from a script may be NaN or infinite: those take one division, never an
    // undefined conversion.
    const float quarters = std::fabs(da) / (kPi * 0.5f) + 0.5f;
    int ndivs = quarters >= 1.0f && quarters < 6.0f ? std::min(static_cast<int>(quarters), 5) : (quarters >= 6.0f ? 5 : 1);
    float hda = (da / static_cast<float>(ndivs)) / 2.0f;
    float kappa = std::fabs(4.0f / 3.0f * (1.0f - std::cos(hda)) / std::sin(hda));
    if (dir == kArcCounterClockwise) kappa = -kappa;

    float vals[3 + 5 * 7];
    int nvals = 0;
    float px = 0, py = 0, ptanx = 0, ptany = 0;
    for (int i = 0; i <= ndivs; ++i) {
        float a = a0 + da * (i / static_cast<float>(ndivs));
        float dx = std::cos(a), dy = std::sin(a);
        float x = cx + dx * r, y = cy + dy * r;
        float tanx = -dy * r * kappa, tany = dx * r * kappa;
        if (i == 0) {
            vals[nvals++] = static_cast<float>(move);
            vals[nvals++] = x;
            vals[nvals++] = y;
        } else {
            vals[nvals++] = kCmdBezier;
            vals[nvals++] = px + ptanx;
            vals[nvals++] = py + ptany;
            vals[nvals++] = x - tanx;
            vals[nvals++] = y - tany;
            vals[nvals++] = x;
            vals[nvals++] = y;
        }
        px = x;
        py = y;
        ptanx = tanx;
        ptany = tany;
    }
    appendCommands(vals, nvals);

    // A whole circle, alone or after a move to its start, under a transform that keeps
    // circles circles (turns, mirrors, one scale for both axes).
    m_circleEnd = 0;
    const float* t = state().transform;
    const float scale = std::sqrt(t[0] * t[0] + t[1] * t[1]);
    const float eps = 1e-5f * scale;
    const bool keepsCircles = (std::fabs(t[0] - t[3]) <= eps && std::fabs(t[1] + t[2]) <= eps) ||
                              (std::fabs(t[0] + t[3]) <= eps && std::fabs(t[1] - t[2]) <= eps);
    const bool appended = m_commands.size() == before + static_cast<std::size_t>(nvals);
    const float* c = m_commands.data();
    // Paths kept from before a frame end (their commands gone) are drawn with it.
    const bool pathsKept = std::any_of(m_mainCache.paths.begin(), m_mainCache.paths.end(),
                                       [](const FlatPath& path) { return path.commandStart < 0; });
    const bool alone = appended && !pathsKept &&
                       (before == 0 || (before == 3 && static_cast<int>(c[0]) == kCmdMove &&
                                        pointsEqual(c[1], c[2], c[4], c[5], m_distTol)));
    const float radius = r * scale;
    if (wholeTurn && keepsCircles && alone && radius >= m_fringeWidth && radius <= kMaxCircleRadius) {
        transformPoint(&m_circle[0], &m_circle[1], t, cx, cy);
        m_circle[2] = radius;
        if (std::isfinite(m_circle[0]) && std::isfinite(m_circle[1])) m_circleEnd = m_commands.size();
    }
}

// ---- flattening ----

void PathContext::addPath() {
    FlatPath path;
    path.first = static_cast<int>(m_cache->points.size());
    path.winding = kWindingAsDrawn;
    try {
        m_cache->paths.push_back(path);
    } catch (const std::bad_alloc&) {
    }
}

void PathContext::addPoint(float x, float y, int flags) {
    if (m_cache->paths.empty()) return;
    FlatPath& path = m_cache->paths.back();
    if (path.count > 0 && !m_cache->points.empty()) {
        PathPoint& last = m_cache->points.back();
        if (pointsEqual(last.x, last.y, x, y, m_distTol)) {
            last.flags |= flags;
            return;
        }
    }
    PathPoint pt{};
    pt.x = x;
    pt.y = y;
    pt.flags = static_cast<std::uint8_t>(flags);
    try {
        m_cache->points.push_back(pt);
    } catch (const std::bad_alloc&) {
        return;
    }
    ++path.count;
}

void PathContext::closeLastPath() {
    if (!m_cache->paths.empty()) m_cache->paths.back().closed = 1;
}

void PathContext::setLastPathWinding(int winding) {
    if (!m_cache->paths.empty()) m_cache->paths.back().winding = winding;
}

void PathContext::tesselateBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                  int level, int type) {
    // Ten halvings deep, the piece goes in as its chord: a curve too large to be flat by then
    // (a radius of millions of units) is a coarse polygon rather than a path without points.
    if (level > 10) {
        addPoint(x4, y4, type);
        return;
    }
    float x12 = (x1 + x2) * 0.5f, y12 = (y1 + y2) * 0.5f;
    float x23 = (x2 + x3) * 0.5f, y23 = (y2 + y3) * 0.5f;
    float x34 = (x3 + x4) * 0.5f, y34 = (y3 + y4) * 0.5f;
    float x123 = (x12 + x23) * 0.5f, y123 = (y12 + y23) * 0.5f;

    float dx = x4 - x1, dy = y4 - y1;
    float d2 = std::fabs((x2 - x4) * dy - (y2 - y4) * dx);
    float d3 = std::fabs((x3 - x4) * dy - (y3 - y4) * dx);
    if ((d2 + d3) * (d2 + d3) < m_tessTol * (dx * dx + dy * dy)) {
        addPoint(x4, y4, type);
        return;
    }
    float x234 = (x23 + x34) * 0.5f, y234 = (y23 + y34) * 0.5f;
    float x1234 = (x123 + x234) * 0.5f, y1234 = (y123 + y234) * 0.5f;
    tesselateBezier(x1, y1, x12, y12, x123, y123, x1234, y1234, level + 1, 0);
    tesselateBezier(x1234, y1234, x234, y234, x34, y34, x4, y4, level + 1, type);
}

void PathContext::flattenPaths() {
    PathCache* cache = &m_mainCache;
    m_cache = cache;
    if (m_flattenedTo < m_commands.size() && !cache->paths.empty() && m_flattenedTo > 0) {
        // The last path may grow: flatten it again from its first command, since finishing
        // it may have dropped its closing point or reversed it.
        const FlatPath& last = cache->paths.back();
        if (last.commandStart >= 0) {
            cache->points.resize(last.first);
            std::size_t restart = static_cast<std::size_t>(last.commandStart);
            cache->paths.pop_back();
            m_flattenedTo = restart;
        }
    }
    const float* cmds = m_commands.data();
    std::size_t i = m_flattenedTo, n = m_commands.size();
    while (i < n) {
        int cmd = static_cast<int>(cmds[i]);
        switch (cmd) {
        case kCmdMove:
            addPath();
            if (!cache->paths.empty()) cache->paths.back().commandStart = static_cast<int>(i);
            addPoint(cmds[i + 1], cmds[i + 2], kPointCorner);
            i += 3;
            break;
        case kCmdLine:
            if (cache->paths.empty()) {
                addPath();
                if (!cache->paths.empty()) cache->paths.back().commandStart = static_cast<int>(i);
            }
            addPoint(cmds[i + 1], cmds[i + 2], kPointCorner);
            i += 3;
            break;
        case kCmdBezier:
            if (!cache->points.empty() && !cache->paths.empty()) {
                const PathPoint last = cache->points.back();
                tesselateBezier(last.x, last.y, cmds[i + 1], cmds[i + 2], cmds[i + 3], cmds[i + 4], cmds[i + 5],
                                cmds[i + 6], 0, kPointCorner);
            }
            i += 7;
            break;
        case kCmdClose:
            closeLastPath();
            i += 1;
            break;
        case kCmdWinding:
            setLastPathWinding(static_cast<int>(cmds[i + 1]));
            i += 2;
            break;
        default:
            i += 1;
        }
    }
    m_flattenedTo = n;
    finishPaths();
}

void PathContext::finishPaths() {
    PathCache* cache = m_cache;
    cache->bounds[0] = cache->bounds[1] = 1e6f;
    cache->bounds[2] = cache->bounds[3] = -1e6f;
    for (std::size_t j = 0; j < cache->paths.size(); ++j) {
        FlatPath& path = cache->paths[j];
        PathPoint* pts = cache->points.data() + path.first;
        if (path.count > 1) {
            const PathPoint& p0 = pts[path.count - 1];
            if (pointsEqual(p0.x, p0.y, pts[0].x, pts[0].y, m_distTol)) {
                --path.count;
                path.closed = 1;
            }
        }
        // An explicit winding turns the path to it and counts in that direction; the others
        // keep the direction they were drawn in (the fills turn them as they need).
        if (path.winding != kWindingAsDrawn && path.count > 2) {
            float area = polygonArea(pts, path.count);
            if ((path.winding == kWindingSolid && area < 0.0f) || (path.winding == kWindingHole && area > 0.0f))
                reversePolygon(pts, path.count);
            path.reversed = false;
        }
        if (path.count == 0) continue;
        pathDirections(path);
        const PathPoint* p = pts;
        for (int i = 0; i < path.count; ++i, ++p) {
            cache->bounds[0] = std::min(cache->bounds[0], p->x);
            cache->bounds[1] = std::min(cache->bounds[1], p->y);
            cache->bounds[2] = std::max(cache->bounds[2], p->x);
            cache->bounds[3] = std::max(cache->bounds[3], p->y);
        }
    }
}

void PathContext::pathDirections(FlatPath& path) {
    if (path.count == 0) return;
    PathPoint* pts = m_cache->points.data() + path.first;
    PathPoint* p0 = &pts[path.count - 1];
    PathPoint* p1 = &pts[0];
    for (int i = 0; i < path.count; ++i) {
        p0->dx = p1->x - p0->x;
        p0->dy = p1->y - p0->y;
        p0->len = normalize(p0->dx, p0->dy);
        p0 = p1++;
    }
}

void PathContext::reversePath(FlatPath& path) {
    reversePolygon(m_cache->points.data() + path.first, path.count);
    path.reversed = !path.reversed;
    pathDirections(path);
}

namespace {

// The winding number of the point against one path in the direction it was drawn in.
int windingAround(const PathPoint* pts, int count, bool reversed, float x, float y) {
    int winding = 0;
    for (int i = 0; i < count; ++i) {
        const PathPoint& a = pts[i];
        const PathPoint& b = pts[i + 1 < count ? i + 1 : 0];
        const float side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
        if (a.y <= y) {
            if (b.y > y && side > 0) ++winding;
        } else if (b.y <= y && side < 0) {
            --winding;
        }
    }
    return reversed ? -winding : winding;
}

bool covers(int winding, int fillRule) { return fillRule == kFillEvenOdd ? (winding & 1) != 0 : winding != 0; }

}  // namespace

namespace {

// A uniform grid over the bounds of a fill's paths (four floats a path: left, top, right,
// bottom). `near` gives every path whose bounds may hold the point: those listed in its cell
// and those too large for the grid; a point that is no number, or paths whose bounds are no
// finite numbers, give every path, as a grid cannot place them.
class PathGrid {
public:
    PathGrid(const std::vector<FlatPath>& paths, const std::vector<float>& bounds) : count_(paths.size()) {
        if (count_ < kLeast) return;
        float box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
        for (std::size_t i = 0; i < count_; ++i) {
            if (paths[i].count < 3) continue;
            const float* b = &bounds[i * 4];
            box[0] = std::min(box[0], b[0]), box[1] = std::min(box[1], b[1]);
            box[2] = std::max(box[2], b[2]), box[3] = std::max(box[3], b[3]);
        }
        for (float v : box)
            if (!std::isfinite(v) || std::fabs(v) >= 1e30f) return;
        side_ = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(count_))), 1, kMaxSide);
        x0_ = box[0], y0_ = box[1];
        cellW_ = std::max((box[2] - box[0]) / static_cast<float>(side_), 1e-6f);
        cellH_ = std::max((box[3] - box[1]) / static_cast<float>(side_), 1e-6f);
        std::vector<int> counts(static_cast<std::size_t>(side_) * static_cast<std::size_t>(side_) + 1, 0), next;
        const auto span = [&](const float* b, int r[4]) {
            r[0] = column(b[0]), r[1] = row(b[1]), r[2] = column(b[2]), r[3] = row(b[3]);
            return (r[2] - r[0] + 1) * (r[3] - r[1] + 1);
        };
        // Two passes: count each cell's paths, then place them in one array.
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = 0; i < count_; ++i) {
                if (paths[i].count < 3) continue;
                int r[4];
                if (span(&bounds[i * 4], r) > kMaxCells) {
                    if (pass == 0) large_.push_back(i);
                    continue;
                }
                for (int y = r[1]; y <= r[3]; ++y)
                    for (int x = r[0]; x <= r[2]; ++x) {
                        const std::size_t cell = static_cast<std::size_t>(y * side_ + x);
                        if (pass == 0) ++counts[cell + 1];
                        else items_[static_cast<std::size_t>(next[cell]++)] = i;
                    }
            }
            if (pass == 0) {
                for (std::size_t c = 1; c < counts.size(); ++c) counts[c] += counts[c - 1];
                starts_ = counts;
                next = counts;
                items_.resize(static_cast<std::size_t>(counts.back()));
            }
        }
    }

    template <typename Visit>
    void near(float x, float y, Visit&& visit) const {
        if (side_ == 0 || std::isnan(x) || std::isnan(y)) {
            for (std::size_t i = 0; i < count_; ++i) visit(i);
            return;
        }
        const std::size_t cell = static_cast<std::size_t>(row(y) * side_ + column(x));
        for (int k = starts_[cell]; k < starts_[cell + 1]; ++k) visit(items_[static_cast<std::size_t>(k)]);
        for (std::size_t i : large_) visit(i);
    }

private:
    static constexpr std::size_t kLeast = 64;  // fewer paths are tried one by one
    static constexpr int kMaxSide = 256;
    static constexpr int kMaxCells = 64;  // a path over more cells goes to the large ones

    // Monotonic in the coordinate, so a point within a path's bounds falls in a cell of the
    // path's span.
    int column(float x) const { return cellOf((x - x0_) / cellW_); }
    int row(float y) const { return cellOf((y - y0_) / cellH_); }
    int cellOf(float at) const {
        if (!(at > 0.0f)) return 0;
        return at >= static_cast<float>(side_) ? side_ - 1 : static_cast<int>(at);
    }

    std::size_t count_;
    int side_ = 0;
    float x0_ = 0, y0_ = 0, cellW_ = 1, cellH_ = 1;
    std::vector<int> starts_;
    std::vector<std::size_t> items_, large_;
};

}  // namespace

void PathContext::orientPaths(int fillRule) {
    std::vector<FlatPath>& paths = m_cache->paths;
    auto byArea = [&](FlatPath& path) {
        if (path.count > 2 && polygonArea(m_cache->points.data() + path.first, path.count) < 0.0f) reversePath(path);
    };
    for (FlatPath& path : paths) path.noFringe = false;
    if (paths.size() == 1) {
        // One path is filled on the inside of its outline, whatever crossings it has.
        byArea(paths[0]);
        return;
    }
    // Each path's bounds: outside them its winding number is 0.
    std::vector<float> bounds(paths.size() * 4);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        float* b = &bounds[i * 4];
        b[0] = b[1] = 1e30f;
        b[2] = b[3] = -1e30f;
        const PathPoint* pts = m_cache->points.data() + paths[i].first;
        for (int k = 0; k < paths[i].count; ++k) {
            b[0] = std::min(b[0], pts[k].x), b[1] = std::min(b[1], pts[k].y);
            b[2] = std::max(b[2], pts[k].x), b[3] = std::max(b[3], pts[k].y);
        }
    }
    // The paths whose bounds reach into each cell of a grid over them all, so that a point
    // is tried against the paths near it and not against every path: a path of thousands of
    // small shapes (a field of dots filled at once) costs its shapes times their neighbours,
    // not its shapes squared. A path over many cells is tried everywhere instead.
    const PathGrid grid(paths, bounds);
    auto windingAt = [&](float x, float y) {
        int winding = 0;
        grid.near(x, y, [&](std::size_t j) {
            const float* b = &bounds[j * 4];
            if (paths[j].count < 3 || x < b[0] || x > b[2] || y < b[1] || y > b[3]) return;
            winding += windingAround(m_cache->points.data() + paths[j].first, paths[j].count, paths[j].reversed, x, y);
        });
        return winding;
    };
    // A path's fringe grows away from its filled side: the side of an edge that the fill
    // covers, found by the winding numbers just beside the edge's middle. The longest edge
    // is asked first, then a few others while the answer is "both sides" or "neither" (an
    // edge shared with another path).
    constexpr float kSide = 0.01f;
    constexpr int kTries = 8;
    for (FlatPath& path : paths) {
        if (path.count < 3) continue;
        const PathPoint* pts = m_cache->points.data() + path.first;
        int longest = 0;
        for (int k = 1; k < path.count; ++k)
            if (pts[k].len > pts[longest].len) longest = k;
        int filledSide = 0;  // 1: the side of the normal (d.y, -d.x), -1: the other, 0: none found
        for (int tried = 0, k = -1; tried < kTries && k < path.count; ++k) {
            const int e = k < 0 ? longest : k;
            if ((k >= 0 && e == longest) || !(pts[e].len > kSide * 4)) continue;
            ++tried;
            const PathPoint& a = pts[e];
            const PathPoint& b = pts[e + 1 < path.count ? e + 1 : 0];
            const float mx = (a.x + b.x) * 0.5f, my = (a.y + b.y) * 0.5f;
            const bool normalSide = covers(windingAt(mx + a.dy * kSide, my - a.dx * kSide), fillRule);
            const bool otherSide = covers(windingAt(mx - a.dy * kSide, my + a.dx * kSide), fillRule);
            if (normalSide != otherSide) {
                filledSide = normalSide ? 1 : -1;
                break;
            }
        }
        if (filledSide < 0) {
            reversePath(path);
        } else if (filledSide == 0) {
            byArea(path);
            // Edges with the fill on both sides or on neither bound nothing: no fringe.
            path.noFringe = true;
        }
    }
}

void PathContext::calculateJoins(float w, int lineJoin, float miterLimit) {
    float iw = w > 0.0f ? 1.0f / w : 0.0f;
    for (FlatPath& path : m_cache->paths) {
        path.nbevel = 0;
        path.convex = 0;
        if (path.count == 0) continue;
        PathPoint* pts = m_cache->points.data() + path.first;
        PathPoint* p0 = &pts[path.count - 1];
        PathPoint* p1 = &pts[0];
        int nleft = 0;
        for (int j = 0; j < path.count; ++j) {
            float dlx0 = p0->dy, dly0 = -p0->dx;
            float dlx1 = p1->dy, dly1 = -p1->dx;
            p1->dmx = (dlx0 + dlx1) * 0.5f;
            p1->dmy = (dly0 + dly1) * 0.5f;
            float dmr2 = p1->dmx * p1->dmx + p1->dmy * p1->dmy;
            if (dmr2 > 0.000001f) {
                float s = std::min(1.0f / dmr2, 600.0f);
                p1->dmx *= s;
                p1->dmy *= s;
            }
            p1->flags = (p1->flags & kPointCorner) ? kPointCorner : 0;
            if (cross(p0->dx, p0->dy, p1->dx, p1->dy) > 0.0f) {
                ++nleft;
                p1->flags |= kPointLeft;
            }
            float limit = std::max(1.01f, std::min(p0->len, p1->len) * iw);
            if (dmr2 * limit * limit < 1.0f) p1->flags |= kPointInnerBevel;
            if (p1->flags & kPointCorner) {
                if (dmr2 * miterLimit * miterLimit < 1.0f || lineJoin == kJoinBevel || lineJoin == kJoinRound)
                    p1->flags |= kPointBevel;
            }
            if (p1->flags & (kPointBevel | kPointInnerBevel)) ++path.nbevel;
            p0 = p1++;
        }
        // Convex: every corner turns left and the outline goes round once (a star's corners
        // all turn left too, but its outline goes round twice).
        path.convex = nleft == path.count && turnsOnce(pts, path.count) ? 1 : 0;
    }
}

Vertex* PathContext::allocVertices(int count) {
    std::vector<Vertex>& verts = m_cache->vertices;
    std::size_t rounded = (static_cast<std::size_t>(count) + 0xff) & ~static_cast<std::size_t>(0xff);
    try {
        if (verts.size() < rounded) verts.resize(rounded);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return verts.data();
}

bool PathContext::expandFill(float w, int lineJoin, float miterLimit) {
    float aa = m_fringeWidth;
    bool fringe = w > 0.0f;
    calculateJoins(w, lineJoin, miterLimit);

    int cverts = 0;
    for (const FlatPath& path : m_cache->paths) {
        cverts += path.count + path.nbevel + 1;
        if (fringe) cverts += (path.count + path.nbevel * 5 + 1) * 2;
    }
    Vertex* verts = allocVertices(cverts);
    if (!verts) return false;

    bool convex = m_cache->paths.size() == 1 && m_cache->paths[0].convex;
    for (FlatPath& path : m_cache->paths) {
        PathPoint* pts = m_cache->points.data() + path.first;
        float woff = 0.5f * aa;
        path.clip = nullptr;
        path.nclip = 0;

        Vertex* dst = verts;
        path.fill = dst;
        if (fringe && path.count > 0) {
            PathPoint* p0 = &pts[path.count - 1];
            PathPoint* p1 = &pts[0];
            for (int j = 0; j < path.count; ++j) {
                if (p1->flags & kPointBevel) {
                    float dlx0 = p0->dy, dly0 = -p0->dx;
                    float dlx1 = p1->dy, dly1 = -p1->dx;
                    if (p1->flags & kPointLeft) {
                        dst = put(dst, p1->x + p1->dmx * woff, p1->y + p1->dmy * woff, 0.5f, 1);
                    } else {
                        dst = put(dst, p1->x + dlx0 * woff, p1->y + dly0 * woff, 0.5f, 1);
                        dst = put(dst, p1->x + dlx1 * woff, p1->y + dly1 * woff, 0.5f, 1);
                    }
                } else {
                    dst = put(dst, p1->x + p1->dmx * woff, p1->y + p1->dmy * woff, 0.5f, 1);
                }
                p0 = p1++;
            }
        } else {
            for (int j = 0; j < path.count; ++j) dst = put(dst, pts[j].x, pts[j].y, 0.5f, 1);
        }
        path.nfill = static_cast<int>(dst - verts);
        verts = dst;

        if (fringe && path.count > 0 && !path.noFringe) {
            float lw = w + woff, rw = w - woff, lu = 0, ru = 1;
            dst = verts;
            path.stroke = dst;
            if (convex) {
                lw = woff;
                lu = 0.5f;
            }
            PathPoint* p0 = &pts[path.count - 1];
            PathPoint* p1 = &pts[0];
            for (int j = 0; j < path.count; ++j) {
                if (p1->flags & (kPointBevel | kPointInnerBevel)) {
                    dst = bevelJoin(dst, *p0, *p1, lw, rw, lu, ru);
                } else {
                    dst = put(dst, p1->x + p1->dmx * lw, p1->y + p1->dmy * lw, lu, 1);
                    dst = put(dst, p1->x - p1->dmx * rw, p1->y - p1->dmy * rw, ru, 1);
                }
                p0 = p1++;
            }
            dst = put(dst, verts[0].x, verts[0].y, lu, 1);
            dst = put(dst, verts[1].x, verts[1].y, ru, 1);
            path.nstroke = static_cast<int>(dst - verts);
            verts = dst;
        } else {
            path.stroke = nullptr;
            path.nstroke = 0;
        }
    }
    return true;
}

bool PathContext::expandStroke(float w, float aa, int lineCap, int lineJoin, float miterLimit) {
    int ncap = curveDivisions(w, kPi, m_tessTol);
    calculateJoins(w, lineJoin, miterLimit);

    int cverts = 0;
    for (const FlatPath& path : m_cache->paths) {
        bool loop = path.closed != 0;
        int perBevel = lineJoin == kJoinRound ? ncap + 2 : 5;
        cverts += 2 * (path.count + path.nbevel * perBevel);
        if (loop)
            cverts += 2;
        else
            cverts += lineCap == kCapRound ? 4 * ncap + 6 : 14;
    }
    Vertex* verts = allocVertices(cverts);
    if (!verts) return false;

    for (FlatPath& path : m_cache->paths) {
        PathPoint* pts = m_cache->points.data() + path.first;
        path.fill = nullptr;
        path.nfill = 0;
        path.clip = nullptr;
        path.nclip = 0;
        Vertex* dst = verts;
        path.stroke = dst;
        if (path.count < 2) {
            path.nstroke = 0;
            continue;
        }
        bool loop = path.closed != 0;
        PathPoint *p0, *p1;
        int s, e;
        if (loop) {
            p0 = &pts[path.count - 1];
            p1 = &pts[0];
            s = 0;
            e = path.count;
        } else {
            p0 = &pts[0];
            p1 = &pts[1];
            s = 1;
            e = path.count - 1;
            float dx = p1->x - p0->x, dy = p1->y - p0->y;
            normalize(dx, dy);
            if (lineCap == kCapRound)
                dst = roundCapStart(dst, *p0, dx, dy, w, ncap);
            else if (lineCap == kCapSquare)
                dst = buttCapStart(dst, *p0, dx, dy, w, w - aa, aa);
            else
                dst = buttCapStart(dst, *p0, dx, dy, w, -aa * 0.5f, aa);
        }
        for (int j = s; j < e; ++j) {
            if (p1->flags & (kPointBevel | kPointInnerBevel)) {
                if (lineJoin == kJoinRound)
                    dst = roundJoin(dst, *p0, *p1, w, w, 0, 1, ncap);
                else
                    dst = bevelJoin(dst, *p0, *p1, w, w, 0, 1);
            } else {
                dst = put(dst, p1->x + p1->dmx * w, p1->y + p1->dmy * w, 0, 1);
                dst = put(dst, p1->x - p1->dmx * w, p1->y - p1->dmy * w, 1, 1);
            }
            p0 = p1++;
        }
        if (loop) {
            dst = put(dst, verts[0].x, verts[0].y, 0, 1);
            dst = put(dst, verts[1].x, verts[1].y, 1, 1);
        } else {
            float dx = p1->x - p0->x, dy = p1->y - p0->y;
            normalize(dx, dy);
            if (lineCap == kCapRound)
                dst = roundCapEnd(dst, *p1, dx, dy, w, ncap);
            else if (lineCap == kCapSquare)
                dst = buttCapEnd(dst, *p1, dx, dy, w, w - aa, aa);
            else
                dst = buttCapEnd(dst, *p1, dx, dy, w, -aa * 0.5f, aa);
        }
        path.nstroke = static_cast<int>(dst - verts);
        verts = dst;
    }
    return true;
}

bool PathContext::expandClip() {
    calculateJoins(0.0f, kJoinMiter, 2.4f);
    int cverts = 0;
    for (const FlatPath& path : m_cache->paths) cverts += path.count + path.nbevel + 1;
    Vertex* verts = allocVertices(cverts);
    if (!verts) return false;
    for (FlatPath& path : m_cache->paths) {
        const PathPoint* pts = m_cache->points.data() + path.first;
        path.fill = nullptr;
        path.nfill = 0;
        path.stroke = nullptr;
        path.nstroke = 0;
        path.clip = verts;
        // In the direction the path was drawn in: the clip counts its winding.
        for (int j = 0; j < path.count; ++j) {
            const PathPoint& p = pts[path.reversed ? path.count - 1 - j : j];
            verts = put(verts, p.x, p.y, 0.5f, 1);
        }
        path.nclip = path.count;
    }
    return true;
}

// ---- drawing ----

void PathContext::fill(int fillRule) {
    recordClips();
    const PathState& s = state();
    Paint paint = s.fill;
    transformMultiply(paint.transform, s.transform);
    multiplyAlpha(paint, s.alpha);
    flattenPaths();
    if (fillRule != kFillEvenOdd) fillRule = kFillNonZero;
    orientPaths(fillRule);
    float fringe = m_params.edgeAntiAlias ? m_fringeWidth : 0.0f;
    if (!expandFill(fringe, kJoinMiter, 2.4f) || !coverageFits("fill", false)) return;
    if (!m_cache->paths.empty() && m_params.fill)
        m_params.fill(m_params.user, paint, s.composite, s.scissor, m_fringeWidth, m_cache->bounds,
                      m_cache->paths.data(), static_cast<int>(m_cache->paths.size()), fillRule);
}

bool PathContext::strokeCircle(const Paint& paint, float width) {
    const std::size_t n = m_commands.size();
    const bool circle = m_circleEnd > 0 && (n == m_circleEnd ||
                                            (n == m_circleEnd + 1 && static_cast<int>(m_commands.back()) == kCmdClose));
    const PathState& s = state();
    if (!circle || !m_params.strokeCircle || !m_params.edgeAntiAlias || !isColourPaint(paint) || hasScissor(s.scissor))
        return false;
    m_params.strokeCircle(m_params.user, paint, s.composite, m_fringeWidth, m_circle[0], m_circle[1], m_circle[2],
                          width * 0.5f);
    return true;
}

void PathContext::stroke() {
    recordClips();
    const PathState& s = state();
    const float* t = s.transform;
    float scale = (std::sqrt(t[0] * t[0] + t[2] * t[2]) + std::sqrt(t[1] * t[1] + t[3] * t[3])) * 0.5f;
    float width = clampf(s.strokeWidth * scale, 0.0f, kMaxStrokeWidth);
    // A transform that overflowed (infinity times zero) leaves no width to draw with.
    if (std::isnan(width)) return;
    Paint paint = s.stroke;
    if (width < m_fringeWidth) {
        // A line thinner than a pixel is drawn a pixel wide and as faint as the part of the
        // pixel it covers, as a browser's coverage gives it (0.5 covers half).
        float alpha = clampf(width / m_fringeWidth, 0.0f, 1.0f);
        multiplyAlpha(paint, alpha);
        width = m_fringeWidth;
    }
    transformMultiply(paint.transform, s.transform);
    multiplyAlpha(paint, s.alpha);
    if (strokeCircle(paint, width)) return;
    flattenPaths();
    bool ok = m_params.edgeAntiAlias
                  ? expandStroke(width * 0.5f + m_fringeWidth * 0.5f, m_fringeWidth, s.lineCap, s.lineJoin, s.miterLimit)
                  : expandStroke(width * 0.5f, 0.0f, s.lineCap, s.lineJoin, s.miterLimit);
    if (!ok || !coverageFits("stroke", true)) return;
    if (!m_cache->paths.empty() && m_params.stroke)
        m_params.stroke(m_params.user, paint, s.composite, s.scissor, m_fringeWidth, width, m_cache->paths.data(),
                        static_cast<int>(m_cache->paths.size()));
}

namespace {

bool sameClip(const ClipShape& a, const ClipShape& b) {
    if (std::memcmp(&a.composite, &b.composite, sizeof a.composite) != 0 || a.paths.size() != b.paths.size() ||
        a.vertices.size() != b.vertices.size())
        return false;
    for (std::size_t i = 0; i < a.paths.size(); ++i)
        if (a.paths[i].nclip != b.paths[i].nclip) return false;
    return a.vertices.empty() ||
           std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(Vertex)) == 0;
}

// The box of a clip that is one rectangle along the axes (x0, y0, x1, y1); false for any
// other outline.
bool axisBox(const ClipShape& shape, float box[4]) {
    if (shape.paths.size() != 1 || shape.paths[0].nclip != 4) return false;
    const Vertex* v = shape.paths[0].clip;
    // Its sides run along the axes in turns, the first along either.
    const bool xFirst = v[0].y == v[1].y && v[1].x == v[2].x && v[2].y == v[3].y && v[3].x == v[0].x;
    const bool yFirst = v[0].x == v[1].x && v[1].y == v[2].y && v[2].x == v[3].x && v[3].y == v[0].y;
    if (!xFirst && !yFirst) return false;
    box[0] = std::min(v[0].x, v[2].x), box[1] = std::min(v[0].y, v[2].y);
    box[2] = std::max(v[0].x, v[2].x), box[3] = std::max(v[0].y, v[2].y);
    return true;
}

}  // namespace

void PathContext::clip() {
    PathState& s = state();
    flattenPaths();
    // An empty path clips everything away, and so does a refused one: the clip then has no
    // paths, and keeps the clips and restores paired.
    if (!m_cache->paths.empty() && !expandClip()) return;
    try {
        auto shape = std::make_shared<ClipShape>();
        shape->composite = s.composite;
        if (!m_cache->paths.empty() && coverageFits("clip", false)) {
            std::size_t count = 0;
            for (const FlatPath& path : m_cache->paths) count += static_cast<std::size_t>(path.nclip);
            shape->vertices.reserve(count);
            shape->paths.reserve(m_cache->paths.size());
            for (const FlatPath& path : m_cache->paths) {
                FlatPath kept;
                kept.clip = shape->vertices.data() + shape->vertices.size();
                kept.nclip = path.nclip;
                shape->vertices.insert(shape->vertices.end(), path.clip, path.clip + path.nclip);
                shape->paths.push_back(kept);
            }
        }
        // The clip it narrows already is that outline (a game that clips alike every frame
        // and never restores): it narrows nothing, and is not kept, so that clips in force
        // do not pile up from frame to frame.
        if (!m_clips.empty() && sameClip(*m_clips.back(), *shape)) return;
        shape->alone = m_clips.empty();
        // A rectangle along the axes that narrows another is cut to it (its corners pulled
        // into the other's box; none left clips everything away), and then stands for the
        // clips under it as that one does: nested rectangles cost the backend one clip.
        float outer[4], inner[4];
        const bool cut = !m_clips.empty() &&
                         std::memcmp(&m_clips.back()->composite, &shape->composite, sizeof shape->composite) == 0 &&
                         axisBox(*m_clips.back(), outer) && axisBox(*shape, inner);
        if (cut) {
            for (Vertex& v : shape->vertices) {
                v.x = std::clamp(v.x, outer[0], outer[2]);
                v.y = std::clamp(v.y, outer[1], outer[3]);
            }
            shape->alone = m_clips.back()->alone;
        }
        // Cut to one made in this state, it takes that one's place: a game that clips a new
        // rectangle every frame and never restores keeps one clip in force, which every
        // flush replays.
        const std::size_t saved =
            m_states.size() > 1 ? static_cast<std::size_t>(m_states[m_states.size() - 2].clipSet) : 0;
        if (cut && m_clips.size() > saved) {
            endRecordedClips(m_clips.size() - 1);
            m_clips.pop_back();
            shape->below = lastClip();
            shape->depth = m_clips.size() + 1;
            m_clips.push_back(std::move(shape));
            recordClips();
            return;
        }
        // Cut to one of an outer state, it may narrow nothing: then it is not kept either.
        if (cut && sameClip(*m_clips.back(), *shape)) return;
        recordClips();
        shape->below = lastClip();
        shape->depth = m_clips.size() + 1;
        m_clips.push_back(std::move(shape));
    } catch (const std::bad_alloc&) {
        return;
    }
    ++s.clipSet;
    recordClips();
}

namespace {

// The area of triangle (a, b, c) inside the view (0, 0)-(width, height), the part the GL
// rasterises: the triangle cut by the view's four edges in turn. Corners that are no numbers
// cover nothing.
double areaInView(const Vertex& a, const Vertex& b, const Vertex& c, double width, double height) {
    struct Point {
        double x, y;
    };
    Point polygon[9] = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}}, cut[9];
    int count = 3;
    bool inside = true;
    for (const Point& p : {polygon[0], polygon[1], polygon[2]}) {
        if (!(p.x == p.x) || !(p.y == p.y)) return 0;
        inside = inside && p.x >= 0 && p.x <= width && p.y >= 0 && p.y <= height;
    }
    if (inside) {
        return std::fabs((polygon[1].x - polygon[0].x) * (polygon[2].y - polygon[0].y) -
                         (polygon[2].x - polygon[0].x) * (polygon[1].y - polygon[0].y)) /
               2;
    }
    // Edge k keeps the side where side(p) >= 0.
    auto side = [&](int edge, const Point& p) {
        return edge == 0 ? p.x : edge == 1 ? width - p.x : edge == 2 ? p.y : height - p.y;
    };
    for (int edge = 0; edge < 4 && count > 0; ++edge) {
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            const Point& p = polygon[i];
            const Point& q = polygon[(i + 1) % count];
            const double sp = side(edge, p), sq = side(edge, q);
            if (sp >= 0) cut[kept++] = p;
            if ((sp >= 0) != (sq >= 0)) {
                const double t = sp / (sp - sq);
                cut[kept++] = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
            }
        }
        count = kept;
        std::copy(cut, cut + count, polygon);
    }
    double twice = 0;
    for (int i = 0; i < count; ++i) {
        const Point& p = polygon[i];
        const Point& q = polygon[(i + 1) % count];
        twice += p.x * q.y - q.x * p.y;
    }
    const double area = std::fabs(twice) / 2;
    return area == area ? area : 0;
}

}  // namespace

bool PathContext::coverageFits(const char* call, bool strips) {
    if (m_viewArea <= 0) return true;
    const double limit = std::max(kMaxCoverage * m_viewArea, kCoverageFloor);
    double covered = 0;
    auto add = [&](const Vertex& a, const Vertex& b, const Vertex& c) {
        covered += areaInView(a, b, c, m_viewWidth, m_viewHeight);
    };
    for (const FlatPath& path : m_cache->paths) {
        if (strips) {
            for (int i = 0; i + 2 < path.nstroke && covered <= limit; ++i)
                add(path.stroke[i], path.stroke[i + 1], path.stroke[i + 2]);
        } else {
            const Vertex* fan = path.clip ? path.clip : path.fill;
            const int count = path.clip ? path.nclip : path.nfill;
            for (int i = 1; i + 1 < count && covered <= limit; ++i) add(fan[0], fan[i], fan[i + 1]);
        }
        if (covered > limit) break;
    }
    if (covered <= limit) return true;
    if (!m_refusalLogged) {
        Log::print(Log::Warning, "canvas: a %s that would cover the canvas %.0f times over is not drawn", call,
                   covered / std::max(m_viewArea, 1.0));
        m_refusalLogged = true;
    }
    return false;
}

namespace {

// Whether the four corners of a rectangle lie on whole units with its edges along the axes.
bool onWholePixels(const float p[8]) {
    for (int i = 0; i < 8; ++i)
        if (p[i] != std::nearbyint(p[i])) return false;
    return (p[0] == p[6] && p[2] == p[4] && p[1] == p[3] && p[5] == p[7]) ||
           (p[0] == p[2] && p[4] == p[6] && p[1] == p[7] && p[3] == p[5]);
}

}  // namespace

void PathContext::drawRect(float x, float y, float w, float h, bool clear) {
    recordClips();
    const PathState& s = state();
    const float corners[8] = {x, y, x + w, y, x + w, y + h, x, y + h};
    float p[8];
    for (int i = 0; i < 4; ++i)
        transformPoint(&p[2 * i], &p[2 * i + 1], s.transform, corners[2 * i], corners[2 * i + 1]);

    Paint paint = s.fill;
    CompositeState composite = s.composite;
    if (clear) {
        // Erases by coverage: inside the rectangle to transparent, its antialiased edge
        // pixels in part, nothing beyond it.
        const float opaque[4] = {0, 0, 0, 1};
        colourPaint(paint, opaque);
        composite = CompositeState::destinationOut();
    } else {
        transformMultiply(paint.transform, s.transform);
        multiplyAlpha(paint, s.alpha);
    }
    const bool wholePixels = m_unitIsPixel && onWholePixels(p);
    if (wholePixels && fillWholePixelRect(p, paint, composite)) return;

    m_rectCache.clear();
    m_cache = &m_rectCache;
    addPath();
    for (int i = 0; i < 4; ++i) addPoint(p[2 * i], p[2 * i + 1], kPointCorner);
    closeLastPath();
    finishPaths();
    orientPaths(kFillNonZero);
    float fringe = m_params.edgeAntiAlias && !wholePixels ? m_fringeWidth : 0.0f;
    if (expandFill(fringe, kJoinMiter, 2.4f) && !m_rectCache.paths.empty() && m_params.fill)
        m_params.fill(m_params.user, paint, composite, s.scissor, m_fringeWidth, m_rectCache.bounds,
                      m_rectCache.paths.data(), static_cast<int>(m_rectCache.paths.size()), kFillNonZero);
    m_cache = &m_mainCache;
}

bool PathContext::fillWholePixelRect(const float p[8], const Paint& paint, const CompositeState& composite) {
    // The rectangle's outline as the fill's flattening gives it: its corners counter-clockwise
    // (turned round when drawn the other way), filled as a fan without a fringe. A
    // rectangle without area is left to the flattening, which drops it.
    const float area =
        triangleArea2(p[0], p[1], p[2], p[3], p[4], p[5]) + triangleArea2(p[0], p[1], p[4], p[5], p[6], p[7]);
    if (area == 0.0f || !m_params.fill) return false;
    m_cache = &m_rectCache;
    Vertex* v = allocVertices(4);
    m_cache = &m_mainCache;
    if (!v) return false;
    for (int i = 0; i < 4; ++i) {
        const int k = area > 0.0f ? i : 3 - i;
        put(v + i, p[2 * k], p[2 * k + 1], 0.5f, 1);
    }
    FlatPath path;
    path.count = 4;
    path.closed = 1;
    path.fill = v;
    path.nfill = 4;
    path.convex = 1;
    path.reversed = area < 0.0f;
    const float bounds[4] = {std::min(p[0], p[4]), std::min(p[1], p[5]), std::max(p[0], p[4]), std::max(p[1], p[5])};
    m_params.fill(m_params.user, paint, composite, state().scissor, m_fringeWidth, bounds, &path, 1, kFillNonZero);
    return true;
}

void PathContext::fillRect(float x, float y, float w, float h) { drawRect(x, y, w, h, false); }
void PathContext::clearRect(float x, float y, float w, float h) { drawRect(x, y, w, h, true); }

Paint PathContext::commandPaint(float alpha) {
    // Texts and images bring their own colours: the paint carries only their alpha.
    const float white[4] = {1, 1, 1, 1};
    Paint paint;
    colourPaint(paint, white);
    multiplyAlpha(paint, alpha);
    return paint;
}

void PathContext::text(TextCommand* command) {
    if (!command) return;
    recordClips();
    if (m_params.text)
        m_params.text(m_params.user, command, commandPaint(command->alpha * state().alpha), state().scissor);
    else
        delete command;
}

void PathContext::image(ImageCommand* command) {
    if (!command) return;
    recordClips();
    if (m_params.image)
        // Pixels that replace the target are not faded by the global alpha.
        m_params.image(m_params.user, command, commandPaint(command->replace ? 1.0f : state().alpha), state().scissor);
    else
        delete command;
}

// ---- gradients ----

std::vector<unsigned char> PathContext::gradientRamp(const float* offsets, const std::uint32_t* colours, int count) {
    std::vector<unsigned char> ramp(kRampWidth * 4, 0);
    if (count <= 0) return ramp;
    // The stops in the order of their offsets, whatever the order they were added in; stops
    // of one offset keep that order, each a step further along than the one before it (so
    // the first colours the ramp before the offset and the last after it). An offset that is
    // no number sorts as 0.
    struct Stop {
        float offset;
        std::uint32_t colour;
    };
    std::vector<Stop> stops(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) stops[k] = {offsets[k], colours[k]};
    auto sortKey = [](const Stop& stop) { return std::isnan(stop.offset) ? 0.0f : stop.offset; };
    std::stable_sort(stops.begin(), stops.end(),
                     [&](const Stop& a, const Stop& b) { return sortKey(a) < sortKey(b); });
    auto segment = [&](float o0, std::uint32_t c0, float o1, std::uint32_t c1) {
        int from = rampTexel(o0), to = rampTexel(o1);
        for (int i = from; i < to; ++i) {
            double t = (static_cast<double>(i) / kRampWidth - o0) / (static_cast<double>(o1) - o0);
            if (!(t > 0)) t = 0;
            if (t > 1) t = 1;
            for (int ch = 0; ch < 4; ++ch) {
                int shift = 24 - 8 * ch;
                double a = (c0 >> shift) & 0xff, b = (c1 >> shift) & 0xff;
                ramp[i * 4 + ch] = static_cast<unsigned char>(a + (b - a) * t + 1e-6);
            }
        }
    };
    const Stop &first = stops.front(), &last = stops.back();
    segment(0.0f, first.colour, first.offset, first.colour);
    for (std::size_t k = 0; k + 1 < stops.size(); ++k)
        segment(stops[k].offset, stops[k].colour, stops[k + 1].offset, stops[k + 1].colour);
    segment(last.offset, last.colour, 1.0f, last.colour);
    return ramp;
}

int PathContext::createRampTexture(const float* offsets, const std::uint32_t* colours, int count) {
    // The stops of the last ramp made give it again (a game sets the same gradient in each
    // frame, or in each of many saves), while it is kept.
    std::vector<std::uint32_t> stops(static_cast<std::size_t>(std::max(count, 0)) * 2);
    for (int k = 0; k < count; ++k) {
        std::memcpy(&stops[2 * k], &offsets[k], sizeof offsets[k]);
        stops[2 * k + 1] = colours[k];
    }
    if (m_gradientTexture && stops == m_gradientStops) return m_gradientTexture;
    m_gradientTexture = 0;
    m_gradientStops.clear();
    std::vector<unsigned char> ramp = gradientRamp(offsets, colours, count);
    if (m_params.createTexture)
        m_gradientTexture = m_params.createTexture(m_params.user, kTextureRGBA, kRampWidth, 1, kTextureNearest, ramp.data());
    if (m_gradientTexture) {
        // Kept until the flush after no state fills with it: it may be handed to a state
        // only later, or not at all.
        m_rampUsers.emplace(m_gradientTexture, 0);
        m_gradientStops = std::move(stops);
    }
    return m_gradientTexture;
}

void PathContext::holdRamp(const Paint& paint) {
    if (!paint.image) return;
    auto found = m_rampUsers.find(paint.image);
    if (found != m_rampUsers.end()) ++found->second;
}

void PathContext::releaseRamp(const Paint& paint) {
    if (!paint.image) return;
    auto found = m_rampUsers.find(paint.image);
    if (found != m_rampUsers.end() && found->second > 0) --found->second;
}

namespace {

Paint rampPaint(int image, PaintKind kind) {
    Paint p;
    std::memset(&p, 0, sizeof p);
    for (int i = 0; i < 4; ++i) p.innerColour[i] = p.outerColour[i] = 1.0f;
    p.image = image;
    p.kind = static_cast<int>(kind);
    return p;
}

}  // namespace

Paint PathContext::linearGradient(float x0, float y0, float x1, float y1, const float* offsets,
                                  const std::uint32_t* colours, int count) {
    Paint p = rampPaint(createRampTexture(offsets, colours, count), PaintKind::Plain);
    // The paint's frame has its first axis along the gradient vector, so that a point's
    // first paint coordinate is its projection onto the vector: 0 at the start, 1 at the end.
    float dx = x1 - x0, dy = y1 - y0;
    const float frame[6] = {dx, dy, -dy, dx, x0, y0};
    std::memcpy(p.transform, frame, sizeof frame);
    p.extent[0] = 1.0f;
    p.extent[1] = 1.0f;
    return p;
}

Paint PathContext::radialGradient(float x0, float y0, float r0, float x1, float y1, float r1, const float* offsets,
                                  const std::uint32_t* colours, int count) {
    // The ramp runs from the start circle to the end circle; the backend finds for each
    // point the circle between them (or beyond them) that passes through it.
    Paint p = rampPaint(createRampTexture(offsets, colours, count), PaintKind::RadialRamp);
    transformIdentity(p.transform);
    const float circles[6] = {x0, y0, r0, x1, y1, r1};
    std::memcpy(p.circles, circles, sizeof circles);
    return p;
}

}  // namespace nimbo
