// Fuzzes the display-list command buffer and the drawing of what it builds. Every input runs
// against a fresh display list with a few nodes of every type, filters and bitmap data (ids
// 1 up); the tree is measured, mapped and rendered with the GL renderer on Mesa, and
// everything is destroyed again afterwards, so inputs do not depend on each other. Fonts
// come from the fixed mapping only, so that text never reaches fontconfig.
//
// An input whose first byte is even gets a header whose end index covers the whole input;
// an odd one is taken as the whole buffer, header included.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "NrFuzzScreen.h"
#include "runtime/graphics/native/BitmapData.h"
#include "runtime/graphics/native/DisplayList.h"
#include "runtime/graphics/native/DisplayListCommands.h"
#include "runtime/graphics/native/DisplayNode.h"
#include "runtime/graphics/native/FilterData.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/services/files/HandleTable.h"

using namespace nimbo;

namespace {

using nrfuzz::Owner;
using nrfuzz::Screen;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Screen* screen = new Screen();
    (void)screen;
    static Owner owner;

    NativeRenderer::init();
    NativeRenderer::resize(64, 64);
    for (std::int32_t type : {13, 0, 1, 7, 8, 9, 10, 11, 12, 14, 0, 1})
        NativeRenderer::createNode(type, &owner);
    std::vector<FilterData*> filters;
    std::vector<BitmapDataRef*> bitmaps;
    for (int k = 0; k < 3; ++k) {
        filters.push_back(NativeRenderer::createFilter(nullptr));
        bitmaps.push_back(NativeRenderer::createBitmapData(nullptr));
    }

    if (size > 0 && (data[0] & 1)) {
        runCommands(*NativeRenderer::displayList(), data + 1, size - 1);
    } else if (size > 0) {
        size_t words = (size - 1) / 4;
        std::vector<std::int32_t> buffer(2 + words);
        buffer[1] = static_cast<std::int32_t>(buffer.size());
        std::memcpy(buffer.data() + 2, data + 1, words * 4);
        runCommands(*NativeRenderer::displayList(), buffer.data(), buffer.size() * 4);
    }

    // Measuring and mapping walk whatever tree the buffer built.
    NativeRenderer::nodeTable().forEach([](std::uint32_t id, void* object) {
        auto* node = static_cast<DisplayNode*>(object);
        node->measure(true);
        NativeRenderer::globalToLocal(static_cast<std::int32_t>(id), 1, 1);
    });
    // And the frame draws it, with a node drawn on its own as a snapshot would.
    NativeRenderer::render();
    NativeRenderer::renderDisplayObject(2, 1, true, 0, 0);

    for (FilterData* f : filters) {
        NativeRenderer::releaseFilter(f);
        f->release();
    }
    for (BitmapDataRef* b : bitmaps) NativeRenderer::releaseBitmapData(b);
    std::vector<DisplayNode*> nodes;
    NativeRenderer::nodeTable().forEach(
        [&](std::uint32_t, void* object) { nodes.push_back(static_cast<DisplayNode*>(object)); });
    for (DisplayNode* node : nodes) NativeRenderer::releaseNode(node);
    NativeRenderer::shutdown();
    NativeRenderer::nodeTable().reset();
    NativeRenderer::filterTable().reset();
    NativeRenderer::bitmapDataTable().reset();
    return 0;
}
