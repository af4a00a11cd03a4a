/*
 * Saves, overrides and restores the GL state around a quad the runtime draws. The constructor
 * queries GL for everything the quad may change and leaves texture unit 0 active. prepare() turns
 * off the tests that would alter the quad's pixels and sets blending. The destructor writes each
 * saved value back through the GLCalls wrappers, then puts back the state cache's last-texture
 * record. Without prepare(), the destructor leaves capabilities and blend state untouched.
 */
#include "runtime/graphics/gl/QuadDrawState.h"

#include <GLES2/gl2.h>

#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLStateCache.h"

namespace nimbo {

// GL_BLEND must stay first: prepare() and the destructor treat enabled_[0] as blending and loop
// over the rest from index 1.
const GLenum QuadDrawState::kCapabilities[7] = {GL_BLEND,        GL_CULL_FACE,    GL_DEPTH_TEST,
                                                GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_SAMPLE_ALPHA_TO_COVERAGE,
                                                GL_SAMPLE_COVERAGE};

QuadDrawState::QuadDrawState(GLint position, GLint coord) {
    for (GLint location : {position, coord}) {
        // Negative locations are skipped, so attribCount_ is 0, 1 or 2 and attribs() covers only
        // locations that exist.
        if (location >= 0) attribs_[attribCount_++].index = static_cast<GLuint>(location);
    }
    const GLApi& gl = glApi();
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer_);
    gl.glGetIntegerv(GL_VIEWPORT, viewport_);
    gl.glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture_);
    // The quad's texture goes on unit 0, whatever unit the game left active.
    if (activeTexture_ != GL_TEXTURE0) GLCalls::glActiveTexture(GL_TEXTURE0);
    // This is read after the switch to unit 0, so texture_ is the binding on the unit whose
    // texture the quad replaces.
    gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
    gl.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer_);
    gl.glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
    for (std::size_t i = 0; i < std::size(kCapabilities); ++i) enabled_[i] = gl.glIsEnabled(kCapabilities[i]);
    gl.glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor_);
    gl.glGetBooleanv(GL_COLOR_WRITEMASK, colorMask_);
    for (Attrib& a : attribs()) {
        gl.glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &a.enabled);
        gl.glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
        gl.glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_TYPE, &a.type);
        gl.glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &a.normalized);
        gl.glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.stride);
        gl.glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &a.buffer);
        gl.glGetVertexAttribPointerv(a.index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &a.pointer);
    }
    // These are saved because binding the quad's texture through the wrappers rewrites these cache
    // fields; the destructor copies them back.
    if (const GLStateCache* cache = GLStateCache::current) {
        cachedTextureTarget_ = cache->textureTarget;
        cachedTexture_ = cache->texture;
        cachedTextureUnit_ = cache->textureUnit;
    }
}

void QuadDrawState::prepare(Blending blending) {
    blendOn_ = blending != Blending::Off;
    prepared_ = true;
    // The blend state only matters (and is only changed) while blending is on.
    if (blendOn_) {
        const GLApi& gl = glApi();
        // The blend state is saved only here because only this branch changes it. FUNC_ADD with
        // ONE and ONE_MINUS_SRC_ALPHA is source-over for premultiplied colour.
        gl.glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendEquation_[0]);
        gl.glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendEquation_[1]);
        gl.glGetIntegerv(GL_BLEND_SRC_RGB, &blendFunc_[0]);
        gl.glGetIntegerv(GL_BLEND_DST_RGB, &blendFunc_[1]);
        gl.glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendFunc_[2]);
        gl.glGetIntegerv(GL_BLEND_DST_ALPHA, &blendFunc_[3]);
        gl.glBlendEquation(GL_FUNC_ADD);
        GLCalls::glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    // Blending is toggled only when the wanted state differs from the saved one. Each other listed
    // capability that was on is turned off; the destructor turns exactly those back on.
    if (enabled_[0] != blendOn_) blendOn_ ? GLCalls::glEnable(GL_BLEND) : GLCalls::glDisable(GL_BLEND);
    for (std::size_t i = 1; i < std::size(kCapabilities); ++i) {
        if (enabled_[i]) GLCalls::glDisable(kCapabilities[i]);
    }
    GLCalls::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void QuadDrawState::enableAttributes() {
    // Only the locations kept by the constructor are enabled; the destructor turns off again those
    // that were off.
    for (const Attrib& a : attribs()) GLCalls::glEnableVertexAttribArray(a.index);
}

QuadDrawState::~QuadDrawState() {
    for (Attrib& a : attribs()) {
        // The attribute's own buffer is bound first because glVertexAttribPointer takes the array
        // buffer bound at that moment. The general array binding is restored further down, after
        // every attribute.
        GLCalls::glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(a.buffer));
        GLCalls::glVertexAttribPointer(a.index, a.size, static_cast<GLenum>(a.type), a.normalized ? GL_TRUE : GL_FALSE,
                                       a.stride, a.pointer);
        if (!a.enabled) GLCalls::glDisableVertexAttribArray(a.index);
    }
    GLCalls::glColorMask(colorMask_[0], colorMask_[1], colorMask_[2], colorMask_[3]);
    GLCalls::glClearColor(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
    // Without prepare(), nothing below was changed, so nothing is restored.
    if (prepared_) {
        if (enabled_[0] != blendOn_) enabled_[0] ? GLCalls::glEnable(GL_BLEND) : GLCalls::glDisable(GL_BLEND);
        for (std::size_t i = 1; i < std::size(kCapabilities); ++i) {
            if (enabled_[i]) GLCalls::glEnable(kCapabilities[i]);
        }
        // This mirrors prepare(): the equations and functions were read and changed only while
        // blending was on.
        if (blendOn_) {
            glApi().glBlendEquationSeparate(static_cast<GLenum>(blendEquation_[0]),
                                            static_cast<GLenum>(blendEquation_[1]));
            GLCalls::glBlendFuncSeparate(static_cast<GLenum>(blendFunc_[0]), static_cast<GLenum>(blendFunc_[1]),
                                         static_cast<GLenum>(blendFunc_[2]), static_cast<GLenum>(blendFunc_[3]));
        }
    }
    GLCalls::glUseProgram(static_cast<GLuint>(program_));
    GLCalls::glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
    // Unit 0's texture, then the unit the game had active.
    GLCalls::glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
    if (activeTexture_ != GL_TEXTURE0) GLCalls::glActiveTexture(static_cast<GLenum>(activeTexture_));
    GLCalls::glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer_));
    // The cache's record of the last texture binding is the game's, not unit 0's.
    if (GLStateCache* cache = GLStateCache::current) {
        cache->textureTarget = cachedTextureTarget_;
        cache->texture = cachedTexture_;
        cache->textureUnit = cachedTextureUnit_;
    }
}

}  // namespace nimbo
