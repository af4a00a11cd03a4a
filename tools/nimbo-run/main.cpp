// nimbo-run: runs the Nimbo runtime without a display. The player starts on the entry URL
// (or without a page), the display link drives the given number of frames, and every tick,
// host event and state change is printed; presented frames go to PNG files when a folder
// is given, and are timed with --frame-times.
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/foundation/AppHome.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "platform/media/AudioOutput.h"
#include "platform/ui/Application.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "runtime/context/iOSNativeContext.h"
#include "runtime/core/foundation/Log.h"
#include "runtime/core/foundation/RuntimeOptions.h"
#include "runtime/core/tasks/ExternalInterface.h"
#include "runtime/ios/NimboEAGLView.h"
#include "runtime/ios/NimboNativePlayer_ios.h"
#include "runtime/ios/NimboRTRootView.h"
#include "tools/nimbo-run/FrameTimes.h"
#include "tools/nimbo-run/RunnerOptions.h"

namespace {

constexpr double kRefresh = 1.0 / 60.0;
// Frames run after the --until text was logged, so its drawing reaches a presented frame.
constexpr int kFramesAfterUntil = 3;

const char* const kHostEvents[] = {
    nimbo::ExternalInterface::kOnState, nimbo::ExternalInterface::kOnError, nimbo::ExternalInterface::kOnJSError,
    nimbo::ExternalInterface::kGameStarted, nimbo::ExternalInterface::kEnableConsole,
};

void printEvent(const std::string& name, const std::string& value) {
    std::printf("event %s %s\n", name.c_str(), value.c_str());
    std::fflush(stdout);
}

}  // namespace

// The runner's screen: passes frames on to the headless keeper, writes the asked-for ones
// as PNGs and times them. Pixels are read back only for a frame that something needs: one
// asked for as a screenshot, or every frame for a folder of frames or the last frame's PNG.
class RunnerSink : public gl::FrameSink {
public:
    RunnerSink(std::shared_ptr<gl::HeadlessFrameSink> next, std::vector<std::pair<unsigned long long, std::string>> shots,
               bool everyFrame, nimborun::FrameTimes* times)
        : next_(std::move(next)), shots_(std::move(shots)), everyFrame_(everyFrame), times_(times) {}
    void presentFrame(const gl::Frame& frame) override {
        if (times_) times_->presented();
        ++count_;
        for (const auto& [n, path] : shots_)
            if (n == count_ && gl::writePNG(path, frame)) std::printf("screenshot %llu %s\n", n, path.c_str());
        next_->presentFrame(frame);
    }
    bool wantsPixels() const override {
        if (everyFrame_ || next_->wantsPixels()) return true;
        for (const auto& shot : shots_)
            if (shot.first == count_ + 1) return true;
        return false;
    }
    std::uint64_t frameCount() const { return next_->frameCount(); }

private:
    std::shared_ptr<gl::HeadlessFrameSink> next_;
    std::vector<std::pair<unsigned long long, std::string>> shots_;
    bool everyFrame_;
    nimborun::FrameTimes* times_;
    unsigned long long count_ = 0;
};

int main(int argc, char** argv) {
    if (!foundation::AppHome::applyCommandLine(argc, argv)) {
        std::fprintf(stderr, "nimbo-run: bad --home or --resources\n%s", nimborun::runnerUsage());
        return 2;
    }
    // AppHome leaves its own arguments in place; drop them before reading the rest.
    std::vector<const char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--home" || arg == "--resources") {
            ++i;
            continue;
        }
        if (arg.rfind("--home=", 0) == 0 || arg.rfind("--resources=", 0) == 0) continue;
        rest.push_back(argv[i]);
    }
    nimborun::RunnerOptions options;
    std::string error;
    if (!nimborun::parseRunnerOptions(static_cast<int>(rest.size()), rest.data(), options, error)) {
        std::fprintf(stderr, "nimbo-run: %s\n%s", error.c_str(), nimborun::runnerUsage());
        return 2;
    }
    if (options.help) {
        std::printf("%s", nimborun::runnerUsage());
        return 0;
    }

    if (!options.audioDriver.empty()) {
        media::AudioOutputOptions audio;
        media::parseAudioDriver(options.audioDriver, audio.driver);
        audio.waveFile = options.audioWaveFile;
        std::string audioError;
        if (!media::configureAudioOutput(audio, &audioError)) {
            std::fprintf(stderr, "nimbo-run: %s\n", audioError.c_str());
            return 2;
        }
    }

    std::shared_ptr<foundation::ManualClock> clock;
    if (options.manualClock) clock = foundation::RunLoop::installManualClock();
    foundation::RunLoop& loop = foundation::RunLoop::main();
    ui::Application::shared().launch();

    for (const char* name : kHostEvents)
        nimbo::ExternalInterface::registerHandler(name, [n = std::string(name)](const std::string& v) { printEvent(n, v); });
    for (const auto& [key, value] : options.options) nimbo::RuntimeOptions::set(key, value);
    if (!options.entry.empty()) nimbo::RuntimeOptions::set("Entry", options.entry);

    nimbo::NimboNativePlayer_ios* player = nimbo::NimboNativePlayer_ios::getInstance();
    // Frames are timed after a second of warm-up (the page's load, the script engine's).
    constexpr int kWarmUpFrames = 60;
    std::unique_ptr<nimborun::FrameTimes> times;
    if (options.frameTimes) times = std::make_unique<nimborun::FrameTimes>(kWarmUpFrames);
    auto keeper = std::make_shared<gl::HeadlessFrameSink>(options.framesDir, gl::HeadlessFrameSink::Pixels::WhenAsked);
    auto sink = std::make_shared<RunnerSink>(keeper, options.screenshots, !options.lastShot.empty(), times.get());
    player->eaglLayer()->setFrameSink(sink);
    // The engine's views in a window, as the app shows them: screens in front of the game
    // view show in the frames.
    auto window = ui::make<ui::Window>();
    player->rtRootView()->setFrame(window->bounds());
    window->addSubview(player->rtRootView());
    window->makeKeyAndVisible();
    player->start();
    player->startMainLoop();

    // --until, --tap and --memory-warning watch the log: every line still goes to standard
    // error; the --until text ends the run, each tap's or warning's text lets it go.
    std::atomic<bool> untilSeen{false};
    std::atomic<std::size_t> tapsReady{0};
    std::atomic<std::size_t> warningsReady{0};
    bool watchLog = !options.until.empty() || !options.taps.empty() || !options.memoryWarnings.empty();
    if (watchLog) {
        nimbo::Log::setSystemLogSink([&untilSeen, &tapsReady, &warningsReady, &options](
                                         int thread, std::string_view name, std::string_view text) {
            nimbo::Log::writeStandardError(thread, name, text);
            if (!options.until.empty() && text.find(options.until) != std::string_view::npos) untilSeen = true;
            std::size_t next = tapsReady;
            if (next < options.taps.size() && text.find(options.taps[next].after) != std::string_view::npos)
                tapsReady = next + 1;
            next = warningsReady;
            const std::vector<std::string>& warnings = options.memoryWarnings;
            if (next < warnings.size() && text.find(warnings[next]) != std::string_view::npos) warningsReady = next + 1;
        });
    }
    std::size_t warningsSent = 0;
    // A tap goes down in one frame and lifts in the next, through the window's touch
    // delivery as a finger's would. Its point is in the game view's points, as the page
    // sees touches.
    std::size_t tapsSent = 0;
    bool tapDown = false;
    auto sendTap = [&](ui::TouchPhase phase) {
        const nimborun::RunnerOptions::Tap& tap = options.taps[tapsSent];
        const auto& glView = player->rtRootView()->getGLView();
        ui::Point at = glView->convertPointToView({tap.x, tap.y}, nullptr);
        ui::TouchDispatcher::shared().send({static_cast<long>(tapsSent + 1), phase, at, -1});
    };

    nimbo::iOSNativeContext* runtime = player->getContext();
    int lastState = runtime ? runtime->state() : -1;
    // The entry in force: the runtime's storage set-up replaces it in mini-game mode 2.
    const char* entry = nimbo::RuntimeOptions::get("Entry");
    std::printf("start mode=%d state=%d entry=%s\n", runtime ? runtime->mode : -1, lastState,
                entry && *entry ? entry : "(none)");
    int framesLeft = -1;  // counts down once the --until text was seen
    int frame = 1;
    for (; frame <= options.frames && framesLeft != 0; ++frame) {
        if (tapDown) {
            sendTap(ui::TouchPhase::Ended);
            tapDown = false;
            ++tapsSent;
        } else if (tapsSent < tapsReady) {
            const nimborun::RunnerOptions::Tap& tap = options.taps[tapsSent];
            std::printf("tap %g,%g\n", tap.x, tap.y);
            sendTap(ui::TouchPhase::Began);
            tapDown = true;
        }
        if (warningsSent < warningsReady) {
            std::printf("memory warning %zu\n", ++warningsSent);
            ui::Application::shared().receiveMemoryWarning();
        }
        if (clock) {
            clock->advance(kRefresh);
        } else {
            loop.runFor(kRefresh);
        }
        runtime = player->getContext();
        if (!runtime) break;
        std::printf("tick %d delta=%.6f state=%d presented=%llu\n", frame, runtime->frameDelta, runtime->state(),
                    static_cast<unsigned long long>(sink->frameCount()));
        if (runtime->state() != lastState) {
            lastState = runtime->state();
            std::printf("state %d\n", lastState);
            if (times && lastState == nimbo::NativeContext::Running) times->restart();
        }
        std::fflush(stdout);
        if (framesLeft > 0) --framesLeft;
        if (framesLeft < 0 && untilSeen) framesLeft = kFramesAfterUntil;
    }
    if (!options.until.empty() && !untilSeen) std::printf("until: \"%s\" never logged\n", options.until.c_str());
    if (times) std::printf("%s\n", times->summary().c_str());
    if (!options.lastShot.empty()) {
        if (keeper->writeLastFrame(options.lastShot))
            std::printf("screenshot last %s\n", options.lastShot.c_str());
        else
            std::printf("screenshot last: no frame written to %s\n", options.lastShot.c_str());
    }
    // Events posted by the last frame.
    loop.runOnce();
    player->destroy();
    if (watchLog) nimbo::Log::setSystemLogSink({});
    std::printf("done frames=%d presented=%llu\n", frame - 1, static_cast<unsigned long long>(sink->frameCount()));
    return 0;
}
