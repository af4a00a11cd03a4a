/*
 * Saves the unpack state, sets it for tight rows in client memory, and restores it at the end;
 * each value is written only where it differs from the tight one, both on the way in and on the
 * way out.
 */
#include "runtime/graphics/gl/TightUnpack.h"

#include <GLES2/gl2.h>

namespace nimbo {

namespace {

// OpenGL ES 3's unpack state, beside ES 2's alignment.
constexpr GLenum kUnpackRowLength = 0x0CF2;
constexpr GLenum kUnpackSkipRows = 0x0CF3;
constexpr GLenum kUnpackSkipPixels = 0x0CF4;
constexpr GLenum kPixelUnpackBuffer = 0x88EC;
constexpr GLenum kPixelUnpackBufferBinding = 0x88EF;

}  // namespace

TightUnpack::TightUnpack() {
    const GLApi& gl = glApi();
    gl.glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_);
    if (alignment_ != 1) gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    es3_ = glIsEs3OrLater(gl);
    // ES 2 has only the alignment; the rest is neither read nor restored.
    if (!es3_) return;
    gl.glGetIntegerv(kUnpackRowLength, &rowLength_);
    gl.glGetIntegerv(kUnpackSkipRows, &skipRows_);
    gl.glGetIntegerv(kUnpackSkipPixels, &skipPixels_);
    gl.glGetIntegerv(kPixelUnpackBufferBinding, &unpackBuffer_);
    if (rowLength_) gl.glPixelStorei(kUnpackRowLength, 0);
    if (skipRows_) gl.glPixelStorei(kUnpackSkipRows, 0);
    if (skipPixels_) gl.glPixelStorei(kUnpackSkipPixels, 0);
    // With no pixel unpack buffer bound, the upload's pointer is read as a client-memory address,
    // not a buffer offset.
    if (unpackBuffer_) gl.glBindBuffer(kPixelUnpackBuffer, 0);
}

TightUnpack::~TightUnpack() {
    const GLApi& gl = glApi();
    if (alignment_ != 1) gl.glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
    if (!es3_) return;
    if (rowLength_) gl.glPixelStorei(kUnpackRowLength, rowLength_);
    if (skipRows_) gl.glPixelStorei(kUnpackSkipRows, skipRows_);
    if (skipPixels_) gl.glPixelStorei(kUnpackSkipPixels, skipPixels_);
    if (unpackBuffer_) gl.glBindBuffer(kPixelUnpackBuffer, static_cast<GLuint>(unpackBuffer_));
}

}  // namespace nimbo
