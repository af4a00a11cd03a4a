// The GL path backend's clips: the clip paths' coverage in the stencil, the drawing inside
// a clip on a layer texture, and the layer composited over the target through the stencil.
#include "runtime/graphics/path/GLPathBackendImpl.h"

#include <cstring>
#include <new>

#include "runtime/core/page/CanvasLayout.h"

namespace nimbo::pathgl {

void Backend::ensureClipTarget() {
    int width, height;
    if (m_onScreen) {
        width = CanvasLayout::drawableWidth();
        height = CanvasLayout::drawableHeight();
        if (width <= 0 || height <= 0) {
            width = static_cast<int>(m_view[0]);
            height = static_cast<int>(m_view[1]);
        }
    } else {
        width = static_cast<int>(m_view[0]);
        height = static_cast<int>(m_view[1]);
    }
    auto attach = [&](ClipTarget& t) {
        G::glBindTexture(GL_TEXTURE_2D, t.texture);
        G::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        G::glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        G::glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
        G::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_stencilRenderbuffer);
        G::glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        G::glBindTexture(GL_TEXTURE_2D, 0);
        m_boundTexture = 0;
    };
    if (!m_clip) {
        m_clip = new ClipTarget;
        m_clip->framebuffer = G::glGenFramebuffers();
        m_clip->texture = G::glGenTextures();
        m_clip->width = width;
        m_clip->height = height;
        G::glBindTexture(GL_TEXTURE_2D, m_clip->texture);
        G::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        G::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        attach(*m_clip);
        m_clip->quadOffset = -1;
    } else if (!m_onScreen && (m_clip->width != width || m_clip->height != height)) {
        m_clip->width = width;
        m_clip->height = height;
        attach(*m_clip);
    }
    if (m_clip->quadOffset < 0) {
        // The compositing quad covers the view; its texture coordinates are set at the flush,
        // when the viewport and the flip are known.
        m_clip->quadOffset = appendVertices(6);
        float w = m_view[0], h = m_view[1];
        Vertex* q = &m_vertices[m_clip->quadOffset];
        q[0] = {0, h, 0, 0};
        q[1] = {w, h, 1, 0};
        q[2] = {w, 0, 1, 1};
        q[3] = {0, h, 0, 0};
        q[4] = {w, 0, 1, 1};
        q[5] = {0, 0, 0, 1};
    }
}

void Backend::clip(const CompositeState& composite, const FlatPath* paths, int npaths, bool alone) {
    finishLastCall();
    ++m_clipCalls;
    std::size_t callCount = m_calls.size();
    try {
        Call call;
        call.type = kCallClip;
        call.clipAlone = alone;
        blendFactors(call.blend, composite);
        call.pathOffset = static_cast<int>(m_paths.size());
        call.pathCount = npaths;
        int nverts = 0, nindices = 0;
        for (int i = 0; i < npaths; ++i) {
            nverts += paths[i].nclip;
            if (paths[i].nclip > 2) nindices += 3 * (paths[i].nclip - 2);
        }
        call.vertexBase = static_cast<int>(m_vertices.size());
        call.perPath = nverts > kMaxIndexedSpan;
        reserveIndices(nindices);
        m_paths.resize(m_paths.size() + npaths);
        int offset = appendVertices(nverts);
        call.fillIndexOffset = static_cast<int>(m_indices.size());
        for (int i = 0; i < npaths; ++i) {
            Path& p = m_paths[call.pathOffset + i];
            p = Path{};
            if (paths[i].nclip <= 0) continue;
            p.fillIndexOffset = static_cast<int>(m_indices.size());
            p.fillCount = paths[i].nclip;
            p.fillVertexOffset = offset;
            std::memcpy(&m_vertices[offset], paths[i].clip, sizeof(Vertex) * paths[i].nclip);
            if (!call.perPath && p.fillCount > 2) {
                for (int k = 0; k + 2 < p.fillCount; ++k) {
                    m_indices.push_back(static_cast<GLushort>(offset - call.vertexBase));
                    m_indices.push_back(static_cast<GLushort>(offset + 1 + k - call.vertexBase));
                    m_indices.push_back(static_cast<GLushort>(offset + 2 + k - call.vertexBase));
                }
                call.fillIndexCount += 3 * (p.fillCount - 2);
            }
            offset += p.fillCount;
        }
        call.uniformOffset = static_cast<int>(m_uniforms.size());
        FragUniforms frag;
        std::memset(&frag, 0, sizeof frag);
        frag.strokeThr = -1.0f;
        frag.type = kShaderStencil;
        m_uniforms.push_back(frag);
        // The block that composites the layer.
        frag.innerCol[3] = 1.0f;
        frag.type = kShaderLayer;
        m_uniforms.push_back(frag);
        m_calls.push_back(call);
        ensureClipTarget();
    } catch (const std::bad_alloc&) {
        m_calls.resize(callCount);
    }
}

void Backend::restoreClip() {
    finishLastCall();
    try {
        Call call;
        call.type = kCallRestoreClip;
        m_calls.push_back(call);
    } catch (const std::bad_alloc&) {
    }
}

void Backend::clearLayer() {
    G::glBindFramebuffer(GL_FRAMEBUFFER, m_clip->framebuffer);
    G::glClearColor(0, 0, 0, 0);
    glApi().glClearStencil(0);
    setStencilMask(0xff);
    G::glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Backend::stencilClips() {
    const Call& top = m_clipStack.back();
    setStencilMask(0xff);
    G::glClear(GL_STENCIL_BUFFER_BIT);
    setUniforms(top.uniformOffset, 0, false);
    checkError("clip");
    // The clips under one that stands alone for them change nothing it lets through.
    std::size_t first = m_clipStack.size() - 1;
    while (first > 0 && !m_clipStack[first].clipAlone) --first;
    if (first == m_clipStack.size() - 1) {
        // One clip: its winding numbers; the layer goes where they are not zero.
        setStencilFunc(GL_ALWAYS, 0, 0xff);
        setFanStencil(kFillNonZero, false);
        drawFills(top);
        setStencilFunc(GL_NOTEQUAL, 0, 0xff);
        return;
    }
    // Nested clips intersect. Bit 0x80 marks the pixels inside every clip so far; the low
    // bits count the next clip's winding there, and the pixels where it is zero leave.
    glApi().glClearStencil(0x80);
    G::glClear(GL_STENCIL_BUFFER_BIT);
    glApi().glClearStencil(0);
    for (std::size_t i = first; i < m_clipStack.size(); ++i) {
        const Call& clip = m_clipStack[i];
        setStencilMask(0x7f);
        setStencilFunc(GL_EQUAL, 0x80, 0x80);
        setFanStencil(kFillNonZero, false);
        drawFills(clip);
        setStencilMask(0xff);
        setStencilFunc(GL_EQUAL, 0, 0x7f);
        G::glStencilOp(GL_KEEP, GL_KEEP, GL_ZERO);
        drawArrays(GL_TRIANGLES, m_clip->quadOffset, 6);
        setStencilFunc(GL_NOTEQUAL, 0x80, 0x7f);
        G::glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        drawArrays(GL_TRIANGLES, m_clip->quadOffset, 6);
    }
    setStencilFunc(GL_EQUAL, 0x80, 0xff);
}

void Backend::applyClip(const GLenum* blend) {
    if (!m_clip || !m_clip->active || !m_clip->dirty || m_clipStack.empty()) return;
    const Call& clip = m_clipStack.back();
    G::glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    setBlendEnabled(true);
    G::glEnable(GL_STENCIL_TEST);
    G::glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    G::glDisable(GL_CULL_FACE);
    stencilClips();
    G::glEnable(GL_CULL_FACE);
    G::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    G::glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    // The layer holds premultiplied colour: it goes over the target with the clip's own
    // blending, whatever the last call inside the clip used.
    setBlend(blend ? blend : clip.blend);
    setUniforms(clip.uniformOffset + 1, 0, false);
    G::glDisable(GL_CULL_FACE);
    bindTexture(m_clip->texture);
    drawArrays(GL_TRIANGLES, m_clip->quadOffset, 6);
    G::glDisable(GL_STENCIL_TEST);
    m_clip->dirty = false;
}

void Backend::drawUnderClip(const Call& call) {
    // What the layer holds goes onto the target first, in its order.
    if (m_clip->dirty) {
        applyClip();
        clearLayer();
    }
    const bool puts = call.type == kCallImage && call.image >= 0 && call.image < static_cast<int>(m_commands.size()) &&
                      m_commands[call.image].image && m_commands[call.image].image->replace;
    if (puts) {
        G::glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        drawCallWith(call, call.blend);
        G::glBindFramebuffer(GL_FRAMEBUFFER, m_clip->framebuffer);
        m_clip->dirty = false;
        return;
    }
    drawCallWith(call, kSourceOver);
    applyClip(call.blend);
    clearLayer();
}

// While clips are in force, a layer with nothing drawn on it since it was cleared is the
// framebuffer bound: clips and restores with nothing drawn between them clear nothing.
bool Backend::layerIsClear() const { return m_clip && m_clip->active && !m_clip->dirty; }

void Backend::drawClipCall(const Call& call) {
    const bool clear = layerIsClear();
    applyClip();
    m_clipStack.push_back(call);
    m_clip->active = true;
    if (!clear) clearLayer();
}

void Backend::drawRestoreCall() {
    const bool clear = layerIsClear();
    applyClip();
    if (!m_clip) return;
    if (!m_clipStack.empty()) m_clipStack.pop_back();
    if (m_clipStack.empty()) {
        m_clip->active = false;
        G::glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    } else if (m_clip->active && !clear) {
        clearLayer();
    }
}

}  // namespace nimbo::pathgl
