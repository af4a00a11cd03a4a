#pragma once
// Times a run's presented frames as the game sees them: the wall time from one present to
// the next (one animation frame to the next), and the CPU time that the main thread and the
// whole process (the GL's rasteriser threads with it) spent between them.
#include <string>
#include <vector>

namespace nimborun {

class FrameTimes {
public:
    struct Sample {
        double wallMs = 0;
        double threadCpuMs = 0;   // the presenting (main) thread
        double processCpuMs = 0;  // every thread of the process
    };

    // The first `warmUp` intervals (the page's load and the script engine's warm-up) are
    // not counted.
    explicit FrameTimes(int warmUp) : warmUp_(warmUp) {}

    // Called at every present, on the presenting thread.
    void presented();
    // Adds one interval as measured (the clock-free part, for tests).
    void add(const Sample& sample);
    // Forgets every frame so far and starts the warm-up again: the runner calls it once the
    // game runs, so that the frames of the page's load, which on the manual clock can be
    // thousands of empty ones, stay out of the figures.
    void restart();

    const std::vector<Sample>& samples() const { return samples_; }
    // "frame times: N frames after W of warm-up, interval median … ms, p90 … ms; main thread
    // CPU median … ms; process CPU median … ms", or why there is nothing to tell.
    std::string summary() const;

private:
    int warmUp_;
    int seen_ = 0;
    bool started_ = false;
    Sample last_;
    std::vector<Sample> samples_;
};

// The value at quantile q (0 to 1) of `values`, nearest rank; 0 for none.
double quantile(std::vector<double> values, double q);

}  // namespace nimborun
