// The GL path backend's text and image commands: queued as calls, asked for their quads
// before the first draw, and drawn as runs of quads of one texture.
#include "runtime/graphics/path/GLPathBackendImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace nimbo::pathgl {

namespace {

bool wholeNumber(float v) { return std::fabs(v - std::nearbyint(v)) < 1e-3f; }

// Whether the quad, in target pixels, is an axis-aligned rectangle on whole pixels that
// shows its texels one to one: every pixel centre then falls on a texel centre, where
// filtered and unfiltered sampling give the same colour.
bool texelsOnPixels(const TexturedQuad& q) {
    if (q.textureWidth <= 0 || q.textureHeight <= 0) return false;
    const float* c = q.corners;  // bottom-left, top-left, bottom-right, top-right
    if (c[0] != c[2] || c[4] != c[6] || c[1] != c[5] || c[3] != c[7]) return false;
    for (int i = 0; i < 8; ++i)
        if (!wholeNumber(c[i])) return false;
    const float w = q.ds * static_cast<float>(q.textureWidth), h = q.dt * static_cast<float>(q.textureHeight);
    return std::fabs(std::fabs(c[4] - c[0]) - std::fabs(w)) < 1e-3f &&
           std::fabs(std::fabs(c[1] - c[3]) - std::fabs(h)) < 1e-3f &&
           wholeNumber(q.s0 * static_cast<float>(q.textureWidth)) &&
           wholeNumber(q.t0 * static_cast<float>(q.textureHeight));
}

}  // namespace

void Backend::queueCommand(int type, TextCommand* text, ImageCommand* image, const Paint& paint,
                           const Scissor& scissor) {
    finishLastCall();
    std::size_t callCount = m_calls.size();
    try {
        Call call;
        call.type = type;
        call.image = static_cast<int>(m_commands.size());
        if (image && image->replace) {
            const GLenum copy[4] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
            std::copy(copy, copy + 4, call.blend);
        }
        m_commands.push_back(QueuedCommand{text, image});
        text = nullptr;
        image = nullptr;
        call.uniformOffset = static_cast<int>(m_uniforms.size());
        FragUniforms frag;
        convertPaint(frag, paint, scissor, 1.0f, 1.0f, -1.0f);
        frag.type = type == kCallText ? kShaderText : kShaderLayer;
        // The quad's alpha goes with its vertices, so that quads of other alphas draw along.
        call.alpha = frag.innerCol[3];
        std::fill(frag.innerCol, frag.innerCol + 4, 1.0f);
        std::fill(frag.outerCol, frag.outerCol + 4, 1.0f);
        m_uniforms.push_back(frag);
        m_calls.push_back(call);
    } catch (const std::bad_alloc&) {
        m_calls.resize(callCount);
        delete text;
        delete image;
    }
}

void Backend::prepareQuads() {
    // A run takes at most this many quads, so that its indices stay within 16 bits.
    constexpr int kMaxRunQuads = kMaxIndexedSpan / 4;
    Call* run = nullptr;  // the first call of the run being built
    for (Call& call : m_calls) {
        if (call.type != kCallText && call.type != kCallImage) {
            run = nullptr;
            continue;
        }
        TexturedQuad quad;
        bool drawn = false;
        if (call.image >= 0 && call.image < static_cast<int>(m_commands.size())) {
            QueuedCommand& command = m_commands[call.image];
            if (command.text) {
                drawn = command.text->prepare(quad);
            } else if (ImageCommand* image = command.image) {
                std::copy(image->corners, image->corners + 8, quad.corners);
                quad.s0 = image->s0;
                quad.t0 = image->t0;
                quad.ds = image->ds;
                quad.dt = image->dt;
                quad.texture = image->texture();
                quad.textureWidth = image->textureWidth;
                quad.textureHeight = image->textureHeight;
                // An image without a texture (its picture did not decode) draws nothing.
                drawn = quad.texture != 0;
            }
        }
        if (!drawn) {
            run = nullptr;
            continue;
        }
        call.texture = quad.texture;
        call.texelsOnPixels = m_unitIsPixel && texelsOnPixels(quad);
        const bool joins = run && run->type == call.type && run->texture == call.texture &&
                           run->texelsOnPixels == call.texelsOnPixels &&
                           std::equal(call.blend, call.blend + 4, run->blend) &&
                           std::memcmp(&m_uniforms[call.uniformOffset], &m_uniforms[run->uniformOffset],
                                       sizeof(FragUniforms)) == 0 &&
                           run->runLength < kMaxRunQuads;
        const int offset = appendVertices(4);
        if (!joins) {
            run = &call;
            call.vertexBase = offset;
            call.fillIndexOffset = static_cast<int>(m_indices.size());
            call.fillIndexCount = 0;
        }
        ++run->runLength;
        const float* c = quad.corners;
        Vertex* v = &m_vertices[offset];
        v[0] = {c[0], c[1], quad.s0, quad.t0 + quad.dt};
        v[1] = {c[2], c[3], quad.s0, quad.t0};
        v[2] = {c[4], c[5], quad.s0 + quad.ds, quad.t0 + quad.dt};
        v[3] = {c[6], c[7], quad.s0 + quad.ds, quad.t0};
        std::fill(m_colours.begin() + offset, m_colours.begin() + offset + 4,
                  Colour{call.alpha, call.alpha, call.alpha, call.alpha});
        const int q = offset - run->vertexBase;
        for (int k : {2, 1, 0, 1, 2, 3}) m_indices.push_back(static_cast<GLushort>(q + k));
        run->fillIndexCount += 6;
    }
}

void Backend::drawQuadRun(const Call& call) {
    setUniforms(call.uniformOffset, 0, false);
    checkError(call.type == kCallText ? "textCmd" : "imageCmd");
    bindTexture(call.texture);
    // Texels one to one on pixels need no filtering, which a software GL spends most of a
    // textured pixel's time on; the texture's own filters are put back afterwards.
    GLint filters[2] = {GL_NEAREST, GL_NEAREST};
    if (call.texelsOnPixels) {
        glApi().glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filters[0]);
        glApi().glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filters[1]);
        if (filters[0] != GL_NEAREST) G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        if (filters[1] != GL_NEAREST) G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    // Quads may be mirrored by their transform: both faces are drawn.
    G::glDisable(GL_CULL_FACE);
    drawIndexed(call, GL_TRIANGLES, call.fillIndexOffset, call.fillIndexCount);
    G::glEnable(GL_CULL_FACE);
    if (filters[0] != GL_NEAREST) G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filters[0]);
    if (filters[1] != GL_NEAREST) G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filters[1]);
    markDirty();
}

}  // namespace nimbo::pathgl
