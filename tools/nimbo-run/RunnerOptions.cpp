/*
 * Reads nimbo-run's arguments into RunnerOptions in one left-to-right pass, stopping at the first
 * error with its message. valueOf accepts a flag as "--name value" or "--name=value" and moves the
 * index past a separate value. Each flag that takes a value then checks its own format. Repeated
 * flags append to lists, while the other flags keep their last value.
 */
#include "tools/nimbo-run/RunnerOptions.h"

#include <cstdlib>
#include <cstring>

namespace nimborun {

namespace {

// "--name value" or "--name=value": the value, or null when the argument is another one.
const char* valueOf(const char* name, int argc, const char* const* argv, int& i, bool& missing) {
    // The argument must be the name followed by '=' or by nothing, so "--frames-dir" does not
    // match "--frames": its next character is '-', which returns null.
    size_t n = std::strlen(name);
    const char* arg = argv[i];
    if (std::strncmp(arg, name, n) != 0) return nullptr;
    if (arg[n] == '=') return arg + n + 1;
    if (arg[n] != '\0') return nullptr;
    // A value flag given as the last argument sets missing and returns null. Every later test in
    // the chain then fails, and the final else reports that the flag needs a value.
    if (i + 1 >= argc) {
        missing = true;
        return nullptr;
    }
    // Consuming the next argument makes the loop skip it, and it is taken even if it starts with
    // '-': "--until -x" sets until to "-x".
    return argv[++i];
}

}  // namespace

bool parseRunnerOptions(int argc, const char* const* argv, RunnerOptions& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        bool missing = false;
        // Flags without a value are compared exactly, so "--manual-clock=1" is reported as an
        // unknown argument.
        if (std::strcmp(arg, "--manual-clock") == 0) {
            out.manualClock = true;
        } else if (std::strcmp(arg, "--frame-times") == 0) {
            out.frameTimes = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            out.help = true;
        } else if (const char* v = valueOf("--entry", argc, argv, i, missing)) {
            out.entry = v;
        } else if (const char* v = valueOf("--frames-dir", argc, argv, i, missing)) {
            out.framesDir = v;
        } else if (const char* v = valueOf("--frames", argc, argv, i, missing)) {
            char* end = nullptr;
            long frames = std::strtol(v, &end, 10);
            // Rejects an empty value, trailing text such as "10x", and counts outside 1 to
            // 1000000, which keeps the count within int.
            if (*v == '\0' || *end != '\0' || frames < 1 || frames > 1000000) {
                error = std::string("--frames needs a positive number, not \"") + v + "\"";
                return false;
            }
            out.frames = static_cast<int>(frames);
        } else if (const char* v = valueOf("--until", argc, argv, i, missing)) {
            if (*v == '\0') {
                error = "--until needs a text";
                return false;
            }
            out.until = v;
        } else if (const char* v = valueOf("--screenshot", argc, argv, i, missing)) {
            // The "last:PATH" form is tried first. A bare "last:" falls through to the numeric
            // parse, which fails because no digit is read.
            if (std::strncmp(v, "last:", 5) == 0 && v[5] != '\0') {
                out.lastShot = v + 5;
                continue;
            }
            char* end = nullptr;
            // "12:a.png" gives frame 12 with end on ':' and path "a.png"; "0:x" fails on frame < 1
            // and "5:" fails on the empty path.
            unsigned long long frame = std::strtoull(v, &end, 10);
            if (end == v || *end != ':' || frame < 1 || end[1] == '\0') {
                error = std::string("--screenshot needs N:PATH, not \"") + v + "\"";
                return false;
            }
            out.screenshots.emplace_back(frame, std::string(end + 1));
        } else if (const char* v = valueOf("--tap", argc, argv, i, missing)) {
            RunnerOptions::Tap tap;
            char* end = nullptr;
            // "10.5,20:ready" gives x 10.5 with end on ',', then y 20 with end on ':', and the
            // text "ready". A missing ',' or ':' or an unread number fails.
            tap.x = std::strtod(v, &end);
            bool ok = end != v && *end == ',';
            const char* y = ok ? end + 1 : v;
            if (ok) tap.y = std::strtod(y, &end);
            ok = ok && end != y && *end == ':' && end[1] != '\0';
            if (!ok) {
                error = std::string("--tap needs X,Y:TEXT, not \"") + v + "\"";
                return false;
            }
            tap.after = end + 1;
            out.taps.push_back(tap);
        } else if (const char* v = valueOf("--memory-warning", argc, argv, i, missing)) {
            if (*v == '\0') {
                error = "--memory-warning needs a text";
                return false;
            }
            out.memoryWarnings.emplace_back(v);
        } else if (const char* v = valueOf("--audio", argc, argv, i, missing)) {
            // A "wave:" with no path falls to the error branch. A valid one stores the driver and
            // the file separately.
            if (std::strncmp(v, "wave:", 5) == 0 && v[5] != '\0') {
                out.audioDriver = "wave";
                out.audioWaveFile = v + 5;
            } else if (std::strcmp(v, "system") == 0 || std::strcmp(v, "null") == 0) {
                out.audioDriver = v;
            } else {
                error = std::string("--audio needs system, null or wave:PATH, not \"") + v + "\"";
                return false;
            }
        } else if (const char* v = valueOf("--option", argc, argv, i, missing)) {
            const char* eq = std::strchr(v, '=');
            // The split is at the first '=': the key must be non-empty, while the value may be
            // empty or hold more '=' ("a=b=c" gives key a and value "b=c").
            if (!eq || eq == v) {
                error = std::string("--option needs key=value, not \"") + v + "\"";
                return false;
            }
            out.options.emplace_back(std::string(v, eq - v), std::string(eq + 1));
        } else {
            // missing separates a value flag left without its value from an argument no test
            // recognised.
            error = missing ? std::string(arg) + " needs a value" : std::string("unknown argument ") + arg;
            return false;
        }
        if (missing) {
            error = std::string(arg) + " needs a value";
            return false;
        }
    }
    return true;
}

// --home and --resources are listed for the user, though AppHome takes them before this parser
// runs.
const char* runnerUsage() {
    return "usage: nimbo-run [--home DIR] [--resources DIR] [--entry URL] [--frames N] [--manual-clock]\n"
           "                 [--option key=value ...] [--frames-dir DIR] [--screenshot N:PATH|last:PATH ...]\n"
           "                 [--until TEXT] [--tap X,Y:TEXT ...] [--memory-warning TEXT ...]\n"
           "                 [--audio system|null|wave:PATH] [--frame-times]\n";
}

}  // namespace nimborun
