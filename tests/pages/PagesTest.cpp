// Pages run whole in nimbo-run on the headless GL against the dev server: each must run to
// its last line without a crash, a sanitizer report or a script error of its own, and within
// a watchdog's bounds of processor time and memory (a page that holds the GL for minutes or
// takes gigabytes is stopped and fails). The hostile page (tests/fixtures/pages/hostile.html)
// feeds the graphics surfaces wrong enums, sizes, offsets, values that are no finite numbers,
// deleted and foreign objects and random display-list buffers; every step must run to its
// end (a refusal is an error code or a caught exception, never a crash). The hostile WebGL
// page asks for canvases of 16384 x 16384 and copies them into textures, and sends shaders
// the GL would expand or run without end, or take seconds to compile though nothing runs
// them: it gets smaller drawing buffers and refused shaders, but for those the shader
// compile helper judged within its limits. The canvases page draws WebGL
// canvases larger than the screen that are never added to the page, and uploads one into
// another's texture. The contexts page keeps the state of WebGL canvases off the page apart,
// the two canvases page that of two on the page. The dropped contexts page makes a WebGL canvas
// per scene and drops it.
// The engine shaders page compiles and links programs as engines ship them (lit materials,
// sprite batches, a raymarcher, a blur, skinning): a browser links them all, and so must the
// runtime; three.js lights a sphere with dozens of lights as in a browser. The web results
// page gives small WebGL results that a browser gives (the table below holds the browser's).
// The views page makes each call that views a typed array's bytes while page script takes
// the bytes away. The clip results page reads the pixels of 2D canvas clips across reads and
// frames, beside a browser's. The page results page gives the results of listener options
// and listeners that throw, base64, failed images and images given a new source while they
// load, replies, the page's own revalidation and uncaught errors. The picture results page
// loads pictures from data: URLs of every form, from Blobs and with odd headers, beside a
// browser's.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "support/RangedReplies.h"
#include "support/ReplyGate.h"
#include "tests/runtime/core/webgame-net/GamePageRunner.h"

extern char** environ;

namespace {

struct Page {
    const char* name;
    const char* path;    // under the dev server's roots
    const char* until;   // the line the page logs when it is done, or null to run 30 frames
    const char* expect;  // a line of the output that shows the page ran
    // Where the machine's speed decides (see refusedForTheHelpersTime), the line that
    // shows the page ran with its program refused for the shader compile helper's time.
    const char* orRefused = nullptr;
};

// The GL makes a program's machine code at its first draw, which the shader compile helper
// makes first, within its processor time: a program whose first draw takes a good part of
// that time here (seconds, for thousands of texture reads) may run past it on a slower
// machine, or under the sanitizers, and is then refused at its link while the page goes on.
// Where a page's outcome hangs on that, either is sound: drawn as the web draws it, or the
// refusal's line with the helper's verdict in the log; a refusal for any other reason is
// not: a line that names the programs not linked ("...; not linked: name (the first line of
// its log), ...") names only such refusals.
bool refusedForTheHelpersTime(const std::string& output, const std::string& refused) {
    const std::size_t at = output.find(refused);
    if (at == std::string::npos || output.find("the GL's first draw ran past ") == std::string::npos) return false;
    const std::string line = output.substr(at, output.find('\n', at) - at);
    const std::size_t list = line.find("not linked: ");
    if (list == std::string::npos) return true;
    int named = 0, overran = 0;
    for (std::size_t open = line.find(" (", list); open != std::string::npos; open = line.find(" (", open + 2)) {
        ++named;
        const std::size_t close = line.find(')', open);
        if (line.substr(open, close - open).find("first draw ran past ") != std::string::npos) ++overran;
    }
    return named > 0 && named == overran;
}

// Lines no page may print: a sanitizer's report, an uncaught script error.
const char* const kForbidden[] = {"AddressSanitizer", "UndefinedBehaviorSanitizer", "runtime error:",
                                  "LeakSanitizer",    "@onJSError",                 "JS Error"};

#if defined(__SANITIZE_ADDRESS__)
constexpr int kSanitizerFactor = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kSanitizerFactor = 3;
#else
constexpr int kSanitizerFactor = 1;
#endif
#else
constexpr int kSanitizerFactor = 1;
#endif

// The watchdog's bounds for a page: processor time (of all the runner's threads and of the
// shader compile helpers it starts) and the runner's resident memory. The hostile WebGL page
// costs about 50 s of it here, and twice that on a machine busy enough to stretch it to 800 s
// on the clock (its page faults and caches cost more there): two of its shaders each hold a
// helper to its limit of 10 s, one to its limit of memory, and five are kept that take the
// GL seconds each. The clock bounds only a run that gets no processor time at all (stopped,
// or blocked for good): on a busy machine a run takes what its share allows.
constexpr double kMaxCpuSeconds = 300.0 * kSanitizerFactor;
constexpr long long kMaxResidentBytes = (1536LL << 20) * kSanitizerFactor;
constexpr double kMaxIdleSeconds = 120.0;

// Under the sanitizers the helper's GL runs at a fraction of its speed (each of its many
// allocations is checked), and the largest programs real engines ship, a few seconds of the
// helper's processor time here, may run past it on a slow machine: their refusal is sound
// there, where what is under test is the reports, not the speed. Elsewhere they link.
constexpr const char* kEnginesRefusedUnderTheSanitizers =
    kSanitizerFactor > 1 ? "JS:INFO:engine shaders done: " : nullptr;

void PrintTo(const Page& page, std::ostream* out) { *out << page.path; }

// What the watchdog saw of a run.
struct WatchedRun {
    gamepages::RunResult run;
    double cpuSeconds = 0;
    long long peakResidentBytes = 0;
    std::string stoppedFor;  // empty unless the watchdog stopped the runner
};

// A process's parent and its clock ticks of processor time: its threads', and those of the
// children it has waited for. False when the process is gone.
bool readStat(pid_t pid, pid_t& parent, long long& ticks) {
    // Read at once: a process may end between the open and the read, which then fails.
    const int fd = open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[1024];
    const ssize_t n = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (n <= 0) return false;
    const std::string text(buffer, static_cast<std::size_t>(n));
    const std::size_t close = text.rfind(')');
    int ppid = 0;
    long long user = 0, system = 0, childUser = 0, childSystem = 0;
    if (close == std::string::npos ||
        std::sscanf(text.c_str() + close + 1,
                    " %*c %d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lld %lld %lld %lld", &ppid, &user, &system,
                    &childUser, &childSystem) != 5)
        return false;
    parent = ppid;
    ticks = user + system + childUser + childSystem;
    return true;
}

// The processor seconds of a process and of its live descendants (the shader compile helpers
// a runner starts), from every process's /proc/PID/stat.
double treeSeconds(pid_t root) {
    std::map<pid_t, std::vector<pid_t>> children;
    std::map<pid_t, long long> ticks;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        pid_t parent = 0;
        if (readStat(pid, parent, ticks[pid])) children[parent].push_back(pid);
    }
    long long total = 0;
    std::vector<pid_t> open{root};
    while (!open.empty()) {
        const pid_t pid = open.back();
        open.pop_back();
        total += ticks[pid];
        for (pid_t child : children[pid]) open.push_back(child);
    }
    return static_cast<double>(total) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Samples a live process: its peak resident bytes, and about once a second (every
// `kTreeEvery`-th look) the processor seconds of it and its descendants (the most seen yet).
constexpr int kTreeEvery = 50;
bool sample(pid_t pid, int round, double& cpuSeconds, long long& peakBytes) {
    pid_t parent = 0;
    long long ticks = 0;
    if (!readStat(pid, parent, ticks)) return false;
    if (round % kTreeEvery == 0) cpuSeconds = std::max(cpuSeconds, treeSeconds(pid));
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) peakBytes = std::max(peakBytes, std::stoll(line.substr(6)) * 1024);
    }
    return true;
}

class WatchedPageTest : public gamepages::GamePageTest {
protected:
    void serve() {
        ASSERT_TRUE(server.addStaticRoot("/pages", NIMBO_FIXTURES_DIR "/pages"));
        ASSERT_TRUE(server.addStaticRoot("/engines", NIMBO_FIXTURES_DIR "/engines"));
        ASSERT_TRUE(server.addStaticRoot("/node_modules", NIMBO_SOURCE_DIR "/node_modules"));
        ASSERT_TRUE(server.start());
    }

    // Runs nimbo-run on the page under the watchdog, until it logs `until` (at most a minute
    // of frames), or for 30 frames without `until`.
    WatchedRun runWatched(const std::string& path, const char* until, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{NIMBO_RUN_PROGRAM, "--home", home + "/home", "--entry", server.baseUrl() + path,
                                      "--frames-dir", home + "/frames"};
        if (until) {
            args.insert(args.end(), {"--frames", "3600", "--until", until});
        } else {
            args.insert(args.end(), {"--frames", "30"});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env{"ALSOFT_DRIVERS=null"};
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        WatchedRun watched;
        int out[2];
        if (pipe(out) != 0) return watched;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (spawned != 0) {
            close(out[0]);
            return watched;
        }
        // Read the output and look at the runner every few milliseconds until it ends.
        bool open = true;
        char buffer[4096];
        int round = 0;
        double lastCpuSeconds = 0;
        auto lastWork = std::chrono::steady_clock::now();
        while (open) {
            pollfd fd{out[0], POLLIN, 0};
            if (poll(&fd, 1, 20) > 0) {
                const ssize_t n = read(out[0], buffer, sizeof buffer);
                if (n > 0) watched.run.output.append(buffer, static_cast<std::size_t>(n));
                else open = false;
            }
            if (!watched.stoppedFor.empty() ||
                !sample(pid, round++, watched.cpuSeconds, watched.peakResidentBytes))
                continue;
            const auto now = std::chrono::steady_clock::now();
            if (watched.cpuSeconds > lastCpuSeconds) {
                lastCpuSeconds = watched.cpuSeconds;
                lastWork = now;
            }
            if (watched.cpuSeconds > kMaxCpuSeconds) {
                watched.stoppedFor = "more than " + std::to_string(kMaxCpuSeconds) + " s of processor time";
            } else if (watched.peakResidentBytes > kMaxResidentBytes) {
                watched.stoppedFor = "more than " + std::to_string(kMaxResidentBytes >> 20) + " MiB";
            } else if (std::chrono::duration<double>(now - lastWork).count() > kMaxIdleSeconds) {
                watched.stoppedFor =
                    "no processor time for " + std::to_string(kMaxIdleSeconds) + " s on the clock";
            }
            if (!watched.stoppedFor.empty()) kill(pid, SIGKILL);
        }
        close(out[0]);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        // Its whole cost, its helpers' included, once it has ended.
        watched.cpuSeconds =
            std::max(watched.cpuSeconds,
                     static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6);
        watched.run.status = status;
        return watched;
    }
};

class PagesTest : public WatchedPageTest, public ::testing::WithParamInterface<Page> {};

// The runner's option of the command batch for a run of the web results page.
class WebResultsTest : public WatchedPageTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PagesTest, RunsToItsEndWithoutAReport) {
    const Page& page = GetParam();
    serve();
    const WatchedRun watched = runWatched(page.path, page.until);
    const gamepages::RunResult& run = watched.run;
    EXPECT_EQ(watched.stoppedFor, "") << "the watchdog stopped the page\n" << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    if (run.output.find(page.expect) == std::string::npos && page.orRefused &&
        refusedForTheHelpersTime(run.output, page.orRefused)) {
        std::printf("%s: refused for the shader compile helper's time on this machine\n", page.name);
    } else {
        EXPECT_NE(run.output.find(page.expect), std::string::npos) << run.output;
    }
    for (const char* line : kForbidden) EXPECT_EQ(run.output.find(line), std::string::npos) << line << "\n" << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PagesTest,
    ::testing::Values(
        Page{"Hostile", "/pages/hostile.html", "hostile page done",
             "JS:INFO:hostile page done: 17 steps ran, 0 threw"},
        Page{"HostileGL", "/pages/hostile-gl.html", "hostile gl page done",
             "JS:INFO:hostile gl page done: buffers 4096x4096 4096x4096; off-screen copy blue flipped red;"
             " on-screen copy 0 0 outside, errors 0 0; shaders refused 20 of 25 (kept: unused function of 25000"
             " statements, straight line 30 x 960, chain of 2400 statements, chain through a global 2000, chain"
             " through an inout 2000)"},
        // What a browser shows of the same page: every pixel of each canvas, whatever the
        // screen's size; the upload in the uploading context's texture, its unit and binding
        // as they were.
        Page{"WebGLCanvases", "/pages/webgl-canvases.html", "webgl canvases done",
             "JS:INFO:webgl canvases done: 1000x1000 green red green red green red, drawn into 2d green red green red;"
             " 2048x2048 green red green red green red, drawn into 2d green red green red;"
             " 8192x2048 green red green red green red, drawn into 2d green red green red;"
             " upload blue (errors 0, unit 3, bound true), flipped red (errors 0, unit 3, bound true),"
             " as rgb 565 blue; sub-image blue red clear, errors 0; drawn with it red blue, errors 0 0"},
        // Two WebGL canvases on the page, drawn through framebuffers in the same frames and
        // uploaded into each other's textures; the line is Chromium's for the same page.
        Page{"WebGLTwoCanvases", "/pages/webgl-two-canvases.html", "two canvases done",
             "JS:INFO:two canvases done: frame 0: a 255.0.0.255 0.255.0.255 ok, b 0.0.255.255 0.255.0.255 ok,"
             " viewports 0 0 32 64 / 0 0 32 64; frame 1: a 255.0.0.255 0.255.0.255 ok, b 0.0.255.255 0.255.0.255 ok,"
             " viewports 0 0 32 64 / 0 0 32 64; frame 2: a 255.0.0.255 0.255.0.255 ok, b 0.0.255.255 0.255.0.255 ok,"
             " viewports 0 0 32 64 / 0 0 32 64; upload: b 255.0.0.255 0.255.0.255 ok error 0; a 255.0.0.255 ok error 0;"
             " after a frame: a 255.0.0.255 0.255.0.255, b 255.0.0.255 0.255.0.255;"
             " upload back: a 0.0.255.255 0.255.0.255 ok error 0; b 0.0.255.255 ok error 0\n"},
        // The line is Chromium's for the same page.
        Page{"EngineShaders", "/pages/engine-shaders.html", "engine shaders done",
             "JS:INFO:engine shaders done: 8 of 8 linked\n", kEnginesRefusedUnderTheSanitizers},
        Page{"Phaser", "/engines/phaser.html", "phaser page drew 5 frames", "JS:INFO:phaser page drew"},
        Page{"Pixi", "/engines/pixi.html", "pixi page drew 5 frames", "JS:INFO:pixi page drew"},
        Page{"Sprites", "/engines/sprites.html?count=2000", nullptr,
             "JS:INFO:sprites page drew 2000 sprites"},
        Page{"BusyCanvas", "/engines/busy-canvas.html?report=3", "busy canvas frames",
             "JS:INFO:busy canvas frames: busy"},
        Page{"DataImage", "/engines/data-image.html", "data image loaded", "JS:INFO:data image loaded"},
        // The engine's images come as Blobs through object URLs, revoked once loaded; the
        // line is Chromium's for the same page.
        Page{"PhaserFiles", "/engines/phaser-files.html", "phaser files loaded",
             "JS:INFO:phaser files loaded: jpg,png; png 32x32 136/184/172/255, jpg 1x1 0/0/254/255; object urls "
             "string,string made, 2 revoked\n"}),
    [](const ::testing::TestParamInfo<Page>& info) { return std::string(info.param.name); });

// Small WebGL results of tests/fixtures/pages/webgl-web-results.html, each beside the value a
// browser (Chromium, headless on this machine's software GL) gives for it; the page runs with
// the WebGL calls one by one and through the command batch.
TEST_P(WebResultsTest, SmallWebGLResultsAreTheWebs) {
    struct Row {
        const char* name;
        const char* browser;  // what the browser gives
        const char* here;     // what the runtime gives where the web allows another answer, else null
    };
    const Row rows[] = {
        {"texel 5551 of alpha 100", "206 99 49 0", nullptr},
        {"texel 5551 of alpha 128", "206 99 49 255", nullptr},
        {"texel 565 of 200 100 50", "206 101 49 255", nullptr},
        {"texel 4444 of 200 100 50 100", "204 102 51 102", nullptr},
        {"texImage2D of null", "threw TypeError", nullptr},
        {"readPixels of FLOAT", "1280", nullptr},
        {"readPixels of an incomplete framebuffer", "1286", nullptr},
        {"bufferData with no buffer bound", "1282, kept 8 bytes", nullptr},
        {"bufferSubData with no buffer bound", "1282", nullptr},
        {"uniform1i of null with a throwing value", "threw RangeError", nullptr},
        {"uniform4fv of null with a throwing value", "threw RangeError", nullptr},
        {"initial state of another canvas", "1 0 1 0 false false 33984 4 null null", nullptr},
        // The web gives no context, or one held to its limits: here a drawing buffer of 4096 x 4096.
        {"a canvas of 2147483647 x 2147483647", "null", "a context, drawn 255 0 0 255"},
        {"bindings answer the objects the page made",
         "true true true true true true true true true, after deleteTexture null, errors none", nullptr},
        {"toDataURL of canvases 0 x 0, 3 x 0 and 0 x 3", "data:, data:, data:,", nullptr},
    };
    serve();
    const WatchedRun watched =
        runWatched("/pages/webgl-web-results.html", "web results done", {std::string("--option=") + GetParam()});
    const std::string& output = watched.run.output;
    EXPECT_EQ(watched.stoppedFor, "") << output;
    EXPECT_NE(output.find("web results done: 15 rows"), std::string::npos) << output;
    for (const Row& row : rows) {
        const std::string line = std::string("web result ") + row.name + ": " + (row.here ? row.here : row.browser) + "\n";
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    }
    for (const char* line : kForbidden) EXPECT_EQ(output.find(line), std::string::npos) << line << "\n" << output;
}

// The web results page one call at a time, and through the command batch.
INSTANTIATE_TEST_SUITE_P(WebResults, WebResultsTest, ::testing::Values("nativeGLBatch=NO", "nativeGLBatch=YES"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "Calls" : "Batch");
                         });

// Results of tests/fixtures/pages/webgl-context-results.html beside a browser's
// for the same page: a sampler given no texture unit, an upload of what is no picture, a
// draw without a program, the status answers, copies of a canvas made with
// premultipliedAlpha false, objects of another context, the classes of the objects made, the
// mipmap hint, uniform values from arrays of other kinds, the largest viewport, a draw that
// samples the texture it draws into, uniform locations (truthy, checked against the program in
// use, read back), the attached shaders, a detach by null, object arguments of another kind,
// offsets, shader types and names out of range, and the uploads of two contexts between their
// draws; one call at a time and through the command batch, with the same answers.
class ContextResultsTest : public WatchedPageTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ContextResultsTest, ContextResultsAreTheWebs) {
    struct Row {
        const char* name;
        const char* browser;
    };
    const Row rows[] = {
        {"uniform1i of a sampler to unit 99", "1281 1281 none"},
        {"texImage2D of an empty object", "threw TypeError"},
        {"drawArrays with no program and a bad mode", "1282"},
        {"status of a failed compile and link", "true true true true this is no shader, errors none"},
        {"premultipliedAlpha false canvas uploaded", "51 102 153 128, errors none"},
        {"premultipliedAlpha false canvas uploaded premultiplied", "26 51 77 128, errors none"},
        {"premultipliedAlpha false attribute", "false"},
        {"objects of another context",
         "1282 1282 1282, null 1282, false none, still a texture of its own true, errors none"},
        {"objects made are of their classes",
         "true true true true true true, a buffer is a texture false, [object WebGLTexture] with 0 keys"},
        {"the mipmap hint", "4352 4354 1280 4352 none"},
        {"uniform4fv of arrays of other kinds", "255 0 0 255, 0 255 0 255, 0 0 255 255, 255 255 0 255, errors none"},
        {"a viewport past the largest", "0 0 true true, errors none"},
        {"a draw that samples the texture it draws into", "1282 255 0 0 255, another unit none 0 255 255 255"},
        {"uniform locations", "true true true true none 1282 0.25 0.5 0 1 0.5 0 0.25 0 null 1281"},
        {"attached shaders", "2 true true, after a detach 1 true, errors none"},
        {"a texture detached by attaching null", "5890 0 36055, on the default framebuffer 1282"},
        {"object arguments of another kind",
         "TypeError TypeError TypeError TypeError TypeError TypeError false, errors none"},
        {"offsets and shader types out of range", "1282 1281 1282, null 1280"},
        {"a name of 400,000 letters", "1281 null 1281"},
        {"uploads of two contexts between their draws", "32 64, errors none 1282"},
    };
    serve();
    const WatchedRun watched =
        runWatched("/pages/webgl-context-results.html", "context results done", {std::string("--option=") + GetParam()});
    const std::string& output = watched.run.output;
    EXPECT_EQ(watched.stoppedFor, "") << output;
    EXPECT_NE(output.find("context results done: 21 rows"), std::string::npos) << output;
    for (const Row& row : rows) {
        const std::string line = std::string("context result ") + row.name + ": " + row.browser + "\n";
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    }
    // Drawn into a 2D canvas, which keeps premultiplied bytes: the browser's 51 102 153 128
    // within the rounding of one byte.
    const std::string drawn = "context result premultipliedAlpha false canvas drawn into 2d: ";
    const std::size_t at = output.find(drawn);
    ASSERT_NE(at, std::string::npos) << output;
    std::istringstream values(output.substr(at + drawn.size()));
    for (int expected : {51, 102, 153, 128}) {
        int value = -1;
        values >> value;
        EXPECT_NEAR(value, expected, 1) << output.substr(at, 80);
    }
    for (const char* line : kForbidden) EXPECT_EQ(output.find(line), std::string::npos) << line << "\n" << output;
}

INSTANTIATE_TEST_SUITE_P(ContextResults, ContextResultsTest, ::testing::Values("nativeGLBatch=NO", "nativeGLBatch=YES"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "Calls" : "Batch");
                         });

// The pixels of tests/fixtures/pages/canvas-clip-results.html beside a browser's for the
// same page: a clip stays in force across getImageData, toDataURL, drawing the canvas
// elsewhere, a WebGL upload, putImageData and display frames until its restore; clearRect
// under a clip clears inside it; putImageData ignores it. One call at a time and through
// the command batch.
class ClipResultsTest : public WatchedPageTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ClipResultsTest, ClipsLastAsTheWebKeepsThem) {
    struct Row {
        const char* name;
        const char* browser;
    };
    const Row rows[] = {
        {"a clip across getImageData", "255 0 0 255, 0 0 0 0"},
        {"a clip across toDataURL", "255 0 0 255, 0 0 0 0"},
        {"a clip across drawing the canvas elsewhere", "255 0 0 255, 0 0 0 0"},
        {"a clip across a WebGL upload", "255 0 0 255, 0 0 0 0"},
        {"a clip across putImageData", "255 0 0 255, 0 0 0 0"},
        {"a clip across two reads and drawing between them", "255 0 0 255, 0 0 255 255, 0 0 0 0, 0 0 0 0"},
        {"a clip restored after a read", "255 0 0 255, 255 0 0 255"},
        {"nested clips across a read, the inner restored", "255 0 0 255, 0 0 0 0, 0 0 255 255, 0 0 0 0"},
        {"clearRect under a clip", "0 0 0 0, 0 0 255 255, 0 0 255 255, 0 0 255 255"},
        {"clearRect under a circle clip after a read", "0 0 0 0, 0 0 0 0, 0 0 255 255, 0 0 255 255, 0 0 255 255"},
        {"drawing, clearRect and drawing again under a clip",
         "0 0 0 0, 0 255 0 128, 127 128 0 255, 255 0 0 255, 0 0 255 255"},
        {"putImageData ignores the clip", "255 0 0 255, 0 0 255 255, 0 0 0 0"},
        {"the game canvas clipped in one frame and drawn in the next", "255 0 0 255, 0 0 0 0, 0 0 0 0, 0 0 0 0"},
        {"the game canvas restored in the frame after", "0 0 255 255, 0 0 0 0"},
        {"a circle mask kept for twelve frames",
         "0 0 0 0, 255 0 0 255, 0 0 0 0; drawn 0 0 0 0, 255 0 0 255, 0 0 0 0"},
    };
    serve();
    const WatchedRun watched =
        runWatched("/pages/canvas-clip-results.html", "clip results done", {std::string("--option=") + GetParam()});
    const std::string& output = watched.run.output;
    EXPECT_EQ(watched.stoppedFor, "") << output;
    EXPECT_NE(output.find("clip results done: 15 rows"), std::string::npos) << output;
    for (const Row& row : rows) {
        const std::string line = std::string("clip result ") + row.name + ": " + row.browser + "\n";
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    }
    for (const char* line : kForbidden) EXPECT_EQ(output.find(line), std::string::npos) << line << "\n" << output;
}

INSTANTIATE_TEST_SUITE_P(ClipResults, ClipResultsTest, ::testing::Values("nativeGLBatch=NO", "nativeGLBatch=YES"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "Calls" : "Batch");
                         });

// Results of tests/fixtures/pages/page-web-results.html beside a browser's (Chromium,
// headless on this machine) for the same page: listener options (once, capture in the
// listener's key, passive), listeners that throw (the error is reported and the event goes
// on), btoa and atob that throw, images that fail or lose their source, decode() of images,
// images whose address holds "base64," (fetched, not taken for data URLs), images given new
// sources while a slow answer is held (only the latest source counts) or 200 sources in one
// step (only the last is asked for), a reply revalidated with 304, a reply of 20,000 header
// lines, a page that revalidates its own copy (its 304 is its answer), a synchronous range
// between plain requests (the part is its answer, the copy stays whole), an uncaught object
// whose toString throws and a window.onerror that throws beside an error listener.
TEST_F(WatchedPageTest, PageResultsAreTheWebs) {
    struct Row {
        const char* name;
        const char* browser;
    };
    const Row rows[] = {
        {"a throwing listener among three",
         "first, onerror second threw, error event second threw, third, returned true"},
        {"a throwing handler and handleEvent object of a prevented click",
         "onerror handler threw, error event handler threw, onerror object threw, error event object threw, last,"
         " returned false"},
        {"a throwing load listener of a synchronous request",
         "onerror load threw, error event load threw, second load 200, send returned"},
        {"once on window", "1"},
        {"once on an element", "1"},
        {"a listener added again after a once listener", "1"},
        {"a once listener that sends its event again", "1"},
        {"a once listener that an earlier one sends the event to", "1"},
        {"a listener that an earlier one removed", "first"},
        {"a once listener removed before its event", "0"},
        {"a once handleEvent object", "1"},
        {"capture in the listener key", "2 3 3"},
        {"preventDefault in a passive and an active listener", "false true"},
        {"btoa of a character past U+00FF", "threw InvalidCharacterError true 5"},
        {"btoa of an emoji", "threw InvalidCharacterError true 5"},
        {"btoa of Latin-1", "6f8A"},
        {"atob cases",
         "\" YW\\nJj\\t\" [97 98 99]; \"YWI\" [97 98]; \"YQ\" [97]; \"YQ==\" [97]; \"YR==\" [97];"
         " \"/w==\" [255]; \"Y Q = =\" [97]; \"\" []; \"YWJjZ\" threw InvalidCharacterError true 5;"
         " \"YQ=\" threw InvalidCharacterError true 5; \"YQ===\" threw InvalidCharacterError true 5;"
         " \"YQ=a\" threw InvalidCharacterError true 5; \"ab$c\" threw InvalidCharacterError true 5;"
         " \"=\" threw InvalidCharacterError true 5; \"==\" threw InvalidCharacterError true 5;"
         " \"====\" threw InvalidCharacterError true 5"},
        {"an image given no source", "complete true, 0x0"},
        {"decode of images", "rejected EncodingError, rejected EncodingError, resolved, resolved"},
        {"a picture that is not there", "load 0, error 1, complete true, 0x0, natural 0x0"},
        {"bytes that are no picture", "load 0, error 1, complete true, 0x0, natural 0x0"},
        {"src emptied after a load", "before 2x2 true; load 0, error 1, complete true, 0x0, natural 0x0"},
        {"a slow red picture then a fast green one", "load 1, error 0, complete true, 2x2, 0 255 0 255"},
        {"five quick sources, the first slow", "load 1, error 0, complete true, 2x2, 0 255 0 255"},
        {"a slow 404 then a good picture", "load 1, error 0, complete true, 2x2, 0 255 0 255"},
        {"a picture whose relative address holds base64,", "load 1, error 0, complete true, 2x2, natural 2x2"},
        {"a picture whose absolute address holds base64,", "load 1, error 0, complete true, 2x2, natural 2x2"},
        {"200 sources set in one step", "load 1, error 0, /counted?n=199, asked 1"},
        {"a synchronous range between plain requests",
         "200 0123456789 10, 206 01234 5, 200 0123456789 10; 200 0123456789 10, 206 01234 5, 200 0123456789 10"},
        {"an onerror that throws beside an error listener", "onerror, listener first, onerror, listener second"},
        {"a reply revalidated with 304",
         "200 text/plain; charset=utf-8, length 5, modified Tue, 01 Jan 2030 00:00:00 GMT, tag \"v1\", body "
         "hello"},
        {"a reply of 20000 header lines", "200 x x, 20000 lines, body many"},
        {"a page revalidating its own copy",
         "200 hello \"v7\"; by tag 304 \"\"; by date 304 \"\"; synchronous 304 \"\"; plain 200 hello, private fields"
         " false"},
        {"an uncaught object whose toString throws", "onerror string true true, event true"},
    };
    std::atomic<int> notModified{0};
    server.get("/revalidated",
               [&notModified](const devserver::Request& request, devserver::Response& response) {
                   response.setHeader("ETag", "\"v1\"");
                   response.setHeader("Cache-Control", "no-cache");
                   if (request.header("If-None-Match") == "\"v1\"") {
                       ++notModified;
                       response.status = 304;
                       return;
                   }
                   response.contentType = "text/plain; charset=utf-8";
                   response.setHeader("Last-Modified", "Tue, 01 Jan 2030 00:00:00 GMT");
                   response.body = "hello";
               });
    // Short lines, so the whole head stays below the size a browser takes (256 KB).
    server.get("/many-headers", [](const devserver::Request&, devserver::Response& response) {
        for (int i = 0; i < 20000; ++i) response.setHeader("h" + std::to_string(i), "x");
        response.body = "many";
    });
    std::atomic<int> ownNotModified{0};
    server.get("/own-tag", [&ownNotModified](const devserver::Request& request, devserver::Response& response) {
        const char* modified = "Mon, 01 Jan 2024 00:00:00 GMT";
        response.setHeader("ETag", "\"v7\"");
        response.setHeader("Last-Modified", modified);
        response.setHeader("Cache-Control", "no-cache");
        const bool tagMet = request.header("If-None-Match") == "\"v7\"";
        const bool dateMet = !request.hasHeader("If-None-Match") && request.header("If-Modified-Since") == modified;
        if (tagMet || dateMet) {
            ++ownNotModified;
            response.status = 304;
            return;
        }
        response.body = "hello";
    });
    // A held answer waits for the release of its key (the gate opens by itself after a bound).
    std::mutex gatesMutex;
    std::map<std::string, std::shared_ptr<testsupport::ReplyGate>> gates;
    auto gateOf = [&](const std::string& key) {
        std::lock_guard<std::mutex> lock(gatesMutex);
        std::shared_ptr<testsupport::ReplyGate>& gate = gates[key];
        if (!gate) gate = std::make_shared<testsupport::ReplyGate>();
        return gate;
    };
    server.get("/held", [&gateOf](const devserver::Request& request, devserver::Response& response) {
        gateOf(request.param("key"))->wait();
        response.setHeader("Cache-Control", "no-store");
        const std::string picture = request.param("pic");
        if (picture != "red" && picture != "green") {
            response.status = 404;
            return;
        }
        std::ifstream file(NIMBO_FIXTURES_DIR "/pages/textures/" + picture + ".png", std::ios::binary);
        response.body.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        response.contentType = "image/png";
    });
    server.get("/release", [&gateOf](const devserver::Request& request, devserver::Response& response) {
        gateOf(request.param("key"))->open();
        response.setHeader("Cache-Control", "no-store");
        response.body = "released";
    });
    std::atomic<int> counted{0};
    server.get("/counted", [&counted](const devserver::Request&, devserver::Response& response) {
        ++counted;
        std::ifstream file(NIMBO_FIXTURES_DIR "/pages/textures/red.png", std::ios::binary);
        response.body.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        response.contentType = "image/png";
        response.setHeader("Cache-Control", "no-store");
    });
    server.get("/counted-total", [&counted](const devserver::Request&, devserver::Response& response) {
        response.setHeader("Cache-Control", "no-store");
        response.body = std::to_string(counted.load());
    });
    server.get("/ranged", testsupport::tenBytesWithRanges("\"g1\"", false));
    server.get("/ranged-not-modified", testsupport::tenBytesWithRanges("\"g1\"", true));
    serve();
    const WatchedRun watched = runWatched("/pages/page-web-results.html", "page results done");
    {
        // Nothing stays held once the page has ended, also when it ended early.
        std::lock_guard<std::mutex> lock(gatesMutex);
        for (auto& entry : gates) entry.second->open();
    }
    const std::string& output = watched.run.output;
    EXPECT_EQ(watched.stoppedFor, "") << output;
    EXPECT_NE(output.find("page results done: 34 rows"), std::string::npos) << output;
    for (const Row& row : rows) {
        const std::string line = std::string("page result ") + row.name + ": " + row.browser + "\n";
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    }
    EXPECT_GE(notModified.load(), 1);
    EXPECT_EQ(ownNotModified.load(), 4);
    // Uncaught errors are told with a text that says what was thrown: the listeners' errors
    // as the errors they are, the object whose toString throws by its kind.
    for (const char* line :
         {"JS Error: Error: second threw", "JS Error: Error: object threw", "JS Error: Error: load threw",
          "JS Error: [object Object] (its conversion to text threw Error: no text)", "JS Error: Error: onerror threw"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    for (const char* line :
         {"AddressSanitizer", "UndefinedBehaviorSanitizer", "runtime error:", "LeakSanitizer"})
        EXPECT_EQ(output.find(line), std::string::npos) << line << "\n" << output;
}

// A game that makes a new WebGL canvas (with a texture and a buffer) for every scene: 200 of
// them in four rounds, the collector called after each. The runtime keeps 16 contexts live, as
// browsers do: the least recently used is lost, its canvas hears webglcontextlost, it answers
// as a lost context does, and its GL context, drawing buffer and objects are given back, so
// the memory stays flat (it passed 1.5 GB before); the page's own canvas, drawn every frame,
// stays. The line is what a browser shows of the same page.
TEST_F(WatchedPageTest, DroppedWebGLCanvasesGiveTheirMemoryBack) {
    serve();
    const WatchedRun watched = runWatched("/pages/webgl-dropped-contexts.html", "dropped contexts done");
    const std::string& output = watched.run.output;
    EXPECT_EQ(watched.stoppedFor, "") << output;
    EXPECT_NE(output.find("dropped contexts done: made 201, lost events at least 180; the first lost true,"
                          " errors 37442 0, texture false, new null, attributes null, buffer width 0;"
                          " the newest drew 0 255 0 255; the screen false 0 0 255 255\n"),
              std::string::npos)
        << output;
    EXPECT_LT(watched.peakResidentBytes, (640LL << 20) * kSanitizerFactor) << output;
    for (const char* line : kForbidden) EXPECT_EQ(output.find(line), std::string::npos) << line << "\n" << output;
}

// A canvas off the page resized again and again among sizes up to 16384 (1 GiB of pixels at
// the largest), with a draw (2D) or a clear (WebGL) after each size, then made 3 x 2: it starts
// blank, as a resized canvas does on the web, and draws. A 2D picture the canvas leaves unseen
// costs nothing and the old size's memory goes back at once (100 rounds passed 2.8 GB
// before); a WebGL canvas makes one drawing buffer per width and height, at its next use.
struct ResizeStorm {
    const char* name;
    const char* query;
    const char* line;
    double maxCpuSeconds;
    long long maxResidentBytes;
};

void PrintTo(const ResizeStorm& storm, std::ostream* out) { *out << storm.query; }

class ResizeStormTest : public WatchedPageTest, public ::testing::WithParamInterface<ResizeStorm> {};

TEST_P(ResizeStormTest, CostsOnlyTheSizesItUses) {
    const ResizeStorm& storm = GetParam();
    serve();
    const WatchedRun watched = runWatched(std::string("/pages/resize-storm.html?") + storm.query, "resize storm done");
    const std::string& output = watched.run.output;
    EXPECT_EQ(watched.stoppedFor, "") << output;
    EXPECT_NE(output.find(std::string("resize storm done: ") + storm.line + "\n"), std::string::npos) << output;
    EXPECT_LT(watched.cpuSeconds, storm.maxCpuSeconds * kSanitizerFactor) << output;
    EXPECT_LT(watched.peakResidentBytes, storm.maxResidentBytes * kSanitizerFactor) << output;
    for (const char* line : kForbidden) EXPECT_EQ(output.find(line), std::string::npos) << line << "\n" << output;
}

INSTANTIATE_TEST_SUITE_P(
    ResizeStorms, ResizeStormTest,
    ::testing::Values(ResizeStorm{"Canvas2D", "kind=2d&count=300", "2d 3x2 cleared 0.0.0.0 drawn 0.0.255.255", 20.0,
                                  512LL << 20},
                      ResizeStorm{"WebGL", "kind=webgl&count=4",
                                  "webgl 3x2 cleared 0.0.0.0 drawn 0.0.255.255 errors 0", 30.0, 768LL << 20}),
    [](const ::testing::TestParamInfo<ResizeStorm>& info) { return std::string(info.param.name); });

// One hostile shader a run (tests/fixtures/pages/hostile-shaders.html), each in its own
// process under the watchdog: the least int divided by -1 where the GL's compiler folds it
// (the process once died of SIGFPE; a browser draws it), macros doubling through forms a
// careless count missed or in groups of the GL's own macros (the preprocessor once ran
// without end; refused), code the GL makes at the first draw (drawn as a browser draws it
// when the shader compile helper drew it within its limits, else refused at the link while
// the page goes on; refused at the compile when every fragment would run too much), and
// ordinary shaders that were once refused (drawn). The shapes whose first draw costs the
// helper seconds here are drawn, or refused for its time on a slower machine.
#define NIMBO_SHADER_PAGE(name, shape, outcome) \
    Page { name, "/pages/hostile-shaders.html?shape=" shape, "hostile shader", "JS:INFO:hostile shader " shape ": " outcome "\n" }
#define NIMBO_COSTLY_SHADER_PAGE(name, shape, pixel)                                             \
    Page {                                                                                       \
        name, "/pages/hostile-shaders.html?shape=" shape, "hostile shader",                      \
            "JS:INFO:hostile shader " shape ": drew " pixel "\n",                                \
            "JS:INFO:hostile shader " shape ": refused\n"                                        \
    }
INSTANTIATE_TEST_SUITE_P(
    HostileShaders, PagesTest,
    ::testing::Values(
        NIMBO_SHADER_PAGE("FpeConstant", "fpe-constant", "drew 128.64.255.255"),
        NIMBO_SHADER_PAGE("FpeGlobals", "fpe-globals", "drew 128.64.255.255"),
        NIMBO_SHADER_PAGE("FpeLocals", "fpe-locals", "drew 128.64.255.255"),
        NIMBO_SHADER_PAGE("FpeVector", "fpe-vector", "drew 128.64.255.255"),
        NIMBO_SHADER_PAGE("FpeArraySize", "fpe-array-size", "drew 128.64.255.255"),
        NIMBO_SHADER_PAGE("FpeStructLocal", "fpe-struct-local", "drew 128.64.255.255"),
        NIMBO_SHADER_PAGE("FpeStructGlobal", "fpe-struct-global", "drew 128.64.255.255"),
        NIMBO_SHADER_PAGE("FpeStructFields", "fpe-struct-fields", "drew 128.64.255.255"),
        NIMBO_SHADER_PAGE("FpeStructVertex", "fpe-struct-vertex", "drew 128.64.255.255"),
        NIMBO_SHADER_PAGE("FpePureCall", "fpe-pure-call", "drew 255.64.255.255"),
        NIMBO_SHADER_PAGE("MacroSwizzle", "macro-swizzle", "refused"),
        NIMBO_SHADER_PAGE("MacroIfdef", "macro-ifdef", "refused"),
        NIMBO_SHADER_PAGE("MacroUndef", "macro-undef", "refused"),
        NIMBO_SHADER_PAGE("MacroComment", "macro-comment", "refused"),
        NIMBO_SHADER_PAGE("MacroGlEs", "macro-gles", "refused"),
        NIMBO_SHADER_PAGE("MacroVersion", "macro-version", "refused"),
        NIMBO_SHADER_PAGE("MacroPrecision", "macro-precision", "refused"),
        NIMBO_SHADER_PAGE("MacroDerivatives", "macro-derivatives", "refused"),
        NIMBO_SHADER_PAGE("MacroGroups", "macro-groups", "drew 255.255.255.255"),
        NIMBO_COSTLY_SHADER_PAGE("DrawIndirectArray", "draw-indirect-array", "0.0.0.0"),
        NIMBO_COSTLY_SHADER_PAGE("DrawDerivatives", "draw-derivatives", "0.0.0.0"),
        NIMBO_COSTLY_SHADER_PAGE("DrawSamplerLoop", "draw-sampler-loop", "0.0.0.255"),
        NIMBO_SHADER_PAGE("DrawTextureLoops", "draw-texture-loops", "refused"),
        NIMBO_SHADER_PAGE("DrawDependentTextures", "draw-dependent-textures", "refused"),
        NIMBO_SHADER_PAGE("DrawUniformArray", "draw-uniform-array", "refused"),
        NIMBO_COSTLY_SHADER_PAGE("DrawUniformVectors", "draw-uniform-vectors", "0.0.0.0"),
        NIMBO_SHADER_PAGE("DrawIfElse", "draw-if-else", "refused"),
        NIMBO_SHADER_PAGE("LinkArrayLoop", "link-array-loop", "drew 128.64.255.255"),
        NIMBO_SHADER_PAGE("LinkMatrixLoop", "link-matrix-loop", "drew 128.64.255.255"),
        NIMBO_SHADER_PAGE("LinkStructArrays", "link-struct-arrays", "drew 128.64.255.255"),
        NIMBO_SHADER_PAGE("LinkNestedStructArrays", "link-nested-struct-arrays", "drew 128.64.255.255"),
        NIMBO_SHADER_PAGE("LinkIfElse", "link-if-else", "drew 64.64.255.255"),
        // pixi.js 7's tiling program links (its texture LOD branch is left out,
        // as a browser leaves it) and draws red and blue tiles.
        Page{"PixiTiling", "/engines/pixi-tiling.html", "pixi tiling drew",
             "JS:INFO:pixi tiling drew 30x20: 255.0.0.255 0.0.255.255 255.0.0.255 0.0.255.255\n"}),
    [](const ::testing::TestParamInfo<Page>& info) { return std::string(info.param.name); });
#undef NIMBO_SHADER_PAGE
#undef NIMBO_COSTLY_SHADER_PAGE

// three.js r149's standard material on a sphere lit by 48 and 64 point lights
// (tests/fixtures/engines/three-lights.html): the engine's lit program reads more than the
// 128 fragment uniform vectors many GLs offer, in long chains of operations. A browser links
// and draws it, and so must the runtime, with the colour a browser gives the sphere's middle
// (Chromium, headless on this machine), within the two rasterisers' rounding.
struct LitSphere {
    int lights;
    int browser[4];
};

void PrintTo(const LitSphere& sphere, std::ostream* out) { *out << sphere.lights << " lights"; }

class ThreeLightsTest : public WatchedPageTest, public ::testing::WithParamInterface<LitSphere> {};

TEST_P(ThreeLightsTest, TheLitSphereDrawsAsInABrowser) {
    const LitSphere& sphere = GetParam();
    serve();
    const std::string done = "three lights " + std::to_string(sphere.lights) + ": ";
    const WatchedRun watched =
        runWatched("/engines/three-lights.html?lights=" + std::to_string(sphere.lights), done.c_str());
    const std::string& output = watched.run.output;
    EXPECT_EQ(watched.stoppedFor, "") << output;
    for (const char* line : kForbidden) EXPECT_EQ(output.find(line), std::string::npos) << line << "\n" << output;
    // Its first draw costs the shader compile helper seconds here.
    if (output.find("JS:INFO:" + done + "drew ") == std::string::npos &&
        refusedForTheHelpersTime(output, "JS:INFO:" + done + "refused ")) {
        std::printf("refused for the shader compile helper's time on this machine\n");
        return;
    }
    const std::size_t at = output.find("JS:INFO:" + done + "drew ");
    ASSERT_NE(at, std::string::npos) << output;
    int pixel[4] = {-1, -1, -1, -1};
    ASSERT_EQ(std::sscanf(output.c_str() + at + done.size() + 13, "%d.%d.%d.%d", &pixel[0], &pixel[1], &pixel[2],
                          &pixel[3]),
              4)
        << output;
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(pixel[c], sphere.browser[c], 2) << "channel " << c << "\n" << output;
}

INSTANTIATE_TEST_SUITE_P(ThreeLights, ThreeLightsTest,
                         ::testing::Values(LitSphere{48, {107, 107, 107, 255}}, LitSphere{64, {111, 105, 105, 255}}),
                         [](const ::testing::TestParamInfo<LitSphere>& info) {
                             return "Lights" + std::to_string(info.param.lights);
                         });

// The page's WebGL canvas at 2048 x 2048 runs far past the screen: the screen shows its
// top-left part where the canvas lies (a blue square of 100 canvas pixels in its corner, red
// around it), and a corner far off the screen reads back as drawn. A canvas off the page has
// a depth buffer, as a browser's drawing buffer has by default.
TEST_F(WatchedPageTest, ACanvasLargerThanTheScreenShowsWhereItLiesAndKeepsTheRest) {
    serve();
    const WatchedRun watched = runWatched("/pages/webgl-large-canvas.html", "large canvas drew");
    const std::string& output = watched.run.output;
    EXPECT_EQ(watched.stoppedFor, "") << output;
    EXPECT_NE(output.find("large canvas drew 5 frames, far corner 255 0 0 255; off the page, the near square 0 255 0 255,"
                          " depth bits true"),
              std::string::npos)
        << output;
    auto blue = [](int r, int g, int b) { return r < 10 && g < 10 && b > 245; };
    auto red = [](int r, int g, int b) { return r > 245 && g < 10 && b < 10; };
    // The square covers 100 x 100 canvas pixels at the screen's scale (2 or more).
    EXPECT_EQ(countPixels(0, blue, {0, 0, 150, 150}), 150 * 150);
    EXPECT_EQ(countPixels(0, red, {400, 400, 700, 1300}), 300 * 900);
}

// tests/fixtures/pages/webgl-canvas-pixels.html on screens of scale 1 and 3: shaders see the
// page's WebGL canvas in canvas pixels, as a browser's drawing buffer gives them
// (gl_FragCoord, gl_PointSize, lineWidth), a 64 x 64 canvas (on no screen one to one) and one
// of the window's size (one to one at scale 1); the screen shows each canvas pixel of the
// small one as a square of the scale's side at the canvas's place.
struct CanvasPixels {
    const char* name;
    int scale;
    const char* size;
};

void PrintTo(const CanvasPixels& c, std::ostream* out) { *out << c.name; }

class CanvasPixelsTest : public WatchedPageTest, public ::testing::WithParamInterface<CanvasPixels> {};

TEST_P(CanvasPixelsTest, ShadersSeeTheCanvasInCanvasPixels) {
    const CanvasPixels& c = GetParam();
    std::filesystem::create_directories(home + "/home");
    std::ofstream(home + "/home/settings.json") << R"({"device":{"screen":{"scale":)" << c.scale << "}}}";
    serve();
    const WatchedRun watched =
        runWatched(std::string("/pages/webgl-canvas-pixels.html?size=") + c.size, "canvas pixels:");
    const std::string& output = watched.run.output;
    EXPECT_EQ(watched.stoppedFor, "") << output;
    EXPECT_NE(output.find("canvas pixels: fragcoord 10.5 10.5, far corner the size less a half; point 8x8, 64 pixels;"
                          " line 1 row across the canvas\n"),
              std::string::npos)
        << output;
    for (const char* line : kForbidden) EXPECT_EQ(output.find(line), std::string::npos) << line << "\n" << output;
    if (std::string(c.size) != "64") return;
    // The canvas lies at the screen's top-left corner: the point covers canvas pixels 28 to 35
    // from the left and the top, the line the canvas's row 58 from the top. The squares'
    // inner pixels are the shape's colour; the scaled picture blends with black over a
    // screen pixel on either side of their edges, as a browser scales a canvas.
    const int s = c.scale;
    auto red = [](int r, int g, int b) { return r > 245 && g < 10 && b < 10; };
    auto reddish = [](int r, int g, int) { return r > 60 && g < 10; };
    auto green = [](int r, int g, int b) { return g > 245 && r < 10 && b < 10; };
    const Region point{28 * s, 28 * s, 36 * s, 36 * s};
    const Region inner{point.left + 1, point.top + 1, point.right - 1, point.bottom - 1};
    EXPECT_EQ(countPixels(0, red, inner), (8 * s - 2) * (8 * s - 2));
    EXPECT_EQ(countPixels(0, reddish), countPixels(0, reddish, {point.left - 1, point.top - 1, point.right + 1,
                                                                point.bottom + 1}));
    const int row = 58 * s + s / 2;
    EXPECT_EQ(countPixels(0, green, {1, row, 64 * s - 1, row + 1}), 64 * s - 2);
    EXPECT_EQ(countPixels(0, green, {0, 59 * s + 1, 64 * s, 64 * s}), 0);
}

INSTANTIATE_TEST_SUITE_P(CanvasPixels, CanvasPixelsTest,
                         ::testing::Values(CanvasPixels{"SmallAtScale1", 1, "64"}, CanvasPixels{"SmallAtScale3", 3, "64"},
                                           CanvasPixels{"WindowAtScale1", 1, "window"},
                                           CanvasPixels{"WindowAtScale3", 3, "window"}),
                         [](const ::testing::TestParamInfo<CanvasPixels>& info) { return std::string(info.param.name); });

// tests/fixtures/pages/mirrored-canvas.html at scale 2, WebGL and 2D: a canvas its style
// mirrors (matrix(-1, 0, 0, 1, 0, 0)) draws with no WebGL error and reads back as drawn, and
// the screen shows it mirrored in its place, as a browser does: blue on its left half, red on
// its right, the green band on top. Its style width was negative: the viewport it gave failed
// (INVALID_VALUE in the game's getError) and the canvas showed unmirrored. A canvas its style
// turns half (rotate(180deg), rotate(0.5turn)) shows turned, the green band at the bottom
// too: it showed unturned (only a turn of no multiple of 180 degrees was read, and every
// angle as degrees).
struct MirroredCanvas {
    const char* name;
    const char* kind;
    const char* transform;  // ?transform=, empty for the page's own mirror
    bool halfTurn;
};

void PrintTo(const MirroredCanvas& c, std::ostream* out) { *out << c.name; }

class MirroredCanvasTest : public WatchedPageTest, public ::testing::WithParamInterface<MirroredCanvas> {};

TEST_P(MirroredCanvasTest, AMirroredCanvasShowsMirroredInItsPlace) {
    const MirroredCanvas& c = GetParam();
    std::filesystem::create_directories(home + "/home");
    std::ofstream(home + "/home/settings.json") << R"({"device":{"screen":{"scale":2}}})";
    serve();
    std::string path = std::string("/pages/mirrored-canvas.html?kind=") + c.kind;
    if (*c.transform) path += std::string("&transform=") + c.transform;
    const WatchedRun watched = runWatched(path, "mirrored canvas:");
    const std::string& output = watched.run.output;
    EXPECT_EQ(watched.stoppedFor, "") << output;
    EXPECT_NE(output.find("mirrored canvas: errors none, at (10, 50) 255 0 0 255, at (90, 50) 0 0 255 255,"
                          " box 100 x 100\n"),
              std::string::npos)
        << output;
    for (const char* line : kForbidden) EXPECT_EQ(output.find(line), std::string::npos) << line << "\n" << output;
    // Two screen pixels a canvas pixel; the colours blend over a pixel on either side of an edge.
    auto red = [](int r, int g, int b) { return r > 245 && g < 10 && b < 10; };
    auto green = [](int r, int g, int b) { return g > 245 && r < 10 && b < 10; };
    auto blue = [](int r, int g, int b) { return b > 245 && r < 10 && g < 10; };
    // The band's 40 screen rows, and the 160 of the halves, from the top or turned to the bottom.
    const int band = c.halfTurn ? 160 : 0, halves = c.halfTurn ? 0 : 40;
    EXPECT_EQ(countPixels(0, green, {2, band + 2, 198, band + 38}), 196 * 36);
    EXPECT_EQ(countPixels(0, blue, {2, halves + 2, 98, halves + 158}), 96 * 156);
    EXPECT_EQ(countPixels(0, red, {102, halves + 2, 198, halves + 158}), 96 * 156);
    EXPECT_EQ(countPixels(0, red, {0, 0, 100, 200}), 0);
}

INSTANTIATE_TEST_SUITE_P(MirroredCanvas, MirroredCanvasTest,
                         ::testing::Values(MirroredCanvas{"WebGL", "webgl", "", false},
                                           MirroredCanvas{"Canvas2D", "2d", "", false},
                                           MirroredCanvas{"WebGLHalfTurnInDegrees", "webgl", "rotate(180deg)", true},
                                           MirroredCanvas{"Canvas2DHalfTurnInDegrees", "2d", "rotate(180deg)", true},
                                           MirroredCanvas{"WebGLHalfTurnInTurns", "webgl", "ROTATE(0.5Turn)", true},
                                           MirroredCanvas{"Canvas2DHalfTurnInTurns", "2d", "rotate(0.5turn)", true}),
                         [](const ::testing::TestParamInfo<MirroredCanvas>& info) {
                             return std::string(info.param.name);
                         });

// WebGL canvases asked for before any canvas joins the page (a 1-pixel probe, then two of
// 64 x 64) each keep their own GL state and draw with it, one after the other, across frames
// and once the last one joins the page and the screen shows it through the drawing buffer;
// the line is the one a browser gives for the same page. The screen shows the shown canvas's
// red, the others' colours nowhere.
TEST_F(WatchedPageTest, EachWebGLCanvasKeepsItsOwnState) {
    serve();
    const WatchedRun watched = runWatched("/pages/webgl-contexts.html", "webgl contexts done");
    const std::string& output = watched.run.output;
    EXPECT_EQ(watched.stoppedFor, "") << output;
    EXPECT_NE(
        output.find(
            "webgl contexts done: made probe ok, first ok, second ok; again second ok, first ok, probe ok;"
            " after a frame first ok, probe ok, second ok;"
            " shown second ok, probe ok, first ok, second ok"),
        std::string::npos)
        << output;
    for (const char* line : kForbidden)
        EXPECT_EQ(output.find(line), std::string::npos) << line << "\n" << output;
    auto red = [](int r, int g, int b) { return r > 245 && g < 10 && b < 10; };
    auto other = [](int r, int g, int b) {
        return (g > 245 && r > 245) || (b > 245 && r > 245) || (g > 245 && b < 10);
    };
    EXPECT_GT(countPixels(0, red, {0, 0, 60, 60}), 60 * 60 / 2);
    EXPECT_EQ(countPixels(0, other), 0);
}

// One page per call that views a typed array's bytes (tests/fixtures/pages/views.html): a
// number argument's valueOf shrinks the resizable buffer under the view (the call refuses
// the buffer) or transfers a fixed one (the call sees no bytes).
#define NIMBO_VIEWS_PAGE(call, outcome)                                                      \
    Page {                                                                                   \
        #call, "/pages/views.html?call=" #call, "views page",                                \
            "JS:INFO:views page: " #call ": resize TypeError, transfer " outcome             \
    }
INSTANTIATE_TEST_SUITE_P(
    Views, PagesTest,
    ::testing::Values(NIMBO_VIEWS_PAGE(readPixels, "error 1282"), NIMBO_VIEWS_PAGE(texImage2D, "error 1282"),
                      NIMBO_VIEWS_PAGE(texSubImage2D, "error 1282"), NIMBO_VIEWS_PAGE(bufferData, "error 0 size 0"),
                      NIMBO_VIEWS_PAGE(bufferSubData, "error 0"), NIMBO_VIEWS_PAGE(compressedTexImage2D, "error 1281"),
                      NIMBO_VIEWS_PAGE(compressedTexSubImage2D, "error 1281"),
                      NIMBO_VIEWS_PAGE(vertexAttrib4fv, "error 1281"), NIMBO_VIEWS_PAGE(putImageData, "pixel 0.0.0.0"),
                      NIMBO_VIEWS_PAGE(nativeGetImageData, "length 0"), NIMBO_VIEWS_PAGE(nativeSetFillStyle, "set"),
                      NIMBO_VIEWS_PAGE(toDataUrl, "url \"\""), NIMBO_VIEWS_PAGE(nrGetPixels, "length 0"),
                      NIMBO_VIEWS_PAGE(nrAddCustomImageData, "id -1"), NIMBO_VIEWS_PAGE(nativeFlushCmd, "flushed")),
    [](const ::testing::TestParamInfo<Page>& info) { return std::string(info.param.name); });
#undef NIMBO_VIEWS_PAGE

// Results of tests/fixtures/pages/canvas-web-results.html beside a browser's (Chromium,
// headless on this machine) for the same page: colour texts in both syntaxes, saves nested 40
// deep and half restored, gradient stops added out of order, the stops and gradients the web
// refuses, text baselines, widths and positions, paths after closePath, across a read and a
// reset, strokes wider than 200 pixels, drawImage's rectangles cut to the picture (images
// and canvases), the pictures drawImage refuses, a translucent picture read back, pictures of
// formats the web does not open and pictures with damaged headers or data; one call at a time
// and through the command batch. Numbers may differ by one, as two rasterisers round (rows
// that are not all whole numbers are compared exactly).
class CanvasResultsTest : public WatchedPageTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CanvasResultsTest, CanvasResultsAreTheWebs) {
    struct Row {
        const char* name;
        const char* browser;
    };
    const Row rows[] = {
        {"colour rgb(1 2 3)", "1 2 3 255"},
        {"colour rgb(10%,20%,30%)", "26 51 77 255"},
        {"colour rgb(1 2 3 / 50%)", "2 2 4 128"},
        {"colour hsl(120deg 100% 25%)", "0 128 0 255"},
        {"colour rgb(1,2)", "254 13 252 255"},
        {"colour rgb(1,2,3,4,5)", "254 13 252 255"},
        {"colour rgb(10% 20 30%)", "26 20 77 255"},
        {"colour rgb(10%, 20, 30%)", "254 13 252 255"},
        {"colour rgb(1.5, 2.5, 127.5)", "2 3 128 255"},
        {"colour rgb(none 2 3)", "0 2 3 255"},
        {"colour rgb(none, 2, 3)", "254 13 252 255"},
        {"colour rgb(1 2 3 / 150%)", "1 2 3 255"},
        {"colour rgba(1,2,3,50%)", "2 2 4 128"},
        {"colour rgb(1 2 3 4)", "254 13 252 255"},
        {"colour rgb(1px 2 3)", "254 13 252 255"},
        {"colour rgb(1 2 3", "1 2 3 255"},
        {"colour rgb(1 2 3 / 0.25)", "0 4 4 64"},
        {"colour hsl(0, 0%, 50%)", "128 128 128 255"},
        {"colour hsl(400, 100%, 25%)", "128 85 0 255"},
        {"colour hsl(-0.25turn 100% 50%)", "128 0 255 255"},
        {"colour hsl(200grad 100% 50%)", "0 255 255 255"},
        {"colour hsl(0 100 50)", "255 0 0 255"},
        {"colour hsl(120, 100%, 50)", "254 13 252 255"},
        {"colour hsl(120 none 50%)", "128 128 128 255"},
        {"colour hsl(210, 60%, 70%)", "133 179 224 255"},
        {"colour hsl(185deg 102.5 20.7%)", "0 98 107 255"},
        {"colour hsl(120, 100%, 50%, 25%)", "0 255 0 64"},
        {"40 saves and 20 restores", "columns 20 / 20, 255 0 0 255, #ff0000 1 1"},
        {"gradient stops added out of order", "255 0 0 255, 0 0 255 255"},
        {"gradient stops at one offset", "255 0 0 255, 0 0 255 255"},
        {"gradient stops refused", "IndexSizeError IndexSizeError SyntaxError TypeError TypeError, 125 0 129 255"},
        {"gradients refused", "TypeError TypeError IndexSizeError IndexSizeError function"},
        {"drawImage image source around the picture", "5,5 14,14 .....RRRRRBBBBB....."},
        {"drawImage canvas source around the picture", "5,5 14,14 .....RRRRRBBBBB....."},
        {"drawImage image source over the right edge", "0,0 9,19 BBBBBBBBBB.........."},
        {"drawImage canvas source over the right edge", "0,0 9,19 BBBBBBBBBB.........."},
        {"drawImage image source from a fraction", "0,0 14,19 RRRRRBBBBBBBBBB....."},
        {"drawImage canvas source from a fraction", "0,0 14,19 RRRRRBBBBBBBBBB....."},
        {"drawImage image source over two edges", "2,10 5,17 ..BBBB.............."},
        {"drawImage canvas source over two edges", "2,10 5,17 ..BBBB.............."},
        {"drawImage image source wholly outside", "nothing"},
        {"drawImage canvas source wholly outside", "nothing"},
        {"drawImage image source beside the picture", "nothing"},
        {"drawImage canvas source beside the picture", "nothing"},
        {"drawImage image NaN", "nothing"},
        {"drawImage canvas NaN", "nothing"},
        {"drawImage image Infinity", "nothing"},
        {"drawImage canvas Infinity", "nothing"},
        {"drawImage image negative sizes", "0,0 19,19 RRRRRRRRRRBBBBBBBBBB"},
        {"drawImage canvas negative sizes", "0,0 19,19 RRRRRRRRRRBBBBBBBBBB"},
        {"drawImage image negative destination", "0,0 3,3 RRBB................"},
        {"drawImage canvas negative destination", "0,0 3,3 RRBB................"},
        {"drawImage image empty source", "nothing"},
        {"drawImage canvas empty source", "nothing"},
        {"drawImage image negative size of 5 arguments", "0,0 19,19 RRRRRRRRRRBBBBBBBBBB"},
        {"drawImage canvas negative size of 5 arguments", "0,0 19,19 RRRRRRRRRRBBBBBBBBBB"},
        {"drawImage of a canvas 0 wide", "threw InvalidStateError"},
        {"drawImage of an image still loading", "drew"},
        {"drawImage of a broken image", "threw InvalidStateError"},
        {"drawImage of a broken image at NaN", "drew"},
        // Alpha 128 down to 1: a colour premultiplied a step off reads back 255 / alpha off.
        {"translucent picture read back",
         "199 100 50 128 255 255 255 7 182 146 109 7 0 170 85 3 255 0 128 2 100 178 23 33 255 128 64 200 "
         "10 248 129 77 0 0 0 1 187 68 238 15 4 249 8 129 129 128 255 254"},
        {"a TGA picture", "error, 0x0"},
        {"a PSD picture", "error, 0x0"},
        {"a HDR picture", "error, 0x0"},
        {"a PPM picture", "error, 0x0"},
        {"a BMP 0 wide picture", "error, 0x0"},
        {"a BMP -5 wide picture", "error, 0x0"},
        {"a GIF of 0 x 2 picture", "error, 0x0"},
        {"a GIF header of 65535 x 65535 picture", "error, 0x0"},
        {"a JPEG header of 65535 x 65535 picture", "error, 0x0"},
        {"a BMP of 100000 x 100000 in 10 bytes picture", "error, 0x0"},
        {"a PNG whose header checksum is wrong picture", "error, 0x0"},
        {"a GIF cut before its image picture", "error, 0x0"},
        {"a JPEG cut in its scan header picture", "error, 0x0"},
        {"a GIF image without data picture", "load, 16x16"},
        {"a GIF of no image picture", "load, 16x16"},
        {"a JPEG cut after its scan header picture", "load, 16x16"},
        {"a PNG whose data checksum is wrong picture", "load, 2x2"},
        {"a BMP whose pixels are cut short picture", "load, 4x4"},
        // The rows an "H" at y 100 inks for each baseline: "top", "middle" and "bottom" on the
        // font's em box, "hanging" and "ideographic" from its ascent and descent in whole pixels.
        {"text baselines 40px Arial",
         "top 103-130, hanging 101-128, middle 83-110, alphabetic 72-99, ideographic 64-91, bottom 63-90"},
        {"text baselines 20px sans-serif",
         "top 102-115, hanging 100-113, middle 92-105, alphabetic 86-99, ideographic 82-95, bottom 82-95"},
        {"text baselines bold 24px Arial",
         "top 102-118, hanging 101-117, middle 90-106, alphabetic 83-99, ideographic 78-94, bottom 78-94"},
        {"text baselines 16px serif",
         "top 101-111, hanging 100-110, middle 93-103, alphabetic 89-99, ideographic 86-96, bottom 85-95"},
        {"text baselines 64px serif",
         "top 107-148, hanging 104-145, middle 75-116, alphabetic 58-99, ideographic 44-85, bottom 43-84"},
        {"text baselines 25px sans-serif",
         "top 101-118, hanging 100-117, middle 89-106, alphabetic 82-99, ideographic 77-94, bottom 76-93"},
        {"text baselines 12px Arial",
         "top 100-108, hanging 100-108, middle 94-102, alphabetic 91-99, ideographic 88-96, bottom 88-96"},
        // Widths of a tab, a newline, CR LF, a vertical tab and a NUL between two letters, then
        // alone, and of a space: the controls are spaces, a NUL the font's missing-glyph box.
        {"measureText of controls 20px sans-serif", "27.80 27.80 33.36 27.80 29.55 5.56 5.56 7.30 27.80"},
        {"measureText of controls 16px Arial", "22.24 22.24 26.69 22.24 23.64 4.45 4.45 5.84 22.24"},
        {"measureText of controls 30px serif", "35.82 35.82 43.32 35.82 39.27 7.50 7.50 10.96 35.82"},
        {"text at numbers that are not finite",
         "fillText x NaN nothing, fillText y Infinity nothing, strokeText y -Infinity nothing, maxWidth NaN nothing, "
         "maxWidth Infinity nothing, maxWidth 0 nothing, maxWidth -5 nothing, maxWidth null nothing, strokeText "
         "maxWidth NaN nothing, maxWidth undefined 23 45"},
        // The first and last columns inked: left, right and centre aligned, and wide enough.
        {"text condensed to a maximum width", "21 58 111 148 72 127 23 131"},
        // A tab, a newline, a NUL and CR LF between two letters.
        {"text with controls drawn", "23 85 23 85 23 88 23 96"},
        // The line and paragraph separators are spaces too: they measured and drew nothing.
        {"measureText of separators 20px sans-serif", "27.80 27.80 5.56 5.56 27.80"},
        {"text with separators drawn", "23 85 23 85 23 85"},
        // A canvas of no pixels exported a picture of 1 pixel.
        {"toDataURL of 2D canvases of no pixels", "data:, data:,"},
        // A segment after closePath went on from the closed outline's last point, a read
        // in the middle of a path dropped what it had so far and a reset kept a filled path.
        {"a segment after closePath", "0 0 0 0 0 0 255 255 0 0 255 255 255 0 0 255 255 0 0 255 0 0 0 0 0 0 0 0"},
        {"a path built across a read", "255 0 0 255 0 0 0 0 0 0 255 255 0 0 255 255"},
        {"the path after the canvas is reset", "0 0 0 0"},
        // Strokes were no wider than 200 pixels.
        {"strokes wider than 200 pixels", "255 255 0 255 255 0"},
    };
    serve();
    const WatchedRun watched =
        runWatched("/pages/canvas-web-results.html", "canvas results done", {std::string("--option=") + GetParam()});
    const std::string& output = watched.run.output;
    EXPECT_EQ(watched.stoppedFor, "") << output;
    EXPECT_NE(output.find("canvas results done: 99 rows"), std::string::npos) << output;
    // A page of 2D canvases alone compiles no shader and keeps no shader compile helper.
    EXPECT_EQ(output.find("shader compile helper"), std::string::npos) << output;
    for (const Row& row : rows) {
        const std::string label = std::string("canvas result ") + row.name + ": ";
        const std::size_t at = output.find(label);
        ASSERT_NE(at, std::string::npos) << label << output;
        const std::size_t start = at + label.size();
        const std::string value = output.substr(start, output.find('\n', start) - start);
        std::istringstream got(value), want(row.browser);
        std::vector<int> gotNumbers, wantNumbers;
        for (int n; want >> n;) wantNumbers.push_back(n);
        if (wantNumbers.empty() || !want.eof()) {
            EXPECT_EQ(value, row.browser) << row.name;
            continue;
        }
        for (int n; got >> n;) gotNumbers.push_back(n);
        ASSERT_EQ(gotNumbers.size(), wantNumbers.size()) << row.name << ": " << value;
        for (std::size_t i = 0; i < wantNumbers.size(); ++i)
            EXPECT_NEAR(gotNumbers[i], wantNumbers[i], 1) << row.name << ", number " << i << ": " << value;
    }
    for (const char* line : kForbidden) EXPECT_EQ(output.find(line), std::string::npos) << line << "\n" << output;
}

INSTANTIATE_TEST_SUITE_P(CanvasResults, CanvasResultsTest, ::testing::Values("nativeGLBatch=NO", "nativeGLBatch=YES"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "Calls" : "Batch");
                         });

// Results of tests/fixtures/pages/picture-web-results.html beside a browser's (Chromium,
// headless on this machine) for the same page: a red picture in data: URLs of every form (any
// media type or none, a charset, capitals, %XX escapes, blanks, Base64 the web's forgiving
// rules refuse), the same bytes fetched as an arraybuffer and shown through Blobs of a
// download's type, of a type with a comma and of none; a GIF with a stray byte before its
// image (it loads and shows nothing), BMPs of a bit count of 0 or whose colour table claims
// more colours than it holds, JPEGs with segments of no length. Only "data:image" was read
// before, the text 8 characters past the first ';' taken for Base64 and any character
// outside its alphabet passed over: most of these loads failed where the web shows the
// picture, the broken Base64 loaded, and a Blob typed as a download was never shown. The
// colours may differ by one, as two JPEG decoders round.
TEST_F(WatchedPageTest, PictureResultsAreTheWebs) {
    struct Row {
        const char* name;
        const char* browser;
    };
    const Row rows[] = {
        {"image/png", "load 2x2, 255 0 0 255"},
        {"a charset before base64", "load 2x2, 255 0 0 255"},
        {"capitals", "load 2x2, 255 0 0 255"},
        {"application/octet-stream", "load 2x2, 255 0 0 255"},
        {"no media type", "load 2x2, 255 0 0 255"},
        {"text/plain", "load 2x2, 255 0 0 255"},
        {"a quoted media type", "load 2x2, 255 0 0 255"},
        {"spaces about base64", "load 2x2, 255 0 0 255"},
        {"percent-escaped bytes", "load 2x2, 255 0 0 255"},
        {"percent-escaped bytes in small letters", "load 2x2, 255 0 0 255"},
        {"blanks in the Base64 and around the address", "load 2x2, 255 0 0 255"},
        {"escaped padding", "load 2x2, 255 0 0 255"},
        {"no padding", "load 2x2, 255 0 0 255"},
        {"a fragment", "load 2x2, 255 0 0 255"},
        {"\"!!**\" in the Base64", "error 0x0"},
        {"Base64 of 4n + 1 characters", "error 0x0"},
        {"padding inside the Base64", "error 0x0"},
        {"a vertical tab in the Base64", "error 0x0"},
        {"base64 before a charset", "error 0x0"},
        {"a tab before base64", "error 0x0"},
        {"an escaped semicolon before base64", "error 0x0"},
        {"no comma", "error 0x0"},
        {"GIF", "load 2x2, 255 0 0 255"},
        {"GIF with a 00 before its image", "load 2x2, 0 0 0 0"},
        {"GIF with a 01 before its image", "load 2x2, 0 0 0 0"},
        {"BMP of 8 bits using 2 colours", "load 2x2, 255 0 0 255"},
        {"BMP of 8 bits using all colours in a table of 2", "error 0x0"},
        {"BMP of 8 bits using 2^31 colours in a table of 2", "error 0x0"},
        {"BMP of 24 bits using 2^31 colours", "load 2x2, 255 0 0 255"},
        {"BMP of bit count 0", "error 0x0"},
        {"JPEG", "load 8x8, 254 0 0 255"},
        {"JPEG with an APP0 of no length", "load 8x8, 254 0 0 255"},
        {"JPEG with an APP1 of length 1", "load 8x8, 254 0 0 255"},
        {"JPEG with a comment of no length", "load 8x8, 254 0 0 255"},
        {"JPEG with a quantisation table of no length", "error 0x0"},
        {"a Blob of fetched bytes typed \"application/octet-stream\"", "load 2x2, 255 0 0 255"},
        {"a Blob of fetched bytes typed \"image/png,x\"", "load 2x2, 255 0 0 255"},
        {"a Blob of fetched bytes typed \"\"", "load 2x2, 255 0 0 255"},
    };
    serve();
    const WatchedRun watched = runWatched("/pages/picture-web-results.html", "picture results done");
    const std::string& output = watched.run.output;
    EXPECT_EQ(watched.stoppedFor, "") << output;
    EXPECT_NE(output.find("picture results done: 38 rows"), std::string::npos) << output;
    for (const Row& row : rows) {
        const std::string label = std::string("picture result ") + row.name + ": ";
        const std::size_t at = output.find(label);
        ASSERT_NE(at, std::string::npos) << label << output;
        const std::size_t start = at + label.size();
        const std::string value = output.substr(start, output.find('\n', start) - start);
        // The events and the size exactly, the colour within one.
        const std::size_t comma = std::string(row.browser).find(", ");
        EXPECT_EQ(value.substr(0, value.find(", ")), std::string(row.browser).substr(0, comma)) << row.name;
        if (comma == std::string::npos) continue;
        std::istringstream got(value.substr(value.find(", ") + 2)), want(row.browser + comma + 2);
        for (int w, g; want >> w;) {
            ASSERT_TRUE(got >> g) << row.name << ": " << value;
            EXPECT_NEAR(g, w, 1) << row.name << ": " << value;
        }
    }
    for (const char* line : kForbidden) EXPECT_EQ(output.find(line), std::string::npos) << line << "\n" << output;
}

// A WebGL game drawing textures loaded from image files, with drawArrays and drawElements,
// through three memory warnings the runner posts as a phone does: each texture shows its
// picture whenever it is drawn. Before, a texture drawn only with drawArrays was never in
// use, so a warning left it one clear texel for good; one shrunk and then drawn with
// drawElements stayed clear until the next warning; and one filled with the script's own
// pixels was shrunk and reloaded from its old file.
TEST_F(WatchedPageTest, TexturesShowTheirPicturesThroughMemoryWarnings) {
    serve();
    const WatchedRun watched =
        runWatched("/pages/webgl-memory-warning.html", "webgl memory warning done",
                   {"--memory-warning", "memory warning one", "--memory-warning", "memory warning two",
                    "--memory-warning", "memory warning three"});
    const std::string& output = watched.run.output;
    EXPECT_EQ(watched.stoppedFor, "") << output;
    for (const char* line : {"memory warning 1\n", "memory warning 2\n", "memory warning 3\n"})
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    EXPECT_NE(output.find("webgl memory warning done: A red in 21 of 21 frames; D white, B green, C yellow, D white,"
                          " B green\n"),
              std::string::npos)
        << output;
    for (const char* line : kForbidden) EXPECT_EQ(output.find(line), std::string::npos) << line << "\n" << output;
}

// A shader the GL's compiler died on although WebGL's checks let it through
// (tests/fixtures/pages/watched-shaders.html), each in its own process: a helper process met
// it first, so the runner lives, and the shader is refused with the helper's log or drawn as
// a browser draws it; a plain program links and draws after it. The page's WebGL context
// started the helper program, which the runner found.
class WatchedShaderTest : public WatchedPageTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WatchedShaderTest, IsRefusedOrDrawnAndThePageGoesOn) {
    const std::string shape = GetParam();
    serve();
    const WatchedRun watched = runWatched("/pages/watched-shaders.html?shape=" + shape, "watched shader");
    const std::string& output = watched.run.output;
    EXPECT_EQ(watched.stoppedFor, "") << output;
    EXPECT_EQ(watched.run.status, 0) << output;
    const std::string line = "JS:INFO:watched shader " + shape + ": ";
    const std::string after = "; then a plain program drew 128.64.255.255\n";
    const std::string died = "the GL's compiler died on this shader (signal 8, Floating point exception)";
    const bool refused = output.find(line + "refused (ERROR: 0:0: " + died + ")" + after) != std::string::npos;
    const bool drew = output.find(line + "drew 128.64.255.255" + after) != std::string::npos;
    EXPECT_TRUE(refused || drew) << output;
    const std::size_t runtime = output.find(":NimboNative:thread_attached");
    ASSERT_NE(runtime, std::string::npos) << output;
    EXPECT_NE(output.find(" runs on EGL ", runtime), std::string::npos) << output;
    for (const char* forbidden : kForbidden)
        EXPECT_EQ(output.find(forbidden), std::string::npos) << forbidden << "\n" << output;
}

INSTANTIATE_TEST_SUITE_P(StructDivisors, WatchedShaderTest,
                         ::testing::Values("struct-local", "struct-global", "struct-fields", "struct-vertex"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
