/*
 * Validates WebGL 1 call arguments before they reach the GLES 2 driver, returning a GL error code
 * or a byte size instead of raising an error itself. Each allowed enum set is a fixed array in the
 * anonymous namespace; listOf selects the array and accepts searches it, and several check
 * functions call accepts before applying rules that span more than one argument. The size helpers
 * return 0 or false for combinations they cannot size, so callers can treat zero as rejection.
 * None of the functions keeps state, so they can be called in any order.
 */
#include "runtime/graphics/webgl/WebGLValidation.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <span>

namespace nimbo::webgl1 {

namespace {

// These values are spelled as literals and named locally; the lists below, bytesPerPixel and
// compressedImageSize refer to them only by these names.
constexpr GLenum kUnpackFlipY = 0x9240;
constexpr GLenum kUnpackPremultiplyAlpha = 0x9241;
constexpr GLenum kUnpackColorspaceConversion = 0x9243;
constexpr GLenum kDepthStencilAttachment = 0x821A;
constexpr GLenum kDepthStencil = 0x84F9;
constexpr GLenum kDepthComponent24 = 0x81A6;
constexpr GLenum kHalfFloat = 0x8D61;
constexpr GLenum kBgra = 0x80E1;
constexpr GLenum kDerivativeHint = 0x8B8B;
constexpr GLenum kEtc1 = 0x8D64;
constexpr GLenum kPvrtcRgb4 = 0x8C00;
constexpr GLenum kPvrtcRgb2 = 0x8C01;
constexpr GLenum kPvrtcRgba4 = 0x8C02;
constexpr GLenum kPvrtcRgba2 = 0x8C03;

// Each array is the whole accepted set for one Enums kind, and accepts searches it linearly, so
// the order of entries has no meaning.
constexpr GLenum kBufferTargets[] = {GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER};
constexpr GLenum kBufferUsages[] = {GL_STREAM_DRAW, GL_STATIC_DRAW, GL_DYNAMIC_DRAW};
constexpr GLenum kBufferParameters[] = {GL_BUFFER_SIZE, GL_BUFFER_USAGE};
constexpr GLenum kDrawModes[] = {GL_POINTS,         GL_LINE_STRIP,     GL_LINE_LOOP,  GL_LINES,
                                 GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_TRIANGLES};
constexpr GLenum kIndexTypes[] = {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT};
constexpr GLenum kCapabilities[] = {GL_BLEND,           GL_CULL_FACE,       GL_DEPTH_TEST,
                                    GL_DITHER,          GL_POLYGON_OFFSET_FILL, GL_SAMPLE_ALPHA_TO_COVERAGE,
                                    GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST,    GL_STENCIL_TEST};
constexpr GLenum kBlendEquations[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT};
constexpr GLenum kBlendFactors[] = {GL_ZERO,
                                    GL_ONE,
                                    GL_SRC_COLOR,
                                    GL_ONE_MINUS_SRC_COLOR,
                                    GL_DST_COLOR,
                                    GL_ONE_MINUS_DST_COLOR,
                                    GL_SRC_ALPHA,
                                    GL_ONE_MINUS_SRC_ALPHA,
                                    GL_DST_ALPHA,
                                    GL_ONE_MINUS_DST_ALPHA,
                                    GL_CONSTANT_COLOR,
                                    GL_ONE_MINUS_CONSTANT_COLOR,
                                    GL_CONSTANT_ALPHA,
                                    GL_ONE_MINUS_CONSTANT_ALPHA,
                                    GL_SRC_ALPHA_SATURATE};
constexpr GLenum kCompareFuncs[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
constexpr GLenum kStencilOps[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
constexpr GLenum kFaces[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
constexpr GLenum kFrontFaces[] = {GL_CW, GL_CCW};
constexpr GLenum kHintModes[] = {GL_FASTEST, GL_NICEST, GL_DONT_CARE};
constexpr GLenum kTextureTargets[] = {GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP};
constexpr GLenum kTexImageTargets[] = {GL_TEXTURE_2D,
                                       GL_TEXTURE_CUBE_MAP_POSITIVE_X,
                                       GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                                       GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
                                       GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                                       GL_TEXTURE_CUBE_MAP_POSITIVE_Z,
                                       GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
constexpr GLenum kTexParameters[] = {GL_TEXTURE_MAG_FILTER, GL_TEXTURE_MIN_FILTER, GL_TEXTURE_WRAP_S,
                                     GL_TEXTURE_WRAP_T};
// The unpack flip, premultiply and colourspace values are accepted next to the two alignment
// parameters.
constexpr GLenum kPixelStoreParameters[] = {GL_PACK_ALIGNMENT, GL_UNPACK_ALIGNMENT, kUnpackFlipY,
                                            kUnpackPremultiplyAlpha, kUnpackColorspaceConversion};
constexpr GLenum kShaderTypes[] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
constexpr GLenum kShaderParameters[] = {GL_SHADER_TYPE, GL_DELETE_STATUS, GL_COMPILE_STATUS};
constexpr GLenum kProgramParameters[] = {GL_DELETE_STATUS,   GL_LINK_STATUS,       GL_VALIDATE_STATUS,
                                         GL_ATTACHED_SHADERS, GL_ACTIVE_ATTRIBUTES, GL_ACTIVE_UNIFORMS};
constexpr GLenum kPrecisionTypes[] = {GL_LOW_FLOAT, GL_MEDIUM_FLOAT, GL_HIGH_FLOAT,
                                      GL_LOW_INT,   GL_MEDIUM_INT,   GL_HIGH_INT};
// GL_COLOR_ATTACHMENT0 is the only colour attachment accepted.
constexpr GLenum kAttachments[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT,
                                   kDepthStencilAttachment};
constexpr GLenum kRenderbufferParameters[] = {
    GL_RENDERBUFFER_WIDTH,     GL_RENDERBUFFER_HEIGHT,     GL_RENDERBUFFER_INTERNAL_FORMAT,
    GL_RENDERBUFFER_RED_SIZE,  GL_RENDERBUFFER_GREEN_SIZE, GL_RENDERBUFFER_BLUE_SIZE,
    GL_RENDERBUFFER_ALPHA_SIZE, GL_RENDERBUFFER_DEPTH_SIZE, GL_RENDERBUFFER_STENCIL_SIZE};
constexpr GLenum kRenderbufferFormats[] = {GL_RGBA4,         GL_RGB5_A1,        GL_RGB565, GL_DEPTH_COMPONENT16,
                                           kDepthComponent24, GL_STENCIL_INDEX8, kDepthStencil};
// listOf returns this one array for both CopyTexFormat and TexFormat, so a format added here
// becomes valid for both kinds.
constexpr GLenum kCopyTexFormats[] = {GL_ALPHA, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
// kHalfFloat is not listed, so checkFormatAndType returns GL_INVALID_ENUM for it even though
// bytesPerPixel can size it.
constexpr GLenum kTexTypes[] = {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT_5_6_5, GL_UNSIGNED_SHORT_4_4_4_4,
                                GL_UNSIGNED_SHORT_5_5_5_1, GL_FLOAT};
constexpr GLenum kAttribTypes[] = {GL_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT, GL_FLOAT};
constexpr GLenum kVertexAttribParameters[] = {GL_VERTEX_ATTRIB_ARRAY_POINTER};
// These are the pnames accepted for Enums::Parameter. The list includes string queries such as
// GL_VENDOR as well as the local unpack and derivative-hint values.
constexpr GLenum kParameters[] = {
    GL_VIEWPORT, GL_SCISSOR_BOX, GL_MAX_VIEWPORT_DIMS, GL_DEPTH_RANGE, GL_COLOR_CLEAR_VALUE, GL_BLEND_COLOR,
    GL_ALIASED_POINT_SIZE_RANGE, GL_ALIASED_LINE_WIDTH_RANGE, GL_COMPRESSED_TEXTURE_FORMATS, GL_CULL_FACE_MODE,
    GL_FRONT_FACE, GL_DEPTH_FUNC, GL_STENCIL_FUNC, GL_STENCIL_VALUE_MASK, GL_STENCIL_FAIL, GL_STENCIL_PASS_DEPTH_FAIL,
    GL_STENCIL_PASS_DEPTH_PASS, GL_STENCIL_WRITEMASK, GL_BLEND_EQUATION_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_RGB,
    GL_BLEND_DST_ALPHA, GL_BLEND_SRC_ALPHA, GL_GENERATE_MIPMAP_HINT, GL_ACTIVE_TEXTURE, GL_STENCIL_BACK_FUNC,
    GL_STENCIL_BACK_FAIL, GL_STENCIL_BACK_PASS_DEPTH_FAIL, GL_STENCIL_BACK_PASS_DEPTH_PASS, GL_BLEND_EQUATION_ALPHA,
    GL_IMPLEMENTATION_COLOR_READ_TYPE, GL_IMPLEMENTATION_COLOR_READ_FORMAT, GL_STENCIL_BACK_VALUE_MASK,
    GL_STENCIL_BACK_WRITEMASK, kUnpackColorspaceConversion, GL_STENCIL_CLEAR_VALUE, GL_STENCIL_REF,
    GL_UNPACK_ALIGNMENT, GL_PACK_ALIGNMENT, GL_SUBPIXEL_BITS, GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS,
    GL_ALPHA_BITS, GL_DEPTH_BITS, GL_STENCIL_BITS, GL_SAMPLE_BUFFERS, GL_SAMPLES, GL_MAX_RENDERBUFFER_SIZE,
    GL_MAX_CUBE_MAP_TEXTURE_SIZE, GL_MAX_VERTEX_ATTRIBS, GL_MAX_TEXTURE_IMAGE_UNITS,
    GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, GL_STENCIL_BACK_REF,
    GL_MAX_VERTEX_UNIFORM_VECTORS, GL_MAX_VARYING_VECTORS, GL_MAX_FRAGMENT_UNIFORM_VECTORS, GL_LINE_WIDTH,
    GL_DEPTH_CLEAR_VALUE, GL_POLYGON_OFFSET_UNITS, GL_POLYGON_OFFSET_FACTOR, GL_SAMPLE_COVERAGE_VALUE, GL_CULL_FACE,
    GL_DEPTH_TEST, GL_DEPTH_WRITEMASK, GL_STENCIL_TEST, GL_DITHER, GL_BLEND, GL_SCISSOR_TEST,
    GL_POLYGON_OFFSET_FILL, GL_SAMPLE_COVERAGE_INVERT, kUnpackFlipY, kUnpackPremultiplyAlpha, GL_MAX_TEXTURE_SIZE,
    GL_ARRAY_BUFFER_BINDING, GL_ELEMENT_ARRAY_BUFFER_BINDING, GL_CURRENT_PROGRAM, GL_FRAMEBUFFER_BINDING,
    GL_RENDERBUFFER_BINDING, GL_TEXTURE_BINDING_2D, GL_TEXTURE_BINDING_CUBE_MAP, GL_VENDOR, GL_RENDERER,
    GL_SHADING_LANGUAGE_VERSION, GL_VERSION, GL_COLOR_WRITEMASK, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE,
    kDerivativeHint};

// A kind that the switch does not handle falls through to an empty span, so accepts rejects every
// value for it.
std::span<const GLenum> listOf(Enums kind) {
    switch (kind) {
        case Enums::BufferTarget: return kBufferTargets;
        case Enums::BufferUsage: return kBufferUsages;
        case Enums::BufferParameter: return kBufferParameters;
        case Enums::DrawMode: return kDrawModes;
        case Enums::IndexType: return kIndexTypes;
        case Enums::Capability: return kCapabilities;
        case Enums::BlendEquation: return kBlendEquations;
        case Enums::BlendFactor: return kBlendFactors;
        case Enums::CompareFunc: return kCompareFuncs;
        case Enums::StencilOp: return kStencilOps;
        case Enums::Face: return kFaces;
        case Enums::FrontFace: return kFrontFaces;
        case Enums::HintMode: return kHintModes;
        case Enums::TextureTarget: return kTextureTargets;
        case Enums::TexImageTarget: return kTexImageTargets;
        case Enums::TexParameter: return kTexParameters;
        case Enums::PixelStoreParameter: return kPixelStoreParameters;
        case Enums::ShaderType: return kShaderTypes;
        case Enums::ShaderParameter: return kShaderParameters;
        case Enums::ProgramParameter: return kProgramParameters;
        case Enums::PrecisionType: return kPrecisionTypes;
        case Enums::Attachment: return kAttachments;
        case Enums::RenderbufferParameter: return kRenderbufferParameters;
        case Enums::RenderbufferFormat: return kRenderbufferFormats;
        case Enums::CopyTexFormat: return kCopyTexFormats;
        case Enums::TexFormat: return kCopyTexFormats;
        case Enums::TexType: return kTexTypes;
        case Enums::AttribType: return kAttribTypes;
        case Enums::VertexAttribParameter: return kVertexAttribParameters;
        case Enums::Parameter: return kParameters;
    }
    return {};
}

// This works because the six cube face enums are consecutive from POSITIVE_X to NEGATIVE_Z.
// GL_TEXTURE_2D lies outside that range.
bool isCubeFace(GLenum target) {
    return target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
}

// Only checkBlendFactors uses these two helpers, to catch a pairing of constant colour and
// constant alpha factors.
bool isConstantColour(GLenum f) { return f == GL_CONSTANT_COLOR || f == GL_ONE_MINUS_CONSTANT_COLOR; }
bool isConstantAlpha(GLenum f) { return f == GL_CONSTANT_ALPHA || f == GL_ONE_MINUS_CONSTANT_ALPHA; }

}  // namespace

// The count must be a positive whole number of vectors, and components must be positive because it
// is used as the divisor. With components 4, a count of 8 passes, while 0, 3 or 6 give
// GL_INVALID_VALUE.
GLenum checkVectorCount(GLsizei count, int components) {
    return count < components || count % components != 0 ? GL_INVALID_VALUE : GL_NO_ERROR;
}

bool accepts(Enums kind, GLenum value) {
    std::span<const GLenum> list = listOf(kind);
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Returns the byte size of one attribute component. Every type outside kAttribTypes returns 0, so
// callers can reject it.
int attribTypeSize(GLenum type) {
    switch (type) {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE:
            return 1;
        case GL_SHORT:
        case GL_UNSIGNED_SHORT:
            return 2;
        case GL_FLOAT:
            return 4;
        default:
            return 0;
    }
}

// Only the two types in kIndexTypes have a size. Anything else returns 0.
int indexTypeSize(GLenum type) {
    if (type == GL_UNSIGNED_BYTE) return 1;
    if (type == GL_UNSIGNED_SHORT) return 2;
    return 0;
}

// The result is the component count of the format times the size of one component. Packed 16-bit
// types are the exception: they store a whole pixel in 2 bytes and are legal with only one format.
// For example, RGBA with UNSIGNED_BYTE gives 4, RGB with FLOAT gives 12, RGBA with kHalfFloat
// gives 8, and RGBA with UNSIGNED_SHORT_5_6_5 gives 0.
int bytesPerPixel(GLenum format, GLenum type) {
    int components = 0;
    switch (format) {
        case GL_ALPHA:
        case GL_LUMINANCE:
            components = 1;
            break;
        case GL_LUMINANCE_ALPHA:
            components = 2;
            break;
        case GL_RGB:
            components = 3;
            break;
        case GL_RGBA:
        // kBgra can be sized here, but it is absent from kCopyTexFormats, so checkFormatAndType
        // rejects it before this function is reached.
        case kBgra:
            components = 4;
            break;
        default:
            return 0;
    }
    switch (type) {
        case GL_UNSIGNED_BYTE:
            return components;
        case GL_UNSIGNED_SHORT_5_6_5:
            return format == GL_RGB ? 2 : 0;
        case GL_UNSIGNED_SHORT_4_4_4_4:
        case GL_UNSIGNED_SHORT_5_5_5_1:
            return format == GL_RGBA ? 2 : 0;
        case kHalfFloat:
            return components * 2;
        case GL_FLOAT:
            return components * 4;
        default:
            return 0;
    }
}

// Computes the bytes needed for an image whose rows are padded to the alignment, with the last row
// left unpadded. For width 3, 3 bytes per pixel, alignment 4 and height 2, the row is 9 bytes, the
// stride is 12 and the total is 12 + 9 = 21. The function returns false for negative sizes, a
// non-positive bytesPerPixel or alignment, or any total reaching 2^62. Early failures leave *bytes
// at 0.
bool imageByteSize(std::int64_t width, std::int64_t height, int bytesPerPixel, int alignment, std::uint64_t* bytes) {
    *bytes = 0;
    if (width < 0 || height < 0 || bytesPerPixel <= 0 || alignment <= 0) return false;
    // A zero width or height means an empty image, which needs no bytes and is valid.
    if (width == 0 || height == 0) return true;
    // The limit is checked before each multiplication, so every intermediate value stays below
    // 2^62 and the unsigned arithmetic cannot wrap.
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 62;
    const auto w = static_cast<std::uint64_t>(width);
    const auto h = static_cast<std::uint64_t>(height);
    const auto a = static_cast<std::uint64_t>(alignment);
    if (w > kLimit / static_cast<std::uint64_t>(bytesPerPixel)) return false;
    std::uint64_t row = w * static_cast<std::uint64_t>(bytesPerPixel);
    // Rounds the row up to a multiple of the alignment by integer division. This works for any
    // positive alignment, not only powers of two.
    std::uint64_t stride = (row + a - 1) / a * a;
    // h - 1 is zero for a one-row image, so the short-circuit skips the division and only the
    // unpadded row counts.
    if (h - 1 > 0 && stride > kLimit / (h - 1)) return false;
    *bytes = stride * (h - 1) + row;
    return *bytes < kLimit;
}

// Enum errors are reported before operation errors. If internalformat is RGBA and format is RGB,
// the result is GL_INVALID_OPERATION. RGB with UNSIGNED_SHORT_4_4_4_4 also gives
// GL_INVALID_OPERATION, because bytesPerPixel returns 0 for that pair.
GLenum checkFormatAndType(GLenum internalformat, GLenum format, GLenum type, bool floatTextures) {
    if (!accepts(Enums::TexFormat, format) || !accepts(Enums::TexFormat, internalformat)) return GL_INVALID_ENUM;
    // GL_FLOAT is a known type, but it is treated as an unknown enum unless floatTextures is set.
    if (!accepts(Enums::TexType, type) || (type == GL_FLOAT && !floatTextures)) return GL_INVALID_ENUM;
    if (internalformat != format) return GL_INVALID_OPERATION;
    if (bytesPerPixel(format, type) == 0) return GL_INVALID_OPERATION;
    return GL_NO_ERROR;
}

GLenum checkTexImage(GLenum target, GLint level, GLsizei width, GLsizei height, GLint border, GLint maxTextureSize,
                     GLint maxCubeMapSize) {
    if (!accepts(Enums::TexImageTarget, target)) return GL_INVALID_ENUM;
    // The level is capped at 31 so that the shift below stays within a 32-bit GLint.
    if (level < 0 || level > 31 || width < 0 || height < 0 || border != 0) return GL_INVALID_VALUE;
    // Each level halves the allowed size. With maxTextureSize 4096 at level 3 the limit is 512, so
    // a width of 513 fails. Cube faces use maxCubeMapSize and GL_TEXTURE_2D uses maxTextureSize.
    GLint limit = (isCubeFace(target) ? maxCubeMapSize : maxTextureSize) >> level;
    if (width > limit || height > limit) return GL_INVALID_VALUE;
    // Cube faces must be square, so 64x32 on a cube face gives GL_INVALID_VALUE.
    if (isCubeFace(target) && width != height) return GL_INVALID_VALUE;
    return GL_NO_ERROR;
}

// Checks the target, the signs of the offsets and sizes, and the same level range of 0 to 31 as
// checkTexImage.
GLenum checkTexSubImage(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height) {
    if (!accepts(Enums::TexImageTarget, target)) return GL_INVALID_ENUM;
    if (level < 0 || level > 31 || xoffset < 0 || yoffset < 0 || width < 0 || height < 0) return GL_INVALID_VALUE;
    return GL_NO_ERROR;
}

// All four factors must be known blend factors before the pairing rules below are applied.
GLenum checkBlendFactors(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha) {
    for (GLenum f : {srcRGB, dstRGB, srcAlpha, dstAlpha}) {
        if (!accepts(Enums::BlendFactor, f)) return GL_INVALID_ENUM;
    }
    // GL_SRC_ALPHA_SATURATE is accepted only as a source factor.
    if (dstRGB == GL_SRC_ALPHA_SATURATE || dstAlpha == GL_SRC_ALPHA_SATURATE) return GL_INVALID_ENUM;
    // Only the RGB pair is tested. A constant colour factor with a constant alpha factor, in
    // either order, gives GL_INVALID_OPERATION; for example, src CONSTANT_COLOR with dst
    // ONE_MINUS_CONSTANT_ALPHA. The alpha pair is not compared.
    if ((isConstantColour(srcRGB) && isConstantAlpha(dstRGB)) || (isConstantAlpha(srcRGB) && isConstantColour(dstRGB))) {
        return GL_INVALID_OPERATION;
    }
    return GL_NO_ERROR;
}

// The value is reinterpreted as an enum, so a negative value becomes a large unsigned number that
// matches no case and yields GL_INVALID_ENUM. A pname outside the four handled ones also gives
// GL_INVALID_ENUM.
GLenum checkTexParameter(GLenum pname, GLint value) {
    const auto v = static_cast<GLenum>(value);
    switch (pname) {
        case GL_TEXTURE_MAG_FILTER:
            return v == GL_NEAREST || v == GL_LINEAR ? GL_NO_ERROR : GL_INVALID_ENUM;
        case GL_TEXTURE_MIN_FILTER:
            // The min filter also accepts the four mipmap modes, which the mag filter rejects.
            return v == GL_NEAREST || v == GL_LINEAR || v == GL_NEAREST_MIPMAP_NEAREST ||
                           v == GL_LINEAR_MIPMAP_NEAREST || v == GL_NEAREST_MIPMAP_LINEAR ||
                           v == GL_LINEAR_MIPMAP_LINEAR
                       ? GL_NO_ERROR
                       : GL_INVALID_ENUM;
        case GL_TEXTURE_WRAP_S:
        case GL_TEXTURE_WRAP_T:
            return v == GL_REPEAT || v == GL_CLAMP_TO_EDGE || v == GL_MIRRORED_REPEAT ? GL_NO_ERROR : GL_INVALID_ENUM;
        default:
            return GL_INVALID_ENUM;
    }
}

// The only known formats are ALPHA, RGB and RGBA, and the only known types are the four listed.
// Anything else, such as LUMINANCE or FLOAT, gives GL_INVALID_ENUM.
GLenum checkReadEnums(GLenum format, GLenum type) {
    const bool knownFormat = format == GL_ALPHA || format == GL_RGB || format == GL_RGBA;
    const bool knownType = type == GL_UNSIGNED_BYTE || type == GL_UNSIGNED_SHORT_5_6_5 ||
                           type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_5_5_1;
    return knownFormat && knownType ? GL_NO_ERROR : GL_INVALID_ENUM;
}

// RGBA with UNSIGNED_BYTE is accepted unconditionally. The implementation's own pair is also
// accepted, but only when bytesPerPixel can size it. Otherwise unknown enums give GL_INVALID_ENUM
// and known but different pairs give GL_INVALID_OPERATION. For example, if the implementation pair
// is RGB/UNSIGNED_SHORT_5_6_5, then RGBA/UNSIGNED_SHORT_4_4_4_4 gives GL_INVALID_OPERATION.
GLenum checkReadFormat(GLenum format, GLenum type, GLenum implementationFormat, GLenum implementationType) {
    if (format == GL_RGBA && type == GL_UNSIGNED_BYTE) return GL_NO_ERROR;
    // This branch can admit a type that checkReadEnums would reject. RGBA/FLOAT passes here when
    // it is the implementation pair, because bytesPerPixel sizes it at 16.
    if (format == implementationFormat && type == implementationType && bytesPerPixel(format, type) > 0) {
        return GL_NO_ERROR;
    }
    // GL_NO_ERROR is zero, so this branch is taken only when checkReadEnums reports an error.
    if (GLenum error = checkReadEnums(format, type)) return error;
    return GL_INVALID_OPERATION;
}

// Accepts names of up to 256 bytes, and an empty name passes. Each byte must be ASCII whitespace
// or printable ASCII, excluding the six listed characters, so any byte above 127 gives
// GL_INVALID_VALUE.
GLenum checkName(const std::string& name) {
    if (name.size() > 256) return GL_INVALID_VALUE;
    for (unsigned char ch : name) {
        // The range from tab to carriage return covers tab, newline, vertical tab, form feed and
        // carriage return.
        const bool whiteSpace = ch >= '\t' && ch <= '\r';
        const bool printable = ch >= ' ' && ch <= '~';
        if (!(whiteSpace || printable) || ch == '"' || ch == '$' || ch == '\'' || ch == '@' || ch == '\\' ||
            ch == '`') {
            return GL_INVALID_VALUE;
        }
    }
    return GL_NO_ERROR;
}

// Returns the byte size of a compressed image, or 0 for negative sizes or formats not handled
// here. ETC1 stores 8 bytes per 4x4 block and rounds partial blocks up, so a 5x5 image uses 2x2
// blocks, which is 32 bytes.
std::uint64_t compressedImageSize(GLenum format, GLsizei width, GLsizei height) {
    if (width < 0 || height < 0) return 0;
    // Both sizes are below 2^31, so every product below stays under 2^62 in uint64.
    const auto w = static_cast<std::uint64_t>(width);
    const auto h = static_cast<std::uint64_t>(height);
    switch (format) {
        case kEtc1:
            return (w + 3) / 4 * ((h + 3) / 4) * 8;
        case kPvrtcRgb4:
        case kPvrtcRgba4:
            // The 4-bit formats use half a byte per pixel and count at least 8x8 pixels. A 4x4
            // image is counted as 8x8, which gives 32 bytes.
            return std::max<std::uint64_t>(w, 8) * std::max<std::uint64_t>(h, 8) / 2;
        case kPvrtcRgb2:
        case kPvrtcRgba2:
            // The 2-bit formats use a quarter byte per pixel and count at least 16x8 pixels. Both
            // 16x8 and 8x8 give 32 bytes, and 32x32 gives 256.
            return std::max<std::uint64_t>(w, 16) * std::max<std::uint64_t>(h, 8) / 4;
        default:
            return 0;
    }
}

}  // namespace nimbo::webgl1
