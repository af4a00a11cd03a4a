// The public WebGL 1 conformance pages (tests/fixtures/webgl-conformance, listed in its
// pages.txt) run in nimbo-run on the headless GL, one group of pages per test, two pages
// side by side. The pages' harness logs each assertion ("WGC-PASS", "WGC-FAIL"), uncaught
// errors ("WGC-ERROR") and one "WGC-SUMMARY" line at the end. A page fails when it ends
// without its summary, or fails an assertion or reports an uncaught error that is not in
// known-failures.txt (errors are listed as "uncaught: <message>", a page that never reports
// its summary as "no summary"); an entry of that list that no longer fails is reported too,
// so the list only ever holds what the runtime really does differently.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/devserver/DevServer.h"

namespace {

const char* const kRoot = NIMBO_FIXTURES_DIR "/webgl-conformance";
constexpr int kPagesSideBySide = 2;

struct PageRun {
    std::string page;
    bool finished = false;  // the summary line was logged
    std::vector<std::string> failures;
    std::vector<std::string> errors;
    std::string output;
};

// Each line of known-failures.txt: "page :: the failed assertion's message :: why";
// '#' starts a comment line.
std::map<std::string, std::set<std::string>> readKnownFailures(std::vector<std::string>& problems) {
    std::map<std::string, std::set<std::string>> known;
    std::ifstream in(NIMBO_KNOWN_FAILURES);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t first = line.find(" :: ");
        size_t last = line.rfind(" :: ");
        if (first == std::string::npos || last == first) {
            problems.push_back("known-failures.txt: no page, message and reason in: " + line);
            continue;
        }
        known[line.substr(0, first)].insert(line.substr(first + 4, last - first - 4));
    }
    return known;
}

std::vector<std::string> pagesOfGroup(const std::string& group) {
    std::vector<std::string> pages;
    std::ifstream in(std::string(kRoot) + "/pages.txt");
    std::string line;
    std::string prefix = "conformance/" + group + "/";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) == 0) pages.push_back(line);
    }
    return pages;
}

// The text after `tag` on a line of the runner's output ("... WGC-FAIL message").
bool tagged(const std::string& line, const char* tag, std::string& rest) {
    size_t at = line.find(tag);
    if (at == std::string::npos) return false;
    rest = line.substr(at + std::strlen(tag));
    return true;
}

// `options`: more runner options (the command batch's).
PageRun runPage(const std::string& baseUrl, const std::string& page, const std::string& options) {
    PageRun run;
    run.page = page;
    std::string pattern = (std::filesystem::temp_directory_path() / "nimbo-wgc-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return run;
    std::string command = std::string("ALSOFT_DRIVERS=null '") + NIMBO_RUN_PROGRAM + "' --home '" + pattern +
                          "/home' --entry '" + baseUrl + "/wgc/" + page +
                          "' --frames 1800 --until 'WGC-SUMMARY' " + options + " 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
        pclose(pipe);
    }
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);

    std::istringstream lines(run.output);
    std::string line, rest;
    while (std::getline(lines, line)) {
        if (tagged(line, "WGC-FAIL ", rest)) {
            run.failures.push_back(rest);
        } else if (tagged(line, "WGC-ERROR ", rest)) {
            // Without the " @URL:line" of the script, whose address changes from run to run.
            run.errors.push_back(rest.substr(0, rest.find(" @http")));
        } else if (line.find("WGC-SUMMARY ") != std::string::npos) {
            run.finished = true;
        }
    }
    return run;
}

class WebGLConformanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.addStaticRoot("/wgc", kRoot));
        ASSERT_TRUE(server_.start());
    }
    void TearDown() override { server_.stop(); }

    void runGroup(const std::string& group) {
        std::vector<std::string> pages = pagesOfGroup(group);
        ASSERT_FALSE(pages.empty()) << group;
        runPages(pages, "");
    }

    void runPages(const std::vector<std::string>& pages, const std::string& options) {
        std::vector<std::string> problems;
        auto known = readKnownFailures(problems);
        for (const auto& problem : problems) ADD_FAILURE() << problem;

        std::vector<PageRun> runs(pages.size());
        std::atomic<size_t> next{0};
        std::vector<std::thread> workers;
        for (int i = 0; i < kPagesSideBySide; ++i) {
            workers.emplace_back([&] {
                for (size_t at = next++; at < pages.size(); at = next++)
                    runs[at] = runPage(server_.baseUrl(), pages[at], options);
            });
        }
        for (auto& worker : workers) worker.join();

        for (const PageRun& run : runs) {
            SCOPED_TRACE(run.page);
            // What the page reported beside its passes, in the list's terms.
            std::set<std::string> seen(run.failures.begin(), run.failures.end());
            for (const auto& error : run.errors) seen.insert("uncaught: " + error);
            if (!run.finished) seen.insert("no summary");
            const std::set<std::string>& allowed = known[run.page];
            for (const auto& problem : seen) {
                if (!allowed.count(problem)) ADD_FAILURE() << "not in known-failures.txt:\n" << run.page << " :: " << problem;
            }
            for (const auto& entry : allowed) {
                if (!seen.count(entry)) ADD_FAILURE() << "known failure no longer fails: " << entry;
            }
            if (!run.finished && !allowed.count("no summary")) ADD_FAILURE() << "the runner said:\n" << run.output;
        }
    }

    devserver::DevServer server_;
};

TEST_F(WebGLConformanceTest, Buffers) { runGroup("buffers"); }
TEST_F(WebGLConformanceTest, State) { runGroup("state"); }
TEST_F(WebGLConformanceTest, Misc) { runGroup("misc"); }
TEST_F(WebGLConformanceTest, Uniforms) { runGroup("uniforms"); }
TEST_F(WebGLConformanceTest, Attribs) { runGroup("attribs"); }
TEST_F(WebGLConformanceTest, Programs) { runGroup("programs"); }
TEST_F(WebGLConformanceTest, Textures) { runGroup("textures"); }
TEST_F(WebGLConformanceTest, Canvas) { runGroup("canvas"); }
TEST_F(WebGLConformanceTest, Reading) { runGroup("reading"); }
TEST_F(WebGLConformanceTest, Rendering) { runGroup("rendering"); }

// With the runtime option "nativeGLBatch" the page script writes most calls into the command
// batch and asks its queries through the batch's objects: the pages of what that road does on
// its own (object arguments and their kinds, uniform locations, the queries that take objects,
// offsets and enums the words carry) answer as the direct calls do. The whole suite through
// the batch would double the suite's time for pages whose calls take the same road.
TEST_F(WebGLConformanceTest, ThroughTheCommandBatch) {
    runPages({"conformance/buffers/index-validation.html", "conformance/misc/bad-arguments-test.html",
              "conformance/misc/error-reporting.html", "conformance/misc/instanceof-test.html",
              "conformance/misc/invalid-passed-params.html", "conformance/misc/null-object-behaviour.html",
              "conformance/programs/get-active-test.html", "conformance/programs/gl-get-active-uniform.html",
              "conformance/programs/gl-shader-test.html", "conformance/programs/program-test.html",
              "conformance/rendering/draw-elements-out-of-bounds.html", "conformance/state/gl-object-get-calls.html",
              "conformance/uniforms/gl-get-uniform-non-current-program.html",
              "conformance/uniforms/gl-uniform-arrays.html", "conformance/uniforms/gl-uniformmatrix4fv.html",
              "conformance/uniforms/uniform-default-values.html", "conformance/uniforms/uniform-location.html"},
             "--option nativeGLBatch=YES");
}

}  // namespace
