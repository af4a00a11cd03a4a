#pragma once
// The GL's unpack state for an upload of the runtime's own pixels (tight rows in client
// memory), whatever state the game left: made before the upload, it reads the unpack
// alignment and, where the GL has them (OpenGL ES 3), the row length, the rows and pixels
// skipped and the pixel unpack buffer; it sets them for tight rows read from memory; its end
// gives the game's back. WebGL's other unpack settings (flipping, premultiplying) are the
// runtime's own and reach only the uploads that ask for them.
//
//   { TightUnpack tight; glTexImage2D(..., pixels); }
//
// Main thread only, with the GL context current.
#include "runtime/graphics/gl/GLApi.h"

namespace nimbo {

class TightUnpack {
public:
    TightUnpack();
    ~TightUnpack();
    TightUnpack(const TightUnpack&) = delete;
    TightUnpack& operator=(const TightUnpack&) = delete;

private:
    GLint alignment_ = 4;
    bool es3_ = false;
    GLint rowLength_ = 0, skipRows_ = 0, skipPixels_ = 0, unpackBuffer_ = 0;
};

}  // namespace nimbo
