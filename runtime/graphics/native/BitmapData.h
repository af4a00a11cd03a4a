#pragma once
// BitmapData: where a picture of the display list comes from (an image of the runtime's
// image system, a render buffer or a custom image) and the texture the renderer made for
// it. BitmapDataRef is the small shared handle that the script object, the nodes that draw
// the picture and a queued release each hold once; destroying the record empties the
// handle, so holders simply draw nothing.
#include <cstdint>
#include <memory>

namespace nimbo {

class ScriptObject;
class BitmapDataRef;

// The renderer's texture of a bitmap data. The back end derives its GL texture holder from
// it; dropping the record's pointer drops the back end's texture reference.
class BitmapTexture {
public:
    virtual ~BitmapTexture() = default;
};

class BitmapData {
public:
    enum SourceKind : std::int32_t { kImage = 0, kRenderBuffer = 1, kCustomImage = 2, kNone = 3 };

    BitmapDataRef* ref = nullptr;
    std::int32_t sourceKind = kNone;
    std::int32_t sourceId = -1;
    std::unique_ptr<BitmapTexture> texture;
    ScriptObject* owner = nullptr;
    std::int32_t id = -1;
};

class BitmapDataRef {
public:
    explicit BitmapDataRef(BitmapData* data) : data_(data) {}
    BitmapDataRef(const BitmapDataRef&) = delete;
    BitmapDataRef& operator=(const BitmapDataRef&) = delete;

    void addRef() { ++refCount_; }
    void release() {
        if (--refCount_ == 0) delete this;
    }
    // The record, or none once it was destroyed.
    BitmapData* get() const { return data_; }
    int refCount() const { return refCount_; }

private:
    friend class NativeRenderer;
    ~BitmapDataRef() = default;
    BitmapData* data_;
    int refCount_ = 1;
};

}  // namespace nimbo
