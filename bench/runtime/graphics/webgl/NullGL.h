#pragma once
// A GL dispatch table whose functions do nothing, for measuring the runtime's own cost of a
// GL call path; generated names count up so objects look alive, and compiles and links pass.
#include <type_traits>

#include "runtime/graphics/gl/GLApi.h"

namespace benchgl {

template <class R, class... A>
R nothing(A...) {
    if constexpr (!std::is_void_v<R>) return R{};
}

inline nimbo::GLuint nextObjectName = 0;
// glUniform4f calls that reached the table (a bench shows that its uniforms were set).
inline long uniform4fCalls = 0;

inline nimbo::GLApi nullApi() {
    using namespace nimbo;
    GLApi api;
#define NIMBO_NULL_GL(R, name, params, args) api.name = [] params -> R { return nothing<R>(); };
    NIMBO_GL_FUNCTIONS(NIMBO_NULL_GL)
    NIMBO_GL_EXTENSION_FUNCTIONS(NIMBO_NULL_GL)
#undef NIMBO_NULL_GL
    auto gen = [](GLsizei n, GLuint* names) {
        for (GLsizei i = 0; i < n; ++i) names[i] = ++nextObjectName;
    };
    api.glGenBuffers = gen;
    api.glGenTextures = gen;
    api.glGenFramebuffers = gen;
    api.glGenRenderbuffers = gen;
    api.glCreateShader = [](GLenum) -> GLuint { return ++nextObjectName; };
    api.glCreateProgram = []() -> GLuint { return ++nextObjectName; };
    api.glUniform4f = [](GLint, GLfloat, GLfloat, GLfloat, GLfloat) { ++uniform4fCalls; };
    // Every compile and link succeeds (and a program has no active attributes or uniforms).
    api.glGetShaderiv = [](GLuint, GLenum pname, GLint* params) { *params = pname == 0x8B81 ? 1 : 0; };
    api.glGetProgramiv = [](GLuint, GLenum pname, GLint* params) { *params = pname == 0x8B82 ? 1 : 0; };
    return api;
}

}  // namespace benchgl
