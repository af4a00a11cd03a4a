// Whole game pages run headless in nimbo-run against the dev server: the frames the runner
// presents must show what the page drew, and the page must report no script error.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "support/ScriptedServer.h"
#include "tests/runtime/core/webgame-net/GamePageRunner.h"
#include "tests/runtime/services/files/resources/ZipFixture.h"

namespace {

using GamePagesTest = gamepages::GamePageTest;
using gamepages::RunResult;

// The project's sample game: a WebGL stage with an off-screen 2D canvas (the title and
// score) uploaded as a texture, a sound, localStorage and the host bridge.
TEST_F(GamePagesTest, SampleGameDrawsItsStageAndTitle) {
    ASSERT_TRUE(server.addStaticRoot("/game", NIMBO_SOURCE_DIR "/tools/devserver/sample-game"));
    ASSERT_TRUE(server.start());
    RunResult run = runPage(server.baseUrl() + "/game/index.html", 60);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("JS:INFO:sample game started"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("JS:ERROR"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("@onJSError"), std::string::npos) << run.output;
    // The stage's dark blue background, and the yellow title drawn by the 2D canvas.
    EXPECT_GT(countPixels(60, [](int r, int g, int b) { return r < 40 && g < 50 && b > 30 && b < 70; }), 100000);
    EXPECT_GT(countPixels(60, [](int r, int g, int b) { return r > 230 && g > 190 && g < 230 && b < 110; }), 2000);
}

// A page of a 2D engine library from the npm registry: its WebGL renderer clears to green,
// fills a turning red square, shows a label drawn on a 2D canvas and uploaded as a texture,
// and a blue sprite whose texture is an image file loaded through Image.
TEST_F(GamePagesTest, EngineLibraryPageRendersWithWebGL) {
    ASSERT_TRUE(server.addStaticRoot("/pixi", NIMBO_SOURCE_DIR "/node_modules/pixi.js/dist"));
    ASSERT_TRUE(server.addStaticRoot("/page", NIMBO_SOURCE_DIR "/tests/fixtures/webgame/pixi"));
    ASSERT_TRUE(server.start());
    RunResult run = runPageUntil(server.baseUrl() + "/page/index.html", "engine page rendered 7.");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("JS:INFO:engine page rendered 7."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" webgl"), std::string::npos) << run.output;
    // Nor does the runtime: the engine's format probes are refused quietly, as a browser does.
    EXPECT_EQ(run.output.find(":ERROR:"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("JS:ERROR"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("@onJSError"), std::string::npos) << run.output;
    EXPECT_GT(countPixels(0, [](int r, int g, int b) { return r < 20 && g > 150 && g < 190 && b < 20; }), 500000);
    EXPECT_GT(countPixels(0, [](int r, int g, int b) { return r > 230 && g < 20 && b < 20; }), 20000);
    EXPECT_GT(countPixels(0, [](int r, int g, int b) { return r > 230 && g > 230 && b > 230; }), 1000);
    EXPECT_GT(countPixels(0, [](int r, int g, int b) { return r < 20 && g < 20 && b > 230; }), 20000);
}

// localStorage in two runs of the app on one home, with the defaults store and with the
// database store: the next run lists the keys the first one stored (length, key(i),
// Object.keys) and reads each value back unit for unit, lone surrogates included.
TEST_F(GamePagesTest, LocalStorageKeepsKeysAndTextAcrossRuns) {
    ASSERT_TRUE(server.addStaticRoot("/probes", NIMBO_FIXTURES_DIR "/webgame/probes"));
    ASSERT_TRUE(server.start());
    const std::string page = server.baseUrl() + "/probes/storage.html";
    for (const std::string store : {"", "--option localStorageDb=saves/local.db"}) {
        SCOPED_TRACE(store.empty() ? "defaults" : "database");
        std::filesystem::remove_all(home + "/home");
        RunResult first = runPageUntil(page, "storage first run", store);
        ASSERT_EQ(first.status, 0) << first.output;
        EXPECT_NE(first.output.find("JS:INFO:storage first run 3"), std::string::npos) << first.output;
        RunResult next = runPageUntil(page, "storage next run", store);
        ASSERT_EQ(next.status, 0) << next.output;
        EXPECT_NE(next.output.find("JS:INFO:storage next run 3 [runs,slot-a,slot-b] [runs,slot-a,slot-b] true true true"),
                  std::string::npos)
            << next.output;
    }
}

// A save of 100,000 keys: the page reloaded after it stored them (and as many in
// sessionStorage) lists every session key, and the next run of the app every local one. (The
// list is made of 100,000 new strings at once: a collection while it is made must find them.)
TEST_F(GamePagesTest, AHundredThousandStorageKeysAreListedAfterAReloadAndARestart) {
    keepFrames = false;
    ASSERT_TRUE(server.addStaticRoot("/probes", NIMBO_FIXTURES_DIR "/webgame/probes"));
    ASSERT_TRUE(server.start());
    const std::string page = server.baseUrl() + "/probes/many-keys.html";
    RunResult first = runPageUntil(page, "many keys after the reload");
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("JS:INFO:many keys first run 100001\n"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("JS:INFO:many keys after the reload: session 100001 all true\n"), std::string::npos)
        << first.output;
    RunResult next = runPageUntil(page, "many keys next run");
    ASSERT_EQ(next.status, 0) << next.output;
    EXPECT_NE(next.output.find("JS:INFO:many keys next run: local 100001 all true\n"), std::string::npos)
        << next.output;
}

// The order of a page's callbacks and microtasks, probe by probe, as a browser gives it:
// promise reactions and await continuations share one queue that runs after each timer,
// each animation-frame callback and each listener of an event the runtime delivers.
TEST_F(GamePagesTest, CallbacksAndMicrotasksRunInTheBrowsersOrder) {
    ASSERT_TRUE(server.addStaticRoot("/probes", NIMBO_FIXTURES_DIR "/webgame/probes"));
    ASSERT_TRUE(server.start());
    RunResult run = runPageUntil(server.baseUrl() + "/probes/order.html", "probes done");
    ASSERT_EQ(run.status, 0) << run.output;
    const struct {
        const char* probe;
        const char* order;
    } cases[] = {
        {"await-then", "a1,t1,a2,t2,a3,t3"},
        {"timers", "sync then,timer1,timer1 then,timer2"},
        {"frames", "frame1,frame1 then,frame2"},
        {"thenable", "sync,then called,resolved v"},
        {"nested-thenables", "settled end"},
        {"one-kind", "true,same prototype,value 1"},
        {"async-throw", "thrown,unhandledrejection async boom true"},
        {"listeners", "change 4,change 4 then,load 1,load 1 then,load 2,loadend"},
    };
    for (const auto& c : cases)
        EXPECT_NE(run.output.find(std::string("JS:INFO:probe ") + c.probe + ": " + c.order + "\n"), std::string::npos)
            << c.probe << "\n" << run.output;
    // The unhandled rejection is logged as an error of the page.
    EXPECT_NE(run.output.find("Uncaught (in promise): Error: async boom"), std::string::npos) << run.output;
}

// Script elements added by script, as engines' loaders add their files one by one: each
// file runs before its element's load event, by a relative, an absolute or a full address;
// the same file in two elements runs twice; a missing file fires error and never load; a
// file that throws reports its error and fires load. The second run on the same home finds
// the files in the cache and gives the same.
TEST_F(GamePagesTest, ScriptsAddedByScriptRunBeforeTheirLoadEvent) {
    ASSERT_TRUE(server.addStaticRoot("/probes", NIMBO_FIXTURES_DIR "/webgame/probes"));
    ASSERT_TRUE(server.start());
    for (const char* pass : {"first run", "cached"}) {
        SCOPED_TRACE(pass);
        RunResult run = runPageUntil(server.baseUrl() + "/probes/scripts.html", "scripts probe");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(
                      "JS:INFO:scripts probe: a-relative load after it ran, b-absolute load after it ran, "
                      "c-full load after it ran, d-twice-1 load after it ran, d-twice-2 load after it "
                      "ran, e-missing error before it ran, f-throws load after it ran; fromA string, "
                      "count.js ran 2 times\n"),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("Error: thrown on purpose"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("does not exist"), std::string::npos) << run.output;
    }
}

// What engines ask of a page as they boot, page by page, each summed up in one line:
// - boot-loader: a boot loader adds its files one by one from each file's load (or error)
//   event and starts the game from window's "load", which waits for the whole chain (a
//   missing file included) and fires once, with the document complete; a script added
//   after it holds nothing and still runs.
// - document-queries: simple selectors (an id, a tag, a class) find what the id, tag and
//   class queries find, elements found tell their tag names, and the root element measures
//   the viewport.
// - deferred: a bundle's entry deferred in the head (defer, or a module) runs after the
//   parse, in order, with the document interactive, before DOMContentLoaded, and finds the
//   body's elements; a failed one fires error in its turn. The line is a browser's, but for
//   the module that imports: a browser runs it, here it fires error and runs nothing.
// - handlers: an "on" handler runs in the place among the listeners where it was first set;
//   a canvas with no context exports a transparent PNG of its size, which decodes; the
//   console prints a text with a NUL whole.
TEST_F(GamePagesTest, EnginesBootOnWhatAPageGivesThem) {
    ASSERT_TRUE(server.addStaticRoot("/probes", NIMBO_FIXTURES_DIR "/webgame/probes"));
    ASSERT_TRUE(server.start());
    const struct {
        const char* page;
        const char* line;
    } cases[] = {
        {"boot-loader", "boot loader: load saw a,b,c complete; late script ran 1 time, window load fired 1 time"},
        {"document-queries", "document queries: #stage ok, canvas ok, .hud ok, #none ok, all div ok, all #game ok, "
                             "tag names ok, root client size ok, root border and scroll ok"},
        {"deferred", "deferred scripts: head script finds app false loading, body script loading, state "
                     "interactive, entry finds app true interactive, module undefined finds app true, imports.js "
                     "error, missing.js error, second, module declarations undefined, DOMContentLoaded, state "
                     "complete"},
        {"handlers", "handlers and pictures: click ZY; image load ABC; blank canvas data:image/png;base64, 3x2 sum "
                     "0, no size data:,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const std::string line = c.line;
        RunResult run = runPageUntil(server.baseUrl() + "/probes/" + c.page + ".html", line.substr(0, line.find(':')));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("JS:INFO:" + line + "\n"), std::string::npos) << run.output;
        if (std::string(c.page) == "handlers")
            EXPECT_NE(run.output.find(std::string("JS:INFO:console text a\0b\n", 25)), std::string::npos) << run.output;
    }
}

// A loader's script elements added at once with async false run in the order it added them,
// whatever order their files arrive in: the server holds a.js back until the page's other
// files have been answered and the file added without async false (which runs as it arrives,
// not in the list) has run, so that a.js arrives last. A file missing from the list fires
// error in its turn and the list goes on; window's load waits for them all.
TEST_F(GamePagesTest, ScriptsAddedWithAsyncFalseRunInTheOrderAdded) {
    std::mutex mutex;
    std::condition_variable answered;
    std::set<std::string> served;
    devserver::DevServer::Options options;
    options.webSocketEcho = false;
    options.requestRecord = [&](const std::string&, const std::string& path, int) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            served.insert(path);
        }
        answered.notify_all();
    };
    devserver::DevServer slow(options);
    ASSERT_TRUE(slow.addStaticRoot("/probes", NIMBO_FIXTURES_DIR "/webgame/probes"));
    slow.get("/slow/a\\.js", [&](const devserver::Request&, devserver::Response& res) {
        std::unique_lock<std::mutex> lock(mutex);
        // Never longer than a minute, so that a runtime that waits for a.js before asking for
        // the others shows as a failure and not as a hung suite.
        answered.wait_for(lock, std::chrono::minutes(1), [&] {
            for (const char* name : {"b.js", "c.js", "missing.js"})
                if (!served.count(std::string("/probes/loaders/ordered/") + name)) return false;
            return served.count("/signal/free-ran") > 0;
        });
        res.contentType = "text/javascript";
        res.body = "ran.push('a'); window.fromA = function () {};";
    });
    slow.get("/signal/free-ran", [](const devserver::Request&, devserver::Response& res) { res.status = 204; });
    ASSERT_TRUE(slow.start());
    RunResult run = runPageUntil(slow.baseUrl() + "/probes/loaders/ordered.html", "ordered scripts:");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("JS:INFO:ordered scripts: ran free,a,b,c; events free.js load, a.js load, b.js load, "
                              "missing.js error, c.js load; b saw a true; async true/false true/false "
                              "true/false true/false true/true\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Downloading ordered/missing.js FAILED. errorCode: 404"), std::string::npos)
        << run.output;
}

// A real loader as it ships (loadjs, given async false) loads its files in the order it
// listed them, whatever order they arrive in: a.js is held back until the files after it
// have been asked for, and the second file's connection is cut before its reply. The loader
// reports that file failed once the others have run, b.js seeing what a.js defines.
TEST_F(GamePagesTest, ARealLoadersFilesRunInItsOrderPastACutConnection) {
    std::mutex mutex;
    std::condition_variable asked;
    std::set<std::string> requested;
    auto note = [&](const std::string& path) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            requested.insert(path);
        }
        asked.notify_all();
    };
    testsupport::ScriptedServer cut([&](int, const std::string&, int, testsupport::ScriptedServer&) { note("cut"); });
    devserver::DevServer::Options options;
    options.webSocketEcho = false;
    options.requestRecord = [&](const std::string&, const std::string& path, int) { note(path); };
    devserver::DevServer slow(options);
    ASSERT_TRUE(slow.addStaticRoot("/probes", NIMBO_FIXTURES_DIR "/webgame/probes"));
    slow.get("/slow/a\\.js", [&](const devserver::Request&, devserver::Response& res) {
        std::unique_lock<std::mutex> lock(mutex);
        // Never longer than a minute: a runtime that waits for a.js before asking for the
        // others shows as a failure, not as a hung suite.
        asked.wait_for(lock, std::chrono::minutes(1), [&] {
            return requested.count("cut") && requested.count("/probes/loaders/ordered/b.js") &&
                   requested.count("/probes/loaders/ordered/c.js");
        });
        res.contentType = "text/javascript";
        res.body = "ran.push('a'); window.fromA = function () {};";
    });
    ASSERT_TRUE(slow.start());
    RunResult run = runPageUntil(slow.baseUrl() + "/probes/loaders/loadjs.html?" + cut.url("/cut.js"), "loadjs:");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("JS:INFO:loadjs: ran a,b,c; b saw a true; failed cut.js\n"), std::string::npos)
        << run.output;
}

// What loaders and bundlers ask of elements and script sources, page by page, each summed up
// in one line:
// - elements: an img and an audio element made by createElement join the page (styled,
//   found, taken away again) and still load their picture (which draws) and sound, with
//   their events.
// - urls (reached through a redirect): URL attributes read back as whole addresses against
//   the page's own, after the redirect; a bundle finds its public path from the page's
//   script elements as webpack 5 does, and loads its chunk from there.
// - sources: data: and Blob URL scripts run in the order added and fire load (base64 in the
//   web's forgiving form, a broken one firing error); an inline script added by script runs
//   at once and fires none.
// - object-urls: an object URL is a text "blob:<origin>/<uuid>"; scripts, pictures (drawn and
//   read back), sounds (also decoded from a request's bytes) and requests (text, bytes) load
//   through it, and fail with error once it is revoked (a load already started finishes;
//   another method than GET is a network error). Chromium gives the same lines.
TEST_F(GamePagesTest, LoadersAndBundlersFindTheirElementsAndSources) {
    ASSERT_TRUE(server.addStaticRoot("/probes", NIMBO_FIXTURES_DIR "/webgame/probes"));
    server.get("/moved/urls\\.html", [](const devserver::Request&, devserver::Response& res) {
        res.status = 302;
        res.setHeader("Location", "/probes/loaders/urls.html");
    });
    ASSERT_TRUE(server.start());
    const std::string base = server.baseUrl();
    const struct {
        std::string entry;
        std::vector<std::string> lines;  // the page's lines, in the order it logs them
        std::string reported = {};       // an error the page's scripts must report
    } cases[] = {
        {"/probes/loaders/elements.html",
         {"elements: img true true IMG true true 12px 3x2 true 255/0/0/255 true true listener true,onload; "
          "audio true true AUDIO tick.wav true"}},
        {"/moved/urls.html",
         {"urls: " + base + "/probes/loaders/pixel.png | " + base + "/probes/other/page.html?q=1#top | "
          "../other/page.html?q=1#top | " + base + "/probes/loaders/bundle/never-added.js | bundle/never-added.js | " +
          base + "/probes/loaders/pixel.png?v=2 | " + base + "/root.html | true | 5 | true",
          "bundle: public path " + base + "/probes/loaders/bundle/, chunk one ran"}},
        {"/probes/loaders/sources.html",
         {"sources: ran inline,plain,escaped \u00e9\u4e2d,unescaped \u00e9\U0001F600,base64,loose,bytes "
          "\uFFFD\uFFFD,throws,blob \u00e9,fetched; events plain load, escaped load, unescaped load, base64 load, "
          "loose load, broken error, bytes load, throws load, blob load, fetched load"},
         "Error: thrown by a data script"},
        {"/probes/loaders/object-urls.html",
         {"object urls form: string true true true true true TypeError true true true",
          "object urls scripts: ran live,started; live load, revoked error, started load, last load",
          "object urls pictures: load 3x2 255/0/0/255 true revoked error then error",
          "object urls sounds: audio canplaythrough true element canplaythrough revoked error decoded true",
          "object urls requests: loadstart,load status 200 text/plain;charset=utf-8 6 \"h\u00e9llo\" | loadstart,load "
          "status 200 image/png 74 74 bytes 137/80/78/71 | opened then revoked 200 h\u00e9llo | loadstart,error status "
          "0 | loadstart,error status 0 | error status 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const std::string& last = c.lines.back();
        RunResult run = runPageUntil(base + c.entry, last.substr(0, last.find(':') + 1));
        ASSERT_EQ(run.status, 0) << run.output;
        for (const std::string& line : c.lines)
            EXPECT_NE(run.output.find("JS:INFO:" + line + "\n"), std::string::npos) << run.output;
        if (!c.reported.empty()) {
            EXPECT_NE(run.output.find(c.reported), std::string::npos) << run.output;
        }
    }
}

// A game that draws from a 20 ms interval and no animation frame, on the manual clock: a
// frame between two ticks is not presented, and every presented frame shows the picture.
TEST_F(GamePagesTest, GameSteppedByAnIntervalNeverShowsAClearedScreen) {
    ASSERT_TRUE(server.addStaticRoot("/probes", NIMBO_FIXTURES_DIR "/webgame/probes"));
    ASSERT_TRUE(server.start());
    RunResult run =
        runPageUntil(server.baseUrl() + "/probes/interval-canvas.html", "interval game ticked 50", "--manual-clock");
    ASSERT_EQ(run.status, 0) << run.output;
    int frames = 0;
    const char* done = std::strstr(run.output.c_str(), "\ndone frames=");
    ASSERT_NE(done, nullptr) << run.output;
    int ticks = 0, presented = 0;
    ASSERT_EQ(std::sscanf(done, "\ndone frames=%d presented=%d", &ticks, &presented), 2) << run.output;
    // A second of 50 ticks over about 60 frames: about one frame in six draws nothing.
    EXPECT_LT(presented, ticks - 5) << run.output;
    auto green = [](int r, int g, int b) { return r < 50 && g > 200 && b < 50; };
    int firstGreen = 0;
    for (int frame = 1; frame <= presented; ++frame) {
        int count = countPixels(frame, green);
        if (count > 0 && firstGreen == 0) firstGreen = frame;
        if (firstGreen != 0) {
            EXPECT_GT(count, 10000) << "presented frame " << frame;
            ++frames;
        }
    }
    EXPECT_GT(frames, 40);
}

// A 300 x 200 canvas at left 20, top 100 of the page: its picture lies where the page put
// it, the right way up, with its green button at canvas 100-200 across and 20-80 down, and
// nothing of it (not even a clear) outside; a tap on the button as drawn reaches the page's
// button, and the canvas's toDataURL picture is its own. The same with WebGL and with the
// 2D context.
TEST_F(GamePagesTest, CanvasSmallerThanTheScreenIsDrawnAndTouchedWhereThePagePutsIt) {
    ASSERT_TRUE(server.addStaticRoot("/probes", NIMBO_FIXTURES_DIR "/webgame/probes"));
    ASSERT_TRUE(server.start());
    auto red = [](int r, int g, int b) { return r > 200 && g < 50 && b < 50; };
    auto green = [](int r, int g, int b) { return r < 50 && g > 200 && b < 50; };
    for (const std::string kind : {"webgl", "2d"}) {
        SCOPED_TRACE(kind);
        std::filesystem::remove_all(home + "/frames");
        std::filesystem::create_directories(home + "/frames");
        RunResult run =
            runPageUntil(server.baseUrl() + "/probes/canvas-offset.html" + (kind == "2d" ? "?2d" : ""),
                         "offset canvas:", "--tap '170,150:offset canvas ready " + kind + "'");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("JS:INFO:offset canvas: button tapped at 150,50"), std::string::npos)
            << run.output;
        // Its toDataURL picture is the canvas's, not the screen's corner.
        EXPECT_NE(run.output.find(
                      "JS:INFO:offset canvas picture: 300x200, button 0/255/0/255, below it 255/0/0/255"),
                  std::string::npos)
            << run.output;
        // Screen pixels per point, as the page was told.
        size_t at = run.output.find("offset canvas ready " + kind + " at ");
        ASSERT_NE(at, std::string::npos) << run.output;
        const int s =
            std::atoi(run.output.c_str() + at + std::string("offset canvas ready  at ").size() + kind.size());
        ASSERT_GE(s, 1) << run.output;
        // The button, canvas (100, 20)-(200, 80), is page points (120, 120)-(220, 180); the
        // canvas is points (20, 100)-(320, 300). A scaled 2D canvas blends its edges over a
        // screen pixel or two: the counts leave a point's width at each edge.
        using Region = gamepages::FrameRegion;
        auto points = [s](int left, int top, int right, int bottom, int margin) {
            return Region{left * s + margin * s, top * s + margin * s, right * s - margin * s,
                          bottom * s - margin * s};
        };
        auto area = [](const Region& r) { return (r.right - r.left) * (r.bottom - r.top); };
        const Region buttonInside = points(120, 120, 220, 180, 1),
                     buttonAround = points(120, 120, 220, 180, -1);
        const Region canvasInside = points(20, 100, 320, 300, 1),
                     canvasAround = points(20, 100, 320, 300, -1);
        EXPECT_EQ(countPixels(0, green, buttonInside), area(buttonInside));
        EXPECT_EQ(countPixels(0, green), countPixels(0, green, buttonAround));
        const int redInside = countPixels(0, red, canvasInside);
        EXPECT_GE(redInside, area(canvasInside) - area(buttonAround));
        EXPECT_LE(redInside, area(canvasInside) - area(buttonInside));
        EXPECT_EQ(countPixels(0, red), countPixels(0, red, canvasAround));
    }
}

// Timers measured by the page on the runner's manual clock, sixty frames a second: a
// 100 ms timeout fires six frames after the one it was made in (never before its time),
// an interval of 20 ms ticks 50 times a second, none of them early, and two timers due in
// the same frame run in the order they fall due. A chain of zero-delay timeouts runs six
// links at once; each later link waits 4 ms from the moment it is made and runs then,
// between the frames, as on the web: fourteen links, 56 ms.
TEST_F(GamePagesTest, TimersKeepTheirTime) {
    ASSERT_TRUE(server.addStaticRoot("/probes", NIMBO_FIXTURES_DIR "/webgame/probes"));
    ASSERT_TRUE(server.start());
    RunResult run = runPageUntil(server.baseUrl() + "/probes/timers.html", "timers probe", "--manual-clock");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(
                  "JS:INFO:timers probe: timeout 100 fired after 100 ms; interval 20 ticked 50 times in "
                  "a second; due order 1 ms, 2 ms; a chain of 20 zero-delay timeouts took 56 ms\n"),
              std::string::npos)
        << run.output;
}

// Timers on the real clock, as the page measures them with performance.now(): a timer made
// after work (while the page's script loads, in an animation frame, in a timer's and in a
// request's callback) never fires before its delay has passed since it was made, and
// intervals of 10 and 5 ms keep their pace between the frames: none of their beats early,
// and more beats than frames (at sixty frames a second about 1.7 and 3.3 times as many; a
// loaded machine's slower frames leave more beats between them, not fewer); no link of a
// chain of zero-delay timeouts runs before its 4 ms; after a stall of a second an interval
// goes on at its pace, without a burst of the beats it missed.
TEST_F(GamePagesTest, TimersOnTheRealClockNeverFireEarlyAndKeepThePaceOfShortIntervals) {
    keepFrames = false;
    ASSERT_TRUE(server.addStaticRoot("/probes", NIMBO_FIXTURES_DIR "/webgame/probes"));
    ASSERT_TRUE(server.start());
    RunResult run = runPageUntil(server.baseUrl() + "/probes/real-clock-timers.html", "real clock timers:");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* line : {"script load 1000 ms after 300 ms of work never early",
                             "animation frame 500 ms after 300 ms of work never early",
                             "timer callback 100 ms after 60 ms of work never early",
                             "request callback 100 ms after 60 ms of work never early"}) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
    const struct {
        int interval;
        double beatsPerFrame;
    } paces[] = {{10, 1.3}, {5, 2.5}};
    for (const auto& pace : paces) {
        SCOPED_TRACE(pace.interval);
        const std::string label = "interval " + std::to_string(pace.interval) + ": ";
        const size_t at = run.output.find(label);
        ASSERT_NE(at, std::string::npos) << run.output;
        int beats = 0, frames = 0;
        char early[8] = {};
        ASSERT_EQ(std::sscanf(run.output.c_str() + at + label.size(), "%d beats, %d frames, %7s", &beats, &frames,
                              early),
                  3)
            << run.output;
        EXPECT_STREQ(early, "none") << run.output;
        EXPECT_LE(beats, 1000 / pace.interval) << run.output;
        EXPECT_GT(frames, 0) << run.output;
        EXPECT_GE(beats, pace.beatsPerFrame * frames) << run.output;
    }
    // The links of a zero-delay chain run as soon as their 4 ms are over, between the frames
    // too, and never before (how many a frame is the manual clock's test: on a busy machine
    // the frames here leave little time between them).
    const size_t at = run.output.find("zero-delay chain: 100 links, ");
    ASSERT_NE(at, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" frames, none early", at), std::string::npos) << run.output;
    // After a stall an interval goes on at its pace: no burst of the beats it missed.
    EXPECT_NE(run.output.find("stall: at its pace after it"), std::string::npos) << run.output;
}

// The game's 2D canvas after thirty frames that drew nothing reads back what the screen
// shows, the right way up: with getImageData, drawn into another canvas and through
// toDataURL; the screen kept the picture all along. A frame that draws again starts from a
// cleared canvas: the next picture shows only its blue square.
TEST_F(GamePagesTest, GameCanvasReadsBackWhatTheScreenShowsInAnyFrame) {
    ASSERT_TRUE(server.addStaticRoot("/probes", NIMBO_FIXTURES_DIR "/webgame/probes"));
    ASSERT_TRUE(server.start());
    RunResult run = runPageUntil(server.baseUrl() + "/probes/canvas-readback.html", "fresh frame:");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string picture = "centre 255/0/0/255 corner 0/255/0/255";
    EXPECT_NE(run.output.find("JS:INFO:readback: getImageData " + picture + "; drawImage " + picture +
                              "; toDataURL " + picture + "\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(
                  "JS:INFO:fresh frame: centre 0/0/0/0 corner 0/0/0/0 square 0/0/255/255\n"),
              std::string::npos)
        << run.output;
    auto red = [](int r, int g, int b) { return r > 200 && g < 50 && b < 50; };
    auto blue = [](int r, int g, int b) { return r < 50 && g < 50 && b > 200; };
    // The frames that drew nothing were not presented: the red picture stayed on the screen
    // until the blue one replaced it.
    int lastRed = 0, firstBlue = 0, frame = 1;
    for (int count; (count = countPixels(frame, red)) >= 0; ++frame) {
        if (count > 10000) lastRed = frame;
        if (firstBlue == 0 && countPixels(frame, blue) > 100) firstBlue = frame;
    }
    EXPECT_GT(lastRed, 0) << run.output;
    EXPECT_EQ(firstBlue, lastRed + 1) << run.output;
    EXPECT_EQ(countPixels(0, red), 0);
    EXPECT_GT(countPixels(0, blue), 100);
}

// A 640 x 1136 game canvas shown at the screen's size (750 x 1334 pixels), drawn with a
// rectangle and 1-pixel dots, reads back at its own size exactly as drawn: every pixel, in the
// same turn and thirty frames later, through getImageData, drawImage, toDataURL and a WebGL
// upload. Only the screen shows it scaled.
TEST_F(GamePagesTest, ScaledGameCanvasReadsBackAtItsOwnSize) {
    ASSERT_TRUE(server.addStaticRoot("/probes", NIMBO_FIXTURES_DIR "/webgame/probes"));
    ASSERT_TRUE(server.start());
    // A phone of 375 x 667 points at twice as many pixels.
    std::filesystem::create_directories(home + "/home");
    FILE* settings = std::fopen((home + "/home/settings.json").c_str(), "w");
    ASSERT_NE(settings, nullptr);
    std::fputs("{\"device\": {\"screen\": {\"width\": 375, \"height\": 667, \"scale\": 2}, \"safeAreaInsets\": "
               "{\"top\": 0, \"left\": 0, \"bottom\": 0, \"right\": 0}}}",
               settings);
    std::fclose(settings);
    RunResult run = runPageUntil(server.baseUrl() + "/probes/canvas-scaled-readback.html", "scaled canvas:");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("JS:INFO:scaled canvas: shown 375px x 667px at 2; same turn 0 wrong; 30 frames later "
                              "getImageData 0, drawImage 0, toDataURL 0, webgl 0 wrong\n"),
              std::string::npos)
        << run.output;
    // The screen shows the rectangle scaled by 750 / 640 across and 1334 / 1136 down (about
    // 351 x 587 pixels), and its 396 dots, each smoothed over the pixels it covers.
    auto blue = [](int r, int g, int b) { return r > 40 && r < 60 && g > 90 && g < 110 && b > 140 && b < 160; };
    auto reddish = [](int r, int g, int b) { return r > 80 && g < 60 && b < 60; };
    EXPECT_NEAR(countPixels(0, blue), 351 * 587, 6000);
    EXPECT_GT(countPixels(0, reddish), 396);
}

// Setting a canvas's width starts its 2D context over as on the web, for the game's canvas
// (set to the size it has) and an off-screen one (set to another size): its styles read
// their defaults, a restore finds nothing saved, and a square filled at the origin lands
// there, black, with no clip, over a cleared picture. The game's canvas keeps the transform
// and colour it was given before it joined the page and grew to the window. The same with
// the calls going through the WebGL command batch.
TEST_F(GamePagesTest, SettingACanvasSizeStartsItsContextOver) {
    ASSERT_TRUE(server.addStaticRoot("/probes", NIMBO_FIXTURES_DIR "/webgame/probes"));
    ASSERT_TRUE(server.start());
    for (const std::string options : {"", "--option nativeGLBatch=true"}) {
        SCOPED_TRACE(options);
        RunResult run = runPageUntil(server.baseUrl() + "/probes/canvas-resize.html", "canvas resize:", options);
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string over = "#000000,#000000,1,1,10px sans-serif origin 0/0/0/255 translated 0/0/0/0";
        EXPECT_NE(run.output.find("JS:INFO:canvas resize: grown to the window true #00ff00 0/255/0/255; game " +
                                  over + "; off-screen " + over + "\n"),
                  std::string::npos)
            << run.output;
    }
}

// A game that opens its IndexedDB database for every save and never closes it, run with
// few files to spare: every save completes (its connections share the database's one
// file), and the next run reads the last one back.
TEST_F(GamePagesTest, IndexedDbSavesThatNeverCloseTheirDatabaseAllComplete) {
    keepFrames = false;
    ASSERT_TRUE(server.addStaticRoot("/probes", NIMBO_FIXTURES_DIR "/webgame/probes"));
    ASSERT_TRUE(server.start());
    const std::string page = server.baseUrl() + "/probes/indexeddb-saves.html";
    RunResult run = runPageUntil(page, "saves:", "", "ulimit -n 48; ");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("JS:INFO:saves: 120 complete, 0 failed\n"), std::string::npos) << run.output;
    RunResult next = runPageUntil(page + "?next", "saves next run:");
    ASSERT_EQ(next.status, 0) << next.output;
    EXPECT_NE(next.output.find("JS:INFO:saves next run: {\"level\":119,\"coins\":1190}\n"), std::string::npos)
        << next.output;
}

// IndexedDB keeps what it promised, in two runs of the app on one home: an aborted
// transaction keeps none of its writes and fires abort, not complete; an add of a taken key
// fails with ConstraintError and aborts its transaction; a put in a readonly transaction and
// keys a store cannot hold throw; Date, array and binary keys are found again; a key
// generator counts 1, 2 and goes on at 3 in the next run, whose upgrade is told the old
// version and lists every store; a Blob comes back with its bytes; a lower version fails.
TEST_F(GamePagesTest, IndexedDbKeepsWhatItPromisedAcrossRuns) {
    keepFrames = false;
    ASSERT_TRUE(server.addStaticRoot("/probes", NIMBO_FIXTURES_DIR "/webgame/probes"));
    ASSERT_TRUE(server.start());
    const std::string page = server.baseUrl() + "/probes/indexeddb-rules.html";
    RunResult first = runPageUntil(page, "idb first run:");
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("JS:INFO:idb first run: abort: abort slot kept other undefined; add twice: "
                                "ConstraintError; its transaction: ConstraintError; readonly put: ReadOnlyError; "
                                "keys: DataError,DataError,DataError,DataError,DataError; found: v0,v1,v2,v3; "
                                "generated: 1,2\n"),
              std::string::npos)
        << first.output;
    RunResult next = runPageUntil(page + "?next", "idb next run:");
    ASSERT_EQ(next.status, 0) << next.output;
    EXPECT_NE(next.output.find("JS:INFO:idb next run: upgrade from 1 stores counted,later,saves; slot kept generated "
                               "3; blob true text/plain 5 sav\xC3\xA9; open lower: VersionError\n"),
              std::string::npos)
        << next.output;
}

// A cursor walking 20,000 records gives the frames their turn on the real clock, and sees
// what it would see in one go: every record once, in order, and the answers of the requests
// placed around its continue() calls in the order they were placed.
TEST_F(GamePagesTest, IndexedDbCursorWalkGivesTheFramesTheirTurn) {
    keepFrames = false;
    ASSERT_TRUE(server.addStaticRoot("/probes", NIMBO_FIXTURES_DIR "/webgame/probes"));
    ASSERT_TRUE(server.start());
    RunResult run = runPageUntil(server.baseUrl() + "/probes/indexeddb-walk.html", "cursor walk:");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("JS:INFO:cursor walk: 20000 records, 0 wrong, get 5 10001 10002 get 6, frames ran\n"),
              std::string::npos)
        << run.output;
}

// What a page sends arrives whole: text with lone surrogates goes out over a WebSocket and as
// a request body with each of them as U+FFFD (the echo gives it back so); the old form-post
// idiom that sets Content-length to the text's length in characters still delivers every
// byte; the page's Cookie goes nowhere, a header set in two cases goes out as one with both
// values, and the page cannot read the cookie the response sets; a GET given a length
// completes. Sockets end as the web reports them (no message after close(), a server that
// drops the connection unread is no clean end, a cut is 1006).
TEST_F(GamePagesTest, WhatAPageSendsArrivesWhole) {
    std::mutex mutex;
    std::string arrived;
    server.get("/sent", [](const devserver::Request&, devserver::Response& response) { response.body = "got"; });
    server.post("/sent", [&](const devserver::Request& request, devserver::Response& response) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            arrived = "[" + request.body + "] length " + request.header("Content-Length") + " cookie [" +
                      request.header("Cookie") + "] x-case [" + request.header("X-Case") + "]";
        }
        response.setHeader("Set-Cookie", "session=secret");
        response.body = "ok";
    });
    ASSERT_TRUE(server.addStaticRoot("/probes", NIMBO_FIXTURES_DIR "/webgame/probes"));
    ASSERT_TRUE(server.start());
    RunResult run = runPageUntil(server.baseUrl() + "/probes/sent-text.html?" + server.webSocketUrl(), "sent text:");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("JS:INFO:sent text: socket 61 fffd 62, 63 fffd 64, 65 fffd, d83d de00; post 200 ok null; "
                              "get 200; late close 4000 true; slam close 4001 false; cut message bye close 1006 false\n"),
              std::string::npos)
        << run.output;
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(arrived, "[name=\xE5\xBC\xA0\xE4\xB8\x89&score=100&tag=\xEF\xBF\xBD] length 29 cookie [] x-case [a, b]");
}

// A page whose entry URL carries a query (a channel, a version, a token), with no server
// behind it: the page, its picture and its zip package come from the preload folder, and a
// script and a text from the package, each found by its path relative to the page.
TEST_F(GamePagesTest, AnEntryWithAQueryLoadsItsLocalCopiesOffline) {
    keepFrames = false;
    const std::string preload = home + "/home/Documents/game";
    std::filesystem::create_directories(preload + "/img");
    std::filesystem::copy_file(NIMBO_FIXTURES_DIR "/webgame/query-entry/index.html", preload + "/index.html");
    std::filesystem::copy_file(NIMBO_FIXTURES_DIR "/webgl-conformance/resources/zero-alpha.png", preload + "/img/a.png");
    ASSERT_TRUE(testsupport::writeZip(preload + "/game.zip",
                                      {{"js/boot.js", "window.bootLevel = 3;"}, {"data/level.json", "{\"level\":3}"}}));
    // Nothing listens on port 1: a request that goes out fails.
    RunResult run = runPageUntil("http://127.0.0.1:1/g/index.html?step=pre&channel=a/b#top", "query entry:",
                                 "--option preloadPath=" + preload);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("JS:INFO:query entry: archive ok, image 3x3, script level 3, text 200 {\"level\":3}\n"),
              std::string::npos)
        << run.output;
}

}  // namespace
