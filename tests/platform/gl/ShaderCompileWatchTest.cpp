// The shader compile helper on the real GL, fed texts that the GL's compiler cannot survive
// (no WebGL checks in front): the process lives, the text is refused with a log that says
// why, and the next text gets a fresh helper. A missing or broken helper refuses every text.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/gl/EAGLContext.h"
#include "platform/gl/ShaderCompileWatch.h"

namespace {

using gl::ShaderCompileWatch;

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

class ShaderCompileWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gl::EAGLContext::create(gl::kEAGLRenderingAPIOpenGLES2))
            GTEST_SKIP() << "no EGL OpenGL ES 2 context here";
        ShaderCompileWatch::Limits limits;
        limits.processorSeconds = 1.0;
        watch.setLimits(limits);
    }

    ShaderCompileWatch watch;
};

TEST_F(ShaderCompileWatchTest, PlainShadersAndTheirProgramPassAndAreJudgedOnce) {
    EXPECT_FALSE(watch.compile(GL_VERTEX_SHADER, kPlainVertex).refused);
    EXPECT_FALSE(watch.compile(GL_FRAGMENT_SHADER, kPlainFragment).refused);
    EXPECT_FALSE(watch.link(kPlainVertex, kPlainFragment).refused);
    EXPECT_EQ(watch.helpersStarted(), 1);
    EXPECT_EQ(watch.jobsSent(), 3);
    // Judged before: answered from memory. The stage is part of what was judged.
    EXPECT_FALSE(watch.compile(GL_FRAGMENT_SHADER, kPlainFragment).refused);
    EXPECT_FALSE(watch.link(kPlainVertex, kPlainFragment).refused);
    EXPECT_EQ(watch.jobsSent(), 3);
    EXPECT_FALSE(watch.compile(GL_VERTEX_SHADER, kPlainFragment).refused);
    EXPECT_EQ(watch.jobsSent(), 4);
    EXPECT_EQ(watch.helpersStarted(), 1);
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
         "the GL's compiler ran past 1 s of processor time on this shader"},
    };
    int helpers = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ShaderCompileWatch::Verdict verdict = watch.compile(c.stage, c.text);
        EXPECT_TRUE(verdict.refused);
        EXPECT_EQ(verdict.log.rfind(c.log, 0), 0u) << verdict.log;
        EXPECT_EQ(watch.helperProcess(), 0);
        ++helpers;
        EXPECT_EQ(watch.helpersStarted(), helpers);
        // Refused from memory, with the same log, and no helper pays twice.
        const int jobs = watch.jobsSent();
        EXPECT_EQ(watch.compile(c.stage, c.text).log, verdict.log);
        EXPECT_EQ(watch.jobsSent(), jobs);
        EXPECT_FALSE(watch.compile(GL_FRAGMENT_SHADER, kPlainFragment + std::to_string(helpers)).refused);
        EXPECT_NE(watch.helperProcess(), 0);
    }
    EXPECT_EQ(watch.helpersStarted(), 4);
}

TEST_F(ShaderCompileWatchTest, AProgramTheLinkerCannotSurviveIsRefused) {
    const ShaderCompileWatch::Verdict verdict = watch.link(kTrapVertex, kPlainFragment);
    EXPECT_TRUE(verdict.refused);
    EXPECT_EQ(verdict.log.rfind("the GL's linker died on this program (signal 8", 0), 0u) << verdict.log;
    EXPECT_FALSE(watch.link(kPlainVertex, kPlainFragment).refused);
}

TEST_F(ShaderCompileWatchTest, AHelperKilledInTheMiddleOfACompileRefusesThatTextOnly) {
    ShaderCompileWatch::Limits limits;
    limits.processorSeconds = 120;
    watch.setLimits(limits);
    const std::string endless = doublingMacros();
    ShaderCompileWatch::Verdict verdict;
    std::thread compile([&] { verdict = watch.compile(GL_FRAGMENT_SHADER, endless); });
    // Once the text is on its way and the helper works on, it is in the GL's compiler for good.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (watch.jobsSent() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    const int helper = watch.helperProcess();
    const double sent = processorSeconds(helper);
    while (processorSeconds(helper) < sent + 0.2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(helper, 0);
    kill(helper, SIGKILL);
    compile.join();
    EXPECT_TRUE(verdict.refused);
    EXPECT_EQ(verdict.log, "the GL's compiler died on this shader (signal 9, Killed)");
    EXPECT_FALSE(watch.compile(GL_FRAGMENT_SHADER, kPlainFragment).refused);
    EXPECT_NE(watch.helperProcess(), helper);
    EXPECT_EQ(watch.helpersStarted(), 2);
}

// A helper that ends while it waits (started ahead of the first text, or between two texts)
// costs no text: the next one goes to a fresh helper.
TEST_F(ShaderCompileWatchTest, AHelperThatEndsWhileIdleIsReplaced) {
    // Kills the helper and waits until it has ended (it stays for the watch to wait for).
    auto end = [](int pid) {
        kill(pid, SIGKILL);
        siginfo_t info{};
        while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
    };
    watch.prepare();
    const int ahead = watch.helperProcess();
    ASSERT_NE(ahead, 0);
    end(ahead);
    EXPECT_FALSE(watch.compile(GL_VERTEX_SHADER, kPlainVertex).refused);
    const int between = watch.helperProcess();
    EXPECT_NE(between, ahead);
    end(between);
    EXPECT_FALSE(watch.compile(GL_FRAGMENT_SHADER, kPlainFragment).refused);
    EXPECT_NE(watch.helperProcess(), between);
    EXPECT_EQ(watch.helpersStarted(), 3);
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

// A helper that cannot run, ends at once or never says hello refuses every text, in time.
TEST_F(ShaderCompileWatchTest, AMissingOrBrokenHelperRefusesEveryText) {
    const std::string folder = ::testing::TempDir() + "/compile-helper-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0755);
    auto script = [&](const char* name, const char* body) {
        const std::string path = folder + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        chmod(path.c_str(), 0755);
        return path;
    };
    struct Case {
        std::string program;
        const char* log;
    };
    const Case cases[] = {
        {folder + "/missing", "no helper can judge this shader safely (cannot run "},
        {script("ends", "exit 3"), "no helper can judge this shader safely (it ended (exit status 3))"},
        {script("silent", "exec sleep 60"),
         "no helper can judge this shader safely (it did not start within"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ShaderCompileWatch broken;
        ShaderCompileWatch::Limits limits;
        limits.seconds = 1;
        broken.setLimits(limits);
        broken.setHelperProgram(c.program);
        const auto start = std::chrono::steady_clock::now();
        const ShaderCompileWatch::Verdict verdict = broken.compile(GL_FRAGMENT_SHADER, kPlainFragment);
        EXPECT_TRUE(verdict.refused);
        EXPECT_EQ(verdict.log.rfind(c.log, 0), 0u) << verdict.log;
        EXPECT_TRUE(broken.link(kPlainVertex, kPlainFragment).refused);
        // No second try: the next text is refused at once.
        EXPECT_EQ(broken.helpersStarted(), c.program.ends_with("missing") ? 0 : 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_EQ(broken.helperProcess(), 0);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
