#pragma once
// DisplayList: the stage of the native display list (its root node) and the release lists
// that keep objects the script dropped alive until the frame that may still draw them has
// been executed.
#include <cstdint>
#include <vector>

namespace nimbo {

class BitmapDataRef;
class DisplayNode;

class DisplayList {
public:
    DisplayList() = default;
    DisplayList(const DisplayList&) = delete;
    DisplayList& operator=(const DisplayList&) = delete;
    // Drops queued handle references; nodes, filters and render buffers still queued are
    // left to flushReleases, which shutdown runs first.
    ~DisplayList();

    // Destroys what the lists name, in the order bitmap data, nodes, filters, render
    // buffers, and empties them. Ids that name nothing any more, or an object the script
    // still owns (a reused id), are passed over.
    void flushReleases();

    DisplayNode* root = nullptr;
    std::vector<BitmapDataRef*> releasedBitmapData;
    std::vector<std::int32_t> releasedNodes;
    std::vector<std::int32_t> releasedFilters;
    std::vector<std::int32_t> releasedRenderBuffers;
};

}  // namespace nimbo
