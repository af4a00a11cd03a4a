#pragma once
// The GL state of a textured quad the runtime draws itself over or instead of the game's
// picture (the drawing buffer's picture on the screen, the start-up logo), whatever state the
// game left in the GL context: made before the quad, it reads from the GL what the quad
// changes; prepare() sets what would change the quad's pixels; its end puts everything back
// through the recording wrappers, so the game's state and the state cache are as before.
//
//   QuadDrawState kept(positionLocation, coordLocation);
//   kept.prepare(QuadDrawState::Blending::Premultiplied);
//   ... bind the framebuffer, viewport, texture (unit 0), program and quad; point the
//   attributes; kept.enableAttributes(); draw ...
//
// Main thread only, with the GL context current.
#include <array>
#include <cstddef>
#include <iterator>
#include <span>

#include "runtime/graphics/gl/GLApi.h"

namespace nimbo {

class QuadDrawState {
public:
    enum class Blending {
        Off,            // the quad's pixels replace the framebuffer's
        Premultiplied,  // source over, for a picture whose colour is premultiplied by its alpha
    };

    // The attribute locations the quad points (a location below 0, of a program that did not
    // link, is left alone). Texture unit 0 is active from here on.
    QuadDrawState(GLint position, GLint coord);
    ~QuadDrawState();
    QuadDrawState(const QuadDrawState&) = delete;
    QuadDrawState& operator=(const QuadDrawState&) = delete;

    // No culling, depth, stencil, scissor or coverage test; every colour channel written;
    // blending as asked.
    void prepare(Blending blending);
    // Enables the arrays of the quad's attributes.
    void enableAttributes();

private:
    struct Attrib {
        GLuint index = 0;
        GLint enabled = 0;
        GLint size = 4;
        GLint type = 0x1406;  // GL_FLOAT
        GLint normalized = 0;
        GLint stride = 0;
        GLint buffer = 0;
        void* pointer = nullptr;
    };
    // The capabilities that would change the quad's pixels, in the order of enabled_.
    static const GLenum kCapabilities[7];

    std::span<Attrib> attribs() { return {attribs_.data(), attribCount_}; }

    GLint framebuffer_ = 0;
    GLint viewport_[4] = {0, 0, 0, 0};
    GLint activeTexture_ = 0x84C0;  // GL_TEXTURE0
    GLint texture_ = 0;             // unit 0's 2D texture
    GLint arrayBuffer_ = 0;
    GLint program_ = 0;
    GLboolean enabled_[std::size(kCapabilities)] = {};
    GLint blendEquation_[2] = {0, 0};  // RGB, alpha
    GLint blendFunc_[4] = {0, 0, 0, 0};  // source RGB, destination RGB, source alpha, destination alpha
    bool prepared_ = false;
    bool blendOn_ = false;
    GLfloat clearColor_[4] = {0, 0, 0, 0};
    GLboolean colorMask_[4] = {1, 1, 1, 1};
    std::array<Attrib, 2> attribs_;
    std::size_t attribCount_ = 0;
    // The state cache's record of the last texture bound (the game's, on its active unit).
    GLenum cachedTextureTarget_ = 0;
    GLuint cachedTexture_ = 0;
    GLint cachedTextureUnit_ = -1;
};

}  // namespace nimbo
