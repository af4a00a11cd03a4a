#pragma once
// WebGL 1's rules for the values a script hands the context, in one place. The GL under the
// context is newer than OpenGL ES 2 and accepts enums, formats and sizes that WebGL 1
// refuses (and some of them make the GL write more than the script's array holds), so every
// entry point checks its enums, sizes and offsets here before any GL call and records the
// error WebGL 1 gives instead of calling the GL.
//
// The enum rules are tables: one list of accepted values per kind of argument.
//
//   if (!webgl1::accepts(webgl1::Enums::DrawMode, mode)) return refuse(GL_INVALID_ENUM);
//   GLenum error = webgl1::checkTexImage(target, level, width, height, border, maxSize);
//
// Pure functions, no GL calls.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/graphics/gl/GLApi.h"

namespace nimbo::webgl1 {

// The kinds of enum argument, each with its list of accepted values.
enum class Enums : std::uint8_t {
    BufferTarget,         // bindBuffer, bufferData, getBufferParameter
    BufferUsage,          // bufferData
    BufferParameter,      // getBufferParameter
    DrawMode,             // drawArrays, drawElements
    IndexType,            // drawElements
    Capability,           // enable, disable, isEnabled
    BlendEquation,        // blendEquation(Separate)
    BlendFactor,          // blendFunc(Separate)
    CompareFunc,          // depthFunc, stencilFunc(Separate)
    StencilOp,            // stencilOp(Separate)
    Face,                 // cullFace, the stencil *Separate calls
    FrontFace,            // frontFace
    HintMode,             // hint
    TextureTarget,        // bindTexture, texParameter, getTexParameter, generateMipmap
    TexImageTarget,       // texImage2D, texSubImage2D, copyTex*, framebufferTexture2D
    TexParameter,         // texParameter, getTexParameter
    PixelStoreParameter,  // pixelStorei
    ShaderType,           // createShader, getShaderPrecisionFormat
    ShaderParameter,      // getShaderParameter
    ProgramParameter,     // getProgramParameter
    PrecisionType,        // getShaderPrecisionFormat
    Attachment,           // framebufferRenderbuffer, framebufferTexture2D
    RenderbufferParameter,  // getRenderbufferParameter
    RenderbufferFormat,   // renderbufferStorage
    CopyTexFormat,        // copyTexImage2D
    TexFormat,            // texImage2D, texSubImage2D
    TexType,              // texImage2D, texSubImage2D (FLOAT only with the float extension)
    AttribType,           // vertexAttribPointer
    VertexAttribParameter,  // getVertexAttribOffset
    Parameter,            // getParameter: every name WebGL 1 knows
};

// Whether `value` is in the list of the kind.
bool accepts(Enums kind, GLenum value);

// Bytes of one component of a vertex attribute type; 0 for other types.
int attribTypeSize(GLenum type);
// Bytes of one index of an index type; 0 for other types.
int indexTypeSize(GLenum type);

// Bytes per pixel of a format and type pair (for uploads and read-backs); 0 when the pair
// is not a valid pixel layout.
int bytesPerPixel(GLenum format, GLenum type);

// The bytes a GL reads or writes for width x height pixels of `bytesPerPixel` with rows
// aligned to `alignment`: every row but the last padded. 0 for an empty rectangle; false
// when the size does not fit in 63 bits.
bool imageByteSize(std::int64_t width, std::int64_t height, int bytesPerPixel, int alignment, std::uint64_t* bytes);

// texImage2D's format and type (WebGL 1: the internal format equals the format; the type
// matches the format; FLOAT only with the float extension): INVALID_ENUM, INVALID_OPERATION
// or GL_NO_ERROR.
GLenum checkFormatAndType(GLenum internalformat, GLenum format, GLenum type, bool floatTextures);
// texImage2D and copyTexImage2D's target, level, size and border against the texture size
// limits (cube-map faces square): INVALID_ENUM, INVALID_VALUE or GL_NO_ERROR.
GLenum checkTexImage(GLenum target, GLint level, GLsizei width, GLsizei height, GLint border, GLint maxTextureSize,
                     GLint maxCubeMapSize);
// texSubImage2D and copyTexSubImage2D's target, level, offsets and size: INVALID_ENUM,
// INVALID_VALUE or GL_NO_ERROR.
GLenum checkTexSubImage(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height);
// blendFunc(Separate): a constant colour factor may not meet a constant alpha factor, and
// SRC_ALPHA_SATURATE is a source factor only.
GLenum checkBlendFactors(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha);
// texParameter's name and value.
GLenum checkTexParameter(GLenum pname, GLint value);
// readPixels' format and type as enums: ALPHA, RGB or RGBA, and UNSIGNED_BYTE or one of the
// 16-bit packed types (WebGL 1 reads no floats), else INVALID_ENUM.
GLenum checkReadEnums(GLenum format, GLenum type);
// readPixels' format and type as a pair: RGBA with UNSIGNED_BYTE, or the implementation's own
// pair (IMPLEMENTATION_COLOR_READ_FORMAT and _TYPE); otherwise INVALID_ENUM as checkReadEnums
// says, else INVALID_OPERATION.
GLenum checkReadFormat(GLenum format, GLenum type, GLenum implementationFormat, GLenum implementationType);
// The values of a uniform vector or matrix call: at least one element of `components`
// values and a whole number of them, else INVALID_VALUE.
GLenum checkVectorCount(GLsizei count, int components);
// A name given to bindAttribLocation, getAttribLocation or getUniformLocation: at most 256
// characters, all of the shading language's character set (no control characters other than
// white space, none of " $ ' @ \ ` and nothing outside ASCII), else INVALID_VALUE.
GLenum checkName(const std::string& name);
// Names that start "webgl_" or "_webgl_", kept for the runtime's own use: no script's
// attribute or uniform answers to them.
inline bool isReservedName(const std::string& name) {
    return name.rfind("webgl_", 0) == 0 || name.rfind("_webgl_", 0) == 0;
}
// The bytes of a compressed image of the format (ETC1 and PVRTC); 0 for other formats.
std::uint64_t compressedImageSize(GLenum format, GLsizei width, GLsizei height);

}  // namespace nimbo::webgl1
