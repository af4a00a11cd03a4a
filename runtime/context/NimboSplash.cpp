/*
 * Draws the start-up logo as one textured quad whose alpha follows a clock kept in seconds. draw
 * advances `time` and `fade` on every frame, creates the texture, shaders, program and vertex
 * buffer on the first frame that has a GL context, and then draws under a QuadDrawState that puts
 * the game's GL state back afterwards. finish starts the fade-out, and resume either drops the GL
 * objects or restarts a fade-out in the lower left corner. alpha turns `time` and `fade` into the
 * opacity passed to the shader.
 */
#include "runtime/context/NimboSplash.h"

#include <GLES2/gl2.h>

#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/RuntimeOptions.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/core/tasks/ScreenGLContext.h"
#include "runtime/graphics/gl/DrawingBuffer.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContext.h"
#include "runtime/graphics/gl/QuadDrawState.h"
#include "runtime/graphics/gl/TightUnpack.h"
#include "runtime/graphics/image/ImageCodec.h"

namespace nimbo {

namespace {

// The vertex shader passes the clip-space position through unchanged. The fragment shader scales
// all four channels by u_alpha, which fits the premultiplied blending that draw prepares.
constexpr const char* kVertexShader =
    "attribute vec4 a_position; attribute vec2 a_coord; varying vec2 v_coord; void main() { gl_Position = "
    "a_position; v_coord = a_coord; }";
constexpr const char* kFragmentShader =
    "precision mediump float; varying vec2 v_coord; uniform sampler2D texture; uniform float u_alpha; void main() "
    "{ gl_FragColor = texture2D(texture, v_coord) * u_alpha; }";

}  // namespace

NimboSplash::NimboSplash() {
    logoMode = RuntimeOptions::getInt("nimbo.logo", 0);
    // Without bit 0, `time` stays at -1, so draw treats the logo as already over from the first
    // frame.
    if (logoMode & 1) time = 0.0f;
}

NimboSplash::~NimboSplash() { release(); }

void NimboSplash::finish() {
    // draw lowers `fade` only once `time` has reached 2, so a finish before 2 s still holds full
    // opacity until then. A finish at 3 s lifts `fade` from its negative value back to 1, and it
    // reaches 0 about one second later.
    fade = 1.0f;
    fading = true;
}

void NimboSplash::resume() {
    // Without bit 1, a resume drops the GL objects; `time` is left as it is, so the logo does not
    // come back.
    if (!(logoMode & 2)) {
        paused = false;
        release();
        return;
    }
    if (paused) {
        // A `time` of 5 is past the hold, so alpha follows `fade` down from 1 at once. clearScreen
        // false keeps the game's picture under the logo, and -1,-1 puts the quad's lower left
        // corner on the view's lower left corner.
        fade = 1.0f;
        time = 5.0f;
        clearScreen = false;
        paused = false;
        quadX = -1.0f;
        quadY = -1.0f;
    }
}

float NimboSplash::alpha() const {
    // For example, time 0.5 gives 0.5, 1.5 gives 1 and 3 gives `fade`. Before finish, `fade` has
    // gone below 0 here, which keeps the logo invisible while it waits.
    if (time <= 1.0f) return time;
    if (time <= 2.0f) return 1.0f;
    return fade;
}

void NimboSplash::release() {
    // Each handle is zeroed after it is deleted, so a second call deletes nothing and hasResources
    // turns false.
    if (texture) {
        glApi().glDeleteTextures(1, &texture);
        texture = 0;
    }
    if (program) {
        GLCalls::glDeleteProgram(program);
        program = 0;
    }
    if (vertexShader) {
        GLCalls::glDeleteShader(vertexShader);
        vertexShader = 0;
    }
    if (fragmentShader) {
        GLCalls::glDeleteShader(fragmentShader);
        fragmentShader = 0;
    }
    if (buffer) {
        GLCalls::glDeleteBuffers(buffer);
        buffer = 0;
    }
}

bool NimboSplash::createResources() {
    // The texture is made on the game's active unit, whose binding is given back (the GL's
    // alone: the state cache never hears of the logo's).
    GLint bound = 0;
    glApi().glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glApi().glGenTextures(1, &texture);
    glApi().glBindTexture(GL_TEXTURE_2D, texture);
    int width = 0;
    int height = 0;
    std::uint8_t* pixels = decodeImageData(logoPng(), logoPngSize(), &width, &height, GL_UNSIGNED_BYTE, 4, true, false);
    // When decoding fails, the texture keeps no image and imageWidth stays 0, so the aspect below
    // falls back to 1.
    if (pixels) {
        imageWidth = width;
        imageHeight = height;
        // Tight rows, whatever unpack state the game set before its first frame (an alignment
        // of 8 sheared a logo of an odd width); the game's is given back.
        TightUnpack tight;
        glApi().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        freeImageData(pixels);
    }
    glApi().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glApi().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glApi().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glApi().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glApi().glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));

    vertexShader = DrawingBuffer::createShader(GL_VERTEX_SHADER, kVertexShader);
    if (!vertexShader) {
        Log::print(Log::Error, "NimboSplash create GL_VERTEX_SHADER failed");
        return false;
    }
    fragmentShader = DrawingBuffer::createShader(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!fragmentShader) {
        Log::print(Log::Error, "NimboSplash create GL_FRAGMENT_SHADER failed");
        return false;
    }
    program = GLCalls::glCreateProgram();
    if (!program) {
        Log::print(Log::Error, "NimboSplash create program failed");
        return false;
    }
    GLCalls::glAttachShader(program, vertexShader);
    GLCalls::glAttachShader(program, fragmentShader);
    GLCalls::glLinkProgram(program);
    GLint linked = 0;
    GLCalls::glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        Log::print(Log::Error, "NimboSplash linkProgram failed");
        return false;
    }

    glApi().glGenBuffers(1, &buffer);
    aPosition = glApi().glGetAttribLocation(program, "a_position");
    aCoord = glApi().glGetAttribLocation(program, "a_coord");
    uAlpha = GLCalls::glGetUniformLocation(program, "u_alpha");

    // The logo is 30% of the screen's shorter side wide, centred, with the picture's aspect.
    float w = static_cast<float>(CanvasLayout::drawableWidth());
    float h = static_cast<float>(CanvasLayout::drawableHeight());
    // A drawable size of zero would divide by zero below; 1 by 1 stands in for it.
    if (w <= 0 || h <= 0) w = h = 1;
    // Clip space spans 2 units, so 0.6 is 30% of the width in portrait. In landscape, 0.6*h/w
    // gives 30% of the height in pixels.
    quadWidth = w < h ? 0.6f : 0.6f * h / w;
    float aspect = imageWidth > 0 ? static_cast<float>(imageHeight) / static_cast<float>(imageWidth) : 1.0f;
    // The factor w/h turns the picture's aspect into clip-space units. For example, on a 1080x1920
    // drawable a 200x100 logo gets quadWidth 0.6 (324 px) and quadHeight 0.6*0.5*0.5625 = 0.16875
    // (162 px).
    quadHeight = quadWidth * aspect * (w / h);
    quadX = -quadWidth / 2;
    quadY = -quadHeight / 2;
    return true;
}

void NimboSplash::draw(ScreenGLContext* screen, double dt) {
    GLContext* context = screen ? screen->context() : nullptr;
    // With the logo switched off, only leftover GL objects are dropped, and only when a context
    // exists to delete them in.
    if (logoMode == 0) {
        if (context) release();
        return;
    }
    if (resourcesFailed) return;
    // The logo is over when it never started (time -1) or has faded out. Bit 1 keeps its GL
    // objects for the next resume.
    if (time < 0 || (fading && fade <= 0)) {
        if (!(logoMode & 2) && context) release();
        return;
    }
    // The clock advances before the context check, so the logo's timing runs on even in frames
    // without a GL context.
    if (time >= 2.0f) fade -= static_cast<float>(dt);
    time += static_cast<float>(dt);
    if (!context) return;

    context->makeCurrent();
    if (!program) {
        // A failed creation leaves nothing behind; the logo is never drawn without its
        // program, and not tried again.
        if (!createResources()) {
            release();
            resourcesFailed = true;
            return;
        }
        // createResources centres the quad again; after a resume that did not clear the screen,
        // the quad goes back to the lower left corner.
        if (!clearScreen) {
            quadX = -1.0f;
            quadY = -1.0f;
        }
    }
    // Whatever the game left (culling, a scissor box, tests, masks, another texture unit, a
    // blend of its own), the logo draws under a state of its own, and the game's is put back.
    QuadDrawState kept(aPosition, aCoord);
    kept.prepare(QuadDrawState::Blending::Premultiplied);
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, context->defaultFramebuffer());
    GLCalls::glViewport(0, 0, CanvasLayout::drawableWidth(), CanvasLayout::drawableHeight());
    if (clearScreen) {
        GLCalls::glClearColor(0, 0, 0, 0);
        GLCalls::glClear(GL_COLOR_BUFFER_BIT);
    }
    // Each vertex holds x, y, u, v, which gives the 16-byte stride and the coordinate offset of 8
    // used below. v is 0 at the top edge, so the picture's first row is drawn at the top.
    const GLfloat quad[16] = {
        quadX,             quadY,              0, 1,  //
        quadX,             quadY + quadHeight, 0, 0,  //
        quadX + quadWidth, quadY,              1, 1,  //
        quadX + quadWidth, quadY + quadHeight, 1, 0,
    };
    GLCalls::glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // The quad is uploaded on every frame because its position can change after a resume.
    GLCalls::glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    GLCalls::glBindTexture(GL_TEXTURE_2D, texture);
    GLCalls::glUseProgram(program);
    if (aPosition >= 0) {
        GLCalls::glVertexAttribPointer(static_cast<GLuint>(aPosition), 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    }
    if (aCoord >= 0) {
        GLCalls::glVertexAttribPointer(static_cast<GLuint>(aCoord), 2, GL_FLOAT, GL_FALSE, 16,
                                       reinterpret_cast<const void*>(8));
    }
    kept.enableAttributes();
    glApi().glUniform1f(uAlpha, alpha());
    GLCalls::glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace nimbo
