// The render walk over 5,000 sprites sharing one texture, in 50 containers: time per frame
// and the draw commands the frame records (quads of one texture in a row merge into one).
// The walk records into a renderer without GL, so only the walk itself is measured.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/runtime/graphics/native/RecordingRenderer.h"
#include "runtime/graphics/native/BitmapData.h"
#include "runtime/graphics/native/BitmapNode.h"
#include "runtime/graphics/native/DisplayNode.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/graphics/native/RenderCommandBuffer.h"
#include "runtime/graphics/native/Renderer.h"

using namespace nimbo;

namespace {

using nimbobench::RecordingRenderer;

// Draw commands (textured, filtered, render-buffer and node-texture draws) in the frame.
int drawCommands(const RenderCommandBuffer& b) {
    int draws = 0;
    for (std::int32_t p = 1; p < b.count();) {
        std::int32_t id = b.words()[p];
        int n = 1;
        switch (id) {
        case 7: case 8: case 9: n = 1; break;
        case 2: case 10: case 11: case 25: n = 2; break;
        case 0: case 14: case 15: case 21: case 22: case 26: n = 3; break;
        case 1: case 4: case 5: case 12: case 20: case 23: case 24: n = 4; break;
        case 6: case 19: n = 5; break;
        default: break;
        }
        if (id == 1 || id == 15 || id == 19 || id == 20 || (id >= 21 && id <= 24)) ++draws;
        p += n;
    }
    return draws;
}

void BM_WalkFiveThousandSprites(benchmark::State& state) {
    NativeRenderer::shutdown();
    NativeRenderer::setRendererFactory([] { return std::make_unique<RecordingRenderer>(); });
    NativeRenderer::init();
    auto* r = static_cast<RecordingRenderer*>(NativeRenderer::renderer());
    r->initGL();
    r->resize(1334, 750);
    BitmapDataRef* ref = NativeRenderer::createBitmapData(nullptr);
    ref->get()->sourceKind = BitmapData::kImage;
    ref->get()->sourceId = 1;
    ContainerNode* root = NativeRenderer::createNode(0, nullptr)->asContainer();
    for (int c = 0; c < 50; ++c) {
        DisplayNode* container = NativeRenderer::createNode(0, nullptr);
        container->setX(static_cast<float>(c * 20));
        root->addChildAt(container, c);
        for (int k = 0; k < 100; ++k) {
            auto* sprite = static_cast<BitmapNode*>(NativeRenderer::createNode(1, nullptr));
            sprite->values.bitmapX = static_cast<float>((k % 8) * 32);
            sprite->values.bitmapWidth = sprite->values.textureWidth = 32;
            sprite->values.bitmapHeight = sprite->values.textureHeight = 32;
            sprite->values.sourceWidth = sprite->values.sourceHeight = 256;
            sprite->bitmapData.reset(ref->get());
            sprite->setX(static_cast<float>(k * 7));
            sprite->setY(static_cast<float>(k * 5));
            // Every tenth sprite turns, so part of the walk goes through the matrix.
            if (k % 10 == 0) sprite->setRotation(static_cast<float>(k));
            sprite->setAlpha(k % 3 == 0 ? 0.5f : 1.0f);
            container->asContainer()->addChildAt(sprite, k);
        }
    }
    int draws = 0;
    for (auto _ : state) {
        r->begin();
        r->render(root, Matrix2D{});
        r->end();
        draws = drawCommands(r->commands);
        benchmark::DoNotOptimize(r->vertexCount);
    }
    state.counters["draw_commands"] = draws;
    state.counters["quads"] = static_cast<double>((r->vertexCount - 1) / 20);
    NativeRenderer::shutdown();
    NativeRenderer::setRendererFactory(nullptr);
}
BENCHMARK(BM_WalkFiveThousandSprites)->Unit(benchmark::kMicrosecond);

}  // namespace
