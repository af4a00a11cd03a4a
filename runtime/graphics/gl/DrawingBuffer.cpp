#include "runtime/graphics/gl/DrawingBuffer.h"

#include <GLES2/gl2.h>

#include <array>
#include <cstring>
#include <iterator>
#include <span>

#include "runtime/core/foundation/Log.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContext.h"

namespace nimbo {

namespace {

const char* const kVertexShader =
    "attribute vec4 a_position; attribute vec2 a_coord; varying vec2 v_coord; void main() { gl_Position = "
    "a_position; v_coord = a_coord; }";
const char* const kFragmentShader =
    "precision mediump float; varying vec2 v_coord; uniform sampler2D texture; void main() { gl_FragColor = "
    "texture2D(texture, v_coord); }";

// x, y, u, v for two triangle strips. The first puts texture row v = 1 at the top left, so a
// texture whose first row is its bottom row shows upright; the second shows a texture whose
// first row is its top row upright.
const GLfloat kQuad[32] = {-1, 1, 0, 1, -1, -1, 0, 0, 1, 1, 1, 1, 1, -1, 1, 0,
                           -1, 1, 0, 0, -1, -1, 0, 1, 1, 1, 1, 0, 1, -1, 1, 1};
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

namespace {

// The state of the GL context that the blit sets, read from the GL before it and put back
// after it (through the wrappers, so the state cache stays equal to the GL): a WebGL context
// that still draws in the on-screen GL context, into a buffer of its own, finds its program,
// bindings, attributes, capabilities and clear colour as it left them.
class BlitState {
public:
    // The attribute locations the blit points (a location below 0, of a program that did not
    // link, is left alone).
    BlitState(GLint position, GLint coord) {
        for (GLint location : {position, coord}) {
            if (location >= 0) attribs_[attribCount_++].index = static_cast<GLuint>(location);
        }
        const GLApi& gl = glApi();
        gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer_);
        gl.glGetIntegerv(GL_VIEWPORT, viewport_);
        gl.glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture_);
        if (activeTexture_ != GL_TEXTURE0) GLCalls::glActiveTexture(GL_TEXTURE0);
        gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
        gl.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer_);
        gl.glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
        for (std::size_t i = 0; i < std::size(kCapabilities); ++i)
            enabled_[i] = gl.glIsEnabled(kCapabilities[i]);
        gl.glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor_);
        gl.glGetBooleanv(GL_COLOR_WRITEMASK, colorMask_);
        for (Attrib& a : attribs()) {
            gl.glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &a.enabled);
            gl.glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
            gl.glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_TYPE, &a.type);
            gl.glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &a.normalized);
            gl.glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.stride);
            gl.glGetVertexAttribiv(a.index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &a.buffer);
            gl.glGetVertexAttribPointerv(a.index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &a.pointer);
        }
    }

    ~BlitState() {
        for (Attrib& a : attribs()) {
            GLCalls::glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(a.buffer));
            GLCalls::glVertexAttribPointer(a.index, a.size, static_cast<GLenum>(a.type),
                                           a.normalized ? GL_TRUE : GL_FALSE, a.stride, a.pointer);
            if (!a.enabled) GLCalls::glDisableVertexAttribArray(a.index);
        }
        GLCalls::glColorMask(colorMask_[0], colorMask_[1], colorMask_[2], colorMask_[3]);
        GLCalls::glClearColor(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
        for (std::size_t i = 0; i < std::size(kCapabilities); ++i) {
            if (enabled_[i]) GLCalls::glEnable(kCapabilities[i]);
        }
        GLCalls::glUseProgram(static_cast<GLuint>(program_));
        GLCalls::glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
        GLCalls::glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
        if (activeTexture_ != GL_TEXTURE0) GLCalls::glActiveTexture(static_cast<GLenum>(activeTexture_));
        GLCalls::glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer_));
    }

    BlitState(const BlitState&) = delete;
    BlitState& operator=(const BlitState&) = delete;

    // The capabilities that would change the blit's pixels: off while it draws.
    static constexpr GLenum kCapabilities[] = {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_SCISSOR_TEST,
                                               GL_STENCIL_TEST};
    void disableCapabilities() const {
        for (std::size_t i = 0; i < std::size(kCapabilities); ++i) {
            if (enabled_[i]) GLCalls::glDisable(kCapabilities[i]);
        }
    }
    void enableAttribs() {
        for (const Attrib& a : attribs()) GLCalls::glEnableVertexAttribArray(a.index);
    }

private:
    struct Attrib {
        GLuint index = 0;
        GLint enabled = 0;
        GLint size = 4;
        GLint type = GL_FLOAT;
        GLint normalized = 0;
        GLint stride = 0;
        GLint buffer = 0;
        void* pointer = nullptr;
    };
    GLint framebuffer_ = 0;
    GLint viewport_[4] = {0, 0, 0, 0};
    GLint activeTexture_ = GL_TEXTURE0;
    GLint texture_ = 0;
    GLint arrayBuffer_ = 0;
    GLint program_ = 0;
    GLboolean enabled_[std::size(kCapabilities)] = {};
    GLfloat clearColor_[4] = {0, 0, 0, 0};
    GLboolean colorMask_[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    std::span<Attrib> attribs() { return {attribs_.data(), attribCount_}; }

    std::array<Attrib, 2> attribs_;
    std::size_t attribCount_ = 0;
};

}  // namespace

void DrawingBuffer::draw() {
    context_->makeCurrent();
    BlitState kept(positionLocation_, coordLocation_);
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, context_->defaultFramebuffer());
    // The picture covers the canvas where the screen shows it, scaled like drawing on the
    // screen directly; nothing but the texture decides its pixels.
    CanvasLayout::DrawableRect shown =
        CanvasLayout::mapToDrawable(0, 0, CanvasLayout::canvasWidth(), CanvasLayout::canvasHeight());
    GLCalls::glViewport(shown.x, shown.y, shown.width, shown.height);
    kept.disableCapabilities();
    GLCalls::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLCalls::glBindTexture(GL_TEXTURE_2D, texture_);
    GLCalls::glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    GLCalls::glUseProgram(program_);
    pointAttributes();
    kept.enableAttribs();
    GLCalls::glClearColor(0, 0, 0, 0);
    // A picture over the whole drawable replaces every pixel (blending is off): a clear
    // first would only cost the GL a pass over them.
    const bool covers = shown.x <= 0 && shown.y <= 0 && shown.x + shown.width >= CanvasLayout::drawableWidth() &&
                        shown.y + shown.height >= CanvasLayout::drawableHeight();
    if (!covers) GLCalls::glClear(GL_COLOR_BUFFER_BIT);
    GLCalls::glDrawArrays(GL_TRIANGLE_STRIP, topRowFirst_ ? 4 : 0, 4);
}

}  // namespace nimbo
