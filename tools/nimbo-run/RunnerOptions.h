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
    bool help = false;                                         // --help
};

// Reads the runner's arguments (after AppHome took --home and --resources). False with a
// message in `error` for an unknown argument, a missing value, a frame count that is not a
// positive number, an option without '=' or a screenshot without a frame number (or "last")
// and path.
bool parseRunnerOptions(int argc, const char* const* argv, RunnerOptions& out, std::string& error);

const char* runnerUsage();

}  // namespace nimborun
