#pragma once
// RenderCommandBuffer: the render commands of one frame, recorded by the render walk and
// executed with GL when the frame ends (OpenGLRenderer::execute). Each command is an id
// word followed by its argument words (int32, or IEEE floats for coordinates and sizes);
// word 0 is reserved for the number of words in use.
//
// Consecutive textured draws of one bitmap data merge into one command, and the buffer
// grows by half its size when fewer than ten words are left, so every command fits.
// Main thread only.
#include <cstdint>
#include <cstring>
#include <vector>

namespace nimbo {

class RenderCommandBuffer {
public:
    // Command ids.
    enum : std::int32_t {
        kClearScreen = 0,
        kTexturedTriangles = 1,
        kBlendMode = 2,
        kBindTarget = 4,
        kResizeTarget = 5,
        kScissorOn = 6,
        kScissorOff = 7,
        kStencilOn = 8,
        kStencilOff = 9,
        kPushMask = 10,
        kPopMask = 11,
        kClear = 12,
        kUploadVertices = 14,
        kDrawRenderBuffer = 15,
        kFilteredTriangles = 19,
        kFilteredRenderBuffer = 20,
        kTextNode = 21,
        kGraphicsNode = 22,
        kFilteredTextNode = 23,
        kFilteredGraphicsNode = 24,
        kIndexMode = 25,
        kUploadIndices = 26,
    };
    static constexpr std::int32_t kInitialCapacity = 2000;
    static constexpr std::int32_t kMaxGrowth = 800000;

    RenderCommandBuffer();

    // Empties the buffer for a new frame (word 0 stays reserved).
    void reset();

    void writeClearScreen();
    // Adds to the last command when it is a textured draw of the same bitmap data.
    void writeTexturedTriangles(std::int32_t bitmapDataId, std::int32_t extra, std::int32_t triangles);
    void writeBlendMode(std::int32_t mode);
    void writeBindTarget(std::int32_t renderBufferId, float width, float height);
    void writeResizeTarget(std::int32_t renderBufferId, float width, float height);
    // y is the negated bottom edge of the rectangle (the executor flips it).
    void writeScissorOn(float x, float y, float width, float height);
    void writeScissorOff();
    void writeStencilOn();
    void writeStencilOff();
    void writePushMask(std::int32_t level);
    void writePopMask(std::int32_t level);
    void writeClear(bool colour, bool depth, bool stencil);
    // Closes the open upload segment at (vertexCount, indexCount) and opens a new one
    // starting there.
    void writeUploadSegment(std::int32_t vertexCount, std::int32_t indexCount);
    // Only closes the open segment.
    void closeSegment(std::int32_t vertexCount, std::int32_t indexCount);
    void writeDrawRenderBuffer(std::int32_t renderBufferId);
    void writeFilteredTriangles(std::int32_t bitmapDataId, std::int32_t filterId, std::int32_t extra,
                                std::int32_t triangles);
    void writeFilteredRenderBuffer(std::int32_t renderBufferId, std::int32_t filterId);
    void writeTextNode(std::int32_t nodeId);
    void writeGraphicsNode(std::int32_t nodeId);
    void writeFilteredTextNode(std::int32_t nodeId, std::int32_t filterId);
    void writeFilteredGraphicsNode(std::int32_t nodeId, std::int32_t filterId);
    void writeIndexMode();
    // The frame supplies its own indices (a node with its own index list).
    void setIndexMode(bool own) {
        if (indexModeWord > 0) words_[indexModeWord] = own ? 1 : 0;
    }

    std::int32_t* words() { return words_.data(); }
    const std::int32_t* words() const { return words_.data(); }
    std::int32_t count() const { return count_; }
    std::int32_t capacity() const { return capacity_; }
    std::int32_t threshold() const { return threshold_; }
    float floatAt(std::int32_t index) const {
        float f;
        std::memcpy(&f, &words_[index], 4);
        return f;
    }

    std::int32_t lastTexturedCommand = 0;
    std::int32_t openSegment = 0;
    std::int32_t indexModeWord = 0;

private:
    void put(std::int32_t word) { words_[count_++] = word; }
    void putFloat(float value) {
        std::int32_t word;
        std::memcpy(&word, &value, 4);
        put(word);
    }
    // Grows the buffer when the spare words are used up.
    void grow();

    std::vector<std::int32_t> words_;
    std::int32_t count_ = 1;
    std::int32_t capacity_ = kInitialCapacity;
    std::int32_t threshold_ = kInitialCapacity - 10;
};

}  // namespace nimbo
