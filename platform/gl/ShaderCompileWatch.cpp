#include "platform/gl/ShaderCompileWatch.h"

#include <GLES2/gl2.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/gl/EAGLContext.h"
#include "platform/gl/ShaderCompileHelper.h"

extern char** environ;

namespace gl {

namespace {

constexpr const char* kTag = "gl";
// How often the helper's processor time and memory are looked at while it works.
constexpr int kSampleMilliseconds = 10;
// No more verdicts are kept (the oldest go all at once).
constexpr std::size_t kMaxVerdicts = 1 << 16;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string readSmallFile(const std::string& path) {
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[1024];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return text;
}

// What a live process has used: processor seconds of all its threads, resident bytes.
struct Usage {
    double processorSeconds = 0;
    std::int64_t residentBytes = 0;
};

Usage usageOf(pid_t pid) {
    Usage usage;
    const std::string prefix = "/proc/" + std::to_string(pid);
    const std::string stat = readSmallFile(prefix + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close != std::string::npos) {
        // After the name: state, then utime and stime as the 12th and 13th fields.
        unsigned long long user = 0, system = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu",
                        &user, &system) == 2) {
            usage.processorSeconds =
                static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
    }
    long long size = 0, resident = 0;
    if (std::sscanf(readSmallFile(prefix + "/statm").c_str(), "%lld %lld", &size, &resident) == 2) {
        usage.residentBytes = resident * static_cast<std::int64_t>(sysconf(_SC_PAGESIZE));
    }
    return usage;
}

// How a process ended, for a log.
std::string endText(int status) {
    char text[128];
    if (WIFSIGNALED(status)) {
        std::snprintf(text, sizeof text, "signal %d, %s", WTERMSIG(status), strsignal(WTERMSIG(status)));
    } else if (WIFEXITED(status)) {
        std::snprintf(text, sizeof text, "exit status %d", WEXITSTATUS(status));
    } else {
        std::snprintf(text, sizeof text, "status %d", status);
    }
    return text;
}

std::string digest(char kind, std::string_view first, std::string_view second = {}) {
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    std::string lengths;
    compilehelper::appendWord64(lengths, first.size());
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    EVP_DigestUpdate(context, &kind, 1);
    EVP_DigestUpdate(context, lengths.data(), lengths.size());
    EVP_DigestUpdate(context, first.data(), first.size());
    EVP_DigestUpdate(context, second.data(), second.size());
    EVP_DigestFinal_ex(context, bytes, &length);
    EVP_MD_CTX_free(context);
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

// The environment of a helper: the process's own. A helper in a build with AddressSanitizer
// leaves the signals of a fault to their default: a GL compiler that faults ends the helper,
// which is its job, and no report of the system GL's fault is printed. Nor does it hold freed
// memory back in a quarantine: the helper's memory limit weighs what the GL's compiler keeps,
// and the GL frees and allocates hundreds of megabytes on a large shader.
std::vector<std::string> helperEnvironment() {
    std::vector<std::string> env;
    constexpr const char* kQuiet =
        "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:detect_leaks=0:"
        "quarantine_size_mb=0";
    bool hasOptions = false;
    for (char** e = environ; e && *e; ++e) {
        env.emplace_back(*e);
        if (kAddressSanitizer && env.back().rfind("ASAN_OPTIONS=", 0) == 0) {
            env.back() += std::string(":") + kQuiet;
            hasOptions = true;
        }
    }
    if (kAddressSanitizer && !hasOptions) env.push_back(std::string("ASAN_OPTIONS=") + kQuiet);
    return env;
}

// Whether a helper's end on a text is the GL's own doing: a fault, an abort or an exit of
// its own. A kill from outside (the kernel's memory killer, a user) or an overrun of the
// clock on a busy machine says nothing of the text.
bool earnedByTheGL(int status) {
    if (!WIFSIGNALED(status)) return true;
    switch (WTERMSIG(status)) {
        case SIGSEGV:
        case SIGFPE:
        case SIGBUS:
        case SIGILL:
        case SIGABRT:
        case SIGTRAP:
        case SIGSYS:
            return true;
        default:
            return false;
    }
}

// The helper program: the one installed beside the running program, else the one its build
// made.
std::string defaultHelperProgram() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string path(self, static_cast<std::size_t>(n));
        path = path.substr(0, path.rfind('/') + 1) + compilehelper::kProgramName;
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return NIMBO_SHADER_COMPILE_HELPER;
}

}  // namespace

struct ShaderCompileWatch::Impl {
    std::string program = defaultHelperProgram();
    Limits limits;
    bool watching = true;
    std::atomic<pid_t> pid{0};  // the helper's, 0 when none runs
    std::atomic<int> started{0};
    std::atomic<int> jobs{0};
    std::atomic<int> compiles{0};
    std::atomic<int> links{0};
    std::atomic<int> draws{0};
    int fd = -1;  // its socket
    bool greeted = false;
    std::string received;
    // Helpers that may start now (Limits::helperStarts), as of `refilled`.
    double startsLeft = Limits{}.helperStarts;
    Clock::time_point refilled = Clock::now();
    std::unordered_map<std::string, Verdict> verdicts;

    // How an exchange with the helper ended.
    enum class End { Answered, Died, OverProcessor, OverTime, OverMemory };

    bool mayStart();
    bool spawn(std::string& error);
    bool ready(std::string& error);
    bool greet(std::string& error, bool& killed);
    Verdict judgeOnce(const std::string& key, compilehelper::Message kind, const std::string& body);
    Verdict judge(compilehelper::Message kind, const std::string& body, bool& earned);
    End exchange(const std::string& request, std::string& answer, bool start, int& status);
    int reap(bool kill);
    void stop() { reap(true); }
    void forget();
};

// Takes one of the starts the limits allow now.
bool ShaderCompileWatch::Impl::mayStart() {
    const Clock::time_point now = Clock::now();
    if (limits.helperStartSeconds > 0) {
        startsLeft = std::min<double>(limits.helperStarts,
                                      startsLeft + std::chrono::duration<double>(now - refilled).count() /
                                                       limits.helperStartSeconds);
    }
    refilled = now;
    if (startsLeft < 1) return false;
    startsLeft -= 1;
    return true;
}

bool ShaderCompileWatch::Impl::spawn(std::string& error) {
    if (!mayStart()) {
        error = "too many helpers ended lately";
        return false;
    }
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        error = std::string("no socket: ") + std::strerror(errno);
        return false;
    }
    // The helper's end goes to its fd 3; one that is 3 already would keep its close-on-exec.
    if (sockets[1] == compilehelper::kSocketFd) {
        const int moved = fcntl(sockets[1], F_DUPFD_CLOEXEC, 10);
        close(sockets[1]);
        sockets[1] = moved;
    }
    // The helper draws on the process's EGL display.
    const std::string platform = EAGLContext::displayPlatform();
    std::vector<std::string> args{compilehelper::kProgramName, "--parent=" + std::to_string(getpid()),
                                  "--platform=" + platform};
    if (platform == "x11") args.push_back("--x11-display=" + EAGLContext::x11DisplayName());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = helperEnvironment();
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Nothing of the process but the socket reaches the helper: no other descriptor, no
    // blocked or ignored signal.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], compilehelper::kSocketFd);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, compilehelper::kSocketFd + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int spawned = sockets[1] < 0 ? EMFILE
                                       : posix_spawn(&child, program.c_str(), &actions, &attributes,
                                                     argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (sockets[1] >= 0) close(sockets[1]);
    if (spawned != 0) {
        close(sockets[0]);
        error = "cannot run " + program + ": " + std::strerror(spawned);
        foundation::logf(foundation::LogLevel::Warning, kTag, "shader compile helper: %s", error.c_str());
        return false;
    }
    fcntl(sockets[0], F_SETFL, fcntl(sockets[0], F_GETFL) | O_NONBLOCK);
    foundation::logf(foundation::LogLevel::Info, kTag, "shader compile helper %d starts", static_cast<int>(child));
    pid = child;
    ++started;
    fd = sockets[0];
    greeted = false;
    received.clear();
    return true;
}

// A helper that has said hello, started when none runs (or the last one ended while idle).
bool ShaderCompileWatch::Impl::ready(std::string& error) {
    if (pid != 0) {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        pollfd idle{fd, POLLIN, 0};
        if (ended != 0) {
            // One started ahead (prepare) may have met its end before it was needed: a
            // fresh one takes its place.
            if (!greeted)
                foundation::logf(foundation::LogLevel::Warning, kTag, "shader compile helper %d ended (%s) while it started",
                                 static_cast<int>(pid), endText(status).c_str());
            forget();
        } else if (greeted && poll(&idle, 1, 0) > 0) {
            // An idle helper says nothing: one that closed its end or wrote is done for.
            stop();
        }
    }
    if (greeted) return true;
    // A helper killed while it started (the kernel's memory killer, a signal) costs the
    // text nothing while the limits allow another start; one that overran them, or ended
    // by itself, leaves the text refused and a later one tries again.
    error.clear();
    for (bool killed = true; killed;) {
        std::string why;
        if (pid == 0 && !spawn(why)) {
            // Why the last start failed says more than that no more may start.
            if (error.empty()) error = why;
            return false;
        }
        if (greet(error, killed)) return true;
    }
    return false;
}

// Waits for a new helper's hello, judging its start by its processor time; false (and the
// helper stopped) when it gives none, with `killed` when a signal ended it.
bool ShaderCompileWatch::Impl::greet(std::string& error, bool& killed) {
    const pid_t helper = pid;
    std::string hello;
    int status = 0;
    const End end = exchange({}, hello, true, status);
    killed = end == End::Died && WIFSIGNALED(status);
    if (end == End::Answered && hello.size() >= 2 && hello[0] == compilehelper::kHello && hello[1] == 1) {
        greeted = true;
        foundation::logf(foundation::LogLevel::Info, kTag, "shader compile helper %d runs on %s",
                         static_cast<int>(pid), hello.substr(2).c_str());
        return true;
    }
    stop();
    char text[256];
    switch (end) {
        case End::Answered:
            error = hello.size() > 2 ? hello.substr(2) : "it said no hello";
            break;
        case End::Died:
            error = "it ended (" + endText(status) + ")";
            break;
        case End::OverProcessor:
            std::snprintf(text, sizeof text, "it ran past %g s of processor time while it started",
                          limits.startProcessorSeconds);
            error = text;
            break;
        case End::OverTime:
            std::snprintf(text, sizeof text, "it did not start within %g s on the clock", limits.seconds);
            error = text;
            break;
        case End::OverMemory:
            std::snprintf(text, sizeof text, "it took more than %lld MiB while it started",
                          static_cast<long long>(limits.residentBytes >> 20));
            error = text;
            break;
    }
    foundation::logf(foundation::LogLevel::Warning, kTag, "shader compile helper %d did not start: %s",
                     static_cast<int>(helper), error.c_str());
    return false;
}

// Sends the request (none for a hello or a first draw) and waits for the helper's next
// frame, watching its processor time (all of it, against the start's limit, for a start),
// its memory and the clock while it gains no processor time. `status` gets how a helper
// that ended, ended.
ShaderCompileWatch::Impl::End ShaderCompileWatch::Impl::exchange(const std::string& request,
                                                                 std::string& answer, bool start,
                                                                 int& status) {
    const double processorAtStart = start ? 0 : usageOf(pid).processorSeconds;
    const double processorLimit = start ? limits.startProcessorSeconds : limits.processorSeconds;
    double processorSeen = processorAtStart;
    Clock::time_point lastWork = Clock::now();
    std::size_t sent = 0;
    End end = End::Answered;
    for (;;) {
        // A whole frame in: the answer.
        if (received.size() >= 4) {
            const std::uint32_t length = compilehelper::readWord(received, 0);
            if (length == 0 || length > compilehelper::kMaxFrame) {
                end = End::Died;
                break;
            }
            if (received.size() >= 4 + static_cast<std::size_t>(length)) {
                answer = received.substr(4, length);
                received.erase(0, 4 + static_cast<std::size_t>(length));
                return End::Answered;
            }
        }
        pollfd p{fd, static_cast<short>(POLLIN | (sent < request.size() ? POLLOUT : 0)), 0};
        const int ready = poll(&p, 1, kSampleMilliseconds);
        if (ready < 0 && errno != EINTR) {
            end = End::Died;
            break;
        }
        if (ready > 0 && (p.revents & POLLOUT) && sent < request.size()) {
            const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
                end = End::Died;
                break;
            }
        }
        if (ready > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
            char buffer[16384];
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                received.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                end = End::Died;
                break;
            }
        }
        const Usage usage = usageOf(pid);
        if (usage.processorSeconds > processorSeen) {
            processorSeen = usage.processorSeconds;
            lastWork = Clock::now();
        }
        if (usage.processorSeconds - processorAtStart > processorLimit) {
            end = End::OverProcessor;
        } else if (usage.residentBytes > limits.residentBytes) {
            end = End::OverMemory;
        } else if (secondsSince(lastWork) > limits.seconds) {
            end = End::OverTime;
        } else {
            continue;
        }
        break;
    }
    status = reap(end != End::Died);
    return end;
}

// Waits for the helper's end (after killing it, or after its socket closed), closes its
// socket and forgets it; how it ended.
int ShaderCompileWatch::Impl::reap(bool kill) {
    int status = 0;
    if (pid != 0) {
        bool reaped = false;
        if (!kill) {
            // It closed its socket as it ended: give it a moment to be gone.
            for (int i = 0; i < 400 && !reaped; ++i) {
                const pid_t r = waitpid(pid, &status, WNOHANG);
                if (r == pid || (r < 0 && errno != EINTR))
                    reaped = true;
                else
                    poll(nullptr, 0, 5);
            }
        }
        if (!reaped) {
            ::kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    forget();
    return status;
}

// Lets go of a helper that has been waited for.
void ShaderCompileWatch::Impl::forget() {
    if (fd >= 0) close(fd);
    fd = -1;
    pid = 0;
    greeted = false;
    received.clear();
}

// The verdict of memory on the text or program of the key, else of a helper, kept when the
// GL earned it.
ShaderCompileWatch::Verdict ShaderCompileWatch::Impl::judgeOnce(const std::string& key, compilehelper::Message kind,
                                                                const std::string& body) {
    if (auto it = verdicts.find(key); it != verdicts.end()) return it->second;
    if (body.size() + 1 > compilehelper::kMaxFrame) {
        return {true, kind == compilehelper::kLink ? "this program is too large for the GL's linker"
                                                   : "this shader is too large for the GL's compiler"};
    }
    bool earned = false;
    Verdict verdict = judge(kind, body, earned);
    if (earned) {
        if (verdicts.size() >= kMaxVerdicts) verdicts.clear();
        verdicts.emplace(key, verdict);
    }
    return verdict;
}

// Sends a compile or a link to a helper and judges how it went; a link is judged again on
// the program's first draw.
ShaderCompileWatch::Verdict ShaderCompileWatch::Impl::judge(compilehelper::Message kind, const std::string& body,
                                                            bool& earned) {
    const bool program = kind == compilehelper::kLink;
    const char* what = program ? "program" : "shader";
    char text[512];
    std::string error;
    earned = false;
    if (!ready(error)) {
        std::snprintf(text, sizeof text, "no helper can judge this %s safely (%s)", what, error.c_str());
        return {true, text};
    }
    ++jobs;
    const char* who = program ? "linker" : "compiler";
    std::string request = compilehelper::frame(kind, body);
    std::string answer;
    int status = 0;
    End end = End::Answered;
    for (bool linked = false;;) {
        end = exchange(request, answer, false, status);
        if (end == End::Answered &&
            (answer.size() < compilehelper::kResultHead || answer[0] != compilehelper::kResult ||
             static_cast<std::int64_t>(compilehelper::readWord64(answer, 3)) > limits.residentBytes)) {
            // The peak of its memory passed the limit between two looks: it is spent.
            end = answer.size() >= compilehelper::kResultHead && answer[0] == compilehelper::kResult
                      ? End::OverMemory
                      : End::Died;
            stop();
        }
        if (end != End::Answered) break;
        compiles += static_cast<unsigned char>(answer[2]);
        if (!program) break;
        if (linked) {
            ++draws;
            break;
        }
        ++links;
        // A program the GL linked is drawn once before the process may draw it.
        if (answer[1] == 0) break;
        linked = true;
        who = "first draw";
        request.clear();
    }
    earned = end != End::OverTime && (end != End::Died || earnedByTheGL(status));
    switch (end) {
        case End::Answered:
            return {};
        case End::Died:
            std::snprintf(text, sizeof text, "the GL's %s died on this %s (%s)", who, what, endText(status).c_str());
            break;
        case End::OverProcessor:
            std::snprintf(text, sizeof text, "the GL's %s ran past %g s of processor time on this %s", who,
                          limits.processorSeconds, what);
            break;
        case End::OverTime:
            std::snprintf(text, sizeof text, "the GL's %s gave no answer within %g s on this %s", who,
                          limits.seconds, what);
            break;
        case End::OverMemory:
            std::snprintf(text, sizeof text, "the GL's %s took more than %lld MiB on this %s", who,
                          static_cast<long long>(limits.residentBytes >> 20), what);
            break;
    }
    foundation::logf(foundation::LogLevel::Warning, kTag, "%s; it is refused%s", text, earned ? "" : " this time");
    return {true, text};
}

ShaderCompileWatch& ShaderCompileWatch::shared() {
    // Never destroyed: the process's end closes the socket, and the helper ends with it.
    static ShaderCompileWatch* watch = new ShaderCompileWatch();
    return *watch;
}

ShaderCompileWatch::ShaderCompileWatch() : impl_(std::make_unique<Impl>()) {}

ShaderCompileWatch::~ShaderCompileWatch() {
    impl_->stop();
}

void ShaderCompileWatch::prepare() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!impl_->watching || impl_->pid != 0) return;
    std::string error;
    impl_->spawn(error);
}

ShaderCompileWatch::Verdict ShaderCompileWatch::compile(unsigned stage, std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!impl_->watching) return {};
    const std::string key = digest(stage == GL_VERTEX_SHADER ? 'v' : 'f', text);
    std::string body;
    compilehelper::appendWord(body, stage);
    body.append(key).append(text);
    return impl_->judgeOnce(key, compilehelper::kCompile, body);
}

ShaderCompileWatch::Verdict ShaderCompileWatch::link(std::string_view vertexText,
                                                     std::string_view fragmentText) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!impl_->watching) return {};
    // The helper links the shaders it compiled for these texts (or compiles a text again
    // that it no longer keeps).
    std::string body = digest('v', vertexText) + digest('f', fragmentText);
    compilehelper::appendWord(body, static_cast<std::uint32_t>(vertexText.size()));
    body.append(vertexText).append(fragmentText);
    return impl_->judgeOnce(digest('l', vertexText, fragmentText), compilehelper::kLink, body);
}

int ShaderCompileWatch::helperProcess() const {
    return impl_->pid.load();
}

ShaderCompileWatch::Counts ShaderCompileWatch::counts() const {
    return {impl_->started.load(), impl_->jobs.load(), impl_->compiles.load(), impl_->links.load(),
            impl_->draws.load()};
}

void ShaderCompileWatch::setLimits(const Limits& limits) {
    std::lock_guard<std::mutex> lock(mutex_);
    impl_->limits = limits;
    impl_->startsLeft = std::min<double>(impl_->startsLeft, limits.helperStarts);
}

ShaderCompileWatch::Limits ShaderCompileWatch::limits() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return impl_->limits;
}

void ShaderCompileWatch::setWatching(bool watching) {
    std::lock_guard<std::mutex> lock(mutex_);
    impl_->watching = watching;
}

void ShaderCompileWatch::setHelperProgram(std::string path) {
    std::lock_guard<std::mutex> lock(mutex_);
    impl_->stop();
    impl_->program = std::move(path);
}

std::string ShaderCompileWatch::helperProgram() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return impl_->program;
}

}  // namespace gl
