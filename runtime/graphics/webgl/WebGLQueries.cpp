// The WebGL calls that answer the script: getParameter, the object and state queries and
// the extensions.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/core/foundation/Log.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/webgl/WebGLRenderingContextBase.h"
#include "runtime/graphics/webgl/WebGLValidation.h"

namespace nimbo {

namespace {

constexpr GLenum kUnpackFlipY = 0x9240;
constexpr GLenum kUnpackPremultiplyAlpha = 0x9241;
constexpr GLenum kUnpackColorspaceConversion = 0x9243;
constexpr GLenum kRenderbufferSamples = 0x8CAB;
constexpr GLenum kDerivativeHint = 0x8B8B;

using webgl1::Enums;

GLenum enumError(Enums kind, GLenum value) { return webgl1::accepts(kind, value) ? GL_NO_ERROR : GL_INVALID_ENUM; }

template <class T>
NativeValue typedArray(uint8_t tag, const T* values, uint32_t count) {
    NativeValue v = NativeValue::makeTypedArray(tag, const_cast<T*>(values), sizeof(T) * count, false);
    v.length = count;
    return v;
}

NativeValue intArray(GLenum pname, uint32_t count) {
    GLint values[4] = {0, 0, 0, 0};
    glApi().glGetIntegerv(pname, values);
    return typedArray(NativeValue::Int32Array, values, count);
}

NativeValue floatArray(GLenum pname, uint32_t count) {
    GLfloat values[4] = {0, 0, 0, 0};
    glApi().glGetFloatv(pname, values);
    return typedArray(NativeValue::Float32Array, values, count);
}

NativeValue glString(GLenum name) {
    const GLubyte* text = glApi().glGetString(name);
    return NativeValue::makeString(text ? reinterpret_cast<const char*>(text) : "");
}

}  // namespace

NativeValue WebGLRenderingContextBase::getParameter(GLenum pname) {
    // Names of newer GLs would make the GL write more values than are read here.
    if (refused(enumError(Enums::Parameter, pname))) return NativeValue::null();
    if (!ensureCurrent()) return NativeValue::undefined();
    switch (pname) {
        // The hints as set; the derivative hint once standard derivatives are enabled.
        case GL_GENERATE_MIPMAP_HINT:
            // The mipmap hint comes from this context's own record, not from a GL read.
            return NativeValue::makeNumber(mipmapHint_);
        case kDerivativeHint:
            // The derivative hint is only a valid pname after getExtension has enabled standard
            // derivatives. Before that it records INVALID_ENUM and answers null, as an unknown
            // pname would.
            if (refused(extensionSupport().isEnabled(kExtensionStandardDerivatives) ? GL_NO_ERROR : GL_INVALID_ENUM)) {
                return NativeValue::null();
            }
            return NativeValue::makeNumber(derivativeHint_);
        // The unpack settings the GL does not know: kept by the context.
        case kUnpackFlipY:
            // Flip-Y is read from the current state cache. The other two unpack settings come from
            // members of this context.
            return NativeValue::makeBool(GLStateCache::current->unpackFlipY);
        case kUnpackPremultiplyAlpha:
            return NativeValue::makeBool(unpackPremultiplyAlpha_);
        case kUnpackColorspaceConversion:
            return NativeValue::makeNumber(unpackColorspaceConversion_);
        // In the script's units, whatever the screen mapping made of them.
        case GL_VIEWPORT: {
            const GLint box[4] = {viewport_.x, viewport_.y, viewport_.width, viewport_.height};
            return typedArray(NativeValue::Int32Array, box, 4);
        }
        case GL_SCISSOR_BOX: {
            const GLint box[4] = {scissor_.x, scissor_.y, scissor_.width, scissor_.height};
            return typedArray(NativeValue::Int32Array, box, 4);
        }
        case GL_MAX_VIEWPORT_DIMS:
            // A read of two integers. intArray zero-fills four slots, and the typed array exposes
            // only the first two.
            return intArray(pname, 2);
        case GL_DEPTH_RANGE:
        case GL_ALIASED_POINT_SIZE_RANGE:
        case GL_ALIASED_LINE_WIDTH_RANGE:
            return floatArray(pname, 2);
        case GL_COLOR_CLEAR_VALUE:
        case GL_BLEND_COLOR:
            return floatArray(pname, 4);
        // The list depends on which extensions are enabled. With none it is an empty Uint32Array.
        // With both it has five entries: four from the first extension and one from the second.
        case GL_COMPRESSED_TEXTURE_FORMATS: {
            // Only the formats of the compressed-texture extensions the script enabled.
            GLuint formats[5];
            uint32_t count = 0;
            if (extensionSupport().isEnabled(kExtensionCompressedTexturePVRTC)) {
                // The first extension adds four consecutive format values, taking count from 0 to
                // 4.
                for (GLuint format = 0x8C00; format <= 0x8C03; ++format) formats[count++] = format;
            }
            if (extensionSupport().isEnabled(kExtensionCompressedTextureETC1)) formats[count++] = 0x8D64;
            return typedArray(NativeValue::Uint32Array, formats, count);
        }
        case GL_CULL_FACE_MODE:
        case GL_FRONT_FACE:
        case GL_DEPTH_FUNC:
        case GL_STENCIL_FUNC:
        case GL_STENCIL_VALUE_MASK:
        case GL_STENCIL_FAIL:
        case GL_STENCIL_PASS_DEPTH_FAIL:
        case GL_STENCIL_PASS_DEPTH_PASS:
        case GL_STENCIL_WRITEMASK:
        case GL_BLEND_EQUATION_RGB:
        case GL_BLEND_DST_RGB:
        case GL_BLEND_SRC_RGB:
        case GL_BLEND_DST_ALPHA:
        case GL_BLEND_SRC_ALPHA:
        case GL_ACTIVE_TEXTURE:
        case GL_STENCIL_BACK_FUNC:
        case GL_STENCIL_BACK_FAIL:
        case GL_STENCIL_BACK_PASS_DEPTH_FAIL:
        case GL_STENCIL_BACK_PASS_DEPTH_PASS:
        case GL_BLEND_EQUATION_ALPHA:
        case GL_IMPLEMENTATION_COLOR_READ_TYPE:
        case GL_IMPLEMENTATION_COLOR_READ_FORMAT:
        case GL_STENCIL_BACK_VALUE_MASK:
        case GL_STENCIL_BACK_WRITEMASK: {
            GLint value = 0;
            glApi().glGetIntegerv(pname, &value);
            // These are enums and masks read as a signed GLint. Going through GLuint keeps a mask
            // with the top bit set positive: a read of -1 answers 4294967295 rather than -1.
            return NativeValue::makeNumber(static_cast<double>(static_cast<GLuint>(value)));
        }
        case GL_ALPHA_BITS:
            // A drawing buffer made without alpha has none, whatever the GL's surface has.
            if (!framebuffer_ && !alpha_) return NativeValue::makeNumber(0);
            // Otherwise alpha bits are read from the GL like the other integer counts below.
            [[fallthrough]];
        case GL_STENCIL_CLEAR_VALUE:
        case GL_STENCIL_REF:
        case GL_UNPACK_ALIGNMENT:
        case GL_PACK_ALIGNMENT:
        case GL_SUBPIXEL_BITS:
        case GL_RED_BITS:
        case GL_GREEN_BITS:
        case GL_BLUE_BITS:
        case GL_DEPTH_BITS:
        case GL_STENCIL_BITS:
        case GL_SAMPLE_BUFFERS:
        case GL_SAMPLES:
        case GL_MAX_RENDERBUFFER_SIZE:
        case GL_MAX_CUBE_MAP_TEXTURE_SIZE:
        case GL_MAX_VERTEX_ATTRIBS:
        case GL_MAX_TEXTURE_IMAGE_UNITS:
        case GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS:
        case GL_STENCIL_BACK_REF: {
            GLint value = 0;
            glApi().glGetIntegerv(pname, &value);
            // These counts and sizes keep their sign, unlike the enum and mask group above.
            return NativeValue::makeNumber(value);
        }
        case GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS:
            // The combined unit count and the texture size further down both come from values this
            // context stores, not from a fresh GL read.
            return NativeValue::makeNumber(maxCombinedTextureUnits_);
        // What the shader checks hold shaders to.
        case GL_MAX_VERTEX_UNIFORM_VECTORS:
            return NativeValue::makeNumber(static_cast<double>(shaderLimits_.vertexUniformVectors));
        case GL_MAX_FRAGMENT_UNIFORM_VECTORS:
            return NativeValue::makeNumber(static_cast<double>(shaderLimits_.fragmentUniformVectors));
        case GL_MAX_VARYING_VECTORS:
            return NativeValue::makeNumber(static_cast<double>(shaderLimits_.varyingVectors));
        case GL_LINE_WIDTH:
        case GL_DEPTH_CLEAR_VALUE:
        case GL_POLYGON_OFFSET_UNITS:
        case GL_POLYGON_OFFSET_FACTOR:
        case GL_SAMPLE_COVERAGE_VALUE: {
            GLfloat value = 0;
            glApi().glGetFloatv(pname, &value);
            // The float parameters read one GLfloat; zero stays if the GL writes nothing.
            return NativeValue::makeNumber(value);
        }
        case GL_CULL_FACE:
        case GL_DEPTH_TEST:
        case GL_DEPTH_WRITEMASK:
        case GL_STENCIL_TEST:
        case GL_DITHER:
        case GL_BLEND:
        case GL_SCISSOR_TEST:
        case GL_POLYGON_OFFSET_FILL:
        case GL_SAMPLE_ALPHA_TO_COVERAGE:
        case GL_SAMPLE_COVERAGE:
        case GL_SAMPLE_COVERAGE_INVERT: {
            GLboolean value = GL_FALSE;
            glApi().glGetBooleanv(pname, &value);
            // Any nonzero GLboolean answers true.
            return NativeValue::makeBool(value != GL_FALSE);
        }
        case GL_MAX_TEXTURE_SIZE:
            return NativeValue::makeNumber(maxTextureSize_);
        case GL_ARRAY_BUFFER_BINDING:
            // The buffer, program, framebuffer and renderbuffer bindings answer the objects this
            // context keeps references to, not GL names read back.
            return NativeValue::makeObject(arrayBuffer_.get());
        case GL_ELEMENT_ARRAY_BUFFER_BINDING:
            return NativeValue::makeObject(elementArrayBuffer_.get());
        case GL_CURRENT_PROGRAM:
            return NativeValue::makeObject(currentProgram_.get());
        case GL_FRAMEBUFFER_BINDING:
            return NativeValue::makeObject(framebuffer_.get());
        case GL_RENDERBUFFER_BINDING:
            return NativeValue::makeObject(renderbuffer_.get());
        case GL_TEXTURE_BINDING_2D:
        case GL_TEXTURE_BINDING_CUBE_MAP: {
            const GLStateCache* cache = GLStateCache::current;
            GLenum target = pname == GL_TEXTURE_BINDING_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
            // The texture bound to the cache's active unit for the 2D or cube target, as the state
            // cache records it.
            return NativeValue::makeObject(cache->boundTexture(cache->activeTexture, target));
        }
        case GL_VENDOR:
        case GL_RENDERER:
            // A null string from the GL becomes an empty string through glString.
            return glString(pname);
        case GL_SHADING_LANGUAGE_VERSION: {
            // The language of WebGL 1's shaders, whatever the GL underneath speaks.
            const GLubyte* text = glApi().glGetString(GL_SHADING_LANGUAGE_VERSION);
            // The GL's own version is kept in parentheses. If the GL reports "X", the answer is
            // "WebGL GLSL ES 1.0 (X)"; a null pointer gives "WebGL GLSL ES 1.0 ()".
            std::string version = "WebGL GLSL ES 1.0 (";
            if (text) version += reinterpret_cast<const char*>(text);
            version += ")";
            return NativeValue::makeString(version);
        }
        case GL_VERSION: {
            const GLubyte* text = glApi().glGetString(GL_VERSION);
            // The same wrapping as the shading language version: "WebGL 1.0 (" plus the GL's text
            // plus ")".
            std::string version = "WebGL 1.0 (";
            if (text) version += reinterpret_cast<const char*>(text);
            version += ")";
            return NativeValue::makeString(version);
        }
        default:
            // A pname the enum list accepts but no case handles answers undefined, and no error is
            // recorded.
            return NativeValue::undefined();
    }
}

// Errors are reported in a fixed order: the lost-context error, then errors this layer recorded,
// then the GL's own.
GLenum WebGLRenderingContextBase::getError() {
    // A lost context reports CONTEXT_LOST_WEBGL once.
    if (lost_) {
        if (lostErrorTaken_) return GL_NO_ERROR;
        lostErrorTaken_ = true;
        // lostErrorTaken_ makes every later call on the lost context answer GL_NO_ERROR.
        return 0x9242;
    }
    if (!ensureCurrent()) return GL_NO_ERROR;
    // An error this layer recorded comes out before any the GL holds; the GL's error waits for a
    // later call.
    if (GLenum error = takeRecordedError(); error != GL_NO_ERROR) return error;
    return GLCalls::glGetError();
}

GLenum WebGLRenderingContextBase::checkFramebufferStatus(GLenum target) {
    // Failure answers 0 here, both for a bad target and for a context that cannot be made current.
    if (refused(target != GL_FRAMEBUFFER ? GL_INVALID_ENUM : GL_NO_ERROR)) return 0;
    if (!ensureCurrent()) return 0;
    return glApi().glCheckFramebufferStatus(target);
}

bool WebGLRenderingContextBase::isEnabled(GLenum cap) {
    // A rejected capability records its error and answers false; the GL is asked only for listed
    // capabilities.
    if (refused(enumError(Enums::Capability, cap)) || !ensureCurrent()) return false;
    return glApi().glIsEnabled(cap) != GL_FALSE;
}

bool WebGLRenderingContextBase::isBuffer(WebGLBuffer* buffer) {
    // A null object answers false without recording an error. The object query methods below all
    // follow this: the GL is asked about the object's name.
    if (!buffer || !ensureCurrent()) return false;
    return glApi().glIsBuffer(buffer->name()) != GL_FALSE;
}

bool WebGLRenderingContextBase::isFramebuffer(WebGLFramebuffer* framebuffer) {
    if (!framebuffer || !ensureCurrent()) return false;
    return glApi().glIsFramebuffer(framebuffer->name()) != GL_FALSE;
}

bool WebGLRenderingContextBase::isProgram(WebGLProgram* program) {
    if (!program || !ensureCurrent()) return false;
    return glApi().glIsProgram(program->name()) != GL_FALSE;
}

bool WebGLRenderingContextBase::isRenderbuffer(WebGLRenderbuffer* renderbuffer) {
    if (!renderbuffer || !ensureCurrent()) return false;
    return glApi().glIsRenderbuffer(renderbuffer->name()) != GL_FALSE;
}

bool WebGLRenderingContextBase::isShader(WebGLShader* shader) {
    if (!shader || !ensureCurrent()) return false;
    return glApi().glIsShader(shader->name()) != GL_FALSE;
}

bool WebGLRenderingContextBase::isTexture(WebGLTexture* texture) {
    if (!texture || !ensureCurrent()) return false;
    return glApi().glIsTexture(texture->name()) != GL_FALSE;
}

GLint WebGLRenderingContextBase::getBufferParameter(GLenum target, GLenum pname) {
    // Both the target and the pname are checked against WebGL 1's lists before anything is read.
    if (refused(enumError(Enums::BufferTarget, target)) || refused(enumError(Enums::BufferParameter, pname))) return 0;
    if (!ensureCurrent()) return 0;
    // The buffer the script bound to the target, whatever the GL has bound there now.
    WebGLBuffer* buffer = target == GL_ARRAY_BUFFER ? arrayBuffer_.get() : elementArrayBuffer_.get();
    // No bound buffer, or one whose name is 0, records INVALID_OPERATION and answers 0.
    if (refused(!buffer || buffer->name() == 0 ? GL_INVALID_OPERATION : GL_NO_ERROR)) return 0;
    // The size comes from the byte size this layer recorded, so the GL is neither bound nor asked
    // for it.
    if (pname == GL_BUFFER_SIZE) return static_cast<GLint>(buffer->byteSize());
    // The script's buffer is bound before the query so the GL answers for it and not for whatever
    // it has bound at the target.
    GLCalls::glBindBuffer(target, buffer->name());
    GLint value = 0;
    glApi().glGetBufferParameteriv(target, pname, &value);
    return value;
}

GLint WebGLRenderingContextBase::getRenderbufferParameter(GLenum target, GLenum pname) {
    // Every failure answers -1 here, where getBufferParameter answers 0.
    if (refused(target != GL_RENDERBUFFER ? GL_INVALID_ENUM : GL_NO_ERROR)) return -1;
    // Multisampled renderbuffers exist from WebGL 2 on.
    if (refused(pname == kRenderbufferSamples && webglVersion() == 1 ? GL_INVALID_ENUM : GL_NO_ERROR)) return -1;
    // The samples pname already passed the version check above, so only other pnames go through
    // WebGL 1's renderbuffer list.
    if (pname != kRenderbufferSamples && refused(enumError(Enums::RenderbufferParameter, pname))) return -1;
    if (!ensureCurrent()) return -1;
    // Querying with no bound renderbuffer, or one whose name is 0, records INVALID_OPERATION.
    if (refused(renderbuffer_ && renderbuffer_->name() != 0 ? GL_NO_ERROR : GL_INVALID_OPERATION)) return -1;
    // The renderbuffer the script bound, whatever the GL has bound there now.
    GLCalls::glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_->name());
    GLint value = 0;
    glApi().glGetRenderbufferParameteriv(target, pname, &value);
    return value;
}

GLint WebGLRenderingContextBase::getTexParameter(GLenum target, GLenum pname) {
    if (refused(enumError(Enums::TextureTarget, target))) return -1;
    // Only the two filters and the two wrap modes can be asked; any other pname is INVALID_ENUM
    // with -1.
    if (refused(pname != GL_TEXTURE_MAG_FILTER && pname != GL_TEXTURE_MIN_FILTER && pname != GL_TEXTURE_WRAP_S &&
                        pname != GL_TEXTURE_WRAP_T
                    ? GL_INVALID_ENUM
                    : GL_NO_ERROR)) {
        return -1;
    }
    // The query stops if the context is not current or if noTextureError reports an error for the
    // target.
    if (!ensureCurrent() || refused(noTextureError(target))) return -1;
    GLint value = 0;
    glApi().glGetTexParameteriv(target, pname, &value);
    return value;
}

GLint WebGLRenderingContextBase::getProgramParameter(WebGLProgram* program, GLenum pname) {
    // Names of newer GLs (a compute work group's three sizes) write more than one value.
    if (refused(enumError(Enums::ProgramParameter, pname)) || !program || !ensureCurrent()) return -1;
    // The GL deletes a program only when nothing uses it; the mark is this layer's.
    if (pname == GL_DELETE_STATUS && program->name() != 0) return program->deletePending() ? 1 : 0;
    // -1 stays in the first slot if the GL writes nothing, so a failed read answers -1.
    GLint value[4] = {-1, -1, -1, -1};
    GLCalls::glGetProgramiv(program->name(), pname, value);
    // Only the first value reaches the script, even for a pname that filled more slots.
    return value[0];
}

GLint WebGLRenderingContextBase::getShaderParameter(WebGLShader* shader, GLenum pname) {
    if (refused(enumError(Enums::ShaderParameter, pname)) || !shader || !ensureCurrent()) return -1;
    // The same rule as for programs: the delete status of a named shader is this layer's
    // pending-delete mark.
    if (pname == GL_DELETE_STATUS && shader->name() != 0) return shader->deletePending() ? 1 : 0;
    GLint value[4] = {-1, -1, -1, -1};
    GLCalls::glGetShaderiv(shader->name(), pname, value);
    return value[0];
}

// The GL's compiler and linker write their warnings into the log of a shader or program that
// succeeded only when they ran, not when the GL's shader cache answered for them from an
// earlier run (every run after the first on a machine): the log of a shader that compiled or
// a program that linked reads empty on every run. A failure's log is never cached.
std::string WebGLRenderingContextBase::getProgramInfoLog(WebGLProgram* program) {
    if (!program || !ensureCurrent()) return {};
    // A log from this layer's own link checks, on a program with a name, is answered first.
    if (!program->linkCheckLog().empty() && program->name() != 0) return program->linkCheckLog();
    // A linked program answers empty, matching the cached-compile behaviour described above,
    // whether or not the GL has a log.
    if (program->linked()) return {};
    return nimbo::getProgramInfoLog(program->name());
}

std::string WebGLRenderingContextBase::getShaderInfoLog(WebGLShader* shader) {
    if (!shader || !ensureCurrent()) return {};
    // A shader that failed this layer's checks answers that check log, not the GL's.
    if (!shader->checksPassed() && shader->name() != 0) return shader->checkLog();
    GLint compiled = 0;
    // A shader with name 0 is never asked, so compiled stays 0 and the GL's log for name 0 is
    // returned.
    if (shader->name() != 0) GLCalls::glGetShaderiv(shader->name(), GL_COMPILE_STATUS, &compiled);
    if (compiled != 0) return {};
    return nimbo::getShaderInfoLog(shader->name());
}

GLint WebGLRenderingContextBase::getAttribLocation(WebGLProgram* program, const char* name) {
    if (!program || !name || !ensureCurrent()) return -1;
    // A name that fails checkName records its error. A reserved name answers -1 without any error.
    if (refused(webgl1::checkName(name)) || webgl1::isReservedName(name)) return -1;
    return glApi().glGetAttribLocation(program->name(), name);
}

GLint WebGLRenderingContextBase::getUniformLocation(WebGLProgram* program, const char* name) {
    if (!program || !name || !ensureCurrent()) return -1;
    // No name check here; the GL's location is returned as it is.
    return GLCalls::glGetUniformLocation(program->name(), name);
}

GLActiveInfo WebGLRenderingContextBase::getActiveAttrib(WebGLProgram* program, GLuint index) {
    GLActiveInfo info;
    if (!program || !ensureCurrent()) return info;
    // A program with name 0 records INVALID_VALUE; the same rule holds for uniforms below.
    if (refused(program->name() == 0 ? GL_INVALID_VALUE : GL_NO_ERROR)) return info;
    GLint count = 0;
    GLCalls::glGetProgramiv(program->name(), GL_ACTIVE_ATTRIBUTES, &count);
    // A negative or unwritten count is clamped to 0 so the unsigned comparison cannot wrap. With 3
    // active attributes, index 3 is refused with INVALID_VALUE.
    if (refused(index >= static_cast<GLuint>(std::max(count, 0)) ? GL_INVALID_VALUE : GL_NO_ERROR)) return info;
    // If the GL read fails, the info is reset to a default-constructed value rather than keeping a
    // partial fill.
    if (!getActiveAttribInfo(program->name(), index, info)) info = GLActiveInfo();
    return info;
}

GLActiveInfo WebGLRenderingContextBase::getActiveUniform(WebGLProgram* program, GLuint index) {
    GLActiveInfo info;
    if (!program || !ensureCurrent()) return info;
    if (refused(program->name() == 0 ? GL_INVALID_VALUE : GL_NO_ERROR)) return info;
    GLint count = 0;
    GLCalls::glGetProgramiv(program->name(), GL_ACTIVE_UNIFORMS, &count);
    if (refused(index >= static_cast<GLuint>(std::max(count, 0)) ? GL_INVALID_VALUE : GL_NO_ERROR)) return info;
    // The uniform counterpart of getActiveAttrib, bounded by the active uniform count.
    if (!getActiveUniformInfo(program->name(), index, info)) info = GLActiveInfo();
    return info;
}

WebGLShaderPrecisionFormat WebGLRenderingContextBase::getShaderPrecisionFormat(GLenum shadertype,
                                                                               GLenum precisiontype) {
    // Any failure returns this default-constructed format.
    WebGLShaderPrecisionFormat format;
    if (refused(enumError(Enums::ShaderType, shadertype)) || refused(enumError(Enums::PrecisionType, precisiontype))) {
        return format;
    }
    if (!ensureCurrent()) return format;
    GLint range[2] = {0, 0};
    GLint precision = 0;
    glApi().glGetShaderPrecisionFormat(shadertype, precisiontype, range, &precision);
    // The GL fills a two-entry range (min, max) and a precision; each goes to its own field.
    format.rangeMin = range[0];
    format.rangeMax = range[1];
    format.precision = precision;
    return format;
}

GLintptr WebGLRenderingContextBase::getVertexAttribOffset(GLuint index, GLenum pname) {
    if (refused(enumError(Enums::VertexAttribParameter, pname)) || !ensureCurrent()) return 0;
    // The index is bounded by the attribute records this context keeps, not by a GL query.
    if (refused(index >= attribs_.size() ? GL_INVALID_VALUE : GL_NO_ERROR)) return 0;
    void* pointer = nullptr;
    glApi().glGetVertexAttribPointerv(index, pname, &pointer);
    // The pointer the GL holds for a buffer-backed attribute is the byte offset, handed back as an
    // integer.
    return reinterpret_cast<GLintptr>(pointer);
}

std::vector<std::string> WebGLRenderingContextBase::getSupportedExtensions() {
    if (!ensureCurrent()) return {};
    // Empty when the context cannot be made current.
    return extensionSupport().supportedExtensions();
}

WebGLExtension* WebGLRenderingContextBase::getExtension(const std::string& name) {
    if (!ensureCurrent()) return nullptr;
    ExtensionSupport& support = extensionSupport();
    // Only four extension kinds are handed out; any other name logs a warning and answers null.
    int kind = support.kindOf(name);
    switch (kind) {
        case kExtensionStandardDerivatives:
        case kExtensionTextureFloat:
        case kExtensionCompressedTextureETC1:
        case kExtensionCompressedTexturePVRTC: {
            // Enabled on the first call; every later call hands out the same object.
            if (!support.isEnabled(kind)) {
                // made holds its reference only until the end of this block. The object returned
                // is the one support.enabled gives back afterwards.
                auto made = ObjectRef<WebGLExtension>::adopt(new WebGLExtension(this, kind));
                support.enable(kind, made.get());
            }
            WebGLExtension* extension = support.enabled(kind);
            // Each call adds one reference, which the caller receives along with the pointer.
            extension->addRef();
            return extension;
        }
        default:
            Log::print(Log::Warning, "WebGLRenderingContextBase::getExtension %s not implemented!", name.c_str());
            return nullptr;
    }
}

bool WebGLRenderingContextBase::hasGLExtension(const char* glName) {
    // A null name answers false without asking the extension support.
    if (!glName || !ensureCurrent()) return false;
    return extensionSupport().hasGLExtension(glName);
}

}  // namespace nimbo

namespace nimbo {

namespace {

// The components of a uniform type and whether they are read as integers; 0 for types
// WebGL 1 does not have.
int uniformComponents(GLenum type, bool* integer) {
    *integer = false;
    // Float types are matched first with integer left false. Matrices count every entry: a mat3
    // has 9 components.
    switch (type) {
        case GL_FLOAT: return 1;
        case GL_FLOAT_VEC2: return 2;
        case GL_FLOAT_VEC3: return 3;
        case GL_FLOAT_VEC4: return 4;
        case GL_FLOAT_MAT2: return 4;
        case GL_FLOAT_MAT3: return 9;
        case GL_FLOAT_MAT4: return 16;
        default: break;
    }
    *integer = true;
    // Ints, bools and the two sampler types are read as integers. A bvec3 answers 3 with integer
    // true.
    switch (type) {
        case GL_INT:
        case GL_BOOL:
        case GL_SAMPLER_2D:
        case GL_SAMPLER_CUBE: return 1;
        case GL_INT_VEC2:
        case GL_BOOL_VEC2: return 2;
        case GL_INT_VEC3:
        case GL_BOOL_VEC3: return 3;
        case GL_INT_VEC4:
        case GL_BOOL_VEC4: return 4;
        // Any other type answers 0, with integer left true.
        default: return 0;
    }
}

// The type of the active uniform (or array element) at `location` of a linked program; 0
// when none is there.
GLenum uniformTypeAt(GLuint program, GLint location) {
    // A linear search: each element of each active uniform has its location asked of the GL until
    // one matches.
    GLint count = 0;
    glApi().glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        GLActiveInfo info;
        if (!getActiveUniformInfo(program, static_cast<GLuint>(i), info)) continue;
        std::string base = info.name;
        // Arrays are listed under their first element. For "lights[0]" with size 4, the base
        // becomes "lights" and lights[0] through lights[3] are tried.
        bool array = base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0;
        if (array) base.resize(base.size() - 3);
        // A size below 1 still tries the name once.
        for (GLint element = 0; element < std::max(info.size, 1); ++element) {
            std::string name = array ? base + "[" + std::to_string(element) + "]" : base;
            if (glApi().glGetUniformLocation(program, name.c_str()) == location) return info.type;
        }
    }
    // No match answers 0, which uniformComponents then maps to 0 components.
    return 0;
}

}  // namespace

WebGLUniformLocation* WebGLRenderingContextBase::getUniformLocationObject(WebGLProgram* program,
                                                                         const std::string& name) {
    // The checks run in order: a valid name, a named program, a linked program, then a name that
    // is not reserved. Only a reserved name fails without recording an error.
    if (!program || !ensureCurrent()) return nullptr;
    if (refused(webgl1::checkName(name))) return nullptr;
    if (refused(program->name() == 0 ? GL_INVALID_VALUE : GL_NO_ERROR)) return nullptr;
    if (refused(!program->linked() ? GL_INVALID_OPERATION : GL_NO_ERROR)) return nullptr;
    if (webgl1::isReservedName(name)) return nullptr;
    // An array index past 32 bits would wrap around in the GL to a real element.
    for (size_t open = name.find('['); open != std::string::npos; open = name.find('[', open + 1)) {
        size_t close = name.find(']', open);
        // A '[' with no ']' after it, or an index of more than ten characters, answers null
        // without asking the GL.
        if (close == std::string::npos || close - open - 1 > 10) return nullptr;
        // Ten characters are compared as text with the largest 32-bit signed value.
        // "a[2147483648]" is refused, while "a[2147483647]" goes on to the GL.
        if (close - open - 1 == 10 && name.compare(open + 1, 10, "2147483647") > 0) return nullptr;
    }
    GLint location = GLCalls::glGetUniformLocation(program->name(), name.c_str());
    // A negative location means the GL found no such uniform; null is returned without an error.
    if (location < 0) return nullptr;
    // A new location object for this program and GL location, returned to the caller.
    return new WebGLUniformLocation(program, location);
}

// A location is only usable with the current program, and only for the link it came from. A
// location taken before a relink records INVALID_OPERATION.
bool WebGLRenderingContextBase::uniformTarget(const WebGLUniformLocation* location, GLint& glLocation) {
    if (!location) return false;
    WebGLProgram* program = location->program();
    if (refused(program != currentProgram_.get() || program->linkCount() != location->linkCount()
                    ? GL_INVALID_OPERATION
                    : GL_NO_ERROR)) {
        return false;
    }
    glLocation = location->location();
    return true;
}

bool WebGLRenderingContextBase::getUniform(WebGLProgram* program, const WebGLUniformLocation* location,
                                           UniformValue& value) {
    if (!program || !location || !ensureCurrent()) return false;
    if (refused(program->name() == 0 ? GL_INVALID_VALUE : GL_NO_ERROR)) return false;
    // The location must come from this program's latest link, and the program must be linked.
    if (refused(!program->linked() || location->program() != program ||
                        location->linkCount() != program->linkCount()
                    ? GL_INVALID_OPERATION
                    : GL_NO_ERROR)) {
        return false;
    }
    // The type is found by searching the active uniforms. A location with no match gives type 0,
    // and so 0 components and INVALID_OPERATION.
    GLenum type = uniformTypeAt(program->name(), location->location());
    bool integer = false;
    int components = uniformComponents(type, &integer);
    if (refused(components == 0 ? GL_INVALID_OPERATION : GL_NO_ERROR)) return false;
    value.type = type;
    value.components = components;
    // The integer flag picks which array the GL fills; a bvec3 is read into ints with 3
    // components.
    if (integer) {
        glApi().glGetUniformiv(program->name(), location->location(), value.ints);
    } else {
        glApi().glGetUniformfv(program->name(), location->location(), value.floats);
    }
    return true;
}

NativeValue WebGLRenderingContextBase::getVertexAttrib(GLuint index, GLenum pname) {
    // Most answers come from the attribute records this context keeps; only the current value is
    // read from the GL.
    if (!ensureCurrent()) return NativeValue::null();
    if (refused(index >= attribs_.size() ? GL_INVALID_VALUE : GL_NO_ERROR)) return NativeValue::null();
    const WebGLVertexAttrib& a = attribs_[index];
    switch (pname) {
        case GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING:
            // A buffer whose name is 0 is answered as no buffer.
            return NativeValue::makeObject(a.buffer && a.buffer->name() != 0 ? a.buffer.get() : nullptr);
        case GL_VERTEX_ATTRIB_ARRAY_ENABLED:
            return NativeValue::makeBool(a.enabled);
        case GL_VERTEX_ATTRIB_ARRAY_SIZE:
            return NativeValue::makeNumber(a.size);
        case GL_VERTEX_ATTRIB_ARRAY_STRIDE:
            return NativeValue::makeNumber(a.stride);
        case GL_VERTEX_ATTRIB_ARRAY_TYPE:
            return NativeValue::makeNumber(a.type);
        case GL_VERTEX_ATTRIB_ARRAY_NORMALIZED:
            return NativeValue::makeBool(a.normalized);
        case GL_CURRENT_VERTEX_ATTRIB: {
            // The defaults match an attribute's initial current value (0, 0, 0, 1) if the GL
            // writes nothing.
            GLfloat values[4] = {0, 0, 0, 1};
            glApi().glGetVertexAttribfv(index, GL_CURRENT_VERTEX_ATTRIB, values);
            return typedArray(NativeValue::Float32Array, values, 4);
        }
        default:
            // An unknown pname is recorded as INVALID_ENUM here, not checked up front against a
            // list.
            recordError(GL_INVALID_ENUM);
            return NativeValue::null();
    }
}

NativeValue WebGLRenderingContextBase::getFramebufferAttachmentParameter(GLenum target, GLenum attachment,
                                                                         GLenum pname) {
    if (refused(target != GL_FRAMEBUFFER ? GL_INVALID_ENUM : GL_NO_ERROR) ||
        refused(enumError(Enums::Attachment, attachment))) {
        return NativeValue::null();
    }
    // The default framebuffer has no attachments to ask about, so it records INVALID_OPERATION.
    if (refused(!framebuffer_ ? GL_INVALID_OPERATION : GL_NO_ERROR)) return NativeValue::null();
    const WebGLFramebuffer::Attachment* a = framebuffer_->attachment(attachment);
    // An attachment point with nothing attached has type GL_NONE.
    const GLenum type = a ? a->objectType : GL_NONE;
    switch (pname) {
        case GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE:
            // The type is answered whatever is attached, GL_NONE included.
            return NativeValue::makeNumber(type);
        case GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME:
            if (type != GL_NONE) return NativeValue::makeObject(a->object.get());
            break;
        case GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL:
            if (type == GL_TEXTURE) return NativeValue::makeNumber(a->level);
            break;
        case GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE:
            if (type == GL_TEXTURE) {
                // A 2D texture answers 0; a cube map face answers its own face target.
                return NativeValue::makeNumber(a->textureTarget == GL_TEXTURE_2D ? 0 : a->textureTarget);
            }
            break;
        default:
            break;
    }
    // Nothing attached answers its type only; the texture's level and face belong to textures.
    recordError(GL_INVALID_ENUM);
    return NativeValue::null();
}

bool WebGLRenderingContextBase::getAttachedShaders(WebGLProgram* program, std::vector<WebGLShader*>& shaders) {
    // The program's recorded shaders are appended to the vector, which is not cleared first. Up to
    // two are appended, vertex shader first.
    if (!program) return false;
    if (refused(program->name() == 0 ? GL_INVALID_VALUE : GL_NO_ERROR)) return false;
    for (WebGLShader* shader : {program->vertexShader(), program->fragmentShader()}) {
        if (shader) shaders.push_back(shader);
    }
    return true;
}

std::string WebGLRenderingContextBase::getShaderSource(WebGLShader* shader) {
    // The source as this layer stored it; a null shader answers empty.
    if (!shader) return {};
    return shader->source();
}

void WebGLRenderingContextBase::colorWriteMask(bool mask[4]) const {
    const GLStateCache* cache = glContext_ ? glContext_->stateCache() : nullptr;
    // The mask comes from the GL context's state cache. Without a GL context every channel reads
    // as writable.
    for (int i = 0; i < 4; ++i) mask[i] = cache ? cache->colorMask[i] : true;
}

}  // namespace nimbo
