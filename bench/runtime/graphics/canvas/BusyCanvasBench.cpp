// A busy 2D canvas frame in the runtime, as nimbo-run runs a game: the page's animation
// frame draws through the canvas facade of the built-in page script into the command
// batch (runtime option "nativeGLBatch"), the frame's end flushes the batch and the canvas
// into the screen, and glFinish waits until the GL has drawn it all. The screen is the
// headless one at 750 × 1334 and scale 1, and reads no pixels back.
//
//   BusyCanvasFrame       a full fill, 2,000 fillRect of 8 to 40 px in random colours,
//                         200 stroked circles of line width 2, 100 fillText of
//                         "Score 12345" at 20px sans-serif, 300 drawImage of 32 × 32
//   FillRect10000Frame    10,000 fillRect alone, in random colours
//   DrawImage1000Frame    1,000 drawImage of 32 × 32 alone
#include "bench/runtime/graphics/canvas/CanvasPageBench.h"

namespace {

constexpr canvasbench::ScreenProfile kScreen = {750, 1334, 1};

void BM_BusyCanvasFrame(benchmark::State& state) { canvasbench::runFrames(state, kScreen, "load=busy"); }
void BM_FillRect10000Frame(benchmark::State& state) { canvasbench::runFrames(state, kScreen, "load=rects"); }
void BM_DrawImage1000Frame(benchmark::State& state) { canvasbench::runFrames(state, kScreen, "load=images"); }

BENCHMARK(BM_BusyCanvasFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillRect10000Frame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawImage1000Frame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
