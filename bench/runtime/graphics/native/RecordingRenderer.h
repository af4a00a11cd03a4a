#pragma once
// A renderer without GL for the display-list benches: the walk records its commands into it
// and nothing is drawn.
#include <cstddef>
#include <cstdint>

#include "runtime/graphics/native/RenderCommandBuffer.h"
#include "runtime/graphics/native/Renderer.h"

namespace nimbobench {

class RecordingRenderer : public nimbo::Renderer {
public:
    bool hasGL() const override { return true; }
    void setPendingSize(float, float) override {}
    void getPixels(std::int32_t, std::int32_t, std::int32_t, std::int32_t, void*, std::size_t) override {}
    void setActiveBuffer(std::int32_t, std::int32_t, std::int32_t) override {}
    std::int32_t addCustomImage(const void*, std::size_t, std::int32_t, std::int32_t, std::int32_t,
                                std::int32_t) override {
        return 0;
    }
    nimbo::RenderBufferBase* createRenderBuffer() override { return new nimbo::RenderBufferBase(); }
};

}  // namespace nimbobench
