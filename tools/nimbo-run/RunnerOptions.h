#pragma once
// The command line of nimbo-run.
#include <string>
#include <utility>
#include <vector>

namespace nimborun {

struct RunnerOptions {
    std::string entry;                                         // --entry URL (none: no page)
    int frames = 10;                                           // --frames N
    bool manualClock = false;                                  // --manual-clock
    std::vector<std::pair<std::string, std::string>> options;  // --option key=value, repeated
    std::string framesDir;                                     // --frames-dir DIR
    // --screenshot N:PATH, repeated: the Nth presented frame as a PNG at PATH.
    std::vector<std::pair<unsigned long long, std::string>> screenshots;
    std::string lastShot;                                      // --screenshot last:PATH
    // --until TEXT: ends the run a few frames after a log line holding TEXT; --frames is
    // then the most frames to wait for it. A busy machine loads a page slower, but the
    // run still ends where the page says it is ready.
    std::string until;
    // --tap X,Y:TEXT, repeated: a tap of one finger at (X, Y) in the game view's points (as
    // the page sees touches) once a log line holds TEXT (each tap waits for its text, in
    // order).
    struct Tap {
        double x = 0;
        double y = 0;
        std::string after;
    };
    std::vector<Tap> taps;
    // --memory-warning TEXT, repeated: the system's memory warning, posted as a phone posts
    // it, once a log line holds TEXT (each warning waits for its text, in order).
    std::vector<std::string> memoryWarnings;
    // --audio system|null|wave:PATH: the sound output (the wave writer mixes into PATH).
    std::string audioDriver;
    std::string audioWaveFile;
    // --frame-times: after the run, the median time from one presented frame to the next
    // and the CPU time spent on it (see FrameTimes.h). With --manual-clock the frames run
    // back to back, unpaced by the refresh.
    bool frameTimes = false;
    bool help = false;                                         // --help
};

// Reads the runner's arguments (after AppHome took --home and --resources). False with a
// message in `error` for an unknown argument, a missing value, a frame count that is not a
// positive number, an option without '=', a screenshot without a frame number (or "last")
// and path, a tap without its point and text, a memory warning without its text, or an
// unknown audio output.
bool parseRunnerOptions(int argc, const char* const* argv, RunnerOptions& out, std::string& error);

const char* runnerUsage();

}  // namespace nimborun
