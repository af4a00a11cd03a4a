/*
 * Writes the frame's command stream. Each writer appends an id word and its arguments through put
 * or putFloat, then calls grow so that spare words remain for the next command. Three remembered
 * positions allow later patching: lastTexturedCommand lets a textured draw of the same bitmap data
 * add to the previous command, openSegment holds the upload segment's placeholder words until
 * closeSegment fills them, and indexModeWord is filled by setIndexMode. reset runs between frames;
 * it rewinds the count and forgets those positions but keeps the grown storage.
 */
#include "runtime/graphics/native/RenderCommandBuffer.h"

#include <algorithm>

#include "runtime/core/foundation/Log.h"

namespace nimbo {

RenderCommandBuffer::RenderCommandBuffer() : words_(kInitialCapacity, 0) {}

void RenderCommandBuffer::reset() {
    lastTexturedCommand = 0;
    openSegment = 0;
    indexModeWord = 0;
    // Counting restarts at 1 because word 0 is reserved; the capacity and threshold are kept, so
    // growth from a large frame persists.
    count_ = 1;
}

void RenderCommandBuffer::grow() {
    // The threshold is ten words below capacity, and the longest command here (the upload segment)
    // writes seven words, so checking after each command is enough.
    if (count_ <= threshold_) return;
    // Growth is by half, capped at kMaxGrowth but never below count_ + 10. For example, capacity
    // 2000 with count 1991 gives 3000. Capacity 800000 with count 799991 gives max(800000, 800001)
    // = 800001. The 64-bit product avoids overflow.
    std::int32_t grown = std::max(std::min(static_cast<std::int32_t>(static_cast<std::int64_t>(capacity_) * 3 / 2),
                                           kMaxGrowth),
                                  count_ + 10);
    Log::print(Log::Debug, "resize cmd buffer: %d -> %d", capacity_, grown);
    words_.resize(static_cast<size_t>(grown));
    capacity_ = grown;
    threshold_ = grown - 10;
}

void RenderCommandBuffer::writeClearScreen() {
    put(kClearScreen);
    put(1);
    put(1);
    grow();
}

void RenderCommandBuffer::writeTexturedTriangles(std::int32_t bitmapDataId, std::int32_t extra,
                                                 std::int32_t triangles) {
    // Word 0 is reserved, so 0 never marks a command. A distance of exactly four words means
    // nothing has been written since that draw. The extra word is not compared, so the merged
    // command keeps the first one.
    if (lastTexturedCommand != 0 && lastTexturedCommand == count_ - 4 &&
        words_[lastTexturedCommand + 1] == bitmapDataId) {
        // For example, two quads of bitmap 7 in a row first write [1, 7, 2, extra]; the second
        // quad turns the 2 into 4.
        words_[lastTexturedCommand + 2] += triangles;
        return;
    }
    // The start is recorded before the words are written, so that a following call can find them.
    lastTexturedCommand = count_;
    put(kTexturedTriangles);
    put(bitmapDataId);
    put(triangles);
    put(extra);
    grow();
}

void RenderCommandBuffer::writeBlendMode(std::int32_t mode) {
    put(kBlendMode);
    put(mode);
    grow();
}

void RenderCommandBuffer::writeBindTarget(std::int32_t renderBufferId, float width, float height) {
    put(kBindTarget);
    put(renderBufferId);
    putFloat(width);
    putFloat(height);
    grow();
}

void RenderCommandBuffer::writeResizeTarget(std::int32_t renderBufferId, float width, float height) {
    put(kResizeTarget);
    put(renderBufferId);
    putFloat(width);
    putFloat(height);
    grow();
}

void RenderCommandBuffer::writeScissorOn(float x, float y, float width, float height) {
    put(kScissorOn);
    putFloat(x);
    putFloat(y);
    putFloat(width);
    putFloat(height);
    grow();
}

void RenderCommandBuffer::writeScissorOff() {
    put(kScissorOff);
    grow();
}

void RenderCommandBuffer::writeStencilOn() {
    put(kStencilOn);
    grow();
}

void RenderCommandBuffer::writeStencilOff() {
    put(kStencilOff);
    grow();
}

void RenderCommandBuffer::writePushMask(std::int32_t level) {
    put(kPushMask);
    put(level);
    grow();
}

void RenderCommandBuffer::writePopMask(std::int32_t level) {
    put(kPopMask);
    put(level);
    grow();
}

void RenderCommandBuffer::writeClear(bool colour, bool depth, bool stencil) {
    put(kClear);
    put(colour ? 1 : 0);
    put(depth ? 1 : 0);
    put(stencil ? 1 : 0);
    grow();
}

void RenderCommandBuffer::closeSegment(std::int32_t vertexCount, std::int32_t indexCount) {
    // With no open segment (0 after reset) nothing is patched. openSegment is not cleared here, so
    // calling twice overwrites the same words.
    if (openSegment == 0) return;
    // A segment is laid out as [14, vertex start, vertex end, 26, index start, index end];
    // openSegment points at the vertex end, and the index end is three words later.
    words_[openSegment] = vertexCount;
    words_[openSegment + 3] = indexCount;
}

void RenderCommandBuffer::writeUploadSegment(std::int32_t vertexCount, std::int32_t indexCount) {
    closeSegment(vertexCount, indexCount);
    put(kUploadVertices);
    put(vertexCount);
    // The position of the vertex-end placeholder, which the next closeSegment or
    // writeUploadSegment fills.
    openSegment = count_;
    put(0);
    put(kUploadIndices);
    put(indexCount);
    put(0);
    grow();
}

void RenderCommandBuffer::writeDrawRenderBuffer(std::int32_t renderBufferId) {
    put(kDrawRenderBuffer);
    put(renderBufferId);
    put(2);
    grow();
}

void RenderCommandBuffer::writeFilteredTriangles(std::int32_t bitmapDataId, std::int32_t filterId,
                                                 std::int32_t extra, std::int32_t triangles) {
    put(kFilteredTriangles);
    put(bitmapDataId);
    put(triangles);
    put(filterId);
    put(extra);
    grow();
}

void RenderCommandBuffer::writeFilteredRenderBuffer(std::int32_t renderBufferId, std::int32_t filterId) {
    put(kFilteredRenderBuffer);
    put(renderBufferId);
    put(2);
    put(filterId);
    grow();
}

void RenderCommandBuffer::writeTextNode(std::int32_t nodeId) {
    put(kTextNode);
    put(nodeId);
    put(2);
    grow();
}

void RenderCommandBuffer::writeGraphicsNode(std::int32_t nodeId) {
    put(kGraphicsNode);
    put(nodeId);
    put(2);
    grow();
}

void RenderCommandBuffer::writeFilteredTextNode(std::int32_t nodeId, std::int32_t filterId) {
    put(kFilteredTextNode);
    put(nodeId);
    put(2);
    put(filterId);
    grow();
}

void RenderCommandBuffer::writeFilteredGraphicsNode(std::int32_t nodeId, std::int32_t filterId) {
    put(kFilteredGraphicsNode);
    put(nodeId);
    put(2);
    put(filterId);
    grow();
}

void RenderCommandBuffer::writeIndexMode() {
    put(kIndexMode);
    // This is the position of the following word, which stays 0 until setIndexMode overwrites it.
    indexModeWord = count_;
    put(0);
    grow();
}

}  // namespace nimbo
