#include "runtime/context/NimboSplash.h"

#include <GLES2/gl2.h>

#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/RuntimeOptions.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/core/tasks/ScreenGLContext.h"
#include "runtime/graphics/gl/DrawingBuffer.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContext.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/image/ImageCodec.h"

namespace nimbo {

namespace {

constexpr const char* kVertexShader =
    "attribute vec4 a_position; attribute vec2 a_coord; varying vec2 v_coord; void main() { gl_Position = "
    "a_position; v_coord = a_coord; }";
constexpr const char* kFragmentShader =
    "precision mediump float; varying vec2 v_coord; uniform sampler2D texture; uniform float u_alpha; void main() "
    "{ gl_FragColor = texture2D(texture, v_coord) * u_alpha; }";

// An attribute array's record in the state cache, for the restore after drawing.
VertexAttribRecord attribRecord(const GLStateCache* cache, GLint index) {
    if (!cache || index < 0 || index >= static_cast<GLint>(cache->vertexAttribs.size())) return {};
    return cache->vertexAttribs[static_cast<std::size_t>(index)];
}

void restoreAttrib(GLint index, const VertexAttribRecord& record) {
    if (index < 0) return;
    GLuint slot = static_cast<GLuint>(index);
    if (record.enabled) {
        GLCalls::glVertexAttribPointer(slot, record.size, record.type, record.normalized, record.stride,
                                       reinterpret_cast<const void*>(record.pointer));
    } else {
        GLCalls::glDisableVertexAttribArray(slot);
    }
}

}  // namespace

NimboSplash::NimboSplash() {
    logoMode = RuntimeOptions::getInt("nimbo.logo", 0);
    if (logoMode & 1) time = 0.0f;
}

NimboSplash::~NimboSplash() { release(); }

void NimboSplash::finish() {
    fade = 1.0f;
    fading = true;
}

void NimboSplash::resume() {
    if (!(logoMode & 2)) {
        paused = false;
        release();
        return;
    }
    if (paused) {
        fade = 1.0f;
        time = 5.0f;
        clearScreen = false;
        paused = false;
        quadX = -1.0f;
        quadY = -1.0f;
    }
}

float NimboSplash::alpha() const {
    if (time <= 1.0f) return time;
    if (time <= 2.0f) return 1.0f;
    return fade;
}

void NimboSplash::release() {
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
    glApi().glGenTextures(1, &texture);
    GLCalls::glBindTexture(GL_TEXTURE_2D, texture);
    int width = 0;
    int height = 0;
    std::uint8_t* pixels = decodeImageData(logoPng(), logoPngSize(), &width, &height, GL_UNSIGNED_BYTE, 4, true, false);
    if (pixels) {
        imageWidth = width;
        imageHeight = height;
        glApi().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        freeImageData(pixels);
    }
    glApi().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glApi().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glApi().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glApi().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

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
    if (w <= 0 || h <= 0) w = h = 1;
    quadWidth = w < h ? 0.6f : 0.6f * h / w;
    float aspect = imageWidth > 0 ? static_cast<float>(imageHeight) / static_cast<float>(imageWidth) : 1.0f;
    quadHeight = quadWidth * aspect * (w / h);
    quadX = -quadWidth / 2;
    quadY = -quadHeight / 2;
    return true;
}

void NimboSplash::draw(ScreenGLContext* screen, double dt) {
    GLContext* context = screen ? screen->context() : nullptr;
    if (logoMode == 0) {
        if (context) release();
        return;
    }
    if (resourcesFailed) return;
    if (time < 0 || (fading && fade <= 0)) {
        if (!(logoMode & 2) && context) release();
        return;
    }
    if (time >= 2.0f) fade -= static_cast<float>(dt);
    time += static_cast<float>(dt);
    if (!context) return;

    context->makeCurrent();
    GLStateCache* cache = GLStateCache::current;
    GLuint savedArrayBuffer = cache ? cache->arrayBuffer : 0;
    GLuint savedFramebuffer = cache ? cache->framebuffer : 0;
    GLuint savedTexture = cache ? cache->texture : 0;
    GLuint savedProgram = cache ? cache->program : 0;
    GLint savedViewport[4] = {0, 0, -1, -1};
    GLfloat savedClearColor[4] = {0, 0, 0, 0};
    if (cache) {
        for (int i = 0; i < 4; ++i) {
            savedViewport[i] = cache->viewport[i];
            savedClearColor[i] = cache->clearColor[i];
        }
    }

    if (!program) {
        // A failed creation leaves nothing behind, not even its texture binding; the logo
        // is never drawn without its program, and not tried again.
        if (!createResources()) {
            release();
            GLCalls::glBindTexture(GL_TEXTURE_2D, savedTexture);
            resourcesFailed = true;
            return;
        }
        if (!clearScreen) {
            quadX = -1.0f;
            quadY = -1.0f;
        }
    }
    VertexAttribRecord savedPosition = attribRecord(cache, aPosition);
    VertexAttribRecord savedCoord = attribRecord(cache, aCoord);
    bool blendWasOn = cache && cache->isEnabled(GL_BLEND);

    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, context->defaultFramebuffer());
    GLCalls::glViewport(0, 0, CanvasLayout::drawableWidth(), CanvasLayout::drawableHeight());
    if (clearScreen) {
        GLCalls::glClearColor(0, 0, 0, 0);
        GLCalls::glClear(GL_COLOR_BUFFER_BIT);
    }

    GLCalls::glEnable(GL_BLEND);
    const GLfloat quad[16] = {
        quadX,             quadY,              0, 1,  //
        quadX,             quadY + quadHeight, 0, 0,  //
        quadX + quadWidth, quadY,              1, 1,  //
        quadX + quadWidth, quadY + quadHeight, 1, 0,
    };
    GLCalls::glBindBuffer(GL_ARRAY_BUFFER, buffer);
    GLCalls::glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    GLCalls::glBindTexture(GL_TEXTURE_2D, texture);
    GLCalls::glUseProgram(program);
    if (aPosition >= 0) {
        GLCalls::glEnableVertexAttribArray(static_cast<GLuint>(aPosition));
        GLCalls::glVertexAttribPointer(static_cast<GLuint>(aPosition), 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    }
    if (aCoord >= 0) {
        GLCalls::glEnableVertexAttribArray(static_cast<GLuint>(aCoord));
        GLCalls::glVertexAttribPointer(static_cast<GLuint>(aCoord), 2, GL_FLOAT, GL_FALSE, 16,
                                       reinterpret_cast<const void*>(8));
    }
    glApi().glUniform1f(uAlpha, alpha());
    GLCalls::glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    GLCalls::glUseProgram(savedProgram);
    GLCalls::glBindBuffer(GL_ARRAY_BUFFER, savedArrayBuffer);
    restoreAttrib(aPosition, savedPosition);
    restoreAttrib(aCoord, savedCoord);
    GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, savedFramebuffer);
    if (savedViewport[2] > 0 && savedViewport[3] > 0)
        GLCalls::glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    GLCalls::glBindTexture(GL_TEXTURE_2D, savedTexture);
    if (clearScreen)
        GLCalls::glClearColor(savedClearColor[0], savedClearColor[1], savedClearColor[2], savedClearColor[3]);
    if (!blendWasOn) GLCalls::glDisable(GL_BLEND);
}

}  // namespace nimbo
