#include "platform/gl/ShaderCompileHelper.h"

#include <GLES2/gl2.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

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

std::uint64_t peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

std::string result(GLint status, const std::string& log) {
    std::string body(1, status != 0 ? 1 : 0);
    appendWord64(body, peakResidentBytes());
    body += log;
    return frame(kResult, body);
}

// Compiles the shader of a compile request.
std::string compile(std::string_view body) {
    if (body.size() < 4) return result(0, "no stage");
    GLint status = 0;
    const GLuint shader = compiledShader(readWord(body, 0), body.substr(4), status);
    if (!shader) return result(0, "no shader of that stage");
    const std::string log = infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
    glDeleteShader(shader);
    return result(status, log);
}

// Compiles the two shaders of a link request and links them.
std::string link(std::string_view body) {
    if (body.size() < 4 || readWord(body, 0) > body.size() - 4) return result(0, "no vertex text");
    const std::uint32_t vertexLength = readWord(body, 0);
    GLint vertexStatus = 0, fragmentStatus = 0, status = 0;
    const GLuint vertex = compiledShader(GL_VERTEX_SHADER, body.substr(4, vertexLength), vertexStatus);
    const GLuint fragment = compiledShader(GL_FRAGMENT_SHADER, body.substr(4 + vertexLength), fragmentStatus);
    const GLuint program = glCreateProgram();
    std::string log;
    if (program && vertex && fragment) {
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        glGetProgramiv(program, GL_LINK_STATUS, &status);
        log = infoLog(program, glGetProgramiv, glGetProgramInfoLog);
    }
    if (program) glDeleteProgram(program);
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    return result(status, log);
}

std::string argument(int argc, char** argv, const char* name) {
    const std::size_t n = std::strlen(name);
    for (int i = 2; i < argc; ++i) {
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
        std::string answer;
        if (body[0] == kCompile) {
            answer = compile(request);
        } else if (body[0] == kLink) {
            answer = link(request);
        } else {
            return 1;
        }
        if (!writeAll(kSocketFd, answer)) return 0;
    }
    return 0;
}

}  // namespace gl::compilehelper
