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

// The running binary started with the helper flag becomes a helper here, before main and
// before anything else of the program runs.
__attribute__((constructor)) void becomeShaderCompileHelper(int argc, char** argv, char**) {
    if (argc > 1 && argv && argv[1] && std::strcmp(argv[1], compilehelper::kHelperFlag) == 0) {
        _exit(compilehelper::run(argc, argv));
    }
}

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
// which is its job, and no report of the system GL's fault is printed.
std::vector<std::string> helperEnvironment() {
    std::vector<std::string> env;
    constexpr const char* kQuiet =
        "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:detect_leaks=0";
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

}  // namespace

struct ShaderCompileWatch::Impl {
    std::string program = "/proc/self/exe";
    Limits limits;
    bool watching = true;
    std::atomic<pid_t> pid{0};  // the helper's, 0 when none runs
    std::atomic<int> started{0};
    std::atomic<int> jobs{0};
    int fd = -1;  // its socket
    bool greeted = false;
    std::string received;
    // Why no helper can judge a text, once one could not start.
    std::string unavailable;
    std::unordered_map<std::string, Verdict> verdicts;

    // How an exchange with the helper ended.
    enum class End { Answered, Died, OverProcessor, OverTime, OverMemory };

    bool spawn(std::string& error);
    bool ready(std::string& error);
    bool greet(std::string& error);
    End exchange(const std::string& request, std::string& answer, bool start, int& status);
    int reap(bool kill);
    void stop() { reap(true); }
    void forget();
};

bool ShaderCompileWatch::Impl::spawn(std::string& error) {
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
    std::vector<std::string> args{"nimbo-shader-compile-helper", compilehelper::kHelperFlag,
                                  "--parent=" + std::to_string(getpid()), "--platform=" + platform};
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
        return false;
    }
    fcntl(sockets[0], F_SETFL, fcntl(sockets[0], F_GETFL) | O_NONBLOCK);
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
            forget();
        } else if (greeted && poll(&idle, 1, 0) > 0) {
            // An idle helper says nothing: one that closed its end or wrote is done for.
            stop();
        }
    }
    if (greeted) return true;
    // A helper started ahead (prepare) may have met its end before it was needed: it gets
    // one fresh successor.
    const bool startedAhead = pid != 0;
    if (pid == 0 && !spawn(error)) return false;
    if (greet(error)) return true;
    return startedAhead && spawn(error) && greet(error);
}

// Waits for a new helper's hello; false (and the helper stopped) when it gives none.
bool ShaderCompileWatch::Impl::greet(std::string& error) {
    std::string hello;
    int status = 0;
    const End end = exchange({}, hello, true, status);
    if (end != End::Answered || hello.size() < 2 || hello[0] != compilehelper::kHello || hello[1] != 1) {
        if (end == End::Answered) {
            error = hello.size() > 2 ? hello.substr(2) : "it said no hello";
        } else if (end == End::Died) {
            error = "it ended (" + endText(status) + ")";
        } else {
            error = "it did not start within its limits";
        }
        stop();
        return false;
    }
    greeted = true;
    foundation::logf(foundation::LogLevel::Info, kTag, "shader compile helper %d runs on %s",
                     static_cast<int>(pid), hello.substr(2).c_str());
    return true;
}

// Sends the request (none for a hello) and waits for the helper's next frame, watching its
// processor time (not for a start), its memory and the clock. `status` gets how a helper that
// ended, ended.
ShaderCompileWatch::Impl::End ShaderCompileWatch::Impl::exchange(const std::string& request,
                                                                 std::string& answer, bool start,
                                                                 int& status) {
    const Clock::time_point began = Clock::now();
    const double processorAtStart = usageOf(pid).processorSeconds;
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
        if (!start && usage.processorSeconds - processorAtStart > limits.processorSeconds) {
            end = End::OverProcessor;
        } else if (usage.residentBytes > limits.residentBytes) {
            end = End::OverMemory;
        } else if (secondsSince(began) > limits.seconds) {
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
    if (!impl_->watching || impl_->pid != 0 || !impl_->unavailable.empty()) return;
    std::string error;
    impl_->spawn(error);
}

ShaderCompileWatch::Verdict ShaderCompileWatch::compile(unsigned stage, std::string_view text) {
    return judge(compilehelper::kCompile, stage, text, {});
}

ShaderCompileWatch::Verdict ShaderCompileWatch::link(std::string_view vertexText,
                                                     std::string_view fragmentText) {
    return judge(compilehelper::kLink, static_cast<std::uint32_t>(vertexText.size()), vertexText, fragmentText);
}

// A compile (`word` its stage, `first` its text) or a link (`word` the length of `first`, the
// vertex text, before the fragment text), judged.
ShaderCompileWatch::Verdict ShaderCompileWatch::judge(char kind, std::uint32_t word, std::string_view first,
                                                      std::string_view second) {
    std::lock_guard<std::mutex> lock(mutex_);
    Impl& impl = *impl_;
    if (!impl.watching) return {};
    const char tag = kind == compilehelper::kLink ? 'l' : word == GL_VERTEX_SHADER ? 'v' : 'f';
    const std::string key = digest(tag, first, second);
    if (auto it = impl.verdicts.find(key); it != impl.verdicts.end()) return it->second;
    const char* what = kind == compilehelper::kLink ? "program" : "shader";
    const char* who = kind == compilehelper::kLink ? "linker" : "compiler";
    char text[512];
    if (first.size() + second.size() + 9 > compilehelper::kMaxFrame) {
        std::snprintf(text, sizeof text, "this %s is too large for the GL's %s", what, who);
        return {true, text};
    }
    std::string error;
    if (impl.unavailable.empty() && !impl.ready(error)) {
        impl.unavailable = error;
        foundation::logf(foundation::LogLevel::Error, kTag,
                         "shader compile helper: %s; every shader is refused from now on", error.c_str());
    }
    if (!impl.unavailable.empty()) {
        std::snprintf(text, sizeof text, "no helper can judge this %s safely (%s)", what,
                      impl.unavailable.c_str());
        return {true, text};
    }
    ++impl.jobs;
    std::string answer;
    int status = 0;
    std::string body;
    compilehelper::appendWord(body, word);
    body.append(first).append(second);
    const std::string request = compilehelper::frame(static_cast<compilehelper::Message>(kind), body);
    Impl::End end = impl.exchange(request, answer, false, status);
    if (end == Impl::End::Answered &&
        (answer.size() < 10 || answer[0] != compilehelper::kResult ||
         static_cast<std::int64_t>(compilehelper::readWord64(answer, 2)) > impl.limits.residentBytes)) {
        // The peak of its memory passed the limit between two looks: it is spent.
        end = answer.size() >= 10 && answer[0] == compilehelper::kResult ? Impl::End::OverMemory
                                                                         : Impl::End::Died;
        impl.stop();
    }
    Verdict verdict;
    switch (end) {
        case Impl::End::Answered:
            break;
        case Impl::End::Died:
            std::snprintf(text, sizeof text, "the GL's %s died on this %s (%s)", who, what,
                          endText(status).c_str());
            verdict = {true, text};
            break;
        case Impl::End::OverProcessor:
            std::snprintf(text, sizeof text, "the GL's %s ran past %g s of processor time on this %s", who,
                          impl.limits.processorSeconds, what);
            verdict = {true, text};
            break;
        case Impl::End::OverTime:
            std::snprintf(text, sizeof text, "the GL's %s gave no answer within %g s on this %s", who,
                          impl.limits.seconds, what);
            verdict = {true, text};
            break;
        case Impl::End::OverMemory:
            std::snprintf(text, sizeof text, "the GL's %s took more than %lld MiB on this %s", who,
                          static_cast<long long>(impl.limits.residentBytes >> 20), what);
            verdict = {true, text};
            break;
    }
    if (verdict.refused)
        foundation::logf(foundation::LogLevel::Warning, kTag, "%s; it is refused", verdict.log.c_str());
    if (impl.verdicts.size() >= kMaxVerdicts) impl.verdicts.clear();
    impl.verdicts.emplace(key, verdict);
    return verdict;
}

int ShaderCompileWatch::helperProcess() const {
    return impl_->pid.load();
}
int ShaderCompileWatch::helpersStarted() const {
    return impl_->started.load();
}
int ShaderCompileWatch::jobsSent() const {
    return impl_->jobs.load();
}

void ShaderCompileWatch::setLimits(const Limits& limits) {
    std::lock_guard<std::mutex> lock(mutex_);
    impl_->limits = limits;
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
    impl_->unavailable.clear();
}

}  // namespace gl
