// The GL path backend's flush: the GL state set up, the geometry uploaded, each recorded
// call drawn and the state put back.
#include "runtime/graphics/path/GLPathBackendImpl.h"

#include <algorithm>

#include "runtime/graphics/gl/GLStateCache.h"

namespace nimbo::pathgl {

// Raised once at the start of each flush. useProgram compares it with a program's setUpInFlush, so
// the per-flush uniforms (texture unit, view size, flipY) are sent once per program per flush,
// even when several backends share that program.
unsigned g_flushSerial = 0;

// The fans of a call's paths as triangles.
void Backend::drawFills(const Call& call) {
    // Without per-path geometry, the call's fans are already triangulated into the index buffer.
    // drawIndexed draws nothing when the count is zero or less.
    if (!call.perPath) {
        drawIndexed(call, GL_TRIANGLES, call.fillIndexOffset, call.fillIndexCount);
        return;
    }
    // A fan that runs against its path's drawn direction counts the other way round.
    const bool counting = call.type == kCallFill || call.type == kCallClip;
    for (int i = 0; i < call.pathCount; ++i) {
        const Path& p = m_paths[call.pathOffset + i];
        // A fan with two vertices or fewer has no triangle.
        if (p.fillCount <= 2) continue;
        if (counting && p.reversed) setFanStencil(call.fillRule, true);
        drawArrays(GL_TRIANGLE_FAN, p.fillVertexOffset, p.fillCount);
        if (counting && p.reversed) setFanStencil(call.fillRule, false);
    }
}

// The strips of a call's paths.
void Backend::drawFringes(const Call& call) {
    if (!call.perPath) {
        drawIndexed(call, GL_TRIANGLE_STRIP, call.strokeIndexOffset, call.strokeIndexCount);
        return;
    }
    // Paths without strip vertices are skipped. A single call may mix stroked and unstroked paths.
    for (int i = 0; i < call.pathCount; ++i) {
        const Path& p = m_paths[call.pathOffset + i];
        if (p.strokeCount > 0) drawArrays(GL_TRIANGLE_STRIP, p.strokeVertexOffset, p.strokeCount);
    }
}

// Example: under non-zero, a pixel inside two overlapping paths of opposite winding ends at 0 and
// is not covered; a count of -1 wraps to 0xff and is covered. Under even-odd, INVERT flips between
// 0 and 0xff, and mask 0x01 tests only the parity bit.
void Backend::drawFill(const Call& call) {
    // The winding numbers (non-zero) or their parity (even-odd) in the stencil, then the
    // fringes where it is empty and the cover where it is set.
    const GLuint ruleMask = call.fillRule == kFillEvenOdd ? 0x01 : 0xff;
    // Stencil pass: all bits writable and always passing, with colour writes off, so the fans only
    // change the count.
    G::glEnable(GL_STENCIL_TEST);
    setStencilMask(0xff);
    setStencilFunc(GL_ALWAYS, 0, 0xff);
    G::glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    setUniforms(call.uniformOffset, 0, false);
    checkError("fill simple");
    setFanStencil(call.fillRule, false);
    // Culling is off so both windings reach the stencil; setFanStencil increments on front faces
    // and decrements on back faces. Culling is turned back on because setUpFlushState left it
    // enabled for the other calls.
    G::glDisable(GL_CULL_FACE);
    drawFills(call);
    G::glEnable(GL_CULL_FACE);
    G::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // The cover uses the call's second uniform block (uniformOffset + 1) and its image; the
    // stencil pass used the first, untextured.
    setUniforms(call.uniformOffset + 1, call.image, true);
    checkError("fill fill");
    // The fringes are drawn only where the count is zero, that is just outside the fill. KEEP
    // leaves the counts for the cover pass.
    if (m_flags & kPathAntialias) {
        setStencilFunc(GL_EQUAL, 0, ruleMask);
        G::glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        drawFringes(call);
    }
    // The cover colours pixels whose count is set. With ZERO on every outcome it also resets those
    // counts, leaving the stencil clear for later calls within this flush; clearStencilIfNeeded
    // clears at most once per flush.
    setStencilFunc(GL_NOTEQUAL, 0, ruleMask);
    G::glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    drawArrays(GL_TRIANGLES, call.triangleOffset, call.triangleCount);
    G::glDisable(GL_STENCIL_TEST);
}

// A convex fill needs no stencil: one uniform block, fans then fringes.
void Backend::drawConvexFill(const Call& call) {
    setUniforms(call.uniformOffset, call.image, true);
    checkError("convex fill");
    drawFills(call);
    if (m_flags & kPathAntialias) drawFringes(call);
}

void Backend::drawStroke(const Call& call) {
    // Overlapping parts of a strip would blend twice. Pass one colours with the second uniform
    // block only where the stencil is 0 and increments there, so each pixel is coloured once. Pass
    // two draws the first block where pass one left the stencil at 0. Pass three writes no colour
    // and zeroes every touched pixel.
    if ((m_flags & kPathStencilStrokes) && !call.overlapsHarmless) {
        G::glEnable(GL_STENCIL_TEST);
        setStencilMask(0xff);
        // The stroke's body without overlap.
        setStencilFunc(GL_EQUAL, 0, 0xff);
        G::glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        setUniforms(call.uniformOffset + 1, call.image, true);
        checkError("stroke fill 0");
        drawFringes(call);
        // Its antialiased edges.
        setUniforms(call.uniformOffset, call.image, true);
        setStencilFunc(GL_EQUAL, 0, 0xff);
        G::glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        drawFringes(call);
        // The stencil cleared again.
        G::glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        setStencilFunc(GL_ALWAYS, 0, 0xff);
        G::glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
        checkError("stroke fill 1");
        drawFringes(call);
        G::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        G::glDisable(GL_STENCIL_TEST);
    } else {
        // Overlaps that are harmless, or stencil strokes turned off: a single plain pass over the
        // strips.
        setUniforms(call.uniformOffset, call.image, true);
        checkError("stroke fill");
        drawFringes(call);
    }
}

// Untextured fans and strips with no stencil. Unlike drawFringes, strips need more than two
// vertices to be drawn.
void Backend::drawColourFill(const Call& call) {
    setUniforms(call.uniformOffset, 0, false);
    checkError("colour fill");
    if (!call.perPath) {
        drawIndexed(call, GL_TRIANGLES, call.fillIndexOffset, call.fillIndexCount);
        return;
    }
    for (int i = 0; i < call.pathCount; ++i) {
        const Path& p = m_paths[call.pathOffset + i];
        if (p.fillCount > 2) drawArrays(GL_TRIANGLE_FAN, p.fillVertexOffset, p.fillCount);
        if (p.strokeCount > 2) drawArrays(GL_TRIANGLE_STRIP, p.strokeVertexOffset, p.strokeCount);
    }
}

// The clear colour and scissor box are read from GLStateCache when one is current, which avoids a
// query. Without a cache both come from GL.
void Backend::drawCover(const Call& call) {
    // The clear goes through the viewport alone, and leaves the clear colour and scissor box
    // that the context had.
    GLfloat clearColour[4] = {0, 0, 0, 0};
    GLint scissorBox[4] = {0, 0, 0, 0};
    GLStateCache* cache = GLStateCache::current;
    if (cache) {
        std::copy(cache->clearColor, cache->clearColor + 4, clearColour);
        std::copy(cache->scissorBox, cache->scissorBox + 4, scissorBox);
    } else {
        glApi().glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    }
    // A cache that has not seen a scissor box yet holds a negative size: the GL knows it.
    if (!cache || scissorBox[2] < 0 || scissorBox[3] < 0) glApi().glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    // The cover colour is the call's inner colour, premultiplied by convertPaint.
    const float* c = m_uniforms[call.uniformOffset].innerCol;
    G::glEnable(GL_SCISSOR_TEST);
    // m_glViewport is the viewport captured in setUpFlushState, so the clear is limited to the
    // area this flush draws to.
    G::glScissor(m_glViewport[0], m_glViewport[1], m_glViewport[2], m_glViewport[3]);
    G::glClearColor(c[0], c[1], c[2], c[3]);
    G::glClear(GL_COLOR_BUFFER_BIT);
    G::glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    G::glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    // The scissor test goes back off, as setUpFlushState left it.
    G::glDisable(GL_SCISSOR_TEST);
    checkError("cover");
}

// The circle outlines are pre-built indexed triangles drawn with one untextured uniform block.
void Backend::drawCircleStrokes(const Call& call) {
    setUniforms(call.uniformOffset, 0, false);
    checkError("circle stroke");
    // A transform that mirrors turns the outlines round: both faces are drawn.
    G::glDisable(GL_CULL_FACE);
    drawIndexed(call, GL_TRIANGLES, call.fillIndexOffset, call.fillIndexCount);
    G::glEnable(GL_CULL_FACE);
}

// Uses the element counts, not the capacities. Each queued command adds an estimate on top of its
// own size: for example, 10 commands add 10 × (sizeof(QueuedCommand) + 4096) bytes.
std::size_t Backend::recordedBytes() const {
    // A queued text or image with what it holds until drawn (its line and font, its
    // picture's record), at about what one costs a page.
    constexpr std::size_t kCommandBytes = 4096;
    return m_calls.size() * sizeof(Call) + m_paths.size() * sizeof(Path) + m_vertices.size() * sizeof(Vertex) +
           m_colours.size() * sizeof(Colour) + m_indices.size() * sizeof(GLushort) +
           m_uniforms.size() * sizeof(FragUniforms) + m_clipStack.size() * sizeof(Call) +
           m_commands.size() * (sizeof(QueuedCommand) + kCommandBytes);
}

// Every per-frame array is emptied, whether or not anything was drawn. The GL buffers keep their
// storage for the next frame.
void Backend::resetFrame() {
    m_vertices.clear();
    m_colours.clear();
    m_indices.clear();
    m_paths.clear();
    m_calls.clear();
    m_uniforms.clear();
    m_clipStack.clear();
    // Each queued command's release is called before the vector is cleared.
    for (QueuedCommand& c : m_commands) c.release();
    m_commands.clear();
    m_unfinished = -1;
    m_clipCalls = 0;
    if (m_clip) {
        // With quadOffset at -1, placeLayerQuad does nothing until a new layer quad is recorded.
        m_clip->quadOffset = -1;
        // Clip mode ends with the frame, so that the next frame draws to the target.
        m_clip->active = false;
        m_clip->dirty = false;
    }
}

// The order is required. setUpFlushState runs prepareQuads, which appends text and image vertices,
// and placeLayerQuad writes texture coordinates into m_vertices; both must finish before
// uploadGeometry sends the arrays. When there are no calls, GL state is not touched at all, but
// resetFrame still runs.
void Backend::flush(int flipY) {
    ++g_flushSerial;
    finishLastCall();
    if (!m_calls.empty()) {
        setUpFlushState(flipY);
        clearStencilIfNeeded();
        placeLayerQuad(flipY);
        uploadGeometry();
        for (const Call& call : m_calls) drawCall(call);
        restoreFlushState();
    }
    resetFrame();
}

void Backend::setUpFlushState(int flipY) {
    GLint viewport[4] = {0, 0, 0, 0};
    glApi().glGetIntegerv(GL_VIEWPORT, viewport);
    // Example: an 800×600 viewport with an 800×600 view means one unit is one pixel. prepareQuads
    // needs this before it marks quads as texel-aligned.
    m_unitIsPixel = viewport[2] == static_cast<GLint>(m_view[0]) && viewport[3] == static_cast<GLint>(m_view[1]);
    std::copy(viewport, viewport + 4, m_glViewport);
    prepareQuads();
    m_flipY = flipY;
    m_currentProgram = -1;  // each program is made current with its first draw
    G::glEnable(GL_CULL_FACE);
    G::glCullFace(GL_BACK);
    GLenum front = m_frontFace;
    // Mirroring y reverses the on-screen winding, so the front face is swapped to keep culling and
    // the fan stencil ops consistent.
    if (flipY) front = front == GL_CCW ? GL_CW : GL_CCW;
    G::glFrontFace(front);
    G::glEnable(GL_BLEND);
    G::glDisable(GL_DEPTH_TEST);
    G::glDisable(GL_SCISSOR_TEST);
    G::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    G::glStencilMask(0xffffffff);
    G::glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    G::glStencilFunc(GL_ALWAYS, 0, 0xffffffff);
    G::glActiveTexture(GL_TEXTURE0);
    G::glBindTexture(GL_TEXTURE_2D, 0);
    m_boundTexture = 0;
    // The cached fields are set to exactly what was just sent to GL, so the set* helpers compare
    // against true state. GL_INVALID_ENUM never equals a real factor, so the first setBlend always
    // sends the blend function.
    m_stencilMask = 0xffffffff;
    m_stencilFunc = GL_ALWAYS;
    m_stencilFuncRef = 0;
    m_stencilFuncMask = 0xffffffff;
    std::fill(m_blendFunc, m_blendFunc + 4, GL_INVALID_ENUM);
    m_blendEnabled = true;
}

// Clears only when the stencil is marked dirty and some call uses it: fills, and strokes that
// drawStroke would stencil (same condition). Otherwise the dirty flag stays set for a later flush.
void Backend::clearStencilIfNeeded() {
    if (!m_stencilDirty) return;
    const bool stencilStrokes = m_flags & kPathStencilStrokes;
    const bool needed = std::any_of(m_calls.begin(), m_calls.end(), [&](const Call& call) {
        return call.type == kCallFill || (call.type == kCallStroke && stencilStrokes && !call.overlapsHarmless);
    });
    if (needed) {
        glApi().glClearStencil(0);
        G::glClear(GL_STENCIL_BUFFER_BIT);
        m_stencilDirty = false;
    }
}

// Fills in only the texture coordinates of the clip layer's six vertices, two triangles (0,1,2)
// and (3,4,5).
void Backend::placeLayerQuad(int flipY) {
    if (!m_clip || m_clip->quadOffset < 0) return;
    // The layer texture under the viewport, rows in the order this backend draws them.
    float s0 = 0, s1 = 1, tTop = m_onScreen ? 1.0f : 0.0f, tBottom = 1.0f - tTop;
    if (GLStateCache* cache = GLStateCache::current) {
        const GLint* vp = cache->viewport;
        // Example: viewport (0,0,400,300) on an 800×600 layer gives s from 0 to 0.5, lo 0 and hi
        // 0.5; on screen tTop = 0.5 and tBottom = 0. Bad sizes keep the whole-texture defaults.
        if (vp[2] > 0 && vp[3] > 0 && m_clip->width > 0 && m_clip->height > 0) {
            s0 = static_cast<float>(vp[0]) / m_clip->width;
            s1 = static_cast<float>(vp[0] + vp[2]) / m_clip->width;
            float lo = static_cast<float>(vp[1]) / m_clip->height;
            float hi = static_cast<float>(vp[1] + vp[3]) / m_clip->height;
            tTop = m_onScreen ? hi : lo;
            tBottom = m_onScreen ? lo : hi;
        }
    }
    if (flipY) std::swap(tTop, tBottom);
    Vertex* q = &m_vertices[m_clip->quadOffset];
    q[0].s = s0, q[0].t = tBottom;
    q[1].s = s1, q[1].t = tBottom;
    q[2].s = s1, q[2].t = tTop;
    q[3].s = s0, q[3].t = tBottom;
    q[4].s = s1, q[4].t = tTop;
    q[5].s = s0, q[5].t = tTop;
}

void Backend::uploadGeometry() {
    // The positions and texture coordinates, then the colours.
    const std::size_t vertexBytes = m_vertices.size() * sizeof(Vertex);
    const std::size_t colourBytes = m_colours.size() * sizeof(Colour);
    // One array buffer holds all vertices followed by all colours. m_colourBytes records where the
    // colours start, for pointAttributes.
    m_colourBytes = vertexBytes;
    G::glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    // The buffer must be large enough before glBufferSubData, which cannot grow storage.
    // reserveBuffer may reallocate, dropping the old contents, which is why it runs before the
    // uploads.
    reserveBuffer(GL_ARRAY_BUFFER, m_vertexBufferBytes, vertexBytes + colourBytes);
    glApi().glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), m_vertices.data());
    glApi().glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(vertexBytes), static_cast<GLsizeiptr>(colourBytes),
                            m_colours.data());
    G::glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    const std::size_t indexBytes = m_indices.size() * sizeof(GLushort);
    reserveBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBufferBytes, indexBytes);
    glApi().glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), m_indices.data());
    G::glEnableVertexAttribArray(kAttribVertex);
    G::glEnableVertexAttribArray(kAttribTexCoord);
    G::glEnableVertexAttribArray(kAttribColour);
    // Base 0 matches the freshly uploaded layout; later draws rebase as needed.
    pointAttributes(0);
}

void Backend::drawCall(const Call& call) {
    // Under an active clip, any call that does not blend source-over is sent to drawUnderClip
    // instead, except clip and restore calls themselves.
    if (m_clip && m_clip->active && call.type != kCallClip && call.type != kCallRestoreClip &&
        !std::equal(call.blend, call.blend + 4, kSourceOver)) {
        drawUnderClip(call);
        return;
    }
    drawCallWith(call, call.blend);
}

void Backend::drawCallWith(const Call& call, const GLenum* blend) {
    // Restore-clip calls leave blending as it is. Other calls switch blending off when they are
    // opaque.
    if (call.type != kCallRestoreClip) {
        setBlendEnabled(!call.opaque);
        setBlend(blend);
    }
    switch (call.type) {
    case kCallFill:
        drawFill(call);
        // Only calls that draw colour mark the target dirty. Text and image runs mark it inside
        // drawQuadRun.
        markDirty();
        break;
    case kCallConvexFill:
        drawConvexFill(call);
        markDirty();
        break;
    case kCallStroke:
        drawStroke(call);
        markDirty();
        break;
    case kCallClip:
        drawClipCall(call);
        break;
    case kCallRestoreClip:
        drawRestoreCall();
        break;
    case kCallColourFill:
        drawColourFill(call);
        markDirty();
        break;
    case kCallCircleStroke:
        drawCircleStrokes(call);
        markDirty();
        break;
    case kCallCover:
        drawCover(call);
        break;
    case kCallText:
    case kCallImage:
        if (call.runLength > 0) drawQuadRun(call);
        break;
    default:
        break;
    }
}

void Backend::restoreFlushState() {
    // The clip is applied before teardown. With the clip still active, the backend's framebuffer
    // is bound again.
    applyClip();
    if (m_clip && m_clip->active) G::glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    setBlendEnabled(true);

    G::glDisableVertexAttribArray(kAttribVertex);
    G::glDisableVertexAttribArray(kAttribTexCoord);
    G::glDisableVertexAttribArray(kAttribColour);
    // Each unbind below is matched by resetting its cached field, so the next flush's set* calls
    // do not skip a needed change.
    G::glDisable(GL_CULL_FACE);
    G::glBindBuffer(GL_ARRAY_BUFFER, 0);
    G::glUseProgram(0);
    G::glBindTexture(GL_TEXTURE_2D, 0);
    m_boundTexture = 0;
    checkError("after draw");
}

}  // namespace nimbo::pathgl
