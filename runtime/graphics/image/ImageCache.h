#pragma once
// ImageCache: the runtime's cache of decoded images and their textures. This is the
// runtime's slot for it: told every frame whether memory is low.
namespace nimbo {

class ImageCache {
public:
    void setLowMemory(bool low) { lowMemory_ = low; }
    bool lowMemory() const { return lowMemory_; }

private:
    bool lowMemory_ = false;
};

}  // namespace nimbo
