/*
 * Thin wrappers over the dispatch table. For binding and state-setting calls they also write the
 * new value into the state cache of the current context (`GLStateCache::current`), so later code
 * can read bound objects and state without querying the GL. In each caching wrapper the GL call
 * goes first, and the cache write is skipped when no cache is current. Enable, disable and stencil
 * calls hand their recording to GLStateCache's static record functions. Draw and clear wrappers
 * bump global counters, single-object create and delete helpers wrap the GL's array forms, and the
 * rest read active-variable info and info logs into strings sized by the GL's reported lengths.
 */
#include "runtime/graphics/gl/GLCalls.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "runtime/graphics/gl/GLStateCache.h"

namespace nimbo {

// Counts draw calls made through the wrappers below; only the glDrawArrays and glDrawElements
// wrappers increment it.
int drawCallCount = 0;
int lastFrameDrawCalls = 0;
// One per call that may write the bound framebuffer: each draw and each clear adds one, whatever
// the mask and whether or not any fragment passes the tests.
std::uint64_t framebufferWrites = 0;

namespace GLCalls {

namespace {
// Null when no cache is current; every writer below checks for that before touching the cache.
inline GLStateCache* cache() { return GLStateCache::current; }
}  // namespace

void glActiveTexture(GLenum texture) {
    glApi().glActiveTexture(texture);
    // The unit is stored as an index, so GL_TEXTURE0 + 3 is cached as 3.
    if (GLStateCache* c = cache()) c->activeTexture = static_cast<GLint>(texture - GL_TEXTURE0);
}

void glBindTexture(GLenum target, GLuint texture) {
    glApi().glBindTexture(target, texture);
    if (GLStateCache* c = cache()) {
        c->textureTarget = target;
        c->texture = texture;
        // The cache keeps only the last binding, not one per unit or target. A bind after
        // glActiveTexture(GL_TEXTURE1) records unit 1 with this target and name, replacing
        // whatever was recorded for unit 0.
        c->textureUnit = c->activeTexture;
    }
}

void glBindFramebuffer(GLenum target, GLuint framebuffer) {
    glApi().glBindFramebuffer(target, framebuffer);
    // The target is not recorded: whatever target is passed, this one field takes the name.
    if (GLStateCache* c = cache()) c->framebuffer = framebuffer;
}

void glBindRenderbuffer(GLenum target, GLuint renderbuffer) {
    glApi().glBindRenderbuffer(target, renderbuffer);
    if (GLStateCache* c = cache()) c->renderbuffer = renderbuffer;
}

void glBindBuffer(GLenum target, GLuint buffer) {
    glApi().glBindBuffer(target, buffer);
    GLStateCache* c = cache();
    if (!c) return;
    // Only the two ES 2 buffer targets are cached; a bind to any other target reaches the GL but
    // leaves the cache as it was.
    if (target == GL_ARRAY_BUFFER) {
        c->arrayBuffer = buffer;
    } else if (target == GL_ELEMENT_ARRAY_BUFFER) {
        c->elementArrayBuffer = buffer;
    }
}

void glUseProgram(GLuint program) {
    glApi().glUseProgram(program);
    if (GLStateCache* c = cache()) c->program = program;
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    glApi().glViewport(x, y, width, height);
    if (GLStateCache* c = cache()) {
        c->viewport[0] = x;
        c->viewport[1] = y;
        c->viewport[2] = width;
        c->viewport[3] = height;
    }
}

void glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    glApi().glScissor(x, y, width, height);
    if (GLStateCache* c = cache()) {
        c->scissorBox[0] = x;
        c->scissorBox[1] = y;
        c->scissorBox[2] = width;
        c->scissorBox[3] = height;
    }
}

void glEnable(GLenum capability) {
    glApi().glEnable(capability);
    GLStateCache::recordEnable(capability);
}

void glDisable(GLenum capability) {
    glApi().glDisable(capability);
    GLStateCache::recordDisable(capability);
}

void glBlendFunc(GLenum sfactor, GLenum dfactor) {
    glApi().glBlendFunc(sfactor, dfactor);
    if (GLStateCache* c = cache()) {
        // One factor pair sets both the colour and the alpha factors, as glBlendFunc does in the
        // GL, so the four cached factors always describe the GL's current blend function.
        c->blendSrcRGB = c->blendSrcAlpha = sfactor;
        c->blendDstRGB = c->blendDstAlpha = dfactor;
    }
}

void glBlendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha) {
    glApi().glBlendFuncSeparate(srcRGB, dstRGB, srcAlpha, dstAlpha);
    if (GLStateCache* c = cache()) {
        c->blendSrcRGB = srcRGB;
        c->blendDstRGB = dstRGB;
        c->blendSrcAlpha = srcAlpha;
        c->blendDstAlpha = dstAlpha;
    }
}

void glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
    glApi().glColorMask(red, green, blue, alpha);
    if (GLStateCache* c = cache()) {
        // Stored as bools, so any non-zero GLboolean counts as true.
        c->colorMask[0] = red != 0;
        c->colorMask[1] = green != 0;
        c->colorMask[2] = blue != 0;
        c->colorMask[3] = alpha != 0;
    }
}

void glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    glApi().glClearColor(red, green, blue, alpha);
    if (GLStateCache* c = cache()) {
        c->clearColor[0] = red;
        c->clearColor[1] = green;
        c->clearColor[2] = blue;
        c->clearColor[3] = alpha;
    }
}

void glCullFace(GLenum mode) {
    glApi().glCullFace(mode);
    if (GLStateCache* c = cache()) c->cullFaceMode = mode;
}

void glFrontFace(GLenum mode) {
    glApi().glFrontFace(mode);
    if (GLStateCache* c = cache()) c->frontFace = mode;
}

void glStencilFunc(GLenum func, GLint ref, GLuint mask) {
    glApi().glStencilFunc(func, ref, mask);
    // The non-separate stencil calls are recorded as the separate form with GL_FRONT_AND_BACK, so
    // one recording path covers both forms.
    GLStateCache::recordStencilFuncSeparate(GL_FRONT_AND_BACK, func, ref, mask);
}

void glStencilMask(GLuint mask) {
    glApi().glStencilMask(mask);
    GLStateCache::recordStencilMaskSeparate(GL_FRONT_AND_BACK, mask);
}

void glStencilOp(GLenum fail, GLenum depthFail, GLenum pass) {
    glApi().glStencilOp(fail, depthFail, pass);
    GLStateCache::recordStencilOpSeparate(GL_FRONT_AND_BACK, fail, depthFail, pass);
}

void glStencilMaskSeparate(GLenum face, GLuint mask) {
    glApi().glStencilMaskSeparate(face, mask);
    GLStateCache::recordStencilMaskSeparate(face, mask);
}

void glStencilOpSeparate(GLenum face, GLenum fail, GLenum depthFail, GLenum pass) {
    glApi().glStencilOpSeparate(face, fail, depthFail, pass);
    GLStateCache::recordStencilOpSeparate(face, fail, depthFail, pass);
}

namespace {
VertexAttribRecord* attribRecord(GLuint index) {
    GLStateCache* c = cache();
    // Indices past the cache's attribute records reach the GL but are not cached: with 16 records,
    // index 16 is ignored.
    if (!c || index >= c->vertexAttribs.size()) return nullptr;
    return &c->vertexAttribs[index];
}
}  // namespace

void glEnableVertexAttribArray(GLuint index) {
    glApi().glEnableVertexAttribArray(index);
    if (VertexAttribRecord* r = attribRecord(index)) r->enabled = true;
}

void glDisableVertexAttribArray(GLuint index) {
    glApi().glDisableVertexAttribArray(index);
    if (VertexAttribRecord* r = attribRecord(index)) r->enabled = false;
}

void glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                           const void* pointer) {
    glApi().glVertexAttribPointer(index, size, type, normalized, stride, pointer);
    if (VertexAttribRecord* r = attribRecord(index)) {
        r->size = size;
        r->type = type;
        r->normalized = normalized != 0;
        r->stride = stride;
        r->pointer = reinterpret_cast<std::uintptr_t>(pointer);
        // The buffer bound to GL_ARRAY_BUFFER at this moment is stored with the pointer, because
        // the GL captures that binding here too. The pointer is then a byte offset into that
        // buffer, as in DrawingBuffer's 16-byte stride with offsets 0 and 8.
        r->buffer = cache()->arrayBuffer;
    }
}

// Deletes one buffer. The GL unbinds a deleted buffer from the current context, so a cached array
// or element-array binding of the same name is dropped to 0 as well.
void glDeleteBuffers(GLuint buffer) {
    glApi().glDeleteBuffers(1, &buffer);
    if (GLStateCache* c = cache()) {
        if (c->arrayBuffer == buffer) c->arrayBuffer = 0;
        if (c->elementArrayBuffer == buffer) c->elementArrayBuffer = 0;
    }
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    glApi().glDrawArrays(mode, first, count);
    ++drawCallCount;
    ++framebufferWrites;
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    glApi().glDrawElements(mode, count, type, indices);
    ++drawCallCount;
    ++framebufferWrites;
}

void glPixelStorei(GLenum pname, GLint param) { glApi().glPixelStorei(pname, param); }
// Each clear counts as one framebuffer write, whatever bits the mask holds.
void glClear(GLbitfield mask) {
    glApi().glClear(mask);
    ++framebufferWrites;
}
GLuint glCreateProgram() { return glApi().glCreateProgram(); }
void glAttachShader(GLuint program, GLuint shader) { glApi().glAttachShader(program, shader); }
void glLinkProgram(GLuint program) { glApi().glLinkProgram(program); }
void glGetProgramiv(GLuint program, GLenum pname, GLint* params) { glApi().glGetProgramiv(program, pname, params); }
void glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    glApi().glBufferData(target, size, data, usage);
}
void glDeleteProgram(GLuint program) { glApi().glDeleteProgram(program); }
void glDeleteShader(GLuint shader) { glApi().glDeleteShader(shader); }
GLuint glCreateShader(GLenum type) { return glApi().glCreateShader(type); }
void glCompileShader(GLuint shader) { glApi().glCompileShader(shader); }
void glGetShaderiv(GLuint shader, GLenum pname, GLint* params) { glApi().glGetShaderiv(shader, pname, params); }
void glShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings) {
    // Passes a null length array, so the GL reads each string up to its terminating NUL.
    glApi().glShaderSource(shader, count, strings, nullptr);
}
void glBindAttribLocation(GLuint program, GLuint index, const GLchar* name) {
    glApi().glBindAttribLocation(program, index, name);
}
void glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                         GLsizei width, GLsizei height) {
    glApi().glCopyTexSubImage2D(target, level, xoffset, yoffset, x, y, width, height);
}
void glFinish() { glApi().glFinish(); }
void glFramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget, GLuint renderbuffer) {
    glApi().glFramebufferRenderbuffer(target, attachment, renderbufferTarget, renderbuffer);
}
void glFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level) {
    glApi().glFramebufferTexture2D(target, attachment, textarget, texture, level);
}
void glGenerateMipmap(GLenum target) { glApi().glGenerateMipmap(target); }
GLenum glGetError() { return glApi().glGetError(); }
void glGetIntegerv(GLenum pname, GLint* params) { glApi().glGetIntegerv(pname, params); }
GLint glGetUniformLocation(GLuint program, const GLchar* name) { return glApi().glGetUniformLocation(program, name); }
void glRenderbufferStorage(GLenum target, GLenum internalformat, GLsizei width, GLsizei height) {
    glApi().glRenderbufferStorage(target, internalformat, width, height);
}
void glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const void* pixels) {
    glApi().glTexImage2D(target, level, internalformat, width, height, border, format, type, pixels);
}
void glTexParameteri(GLenum target, GLenum pname, GLint param) { glApi().glTexParameteri(target, pname, param); }
void glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
                     GLenum format, GLenum type, const void* pixels) {
    glApi().glTexSubImage2D(target, level, xoffset, yoffset, width, height, format, type, pixels);
}
void glUniform1i(GLint location, GLint x) { glApi().glUniform1i(location, x); }
void glUniform2fv(GLint location, GLsizei count, const GLfloat* v) { glApi().glUniform2fv(location, count, v); }
void glUniform4fv(GLint location, GLsizei count, const GLfloat* v) { glApi().glUniform4fv(location, count, v); }
void glDeleteTextures(GLuint texture) { glApi().glDeleteTextures(1, &texture); }

// The out value starts at 0, so 0 comes back when the GL writes no name.
GLuint glGenBuffers() {
    GLuint name = 0;
    glApi().glGenBuffers(1, &name);
    return name;
}
GLuint glGenFramebuffers() {
    GLuint name = 0;
    glApi().glGenFramebuffers(1, &name);
    return name;
}
GLuint glGenRenderbuffers() {
    GLuint name = 0;
    glApi().glGenRenderbuffers(1, &name);
    return name;
}
GLuint glGenTextures() {
    GLuint name = 0;
    glApi().glGenTextures(1, &name);
    return name;
}

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels) {
    // A null destination skips the GL call entirely, so nothing is read into memory.
    if (!pixels) return;
    glApi().glReadPixels(x, y, width, height, format, type, pixels);
}

}  // namespace GLCalls

namespace {

using ActiveInfoFunction = void (*)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*);

// Reads one active attribute or uniform. The name buffer is sized from the program's longest-name
// query (maxLengthName), the GL fills in name, size and type, and the string is cut to the
// reported length. Returns false when the program reports no active names (maximum length 0 or
// less), leaving `info` untouched. Also returns false when size is still at its starting -1 after
// the call, and in that case the caller's name is cleared.
bool getActiveInfo(GLuint program, GLuint index, GLenum maxLengthName, ActiveInfoFunction function,
                   GLActiveInfo& info) {
    GLint maxLength = 0;
    glApi().glGetProgramiv(program, maxLengthName, &maxLength);
    if (maxLength <= 0) return false;
    std::string name(static_cast<std::size_t>(maxLength), '\0');
    GLsizei length = 0;
    GLint size = -1;
    GLenum type = 0;
    function(program, index, maxLength, &length, &size, &type, name.data());
    if (size < 0) {
        info.name.clear();
        return false;
    }
    // A negative length counts as 0, and the min keeps the resize within the buffer. With a
    // maximum length of 12 (11 characters plus NUL) and a length of 7, the name becomes its first
    // 7 characters.
    if (length < 0) length = 0;
    name.resize(std::min(static_cast<std::size_t>(length), name.size()));
    info.name = std::move(name);
    info.type = type;
    info.size = size;
    return true;
}

}  // namespace

bool getActiveAttribInfo(GLuint program, GLuint index, GLActiveInfo& info) {
    // Program 0 returns false at once, without any GL query; the uniform version below has no such
    // check and passes program 0 to the GL.
    if (program == 0) return false;
    return getActiveInfo(program, index, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, glApi().glGetActiveAttrib, info);
}

bool getActiveUniformInfo(GLuint program, GLuint index, GLActiveInfo& info) {
    return getActiveInfo(program, index, GL_ACTIVE_UNIFORM_MAX_LENGTH, glApi().glGetActiveUniform, info);
}

std::string getProgramInfoLog(GLuint program) {
    GLint length = 0;
    glApi().glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    // GL_INFO_LOG_LENGTH counts the terminating NUL, so a 5-character log reports 6. Resizing to
    // `written`, which excludes the NUL, drops it. A length of 0 means there is no log and returns
    // an empty string.
    if (length <= 0) return {};
    std::string log(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    glApi().glGetProgramInfoLog(program, length, &written, log.data());
    log.resize(std::min(static_cast<std::size_t>(written > 0 ? written : 0), log.size()));
    return log;
}

std::string getShaderInfoLog(GLuint shader) {
    GLint length = 0;
    glApi().glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // Same sizing and trimming as getProgramInfoLog, applied to a shader's compile log.
    if (length <= 0) return {};
    std::string log(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    glApi().glGetShaderInfoLog(shader, length, &written, log.data());
    log.resize(std::min(static_cast<std::size_t>(written > 0 ? written : 0), log.size()));
    return log;
}

// Clears the buffers in `mask` to the GL's initial values (transparent black, depth 1, stencil 0)
// over the whole framebuffer, then puts back each state it changed. The scissor test, colour mask,
// clear colour and stencil write masks come from the cache, not from a query. The depth write mask
// and the depth and stencil clear values are queried from the GL. It calls the table directly
// rather than the GLCalls wrappers, so the cache is not written for states that end where they
// began.
void clearToInitialValues(const GLStateCache& state, GLbitfield mask) {
    const bool scissor = state.capabilities[GLStateCache::ScissorTest];
    const bool masked =
        !(state.colorMask[0] && state.colorMask[1] && state.colorMask[2] && state.colorMask[3]);
    // Depth and stencil state are saved and reset only when the mask touches either buffer; a
    // colour-only clear skips those queries.
    const bool depthStencil = (mask & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)) != 0;
    const GLApi& gl = glApi();
    if (scissor) gl.glDisable(GL_SCISSOR_TEST);
    if (masked) gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLboolean depthMask = GL_TRUE;
    GLfloat clearDepth = 1;
    GLint clearStencil = 0;
    if (depthStencil) {
        gl.glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        gl.glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
        gl.glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &clearStencil);
        gl.glDepthMask(GL_TRUE);
        // All stencil bits are made writable on both faces, so the stencil clear is not masked.
        // The per-face masks are put back afterwards from the cache's front and back records.
        gl.glStencilMask(0xffffffffu);
        gl.glClearDepthf(1);
        gl.glClearStencil(0);
    }
    gl.glClearColor(0, 0, 0, 0);
    gl.glClear(mask);
    // The clear colour is restored from the cache rather than from a query.
    gl.glClearColor(state.clearColor[0], state.clearColor[1], state.clearColor[2], state.clearColor[3]);
    if (depthStencil) {
        gl.glDepthMask(depthMask);
        gl.glStencilMaskSeparate(GL_FRONT, state.stencilWriteMask[GLStateCache::Front]);
        gl.glStencilMaskSeparate(GL_BACK, state.stencilWriteMask[GLStateCache::Back]);
        gl.glClearDepthf(clearDepth);
        gl.glClearStencil(clearStencil);
    }
    if (masked)
        gl.glColorMask(state.colorMask[0], state.colorMask[1], state.colorMask[2], state.colorMask[3]);
    if (scissor) gl.glEnable(GL_SCISSOR_TEST);
}

}  // namespace nimbo
