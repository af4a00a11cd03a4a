#include "runtime/graphics/gl/DrawingBuffer.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "runtime/core/foundation/Log.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContext.h"
#include "runtime/graphics/gl/QuadDrawState.h"

namespace nimbo {

namespace {

const char* const kVertexShader =
    "attribute vec4 a_position; attribute vec2 a_coord; varying vec2 v_coord; void main() { gl_Position = "
    "a_position; v_coord = a_coord; }";
const char* const kFragmentShader =
    "precision mediump float; varying vec2 v_coord; uniform sampler2D texture; void main() { gl_FragColor = "
    "texture2D(texture, v_coord); }";

// x, y, u, v for four triangle strips. The first puts texture row v = 1 at the top left, so a
// texture whose first row is its bottom row shows upright; the second shows a texture whose
// first row is its top row upright; the last two are the first two mirrored left to right.
const GLfloat kQuad[64] = {-1, 1, 0, 1, -1, -1, 0, 0, 1, 1, 1, 1, 1, -1, 1, 0,
                           -1, 1, 0, 0, -1, -1, 0, 1, 1, 1, 1, 0, 1, -1, 1, 1,
                           -1, 1, 1, 1, -1, -1, 1, 0, 1, 1, 0, 1, 1, -1, 0, 0,
                           -1, 1, 1, 0, -1, -1, 1, 1, 1, 1, 0, 0, 1, -1, 0, 1};
constexpr GLsizei kStride = 4 * sizeof(GLfloat);

}  // namespace

DrawingBuffer::DrawingBuffer(GLContext* context) : context_(context) { init(); }

DrawingBuffer::~DrawingBuffer() {
    if (!program_ && !vertexShader_ && !fragmentShader_ && !quadBuffer_) return;
    context_->makeCurrent();
    if (quadBuffer_) GLCalls::glDeleteBuffers(quadBuffer_);
    if (program_) GLCalls::glDeleteProgram(program_);
    if (vertexShader_) GLCalls::glDeleteShader(vertexShader_);
    if (fragmentShader_) GLCalls::glDeleteShader(fragmentShader_);
}

GLuint DrawingBuffer::createShader(GLenum type, const char* source) {
    GLuint shader = GLCalls::glCreateShader(type);
    if (shader == 0) return 0;
    GLint length = static_cast<GLint>(std::strlen(source));
    glApi().glShaderSource(shader, 1, &source, &length);
    GLCalls::glCompileShader(shader);
    GLint status = 0;
    GLCalls::glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 1) return shader;
    char log[200] = {};
    GLsizei written = 0;
    glApi().glGetShaderInfoLog(shader, sizeof log, &written, log);
    Log::print(Log::Warning, "DrawingBuffer::createShader fail: %s", log);
    GLCalls::glDeleteShader(shader);
    return 0;
}

void DrawingBuffer::pointAttributes() {
    if (positionLocation_ >= 0) {
        GLCalls::glVertexAttribPointer(static_cast<GLuint>(positionLocation_), 2, GL_FLOAT, GL_FALSE, kStride,
                                       reinterpret_cast<const void*>(0));
    }
    if (coordLocation_ >= 0) {
        GLCalls::glVertexAttribPointer(static_cast<GLuint>(coordLocation_), 2, GL_FLOAT, GL_FALSE, kStride,
                                       reinterpret_cast<const void*>(2 * sizeof(GLfloat)));
    }
}

bool DrawingBuffer::init() {
    context_->makeCurrent();
    vertexShader_ = createShader(GL_VERTEX_SHADER, kVertexShader);
    if (!vertexShader_) {
        Log::print(Log::Error, "DrawingBuffer create GL_VERTEX_SHADER failed");
        return false;
    }
    fragmentShader_ = createShader(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!fragmentShader_) {
        Log::print(Log::Error, "DrawingBuffer create GL_FRAGMENT_SHADER failed");
        return false;
    }
    program_ = GLCalls::glCreateProgram();
    if (!program_) {
        Log::print(Log::Error, "DrawingBuffer create program failed");
        return false;
    }
    GLCalls::glAttachShader(program_, vertexShader_);
    GLCalls::glAttachShader(program_, fragmentShader_);
    GLCalls::glLinkProgram(program_);
    GLint linked = 0;
    GLCalls::glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (linked != 1) {
        Log::print(Log::Error, "DrawingBuffer linkProgram failed");
        return false;
    }
    quadBuffer_ = GLCalls::glGenBuffers();
    positionLocation_ = glApi().glGetAttribLocation(program_, "a_position");
    coordLocation_ = glApi().glGetAttribLocation(program_, "a_coord");
    // The upload binds the quad for a moment: the context's array buffer stays its own.
    GLint bound = 0;
    glApi().glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    GLCalls::glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    GLCalls::glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
    GLCalls::glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(bound));
    return true;
}

void DrawingBuffer::setTexture(GLuint texture, bool topRowFirst) {
    texture_ = texture;
    topRowFirst_ = topRowFirst;
}

void DrawingBuffer::draw() {
    // The picture covers the canvas where the screen shows it, scaled like drawing on the
    // screen directly. Over the whole drawable it replaces every pixel (blending is off): a
    // clear first would only cost the GL a pass over them.
    const CanvasLayout::DrawableRect shown =
        CanvasLayout::mapToDrawable(0, 0, CanvasLayout::canvasWidth(), CanvasLayout::canvasHeight());
    const bool covers = shown.x <= 0 && shown.y <= 0 && shown.x + shown.width >= CanvasLayout::drawableWidth() &&
                        shown.y + shown.height >= CanvasLayout::drawableHeight();
    drawAt(shown.x, shown.y, shown.width, shown.height, !covers);
}

void DrawingBuffer::drawAt(GLint x, GLint y, GLsizei width, GLsizei height, bool clearAround) {
    context_->makeCurrent();
    // A WebGL context that still draws in this GL context (into a buffer of its own) finds
    // its state as it left it.
    QuadDrawState kept(positionLocation_, coordLocation_);
    kept.prepare(QuadDrawState::Blending::Off);
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, context_->defaultFramebuffer());
    GLCalls::glViewport(x, y, width, height);
    GLCalls::glBindTexture(GL_TEXTURE_2D, texture_);
    GLCalls::glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    GLCalls::glUseProgram(program_);
    pointAttributes();
    kept.enableAttributes();
    if (clearAround) {
        GLCalls::glClearColor(0, 0, 0, 0);
        GLCalls::glClear(GL_COLOR_BUFFER_BIT);
    }
    // A canvas its style mirrors shows its picture turned within its box, as the web shows it.
    const bool upsideDown = topRowFirst_ != CanvasLayout::mirroredY();
    GLCalls::glDrawArrays(GL_TRIANGLE_STRIP, (upsideDown ? 4 : 0) + (CanvasLayout::mirroredX() ? 8 : 0), 4);
}

}  // namespace nimbo
