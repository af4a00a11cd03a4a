/*
 * Builds the real dispatch table once, on first use. Every ES 2 entry is the address of the linked
 * GL library's own function, and the two extension entries are looked up through EGL, falling back
 * to no-ops when the lookup finds nothing. The active table points at it from static
 * initialization on.
 */
#include "runtime/graphics/gl/GLApi.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>

namespace nimbo {

namespace {

// Stand-ins for extension functions the GL does not offer.
void noDiscardFramebuffer(GLenum, GLsizei, const GLenum*) {}
void noBlitFramebuffer(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum) {}

GLApi makeRealApi() {
    GLApi api;
#define NIMBO_GL_REAL(R, name, params, args) api.name = &::name;
    NIMBO_GL_FUNCTIONS(NIMBO_GL_REAL)
#undef NIMBO_GL_REAL
    api.glDiscardFramebufferEXT =
        reinterpret_cast<decltype(api.glDiscardFramebufferEXT)>(eglGetProcAddress("glDiscardFramebufferEXT"));
    if (!api.glDiscardFramebufferEXT) api.glDiscardFramebufferEXT = &noDiscardFramebuffer;
    api.glBlitFramebuffer =
        reinterpret_cast<decltype(api.glBlitFramebuffer)>(eglGetProcAddress("glBlitFramebuffer"));
    if (!api.glBlitFramebuffer) api.glBlitFramebuffer = &noBlitFramebuffer;
    return api;
}

}  // namespace

const GLApi& realGLApi() {
    static const GLApi api = makeRealApi();
    return api;
}

namespace detail {
const GLApi* g_glApi = &realGLApi();
}

bool glIsEs3OrLater(const GLApi& gl) {
    const GLubyte* version = gl.glGetString(GL_VERSION);
    const char* es = version ? std::strstr(reinterpret_cast<const char*>(version), "OpenGL ES ") : nullptr;
    // es[10] is the first character after the ten-character prefix: "OpenGL ES 3.2" gives '3' and
    // true, "OpenGL ES 2.0" gives false, and a missing string or prefix gives false.
    return es && es[10] >= '3' && es[10] <= '9';
}

const GLApi* setGLApi(const GLApi* api) {
    const GLApi* previous = detail::g_glApi;
    detail::g_glApi = api ? api : &realGLApi();
    return previous;
}

}  // namespace nimbo
