// A display-list text field laid out through the renderer's canvas, as a frame lays it out:
// texts of 10,000 and 100,000 characters of words in a field 300 wide, wrapped at word
// breaks and cut by characters (no word wrap).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/runtime/graphics/native/RecordingRenderer.h"
#include "platform/text/FontRegistry.h"
#include "runtime/graphics/canvas/CanvasFonts.h"
#include "runtime/graphics/canvas/CanvasRenderingContext2D.h"
#include "runtime/graphics/gl/GLContext.h"
#include "runtime/graphics/gl/SharedGLContext.h"
#include "runtime/graphics/native/Renderer.h"
#include "runtime/graphics/native/TextNode.h"
#include "runtime/graphics/webgl/WebGLHost.h"

namespace {

using namespace nimbo;

// Measures with an off-screen canvas, as the renderer's text context does.
class CanvasTextRenderer : public nimbobench::RecordingRenderer {
public:
    explicit CanvasTextRenderer(CanvasRenderingContext2D* canvas) : canvas_(canvas) {}
    CanvasRenderingContext2D* getTextContext() override { return canvas_; }

private:
    CanvasRenderingContext2D* canvas_;
};

// Words of 1 to 9 letters and spaces, `length` bytes.
std::string words(std::size_t length) {
    std::string text;
    text.reserve(length);
    for (unsigned word = 0; text.size() < length; ++word) {
        text.append(1 + word * 7 % 9, static_cast<char>('a' + word % 26));
        text += ' ';
    }
    text.resize(length);
    return text;
}

void layOut(benchmark::State& state, int wordWrap) {
    text::FontSetup setup;
    text::FontSetup::loadFile(NIMBO_SOURCE_DIR "/resources/fonts/FontMapping.json", setup);
    setup.useFontconfig = false;
    text::FontRegistry::configureShared(setup);
    auto main = std::make_unique<GLContext>(nullptr);
    WebGLHost::setMainContext(main.get());
    CanvasRenderingContext2D* canvas = CanvasRenderingContext2D::create(false);
    CanvasTextRenderer renderer(canvas);
    Renderer::current = &renderer;

    const std::string text = words(static_cast<std::size_t>(state.range(0)));
    TextNode node;
    node.setPropertyFloat(TextNode::kWidth, 300);
    node.setPropertyFloat(TextNode::kFontSize, 20);
    node.setPropertyInt(TextNode::kWordWrap, wordWrap);
    for (auto _ : state) {
        node.text = text;
        node.flow.clear();
        node.flow.push_back(TextNode::Element{text, nullptr});
        node.needsLayout = 1;
        node.layoutText();
        benchmark::DoNotOptimize(node.lines.size());
    }
    state.counters["lines"] = static_cast<double>(node.lines.size());

    Renderer::current = nullptr;
    canvas->releaseRef();
    CanvasFonts::shared().releaseAll();
    SharedGLContext::resetForTesting();
    WebGLHost::setMainContext(nullptr);
    main.reset();
}

void BM_TextNodeLayoutWrapped(benchmark::State& state) { layOut(state, 1); }
BENCHMARK(BM_TextNodeLayoutWrapped)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TextNodeLayoutCut(benchmark::State& state) { layOut(state, 0); }
BENCHMARK(BM_TextNodeLayoutCut)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
