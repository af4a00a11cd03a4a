#pragma once
// NimboSplash: the start-up logo, drawn over the first frames when the option "nimbo.logo"
// asks for it. Bit 0 shows the logo at start: it fades in over the first second, stays
// for the second, and then waits invisible for the game's first frame, after which it
// fades out over one second. Bit 1 keeps the GL objects after the logo and, after each
// pause and resume, fades the logo out once more in the lower left corner without
// clearing the game's picture.
//
// The runtime draws it once per tick after the frame's end, inside its GL context. Main
// thread only.
#include <cstddef>

#include "runtime/graphics/gl/GLApi.h"

namespace nimbo {

class ScreenGLContext;

class NimboSplash {
public:
    // Reads "nimbo.logo".
    NimboSplash();
    // Releases the GL objects (the runtime's GL context is current at stop).
    ~NimboSplash();
    NimboSplash(const NimboSplash&) = delete;
    NimboSplash& operator=(const NimboSplash&) = delete;

    // One frame of the logo with the frame time in seconds; nothing without a GL context.
    void draw(ScreenGLContext* context, double dt);
    // The game drew its first frame: the logo fades out (from 2 s on at the earliest).
    void finish();
    void pause() { paused = true; }
    void resume();
    // Deletes the texture, program, shaders and buffer that exist.
    void release();

    // The embedded logo picture (PNG).
    static const unsigned char* logoPng();
    static std::size_t logoPngSize();

    // The alpha the logo is drawn with at the current time.
    float alpha() const;
    // Whether the GL objects exist.
    bool hasResources() const { return program != 0; }

    int logoMode = 0;
    bool fading = false;
    bool clearScreen = true;
    bool paused = false;
    float fade = 0.0f;
    float time = -1.0f;
    GLuint texture = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    GLuint program = 0;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;
    GLuint buffer = 0;
    GLint aPosition = -1;
    GLint aCoord = -1;
    GLint uAlpha = -1;
    float quadWidth = 0;
    float quadHeight = 0;
    float quadX = 0;
    float quadY = 0;
    // Making the GL objects failed once: the logo is left out for the rest of the run rather
    // than tried (and logged) again at every frame.
    bool resourcesFailed = false;

private:
    // Makes the texture, shaders, program and buffer and sizes the quad. False, with
    // whatever was made deleted again, when a step fails (logged).
    bool createResources();
};

}  // namespace nimbo
