// Canvas text is rasterised every frame: a frame of 100 short fillText strings on an
// off-screen canvas read into a texture on Mesa, and the rasterising alone (shaping, glyph
// compositing, colour) without GL; and frames of many save and restore pairs, and of saves
// nested deep under clips.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/text/FontRegistry.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/canvas/CanvasFonts.h"
#include "runtime/graphics/canvas/CanvasRenderingContext2D.h"
#include "runtime/graphics/gl/GLContext.h"
#include "runtime/graphics/gl/SharedGLContext.h"
#include "runtime/graphics/webgl/WebGLHost.h"

namespace {

using namespace nimbo;

void useFixedFonts() {
    text::FontSetup setup;
    text::FontSetup::loadFile(NIMBO_SOURCE_DIR "/resources/fonts/FontMapping.json", setup);
    setup.useFontconfig = false;
    text::FontRegistry::configureShared(setup);
}

std::string label(int i) { return "Score " + std::to_string(i * 37) + " 金币"; }

// Frames of an off-screen 512 × 512 canvas read into its snapshot texture; `draw` records
// the frame's content.
template <class Draw>
void runCanvasFrames(benchmark::State& state, Draw draw) {
    useFixedFonts();
    auto main = std::make_unique<GLContext>(nullptr);
    WebGLHost::setMainContext(main.get());
    CanvasRenderingContext2D* canvas = CanvasRenderingContext2D::create(false);
    canvas->setCanvasWidth(512);
    canvas->setCanvasHeight(512);
    for (auto _ : state) {
        canvas->nativeSetFontInfo(16, false, false);
        canvas->nativeSetFillStyle(0xffffffffu);
        draw(*canvas);
        canvas->renderToTexture(canvas->snapshotTexture());
        glApi().glFinish();
    }
    canvas->releaseRef();
    CanvasFonts::shared().releaseAll();
    SharedGLContext::resetForTesting();
    WebGLHost::setMainContext(nullptr);
    main.reset();
}

void BM_FillText100Frame(benchmark::State& state) {
    runCanvasFrames(state, [](CanvasRenderingContext2D& canvas) {
        for (int i = 0; i < 100; ++i) canvas.fillText(label(i), static_cast<float>(i % 4 * 120), 20.0f + i / 4 * 19);
    });
}
BENCHMARK(BM_FillText100Frame)->Unit(benchmark::kMillisecond);

// The same frame with 100 rectangles of the strings' size in place of the text: the cost of
// the frame itself, without text.
void BM_FillRect100Frame(benchmark::State& state) {
    runCanvasFrames(state, [](CanvasRenderingContext2D& canvas) {
        for (int i = 0; i < 100; ++i) canvas.fillRect(static_cast<float>(i % 4 * 120), 6.0f + i / 4 * 19, 100, 18);
    });
}
BENCHMARK(BM_FillRect100Frame)->Unit(benchmark::kMillisecond);

// A frame of 100,000 save and restore pairs, with nothing changed between them (a count),
// and with a translate in each (a copy of the state each).
void BM_SaveRestore100000Frame(benchmark::State& state) {
    runCanvasFrames(state, [](CanvasRenderingContext2D& canvas) {
        for (int i = 0; i < 100000; ++i) {
            canvas.save();
            canvas.restore();
        }
    });
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_SaveRestore100000Frame)->Unit(benchmark::kMillisecond);

void BM_SaveTranslateRestore100000Frame(benchmark::State& state) {
    runCanvasFrames(state, [](CanvasRenderingContext2D& canvas) {
        for (int i = 0; i < 100000; ++i) {
            canvas.save();
            canvas.translate(1, 1);
            canvas.restore();
        }
    });
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_SaveTranslateRestore100000Frame)->Unit(benchmark::kMillisecond);

// A frame of saves nested `depth` deep, each with a clip to a rectangle of its own, a
// translate, a global alpha and a gradient of three stops, then as many restores; with a
// small fill at each depth too (Filled). The `save` counter is the time per save (its
// restore and what was set under it included, in wall-clock time, as the software GL draws
// on threads of its own): it must not grow with the depth.
void deepSavesUnderClips(benchmark::State& state, bool filled) {
    const int depth = static_cast<int>(state.range(0));
    auto word = [](float f) {
        std::uint32_t w;
        std::memcpy(&w, &f, sizeof w);
        return w;
    };
    const std::uint32_t gradient[10] = {word(0),    word(0),     word(512),  word(0),    word(0),
                                        0xff0000ff, word(0.5f), 0x00ff00ff, word(1.0f), 0x0000ffff};
    runCanvasFrames(state, [&](CanvasRenderingContext2D& canvas) {
        for (int i = 0; i < depth; ++i) {
            canvas.save();
            canvas.beginPath();
            canvas.rect(static_cast<float>(i % 7), static_cast<float>(i % 5), static_cast<float>(512 - i % 11),
                        static_cast<float>(512 - i % 13));
            canvas.clip();
            canvas.translate(0.01f, 0.01f);
            canvas.nativeSetGlobalAlpha(0.5f + static_cast<float>(i % 10) / 20);
            canvas.nativeSetFillStyle(0, gradient, sizeof gradient);
            if (filled) canvas.fillRect(0, 0, 10, 10);
        }
        for (int i = 0; i < depth; ++i) canvas.restore();
    });
    state.counters["save"] = benchmark::Counter(static_cast<double>(state.iterations()) * depth,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_DeepSavesUnderClipsFrame(benchmark::State& state) { deepSavesUnderClips(state, false); }
void BM_DeepSavesUnderClipsFilledFrame(benchmark::State& state) { deepSavesUnderClips(state, true); }
BENCHMARK(BM_DeepSavesUnderClipsFrame)->Arg(1000)->Arg(4097)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeepSavesUnderClipsFilledFrame)->Arg(1000)->Arg(4097)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Rasterise100Strings(benchmark::State& state) {
    useFixedFonts();
    CanvasFonts& fonts = CanvasFonts::shared();
    FontKey key;
    key.size = 16;
    key.strokeWidth = 1;
    auto font = fonts.font(key);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(fonts.rasterize(*font, label(i), 0xffffff, false).width);
    }
    fonts.releaseAll();
}
BENCHMARK(BM_Rasterise100Strings)->Unit(benchmark::kMillisecond);

}  // namespace
