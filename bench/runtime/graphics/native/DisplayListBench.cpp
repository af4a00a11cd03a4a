// The display-list command buffer: one frame's buffer that moves, turns, scales and fades
// 5,000 nodes spread over 50 containers (a busy scene), parsed and applied.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/graphics/native/DisplayList.h"
#include "runtime/graphics/native/DisplayListCommands.h"
#include "runtime/graphics/native/DisplayNode.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/services/files/HandleTable.h"

using namespace nimbo;

namespace {

// A NodeOwner whose nodeDestroyed does nothing; every createNode call in this bench is given it.
class Owner : public NodeOwner {
public:
    void nodeDestroyed(DisplayNode*) override {}
};

// Copies a float's four bytes into an int32 so float arguments can sit among the int32 words of
// the command buffer; 1.0f becomes 0x3f800000.
std::int32_t bits(float v) {
    std::int32_t w;
    std::memcpy(&w, &v, 4);
    return w;
}

void BM_UpdateFiveThousandNodes(benchmark::State& state) {
    // Static, so the owner handed to each node still exists when the nodes are released at the
    // end.
    static Owner owner;
    NativeRenderer::init();
    DisplayNode* root = NativeRenderer::createNode(13, &owner);
    std::vector<std::int32_t> ids;
    std::vector<DisplayNode*> containers;
    for (int c = 0; c < 50; ++c) {
        DisplayNode* container = NativeRenderer::createNode(0, &owner);
        root->asContainer()->addChildAt(container, c);
        containers.push_back(container);
        for (int k = 0; k < 100; ++k) {
            DisplayNode* node = NativeRenderer::createNode(1, &owner);
            container->asContainer()->addChildAt(node, k);
            ids.push_back(node->id);
        }
    }

    // Per node: x, y, rotation, scale x and y, alpha (6 commands, 18 words).
    std::vector<std::int32_t> buffer{0, 0};
    // Two header words plus 18 per node: 5,000 nodes give 90,002 words, reserved so the inserts
    // never reallocate.
    buffer.reserve(2 + ids.size() * 18);
    float t = 0;
    for (std::int32_t id : ids) {
        // t grows by 0.25 per node, so every node gets its own values; the last one gets t = 1250,
        // scales 1.125 and 0.875.
        t += 0.25f;
        const std::int32_t words[] = {101, id, bits(t),        102, id, bits(t * 2),     103, id, bits(t * 3),
                                      104, id, bits(1 + t / 1e4f), 105, id, bits(1 - t / 1e4f), 108, id, bits(0.5f)};
        buffer.insert(buffer.end(), std::begin(words), std::end(words));
    }
    // Word 0 holds the command count (5,000 × 6 = 30,000), word 1 the buffer's length in words
    // (90,002).
    buffer[0] = static_cast<std::int32_t>(ids.size() * 6);
    buffer[1] = static_cast<std::int32_t>(buffer.size());

    for (auto _ : state) {
        // Clear the dirty marks so every frame walks the parents again.
        for (DisplayNode* container : containers) container->dirty = false;
        root->dirty = false;
        // The length is passed in bytes, hence four per word.
        size_t ran = runCommands(*NativeRenderer::displayList(), buffer.data(), buffer.size() * 4);
        benchmark::DoNotOptimize(ran);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ids.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size() * 4));

    // Nodes are gathered first, so releaseNode never alters the table while forEach walks it.
    std::vector<DisplayNode*> nodes;
    NativeRenderer::nodeTable().forEach(
        [&](std::uint32_t, void* object) { nodes.push_back(static_cast<DisplayNode*>(object)); });
    for (DisplayNode* node : nodes) NativeRenderer::releaseNode(node);
    NativeRenderer::shutdown();
}
BENCHMARK(BM_UpdateFiveThousandNodes)->Unit(benchmark::kMicrosecond);

}  // namespace
