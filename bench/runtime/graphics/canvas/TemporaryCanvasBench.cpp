// Memory of a game that makes a canvas for each label or effect and drops it once drawn
// (tests/fixtures/engines/temporary-canvases.html), as nimbo-run runs it through the command
// batch on the headless screen of 750 × 1334 at scale 1: N canvases of 256 × 256, 100 an
// animation frame, each filled, written on and drawn onto the page's canvas. After the last
// one the page runs 30 frames more; then
//
//   residentMB     what the process holds more than before the page started (its resident
//                  memory, freed heap given back to the system at both ends)
//   liveContexts   the 2D contexts still alive (the page's own canvas among them)
//
// TemporaryCanvases/0 is the page without temporary canvases, the figure beside which the
// others stand: memory that stays flat over the number of canvases is the same for each.
// The time column is the whole run.
#include <unistd.h>

#include <fstream>

#include "bench/runtime/graphics/canvas/CanvasPageBench.h"
#include "platform/foundation/Dispatch.h"
#include "runtime/graphics/canvas/CanvasRenderingContext2D.h"

namespace {

constexpr canvasbench::ScreenProfile kScreen = {750, 1334, 1};

double residentMB() {
    foundation::dispatch::returnFreedMemory();
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

void BM_TemporaryCanvases(benchmark::State& state) {
    canvasbench::server(kScreen);
    for (auto _ : state) {
        const double before = residentMB();
        double after = 0;
        std::size_t live = 0;
        {
            canvasbench::CanvasPage page(kScreen);
            if (!page.open("count=" + std::to_string(state.range(0)), "temporary-canvases.html",
                           "temporaryCanvasesDone", 300.0)) {
                state.SkipWithError("the page did not make its canvases");
                return;
            }
            for (int i = 0; i < 30; ++i) page.frame();
            after = residentMB();
            live = nimbo::CanvasRenderingContext2D::liveCount();
        }
        state.counters["residentMB"] = after - before;
        state.counters["liveContexts"] = static_cast<double>(live);
    }
}

BENCHMARK(BM_TemporaryCanvases)->Arg(0)->Arg(1000)->Arg(4000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
