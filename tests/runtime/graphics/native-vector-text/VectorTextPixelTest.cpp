// Graphics and text nodes rasterised through the renderer's canvas on Mesa (EGL
// surfaceless), read back from the screen and compared with small golden pictures.
// NIMBO_UPDATE_GOLDENS=1 writes the pictures instead of comparing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/graphics/canvas/CanvasRenderingContext2D.h"
#include "runtime/graphics/native-backend/BackendFixture.h"
#include "runtime/graphics/native-vector-text/CommandWords.h"
#include "runtime/graphics/native/DisplayList.h"
#include "runtime/graphics/native/GraphicsNode.h"
#include "runtime/graphics/native/TextNode.h"

using namespace nimbo;
using nrvector::Words;

namespace {

constexpr int kWidth = 48, kHeight = 32;

class VectorTextPixelTest : public nrbackend::RendererTestBase {
protected:
    void SetUp() override {
        gltest::setLayout(1, kWidth, kHeight, kWidth, kHeight);
        layer->setBounds(kWidth, kHeight);
        layer->setFrameSink(std::make_shared<::gl::HeadlessFrameSink>());
        main = std::make_unique<GLContextIOS>();
        ASSERT_TRUE(main->layoutRenderbuffers(layer));
        startRenderer();
        NativeRenderer::resize(kWidth, kHeight);
        root = NativeRenderer::createNode(13, nullptr)->asContainer();
        ASSERT_NE(root, nullptr);
    }

    template <class T>
    T* add(std::int32_t type) {
        auto* n = static_cast<T*>(NativeRenderer::createNode(type, nullptr));
        root->addChildAt(n, 1 << 20);
        return n;
    }
    // One frame; the screen's RGBA rows, bottom row first.
    std::vector<std::uint8_t> frame() {
        NativeRenderer::render();
        std::vector<std::uint8_t> pixels(kWidth * kHeight * 4);
        NativeRenderer::getPixels(0, 0, kWidth, kHeight, pixels.data(), pixels.size());
        return pixels;
    }
    static std::uint32_t pixel(const std::vector<std::uint8_t>& rgba, int x, int y) {
        const std::uint8_t* p = &rgba[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4];
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    }
    // Compares with the golden picture: at most 2% of the pixels may differ by more than 16
    // in a channel (rasterisers round edges differently).
    static void expectGolden(const std::vector<std::uint8_t>& pixels, const std::string& name) {
        const std::string path = std::string(NIMBO_FIXTURES_DIR) + "/graphics/native-vector-text/" + name + ".rgba";
        if (std::getenv("NIMBO_UPDATE_GOLDENS")) {
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(pixels.data()),
                                                        static_cast<std::streamsize>(pixels.size()));
            return;
        }
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(golden.size(), pixels.size()) << path;
        size_t off = 0;
        for (size_t k = 0; k < pixels.size(); k += 4) {
            bool differs = false;
            for (size_t c = 0; c < 4; ++c) differs |= std::abs(int(pixels[k + c]) - int(golden[k + c])) > 16;
            off += differs;
        }
        EXPECT_LE(off, pixels.size() / 4 / 50) << name;
    }

    std::shared_ptr<::gl::CAEAGLLayer> layer = ::gl::CAEAGLLayer::create();
    ContainerNode* root = nullptr;
};

TEST_F(VectorTextPixelTest, GradientRoundedRectangleRedrawsTheSamePicture) {
    auto* g = add<GraphicsNode>(8);
    // A linear gradient from red at x = 4 to blue at x = 44 (the script's 819.2 scale).
    g->applyCommand(153, Words()
                             .i(0)
                             .i(2)
                             .f(20).f(0).f(0).f(20).f(24).f(16)
                             .f(0).i(static_cast<std::int32_t>(0xFF0000FFu))
                             .f(1).i(0x0000FFFF)
                             .args());
    g->applyCommand(157, Words().f(4).f(4).f(40).f(24).f(12).f(12).args());
    g->applyCommand(154, Words().args());
    std::vector<std::uint8_t> first = frame();
    EXPECT_FALSE(g->needsRedraw);
    ASSERT_NE(g->readyTexture(), nullptr);

    // Reddish on the left, bluish on the right, nothing in the cut corner.
    std::uint32_t left = pixel(first, 8, 16), right = pixel(first, 40, 16);
    EXPECT_GT(left >> 24, (left >> 8) & 0xFF);
    EXPECT_GT((right >> 8) & 0xFF, right >> 24);
    EXPECT_EQ(pixel(first, 4, 4) & 0xFFFFFF00u, 0u);
    EXPECT_EQ(pixel(first, 1, 1), 0x000000FFu & pixel(first, 1, 1));

    // A second rasterisation (after the texture was dropped) gives the same pixels.
    g->applyCommand(148, Words().args());
    EXPECT_EQ(g->readyTexture(), nullptr);
    std::vector<std::uint8_t> second = frame();
    EXPECT_EQ(first, second);
    expectGolden(first, "gradient-round-rect");
}

// A shape larger than a texture may be is rasterised only around what the screen shows (it
// made a picture of the GL's largest size, 16384 x 16384, and took the renderer about 50 s),
// and again when that part moves away.
TEST_F(VectorTextPixelTest, HugeShapesDrawWhatTheScreenShows) {
    enum Seen { Empty, Filled, Unknown };
    struct Case {
        const char* name;
        std::int32_t command;
        std::vector<float> numbers;
        Seen seen;  // at (10, 4) and (40, 28), or only at (10, 4)
    } cases[] = {
        {"a 1e9 x 1e9 rectangle", 156, {0, 0, 1e9f, 1e9f}, Filled},
        {"a 1e9 x 8 rectangle", 156, {0, 0, 1e9f, 8}, Empty},
        {"a circle of radius 1e6", 158, {24, 16, 1e6f}, Filled},
        {"a circle of radius 1e8", 158, {24, 16, 1e8f}, Filled},
        // Past what the GL's floats keep: what it shows is not looked at, only its cost.
        {"a circle of radius 1e38", 158, {24, 16, 1e38f}, Unknown},
    };
    auto expectPicture = [](const std::vector<std::uint8_t>& pixels, Seen seen) {
        if (seen == Unknown) return;
        EXPECT_EQ(pixel(pixels, 10, 4), 0x00FF00FFu);
        if (seen == Filled) EXPECT_EQ(pixel(pixels, 40, 28), 0x00FF00FFu);
        else EXPECT_EQ(pixel(pixels, 40, 28) & 0xFFFFFF00u, 0u);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* g = add<GraphicsNode>(8);
        g->applyCommand(152, Words().i(0x00FF00).f(1).args());
        Words shape;
        for (float n : c.numbers) shape.f(n);
        g->applyCommand(c.command, shape.args());
        std::vector<std::uint8_t> pixels = frame();
        ASSERT_NE(g->readyTexture(), nullptr);
        // The screen and a quarter of it around, within the shape.
        CanvasRenderingContext2D* canvas = Renderer::current->textContext.get();
        EXPECT_LE(canvas->width(), kWidth * 3 / 2);
        EXPECT_LE(canvas->height(), kHeight * 3 / 2);
        expectPicture(pixels, c.seen);
        // Moved far along it: drawn again where the screen now shows it.
        g->x = -5e5f;
        expectPicture(frame(), c.seen);
        root->removeChild(g);
    }
}

// Right-aligned regular text ends at the field's right edge: it is placed by its own width,
// not by its width in bold italic.
TEST_F(VectorTextPixelTest, RightAlignedTextEndsAtTheFieldsEdge) {
    auto* t = add<TextNode>(7);
    t->setProperty(TextNode::kWidth, Words().f(kWidth).args());
    t->setProperty(TextNode::kFontSize, Words().f(16).args());
    t->setProperty(TextNode::kTextAlign, Words().i(1).args());
    t->setProperty(TextNode::kText, Words().s("iiiiiiii").args());
    std::vector<std::uint8_t> pixels = frame();
    int right = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if ((pixel(pixels, x, y) >> 24) > 0x80) right = std::max(right, x);
    EXPECT_GE(right, kWidth - 4);
    EXPECT_LT(right, kWidth);
}

TEST_F(VectorTextPixelTest, BorderedTextFieldWithUnderline) {
    auto* t = add<TextNode>(7);
    t->x = 2, t->y = 2;
    t->setProperty(TextNode::kWidth, Words().f(40).args());
    t->setProperty(TextNode::kHeight, Words().f(24).args());
    t->setProperty(TextNode::kFontSize, Words().f(16).args());
    t->setProperty(TextNode::kBorder, Words().i(1).args());
    t->setProperty(TextNode::kBorderColor, Words().i(0xFF0000).args());
    t->setProperty(TextNode::kBackground, Words().i(1).args());
    t->setProperty(TextNode::kBackgroundColor, Words().i(0x000080).args());
    Words flow;
    flow.i(1).i(1).i(0x00FF00).i(-1).f(-1).f(-1).i(-1).i(-1).i(1).s("").s("Ab");
    t->setProperty(TextNode::kTextFlow, flow.args());
    std::vector<std::uint8_t> pixels = frame();
    EXPECT_EQ(t->needsRedraw, 0);
    ASSERT_NE(t->readyTexture(), nullptr);

    // The background inside, the red border at the field's left edge, green text and its
    // underline, nothing outside the field.
    std::uint32_t inside = pixel(pixels, 36, 20);
    EXPECT_GT(inside & 0xFF00u, 0x4000u) << std::hex << inside;
    EXPECT_LT(inside >> 16, 0x20u) << std::hex << inside;
    std::uint32_t border = pixel(pixels, 2, 12);
    EXPECT_GT(border >> 24, 0x60u) << std::hex << border;
    int green = 0;
    for (int y = 2; y < 26; ++y)
        for (int x = 2; x < 42; ++x) green += ((pixel(pixels, x, y) >> 16) & 0xFF) > 0xA0;
    EXPECT_GT(green, 10);
    EXPECT_EQ(pixel(pixels, 46, 30) & 0xFFFFFF00u, 0u);
    expectGolden(pixels, "text-field-underline");
}

}  // namespace
