// The game's 2D canvas drawn at a design size and shown scaled, beside the same game drawn
// at the screen's own size, on a phone of 375 × 667 points at scale 2 (a 750 × 1334
// drawable), as nimbo-run runs a game through the command batch. A frame is one player
// update until the GL has drawn it all; the CPU column is the process's CPU time (every
// thread of the software GL counted), the time column the wall-clock time.
//
//   LightGame<Size>Frame  a full fill, 30 drawImage of 32 × 32 and a line of text
//   BusyGame<Size>Frame   the busy canvas frame of BusyCanvasBench
//   Scaled: a 640 × 1136 canvas shown at 375 × 667 points; Unscaled: 750 × 1334 at the same
//   size, one canvas pixel to one screen pixel.
#include "bench/runtime/graphics/canvas/CanvasPageBench.h"

namespace {

constexpr canvasbench::ScreenProfile kPhone = {375, 667, 2};

void BM_LightGameScaledFrame(benchmark::State& state) {
    canvasbench::runFrames(state, kPhone, "load=light&width=640&height=1136&fit");
}
void BM_LightGameUnscaledFrame(benchmark::State& state) {
    canvasbench::runFrames(state, kPhone, "load=light&width=750&height=1334&fit");
}
void BM_BusyGameScaledFrame(benchmark::State& state) {
    canvasbench::runFrames(state, kPhone, "load=busy&width=640&height=1136&fit");
}
void BM_BusyGameUnscaledFrame(benchmark::State& state) {
    canvasbench::runFrames(state, kPhone, "load=busy&width=750&height=1334&fit");
}

BENCHMARK(BM_LightGameScaledFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_LightGameUnscaledFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_BusyGameScaledFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_BusyGameUnscaledFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
