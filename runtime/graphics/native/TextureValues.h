#pragma once
// TextureValues: where a node's picture lies in its texture (command 167), and
// BitmapDataHandle, a node's counted hold on the bitmap data it draws.
#include <cstdint>

#include "runtime/graphics/native/BitmapData.h"
#include "runtime/graphics/native/CommandArgs.h"

namespace nimbo {

struct TextureValues {
    // The region in the texture.
    float bitmapX = 0, bitmapY = 0, bitmapWidth = 0, bitmapHeight = 0;
    // Where the region sits inside the untrimmed picture, and that picture's size.
    float offsetX = 0, offsetY = 0, textureWidth = 0, textureHeight = 0;
    // The whole texture's size.
    float sourceWidth = 0, sourceHeight = 0;
    // Above 0: the region is stored turned by a quarter.
    std::int32_t rotated = 0;

    void read(const CommandArgs& a) {
        bitmapX = a.f(0), bitmapY = a.f(1), bitmapWidth = a.f(2), bitmapHeight = a.f(3);
        offsetX = a.f(4), offsetY = a.f(5), textureWidth = a.f(6), textureHeight = a.f(7);
        sourceWidth = a.f(8), sourceHeight = a.f(9);
        rotated = a.i(10);
    }
};

class BitmapDataHandle {
public:
    BitmapDataHandle() = default;
    BitmapDataHandle(const BitmapDataHandle&) = delete;
    BitmapDataHandle& operator=(const BitmapDataHandle&) = delete;
    ~BitmapDataHandle() { reset(nullptr); }

    // Holds the record's handle (none for none).
    void reset(BitmapData* data) {
        BitmapDataRef* next = data ? data->ref : nullptr;
        if (next) next->addRef();
        if (ref_) ref_->release();
        ref_ = next;
    }
    // The record, or none when there is none or it was destroyed.
    BitmapData* get() const { return ref_ ? ref_->get() : nullptr; }

private:
    BitmapDataRef* ref_ = nullptr;
};

}  // namespace nimbo
