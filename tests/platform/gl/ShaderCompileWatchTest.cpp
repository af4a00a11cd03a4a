// The shader compile helper on the real GL, fed texts that the GL's compiler cannot survive
// and programs whose first draw it cannot finish (no WebGL checks in front): the process
// lives, the text or program is refused with a log that says why, and the next one gets a
// fresh helper. A helper starved or killed while it starts refuses the text that waited for
// it, and a later text starts another; helpers that keep ending are started no faster than
// the limits allow.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/gl/EAGLContext.h"
#include "platform/gl/ShaderCompileWatch.h"

namespace {

using gl::ShaderCompileWatch;

// The tests' limit on a helper's processor time for a compile, a link or a first draw (its
// start keeps its own limit unless a test says otherwise): tight, so that a text or a program
// that never ends is refused soon, and still some ten times what the real helper takes to
// start or to judge a plain shader (about 0.2 s), which grows when a busy machine's cores are
// shared.
constexpr double kTightProcessorSeconds = 2.0;

// The tight processor time, with a memory bound far above what the helper reaches in it: the
// doubling macros grow the helper's memory as fast as the machine expands them (about 1.2 GiB in
// 2 s of processor time on an eight-core desktop), so under the default 1 GiB a fast machine
// refused them for their memory where these tests judge their processor time.
ShaderCompileWatch::Limits tightLimits() {
    ShaderCompileWatch::Limits limits;
    limits.processorSeconds = kTightProcessorSeconds;
    limits.residentBytes = std::int64_t{8} << 30;
    return limits;
}

const char* const kPlainVertex = "attribute vec4 p; void main() { gl_Position = p; }";
const char* const kPlainFragment =
    "precision mediump float; uniform vec4 c; void main() { gl_FragColor = c; }";

// The least int divided by -1 where the GL's compiler folds it: a trap.
const char* const kTrapFragment =
    "precision mediump float; struct S { int x; }; const int m = -2147483647 - 1;\n"
    "void main() { int c = m / S(-1).x; gl_FragColor = vec4(float(c)); }\n";
const char* const kTrapVertex =
    "attribute vec4 p; struct S { int a; int b; }; const int m = -2147483647 - 1;\n"
    "void main() { gl_Position = p * float(S(m, -1).a / S(m, -1).b); }\n";

// Macros that double each other 40 times: the GL's preprocessor expands without end.
std::string doublingMacros() {
    std::string text = "precision mediump float; uniform float u;\n#define A0 u\n";
    for (int i = 1; i <= 40; ++i)
        text += "#define A" + std::to_string(i) + " (A" + std::to_string(i - 1) + "+A" +
                std::to_string(i - 1) + ")\n";
    return text + "void main() { gl_FragColor = vec4(A40); }\n";
}

// The processor seconds a process has used.
double processorSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unsigned long long user = 0, system = 0;
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos ||
        std::sscanf(stat.c_str() + close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user,
                    &system) != 2) {
        return 0;
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Kills the helper and waits until it has ended (it stays for the watch to wait for).
void endHelper(int pid) {
    kill(pid, SIGKILL);
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
}

class ShaderCompileWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gl::EAGLContext::create(gl::kEAGLRenderingAPIOpenGLES2))
            GTEST_SKIP() << "no EGL OpenGL ES 2 context here";
        watch.setLimits(tightLimits());
    }

    ShaderCompileWatch watch;
};

// A program's link in the helper uses the shaders it compiled for the texts, and draws the
// program once; a text it no longer keeps (another helper compiled it) is compiled again.
TEST_F(ShaderCompileWatchTest, PlainShadersAndTheirProgramPassAndAreJudgedOnce) {
    EXPECT_FALSE(watch.compile(GL_VERTEX_SHADER, kPlainVertex).refused);
    EXPECT_FALSE(watch.compile(GL_FRAGMENT_SHADER, kPlainFragment).refused);
    EXPECT_FALSE(watch.link(kPlainVertex, kPlainFragment).refused);
    ShaderCompileWatch::Counts counts = watch.counts();
    EXPECT_EQ(counts.helpersStarted, 1);
    EXPECT_EQ(counts.jobs, 3);
    EXPECT_EQ(counts.compiles, 2);
    EXPECT_EQ(counts.links, 1);
    EXPECT_EQ(counts.draws, 1);
    // Judged before: answered from memory. The stage is part of what was judged.
    EXPECT_FALSE(watch.compile(GL_FRAGMENT_SHADER, kPlainFragment).refused);
    EXPECT_FALSE(watch.link(kPlainVertex, kPlainFragment).refused);
    EXPECT_EQ(watch.counts().jobs, 3);
    EXPECT_FALSE(watch.compile(GL_VERTEX_SHADER, kPlainFragment).refused);
    EXPECT_EQ(watch.counts().jobs, 4);
    EXPECT_EQ(watch.counts().helpersStarted, 1);

    endHelper(watch.helperProcess());
    const std::string other = std::string(kPlainFragment) + "\n// another program\n";
    EXPECT_FALSE(watch.compile(GL_FRAGMENT_SHADER, other).refused);
    EXPECT_FALSE(watch.link(kPlainVertex, other).refused);
    counts = watch.counts();
    EXPECT_EQ(counts.helpersStarted, 2);
    EXPECT_EQ(counts.compiles, 5);
    EXPECT_EQ(counts.links, 2);
    EXPECT_EQ(counts.draws, 2);
}

// Each text ends or holds the GL's compiler; the helper pays for it, and a plain shader after
// it passes in a fresh helper.
TEST_F(ShaderCompileWatchTest, TextsTheCompilerCannotSurviveAreRefused) {
    struct Case {
        unsigned stage;
        std::string text;
        const char* log;
    };
    const Case cases[] = {
        {GL_FRAGMENT_SHADER, kTrapFragment, "the GL's compiler died on this shader (signal 8"},
        {GL_VERTEX_SHADER, kTrapVertex, "the GL's compiler died on this shader (signal 8"},
        {GL_FRAGMENT_SHADER, doublingMacros(),
         "the GL's compiler ran past 2 s of processor time on this shader"},
    };
    int helpers = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ShaderCompileWatch::Verdict verdict = watch.compile(c.stage, c.text);
        EXPECT_TRUE(verdict.refused);
        EXPECT_EQ(verdict.log.rfind(c.log, 0), 0u) << verdict.log;
        EXPECT_EQ(watch.helperProcess(), 0);
        ++helpers;
        EXPECT_EQ(watch.counts().helpersStarted, helpers);
        // Refused from memory, with the same log, and no helper pays twice.
        const int jobs = watch.counts().jobs;
        EXPECT_EQ(watch.compile(c.stage, c.text).log, verdict.log);
        EXPECT_EQ(watch.counts().jobs, jobs);
        EXPECT_FALSE(watch.compile(GL_FRAGMENT_SHADER, kPlainFragment + std::to_string(helpers)).refused);
        EXPECT_NE(watch.helperProcess(), 0);
    }
    EXPECT_EQ(watch.counts().helpersStarted, 4);
}

TEST_F(ShaderCompileWatchTest, AProgramTheLinkerCannotSurviveIsRefused) {
    const ShaderCompileWatch::Verdict verdict = watch.link(kTrapVertex, kPlainFragment);
    EXPECT_TRUE(verdict.refused);
    EXPECT_EQ(verdict.log.rfind("the GL's linker died on this program (signal 8", 0), 0u) << verdict.log;
    EXPECT_FALSE(watch.link(kPlainVertex, kPlainFragment).refused);
}

// A kill from outside while the helper works on a text, or a helper stopped past the
// clock's bound, says nothing of the text: it is refused this time only, and judged again
// when the page compiles it again.
TEST_F(ShaderCompileWatchTest, AHelperKilledOrStoppedOnATextRefusesItThisTimeOnly) {
    struct Case {
        int signal;
        bool working;    // sent once the helper works on the text, else before it is sent
        double seconds;  // the limit on the clock
        const char* log;
    };
    const Case cases[] = {
        {SIGKILL, true, ShaderCompileWatch::Limits{}.seconds, "the GL's compiler died on this shader (signal 9, Killed)"},
        {SIGSTOP, false, 2, "the GL's compiler gave no answer within 2 s on this shader"},
    };
    const std::string endless = doublingMacros();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        ShaderCompileWatch starved;
        // The helper starts under the far bound; the text meets the case's.
        ASSERT_FALSE(starved.compile(GL_FRAGMENT_SHADER, kPlainFragment).refused);
        ShaderCompileWatch::Limits limits = tightLimits();
        limits.processorSeconds = 120;
        limits.seconds = c.seconds;
        starved.setLimits(limits);
        const int helper = starved.helperProcess();
        if (!c.working) kill(helper, c.signal);
        ShaderCompileWatch::Verdict verdict;
        std::atomic<bool> judged{false};
        std::thread compile([&] {
            verdict = starved.compile(GL_FRAGMENT_SHADER, endless);
            judged = true;
        });
        if (c.working) {
            // Once the text is on its way and the helper works on, it is in the GL's
            // compiler for good.
            while (starved.counts().jobs < 2) std::this_thread::yield();
            const double sent = processorSeconds(helper);
            while (processorSeconds(helper) < sent + 0.2 && !judged)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            kill(helper, c.signal);
        }
        compile.join();
        EXPECT_TRUE(verdict.refused);
        EXPECT_EQ(verdict.log, c.log);
        // A fresh helper starts under the far bound again, and judges the text anew.
        limits.processorSeconds = kTightProcessorSeconds;
        limits.seconds = ShaderCompileWatch::Limits{}.seconds;
        starved.setLimits(limits);
        EXPECT_FALSE(starved.compile(GL_VERTEX_SHADER, kPlainVertex).refused);
        EXPECT_NE(starved.helperProcess(), helper);
        EXPECT_EQ(starved.counts().helpersStarted, 2);
        EXPECT_EQ(starved.compile(GL_FRAGMENT_SHADER, endless).log,
                  "the GL's compiler ran past 2 s of processor time on this shader");
        EXPECT_EQ(starved.counts().jobs, 4);
    }
}

// A helper that ends while it waits (started ahead of the first text, or between two texts)
// costs no text: the next one goes to a fresh helper.
TEST_F(ShaderCompileWatchTest, AHelperThatEndsWhileIdleIsReplaced) {
    watch.prepare();
    const int ahead = watch.helperProcess();
    ASSERT_NE(ahead, 0);
    endHelper(ahead);
    EXPECT_FALSE(watch.compile(GL_VERTEX_SHADER, kPlainVertex).refused);
    const int between = watch.helperProcess();
    EXPECT_NE(between, ahead);
    endHelper(between);
    EXPECT_FALSE(watch.compile(GL_FRAGMENT_SHADER, kPlainFragment).refused);
    EXPECT_NE(watch.helperProcess(), between);
    EXPECT_EQ(watch.counts().helpersStarted, 3);
}

TEST_F(ShaderCompileWatchTest, AHelperThatTakesTooMuchMemoryIsStopped) {
    ASSERT_FALSE(watch.compile(GL_FRAGMENT_SHADER, kPlainFragment).refused);
    // The macros' expansion grows the helper's memory long before its processor time is up.
    ShaderCompileWatch::Limits limits;
    limits.processorSeconds = 120;
    std::ifstream statm("/proc/" + std::to_string(watch.helperProcess()) + "/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    limits.residentBytes = resident * sysconf(_SC_PAGESIZE) + (64 << 20);
    watch.setLimits(limits);
    const ShaderCompileWatch::Verdict verdict = watch.compile(GL_FRAGMENT_SHADER, doublingMacros());
    EXPECT_TRUE(verdict.refused);
    EXPECT_EQ(verdict.log.rfind("the GL's compiler took more than ", 0), 0u) << verdict.log;
}

// A helper is judged by its own memory, not by the process that started it: a game that once
// held more than the helper's limit still has its shaders compiled by a fresh helper.
TEST_F(ShaderCompileWatchTest, AHelperIsNotChargedWithTheMemoryOfTheProcessThatStartedIt) {
    ASSERT_FALSE(watch.compile(GL_FRAGMENT_SHADER, kPlainFragment).refused);
    std::ifstream statm("/proc/" + std::to_string(watch.helperProcess()) + "/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    ShaderCompileWatch::Limits limits;
    limits.processorSeconds = 120;
    limits.residentBytes = resident * sysconf(_SC_PAGESIZE) + (64 << 20);
    watch.setLimits(limits);
    endHelper(watch.helperProcess());
    // The process's own memory passes the limit before the next helper starts.
    std::vector<char> held(static_cast<std::size_t>(limits.residentBytes) + (64 << 20), 1);
    const ShaderCompileWatch::Verdict verdict =
        watch.compile(GL_FRAGMENT_SHADER, std::string(kPlainFragment) + "\n// a later text\n");
    EXPECT_FALSE(verdict.refused) << verdict.log;
    EXPECT_EQ(watch.counts().helpersStarted, 2);
    EXPECT_EQ(held.back(), 1);
}

// Side-by-side built-in calls: the GL compiles and links them at once, but makes their
// machine code at the first draw for seconds of processor time.
std::string slowFirstDraw() {
    std::string text = "precision mediump float; uniform vec4 v;\nvoid main() { vec4 s = v;\n";
    for (int i = 0; i < 120; ++i) {
        const std::string n = std::to_string(i);
        text += "s += sin(v * " + n + ".0) * cos(s * " + n + ".5) + pow(abs(v), vec4(" + n + ".0));\n";
    }
    return text + "gl_FragColor = s; }\n";
}

TEST_F(ShaderCompileWatchTest, AProgramWhoseFirstDrawOverrunsIsRefusedAtLink) {
    const std::string fragment = slowFirstDraw();
    EXPECT_FALSE(watch.compile(GL_VERTEX_SHADER, kPlainVertex).refused);
    EXPECT_FALSE(watch.compile(GL_FRAGMENT_SHADER, fragment).refused);
    const ShaderCompileWatch::Verdict verdict = watch.link(kPlainVertex, fragment);
    EXPECT_TRUE(verdict.refused);
    EXPECT_EQ(verdict.log, "the GL's first draw ran past 2 s of processor time on this program");
    const ShaderCompileWatch::Counts counts = watch.counts();
    EXPECT_EQ(counts.links, 1);
    EXPECT_EQ(counts.draws, 0);
    EXPECT_EQ(watch.helperProcess(), 0);
    // Refused from memory; a plain program of the same vertex shader links and draws.
    EXPECT_EQ(watch.link(kPlainVertex, fragment).log, verdict.log);
    EXPECT_EQ(watch.counts().jobs, counts.jobs);
    EXPECT_FALSE(watch.link(kPlainVertex, kPlainFragment).refused);
    EXPECT_EQ(watch.counts().draws, 1);
}

// Helper stand-ins in a folder of their own, removed with the fixture.
class ShaderCompileHelperStandInTest : public ShaderCompileWatchTest {
protected:
    void SetUp() override {
        ShaderCompileWatchTest::SetUp();
        if (IsSkipped()) return;
        folder = ::testing::TempDir() + "/compile-helper-" + std::to_string(getpid());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // A shell script of the body, which may run the real helper as "$helper" "$@".
    std::string standIn(const std::string& name, const std::string& body) {
        const std::string path = folder + "/" + name;
        std::ofstream(path) << "#!/bin/sh\nhelper=" << ShaderCompileWatch().helperProgram() << "\n" << body << "\n";
        chmod(path.c_str(), 0755);
        return path;
    }

    std::string folder;
};

// A helper starved while it starts (stopped, spinning) refuses the text that waited for it
// without keeping the verdict, and the same text compiled later starts a fresh helper and
// passes; one killed while it starts is replaced at once. A helper that only waits on the
// clock (a busy machine's) gets its processor time and starts, and so does one that works
// longer than the clock's bound, on a start that costs more than a text's limit (as under
// the sanitizers on a busy machine) but less than the start's own.
TEST_F(ShaderCompileHelperStandInTest, AStarvedHelperCostsOneCompileOnly) {
    struct Case {
        const char* name;
        const char* starve;   // what the first start does instead of starting
        double seconds;       // the limit on the clock
        double startSeconds;  // the limit on the start's processor time
        const char* log;      // the first compile's, or null when it passes
    };
    constexpr double kFar = ShaderCompileWatch::Limits{}.seconds;
    constexpr double kStart = ShaderCompileWatch::Limits{}.startProcessorSeconds;
    const Case cases[] = {
        {"stopped", "kill -STOP $$", 2, kTightProcessorSeconds,
         "no helper can judge this shader safely (it did not start within 2 s on the clock)"},
        {"spinning", "while :; do :; done", kFar, kTightProcessorSeconds,
         "no helper can judge this shader safely (it ran past 2 s of processor time while it started)"},
        {"killed", "kill -KILL $$", kFar, kTightProcessorSeconds, nullptr},
        {"slow", "sleep 2; exec \"$helper\" \"$@\"", kFar, kTightProcessorSeconds, nullptr},
        // Spends one and a half times a text's limit of processor time, then starts.
        {"dear",
         "spend() { ticks=$(( $(getconf CLK_TCK) * 3 ))\n"
         "  while read -r s < /proc/$$/stat; set -- ${s##*\") \"}; [ $(( ${12} + ${13} )) -lt $ticks ]\n"
         "  do :; done; }\n"
         "spend; exec \"$helper\" \"$@\"",
         2, kStart, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string marker = folder + "/" + c.name + ".started";
        ShaderCompileWatch starved;
        ShaderCompileWatch::Limits limits;
        limits.processorSeconds = kTightProcessorSeconds;
        limits.startProcessorSeconds = c.startSeconds;
        limits.seconds = c.seconds;
        starved.setLimits(limits);
        starved.setHelperProgram(standIn(c.name, "[ -e " + marker + " ] && exec \"$helper\" \"$@\"\ntouch " + marker +
                                                     "\n" + c.starve));
        const ShaderCompileWatch::Verdict first = starved.compile(GL_FRAGMENT_SHADER, kPlainFragment);
        EXPECT_EQ(first.refused, c.log != nullptr);
        EXPECT_EQ(first.log, c.log ? c.log : "");
        // The real helper then starts under the far bounds, however busy the machine.
        limits.seconds = kFar;
        limits.startProcessorSeconds = kStart;
        starved.setLimits(limits);
        EXPECT_FALSE(starved.compile(GL_FRAGMENT_SHADER, kPlainFragment).refused);
        EXPECT_FALSE(starved.link(kPlainVertex, kPlainFragment).refused);
        const bool started = std::string(c.name) == "slow" || std::string(c.name) == "dear";
        EXPECT_EQ(starved.counts().helpersStarted, started ? 1 : 2);
    }
}

// Helpers that keep ending, whether they cannot start or a page's texts end them, are
// started no faster than the limits allow: the texts between are refused at once, and a
// later text starts a helper again.
TEST_F(ShaderCompileHelperStandInTest, HelpersThatKeepEndingAreStartedNoFasterThanTheLimits) {
    struct Case {
        std::string program;
        double seconds;  // the limit on the clock
        const char* log;
    };
    constexpr double kFar = ShaderCompileWatch::Limits{}.seconds;
    const Case cases[] = {
        {folder + "/missing", kFar, "no helper can judge this shader safely (cannot run "},
        {standIn("ends", "exit 3"), kFar, "no helper can judge this shader safely (it ended (exit status 3))"},
        {standIn("nohello", "exec sleep 60"), 1, "no helper can judge this shader safely (it did not start within 1 s"},
        {standIn("killed", "kill -KILL $$"), kFar, "no helper can judge this shader safely (it ended (signal 9, Killed))"},
    };
    ShaderCompileWatch::Limits limits;
    limits.helperStarts = 2;
    limits.helperStartSeconds = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ShaderCompileWatch broken;
        limits.seconds = c.seconds;
        broken.setLimits(limits);
        broken.setHelperProgram(c.program);
        const ShaderCompileWatch::Verdict verdict = broken.compile(GL_FRAGMENT_SHADER, kPlainFragment);
        EXPECT_TRUE(verdict.refused);
        EXPECT_EQ(verdict.log.rfind(c.log, 0), 0u) << verdict.log;
        EXPECT_TRUE(broken.compile(GL_FRAGMENT_SHADER, kPlainFragment).refused);
        EXPECT_EQ(broken.link(kPlainVertex, kPlainFragment).log,
                  "no helper can judge this program safely (too many helpers ended lately)");
        EXPECT_EQ(broken.counts().helpersStarted, c.program.ends_with("missing") ? 0 : 2);
        EXPECT_EQ(broken.helperProcess(), 0);
    }

    // Texts that end the GL's compiler, each a helper.
    limits = {};
    limits.processorSeconds = kTightProcessorSeconds;
    limits.helperStarts = 2;
    limits.helperStartSeconds = 600;
    watch.setLimits(limits);
    auto trap = [](int i) { return std::string(kTrapFragment) + "// " + std::to_string(i) + "\n"; };
    EXPECT_EQ(watch.compile(GL_FRAGMENT_SHADER, trap(1)).log.rfind("the GL's compiler died", 0), 0u);
    EXPECT_EQ(watch.compile(GL_FRAGMENT_SHADER, trap(2)).log.rfind("the GL's compiler died", 0), 0u);
    EXPECT_EQ(watch.compile(GL_FRAGMENT_SHADER, trap(3)).log,
              "no helper can judge this shader safely (too many helpers ended lately)");
    EXPECT_EQ(watch.counts().helpersStarted, 2);
    // Once the time of a start has passed (here at once), a helper starts again, and the
    // text refused at once is judged then.
    limits.helperStartSeconds = 1e-6;
    watch.setLimits(limits);
    EXPECT_FALSE(watch.compile(GL_FRAGMENT_SHADER, kPlainFragment).refused);
    EXPECT_EQ(watch.counts().helpersStarted, 3);
    EXPECT_EQ(watch.compile(GL_FRAGMENT_SHADER, trap(3)).log.rfind("the GL's compiler died", 0), 0u);
}

}  // namespace
