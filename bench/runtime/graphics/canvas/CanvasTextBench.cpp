// Canvas text is rasterised every frame: a frame of 100 short fillText strings on an
// off-screen canvas read into a texture on Mesa, and the rasterising alone (shaping, glyph
// compositing, colour) without GL; and frames of many save and restore pairs.
#include <benchmark/benchmark.h>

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
