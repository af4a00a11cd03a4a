// The GL path backend's recording: fills, strokes and circle strokes become calls with
// vertices, indices and uniform blocks, merged with the last call where the pixels allow.
#include "runtime/graphics/path/GLPathBackendImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

namespace nimbo::pathgl {

namespace {

// A circle stroke's outline: circles whose band reaches at most this far from the centre
// are drawn as a square around it; larger ones as a band of a polygon outside the circle's
// band and a polygon inside it, with sides enough that neither strays more than the slack
// from the band, so that few pixels outside the stroke are shaded.
constexpr float kCircleSquareReach = 32.0f;
constexpr float kCircleSlack = 4.0f;
constexpr int kCircleMaxSides = 64;
constexpr float kPi = std::numbers::pi_v<float>;

// The share of a fill's pixel that an antialiased edge vertex covers, from its texture
// coordinates: it falls from 1 on the path to 0 one fringe outside. Linear between a
// convex fill's vertices, so the GL's interpolation of it gives the coverage of each pixel.
float fringeCoverage(const Vertex& v) {
    return std::min(1.0f, 1.0f - std::fabs(v.s * 2.0f - 1.0f)) * std::min(1.0f, v.t);
}

// Whether a draw of the paint leaves the same pixels however often it covers them: an
// opaque colour drawn over the target.
bool paintsOpaque(const Paint& paint, const CompositeState& composite) {
    const CompositeState over = CompositeState::sourceOver();
    return paint.image == 0 && paint.innerColour[3] >= 1.0f && paint.outerColour[3] >= 1.0f &&
           std::memcmp(&composite, &over, sizeof over) == 0;
}

// Whether an opaque colour fill of one path replaces every pixel of a view of the size:
// its outline is the four corners of a box that holds the whole view. Corners count within
// the tolerance of whole-pixel rectangles, whose turned corners come off by rounding.
bool coversView(const FlatPath& path, const float view[2]) {
    constexpr float kSlack = 1e-3f;
    if (path.nfill != 4 || path.nstroke > 0 || !path.fill) return false;
    float box[4] = {path.fill[0].x, path.fill[0].y, path.fill[0].x, path.fill[0].y};
    for (int i = 1; i < 4; ++i) {
        box[0] = std::min(box[0], path.fill[i].x);
        box[1] = std::min(box[1], path.fill[i].y);
        box[2] = std::max(box[2], path.fill[i].x);
        box[3] = std::max(box[3], path.fill[i].y);
    }
    // A box beyond the numbers (a script's infinite rectangle) is left to the drawing.
    if (!std::isfinite(box[0]) || !std::isfinite(box[1]) || !std::isfinite(box[2]) || !std::isfinite(box[3]))
        return false;
    if (!(box[0] <= kSlack && box[1] <= kSlack && box[2] >= view[0] - kSlack && box[3] >= view[1] - kSlack))
        return false;
    unsigned corners = 0;
    for (int i = 0; i < 4; ++i) {
        const Vertex& v = path.fill[i];
        const bool left = v.x - box[0] <= kSlack, right = box[2] - v.x <= kSlack;
        const bool top = v.y - box[1] <= kSlack, bottom = box[3] - v.y <= kSlack;
        if (left == right || top == bottom) return false;
        corners |= 1u << ((right ? 1 : 0) + (bottom ? 2 : 0));
    }
    return corners == 0xf;
}

}  // namespace

int Backend::appendVertices(int count) {
    int offset = static_cast<int>(m_vertices.size());
    std::size_t needed = m_vertices.size() + count;
    if (needed > m_vertices.capacity()) {
        std::size_t capacity = std::max<std::size_t>(needed, 4096) + m_vertices.capacity() / 2;
        m_vertices.reserve(capacity);
        m_colours.reserve(capacity);
    }
    m_vertices.resize(needed);
    try {
        m_colours.resize(needed, kWhite);
    } catch (const std::bad_alloc&) {
        m_vertices.resize(offset);
        throw;
    }
    return offset;
}

void Backend::reserveIndices(std::size_t more) {
    if (m_indices.size() + more > m_indices.capacity())
        m_indices.reserve(std::max(m_indices.size() + more, m_indices.capacity() + m_indices.capacity() / 2));
}

// Whether the call's vertices, with `extraVertices` more, stay within 16-bit indices.
bool Backend::fitsIndexed(const Call& call, int extraVertices) const {
    return static_cast<int>(m_vertices.size()) + extraVertices - call.vertexBase <= kMaxIndexedSpan;
}

void Backend::finishLastCall() {
    if (m_unfinished < 0) return;
    Call& call = m_calls[m_unfinished];
    m_unfinished = -1;
    if (call.type == kCallColourFill) {
        finishColourFill(call);
        return;
    }
    if (call.type != kCallFill && call.type != kCallConvexFill && call.type != kCallStroke) return;

    int lastVertex = static_cast<int>(m_vertices.size());
    call.perPath = lastVertex - call.vertexBase > kMaxIndexedSpan;
    if (!call.perPath) {
        std::size_t reserve = call.type == kCallStroke ? call.indexBudget + 2 * call.pathCount : 2 * call.indexBudget;
        reserveIndices(reserve);
        auto index = [&](int v) { m_indices.push_back(static_cast<GLushort>(v - call.vertexBase)); };
        if (call.type != kCallStroke) {
            call.fillIndexOffset = static_cast<int>(m_indices.size());
            for (int i = 0; i < call.pathCount; ++i) {
                Path& p = m_paths[call.pathOffset + i];
                p.fillIndexOffset = static_cast<int>(m_indices.size());
                if (p.fillCount < 3) continue;
                // A reversed path's triangles are wound back to its drawn direction, so that
                // the stencil counts its winding as drawn (a convex fill draws them as they
                // face).
                const bool back = p.reversed && call.type == kCallFill;
                int f = p.fillVertexOffset;
                for (int k = 0; k + 2 < p.fillCount; ++k) {
                    index(f);
                    index(back ? f + 2 + k : f + 1 + k);
                    index(back ? f + 1 + k : f + 2 + k);
                }
                call.fillIndexCount += 3 * (p.fillCount - 2);
            }
        }
        // All strips of the call as one, joined by degenerate triangles. Every strip has an
        // even count, so each keeps its facing.
        call.strokeIndexOffset = static_cast<int>(m_indices.size());
        int stripPaths = 0, written = 0;
        for (int i = 0; i < call.pathCount; ++i)
            if (m_paths[call.pathOffset + i].strokeCount > 0) ++stripPaths;
        for (int i = 0; i < call.pathCount; ++i) {
            Path& p = m_paths[call.pathOffset + i];
            if (p.strokeCount <= 0) continue;
            p.strokeIndexOffset = static_cast<int>(m_indices.size());
            int first = p.strokeVertexOffset, last = first + p.strokeCount - 1;
            if (written > 0) {
                index(first);
                ++call.strokeIndexCount;
            }
            for (int k = 0; k < p.strokeCount; ++k) index(first + k);
            call.strokeIndexCount += p.strokeCount;
            if (++written < stripPaths) {
                index(last);
                ++call.strokeIndexCount;
            }
        }
    }
    if (call.type != kCallStroke) {
        // The cover quad over the merged bounds.
        const float* b = m_mergedBounds;
        int offset = appendVertices(6);
        Vertex* q = &m_vertices[offset];
        q[0] = {b[0], b[3], 0.5f, 1.0f};
        q[1] = {b[2], b[3], 0.5f, 1.0f};
        q[2] = {b[2], b[1], 0.5f, 1.0f};
        q[3] = {b[0], b[3], 0.5f, 1.0f};
        q[4] = {b[2], b[1], 0.5f, 1.0f};
        q[5] = {b[0], b[1], 0.5f, 1.0f};
        call.triangleOffset = offset;
        call.triangleCount = 6;
    }
}

// A colour fill's paths one after another, each its fan and then its fringe strip, as one
// list of triangles: drawn in one go, they give the pixels of the paths drawn one by one.
void Backend::finishColourFill(Call& call) {
    call.perPath = static_cast<int>(m_vertices.size()) - call.vertexBase > kMaxIndexedSpan;
    if (call.perPath) return;
    std::size_t reserve = 0;
    for (int i = 0; i < call.pathCount; ++i) {
        const Path& p = m_paths[call.pathOffset + i];
        reserve += 3 * (std::max(p.fillCount - 2, 0) + std::max(p.strokeCount - 2, 0));
    }
    reserveIndices(reserve);
    auto index = [&](int v) { m_indices.push_back(static_cast<GLushort>(v - call.vertexBase)); };
    call.fillIndexOffset = static_cast<int>(m_indices.size());
    for (int i = 0; i < call.pathCount; ++i) {
        const Path& p = m_paths[call.pathOffset + i];
        for (int f = p.fillVertexOffset, k = 0; k + 2 < p.fillCount; ++k) {
            index(f);
            index(f + 1 + k);
            index(f + 2 + k);
        }
        // A strip's odd triangles run the other way round, as the strip draws them.
        for (int f = p.strokeVertexOffset, k = 0; k + 2 < p.strokeCount; ++k) {
            index(f + k + (k & 1));
            index(f + k + 1 - (k & 1));
            index(f + k + 2);
        }
    }
    call.fillIndexCount = static_cast<int>(m_indices.size()) - call.fillIndexOffset;
}

// Merged draws share one stencil and one set of uniforms, so only draws that give the same
// pixels merged as apart may merge: colour fills of one blending (each path is drawn whole
// before the next), and convex fills (no stencil) and strokes of one opaque paint, for
// strokes of one width (their antialiasing depends on it). Overlapping translucent draws
// of one call would composite their overlap once, and stencil fills must count their own
// windings.
bool Backend::mergesWithLast(int type, const Paint& paint, const CompositeState& composite, const Scissor& scissor,
                             float fringe, float strokeWidth, int extraVertices, bool opaque) const {
    if (m_unfinished < 0 || type == kCallFill) return false;
    const Call& last = m_calls[m_unfinished];
    if (type == kCallColourFill)
        return last.type == type && last.opaque == opaque &&
               std::memcmp(&composite, &m_lastComposite, sizeof composite) == 0 &&
               std::memcmp(&scissor, &m_lastScissor, sizeof scissor) == 0 && fringe == m_lastFringe &&
               fitsIndexed(last, extraVertices);
    // Circle strokes draw each circle's pixels once, one circle after the other, whatever
    // their paint's alpha; their colour is a uniform.
    if (type == kCallCircleStroke)
        return last.type == type && std::memcmp(&paint, &m_lastPaint, sizeof paint) == 0 &&
               std::memcmp(&composite, &m_lastComposite, sizeof composite) == 0 && fitsIndexed(last, extraVertices);
    if (!paintsOpaque(paint, composite)) return false;
    return last.type == type && std::memcmp(&paint, &m_lastPaint, sizeof paint) == 0 &&
           std::memcmp(&composite, &m_lastComposite, sizeof composite) == 0 &&
           std::memcmp(&scissor, &m_lastScissor, sizeof scissor) == 0 && fringe == m_lastFringe &&
           strokeWidth == m_lastStrokeWidth && fitsIndexed(last, extraVertices);
}

int Backend::copyVertices(const Vertex* source, int count, int& offset) {
    if (count <= 0) return 0;
    std::memcpy(&m_vertices[offset], source, sizeof(Vertex) * count);
    int at = offset;
    offset += count;
    return at;
}

void Backend::addPaintCall(Call& call, const Paint& paint, const CompositeState& composite, const Scissor& scissor,
                           float fringe, float strokeWidth) {
    call.image = paint.image;
    blendFactors(call.blend, composite);
    m_calls.push_back(call);
    m_unfinished = static_cast<int>(m_calls.size()) - 1;
    m_lastPaint = paint;
    m_lastComposite = composite;
    m_lastScissor = scissor;
    m_lastFringe = fringe;
    m_lastStrokeWidth = strokeWidth;
}

int Backend::addPaths(int type, bool merge, const FlatPath* paths, int npaths, int nverts, bool withFans,
                      Call& call) {
    if (!merge) finishLastCall();
    const int pathOffset = static_cast<int>(m_paths.size());
    m_paths.resize(m_paths.size() + npaths);
    int offset = appendVertices(nverts);
    const int base = offset;
    for (int i = 0; i < npaths; ++i) {
        Path& p = m_paths[pathOffset + i];
        p = Path{};
        if (!withFans) continue;
        p.reversed = paths[i].reversed;
        p.fillCount = std::max(paths[i].nfill, 0);
        p.fillVertexOffset = copyVertices(paths[i].fill, paths[i].nfill, offset);
    }
    for (int i = 0; i < npaths; ++i) {
        Path& p = m_paths[pathOffset + i];
        p.strokeCount = std::max(paths[i].nstroke, 0);
        p.strokeVertexOffset = copyVertices(paths[i].stroke, paths[i].nstroke, offset);
    }
    const int budget = nverts + 2 * npaths;
    if (merge) {
        Call& last = m_calls[m_unfinished];
        last.pathCount += npaths;
        last.indexBudget += budget;
        return pathOffset;
    }
    call.type = type;
    call.pathOffset = pathOffset;
    call.pathCount = npaths;
    call.indexBudget = budget;
    call.vertexBase = base;
    call.uniformOffset = static_cast<int>(m_uniforms.size());
    return pathOffset;
}

void Backend::colourPaths(int pathOffset, int npaths, const Paint& paint) {
    Colour colour;
    premultiplied(&colour.r, paint.innerColour);
    const bool antialiased = m_flags & kPathAntialias;
    for (int i = 0; i < npaths; ++i) {
        const Path& p = m_paths[pathOffset + i];
        std::fill_n(m_colours.begin() + p.fillVertexOffset, p.fillCount, colour);
        for (int k = 0; k < p.strokeCount; ++k) {
            const int v = p.strokeVertexOffset + k;
            const float c = antialiased ? fringeCoverage(m_vertices[v]) : 1.0f;
            m_colours[v] = {colour.r * c, colour.g * c, colour.b * c, colour.a * c};
        }
    }
}

void Backend::fill(const Paint& paint, const CompositeState& composite, const Scissor& scissor, float fringe,
                   const float bounds[4], const FlatPath* paths, int npaths, int fillRule) {
    try {
        int type = (npaths == 1 && paths[0].convex) ? kCallConvexFill : kCallFill;
        const bool colourFill = type == kCallConvexFill && isColourPaint(paint) && !hasScissor(scissor);
        if (colourFill) type = kCallColourFill;
        int nverts = 0, fringeVerts = 0;
        for (int i = 0; i < npaths; ++i) {
            nverts += paths[i].nfill + paths[i].nstroke;
            fringeVerts += std::max(paths[i].nstroke, 0);
        }
        const bool opaque = colourFill && fringeVerts == 0 && paintsOpaque(paint, composite);
        if (opaque && npaths == 1 && m_clipCalls == 0 && coversView(paths[0], m_view)) {
            finishLastCall();
            Call call;
            call.type = kCallCover;
            call.opaque = true;
            call.uniformOffset = static_cast<int>(m_uniforms.size());
            FragUniforms frag;
            std::memset(&frag, 0, sizeof frag);
            premultiplied(frag.innerCol, paint.innerColour);
            m_uniforms.push_back(frag);
            m_calls.push_back(call);
            return;
        }
        const bool merge = mergesWithLast(type, paint, composite, scissor, fringe, 0, nverts + 6, opaque);
        Call call;
        const int pathOffset = addPaths(type, merge, paths, npaths, nverts, true, call);
        if (colourFill) colourPaths(pathOffset, npaths, paint);
        if (merge) {
            m_mergedBounds[0] = std::min(m_mergedBounds[0], bounds[0]);
            m_mergedBounds[1] = std::min(m_mergedBounds[1], bounds[1]);
            m_mergedBounds[2] = std::max(m_mergedBounds[2], bounds[2]);
            m_mergedBounds[3] = std::max(m_mergedBounds[3], bounds[3]);
            return;
        }

        call.fillRule = fillRule == kFillEvenOdd ? kFillEvenOdd : kFillNonZero;
        if (type == kCallFill) {
            FragUniforms stencil;
            std::memset(&stencil, 0, sizeof stencil);
            stencil.strokeThr = -1.0f;
            stencil.type = kShaderStencil;
            m_uniforms.push_back(stencil);
        }
        FragUniforms frag;
        convertPaint(frag, paint, scissor, fringe, fringe, -1.0f);
        // The colour and the edges' coverage come with the vertices.
        if (colourFill) frag.type = kShaderVertexColour;
        call.opaque = opaque;
        m_uniforms.push_back(frag);
        addPaintCall(call, paint, composite, scissor, fringe, 0);
        std::copy(bounds, bounds + 4, m_mergedBounds);
    } catch (const std::bad_alloc&) {
        // The fill is abandoned.
    }
}

void Backend::stroke(const Paint& paint, const CompositeState& composite, const Scissor& scissor, float fringe,
                     float strokeWidth, const FlatPath* paths, int npaths) {
    try {
        int nverts = 0;
        for (int i = 0; i < npaths; ++i) nverts += paths[i].nstroke;
        const bool merge = mergesWithLast(kCallStroke, paint, composite, scissor, fringe, strokeWidth, nverts);
        Call call;
        addPaths(kCallStroke, merge, paths, npaths, nverts, false, call);
        if (merge) return;

        call.overlapsHarmless = paintsOpaque(paint, composite);
        FragUniforms frag;
        convertPaint(frag, paint, scissor, strokeWidth, fringe, -1.0f);
        m_uniforms.push_back(frag);
        if (m_flags & kPathStencilStrokes) {
            convertPaint(frag, paint, scissor, strokeWidth, fringe, 1.0f - 0.5f / 255.0f);
            m_uniforms.push_back(frag);
        }
        addPaintCall(call, paint, composite, scissor, fringe, strokeWidth);
    } catch (const std::bad_alloc&) {
        // The stroke is abandoned.
    }
}

void Backend::strokeCircle(const Paint& paint, const CompositeState& composite, float fringe, float cx, float cy,
                           float radius, float halfWidth) {
    const float outer = radius + halfWidth + fringe * 0.5f, inner = radius - halfWidth - fringe * 0.5f;
    if (!(fringe > 0) || !std::isfinite(outer) || !std::isfinite(cx) || !std::isfinite(cy)) return;
    int sides = 0;  // 0: a square
    if (outer > kCircleSquareReach) {
        // The side count whose outer corners stray no more than the slack from the band.
        const float needed = kPi / std::acos(outer / (outer + kCircleSlack));
        sides = needed < static_cast<float>(kCircleMaxSides) ? std::max(8, static_cast<int>(std::ceil(needed)))
                                                              : kCircleMaxSides;
    }
    const bool band = sides > 0 && inner > 0;
    const int nverts = sides == 0 ? 4 : (band ? 2 * sides : sides);
    const int nindices = sides == 0 ? 6 : (band ? 6 * sides : 3 * (sides - 2));
    try {
        const bool merge = mergesWithLast(kCallCircleStroke, paint, composite, Scissor{}, fringe, 0, nverts);
        if (!merge) finishLastCall();
        // Room for the indices first: once the vertices are in, nothing may fail half way.
        reserveIndices(nindices);
        const int offset = appendVertices(nverts);
        if (!merge) {
            Call call;
            call.type = kCallCircleStroke;
            call.vertexBase = offset;
            call.fillIndexOffset = static_cast<int>(m_indices.size());
            call.uniformOffset = static_cast<int>(m_uniforms.size());
            FragUniforms frag;
            Scissor none{};
            none.extent[0] = none.extent[1] = -1.0f;
            convertPaint(frag, paint, none, fringe, fringe, -1.0f);
            frag.type = kShaderCircleStroke;
            m_uniforms.push_back(frag);
            addPaintCall(call, paint, composite, none, fringe, 0);
        }
        Call& call = m_calls[m_unfinished];
        // Each vertex: its place, its place from the centre and the circle in fringe widths.
        const Colour circle = {radius / fringe, (halfWidth + fringe * 0.5f) / fringe, 0, 0};
        auto put = [&](int i, float x, float y) {
            m_vertices[offset + i] = {cx + x, cy + y, x / fringe, y / fringe};
            m_colours[offset + i] = circle;
        };
        const int first = offset - call.vertexBase;
        auto index = [&](int a, int b, int c) {
            for (int v : {a, b, c}) m_indices.push_back(static_cast<GLushort>(first + v));
        };
        if (sides == 0) {
            put(0, -outer, -outer);
            put(1, outer, -outer);
            put(2, outer, outer);
            put(3, -outer, outer);
            index(0, 1, 2);
            index(0, 2, 3);
        } else {
            // The outer polygon's edges touch the band's outer circle; the inner polygon's
            // corners lie on its inner circle.
            const float corner = outer / std::cos(kPi / static_cast<float>(sides));
            for (int k = 0; k < sides; ++k) {
                const float a = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(sides);
                const float c = std::cos(a), s = std::sin(a);
                put(k, c * corner, s * corner);
                if (band) put(sides + k, c * inner, s * inner);
            }
            for (int k = 0; k < sides; ++k) {
                const int next = (k + 1) % sides;
                if (band) {
                    index(k, next, sides + k);
                    index(next, sides + next, sides + k);
                } else if (k > 0 && next > 0) {
                    index(0, k, next);
                }
            }
        }
        call.fillIndexCount = static_cast<int>(m_indices.size()) - call.fillIndexOffset;
    } catch (const std::bad_alloc&) {
        // The circle is abandoned.
    }
}

}  // namespace nimbo::pathgl
