#pragma once
// Shows a texture on a GL context's default framebuffer: one full-viewport quad drawn with
// a fixed program at the canvas's place on the drawable. The main context gets one when
// another context's picture is to appear on the screen (its colour texture), and blits it
// at the end of every frame that drew. Main thread only.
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

    bool init();
    // Compiles one shader; 0 on failure (logged with the compiler's log).
    static GLuint createShader(GLenum type, const char* source);
    // Selects texture unit 0 and binds the texture there.
    void setTexture(GLuint texture);
    // The blit into the default framebuffer.
    void draw();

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
    GLuint program_ = 0;
    GLuint vertexShader_ = 0;
    GLuint fragmentShader_ = 0;
    GLuint quadBuffer_ = 0;
    GLint positionLocation_ = 0;
    GLint coordLocation_ = 0;
};

}  // namespace nimbo
