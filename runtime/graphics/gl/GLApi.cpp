#include "runtime/graphics/gl/GLApi.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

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

const GLApi* setGLApi(const GLApi* api) {
    const GLApi* previous = detail::g_glApi;
    detail::g_glApi = api ? api : &realGLApi();
    return previous;
}

}  // namespace nimbo
