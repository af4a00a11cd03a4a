#pragma once
// ScenarioRunner: plays a scripted session on the running app headless, as a player would,
// on the manual clock: it waits for texts on screen or in the log, taps views and points,
// types into fields, and writes screenshots (the presented frame as a PNG beside the
// view tree's dump). scripts/demo and the end-to-end tests drive the whole app with it.
//
// A scenario is a text file, one step a line; blank lines and lines starting with '#' are
// skipped. Steps with two arguments split them at the first " | ".
//   wait TEXT              until a visible view shows TEXT
//   wait-gone TEXT         until no visible view shows TEXT
//   wait-log TEXT          until a log line (the app's or the game's) holds TEXT
//   tap TEXT               taps the first visible view showing TEXT
//   tap-at X,Y             taps the screen point (points)
//   tap-near TEXT | DX,DY  taps at the offset from the centre of the view showing TEXT
//   type TEXT | VALUE      types VALUE into the field showing TEXT (its placeholder)
//   advance SECONDS        moves the clock on, frame by frame
//   shot NAME | TITLE      NAME.png and NAME.txt (the dump) in the shot folder; fails
//                          when TITLE is not in the dump
//   expect-exit STATUS     until the app asks to exit with STATUS (the exit is held)
// TEXT may be "CLASS > TEXT": the text inside the first visible view of the class (pages
// side by side in a pager show the same placeholders). Waits give up after 120 seconds of
// the clock. Each frame moves the clock 1/60 s and lets the main loop take replies from
// the network for a moment of real time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace foundation {
class ManualClock;
}
namespace gl {
class HeadlessFrameSink;
}

namespace app {

class ScenarioRunner {
public:
    struct Step {
        int line = 0;
        std::string command;
        std::string first;
        std::string second;
    };

    // Reads a scenario; false with `error` naming the line of an unknown command or a
    // step without its arguments.
    static bool parse(const std::string& text, std::vector<Step>& out, std::string& error);

    ScenarioRunner(std::vector<Step> steps, std::string shotFolder, std::shared_ptr<foundation::ManualClock> clock,
                   std::shared_ptr<gl::HeadlessFrameSink> sink);
    ~ScenarioRunner();
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    // Plays every step in order, printing each; stops at the first that fails. True when
    // all passed.
    bool run();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
