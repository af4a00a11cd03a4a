/*
 * Replaces the GL function table with recorders that log each call the runtime makes. Constructing
 * a RecordingGL installs the table and makes that recorder active through g_active. Each entry
 * logs the call's name and arguments as doubles into a GLCall. For some calls it also keeps the
 * shader source, buffer bytes or uniform values. When forwarding() is true, the call then goes on
 * to the real GL. Otherwise it is answered from the recorder: generated names, fixed returns or
 * responders, an integer table for queries, an info log and strings. The destructor restores the
 * previous table, and texts, names, count and last read the log.
 */
#include "runtime/graphics/gl/RecordingGL.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <type_traits>
#include <utility>

namespace nimbo {

namespace {

// The recorder that every rec_ and special_ function dereferences, so the recording table may be
// installed only while a recorder exists.
RecordingGL* g_active = nullptr;

// Names are drawn per kind; programs and shaders share one kind.
enum NameKind { kBuffer, kTexture, kFramebuffer, kRenderbuffer, kProgramOrShader };

template <class T>
double toArg(T value) {
    // A pointer is logged as its address, so a test can compare it with the value it passed but
    // not see what it points to.
    if constexpr (std::is_pointer_v<T>) {
        return static_cast<double>(reinterpret_cast<std::uintptr_t>(value));
    } else {
        return static_cast<double>(value);
    }
}

template <class... A>
GLCall& begin(const char* name, A... args) {
    return g_active->record(name, {toArg(args)...});
}

const GLApi& real() { return realGLApi(); }
bool forwarding() { return g_active->forwarding(); }

template <class R>
R fakeResult(const GLCall& call) {
    // Without forwarding, void calls return nothing and pointer results are null. Any other result
    // is answer() with 0 as the fallback, so it is 0 unless a responder or fixed return is
    // registered for the name.
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (std::is_pointer_v<R>) {
        return nullptr;
    } else {
        return static_cast<R>(g_active->answer(call, 0));
    }
}

// The generic recorder: records, then forwards or answers from setReturn/respond.
template <class R, class F>
struct Invoker {
    const char* name;
    F GLApi::*member;
    template <class... A>
    R operator()(A... args) const {
        // The call is logged before it is forwarded, so calls that reach the real GL are in the
        // log too, in call order.
        GLCall& call = begin(name, args...);
        // member selects one entry of GLApi, and real().*member picks that entry from the real
        // table, so one Invoker serves any signature.
        if (forwarding()) return (real().*member)(args...);
        return fakeResult<R>(call);
    }
};

template <class R, class F>
Invoker<R, F> invoker(const char* name, F GLApi::*member) {
    return {name, member};
}

// Defines a generic rec_<name> for each function in the two lists. The versions with special
// handling below are swapped in afterwards by makeRecordingApi.
#define NIMBO_GL_RECORDER(R, name, params, args) \
    R rec_##name params { return invoker<R>(#name, &GLApi::name) args; }
NIMBO_GL_FUNCTIONS(NIMBO_GL_RECORDER)
NIMBO_GL_EXTENSION_FUNCTIONS(NIMBO_GL_RECORDER)
#undef NIMBO_GL_RECORDER

// Name generation.
void genNames(const char* name, NameKind kind, void (*GLApi::*member)(GLsizei, GLuint*), GLsizei n, GLuint* out) {
    GLCall& call = begin(name, n, out);
    if (forwarding()) return (real().*member)(n, out);
    // nextName(kind) is evaluated for each name as the fallback, even when a responder or fixed
    // return supplies the answer. With n = 3 and no answers registered, out gets three names of
    // that kind.
    for (GLsizei i = 0; i < n; ++i) out[i] = static_cast<GLuint>(g_active->answer(call, g_active->nextName(kind)));
}
void rec_genBuffers(GLsizei n, GLuint* out) { genNames("glGenBuffers", kBuffer, &GLApi::glGenBuffers, n, out); }
void rec_genTextures(GLsizei n, GLuint* out) { genNames("glGenTextures", kTexture, &GLApi::glGenTextures, n, out); }
void rec_genFramebuffers(GLsizei n, GLuint* out) {
    genNames("glGenFramebuffers", kFramebuffer, &GLApi::glGenFramebuffers, n, out);
}
void rec_genRenderbuffers(GLsizei n, GLuint* out) {
    genNames("glGenRenderbuffers", kRenderbuffer, &GLApi::glGenRenderbuffers, n, out);
}
GLuint rec_createProgram() {
    GLCall& call = begin("glCreateProgram");
    if (forwarding()) return real().glCreateProgram();
    return static_cast<GLuint>(g_active->answer(call, g_active->nextName(kProgramOrShader)));
}
GLuint rec_createShader(GLenum type) {
    GLCall& call = begin("glCreateShader", type);
    if (forwarding()) return real().glCreateShader(type);
    return static_cast<GLuint>(g_active->answer(call, g_active->nextName(kProgramOrShader)));
}
GLenum rec_checkFramebufferStatus(GLenum target) {
    GLCall& call = begin("glCheckFramebufferStatus", target);
    if (forwarding()) return real().glCheckFramebufferStatus(target);
    // A framebuffer is reported complete unless a responder or fixed return says otherwise.
    return static_cast<GLenum>(g_active->answer(call, GL_FRAMEBUFFER_COMPLETE));
}

// Queries answered from the integer table.
template <class T>
void fillFromTable(GLenum pname, T* out) {
    // Only out[0] is written: the first value kept for pname, or 0 when there is none. For
    // example, GL_MAX_TEXTURE_SIZE gives 4096 by default.
    if (!out) return;
    int value = g_active->integer(pname);
    out[0] = static_cast<T>(value);
}
void rec_getIntegerv(GLenum pname, GLint* out) {
    begin("glGetIntegerv", pname, out);
    if (forwarding()) return real().glGetIntegerv(pname, out);
    fillFromTable(pname, out);
}
void rec_getFloatv(GLenum pname, GLfloat* out) {
    begin("glGetFloatv", pname, out);
    if (forwarding()) return real().glGetFloatv(pname, out);
    fillFromTable(pname, out);
}
void rec_getBooleanv(GLenum pname, GLboolean* out) {
    begin("glGetBooleanv", pname, out);
    if (forwarding()) return real().glGetBooleanv(pname, out);
    fillFromTable(pname, out);
}
// Object queries ignore the object and answer pname from the same table, so GL_COMPILE_STATUS is 1
// for every shader unless the table changes.
#define NIMBO_GL_OBJECT_QUERY(name, Object)                                  \
    void special_##name(Object object, GLenum pname, GLint* out) {               \
        begin(#name, object, pname, out);                                    \
        if (forwarding()) return real().name(object, pname, out);            \
        fillFromTable(pname, out);                                           \
    }
NIMBO_GL_OBJECT_QUERY(glGetShaderiv, GLuint)
NIMBO_GL_OBJECT_QUERY(glGetProgramiv, GLuint)
NIMBO_GL_OBJECT_QUERY(glGetRenderbufferParameteriv, GLenum)
NIMBO_GL_OBJECT_QUERY(glGetBufferParameteriv, GLenum)
NIMBO_GL_OBJECT_QUERY(glGetTexParameteriv, GLenum)
NIMBO_GL_OBJECT_QUERY(glGetVertexAttribiv, GLuint)
#undef NIMBO_GL_OBJECT_QUERY
void rec_getFramebufferAttachmentParameteriv(GLenum target, GLenum attachment, GLenum pname, GLint* out) {
    begin("glGetFramebufferAttachmentParameteriv", target, attachment, pname, out);
    if (forwarding()) return real().glGetFramebufferAttachmentParameteriv(target, attachment, pname, out);
    fillFromTable(pname, out);
}

void writeLog(GLsizei size, GLsizei* length, GLchar* out) {
    const std::string& log = g_active->infoLog();
    GLsizei n = 0;
    if (out && size > 0) {
        // At most size - 1 characters are copied, plus a terminating NUL. For example, log abc
        // with size 2 writes a and reports length 1. A null buffer or a size of 0 writes nothing
        // and reports 0.
        n = static_cast<GLsizei>(std::min<std::size_t>(log.size(), static_cast<std::size_t>(size - 1)));
        std::memcpy(out, log.data(), n);
        out[n] = '\0';
    }
    if (length) *length = n;
}
void rec_getShaderInfoLog(GLuint shader, GLsizei size, GLsizei* length, GLchar* out) {
    begin("glGetShaderInfoLog", shader, size, length, out);
    if (forwarding()) return real().glGetShaderInfoLog(shader, size, length, out);
    writeLog(size, length, out);
}
void rec_getProgramInfoLog(GLuint program, GLsizei size, GLsizei* length, GLchar* out) {
    begin("glGetProgramInfoLog", program, size, length, out);
    if (forwarding()) return real().glGetProgramInfoLog(program, size, length, out);
    writeLog(size, length, out);
}
const GLubyte* rec_getString(GLenum name) {
    begin("glGetString", name);
    if (forwarding()) return real().glGetString(name);
    // A name with no string set yields an empty C string, never a null pointer.
    const std::string* s = g_active->string(name);
    return reinterpret_cast<const GLubyte*>(s ? s->c_str() : "");
}

// Calls whose data is kept.
void rec_shaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths) {
    // The source is kept even when forwarding. A negative length, or no lengths array, means the
    // string runs to its NUL; a null entry is skipped.
    GLCall& call = begin("glShaderSource", shader, count, strings, lengths);
    for (GLsizei i = 0; strings && i < count; ++i) {
        if (!strings[i]) continue;
        if (lengths && lengths[i] >= 0) {
            call.data.append(strings[i], static_cast<std::size_t>(lengths[i]));
        } else {
            call.data.append(strings[i]);
        }
    }
    if (forwarding()) real().glShaderSource(shader, count, strings, lengths);
}
void rec_bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    GLCall& call = begin("glBufferData", target, size, data, usage);
    // With null data or a non-positive size, data stays empty, since record() has already cleared
    // it.
    if (data && size > 0) call.data.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
    if (forwarding()) real().glBufferData(target, size, data, usage);
}
void rec_bufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    GLCall& call = begin("glBufferSubData", target, offset, size, data);
    if (data && size > 0) call.data.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
    if (forwarding()) real().glBufferSubData(target, offset, size, data);
}

template <class T>
std::string valuesText(const T* values, std::size_t n) {
    std::string text;
    char buffer[32];
    for (std::size_t i = 0; values && i < n; ++i) {
        // Values are joined by single spaces in %g form.
        std::snprintf(buffer, sizeof buffer, "%s%g", i ? " " : "", static_cast<double>(values[i]));
        text += buffer;
    }
    return text;
}
// count values of N components each are kept, and a negative count keeps none. For example,
// glUniform2fv with count 2 keeps four numbers.
#define NIMBO_GL_UNIFORM_VECTOR(name, T, N)                                             \
    void special_##name(GLint location, GLsizei count, const T* values) {              \
        GLCall& call = begin(#name, location, count, values);                          \
        call.data = valuesText(values, static_cast<std::size_t>(count > 0 ? count : 0) * N); \
        if (forwarding()) real().name(location, count, values);                        \
    }
NIMBO_GL_UNIFORM_VECTOR(glUniform1fv, GLfloat, 1)
NIMBO_GL_UNIFORM_VECTOR(glUniform2fv, GLfloat, 2)
NIMBO_GL_UNIFORM_VECTOR(glUniform3fv, GLfloat, 3)
NIMBO_GL_UNIFORM_VECTOR(glUniform4fv, GLfloat, 4)
NIMBO_GL_UNIFORM_VECTOR(glUniform1iv, GLint, 1)
NIMBO_GL_UNIFORM_VECTOR(glUniform2iv, GLint, 2)
NIMBO_GL_UNIFORM_VECTOR(glUniform3iv, GLint, 3)
NIMBO_GL_UNIFORM_VECTOR(glUniform4iv, GLint, 4)
#undef NIMBO_GL_UNIFORM_VECTOR
#define NIMBO_GL_UNIFORM_MATRIX(name, N)                                                     \
    void special_##name(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values) { \
        GLCall& call = begin(#name, location, count, transpose, values);                     \
        call.data = valuesText(values, static_cast<std::size_t>(count > 0 ? count : 0) * N);  \
        if (forwarding()) real().name(location, count, transpose, values);                   \
    }
NIMBO_GL_UNIFORM_MATRIX(glUniformMatrix2fv, 4)
NIMBO_GL_UNIFORM_MATRIX(glUniformMatrix3fv, 9)
NIMBO_GL_UNIFORM_MATRIX(glUniformMatrix4fv, 16)
#undef NIMBO_GL_UNIFORM_MATRIX

GLApi makeRecordingApi() {
    GLApi api;
// The generic recorders fill the table first. The assignments that follow overwrite the entries
// needing names, answers or kept data, so they must stay after the fill.
#define NIMBO_GL_FILL(R, name, params, args) api.name = &rec_##name;
    NIMBO_GL_FUNCTIONS(NIMBO_GL_FILL)
    NIMBO_GL_EXTENSION_FUNCTIONS(NIMBO_GL_FILL)
#undef NIMBO_GL_FILL
    api.glGenBuffers = &rec_genBuffers;
    api.glGenTextures = &rec_genTextures;
    api.glGenFramebuffers = &rec_genFramebuffers;
    api.glGenRenderbuffers = &rec_genRenderbuffers;
    api.glCreateProgram = &rec_createProgram;
    api.glCreateShader = &rec_createShader;
    api.glCheckFramebufferStatus = &rec_checkFramebufferStatus;
    api.glGetIntegerv = &rec_getIntegerv;
    api.glGetFloatv = &rec_getFloatv;
    api.glGetBooleanv = &rec_getBooleanv;
    api.glGetFramebufferAttachmentParameteriv = &rec_getFramebufferAttachmentParameteriv;
    api.glGetShaderInfoLog = &rec_getShaderInfoLog;
    api.glGetProgramInfoLog = &rec_getProgramInfoLog;
    api.glGetString = &rec_getString;
    api.glShaderSource = &rec_shaderSource;
    api.glBufferData = &rec_bufferData;
    api.glBufferSubData = &rec_bufferSubData;
    api.glGetShaderiv = &special_glGetShaderiv;
    api.glGetProgramiv = &special_glGetProgramiv;
    api.glGetVertexAttribiv = &special_glGetVertexAttribiv;
    api.glGetRenderbufferParameteriv = &special_glGetRenderbufferParameteriv;
    api.glGetBufferParameteriv = &special_glGetBufferParameteriv;
    api.glGetTexParameteriv = &special_glGetTexParameteriv;
    api.glUniform1fv = &special_glUniform1fv;
    api.glUniform2fv = &special_glUniform2fv;
    api.glUniform3fv = &special_glUniform3fv;
    api.glUniform4fv = &special_glUniform4fv;
    api.glUniform1iv = &special_glUniform1iv;
    api.glUniform2iv = &special_glUniform2iv;
    api.glUniform3iv = &special_glUniform3iv;
    api.glUniform4iv = &special_glUniform4iv;
    api.glUniformMatrix2fv = &special_glUniformMatrix2fv;
    api.glUniformMatrix3fv = &special_glUniformMatrix3fv;
    api.glUniformMatrix4fv = &special_glUniformMatrix4fv;
    return api;
}

const GLApi& recordingApi() {
    // Built once on first use. Every RecordingGL installs this same table, which finds its
    // recorder only through g_active.
    static const GLApi api = makeRecordingApi();
    return api;
}

}  // namespace

std::string GLCall::text() const {
    std::string out = name;
    out += '(';
    char buffer[40];
    for (std::size_t i = 0; i < args.size(); ++i) {
        double v = args[i];
        // Whole numbers below 1e18 in magnitude print as integers and the rest in %g. For example,
        // args 7 and 0.5 print as name(7, 0.5).
        if (v == std::floor(v) && std::fabs(v) < 1e18) {
            std::snprintf(buffer, sizeof buffer, "%s%lld", i ? ", " : "", static_cast<long long>(v));
        } else {
            std::snprintf(buffer, sizeof buffer, "%s%g", i ? ", " : "", v);
        }
        out += buffer;
    }
    out += ')';
    return out;
}

RecordingGL::RecordingGL(Mode mode) : mode_(mode) {
    // These are the defaults the query recorders answer until changed: 16 texture units and vertex
    // attributes, sizes of 4096, alignment 4, successful compile and link, and an empty log
    // length.
    integers_[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = {16};
    integers_[GL_MAX_TEXTURE_IMAGE_UNITS] = {16};
    integers_[GL_MAX_VERTEX_ATTRIBS] = {16};
    integers_[GL_MAX_TEXTURE_SIZE] = {4096};
    integers_[GL_MAX_RENDERBUFFER_SIZE] = {4096};
    integers_[GL_PACK_ALIGNMENT] = {4};
    integers_[GL_UNPACK_ALIGNMENT] = {4};
    integers_[GL_COMPILE_STATUS] = {1};
    integers_[GL_LINK_STATUS] = {1};
    integers_[GL_INFO_LOG_LENGTH] = {0};
    // The recorder becomes active before the table is swapped; previous_ keeps the table the
    // destructor puts back.
    g_active = this;
    previous_ = setGLApi(&recordingApi());
}

RecordingGL::~RecordingGL() {
    setGLApi(previous_);
    // Clears g_active only if it still points at this recorder.
    if (g_active == this) g_active = nullptr;
}

RecordingGL* RecordingGL::active() { return g_active; }

GLCall& RecordingGL::record(const char* name, std::vector<double> args) {
    // While paused_, every call writes the single scratch_ entry, overwritten each time. Such
    // calls are answered but not kept in the log.
    GLCall& call = paused_ ? scratch_ : calls_.emplace_back();
    call.name = name;
    call.args = std::move(args);
    // Cleared because scratch_ is reused; the special recorders fill data after this returns.
    call.data.clear();
    return call;
}

double RecordingGL::answer(const GLCall& call, double fallback) const {
    auto responder = responders_.find(call.name);
    // A responder for the name wins over a fixed return, which wins over the fallback.
    if (responder != responders_.end()) return responder->second(call);
    auto fixed = returns_.find(call.name);
    return fixed != returns_.end() ? fixed->second : fallback;
}

int RecordingGL::integer(GLenum pname) const {
    auto it = integers_.find(pname);
    // Only the first stored value counts; a missing pname or an empty entry gives 0.
    return it != integers_.end() && !it->second.empty() ? it->second[0] : 0;
}

const std::string* RecordingGL::string(GLenum name) const {
    auto it = strings_.find(name);
    return it != strings_.end() ? &it->second : nullptr;
}

std::vector<std::string> RecordingGL::texts() const {
    std::vector<std::string> out;
    out.reserve(calls_.size());
    for (const GLCall& call : calls_) out.push_back(call.text());
    return out;
}

std::vector<std::string> RecordingGL::texts(const std::vector<std::string>& names) const {
    std::vector<std::string> out;
    for (const GLCall& call : calls_) {
        for (const std::string& name : names) {
            // Each call appears once, in log order, even when names lists its name twice.
            if (name == call.name) {
                out.push_back(call.text());
                break;
            }
        }
    }
    return out;
}

std::vector<std::string> RecordingGL::names() const {
    std::vector<std::string> out;
    out.reserve(calls_.size());
    for (const GLCall& call : calls_) out.emplace_back(call.name);
    return out;
}

int RecordingGL::count(const std::string& name) const {
    int n = 0;
    // The comparison adds 1 for each match and 0 otherwise.
    for (const GLCall& call : calls_) n += name == call.name;
    return n;
}

const GLCall* RecordingGL::last(const std::string& name) const {
    // The search runs from the end, so the latest call of that name is returned, or null when
    // there is none.
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
        if (name == it->name) return &*it;
    }
    return nullptr;
}

}  // namespace nimbo
