// The GL path backend's GL state, set only where it changes; the buffers, the draw
// primitives, the blend factors and the fans' stencil operations.
#include "runtime/graphics/path/GLPathBackendImpl.h"

#include <algorithm>

#include "runtime/core/foundation/Log.h"

namespace nimbo::pathgl {

namespace {

// Any value without a mapping gives GL_INVALID_ENUM, which blendFactors treats as invalid.
GLenum blendFactor(int bit) {
    switch (bit) {
    case kBlendZero: return GL_ZERO;
    case kBlendOne: return GL_ONE;
    case kBlendSrcColour: return GL_SRC_COLOR;
    case kBlendOneMinusSrcColour: return GL_ONE_MINUS_SRC_COLOR;
    case kBlendDstColour: return GL_DST_COLOR;
    case kBlendOneMinusDstColour: return GL_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendOneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDstAlpha: return GL_DST_ALPHA;
    case kBlendOneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kBlendSrcAlphaSaturate: return GL_SRC_ALPHA_SATURATE;
    default: return GL_INVALID_ENUM;
    }
}

}  // namespace

void blendFactors(GLenum* out, const CompositeState& c) {
    out[0] = blendFactor(c.srcRGB);
    out[1] = blendFactor(c.dstRGB);
    out[2] = blendFactor(c.srcAlpha);
    out[3] = blendFactor(c.dstAlpha);
    // One invalid factor replaces all four with premultiplied source-over (ONE,
    // ONE_MINUS_SRC_ALPHA), so a mixed, half-valid set is never sent.
    if (out[0] == GL_INVALID_ENUM || out[1] == GL_INVALID_ENUM || out[2] == GL_INVALID_ENUM ||
        out[3] == GL_INVALID_ENUM) {
        out[0] = GL_ONE;
        out[1] = GL_ONE_MINUS_SRC_ALPHA;
        out[2] = GL_ONE;
        out[3] = GL_ONE_MINUS_SRC_ALPHA;
    }
}

// Does nothing unless kPathErrorChecks is set. Each call logs at most one pending error, with the
// label of the step it follows.
void Backend::checkError(const char* label) {
    if (!(m_flags & kPathErrorChecks)) return;
    GLenum err = G::glGetError();
    if (err != GL_NO_ERROR) Log::print(Log::Error, "Error %08x after %s\n", err, label);
}

// The cached texture must match the one bound on unit 0. Code that binds directly must update
// m_boundTexture, as setUpFlushState and restoreFlushState do.
void Backend::bindTexture(GLuint tex) {
    if (m_boundTexture != tex) {
        m_boundTexture = tex;
        G::glBindTexture(GL_TEXTURE_2D, tex);
    }
}

void Backend::setStencilMask(GLuint mask) {
    if (m_stencilMask != mask) {
        m_stencilMask = mask;
        G::glStencilMask(mask);
    }
}

// GL is called only when the function, reference or mask differs from the cached values.
void Backend::setStencilFunc(GLenum func, GLint ref, GLuint mask) {
    if (m_stencilFunc != func || m_stencilFuncRef != ref || m_stencilFuncMask != mask) {
        m_stencilFunc = func;
        m_stencilFuncRef = ref;
        m_stencilFuncMask = mask;
        G::glStencilFunc(func, ref, mask);
    }
}

void Backend::setBlendEnabled(bool enabled) {
    if (m_blendEnabled == enabled) return;
    m_blendEnabled = enabled;
    if (enabled)
        G::glEnable(GL_BLEND);
    else
        G::glDisable(GL_BLEND);
}

// The four factors (src RGB, dst RGB, src alpha, dst alpha) are compared together, and the call is
// skipped when all match.
void Backend::setBlend(const GLenum* blend) {
    if (std::equal(blend, blend + 4, m_blendFunc)) return;
    std::copy(blend, blend + 4, m_blendFunc);
    G::glBlendFuncSeparate(blend[0], blend[1], blend[2], blend[3]);
}

// Rebasing lets 16-bit indices address vertices beyond 65535. Example: base 1000 puts positions at
// 1000 × sizeof(Vertex) and colours at m_colourBytes + 1000 × sizeof(Colour), so index 0 means
// vertex 1000.
void Backend::pointAttributes(int base) {
    m_attribBase = base;
    // Offsets into the bound buffer, made from integers (not by pointer arithmetic on null).
    const std::uintptr_t offset = static_cast<std::uintptr_t>(base) * sizeof(Vertex);
    G::glVertexAttribPointer(kAttribVertex, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offset));
    G::glVertexAttribPointer(kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                             reinterpret_cast<const void*>(offset + 2 * sizeof(float)));
    const std::uintptr_t colours = m_colourBytes + static_cast<std::uintptr_t>(base) * sizeof(Colour);
    G::glVertexAttribPointer(kAttribColour, 4, GL_FLOAT, GL_FALSE, sizeof(Colour), reinterpret_cast<const void*>(colours));
}

// Examples: capacity 65536 and a need of 70000 bytes gives 105000. Capacity 1000000 and a need of
// 100000 is below one eighth, so the buffer shrinks to 150000. The buffer must already be bound to
// target.
void Backend::reserveBuffer(GLenum target, std::size_t& capacity, std::size_t bytes) {
    constexpr std::size_t kMinimum = 64 * 1024;
    // Storage far larger than the frame needs (after one huge frame) is given back.
    const bool farTooLarge = capacity > kMinimum && bytes < capacity / 8;
    if (bytes <= capacity && !farTooLarge) return;
    capacity = std::max(bytes + bytes / 2, kMinimum);
    G::glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
}

void Backend::drawArrays(GLenum mode, int first, int count) {
    // first is an absolute vertex index. When an indexed draw left the base above it, the
    // attributes return to base 0. Otherwise the current base is kept and subtracted.
    if (first < m_attribBase) pointAttributes(0);
    G::glDrawArrays(mode, first - m_attribBase, count);
}

void Backend::drawIndexed(const Call& call, GLenum mode, int offset, int count) {
    // offset counts indices and is turned into a byte offset into the bound element buffer.
    if (count <= 0) return;
    if (m_attribBase != call.vertexBase) pointAttributes(call.vertexBase);
    G::glDrawElements(mode, count, GL_UNSIGNED_SHORT,
                      reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset) * sizeof(GLushort)));
}

// Even-odd ignores reversed, since INVERT is symmetric. The wrap variants let counts go below
// zero, so -1 is stored as 0xff.
void Backend::setFanStencil(int fillRule, bool reversed) {
    if (fillRule == kFillEvenOdd) {
        G::glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
        return;
    }
    G::glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, reversed ? GL_DECR_WRAP : GL_INCR_WRAP);
    G::glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, reversed ? GL_INCR_WRAP : GL_DECR_WRAP);
}

}  // namespace nimbo::pathgl
