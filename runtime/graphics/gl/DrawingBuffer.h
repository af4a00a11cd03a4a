#pragma once
// Shows a texture on a GL context's default framebuffer: one full-viewport quad drawn with
// a fixed program at the canvas's place on the drawable, leaving the context's state as it
// found it. The main context gets one when another context's picture is to appear on the
// screen (its colour texture), and blits it at the end of every frame that drew; a WebGL
// context that draws into a buffer of its own on the main context shows that buffer with one.
// Main thread only.
#include "runtime/graphics/gl/GLApi.h"

namespace nimbo {

class GLContext;

class DrawingBuffer {
public:
    // Builds the program and the quad in the context (init); a failure is logged and leaves
    // the buffer incomplete, drawing nothing visible.
    explicit DrawingBuffer(GLContext* context);
    // Deletes the program, shaders and quad; the texture belongs to its owner.
    ~DrawingBuffer();
    DrawingBuffer(const DrawingBuffer&) = delete;
    DrawingBuffer& operator=(const DrawingBuffer&) = delete;

    // Builds the program and uploads the quad; the context's GL state stays as it was.
    bool init();
    // Compiles one shader; 0 on failure (logged with the compiler's log).
    static GLuint createShader(GLenum type, const char* source);
    // The texture the blit shows, its first row its bottom row unless `topRowFirst`.
    void setTexture(GLuint texture, bool topRowFirst = false);
    // The blit into the default framebuffer: the whole framebuffer cleared to transparent
    // black (unless the canvas's place covers it), the texture drawn over the canvas's place,
    // with no blending, culling, depth, stencil or scissor test. Every state it sets is put
    // back as the GL had it, so a WebGL context that still draws in this GL context (into a
    // buffer of its own) finds its state as it left it.
    void draw();
    // The texture over the rectangle of drawable pixels (scaled, linearly filtered), in the
    // same state of its own, mirrored as the canvas layout's style transform mirrors the
    // canvas; with `clearAround` the rest of the framebuffer is cleared to transparent black
    // first.
    void drawAt(GLint x, GLint y, GLsizei width, GLsizei height, bool clearAround);

    GLContext* context() const { return context_; }
    GLuint texture() const { return texture_; }
    GLuint program() const { return program_; }
    GLuint quadBuffer() const { return quadBuffer_; }
    GLint positionLocation() const { return positionLocation_; }
    GLint coordLocation() const { return coordLocation_; }

private:
    void pointAttributes();

    GLContext* context_;
    GLuint texture_ = 0;
    bool topRowFirst_ = false;
    GLuint program_ = 0;
    GLuint vertexShader_ = 0;
    GLuint fragmentShader_ = 0;
    GLuint quadBuffer_ = 0;
    GLint positionLocation_ = 0;
    GLint coordLocation_ = 0;
};

}  // namespace nimbo
