// The WebGL calls that set state or draw: ensure-current, the GL call, and the bookkeeping
// that keeps the context and the GL state cache equal to what was set. These run once per
// GL call of the game: no allocation, no GL queries.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "platform/gl/ShaderCompileWatch.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/webgl/WebGLHost.h"
#include "runtime/graphics/webgl/WebGLRenderingContextBase.h"
#include "runtime/graphics/webgl/WebGLShaderChecks.h"
#include "runtime/graphics/webgl/WebGLValidation.h"

namespace nimbo {

namespace {

constexpr GLenum kUnpackFlipY = 0x9240;
constexpr GLenum kUnpackPremultiplyAlpha = 0x9241;
constexpr GLenum kUnpackColorspaceConversion = 0x9243;
constexpr GLenum kDerivativeHint = 0x8B8B;
// What a draw may write: colour, and depth and stencil when their tests are on.
constexpr GLbitfield kDrawnBuffers = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
// The most vertices a draw that reads no vertex array may run (2^24).
constexpr std::int64_t kMaxVerticesWithoutArrays = std::int64_t{1} << 24;

using webgl1::Enums;

// INVALID_ENUM unless the kind's list holds the value.
GLenum enumError(Enums kind, GLenum value) { return webgl1::accepts(kind, value) ? GL_NO_ERROR : GL_INVALID_ENUM; }

// A clear of the on-screen canvas's picture, which is drawn straight onto the screen: where
// the canvas covers only part of it, the clear is held to the canvas's rectangle (and to
// the scissor box when the test is on), as a page's canvas leaves the rest of the page
// alone. The GL's scissor state is given back as it was.
void clearScreenCanvas(GLbitfield mask) {
    GLStateCache* cache = GLStateCache::current;
    const CanvasLayout::DrawableRect canvas =
        CanvasLayout::mapToDrawable(0, 0, CanvasLayout::canvasWidth(), CanvasLayout::canvasHeight());
    const bool coversScreen = canvas.x <= 0 && canvas.y <= 0 &&
                              std::int64_t{canvas.x} + canvas.width >= CanvasLayout::drawableWidth() &&
                              std::int64_t{canvas.y} + canvas.height >= CanvasLayout::drawableHeight();
    if (!cache || coversScreen) {
        GLCalls::glClear(mask);
        return;
    }
    const bool scissored = cache->isEnabled(GL_SCISSOR_TEST);
    const GLint* box = cache->scissorBox;
    const bool boxKnown = box[2] >= 0 && box[3] >= 0;
    std::int64_t left = canvas.x, bottom = canvas.y;
    std::int64_t right = left + canvas.width, top = bottom + canvas.height;
    if (scissored && boxKnown) {
        left = std::max<std::int64_t>(left, box[0]);
        bottom = std::max<std::int64_t>(bottom, box[1]);
        right = std::min<std::int64_t>(right, std::int64_t{box[0]} + box[2]);
        top = std::min<std::int64_t>(top, std::int64_t{box[1]} + box[3]);
    }
    if (right <= left || top <= bottom) return;
    glApi().glScissor(static_cast<GLint>(left), static_cast<GLint>(bottom),
                      static_cast<GLsizei>(right - left), static_cast<GLsizei>(top - bottom));
    if (!scissored) glApi().glEnable(GL_SCISSOR_TEST);
    GLCalls::glClear(mask);
    if (!scissored) glApi().glDisable(GL_SCISSOR_TEST);
    if (boxKnown) glApi().glScissor(box[0], box[1], box[2], box[3]);
}

}  // namespace

GLenum WebGLRenderingContextBase::checkDraw(std::int64_t vertices) {
    WebGLProgram* program = currentProgram_.get();
    if (!program || program->name() == 0 || !program->linked()) return GL_INVALID_OPERATION;
    for (const WebGLVertexAttrib& a : attribs_) {
        // An enabled array without a live buffer would make the GL read process memory.
        if (a.enabled && (!a.buffer || a.buffer->name() == 0)) return GL_INVALID_OPERATION;
    }
    if (vertices <= 0) return GL_NO_ERROR;
    if (samplesItsFramebuffer(*program)) return GL_INVALID_OPERATION;
    bool fromBuffers = false;
    for (GLint location : program->attribLocations()) {
        if (location < 0 || static_cast<std::size_t>(location) >= attribs_.size()) continue;
        const WebGLVertexAttrib& a = attribs_[static_cast<std::size_t>(location)];
        if (!a.enabled) continue;
        fromBuffers = true;
        const std::int64_t element = static_cast<std::int64_t>(a.size) * webgl1::attribTypeSize(a.type);
        const std::int64_t stride = a.stride > 0 ? a.stride : element;
        // vertices ≤ 2^32 and stride ≤ 255: no overflow.
        const std::int64_t needed = static_cast<std::int64_t>(a.offset) + stride * (vertices - 1) + element;
        if (needed > a.buffer->byteSize()) return GL_INVALID_OPERATION;
    }
    // Without an array to run out of, a count of billions keeps the software GL busy for
    // minutes: such a draw is refused as out of memory, as a browser's emulated attribute
    // array for that many vertices would be.
    if (!fromBuffers && vertices > kMaxVerticesWithoutArrays) return GL_OUT_OF_MEMORY;
    return GL_NO_ERROR;
}

bool WebGLRenderingContextBase::samplesItsFramebuffer(const WebGLProgram& program) const {
    const WebGLFramebuffer* framebuffer = framebuffer_.get();
    const GLStateCache* cache = GLStateCache::current;
    if (!framebuffer || !cache || !framebuffer->hasTextureAttached()) return false;
    for (const WebGLProgram::Sampler& sampler : program.samplers()) {
        if (sampler.unit < 0 || static_cast<std::size_t>(sampler.unit) >= cache->textureUnits.size()) continue;
        const TextureUnitRecord& unit = cache->textureUnits[static_cast<std::size_t>(sampler.unit)];
        if (framebuffer->attaches(unit.textures[sampler.cube ? TextureUnitRecord::TextureCubeMap
                                                             : TextureUnitRecord::Texture2D]))
            return true;
    }
    return false;
}

void WebGLRenderingContextBase::activeTexture(GLenum texture) {
    if (!ensureCurrent()) return;
    if (texture < GL_TEXTURE0 || texture - GL_TEXTURE0 >= static_cast<GLenum>(maxCombinedTextureUnits_)) {
        recordError(GL_INVALID_ENUM);
        return;
    }
    GLCalls::glActiveTexture(texture);
}

void WebGLRenderingContextBase::bindAttribLocation(WebGLProgram* program, GLuint index, const char* name) {
    if (!program || !name || !ensureCurrent()) return;
    if (refused(index >= attribs_.size() ? GL_INVALID_VALUE : webgl1::checkName(name))) return;
    // Names the runtime reserves for itself are never the script's.
    if (refused(webgl1::isReservedName(name) ? GL_INVALID_OPERATION : GL_NO_ERROR)) return;
    GLCalls::glBindAttribLocation(program->name(), index, name);
    program->bindAttrib(name, index);
}

void WebGLRenderingContextBase::bindBuffer(GLenum target, WebGLBuffer* buffer) {
    if (refused(enumError(Enums::BufferTarget, target))) return;
    if (!ensureCurrent()) return;
    ObjectRef<WebGLBuffer>& bound = target == GL_ARRAY_BUFFER ? arrayBuffer_ : elementArrayBuffer_;
    if (!buffer) {
        // No buffer unbinds the target: later uploads and pointers to it are refused.
        bound.reset(nullptr);
        GLCalls::glBindBuffer(target, 0);
        return;
    }
    // A deleted buffer, or one that served the other target, cannot be bound.
    if (buffer->name() == 0 || (buffer->boundTarget() != 0 && buffer->boundTarget() != target)) {
        recordError(GL_INVALID_OPERATION);
        return;
    }
    buffer->setBoundTarget(target);
    if (bound.get() != buffer) bound.reset(buffer);
    GLCalls::glBindBuffer(target, buffer->name());
}

void WebGLRenderingContextBase::bindFramebuffer(GLenum target, WebGLFramebuffer* framebuffer) {
    if (refused(target != GL_FRAMEBUFFER ? GL_INVALID_ENUM : GL_NO_ERROR)) return;
    if (framebuffer && framebuffer->name() == 0) return recordError(GL_INVALID_OPERATION);
    if (!ensureCurrent()) return;
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, framebuffer ? framebuffer->name() : defaultFramebuffer_);
    if (framebuffer_.get() != framebuffer) framebuffer_.reset(framebuffer);
    glContext_->applyViewportAndScissor(false);
}

void WebGLRenderingContextBase::bindRenderbuffer(GLenum target, WebGLRenderbuffer* renderbuffer) {
    if (refused(target != GL_RENDERBUFFER ? GL_INVALID_ENUM : GL_NO_ERROR)) return;
    if (renderbuffer && renderbuffer->name() == 0) return recordError(GL_INVALID_OPERATION);
    if (!ensureCurrent()) return;
    GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer ? renderbuffer->name() : 0);
    if (renderbuffer_.get() != renderbuffer) renderbuffer_.reset(renderbuffer);
}

void WebGLRenderingContextBase::bindTexture(GLenum target, WebGLTexture* texture) {
    if (refused(enumError(Enums::TextureTarget, target))) return;
    if (texture) {
        // A deleted texture, or one made for the other target, cannot be bound.
        if (texture->name() == 0 || (texture->bindTarget() != 0 && texture->bindTarget() != target)) {
            recordError(GL_INVALID_OPERATION);
            return;
        }
        texture->setBindTarget(target);
    }
    if (!ensureCurrent()) return;
    GLuint name = texture ? texture->name() : 0;
    if (static_cast<GLint>(name) < 0) {
        Log::print(Log::Error, "texture id = %d is inValid in %s", static_cast<GLint>(name), "bindTexture");
    }
    GLCalls::glBindTexture(target, name);
    GLStateCache::setTextureBinding(texture);
    if (ImageCache* cache = WebGLHost::imageCache()) cache->setBoundTexture(texture);
}

void WebGLRenderingContextBase::blendColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    if (!ensureCurrent()) return;
    glApi().glBlendColor(red, green, blue, alpha);
}

void WebGLRenderingContextBase::blendEquation(GLenum mode) {
    if (refused(enumError(Enums::BlendEquation, mode)) || !ensureCurrent()) return;
    glApi().glBlendEquation(mode);
}

void WebGLRenderingContextBase::blendEquationSeparate(GLenum modeRGB, GLenum modeAlpha) {
    if (refused(enumError(Enums::BlendEquation, modeRGB)) || refused(enumError(Enums::BlendEquation, modeAlpha))) return;
    if (!ensureCurrent()) return;
    glApi().glBlendEquationSeparate(modeRGB, modeAlpha);
}

void WebGLRenderingContextBase::blendFunc(GLenum sfactor, GLenum dfactor) {
    if (refused(webgl1::checkBlendFactors(sfactor, dfactor, sfactor, dfactor)) || !ensureCurrent()) return;
    GLCalls::glBlendFunc(sfactor, dfactor);
}

void WebGLRenderingContextBase::blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha) {
    if (refused(webgl1::checkBlendFactors(srcRGB, dstRGB, srcAlpha, dstAlpha)) || !ensureCurrent()) return;
    GLCalls::glBlendFuncSeparate(srcRGB, dstRGB, srcAlpha, dstAlpha);
}

void WebGLRenderingContextBase::clear(GLbitfield mask) {
    constexpr GLbitfield kBuffers = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    if (refused((mask & ~kBuffers) != 0 ? GL_INVALID_VALUE : GL_NO_ERROR) || !ensureCurrent()) return;
    // The canvas may have moved past the screen's edges, or back within them.
    chooseDrawingBuffer();
    markDrawn();
    framebufferTexturesWritten(mask);
    glContext_->followLayout();
    if (mapsToScreen())
        clearScreenCanvas(mask);
    else
        GLCalls::glClear(mask);
}

void WebGLRenderingContextBase::clearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    if (!ensureCurrent()) return;
    GLCalls::glClearColor(red, green, blue, alpha);
}

void WebGLRenderingContextBase::clearDepth(GLfloat depth) {
    if (!ensureCurrent()) return;
    clearDepth_ = depth;
    glApi().glClearDepthf(depth);
}

void WebGLRenderingContextBase::clearStencil(GLint s) {
    if (!ensureCurrent()) return;
    clearStencil_ = s;
    glApi().glClearStencil(s);
}

void WebGLRenderingContextBase::colorMask(bool red, bool green, bool blue, bool alpha) {
    if (!ensureCurrent()) return;
    GLCalls::glColorMask(red, green, blue, alpha);
}

void WebGLRenderingContextBase::compileShader(WebGLShader* shader) {
    if (!shader || !ensureCurrent()) return;
    if (shader->name() == 0) return GLCalls::glCompileShader(0);  // the GL's INVALID_VALUE
    // The GL compiles the text the checks read (the source expanded, see ShaderSummary) only
    // when it passed WebGL 1's checks; otherwise it compiles a source that fails, so the
    // shader's status and every link with it fail too.
    std::string log;
    webgl1::ShaderSummary summary;
    webgl1::ShaderLimits limits = shaderLimits_;
    // Nothing is enabled before the extension list is first read; reading it here would fix
    // the list before the context's first query of it.
    limits.standardDerivatives = extensions_ && extensions_->isEnabled(kExtensionStandardDerivatives);
    bool passed = webgl1::checkShaderSource(shader->type(), shader->source(), limits, log, &summary);
    // The GL's compiler sees a text only once a helper's compiler has survived it (the shader
    // keeps the text: its links are judged on it too).
    if (passed) {
        gl::ShaderCompileWatch::Verdict verdict =
            gl::ShaderCompileWatch::shared().compile(shader->type(), summary.glSource);
        if (verdict.refused) {
            passed = false;
            log = "ERROR: 0:0: " + verdict.log + "\n";
            summary = {};
        }
    }
    static const std::string kRefused = "#error the source failed the WebGL checks\n";
    const std::string checked = passed ? summary.glSource : kRefused;
    shader->setCheckResult(passed, std::move(log), std::move(summary));
    const GLchar* text = checked.c_str();
    const GLint length = static_cast<GLint>(checked.size());
    glApi().glShaderSource(shader->name(), 1, &text, &length);
    shader->setGLHasSource(passed);
    GLCalls::glCompileShader(shader->name());
}

void WebGLRenderingContextBase::cullFace(GLenum mode) {
    if (refused(enumError(Enums::Face, mode)) || !ensureCurrent()) return;
    GLCalls::glCullFace(mode);
}

void WebGLRenderingContextBase::depthFunc(GLenum func) {
    if (refused(enumError(Enums::CompareFunc, func)) || !ensureCurrent()) return;
    glApi().glDepthFunc(func);
}

void WebGLRenderingContextBase::depthMask(bool flag) {
    if (!ensureCurrent()) return;
    depthMask_ = flag;
    glApi().glDepthMask(flag);
}

void WebGLRenderingContextBase::depthRange(GLfloat zNear, GLfloat zFar) {
    if (refused(zNear > zFar ? GL_INVALID_OPERATION : GL_NO_ERROR) || !ensureCurrent()) return;
    glApi().glDepthRangef(zNear, zFar);
}

void WebGLRenderingContextBase::disable(GLenum cap) {
    if (refused(enumError(Enums::Capability, cap)) || !ensureCurrent()) return;
    GLCalls::glDisable(cap);
}

void WebGLRenderingContextBase::disableVertexAttribArray(GLuint index) {
    if (!ensureCurrent()) return;
    if (refused(index >= attribs_.size() ? GL_INVALID_VALUE : GL_NO_ERROR)) return;
    attribs_[index].enabled = false;
    GLCalls::glDisableVertexAttribArray(index);
}

void WebGLRenderingContextBase::drawArrays(GLenum mode, GLint first, GLsizei count) {
    // Browsers look for a linked program in use before they look at the arguments.
    const WebGLProgram* program = currentProgram_.get();
    if (refused(!program || program->name() == 0 || !program->linked() ? GL_INVALID_OPERATION : GL_NO_ERROR)) return;
    if (refused(enumError(Enums::DrawMode, mode))) return;
    if (refused(first < 0 || count < 0 ? GL_INVALID_VALUE : GL_NO_ERROR)) return;
    if (!ensureCurrent()) return;
    const std::int64_t vertices = count == 0 ? 0 : static_cast<std::int64_t>(first) + count;
    if (refused(checkDraw(vertices))) return;
    // The canvas may have moved past the screen's edges, or back within them.
    chooseDrawingBuffer();
    glContext_->followLayout();
    framebufferTexturesWritten(kDrawnBuffers);
    // Through the image cache, which marks the textures drawn in use.
    if (ImageCache* cache = WebGLHost::imageCache()) {
        cache->drawArrays(mode, first, count);
    } else {
        GLCalls::glDrawArrays(mode, first, count);
    }
    markDrawn();
}

void WebGLRenderingContextBase::drawElements(GLenum mode, GLsizei count, GLenum type, GLintptr offset) {
    if (refused(enumError(Enums::DrawMode, mode)) || refused(enumError(Enums::IndexType, type))) return;
    if (refused(count < 0 || offset < 0 ? GL_INVALID_VALUE : GL_NO_ERROR)) return;
    const int indexSize = webgl1::indexTypeSize(type);
    if (refused(offset % indexSize != 0 ? GL_INVALID_OPERATION : GL_NO_ERROR)) return;
    if (!ensureCurrent()) return;
    // Without an element buffer the offset would be read as an address in this process.
    WebGLBuffer* indices = elementArrayBuffer_.get();
    if (refused(!indices || indices->name() == 0 ? GL_INVALID_OPERATION : GL_NO_ERROR)) return;
    // No index is read for a count of 0: wherever the offset points, the draw is checked for
    // its program and attributes only and draws nothing.
    if (count == 0) {
        refused(checkDraw(0));
        return;
    }
    // The indices must lie within the buffer's data.
    if (refused(static_cast<std::int64_t>(offset) + static_cast<std::int64_t>(count) * indexSize > indices->byteSize()
                    ? GL_INVALID_OPERATION
                    : GL_NO_ERROR)) {
        return;
    }
    const std::int64_t vertices = indices->maxIndex(type, offset, count) + 1;
    if (refused(checkDraw(vertices))) return;
    // The canvas may have moved past the screen's edges, or back within them.
    chooseDrawingBuffer();
    glContext_->followLayout();
    framebufferTexturesWritten(kDrawnBuffers);
    if (ImageCache* cache = WebGLHost::imageCache()) {
        cache->drawElements(mode, count, type, offset);
    } else {
        GLCalls::glDrawElements(mode, count, type, reinterpret_cast<const void*>(offset));
    }
    markDrawn();
}

void WebGLRenderingContextBase::enable(GLenum cap) {
    if (refused(enumError(Enums::Capability, cap)) || !ensureCurrent()) return;
    GLCalls::glEnable(cap);
}

void WebGLRenderingContextBase::enableVertexAttribArray(GLuint index) {
    if (!ensureCurrent()) return;
    if (refused(index >= attribs_.size() ? GL_INVALID_VALUE : GL_NO_ERROR)) return;
    attribs_[index].enabled = true;
    GLCalls::glEnableVertexAttribArray(index);
}

void WebGLRenderingContextBase::finish() {
    if (!ensureCurrent()) return;
    glApi().glFlush();
}

void WebGLRenderingContextBase::flush() {
    if (!ensureCurrent()) return;
    glApi().glFlush();
}

void WebGLRenderingContextBase::framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbuffertarget,
                                                        WebGLRenderbuffer* renderbuffer) {
    if (refused(target != GL_FRAMEBUFFER || renderbuffertarget != GL_RENDERBUFFER ? GL_INVALID_ENUM : GL_NO_ERROR) ||
        refused(enumError(Enums::Attachment, attachment))) {
        return;
    }
    if (!ensureCurrent()) return;
    if (refused(framebuffer_ ? GL_NO_ERROR : GL_INVALID_OPERATION)) return;
    if (refused(renderbuffer && renderbuffer->name() == 0 ? GL_INVALID_OPERATION : GL_NO_ERROR)) return;
    if (GLStateCache::current->framebuffer == 0) return;
    // No renderbuffer detaches what the point held.
    GLCalls::glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, renderbuffer ? renderbuffer->name() : 0);
    framebuffer_->attach(attachment, renderbuffer, GL_RENDERBUFFER, 0, 0);
}

void WebGLRenderingContextBase::framebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget,
                                                     WebGLTexture* texture, GLint level) {
    if (refused(target != GL_FRAMEBUFFER ? GL_INVALID_ENUM : GL_NO_ERROR) ||
        refused(enumError(Enums::Attachment, attachment)) || refused(enumError(Enums::TexImageTarget, textarget)) ||
        refused(level != 0 ? GL_INVALID_VALUE : GL_NO_ERROR)) {
        return;
    }
    if (!ensureCurrent()) return;
    // The default framebuffer's attachments are not the script's to change.
    if (refused(framebuffer_ ? GL_NO_ERROR : GL_INVALID_OPERATION)) return;
    if (refused(texture && texture->name() == 0 ? GL_INVALID_OPERATION : GL_NO_ERROR)) return;
    if (GLStateCache::current->framebuffer == 0) return;
    // What is drawn into the texture from now on is no longer its image file's.
    if (ImageCache* cache = WebGLHost::imageCache(); cache && texture) cache->contentWritten(texture);
    // No texture detaches what the point held.
    GLCalls::glFramebufferTexture2D(target, attachment, textarget, texture ? texture->name() : 0, level);
    framebuffer_->attach(attachment, texture, texture ? GL_TEXTURE : 0, texture ? level : 0, texture ? textarget : 0);
}

void WebGLRenderingContextBase::frontFace(GLenum mode) {
    if (refused(enumError(Enums::FrontFace, mode)) || !ensureCurrent()) return;
    GLCalls::glFrontFace(mode);
}

void WebGLRenderingContextBase::hint(GLenum target, GLenum mode) {
    // The derivative hint exists once the script enabled standard derivatives.
    const bool derivative = target == kDerivativeHint && ensureCurrent() &&
                            extensionSupport().isEnabled(kExtensionStandardDerivatives);
    if (refused(target != GL_GENERATE_MIPMAP_HINT && !derivative ? GL_INVALID_ENUM : GL_NO_ERROR) ||
        refused(enumError(Enums::HintMode, mode))) {
        return;
    }
    // Kept for getParameter; the GL's own hints are left as they are.
    (derivative ? derivativeHint_ : mipmapHint_) = mode;
}

void WebGLRenderingContextBase::lineWidth(GLfloat width) {
    if (refused(!(width > 0) ? GL_INVALID_VALUE : GL_NO_ERROR) || !ensureCurrent()) return;
    glApi().glLineWidth(width);
}

void WebGLRenderingContextBase::linkProgram(WebGLProgram* program) {
    if (!program || !ensureCurrent()) return;
    // Varyings that do not pack into the context's varying vectors never reach the GL's
    // linker, which trusts that they do, nor attributes bound to one location, which it links
    // when its optimisations leave one of them unused: the GL links the program without its
    // shaders instead, which fails and leaves it unlinked as WebGL wants. (A shader that
    // failed its checks has no summary: the GL refuses the link for it.)
    std::string log;
    const WebGLShader* vertex = program->vertexShader();
    const WebGLShader* fragment = program->fragmentShader();
    static const webgl1::ShaderSummary kNone;
    const webgl1::ShaderSummary& vertexSummary = vertex ? vertex->summary() : kNone;
    const webgl1::ShaderSummary& fragmentSummary = fragment ? fragment->summary() : kNone;
    bool refused = !webgl1::checkProgramVaryings(vertexSummary, fragmentSummary, shaderLimits_, log) ||
                   !webgl1::checkProgramAttributes(vertexSummary, program->attribBindings(), log);
    // Nor does the GL's linker see a pair of texts before a helper's linker has survived it.
    if (!refused && !vertexSummary.glSource.empty() && !fragmentSummary.glSource.empty()) {
        gl::ShaderCompileWatch::Verdict verdict =
            gl::ShaderCompileWatch::shared().link(vertexSummary.glSource, fragmentSummary.glSource);
        refused = verdict.refused;
        log = "ERROR: " + verdict.log + "\n";
    }
    if (refused) {
        GLuint attached[8] = {};
        GLsizei count = 0;
        glApi().glGetAttachedShaders(program->name(), 8, &count, attached);
        count = std::clamp<GLsizei>(count, 0, 8);
        for (GLsizei i = 0; i < count; ++i) glApi().glDetachShader(program->name(), attached[i]);
        GLCalls::glLinkProgram(program->name());
        for (GLsizei i = 0; i < count; ++i) GLCalls::glAttachShader(program->name(), attached[i]);
        program->setLinkCheckLog(std::move(log));
        program->setLinkResult(false, {});
        return;
    }
    program->setLinkCheckLog({});
    GLCalls::glLinkProgram(program->name());
    // The draws check the attributes the program reads: remember their locations.
    GLint status = 0;
    GLCalls::glGetProgramiv(program->name(), GL_LINK_STATUS, &status);
    std::vector<GLint> locations;
    if (status != 0) {
        GLint count = 0;
        GLCalls::glGetProgramiv(program->name(), GL_ACTIVE_ATTRIBUTES, &count);
        for (GLint i = 0; i < count && i < 256; ++i) {
            GLActiveInfo info;
            if (!getActiveAttribInfo(program->name(), static_cast<GLuint>(i), info)) continue;
            GLint location = glApi().glGetAttribLocation(program->name(), info.name.c_str());
            if (location >= 0) locations.push_back(location);
        }
    }
    program->setLinkResult(status != 0 && program->name() != 0, std::move(locations));
    // uniform1i and uniform1iv give samplers texture units only, and a draw must not sample a
    // texture it draws into: the samplers are kept with their units (0 after a link).
    std::vector<WebGLProgram::Sampler> samplers;
    if (program->linked()) {
        GLint count = 0;
        GLCalls::glGetProgramiv(program->name(), GL_ACTIVE_UNIFORMS, &count);
        for (GLint i = 0; i < count && i < 4096; ++i) {
            GLActiveInfo info;
            if (!getActiveUniformInfo(program->name(), static_cast<GLuint>(i), info)) continue;
            if (info.type != GL_SAMPLER_2D && info.type != GL_SAMPLER_CUBE) continue;
            std::string base = info.name;
            const bool array = base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0;
            if (array) base.resize(base.size() - 3);
            for (GLint element = 0; element < std::clamp(info.size, 1, 256); ++element) {
                const std::string name = array ? base + "[" + std::to_string(element) + "]" : base;
                const GLint location = glApi().glGetUniformLocation(program->name(), name.c_str());
                if (location >= 0) samplers.push_back({location, info.type == GL_SAMPLER_CUBE, i, 0});
            }
        }
    }
    program->setSamplers(std::move(samplers));
}

void WebGLRenderingContextBase::pixelStorei(GLenum pname, GLint param) {
    if (refused(enumError(Enums::PixelStoreParameter, pname))) return;
    if ((pname == GL_PACK_ALIGNMENT || pname == GL_UNPACK_ALIGNMENT) && param != 1 && param != 2 && param != 4 &&
        param != 8) {
        recordError(GL_INVALID_VALUE);
        return;
    }
    if (!ensureCurrent()) return;
    GLStateCache* cache = GLStateCache::current;
    switch (pname) {
        case GL_PACK_ALIGNMENT:
        case GL_UNPACK_ALIGNMENT:
            if (param != 1 && param != 2 && param != 4 && param != 8) return;
            GLCalls::glPixelStorei(pname, param);
            (pname == GL_PACK_ALIGNMENT ? cache->packAlignment : cache->unpackAlignment) = param;
            return;
        case kUnpackFlipY:
            cache->unpackFlipY = param != 0;
            return;
        case kUnpackPremultiplyAlpha:
            unpackPremultiplyAlpha_ = param != 0;
            return;
        case kUnpackColorspaceConversion:
            unpackColorspaceConversion_ = static_cast<GLenum>(param);
            return;
        default:
            return;
    }
}

void WebGLRenderingContextBase::polygonOffset(GLfloat factor, GLfloat units) {
    if (!ensureCurrent()) return;
    glApi().glPolygonOffset(factor, units);
}

void WebGLRenderingContextBase::sampleCoverage(GLfloat value, bool invert) {
    if (!ensureCurrent()) return;
    glApi().glSampleCoverage(value, invert);
}

void WebGLRenderingContextBase::scissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (refused(width < 0 || height < 0 ? GL_INVALID_VALUE : GL_NO_ERROR) || !ensureCurrent()) return;
    scissor_ = {x, y, width, height};
    scissorSet_ = true;
    bool mapped = mapsToScreen();
    if (mapped) {
        Rect m = mapToScreen(x, y, width, height);
        GLCalls::glScissor(m.x, m.y, m.width, m.height);
    } else {
        GLCalls::glScissor(x, y, width, height);
    }
    glContext_->setScissorScaled(mapped);
}

void WebGLRenderingContextBase::stencilFunc(GLenum func, GLint ref, GLuint mask) {
    if (refused(enumError(Enums::CompareFunc, func)) || !ensureCurrent()) return;
    GLCalls::glStencilFunc(func, ref, mask);
}

void WebGLRenderingContextBase::stencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask) {
    if (refused(enumError(Enums::Face, face)) || refused(enumError(Enums::CompareFunc, func))) return;
    if (!ensureCurrent()) return;
    glApi().glStencilFuncSeparate(face, func, ref, mask);
    GLStateCache::recordStencilFuncSeparate(face, func, ref, mask);
}

void WebGLRenderingContextBase::stencilMask(GLuint mask) {
    if (!ensureCurrent()) return;
    GLCalls::glStencilMask(mask);
}

void WebGLRenderingContextBase::stencilMaskSeparate(GLenum face, GLuint mask) {
    if (refused(enumError(Enums::Face, face)) || !ensureCurrent()) return;
    GLCalls::glStencilMaskSeparate(face, mask);
}

void WebGLRenderingContextBase::stencilOp(GLenum fail, GLenum zfail, GLenum zpass) {
    for (GLenum op : {fail, zfail, zpass}) {
        if (refused(enumError(Enums::StencilOp, op))) return;
    }
    if (!ensureCurrent()) return;
    GLCalls::glStencilOp(fail, zfail, zpass);
}

void WebGLRenderingContextBase::stencilOpSeparate(GLenum face, GLenum fail, GLenum zfail, GLenum zpass) {
    if (refused(enumError(Enums::Face, face))) return;
    for (GLenum op : {fail, zfail, zpass}) {
        if (refused(enumError(Enums::StencilOp, op))) return;
    }
    if (!ensureCurrent()) return;
    GLCalls::glStencilOpSeparate(face, fail, zfail, zpass);
}

void WebGLRenderingContextBase::texParameterf(GLenum target, GLenum pname, GLfloat param) {
    if (refused(enumError(Enums::TextureTarget, target))) return;
    // Every texture parameter of WebGL 1 is an enum: a value outside the integers is none.
    const GLint value = std::isfinite(param) && std::fabs(param) < 2147483648.0f ? static_cast<GLint>(param) : -1;
    if (refused(webgl1::checkTexParameter(pname, value)) || !ensureCurrent()) return;
    if (refused(noTextureError(target))) return;
    glApi().glTexParameterf(target, pname, param);
    // The checks let through only the parameter's enum values.
    textureParameterSet(target, pname, static_cast<GLint>(param));
}

void WebGLRenderingContextBase::texParameteri(GLenum target, GLenum pname, GLint param) {
    if (refused(enumError(Enums::TextureTarget, target))) return;
    if (refused(webgl1::checkTexParameter(pname, param)) || !ensureCurrent()) return;
    if (refused(noTextureError(target))) return;
    GLCalls::glTexParameteri(target, pname, param);
    textureParameterSet(target, pname, param);
}

void WebGLRenderingContextBase::uniform1f(GLint location, GLfloat x) {
    if (!ensureCurrent()) return;
    glApi().glUniform1f(location, x);
}

void WebGLRenderingContextBase::uniform2f(GLint location, GLfloat x, GLfloat y) {
    if (!ensureCurrent()) return;
    glApi().glUniform2f(location, x, y);
}

void WebGLRenderingContextBase::uniform3f(GLint location, GLfloat x, GLfloat y, GLfloat z) {
    if (!ensureCurrent()) return;
    glApi().glUniform3f(location, x, y, z);
}

void WebGLRenderingContextBase::uniform4f(GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    if (!ensureCurrent()) return;
    glApi().glUniform4f(location, x, y, z, w);
}

GLenum WebGLRenderingContextBase::samplerUnitError(GLint location, const GLint* units, GLsizei count) const {
    if (!currentProgram_ || !currentProgram_->isSamplerLocation(location)) return GL_NO_ERROR;
    for (GLsizei i = 0; i < count; ++i) {
        if (units[i] < 0 || units[i] >= maxCombinedTextureUnits_) return GL_INVALID_VALUE;
    }
    return GL_NO_ERROR;
}

void WebGLRenderingContextBase::uniform1i(GLint location, GLint x) {
    if (!ensureCurrent() || refused(samplerUnitError(location, &x, 1))) return;
    glApi().glUniform1i(location, x);
    if (currentProgram_) currentProgram_->setSamplerUnits(location, &x, 1);
}

void WebGLRenderingContextBase::uniform2i(GLint location, GLint x, GLint y) {
    if (!ensureCurrent()) return;
    glApi().glUniform2i(location, x, y);
}

void WebGLRenderingContextBase::uniform3i(GLint location, GLint x, GLint y, GLint z) {
    if (!ensureCurrent()) return;
    glApi().glUniform3i(location, x, y, z);
}

void WebGLRenderingContextBase::uniform4i(GLint location, GLint x, GLint y, GLint z, GLint w) {
    if (!ensureCurrent()) return;
    glApi().glUniform4i(location, x, y, z, w);
}

void WebGLRenderingContextBase::uniform1fv(GLint location, const GLfloat* values, GLsizei count) {
    if (refused(webgl1::checkVectorCount(count, 1)) || !ensureCurrent()) return;
    glApi().glUniform1fv(location, count, values);
}

void WebGLRenderingContextBase::uniform2fv(GLint location, const GLfloat* values, GLsizei count) {
    if (refused(webgl1::checkVectorCount(count, 2)) || !ensureCurrent()) return;
    glApi().glUniform2fv(location, count / 2, values);
}

void WebGLRenderingContextBase::uniform3fv(GLint location, const GLfloat* values, GLsizei count) {
    if (refused(webgl1::checkVectorCount(count, 3)) || !ensureCurrent()) return;
    glApi().glUniform3fv(location, count / 3, values);
}

void WebGLRenderingContextBase::uniform4fv(GLint location, const GLfloat* values, GLsizei count) {
    if (refused(webgl1::checkVectorCount(count, 4)) || !ensureCurrent()) return;
    glApi().glUniform4fv(location, count / 4, values);
}

void WebGLRenderingContextBase::uniform1iv(GLint location, const GLint* values, GLsizei count) {
    if (refused(webgl1::checkVectorCount(count, 1)) || !ensureCurrent()) return;
    if (refused(samplerUnitError(location, values, count))) return;
    glApi().glUniform1iv(location, count, values);
    if (currentProgram_) currentProgram_->setSamplerUnits(location, values, count);
}

void WebGLRenderingContextBase::uniform2iv(GLint location, const GLint* values, GLsizei count) {
    if (refused(webgl1::checkVectorCount(count, 2)) || !ensureCurrent()) return;
    glApi().glUniform2iv(location, count / 2, values);
}

void WebGLRenderingContextBase::uniform3iv(GLint location, const GLint* values, GLsizei count) {
    if (refused(webgl1::checkVectorCount(count, 3)) || !ensureCurrent()) return;
    glApi().glUniform3iv(location, count / 3, values);
}

void WebGLRenderingContextBase::uniform4iv(GLint location, const GLint* values, GLsizei count) {
    if (refused(webgl1::checkVectorCount(count, 4)) || !ensureCurrent()) return;
    glApi().glUniform4iv(location, count / 4, values);
}

void WebGLRenderingContextBase::uniformMatrix2fv(GLint location, bool transpose, const GLfloat* values,
                                                 GLsizei count) {
    // WebGL 1 has no transposed matrices.
    if (refused(transpose ? GL_INVALID_VALUE : webgl1::checkVectorCount(count, 4)) || !ensureCurrent()) return;
    glApi().glUniformMatrix2fv(location, count / 4, transpose, values);
}

void WebGLRenderingContextBase::uniformMatrix3fv(GLint location, bool transpose, const GLfloat* values,
                                                 GLsizei count) {
    // WebGL 1 has no transposed matrices.
    if (refused(transpose ? GL_INVALID_VALUE : webgl1::checkVectorCount(count, 9)) || !ensureCurrent()) return;
    glApi().glUniformMatrix3fv(location, count / 9, transpose, values);
}

void WebGLRenderingContextBase::uniformMatrix4fv(GLint location, bool transpose, const GLfloat* values,
                                                 GLsizei count) {
    // WebGL 1 has no transposed matrices.
    if (refused(transpose ? GL_INVALID_VALUE : webgl1::checkVectorCount(count, 16)) || !ensureCurrent()) return;
    glApi().glUniformMatrix4fv(location, count / 16, transpose, values);
}

void WebGLRenderingContextBase::useProgram(WebGLProgram* program) {
    // A deleted program (even one still in use) cannot be used again, nor one whose last link
    // failed.
    if (program && program->deletePending()) return recordError(GL_INVALID_VALUE);
    if (program && (program->name() == 0 || !program->linked())) return recordError(GL_INVALID_OPERATION);
    if (!ensureCurrent()) return;
    GLCalls::glUseProgram(program ? program->name() : 0);
    if (currentProgram_.get() == program) return;
    // The program left behind goes now when it was deleted while in use.
    ObjectRef<WebGLProgram> previous = std::move(currentProgram_);
    currentProgram_.reset(program);
    if (program) program->used();
    if (previous) previous->unused();
}

void WebGLRenderingContextBase::validateProgram(WebGLProgram* program) {
    if (!program || !ensureCurrent()) return;
    glApi().glValidateProgram(program->name());
}

bool WebGLRenderingContextBase::checkVertexAttrib(GLuint index, GLsizei count, GLsizei components, const char* call) {
    return ensureCurrent() &&
           !refused(index >= attribs_.size() || count < components ? GL_INVALID_VALUE : GL_NO_ERROR, call);
}

void WebGLRenderingContextBase::vertexAttrib1f(GLuint index, GLfloat x) {
    if (checkVertexAttrib(index, 1, 1)) glApi().glVertexAttrib1f(index, x);
}

void WebGLRenderingContextBase::vertexAttrib2f(GLuint index, GLfloat x, GLfloat y) {
    if (checkVertexAttrib(index, 2, 2)) glApi().glVertexAttrib2f(index, x, y);
}

void WebGLRenderingContextBase::vertexAttrib3f(GLuint index, GLfloat x, GLfloat y, GLfloat z) {
    if (checkVertexAttrib(index, 3, 3)) glApi().glVertexAttrib3f(index, x, y, z);
}

void WebGLRenderingContextBase::vertexAttrib4f(GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    if (checkVertexAttrib(index, 4, 4)) glApi().glVertexAttrib4f(index, x, y, z, w);
}

void WebGLRenderingContextBase::vertexAttrib1fv(GLuint index, const GLfloat* values, GLsizei count) {
    if (checkVertexAttrib(index, values ? count : 0, 1)) glApi().glVertexAttrib1fv(index, values);
}

void WebGLRenderingContextBase::vertexAttrib2fv(GLuint index, const GLfloat* values, GLsizei count) {
    if (checkVertexAttrib(index, values ? count : 0, 2)) glApi().glVertexAttrib2fv(index, values);
}

void WebGLRenderingContextBase::vertexAttrib3fv(GLuint index, const GLfloat* values, GLsizei count) {
    if (checkVertexAttrib(index, values ? count : 0, 3)) glApi().glVertexAttrib3fv(index, values);
}

void WebGLRenderingContextBase::vertexAttrib4fv(GLuint index, const GLfloat* values, GLsizei count) {
    if (checkVertexAttrib(index, values ? count : 0, 4)) glApi().glVertexAttrib4fv(index, values);
}

void WebGLRenderingContextBase::vertexAttribPointer(GLuint index, GLint size, GLenum type, bool normalized,
                                                    GLsizei stride, GLintptr offset) {
    if (refused(enumError(Enums::AttribType, type))) return;
    if (!ensureCurrent()) return;
    if (refused(index >= attribs_.size() || size < 1 || size > 4 || stride < 0 || stride > 255 || offset < 0
                    ? GL_INVALID_VALUE
                    : GL_NO_ERROR)) {
        return;
    }
    const int typeSize = webgl1::attribTypeSize(type);
    // An offset past what a 32-bit int holds is refused as the web refuses it.
    if (refused(offset > 0x7fffffff || offset % typeSize != 0 || stride % typeSize != 0 ? GL_INVALID_OPERATION
                                                                                        : GL_NO_ERROR)) {
        return;
    }
    // Without an array buffer a non-zero offset would be read as an address in this process;
    // offset 0 detaches the attribute from any buffer (a draw that reads it is refused).
    WebGLBuffer* buffer = arrayBuffer_ && arrayBuffer_->name() != 0 ? arrayBuffer_.get() : nullptr;
    if (refused(!buffer && offset != 0 ? GL_INVALID_OPERATION : GL_NO_ERROR)) return;
    WebGLVertexAttrib& attrib = attribs_[index];
    if (attrib.buffer.get() != buffer) attrib.buffer.reset(buffer);
    attrib.size = size;
    attrib.type = type;
    attrib.normalized = normalized;
    attrib.stride = stride;
    attrib.offset = offset;
    GLCalls::glVertexAttribPointer(index, size, type, normalized, stride, reinterpret_cast<const void*>(offset));
}

void WebGLRenderingContextBase::viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (refused(width < 0 || height < 0 ? GL_INVALID_VALUE : GL_NO_ERROR) || !ensureCurrent()) return;
    // The GL holds a viewport to its largest size, and so does the one read back.
    if (maxViewportDims_[0] > 0) width = std::min(width, maxViewportDims_[0]);
    if (maxViewportDims_[1] > 0) height = std::min(height, maxViewportDims_[1]);
    viewport_ = {x, y, width, height};
    viewportSet_ = true;
    bool mapped = mapsToScreen();
    if (mapped) {
        Rect m = mapToScreen(x, y, width, height);
        GLCalls::glViewport(m.x, m.y, m.width, m.height);
    } else {
        GLCalls::glViewport(x, y, width, height);
    }
    glContext_->setViewportScaled(mapped);
}

}  // namespace nimbo
