// WebGL contexts that share one GL context take turns with its state: each keeps what the GL
// holds for it while another one draws there, and gives it back to the GL when it draws
// again, so that each context's state is its own, as every WebGL context's is on the web.
// Only the screen's GL context is shared (a page-less canvas that lost the screen to a
// canvas of real size keeps drawing there, into a buffer of its own); a switch costs some
// hundred GL calls and happens only when another context used the GL context last.
#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <vector>

#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/webgl/WebGLRenderingContextBase.h"

namespace nimbo {

namespace {
// The capabilities in the state cache's order.
constexpr GLenum kCapabilities[GLStateCache::CapabilityCount] = {
    GL_BLEND,           GL_CULL_FACE,           GL_DEPTH_TEST,
    GL_DITHER,          GL_POLYGON_OFFSET_FILL, GL_SAMPLE_ALPHA_TO_COVERAGE,
    GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST,        GL_STENCIL_TEST};
constexpr GLenum kFaces[2] = {GL_FRONT, GL_BACK};
}  // namespace

// The state only the GL holds for a context (what the context keeps itself, its bound
// objects, attribute arrays, viewport, scissor, clear depth and stencil and depth mask, is
// not here); a new one holds WebGL's initial state.
struct WebGLRenderingContextBase::SavedGLState {
    GLboolean capabilities[GLStateCache::CapabilityCount] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE, GL_FALSE,
                                                             GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    GLfloat blendColor[4] = {0, 0, 0, 0};
    GLint blendEquation[2] = {GL_FUNC_ADD, GL_FUNC_ADD};  // RGB, alpha
    GLint blendFunc[4] = {GL_ONE, GL_ZERO, GL_ONE,
                          GL_ZERO};  // source RGB, destination RGB, source alpha, destination alpha
    GLfloat clearColor[4] = {0, 0, 0, 0};
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint cullFace = GL_BACK;
    GLint frontFace = GL_CCW;
    GLint depthFunc = GL_LESS;
    GLfloat depthRange[2] = {0, 1};
    GLfloat lineWidth = 1;
    GLfloat polygonOffset[2] = {0, 0};  // factor, units
    GLfloat sampleCoverage = 1;
    GLboolean sampleCoverageInvert = GL_FALSE;
    struct Stencil {
        GLint func = GL_ALWAYS;
        GLint ref = 0;
        GLint valueMask = -1;
        GLint writeMask = -1;
        GLint fail = GL_KEEP;
        GLint depthFail = GL_KEEP;
        GLint pass = GL_KEEP;
    } stencil[2];  // front, back
    GLint packAlignment = 4;
    GLint unpackAlignment = 4;
    bool unpackFlipY = false;
    GLint activeTexture = GL_TEXTURE0;
    // Per texture unit, the 2D and cube-map textures (none past the end).
    std::vector<std::array<ObjectRef<ScriptObject>, 2>> units;
    // Per attribute, the current value (0, 0, 0, 1 past the end).
    std::vector<std::array<GLfloat, 4>> attribValues;
};

void WebGLRenderingContextBase::SavedGLStateDeleter::operator()(SavedGLState* state) const {
    delete state;
}

void WebGLRenderingContextBase::saveGLState() {
    if (!glContext_) return;
    if (!savedState_) savedState_.reset(new SavedGLState());
    SavedGLState& s = *savedState_;
    const GLApi& gl = glApi();
    for (int i = 0; i < GLStateCache::CapabilityCount; ++i)
        s.capabilities[i] = gl.glIsEnabled(kCapabilities[i]);
    gl.glGetFloatv(GL_BLEND_COLOR, s.blendColor);
    gl.glGetIntegerv(GL_BLEND_EQUATION_RGB, &s.blendEquation[0]);
    gl.glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &s.blendEquation[1]);
    gl.glGetIntegerv(GL_BLEND_SRC_RGB, &s.blendFunc[0]);
    gl.glGetIntegerv(GL_BLEND_DST_RGB, &s.blendFunc[1]);
    gl.glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.blendFunc[2]);
    gl.glGetIntegerv(GL_BLEND_DST_ALPHA, &s.blendFunc[3]);
    gl.glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColor);
    gl.glGetBooleanv(GL_COLOR_WRITEMASK, s.colorMask);
    gl.glGetIntegerv(GL_CULL_FACE_MODE, &s.cullFace);
    gl.glGetIntegerv(GL_FRONT_FACE, &s.frontFace);
    gl.glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
    gl.glGetFloatv(GL_DEPTH_RANGE, s.depthRange);
    gl.glGetFloatv(GL_LINE_WIDTH, &s.lineWidth);
    gl.glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &s.polygonOffset[0]);
    gl.glGetFloatv(GL_POLYGON_OFFSET_UNITS, &s.polygonOffset[1]);
    gl.glGetFloatv(GL_SAMPLE_COVERAGE_VALUE, &s.sampleCoverage);
    gl.glGetBooleanv(GL_SAMPLE_COVERAGE_INVERT, &s.sampleCoverageInvert);
    const GLenum stencilNames[2][7] = {
        {GL_STENCIL_FUNC, GL_STENCIL_REF, GL_STENCIL_VALUE_MASK, GL_STENCIL_WRITEMASK, GL_STENCIL_FAIL,
         GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS},
        {GL_STENCIL_BACK_FUNC, GL_STENCIL_BACK_REF, GL_STENCIL_BACK_VALUE_MASK, GL_STENCIL_BACK_WRITEMASK,
         GL_STENCIL_BACK_FAIL, GL_STENCIL_BACK_PASS_DEPTH_FAIL, GL_STENCIL_BACK_PASS_DEPTH_PASS}};
    for (int face = 0; face < 2; ++face) {
        SavedGLState::Stencil& st = s.stencil[face];
        GLint* fields[7] = {&st.func, &st.ref,       &st.valueMask, &st.writeMask,
                            &st.fail, &st.depthFail, &st.pass};
        for (int i = 0; i < 7; ++i) gl.glGetIntegerv(stencilNames[face][i], fields[i]);
    }
    gl.glGetIntegerv(GL_PACK_ALIGNMENT, &s.packAlignment);
    gl.glGetIntegerv(GL_UNPACK_ALIGNMENT, &s.unpackAlignment);
    gl.glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    const GLStateCache& cache = *GLStateCache::current;
    s.unpackFlipY = cache.unpackFlipY;
    // The textures as the script bound them (the cache holds the objects).
    const std::size_t units =
        std::min(static_cast<std::size_t>(std::max(maxCombinedTextureUnits_, 0)), cache.textureUnits.size());
    s.units.assign(units, {});
    for (std::size_t u = 0; u < units; ++u) {
        for (int slot : {0, 1}) {
            ScriptObject* bound = cache.textureUnits[u].textures[slot];
            if (bound) s.units[u][static_cast<std::size_t>(slot)].reset(bound);
        }
    }
    s.attribValues.assign(attribs_.size(), {0, 0, 0, 1});
    for (std::size_t i = 0; i < attribs_.size(); ++i)
        gl.glGetVertexAttribfv(static_cast<GLuint>(i), GL_CURRENT_VERTEX_ATTRIB, s.attribValues[i].data());
}

void WebGLRenderingContextBase::restoreGLState() {
    if (!glContext_) return;
    static const SavedGLState kInitial;
    const SavedGLState& s = savedState_ ? *savedState_ : kInitial;
    const GLApi& gl = glApi();
    GLStateCache& cache = *GLStateCache::current;

    // The objects bound, from this context's own records.
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_ ? framebuffer_->name() : defaultFramebuffer_);
    GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_ ? renderbuffer_->name() : 0);
    GLCalls::glUseProgram(currentProgram_ ? currentProgram_->name() : 0);
    GLCalls::glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementArrayBuffer_ ? elementArrayBuffer_->name() : 0);
    for (std::size_t i = 0; i < attribs_.size(); ++i) {
        const WebGLVertexAttrib& a = attribs_[i];
        const auto index = static_cast<GLuint>(i);
        GLCalls::glBindBuffer(GL_ARRAY_BUFFER, a.buffer ? a.buffer->name() : 0);
        GLCalls::glVertexAttribPointer(index, a.size, a.type, a.normalized ? GL_TRUE : GL_FALSE, a.stride,
                                       reinterpret_cast<const void*>(a.offset));
        if (a.enabled)
            GLCalls::glEnableVertexAttribArray(index);
        else
            GLCalls::glDisableVertexAttribArray(index);
        static const std::array<GLfloat, 4> kNoValue = {0, 0, 0, 1};
        gl.glVertexAttrib4fv(index, (i < s.attribValues.size() ? s.attribValues[i] : kNoValue).data());
    }
    GLCalls::glBindBuffer(GL_ARRAY_BUFFER, arrayBuffer_ ? arrayBuffer_->name() : 0);
    // The texture units whose textures differ from this context's.
    const std::size_t units =
        std::min(static_cast<std::size_t>(std::max(maxCombinedTextureUnits_, 0)), cache.textureUnits.size());
    constexpr GLenum kTargets[2] = {GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP};
    for (std::size_t u = 0; u < units; ++u) {
        for (std::size_t slot : {0u, 1u}) {
            ScriptObject* wanted = u < s.units.size() ? s.units[u][slot].get() : nullptr;
            if (cache.textureUnits[u].textures[slot] == wanted) continue;
            auto* texture = static_cast<WebGLTexture*>(wanted);
            GLCalls::glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
            GLCalls::glBindTexture(kTargets[slot], texture ? texture->name() : 0);
            GLStateCache::setTextureBinding(texture);
        }
    }
    GLCalls::glActiveTexture(static_cast<GLenum>(s.activeTexture));

    for (int i = 0; i < GLStateCache::CapabilityCount; ++i) {
        if (s.capabilities[i])
            GLCalls::glEnable(kCapabilities[i]);
        else
            GLCalls::glDisable(kCapabilities[i]);
    }
    gl.glBlendColor(s.blendColor[0], s.blendColor[1], s.blendColor[2], s.blendColor[3]);
    gl.glBlendEquationSeparate(static_cast<GLenum>(s.blendEquation[0]),
                               static_cast<GLenum>(s.blendEquation[1]));
    GLCalls::glBlendFuncSeparate(static_cast<GLenum>(s.blendFunc[0]), static_cast<GLenum>(s.blendFunc[1]),
                                 static_cast<GLenum>(s.blendFunc[2]), static_cast<GLenum>(s.blendFunc[3]));
    GLCalls::glClearColor(s.clearColor[0], s.clearColor[1], s.clearColor[2], s.clearColor[3]);
    gl.glClearDepthf(clearDepth_);
    gl.glClearStencil(clearStencil_);
    GLCalls::glColorMask(s.colorMask[0], s.colorMask[1], s.colorMask[2], s.colorMask[3]);
    gl.glDepthMask(depthMask_ ? GL_TRUE : GL_FALSE);
    for (int face = 0; face < 2; ++face) {
        const SavedGLState::Stencil& st = s.stencil[face];
        gl.glStencilFuncSeparate(kFaces[face], static_cast<GLenum>(st.func), st.ref,
                                 static_cast<GLuint>(st.valueMask));
        GLStateCache::recordStencilFuncSeparate(kFaces[face], static_cast<GLenum>(st.func), st.ref,
                                                static_cast<GLuint>(st.valueMask));
        GLCalls::glStencilMaskSeparate(kFaces[face], static_cast<GLuint>(st.writeMask));
        GLCalls::glStencilOpSeparate(kFaces[face], static_cast<GLenum>(st.fail),
                                     static_cast<GLenum>(st.depthFail), static_cast<GLenum>(st.pass));
    }
    GLCalls::glCullFace(static_cast<GLenum>(s.cullFace));
    GLCalls::glFrontFace(static_cast<GLenum>(s.frontFace));
    gl.glDepthFunc(static_cast<GLenum>(s.depthFunc));
    gl.glDepthRangef(s.depthRange[0], s.depthRange[1]);
    gl.glLineWidth(s.lineWidth);
    gl.glPolygonOffset(s.polygonOffset[0], s.polygonOffset[1]);
    gl.glSampleCoverage(s.sampleCoverage, s.sampleCoverageInvert);
    GLCalls::glPixelStorei(GL_PACK_ALIGNMENT, s.packAlignment);
    GLCalls::glPixelStorei(GL_UNPACK_ALIGNMENT, s.unpackAlignment);
    cache.packAlignment = s.packAlignment;
    cache.unpackAlignment = s.unpackAlignment;
    cache.unpackFlipY = s.unpackFlipY;
    sendViewportAndScissor();
    // The texture references go with the GL's binding now; the next save takes them again.
    if (savedState_) savedState_->units.clear();
}

}  // namespace nimbo
