// nimbo-app: the game client app. Options: --home DIR and --resources DIR (the app home
// and the main bundle), --gl-backend=auto|headless|window and --gl-frames=FOLDER (where
// frames show), --service-root URL (the game-configuration service for this run) and
// --seconds N (quit after N seconds of the clock; the app runs until closed otherwise),
// --until-log TEXT or --until-shown TEXT (quit --linger S seconds, default 1, after a log
// line holds TEXT or a visible view shows it, and a frame after them where frames are
// written; the status is 1, with a line saying which bound ended the wait, when it never
// does within --seconds, or, with --game-seconds G, within G seconds of the game's frames,
// 60 a second, as the frames a headless run writes count them: a start that holds the
// frames, as on a busy machine, does not use that time up, while --seconds stays the bound
// by the clock)
// and --open-url URL (a URL opened in the app as by another app, once it has launched), and
// --scenario FILE with --shots DIR (plays the scripted session of ScenarioRunner.h headless
// on the manual clock, its screenshots in DIR; the status is 1 when a step fails) and
// --known-faults FILE (the layout faults its shots may show: any other fails the run) with
// --data-set NAME (the file name of the stand-ins' data set, demo-data.json unless given),
// --report NAME (the report's file name in DIR, report.txt unless given), and
// --tour-index DIR (writes
// DIR/index.html over the tour's orientation folders, TourIndex.h, and exits). A headless
// run that writes its frames (--gl-frames, no scenario) prints at its end from which frame
// on the game showed ("nimbo-app: the game shows from frame N": the first frame after the
// launch screen went), or "nimbo-app: the launch screen never went"; and, once it showed,
// whether the game itself drew: "nimbo-app: the game draws from frame N" (the first frame
// from then on whose game's own picture, without the screens over it, holds more than one
// colour), or "nimbo-app: the game's own picture is one colour in every frame".
// Closing the window ends the app: the game stops, its storage is written and the status
// is 0.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppDelegate.h"
#include "app/FatalSignalReport.h"
#include "app/LogWatch.h"
#include "app/NimboController.h"
#include "app/ScenarioRunner.h"
#include "app/TourIndex.h"
#include "app/WindowHost.h"
#include "platform/device/UrlOpener.h"
#include "platform/foundation/AppHome.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/gl/DisplayBackend.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "platform/net/NetworkSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebPage.h"
#include "runtime/ios/NimboNativePlayer_ios.h"

namespace {

const char* const kUsage =
    "usage: nimbo-app [--home DIR] [--resources DIR] [--gl-backend=auto|headless|window]\n"
    "                 [--gl-frames=FOLDER] [--service-root URL] [--seconds N] [--open-url URL]\n"
    "                 [--until-log TEXT | --until-shown TEXT [--linger S] [--game-seconds G]]\n"
    "                 [--scenario FILE --shots DIR [--known-faults FILE [--data-set NAME]] [--report NAME]]\n"
    "       nimbo-app --tour-index DIR\n";

// The value of "--name VALUE" or "--name=VALUE"; false when the option is absent.
bool option(int argc, char** argv, const char* name, std::string& value) {
    std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0 && i + 1 < argc) {
            value = argv[i + 1];
            return true;
        }
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=') {
            value = argv[i] + length + 1;
            return true;
        }
    }
    return false;
}

// The frames a wait for a text may take: `seconds` of the game at 60 frames a second,
// counted by `presented` (the frames presented so far); no bound without either.
struct FrameBudget {
    std::function<std::uint64_t()> presented;
    double seconds = -1;
};

// Runs the app until a log line holds `logText` or a visible view shows `shownText`, then
// `linger` seconds more so the frames show what follows (and until a frame after them is
// presented, where the frames are counted); the wait for the text lasts at most `limit`
// seconds (none when negative), and at most the frames of `budget`. False, with a line
// saying which bound ended it, when the text never came.
bool runUntilSeen(foundation::RunLoop& loop, const std::string& logText, const std::string& shownText, double linger,
                  double limit, const FrameBudget& budget) {
    std::atomic<bool> logged{false};
    bool seen = false;
    bool framesSpent = false;
    {
        app::LogWatch watch([&logged, &logText](std::string_view text) {
            if (!logText.empty() && text.find(logText) != std::string_view::npos) logged = true;
        });
        ui::TestDriver driver;
        const bool counting = budget.presented && budget.seconds >= 0;
        const std::uint64_t first = counting ? budget.presented() : 0;
        const double frames = budget.seconds * 60;
        seen = loop.runUntil(
            [&] {
                if (logged || (!shownText.empty() && driver.findByText(shownText))) return true;
                framesSpent = counting && static_cast<double>(budget.presented() - first) >= frames;
                return framesSpent;
            },
            limit < 0 ? 1e9 : limit);
        seen = seen && !framesSpent;
    }
    if (!seen) {
        const char* text = logText.empty() ? shownText.c_str() : logText.c_str();
        if (framesSpent)
            std::fprintf(stderr, "nimbo-app: \"%s\" never came in %g seconds of the game's frames\n", text,
                         budget.seconds);
        else if (limit >= 0)
            std::fprintf(stderr, "nimbo-app: \"%s\" never came within %g seconds on the clock\n", text, limit);
        else std::fprintf(stderr, "nimbo-app: \"%s\" never came\n", text);
        return false;
    }
    loop.runFor(linger);
    // And until a frame from then on is presented: the last frame shows what the linger
    // waited for, however slowly a busy machine presents them (at most a minute more).
    if (budget.presented) {
        const std::uint64_t presented = budget.presented();
        loop.runUntil([&] { return budget.presented() > presented; }, 60);
    }
    return true;
}

// Whether RGBA pixels hold more than one colour (their alpha aside).
bool holdsMoreThanOneColour(const std::vector<std::uint8_t>& rgba) {
    for (std::size_t at = 4; at + 4 <= rgba.size(); at += 4)
        if (std::memcmp(rgba.data(), rgba.data() + at, 3) != 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // First, before the script engine or the web engine install handlers of their own that
    // hand on the signals they do not take.
    app::installFatalSignalReport();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("%s", kUsage);
            return 0;
        }
    }
    std::string tourFolder;
    if (option(argc, argv, "--tour-index", tourFolder)) {
        std::string error;
        if (!app::writeTourIndex(tourFolder, error)) {
            std::fprintf(stderr, "nimbo-app: %s\n", error.c_str());
            return 1;
        }
        std::printf("nimbo-app: wrote %s/index.html\n", tourFolder.c_str());
        return 0;
    }
    if (!foundation::AppHome::applyCommandLine(argc, argv)) {
        std::fprintf(stderr, "nimbo-app: bad --home or --resources\n%s", kUsage);
        return 2;
    }
    // Web views and the game's scripts share one JavaScriptCore: the web engine takes the
    // main thread before the game's script engine first runs on it.
    ui::WebPage::prepare();
    auto& settings = foundation::Settings::shared();
    std::string serviceRoot;
    if (option(argc, argv, "--service-root", serviceRoot)) settings.set("gameConfig.serviceRoot", serviceRoot);
    double seconds = -1;
    std::string secondsText;
    if (option(argc, argv, "--seconds", secondsText)) seconds = std::atof(secondsText.c_str());
    std::string untilLog, untilShown, lingerText;
    option(argc, argv, "--until-log", untilLog);
    option(argc, argv, "--until-shown", untilShown);
    double linger = option(argc, argv, "--linger", lingerText) ? std::atof(lingerText.c_str()) : 1.0;
    std::string gameSecondsText;
    const double gameSeconds =
        option(argc, argv, "--game-seconds", gameSecondsText) ? std::atof(gameSecondsText.c_str()) : -1;

    // A scenario runs headless on the manual clock, installed before anything keeps time.
    std::string scenarioFile, shotFolder;
    std::vector<app::ScenarioRunner::Step> scenario;
    std::stringstream knownFaults;
    bool checkLayout = false;
    std::shared_ptr<foundation::ManualClock> clock;
    if (option(argc, argv, "--scenario", scenarioFile)) {
        std::ifstream in(scenarioFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!in || !app::ScenarioRunner::parse(text.str(), scenario, error)) {
            std::fprintf(stderr, "nimbo-app: cannot play %s: %s\n", scenarioFile.c_str(),
                         in ? error.c_str() : "unreadable");
            return 2;
        }
        if (!option(argc, argv, "--shots", shotFolder)) shotFolder = ".";
        std::string faultsFile;
        if (option(argc, argv, "--known-faults", faultsFile)) {
            std::ifstream faults(faultsFile, std::ios::binary);
            if (!faults) {
                std::fprintf(stderr, "nimbo-app: cannot read %s\n", faultsFile.c_str());
                return 2;
            }
            knownFaults << faults.rdbuf();
            checkLayout = true;
        }
        clock = foundation::RunLoop::installManualClock();
    }

    gl::BackendOptions backend =
        gl::parseBackendArguments(argc, argv, gl::backendOptionsFor(settings.deviceProfile()));
    if (clock) backend.kind = gl::BackendKind::Headless;
    // The screen comes first: a window puts the process's GL on it.
    gl::DisplayBackend& display = gl::DisplayBackend::start(backend);
    net::applyNetworkSettings();
    // Image views load their URLs through the download and cache layer.
    net::ImageLoader::install();

    ui::Application& application = ui::Application::shared();
    application.setDelegate(std::make_shared<app::AppDelegate>());
    // A URL given on the command line arrives as if another app had opened it.
    std::string openUrl;
    if (option(argc, argv, "--open-url", openUrl)) device::UrlOpener::shared().deliverIncoming(openUrl);

    foundation::RunLoop& loop = foundation::RunLoop::main();
    int status = 0;
    // The frames a headless run writes show the game from the first one after the launch
    // screen went: before, the player sees the launch screen (and what shows over it).
    std::shared_ptr<gl::HeadlessFrameSink> frames = clock ? nullptr : display.headlessSink();
    if (frames && frames->pngFolder().empty()) frames.reset();
    std::atomic<std::uint64_t> gameFrom{0};
    std::optional<app::LogWatch> launchWatch;
    if (frames)
        launchWatch.emplace([&gameFrom, frames](std::string_view text) {
            if (gameFrom == 0 && text == app::NimboController::kLaunchScreenGoneLog) gameFrom = frames->frameCount() + 1;
        });
    // The game draws when its own picture (the GL view's layer, under the SDKs' windows
    // that show over it) holds more than one colour in a frame after the launch screen
    // went: the composed frames always do once a window shows.
    std::atomic<std::uint64_t> drawnFrom{0};
    if (frames) {
        frames->setLayerPixels(true);
        frames->setObserver(
            [&gameFrom, &drawnFrom, sink = frames.get()](const gl::Frame& frame, std::uint64_t number) {
                const std::uint64_t from = gameFrom;
                if (from == 0 || number < from || drawnFrom != 0) return;
                if (!holdsMoreThanOneColour(frame.layerRgba.empty() ? frame.rgba : frame.layerRgba)) return;
                drawnFrom = number;
                // Judged: later presents read the composed picture alone.
                sink->setLayerPixels(false);
            });
    }
    {
        app::WindowHost host(display, loop);
        // A scenario's runner comes first, so its layout check hears of every picture the
        // screens ask for from the launch on.
        std::optional<app::ScenarioRunner> runner;
        if (clock) {
            runner.emplace(std::move(scenario), shotFolder, clock, display.headlessSink());
            std::string dataSet = app::ScenarioRunner::kDemoDataSet;
            option(argc, argv, "--data-set", dataSet);
            if (checkLayout) runner->setKnownFaults(knownFaults.str(), dataSet);
            std::string reportName;
            if (option(argc, argv, "--report", reportName)) runner->setReportName(reportName);
        }
        application.launch();
        if (runner) {
            if (!runner->run()) status = 1;
        } else if (!untilLog.empty() || !untilShown.empty()) {
            // The game's frames are counted where the run writes them.
            FrameBudget budget;
            if (frames) budget = {[sink = frames] { return sink->frameCount(); }, gameSeconds};
            if (!runUntilSeen(loop, untilLog, untilShown, linger, seconds, budget)) status = 1;
        } else if (seconds >= 0) {
            loop.runFor(seconds);
        } else {
            loop.run();
        }
    }

    launchWatch.reset();
    if (frames) {
        frames->setObserver(nullptr);
        if (gameFrom > 0) {
            std::printf("nimbo-app: the game shows from frame %llu\n", static_cast<unsigned long long>(gameFrom.load()));
            if (drawnFrom > 0)
                std::printf("nimbo-app: the game draws from frame %llu\n",
                            static_cast<unsigned long long>(drawnFrom.load()));
            else
                std::printf("nimbo-app: the game's own picture is one colour in every frame\n");
        } else {
            std::printf("nimbo-app: the launch screen never went\n");
        }
        std::fflush(stdout);
    }

    application.terminate();
    // The delegate takes the game down with it; a player made only for the screens goes too.
    // Stopping the runtime closes its storage.
    application.setDelegate(nullptr);
    if (auto* player = nimbo::NimboNativePlayer_ios::existingInstance()) player->destroy();
    // The game's window and every view in it (the SDKs' screens and their web views) go
    // now, while the web engine and the platform's services still run, not in the process's
    // exit handlers after them.
    app::NimboController::resetShareInstance();
    gl::DisplayBackend::stop();
    return status;
}
