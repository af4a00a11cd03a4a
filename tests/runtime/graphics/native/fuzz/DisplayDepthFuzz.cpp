// Fuzzes the shape of display lists rather than their commands: chains thousands of nodes
// long (past the depth limit), subtrees joined under each other, masks that chain trees,
// cached subtrees of any size, and stage sizes that are not numbers, then measures, maps and
// draws them on Mesa. A walk that recurses without bound, or a size that overflows on its
// way to the GL, shows up under the sanitizers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "NrFuzzScreen.h"
#include "runtime/graphics/native/DisplayNode.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/services/files/HandleTable.h"
#include "support/FuzzInput.h"

using namespace nimbo;
using testsupport::FuzzInput;

namespace {

// A float that is often a plain size and now and then anything (NaN, infinity, 1e30).
float size(FuzzInput& in) {
    switch (in.byte() % 4) {
        case 0: return in.number();
        case 1: return static_cast<float>(in.range(0, 5000));
        default: return static_cast<float>(in.range(0, 64));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size_) {
    static nrfuzz::Screen* screen = new nrfuzz::Screen();
    (void)screen;
    static nrfuzz::Owner owner;
    NativeRenderer::init();
    FuzzInput in(data, size_);
    NativeRenderer::resize(size(in), size(in));
    // The stage (type 13) is the root that a frame draws.
    std::vector<DisplayNode*> nodes{NativeRenderer::createNode(13, &owner)};
    auto pick = [&]() { return nodes[in.word() % nodes.size()]; };
    for (int steps = 0; steps < 24 && !in.done(); ++steps) {
        switch (in.byte() % 6) {
            case 0: {
                // A chain below a node: containers, with a bitmap at its end now and then.
                DisplayNode* top = pick();
                const int length = std::clamp(in.range(1, 1200), 1, 1200);  // range() may give a raw value
                for (int k = 0; k < length; ++k) {
                    DisplayNode* next = NativeRenderer::createNode(in.flag() && k + 1 == length ? 1 : 0, &owner);
                    nodes.push_back(next);
                    if (ContainerNode* c = top->asContainer()) c->addChildAt(next, 0);
                    top = next;
                }
                break;
            }
            case 1:
                if (ContainerNode* c = pick()->asContainer()) c->addChildAt(pick(), in.range(0, 4));
                break;
            case 2: pick()->setMask(pick()); break;
            case 3: pick()->setCacheAsBitmap(in.flag()); break;
            case 4: {
                DisplayNode* n = pick();
                n->setWidth(size(in));
                n->setHeight(size(in));
                n->setScaleX(size(in));
                n->setX(size(in));
                break;
            }
            default: NativeRenderer::resize(size(in), size(in)); break;
        }
    }
    for (DisplayNode* n : nodes) {
        n->measure(true);
        n->worldMatrix();
    }
    NativeRenderer::render();
    for (DisplayNode* n : nodes) NativeRenderer::releaseNode(n);
    NativeRenderer::shutdown();
    NativeRenderer::nodeTable().reset();
    return 0;
}
