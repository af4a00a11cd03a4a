#include "app/ScenarioRunner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/device/AppExit.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "platform/ui/TestDriver.h"
#include "runtime/core/foundation/Log.h"

namespace app {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kWaitSeconds = 120;
// Real time each frame leaves the main loop for replies arriving from other threads.
constexpr double kFrameDwell = 0.002;

struct CommandShape {
    const char* name;
    int arguments;
};
constexpr CommandShape kCommands[] = {{"wait", 1},   {"wait-gone", 1}, {"wait-log", 1}, {"tap", 1},
                                      {"tap-at", 1}, {"tap-near", 2},  {"type", 2},     {"advance", 1},
                                      {"shot", 2},   {"expect-exit", 1}};

std::string trim(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    std::size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

bool readNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && end != text.c_str() && *end == '\0';
}

// "X,Y" as a point.
bool readPoint(const std::string& text, ui::Point& out) {
    std::size_t comma = text.find(',');
    return comma != std::string::npos && readNumber(trim(text.substr(0, comma)), out.x) &&
           readNumber(trim(text.substr(comma + 1)), out.y);
}

// The first view at or below `root`, front subviews first, that shows the text.
ui::ViewPtr findIn(const ui::ViewPtr& root, const std::string& text) {
    if (!root || !ui::TestDriver::isVisible(*root)) return nullptr;
    if (root->displayText() == text) return root;
    const auto& subviews = root->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (auto found = findIn(*it, text)) return found;
    return nullptr;
}

}  // namespace

bool ScenarioRunner::parse(const std::string& text, std::vector<Step>& out, std::string& error) {
    std::istringstream lines(text);
    std::string raw;
    for (int number = 1; std::getline(lines, raw); ++number) {
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        Step step;
        step.line = number;
        std::size_t space = line.find(' ');
        step.command = line.substr(0, space);
        std::string rest = space == std::string::npos ? std::string() : trim(line.substr(space + 1));
        const CommandShape* shape = nullptr;
        for (const auto& c : kCommands)
            if (step.command == c.name) shape = &c;
        if (!shape) {
            error = "line " + std::to_string(number) + ": unknown step \"" + step.command + "\"";
            return false;
        }
        if (shape->arguments == 2) {
            std::size_t bar = rest.find(" | ");
            if (bar != std::string::npos) {
                step.first = trim(rest.substr(0, bar));
                step.second = trim(rest.substr(bar + 3));
            }
            if (step.first.empty() || step.second.empty()) {
                error = "line " + std::to_string(number) + ": " + step.command + " needs two arguments split by \" | \"";
                return false;
            }
        } else {
            step.first = rest;
            if (step.first.empty()) {
                error = "line " + std::to_string(number) + ": " + step.command + " needs an argument";
                return false;
            }
        }
        out.push_back(std::move(step));
    }
    return true;
}

struct ScenarioRunner::Impl {
    std::vector<Step> steps;
    std::string folder;
    std::shared_ptr<foundation::ManualClock> clock;
    std::shared_ptr<gl::HeadlessFrameSink> sink;
    ui::TestDriver driver;

    // Log lines of the app and the game; wait-log looks from just after its last match on.
    std::mutex logMutex;
    std::vector<std::string> lines;
    std::size_t logCursor = 0;
    std::optional<int> exitStatus;

    foundation::LogSink previousLog;
    nimbo::Log::SystemLogSink previousSystemLog;
    device::ExitHook previousExit;

    void keep(std::string_view text) {
        std::lock_guard<std::mutex> lock(logMutex);
        lines.emplace_back(text);
    }

    void install() {
        previousLog = foundation::setLogSink([this](foundation::LogLevel level, std::string_view tag, std::string_view text) {
            keep(text);
            if (previousLog) return previousLog(level, tag, text);
            std::fprintf(stderr, "[%s] %.*s: %.*s\n", foundation::logLevelName(level), static_cast<int>(tag.size()),
                         tag.data(), static_cast<int>(text.size()), text.data());
        });
        previousSystemLog = nimbo::Log::setSystemLogSink([this](int thread, std::string_view name, std::string_view text) {
            keep(text);
            if (previousSystemLog) return previousSystemLog(thread, name, text);
            std::fprintf(stderr, ":%d:%.*s:%.*s\n", thread, static_cast<int>(name.size()), name.data(),
                         static_cast<int>(text.size()), text.data());
        });
        // The exit is held so the run can check it and end in order.
        previousExit = device::setExitHook([this](int status) {
            std::printf("scenario: the app asked to exit with status %d\n", status);
            std::fflush(stdout);
            exitStatus = status;
        });
    }

    void uninstall() {
        device::setExitHook(std::move(previousExit));
        nimbo::Log::setSystemLogSink(std::move(previousSystemLog));
        foundation::setLogSink(std::move(previousLog));
    }

    void frame() {
        clock->advance(kFrame);
        foundation::RunLoop::main().runUntil([] { return false; }, kFrameDwell);
    }

    bool waitUntil(const std::function<bool()>& done, double seconds = kWaitSeconds) {
        for (int frames = static_cast<int>(seconds / kFrame); frames > 0; --frames) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    bool loggedSinceCursor(const std::string& text) {
        std::lock_guard<std::mutex> lock(logMutex);
        for (std::size_t i = logCursor; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) {
                logCursor = i + 1;
                return true;
            }
        return false;
    }

    // The view a step names: "TEXT", or "CLASS > TEXT" for the text inside the first
    // visible view of that class (pages side by side show the same placeholders).
    ui::ViewPtr find(const std::string& name) const {
        std::size_t arrow = name.find(" > ");
        if (arrow == std::string::npos) return driver.findByText(name);
        return findIn(driver.findByClass(trim(name.substr(0, arrow))), trim(name.substr(arrow + 3)));
    }
    bool shows(const std::string& name) const { return find(name) != nullptr; }

    // The next presented frames are read back; true once one with its pixels is the last.
    bool writeShot(const std::string& name, const std::string& title, std::string& error) {
        std::filesystem::path png = std::filesystem::path(folder) / (name + ".png");
        std::filesystem::path txt = std::filesystem::path(folder) / (name + ".txt");
        std::uint64_t before = sink->frameCount();
        bool written = false;
        for (int attempt = 0; attempt < 30 && !written; ++attempt) {
            sink->capture(4);
            frame();
            gl::Frame last = sink->lastFrame();
            if (sink->frameCount() > before &&
                last.rgba.size() >= static_cast<std::size_t>(last.width) * last.height * 4 && !last.empty())
                written = gl::writePNG(png.string(), last);
        }
        if (!written) {
            error = "no frame was presented for " + png.string();
            return false;
        }
        std::string dump = driver.dump();
        std::ofstream(txt, std::ios::binary) << dump;
        if (dump.find(title) == std::string::npos) {
            error = "\"" + title + "\" is not on screen";
            return false;
        }
        return true;
    }

    // Which view a tap reached, for reading a run that went astray.
    static void reportHit(const ui::ViewPtr& hit) {
        if (hit) std::printf("scenario: the tap reached %s\n", hit->className().c_str());
    }

    bool play(const Step& step, std::string& error) {
        const std::string& c = step.command;
        if (c == "wait") {
            if (!waitUntil([&] { return shows(step.first); })) error = "never shown";
        } else if (c == "wait-gone") {
            if (!waitUntil([&] { return !shows(step.first); })) error = "still shown";
        } else if (c == "wait-log") {
            if (!waitUntil([&] { return loggedSinceCursor(step.first); })) error = "never logged";
        } else if (c == "tap") {
            auto view = find(step.first);
            if (!view) error = "nothing shows that text";
            else reportHit(driver.tap(view));
        } else if (c == "tap-at" || c == "tap-near") {
            // tap-near: the offset is from the centre of the named view.
            ui::Point at;
            ui::ViewPtr view = c == "tap-near" ? find(step.first) : nullptr;
            if (!readPoint(c == "tap-at" ? step.first : step.second, at)) error = "not a point";
            else if (c == "tap-near" && !view) error = "nothing shows that text";
            else {
                if (view) {
                    ui::Point centre = ui::TestDriver::screenCenter(*view);
                    at = {centre.x + at.x, centre.y + at.y};
                }
                ui::ViewPtr hit = driver.tapAt(at);
                if (!hit) error = "no view there";
                else reportHit(hit);
            }
        } else if (c == "type") {
            if (!driver.typeInto(find(step.first), step.second)) error = "no field takes the text";
        } else if (c == "advance") {
            double seconds = 0;
            if (!readNumber(step.first, seconds) || seconds < 0) error = "not a number of seconds";
            else
                for (int frames = static_cast<int>(seconds / kFrame + 0.5); frames > 0; --frames) frame();
        } else if (c == "shot") {
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
            writeShot(step.first, step.second, error);
        } else if (c == "expect-exit") {
            double status = 0;
            if (!readNumber(step.first, status)) error = "not a status";
            else if (!waitUntil([&] { return exitStatus.has_value(); })) error = "the app never asked to exit";
            else if (*exitStatus != static_cast<int>(status)) error = "it exited with " + std::to_string(*exitStatus);
        }
        // Whatever the step started runs on before the next one looks.
        if (error.empty()) frame();
        return error.empty();
    }
};

ScenarioRunner::ScenarioRunner(std::vector<Step> steps, std::string shotFolder,
                               std::shared_ptr<foundation::ManualClock> clock,
                               std::shared_ptr<gl::HeadlessFrameSink> sink)
    : impl_(std::make_unique<Impl>()) {
    impl_->steps = std::move(steps);
    impl_->folder = std::move(shotFolder);
    impl_->clock = std::move(clock);
    impl_->sink = std::move(sink);
}

ScenarioRunner::~ScenarioRunner() = default;

bool ScenarioRunner::run() {
    Impl& d = *impl_;
    if (!d.clock || !d.sink) {
        std::printf("scenario: needs the manual clock and the headless screen\n");
        return false;
    }
    d.install();
    bool passed = true;
    for (const Step& step : d.steps) {
        std::string error;
        bool ok = d.play(step, error);
        std::printf("scenario line %d: %s %s%s%s: %s\n", step.line, step.command.c_str(), step.first.c_str(),
                    step.second.empty() ? "" : " | ", step.second.c_str(), ok ? "ok" : error.c_str());
        std::fflush(stdout);
        if (!ok) {
            std::printf("scenario failed; the screen:\n%s\n", d.driver.dump().c_str());
            passed = false;
            break;
        }
    }
    d.uninstall();
    std::printf("scenario %s\n", passed ? "passed" : "failed");
    return passed;
}

}  // namespace app
