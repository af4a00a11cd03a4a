#include "platform/gl/ShaderCompileHelper.h"

#include <GLES2/gl2.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "platform/gl/EAGLContext.h"

namespace gl::compilehelper {

namespace {

// The longest info log sent back: the parent only logs it.
constexpr std::size_t kMaxLog = 16 * 1024;

bool writeAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, char* out, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = recv(fd, out + got, size - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// The next frame's bytes; false when the parent went away or sent no frame.
bool readFrame(int fd, std::string& body) {
    char head[4];
    if (!readAll(fd, head, sizeof head)) return false;
    const std::uint32_t length = readWord(std::string_view(head, sizeof head), 0);
    if (length == 0 || length > kMaxFrame) return false;
    body.resize(length);
    return readAll(fd, body.data(), length);
}

// A shader's or a program's info log, through the GL's calls for its kind.
std::string infoLog(GLuint object, void (*parameter)(GLuint, GLenum, GLint*),
                    void (*read)(GLuint, GLsizei, GLsizei*, GLchar*)) {
    GLint length = 0;
    parameter(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::clamp<GLint>(length, 0, kMaxLog)), '\0');
    GLsizei written = 0;
    if (!log.empty()) read(object, static_cast<GLsizei>(log.size()), &written, log.data());
    log.resize(static_cast<std::size_t>(std::clamp<GLsizei>(written, 0, static_cast<GLsizei>(log.size()))));
    return log;
}

// A shader of the stage compiled from the text (0 for a stage that is neither).
GLuint compiledShader(std::uint32_t stage, std::string_view text, GLint& status) {
    status = 0;
    if (stage != GL_VERTEX_SHADER && stage != GL_FRAGMENT_SHADER) return 0;
    const GLuint shader = glCreateShader(stage);
    if (!shader) return 0;
    const GLchar* source = text.data();
    const GLint length = static_cast<GLint>(text.size());
    glShaderSource(shader, 1, &source, &length);
    glCompileShader(shader);
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    return shader;
}

// The shaders compiled last, by their texts' digests: a page links a program right after
// compiling its shaders, and the link then compiles neither text again. The few latest are
// kept, up to a bound of their texts' bytes (their GL's memory grows with them).
class KeptShaders {
public:
    GLuint find(std::string_view digest) const {
        for (const Kept& k : kept_)
            if (k.digest == digest) return k.shader;
        return 0;
    }
    // Keeps a shader of a digest it does not keep yet, letting the oldest go.
    void keep(std::string_view digest, GLuint shader, std::size_t bytes) {
        kept_.push_back({std::string(digest), shader, bytes});
        bytes_ += bytes;
        while (kept_.size() > kMaxKept || (bytes_ > kMaxKeptBytes && kept_.size() > 1)) drop(kept_.begin());
    }

private:
    static constexpr std::size_t kMaxKept = 16;
    static constexpr std::size_t kMaxKeptBytes = 16u << 20;
    struct Kept {
        std::string digest;
        GLuint shader;
        std::size_t bytes;
    };
    // A shader attached to a program goes once the program does.
    void drop(std::deque<Kept>::iterator it) {
        glDeleteShader(it->shader);
        bytes_ -= it->bytes;
        kept_.erase(it);
    }
    std::deque<Kept> kept_;  // the oldest first
    std::size_t bytes_ = 0;
};

KeptShaders& keptShaders() {
    static KeptShaders kept;
    return kept;
}

// The start of a small file of the kernel's, up to `size` - 1 bytes, ended by a 0; false when
// it cannot be read.
bool readStart(const char* path, char* out, std::size_t size) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ssize_t n;
    do {
        n = read(fd, out, size - 1);
    } while (n < 0 && errno == EINTR);
    close(fd);
    if (n <= 0) return false;
    out[n] = '\0';
    return true;
}

// The helper's own peak of resident memory: its address space's high-water mark, which starts
// anew at the exec. Not the process's maximum from getrusage: the kernel carries that across
// an exec from the address space the spawn shared with the parent, so a helper started by a
// process that once held more than the limit would read as over it on every text.
std::uint64_t peakResidentBytes() {
    char buffer[4096];
    if (!readStart("/proc/self/status", buffer, sizeof buffer)) return 0;
    const char* line = std::strstr(buffer, "\nVmHWM:");
    unsigned long long kilobytes = 0;
    if (!line || std::sscanf(line + 7, "%llu", &kilobytes) != 1) return 0;
    return kilobytes * 1024;
}

// Whether no thread of the GL's shader cache has work: the GL hands what it made to threads of
// its own ("disk$0", ... in their names, after the program's), which write it to the cache
// files at the lowest priority. Each is woken (runnable) when a write is queued for it and
// sleeps again only once nothing is left; one that sleeps now has written what was queued.
bool shaderCacheWritten() {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return true;
    bool idle = true;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        char stat[512];
        if (!readStart((std::string("/proc/self/task/") + task->d_name + "/stat").c_str(), stat, sizeof stat)) continue;
        // "tid (name) state ...": the name may hold spaces and brackets, the state follows
        // the last ')'.
        const char* open = std::strchr(stat, '(');
        const char* close = std::strrchr(stat, ')');
        if (!open || !close || close < open || close[1] != ' ') continue;
        if (std::string_view(open + 1, static_cast<std::size_t>(close - open - 1)).find("disk$") ==
            std::string_view::npos)
            continue;
        if (close[2] != 'S') {
            idle = false;
            break;
        }
    }
    closedir(tasks);
    return idle;
}

// Waits until the GL has written to its shader cache what the draw made (the machine code of
// the program for the draw's state): the parent's own first draw of the program then finds it
// there and does not make it again. The writers' low priority leaves them waiting while the
// machine is busy, for a fraction of a second: far less than the parent's making the code
// itself would take then. A writer that never gets to run is not waited for past a far bound
// of the clock: the answer stands, and the parent makes the code itself.
void waitForShaderCacheWrites() {
    constexpr double kFarBoundSeconds = 30;
    timespec start{}, now{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (long pause = 1000000; !shaderCacheWritten(); pause = std::min(pause * 2, 16000000L)) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (static_cast<double>(now.tv_sec - start.tv_sec) + static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9 >
            kFarBoundSeconds)
            return;
        const timespec wait{0, pause};
        nanosleep(&wait, nullptr);
    }
}

// A result frame; `compiled` counts the shaders compiled for the request.
std::string result(GLint status, int compiled, const std::string& log) {
    std::string body(1, status != 0 ? 1 : 0);
    body += static_cast<char>(compiled);
    appendWord64(body, peakResidentBytes());
    body += log;
    return frame(kResult, body);
}

// The shader of the stage whose text has the digest: a kept one, else the text compiled now
// (and kept). 0 when the GL made none.
GLuint shaderFor(std::uint32_t stage, std::string_view digest, std::string_view text, int& compiled) {
    if (const GLuint kept = keptShaders().find(digest)) return kept;
    GLint status = 0;
    const GLuint shader = compiledShader(stage, text, status);
    ++compiled;
    if (shader) keptShaders().keep(digest, shader, text.size());
    return shader;
}

// The textures a first draw samples, one of each kind a sampler reads (2D and cube): filtered
// linearly without mipmaps and clamped to their edges. This GL makes a program's machine code
// for the state of the textures it samples, and that state costs it several times what a
// texture filtered to the nearest texel (or none at all) costs: a program the helper drew
// within its limits is one whose first textured draw in the game stays within them too. It
// is also what sprites and drawing targets are most often sampled with: a game that draws
// from such textures into its drawing buffer with the helper's other state (blending off)
// finds the code the helper made in the GL's shader cache.
GLuint samplerTexture(GLenum target) {
    static GLuint textures[2] = {};
    GLuint& texture = textures[target == GL_TEXTURE_CUBE_MAP ? 1 : 0];
    if (texture != 0) return texture;
    const GLubyte white[4] = {255, 255, 255, 255};
    glGenTextures(1, &texture);
    glBindTexture(target, texture);
    if (target == GL_TEXTURE_2D) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    } else {
        for (GLenum face = 0; face < 6; ++face)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    }
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// The name of the program's active uniform or attribute at the index, with its size and type.
struct Active {
    std::string name;
    GLint size = 0;
    GLenum type = 0;
};
Active active(GLuint program, GLuint index, bool uniform) {
    GLint longest = 0;
    glGetProgramiv(program, uniform ? GL_ACTIVE_UNIFORM_MAX_LENGTH : GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &longest);
    Active a;
    a.name.resize(static_cast<std::size_t>(std::max(longest, 1)));
    GLsizei length = 0;
    (uniform ? glGetActiveUniform : glGetActiveAttrib)(program, index, static_cast<GLsizei>(a.name.size()), &length,
                                                       &a.size, &a.type, a.name.data());
    a.name.resize(static_cast<std::size_t>(std::clamp<GLsizei>(length, 0, static_cast<GLsizei>(a.name.size()))));
    return a;
}

// Gives every sampler the program in use reads (each element of a sampler array) a texture
// unit of its own, with a texture of the sampler's kind bound there.
void bindSamplerTextures(GLuint program) {
    GLint uniforms = 0, units = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    GLint unit = 0;
    for (GLint i = 0; i < uniforms && unit < units; ++i) {
        const Active sampler = active(program, static_cast<GLuint>(i), true);
        if (sampler.type != GL_SAMPLER_2D && sampler.type != GL_SAMPLER_CUBE) continue;
        const GLenum target = sampler.type == GL_SAMPLER_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
        const GLuint texture = samplerTexture(target);
        std::vector<GLint> assigned;
        for (GLint element = 0; element < sampler.size && unit < units; ++element) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glBindTexture(target, texture);
            assigned.push_back(unit++);
        }
        // An array's values start at its first element's location.
        glUniform1iv(glGetUniformLocation(program, sampler.name.c_str()), static_cast<GLsizei>(assigned.size()),
                     assigned.data());
    }
    glActiveTexture(GL_TEXTURE0);
}

// Feeds every attribute the program reads from an array of floats of its size, as games feed
// them (this GL makes the vertex stage's code for the arrays' formats); the locations enabled.
std::vector<GLuint> enableAttributeArrays(GLuint program) {
    static GLuint buffer = 0;
    if (buffer == 0) {
        // Three vertices of the widest attribute column (a vec4), all zeros.
        const GLfloat zeros[3 * 4] = {};
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof zeros, zeros, GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    GLint attributes = 0;
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &attributes);
    std::vector<GLuint> enabled;
    for (GLint i = 0; i < attributes; ++i) {
        const Active attribute = active(program, static_cast<GLuint>(i), false);
        const GLint location = glGetAttribLocation(program, attribute.name.c_str());
        if (location < 0) continue;
        // A matrix takes a location for each of its columns.
        int components = 1, columns = 1;
        switch (attribute.type) {
            case GL_FLOAT_VEC2: components = 2; break;
            case GL_FLOAT_VEC3: components = 3; break;
            case GL_FLOAT_VEC4: components = 4; break;
            case GL_FLOAT_MAT2: components = columns = 2; break;
            case GL_FLOAT_MAT3: components = columns = 3; break;
            case GL_FLOAT_MAT4: components = columns = 4; break;
            default: break;
        }
        for (int column = 0; column < columns; ++column) {
            const GLuint at = static_cast<GLuint>(location + column);
            glVertexAttribPointer(at, components, GL_FLOAT, GL_FALSE, 0, nullptr);
            glEnableVertexAttribArray(at);
            enabled.push_back(at);
        }
    }
    return enabled;
}

// Draws the program once on one pixel of a framebuffer of the helper's own, as a game's first
// draw reads it: a texture on every sampler, an array on every attribute. This GL makes a
// program's machine code at its first draw. True when the GL drew it without an error.
bool drawOnce(GLuint program) {
    static GLuint framebuffer = 0;
    if (framebuffer == 0) {
        // A WebGL drawing buffer's kind: RGBA colour with packed depth and stencil (the GL
        // makes the code for the buffers it writes too).
        constexpr GLenum kDepth24Stencil8 = 0x88F0;
        GLuint texture = 0, depthStencil = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenRenderbuffers(1, &depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, kDepth24Stencil8, 1, 1);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        glViewport(0, 0, 1, 1);
    }
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glUseProgram(program);
    bindSamplerTextures(program);
    const std::vector<GLuint> arrays = enableAttributeArrays(program);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Reading the pixel waits for the draw.
    GLubyte pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    const bool drawn = glGetError() == GL_NO_ERROR;
    for (GLuint at : arrays) glDisableVertexAttribArray(at);
    glUseProgram(0);
    return drawn;
}

// The answer to a compile request: the shader compiled and kept.
bool compile(std::string_view body) {
    if (body.size() < 4 + kDigestSize) return writeAll(kSocketFd, result(0, 0, "no stage"));
    int compiled = 0;
    const GLuint shader = shaderFor(readWord(body, 0), body.substr(4, kDigestSize), body.substr(4 + kDigestSize),
                                    compiled);
    if (!shader) return writeAll(kSocketFd, result(0, compiled, "no shader of that stage"));
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    return writeAll(kSocketFd, result(status, compiled, infoLog(shader, glGetShaderiv, glGetShaderInfoLog)));
}

// The answers to a link request: the program linked of the kept shaders, then, once it
// linked, drawn once.
bool link(std::string_view body) {
    constexpr std::size_t kHead = 2 * kDigestSize + 4;
    if (body.size() < kHead || readWord(body, 2 * kDigestSize) > body.size() - kHead)
        return writeAll(kSocketFd, result(0, 0, "no vertex text"));
    const std::uint32_t vertexLength = readWord(body, 2 * kDigestSize);
    const std::string_view texts = body.substr(kHead);
    int compiled = 0;
    GLint status = 0;
    std::string log;
    const GLuint program = glCreateProgram();
    // Each shader is attached as soon as it is found: a compile of the other may let it go.
    const GLuint vertex = shaderFor(GL_VERTEX_SHADER, body.substr(0, kDigestSize), texts.substr(0, vertexLength),
                                    compiled);
    if (program && vertex) glAttachShader(program, vertex);
    const GLuint fragment = shaderFor(GL_FRAGMENT_SHADER, body.substr(kDigestSize, kDigestSize),
                                      texts.substr(vertexLength), compiled);
    if (program && vertex && fragment) {
        glAttachShader(program, fragment);
        glLinkProgram(program);
        glGetProgramiv(program, GL_LINK_STATUS, &status);
        log = infoLog(program, glGetProgramiv, glGetProgramInfoLog);
    }
    bool sent = writeAll(kSocketFd, result(status, compiled, log));
    if (sent && status != 0) {
        const bool drawn = drawOnce(program);
        if (drawn) waitForShaderCacheWrites();
        sent = writeAll(kSocketFd, result(drawn ? 1 : 0, 0, {}));
    }
    if (program) glDeleteProgram(program);
    return sent;
}

std::string argument(int argc, char** argv, const char* name) {
    const std::size_t n = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && std::strncmp(argv[i], name, n) == 0) return argv[i] + n;
    }
    return {};
}

}  // namespace

std::string frame(Message message, std::string_view body) {
    std::string out;
    appendWord(out, static_cast<std::uint32_t>(body.size() + 1));
    out += static_cast<char>(message);
    out += body;
    return out;
}

void appendWord(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xff);
}

void appendWord64(std::string& out, std::uint64_t value) {
    appendWord(out, static_cast<std::uint32_t>(value));
    appendWord(out, static_cast<std::uint32_t>(value >> 32));
}

std::uint32_t readWord(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

std::uint64_t readWord64(std::string_view bytes, std::size_t at) {
    return readWord(bytes, at) | (static_cast<std::uint64_t>(readWord(bytes, at + 4)) << 32);
}

int run(int argc, char** argv) {
    // A text that ends the helper leaves no core file behind, and the helper ends with its
    // parent, whatever it was doing then.
    prctl(PR_SET_DUMPABLE, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    prctl(PR_SET_NAME, "nimbo-shaders");
    const std::string parent = argument(argc, argv, "--parent=");
    if (parent.empty() || getppid() != static_cast<pid_t>(std::atoll(parent.c_str()))) return 0;

    // The display the parent draws on, so that the helper's GL is the parent's.
    const std::string platform = argument(argc, argv, "--platform=");
    if (platform == "x11") EAGLContext::openDisplayOnX11(argument(argc, argv, "--x11-display="));
    std::shared_ptr<EAGLContext> context = EAGLContext::create(kEAGLRenderingAPIOpenGLES2);
    std::string hello(1, 0);
    if (!context || !EAGLContext::setCurrentContext(context)) {
        hello += "no GL context";
    } else if (EAGLContext::displayPlatform() != platform) {
        hello += "EGL display " + EAGLContext::displayPlatform() + ", not the parent's " + platform;
    } else {
        hello[0] = 1;
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        hello += "EGL " + platform + ", " + (renderer ? renderer : "");
    }
    if (!writeAll(kSocketFd, frame(kHello, hello)) || hello[0] == 0) return 1;

    for (std::string body; readFrame(kSocketFd, body);) {
        const std::string_view request = std::string_view(body).substr(1);
        if (body[0] != kCompile && body[0] != kLink) return 1;
        if (!(body[0] == kCompile ? compile(request) : link(request))) return 0;
    }
    return 0;
}

}  // namespace gl::compilehelper
