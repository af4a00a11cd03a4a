#pragma once
// CanvasTextureHolder: a reference-counted GL texture of the canvas: one a canvas draws into
// for the native renderer, a canvas's picture, an image's picture as the canvas draws it.
// Draws recorded with a picture hold it, so that they show it as it was when they were
// recorded, whatever becomes of its canvas or image meanwhile. The texture is deleted with
// the last holder (on the GL context current then, of the sharegroup that made it).
#include "runtime/core/script/ScriptObject.h"
#include "runtime/graphics/gl/GLApi.h"

namespace nimbo {

class CanvasTextureHolder : public ScriptObject {
public:
    explicit CanvasTextureHolder(GLuint texture) : texture_(texture) {}
    ~CanvasTextureHolder() override;
    GLuint texture() const { return texture_; }

private:
    GLuint texture_;
};

}  // namespace nimbo
