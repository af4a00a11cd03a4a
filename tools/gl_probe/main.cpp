// Prints the GL version, renderer and extensions of a context made the way the app
// makes them, under the backend chosen at start (--gl-backend=auto|headless|window).
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>

#include "platform/gl/DisplayBackend.h"
#include "platform/gl/EAGLContext.h"

int main(int argc, char** argv) {
    // --help is looked for before the backend starts, so it prints the usage without touching GL.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("usage: gl_probe [--gl-backend=auto|headless|window]\n");
            return 0;
        }
    }
    gl::BackendOptions options = gl::parseBackendArguments(argc, argv);
    // These are set after parsing, so they override whatever the parsed options held for the
    // window.
    options.window.title = "gl_probe";
    options.window.hidden = true;
    // Every return after this line first calls stop() to end the backend started here.
    gl::DisplayBackend& backend = gl::DisplayBackend::start(options);

    auto context = gl::EAGLContext::create(gl::kEAGLRenderingAPIOpenGLES2);
    if (!context || !gl::EAGLContext::setCurrentContext(context)) {
        std::fprintf(stderr, "gl_probe: no OpenGL ES 2 context\n");
        gl::DisplayBackend::stop();
        return 1;
    }
    // glGetString can return null, and this maps it to an empty string, so printf's %s always
    // receives a string.
    auto text = [](GLenum name) {
        const char* value = reinterpret_cast<const char*>(glGetString(name));
        return value ? value : "";
    };
    std::printf("backend: %s\n", backend.name());
    // The driver line is printed only when the backend has a window.
    if (backend.window()) std::printf("video driver: %s\n", backend.window()->videoDriver().c_str());
    std::printf("EGL display: %s\n", gl::EAGLContext::displayPlatform().c_str());
    std::printf("GL_VERSION: %s\n", text(GL_VERSION));
    std::printf("GL_RENDERER: %s\n", text(GL_RENDERER));
    std::printf("GL_VENDOR: %s\n", text(GL_VENDOR));
    std::printf("GL_SHADING_LANGUAGE_VERSION: %s\n", text(GL_SHADING_LANGUAGE_VERSION));
    std::printf("GL_EXT_discard_framebuffer: %s\n", context->hasExtension("GL_EXT_discard_framebuffer") ? "yes" : "no");
    std::printf("GL_OES_packed_depth_stencil: %s\n",
                context->hasExtension("GL_OES_packed_depth_stencil") ? "yes" : "no");
    std::printf("GL_EXTENSIONS: %s\n", text(GL_EXTENSIONS));
    // Teardown releases the current context, then destroys it, and only then stops the backend it
    // was made under.
    gl::EAGLContext::setCurrentContext(nullptr);
    context.reset();
    gl::DisplayBackend::stop();
    return 0;
}
