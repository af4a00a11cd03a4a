#pragma once
// The GL wrappers of the runtime's native drawing (canvas 2D and its path renderer, the GL
// contexts, the drawing buffer, the image cache). Each wrapper calls its GL function once,
// always, and then records the new state in `GLStateCache::current`; the wrappers of
// functions whose state the cache does not keep only call GL. Draw calls add one to
// `GLContext::drawCallCount`. Main thread only.
//
// Functions that take or give arrays of names here take or give exactly one name.
#include <cstdint>
#include <string>

#include "runtime/graphics/gl/GLApi.h"

namespace nimbo {

// Draw calls issued since the last frame that drew (wrapped draws, WebGL draws and the
// drawing buffer's blit), and the count of the last frame that drew.
extern int drawCallCount;
extern int lastFrameDrawCalls;
// Clears and draws sent to any framebuffer since the start (the wrapped calls and WebGL's
// draws): a colour buffer that none was sent to since it was cleared is clear still.
extern std::uint64_t framebufferWrites;

}  // namespace nimbo

namespace nimbo::GLCalls {

// Recording wrappers.
void glActiveTexture(GLenum texture);
void glBindTexture(GLenum target, GLuint texture);
void glBindFramebuffer(GLenum target, GLuint framebuffer);
void glBindRenderbuffer(GLenum target, GLuint renderbuffer);
void glBindBuffer(GLenum target, GLuint buffer);
void glUseProgram(GLuint program);
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void glScissor(GLint x, GLint y, GLsizei width, GLsizei height);
void glEnable(GLenum capability);
void glDisable(GLenum capability);
void glBlendFunc(GLenum sfactor, GLenum dfactor);
void glBlendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha);
void glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha);
void glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void glCullFace(GLenum mode);
void glFrontFace(GLenum mode);
void glStencilFunc(GLenum func, GLint ref, GLuint mask);
void glStencilMask(GLuint mask);
void glStencilOp(GLenum fail, GLenum depthFail, GLenum pass);
void glStencilMaskSeparate(GLenum face, GLuint mask);
void glStencilOpSeparate(GLenum face, GLenum fail, GLenum depthFail, GLenum pass);
void glEnableVertexAttribArray(GLuint index);
void glDisableVertexAttribArray(GLuint index);
void glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                           const void* pointer);
// Unbinds the name from the cached array and element-array bindings that hold it.
void glDeleteBuffers(GLuint buffer);
void glDrawArrays(GLenum mode, GLint first, GLsizei count);
void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);

// Wrappers that record nothing.
void glPixelStorei(GLenum pname, GLint param);
void glClear(GLbitfield mask);
GLuint glCreateProgram();
void glAttachShader(GLuint program, GLuint shader);
void glLinkProgram(GLuint program);
void glGetProgramiv(GLuint program, GLenum pname, GLint* params);
void glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
void glDeleteProgram(GLuint program);
void glDeleteShader(GLuint shader);
GLuint glCreateShader(GLenum type);
void glCompileShader(GLuint shader);
void glGetShaderiv(GLuint shader, GLenum pname, GLint* params);
// NUL-terminated texts.
void glShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings);
void glBindAttribLocation(GLuint program, GLuint index, const GLchar* name);
void glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                         GLsizei width, GLsizei height);
void glFinish();
void glFramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget, GLuint renderbuffer);
void glFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level);
void glGenerateMipmap(GLenum target);
GLenum glGetError();
void glGetIntegerv(GLenum pname, GLint* params);
GLint glGetUniformLocation(GLuint program, const GLchar* name);
void glRenderbufferStorage(GLenum target, GLenum internalformat, GLsizei width, GLsizei height);
void glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const void* pixels);
void glTexParameteri(GLenum target, GLenum pname, GLint param);
void glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
                     GLenum format, GLenum type, const void* pixels);
void glUniform1i(GLint location, GLint x);
void glUniform2fv(GLint location, GLsizei count, const GLfloat* v);
void glUniform4fv(GLint location, GLsizei count, const GLfloat* v);
// The cached texture binding is left as it is.
void glDeleteTextures(GLuint texture);
GLuint glGenBuffers();
GLuint glGenFramebuffers();
GLuint glGenRenderbuffers();
GLuint glGenTextures();
// Nothing when `pixels` is null.
void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels);

}  // namespace nimbo::GLCalls

namespace nimbo {

class GLStateCache;

// Clears the buffers of the mask (colour, depth, stencil) in the bound framebuffer to
// transparent black, depth 1 and stencil 0 whatever the scissor test, the write masks and the
// clear values, which the GL has as before afterwards: the colour ones and the stencil write
// masks as `state` (the current context's cache) records them, the depth mask and the depth
// and stencil clear values as the GL answers them. Nothing is recorded.
void clearToInitialValues(const GLStateCache& state, GLbitfield mask);

// Plain GL queries; nothing is recorded.
struct GLActiveInfo {
    std::string name;
    GLenum type = 0;
    GLint size = 0;
};
// False ("not found") when the program has no such attribute or uniform; attributes of
// program 0 are never found.
bool getActiveAttribInfo(GLuint program, GLuint index, GLActiveInfo& info);
bool getActiveUniformInfo(GLuint program, GLuint index, GLActiveInfo& info);
// The info logs; empty when GL has none.
std::string getProgramInfoLog(GLuint program);
std::string getShaderInfoLog(GLuint shader);

}  // namespace nimbo
