/*
 * Carries out the deferred destruction queued on the display list. Released bitmap-data references
 * are dropped after their data is destroyed. Queued node, filter and render-buffer ids are looked
 * up again at flush time and destroyed only if the script does not own them.
 */
#include "runtime/graphics/native/DisplayList.h"

#include "runtime/graphics/native/BitmapData.h"
#include "runtime/graphics/native/DisplayNode.h"
#include "runtime/graphics/native/FilterData.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/graphics/native/RendererBackend.h"

namespace nimbo {

DisplayList::~DisplayList() {
    // Only the references are released here; the bitmap data they hold is not destroyed.
    for (BitmapDataRef* ref : releasedBitmapData) ref->release();
}

void DisplayList::flushReleases() {
    // Each list is swapped out first: destroying an object may queue more (a node's cache
    // target), which then waits for the next flush.
    std::vector<BitmapDataRef*> refs;
    refs.swap(releasedBitmapData);
    for (BitmapDataRef* ref : refs) {
        // A reference whose data is already gone gives none here; the reference itself is released
        // either way.
        if (BitmapData* data = ref->get()) NativeRenderer::destroyBitmapData(data);
        ref->release();
    }

    std::vector<std::int32_t> ids;
    ids.swap(releasedNodes);
    // Ids rather than pointers are queued, so an object destroyed in the meantime is simply not
    // found.
    for (std::int32_t id : ids) {
        DisplayNode* node = NativeRenderer::node(id);
        if (node && !node->owner) NativeRenderer::destroyNode(node);
    }

    // Cleared before the swap so the member gets back an empty vector that keeps the capacity.
    ids.clear();
    ids.swap(releasedFilters);
    for (std::int32_t id : ids) {
        FilterData* filter = NativeRenderer::filter(id);
        if (filter && !filter->owner) NativeRenderer::destroyFilter(filter);
    }

    ids.clear();
    ids.swap(releasedRenderBuffers);
    for (std::int32_t id : ids) {
        RenderBufferBase* buffer = NativeRenderer::renderBuffer(id);
        // Render buffers are deleted directly rather than through a NativeRenderer call.
        if (buffer && !buffer->owner) delete buffer;
    }
}

}  // namespace nimbo
