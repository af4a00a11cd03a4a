#pragma once
// Shared pieces of the render-walk tests: a renderer without GL that keeps the frame's
// recording for inspection, a fixture that installs it, and helpers that make nodes,
// bitmap data and filters and read the recorded commands back as text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/graphics/native/BitmapData.h"
#include "runtime/graphics/native/DisplayNode.h"
#include "runtime/graphics/native/FilterData.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/graphics/native/RenderTarget.h"
#include "runtime/graphics/native/Renderer.h"
#include "runtime/graphics/native/TextureValues.h"
#include "runtime/services/files/HandleTable.h"

namespace nrrender {

using Texts = std::vector<std::string>;

class WalkRenderer : public nimbo::Renderer {
public:
    bool hasGL() const override { return true; }
    void setPendingSize(float, float) override {}
    void getPixels(std::int32_t, std::int32_t, std::int32_t, std::int32_t, void*, size_t) override {}
    void setActiveBuffer(std::int32_t, std::int32_t, std::int32_t) override {}
    std::int32_t addCustomImage(const void*, size_t, std::int32_t, std::int32_t, std::int32_t,
                                std::int32_t) override {
        return 0;
    }
    nimbo::RenderBufferBase* createRenderBuffer() override {
        ++buffersMade;
        return new nimbo::RenderBufferBase();
    }
    void end() override {
        Renderer::end();
        ++framesEnded;
    }
    int buffersMade = 0;
    int framesEnded = 0;
};

// The words of one recorded command, by id.
inline int commandWords(std::int32_t id) {
    switch (id) {
    case 7: case 8: case 9: return 1;
    case 2: case 10: case 11: case 25: return 2;
    case 0: case 14: case 15: case 21: case 22: case 26: return 3;
    case 1: case 4: case 5: case 12: case 20: case 23: case 24: return 4;
    case 6: case 19: return 5;
    default: return 1;
    }
}

inline std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// The commands after the frame's opening (index mode and upload segment), one text each:
// the id and its words, floats where the command carries coordinates or sizes.
inline Texts commandTexts(const nimbo::Renderer& r, bool withSegments = false) {
    Texts out;
    const nimbo::RenderCommandBuffer& b = r.commands;
    for (std::int32_t p = 1; p < b.count();) {
        std::int32_t id = b.words()[p];
        int n = commandWords(id);
        bool floats = id == 4 || id == 5 || id == 6;
        std::string text = std::to_string(id);
        for (int k = 1; k < n; ++k) {
            bool isFloat = floats && !(k == 1 && id != 6);
            text += " " + (isFloat ? number(b.floatAt(p + k)) : std::to_string(b.words()[p + k]));
        }
        if (withSegments || (id != 14 && id != 25 && id != 26)) out.push_back(text);
        p += n;
    }
    return out;
}

inline std::uint32_t colourBits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

class WalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        nimbo::NativeRenderer::shutdown();
        nimbo::NativeRenderer::setRendererFactory([] { return std::make_unique<WalkRenderer>(); });
        nimbo::NativeRenderer::init();
        r = static_cast<WalkRenderer*>(nimbo::NativeRenderer::renderer());
        r->initGL();
        r->resize(200, 200);
        root = make(0)->asContainer();
    }
    void TearDown() override {
        nimbo::NativeRenderer::shutdown();
        std::vector<nimbo::DisplayNode*> nodes;
        nimbo::NativeRenderer::nodeTable().forEach(
            [&](std::uint32_t, void* n) { nodes.push_back(static_cast<nimbo::DisplayNode*>(n)); });
        for (nimbo::DisplayNode* n : nodes)
            if (nimbo::NativeRenderer::node(n->id) == n) nimbo::NativeRenderer::destroyNode(n);
        nimbo::NativeRenderer::nodeTable().reset();
        nimbo::NativeRenderer::setRendererFactory(nullptr);
    }

    nimbo::DisplayNode* make(std::int32_t type) { return nimbo::NativeRenderer::createNode(type, nullptr); }
    template <class T>
    T* add(nimbo::ContainerNode* parent, std::int32_t type) {
        auto* n = static_cast<T*>(make(type));
        parent->addChildAt(n, 1 << 20);
        return n;
    }
    // An image bitmap data (source kind 0, source id 1).
    nimbo::BitmapData* bitmapData(std::int32_t kind = nimbo::BitmapData::kImage) {
        nimbo::BitmapDataRef* ref = nimbo::NativeRenderer::createBitmapData(nullptr);
        refs_.push_back(ref);
        ref->get()->sourceKind = kind;
        ref->get()->sourceId = 1;
        return ref->get();
    }
    // A region w × h at the texture's origin, untrimmed, in a 256 × 256 texture.
    static nimbo::TextureValues region(float w, float h) {
        nimbo::TextureValues v;
        v.bitmapWidth = v.textureWidth = w;
        v.bitmapHeight = v.textureHeight = h;
        v.sourceWidth = v.sourceHeight = 256;
        return v;
    }
    nimbo::FilterData* filter(std::int32_t type) {
        nimbo::FilterData* f = nimbo::NativeRenderer::createFilter(nullptr);
        f->type = type;
        return f;
    }
    Texts frame() {
        r->begin();
        r->render(root, nimbo::Matrix2D{});
        r->end();
        return commandTexts(*r);
    }
    // Vertex k of the frame: x, y, u, v.
    std::vector<float> vertex(int k) const {
        const float* v = r->vertices.get() + 1 + k * 5;
        return {v[0], v[1], v[2], v[3]};
    }
    int vertexTotal() const { return (r->vertexCount - 1) / 5; }

    WalkRenderer* r = nullptr;
    nimbo::ContainerNode* root = nullptr;

private:
    std::vector<nimbo::BitmapDataRef*> refs_;
};

}  // namespace nrrender
