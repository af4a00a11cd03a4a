#include <benchmark/benchmark.h>

#include "platform/text/FontRegistry.h"
#include "platform/text/GlyphRasterizer.h"
#include "platform/text/TextLayout.h"

using namespace text;

namespace {

// 40 characters of Latin, digits and Chinese: two faces, as a game's score line has.
constexpr const char* kMixedLine = "Player 玩家 scored 1234 points 在第三关 today!";

FontSetup fixedSetup() {
    FontSetup setup;
    FontSetup::loadFile(NIMBO_BENCH_RESOURCES_DIR "/fonts/FontMapping.json", setup);
    setup.useFontconfig = false;
    return setup;
}

FontRegistry& warmRegistry() {
    static FontRegistry registry(fixedSetup());
    return registry;
}

}  // namespace

// Cold: a fresh registry each time, so faces are opened and every glyph is rendered anew.
static void BM_ShapeAndRasterizeCold(benchmark::State& state) {
    const FontSetup setup = fixedSetup();
    for (auto _ : state) {
        FontRegistry registry(setup);
        ShapedRun run = shapeText(registry.systemFont(24), kMixedLine);
        AlphaBitmap bitmap = rasterizeRun(run, {2.0f});
        benchmark::DoNotOptimize(bitmap.pixels.data());
    }
}
BENCHMARK(BM_ShapeAndRasterizeCold)->Unit(benchmark::kMicrosecond);

// Warm: faces open and glyphs cached, as for a line drawn every frame.
static void BM_ShapeAndRasterizeWarm(benchmark::State& state) {
    Font font = warmRegistry().systemFont(24);
    for (auto _ : state) {
        ShapedRun run = shapeText(font, kMixedLine);
        AlphaBitmap bitmap = rasterizeRun(run, {2.0f});
        benchmark::DoNotOptimize(bitmap.pixels.data());
    }
}
BENCHMARK(BM_ShapeAndRasterizeWarm)->Unit(benchmark::kMicrosecond);

static void BM_ShapeWarm(benchmark::State& state) {
    Font font = warmRegistry().systemFont(24);
    for (auto _ : state) {
        ShapedRun run = shapeText(font, kMixedLine);
        benchmark::DoNotOptimize(run.width);
    }
}
BENCHMARK(BM_ShapeWarm)->Unit(benchmark::kMicrosecond);

static void BM_MeasureWrappedWarm(benchmark::State& state) {
    Font font = warmRegistry().systemFont(24);
    for (auto _ : state) {
        TextSize size = measureText(font, kMixedLine, 200);
        benchmark::DoNotOptimize(size.height);
    }
}
BENCHMARK(BM_MeasureWrappedWarm)->Unit(benchmark::kMicrosecond);
