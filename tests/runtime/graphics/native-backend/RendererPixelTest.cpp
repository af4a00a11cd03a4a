// The renderer on Mesa: every program compiles and links, and quads drawn from an image's
// texture read back plainly, through the colour-transform filter, through a render buffer
// and inside a stencil mask.
#include <chrono>
#include <thread>

#include "BackendFixture.h"
#include "runtime/context/NativeContext.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/core/tasks/ImageSystem.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/ImageCache.h"
#include "runtime/graphics/image/ImageCodec.h"
#include "runtime/graphics/native/BitmapData.h"
#include "runtime/graphics/native/FilterData.h"
#include "runtime/graphics/native/RendererShaders.h"
#include "runtime/graphics/native/ShaderProgram.h"
#include "support/LogCapture.h"

namespace {

using namespace nimbo;

// Fixture over the Mesa renderer test that adds a native context with an image system, one async
// worker and an image cache registered with WebGLHost, so tests can draw quads textured from
// decoded images.
class RendererPixelTest : public nrbackend::MesaRendererTest {
protected:
    void SetUp() override {
        MesaRendererTest::SetUp();
        runtime_ = std::make_unique<NativeContext>();
        runtime_->imageSystem = std::make_unique<ImageSystem>(runtime_.get());
        // The task manager must exist before a worker is added; the worker is added with runtime_,
        // which therefore has to outlive it in TearDown.
        AsyncTaskManager::create();
        ASSERT_TRUE(AsyncTaskManager::addWorker(runtime_.get()));
        cache_ = std::make_unique<ImageCache>(main.get());
        WebGLHost::setImageCache(cache_.get());
    }
    void TearDown() override {
        // Drops the image reference first, before the base fixture and the cache it may draw from
        // are torn down.
        image_ = {};
        MesaRendererTest::TearDown();
        // The global cache pointer is cleared before cache_ is destroyed, so WebGLHost is not left
        // pointing at a freed cache.
        WebGLHost::setImageCache(nullptr);
        cache_.reset();
        // Workers end before runtime_, the context they were added with, is destroyed.
        AsyncTaskManager::destroy();
        runtime_.reset();
    }

    // A bitmap data over a loaded 4 × 4 image of one colour (0xRRGGBBAA).
    std::int32_t imageBitmapData(std::uint32_t colour) {
        std::vector<std::uint8_t> rgba(4 * 4 * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            // Each pixel takes its bytes from 0xRRGGBBAA by shifting; the assignment keeps only
            // the low byte, so 0xC8643CFF gives 0xC8, 0x64, 0x3C, 0xFF.
            rgba[i] = colour >> 24, rgba[i + 1] = colour >> 16, rgba[i + 2] = colour >> 8, rgba[i + 3] = colour;
        }
        image_ = ObjectRef<Image>::adopt(new Image());
        image_->loadByBase64(encodePngDataUrl(rgba.data(), 4, 4, false, 0, 0));
        // The header is read on a worker; its result comes through the main-thread queue.
        for (int i = 0; i < 400 && !image_->loaded(); ++i) {
            // Polls up to 400 times, 5 ms apart (about 2 s in all), running the main-thread
            // callbacks each time so the worker's result can arrive.
            AsyncTaskManager::runMainThreadCallbacks();
            if (!image_->loaded()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(image_->loaded());
        // The bitmap data is made with no owner and pointed at the image by its id; the returned
        // id is what the draw commands name.
        BitmapData* data = NativeRenderer::createBitmapData(nullptr)->get();
        data->sourceKind = BitmapData::kImage;
        data->sourceId = static_cast<std::int32_t>(image_->imageId());
        return data->id;
    }

    std::unique_ptr<NativeContext> runtime_;
    std::unique_ptr<ImageCache> cache_;
    ObjectRef<Image> image_;
};

TEST_F(RendererPixelTest, EveryProgramCompilesAndLinks) {
    testsupport::LogCapture log;
    struct Case {
        const char* name;
        const char* fragment;
        std::vector<std::string> uniforms;
    };
    const std::vector<Case> cases = {
        {"texture", RendererShaders::kTextureFragment, {"projectionVector", "uSampler"}},
        {"colorTransform", RendererShaders::kColorTransformFragment,
         {"projectionVector", "matrix", "colorAdd", "uSampler"}},
        {"blur", RendererShaders::kBlurFragment, {"projectionVector", "blur", "uSampler", "uTextureSize"}},
        {"glow", RendererShaders::kGlowFragment,
         {"projectionVector", "uSampler", "dist", "angle", "color", "alpha", "blurX", "blurY", "strength", "inner",
          "knockout", "hideObject", "uTextureSize"}},
    };
    WebGLRenderingContextBase* gl = renderer->context();
    for (const Case& c : cases) {
        // Each case is built from the shared vertex shader and its own fragment; a link status of
        // 1 means the program linked.
        ShaderProgram* program = getShaderProgram(gl, c.name, RendererShaders::kStandardVertex, c.fragment);
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(gl->getProgramParameter(program->program.get(), GL_LINK_STATUS), 1) << c.name;
        std::vector<std::string> names;
        for (const ShaderUniform& u : program->uniforms) {
            names.push_back(u.name);
            // A location of at least 0 means the uniform was found in the linked program.
            EXPECT_GE(u.location, 0) << c.name << " " << u.name;
        }
        // Sorting both lists makes the comparison ignore the order the program reports its
        // uniforms in, while still catching a missing or extra name.
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = c.uniforms;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << c.name;
    }
    // The texture program, asked for again by name with no sources, must report exactly these
    // three vertex attributes.
    std::vector<std::string> attributes;
    for (const ShaderAttribute& a : getShaderProgram(gl, "texture", nullptr, nullptr)->attributes)
        attributes.push_back(a.name);
    std::sort(attributes.begin(), attributes.end());
    EXPECT_EQ(attributes, (std::vector<std::string>{"aColor", "aTextureCoord", "aVertexPosition"}));
    // Any error logged while building the programs fails the test, with the whole log shown.
    EXPECT_EQ(log.count("ERROR"), 0) << log.dump();
}

TEST_F(RendererPixelTest, ATexturedQuadDrawsTheImageWhereItsVerticesSay) {
    std::int32_t id = imageBitmapData(0xC8643CFF);
    renderer->begin();
    renderer->clear();
    // The top half of the screen, at half alpha through the vertex colour.
    nrbackend::addQuad(*renderer, 0, 0, 16, 8, 0x80808080u);
    // Draws the added quad's triangles with the image's bitmap data.
    renderer->commands.writeTexturedTriangles(id, 0, 2);
    renderer->end();

    std::vector<std::uint8_t> pixels = readScreen();
    // Worked: the vertex colour 0x80 is about 0.5, so the texel 200, 100, 60, 255 becomes about
    // 100, 50, 30, 128; the tolerance of 2 covers rounding.
    std::uint32_t top = pixel(pixels, 4, 2);
    EXPECT_NEAR(static_cast<int>(top >> 24), 100, 2);
    EXPECT_NEAR(static_cast<int>((top >> 16) & 0xFF), 50, 2);
    EXPECT_NEAR(static_cast<int>((top >> 8) & 0xFF), 30, 2);
    EXPECT_NEAR(static_cast<int>(top & 0xFF), 128, 2);
    // Row 12 lies below the quad's 8-pixel height, so it keeps the cleared value 0.
    EXPECT_EQ(pixel(pixels, 4, 12), 0u);
}

TEST_F(RendererPixelTest, TheColourTransformFilterMapsTheImagesColours) {
    std::int32_t id = imageBitmapData(0xC86432FF);
    FilterData* filter = NativeRenderer::createFilter(nullptr);
    filter->type = 1;
    // Uniform names are given in order, each followed by a space; setValues fills them in the same
    // order.
    filter->setFilterData("", "", "matrix colorAdd ");
    // Columns of the matrix: red takes blue, green stays, blue takes red; 0.2 added to red.
    const float values[] = {16, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 4, 0.2f, 0, 0, 0};
    // For each named uniform in turn, a count and then that many floats: 16 for matrix, 4 for
    // colorAdd, 22 words in all.
    ASSERT_TRUE(filter->setValues(values, 22));

    renderer->begin();
    renderer->clear();
    nrbackend::addQuad(*renderer, 0, 0, 16, 16);
    renderer->commands.writeFilteredTriangles(id, filter->id, 0, 2);
    renderer->end();

    std::uint32_t p = pixel(readScreen(), 8, 8);
    // Worked: red takes blue's 50 plus 0.2 × 255 = 51, so 101; green stays 100; blue takes red's
    // 200; alpha stays 255.
    EXPECT_NEAR(static_cast<int>(p >> 24), 50 + 51, 2);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 100, 2);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 200, 2);
    EXPECT_EQ(p & 0xFF, 255u);
    NativeRenderer::destroyFilter(filter);
    filter->release();
}

TEST_F(RendererPixelTest, ACustomFilterWarnsOncePerDrawForAUniformItsTableLacks) {
    testsupport::LogCapture log;
    std::int32_t id = imageBitmapData(0xFFFFFFFF);
    FilterData* filter = NativeRenderer::createFilter(nullptr);
    filter->type = 4;
    // Only uTint is listed, so the shader's uAdd has no entry in the filter's table.
    filter->setFilterData(RendererShaders::kStandardVertex,
                          "precision mediump float; uniform vec4 uTint; uniform vec4 uAdd;"
                          "void main() { gl_FragColor = uTint + uAdd; }",
                          "uTint ");
    // One uniform: a count of 4, then the vec4 (0, 1, 0, 1), opaque green.
    const float tint[] = {4, 0, 1, 0, 1};
    filter->setValues(tint, 5);

    renderer->begin();
    nrbackend::addQuad(*renderer, 0, 0, 16, 16);
    // Two draws with the same filter: the missing uniform must warn once for each draw, two
    // warnings in all.
    renderer->commands.writeFilteredTriangles(id, filter->id, 0, 1);
    renderer->commands.writeFilteredTriangles(id, filter->id, 0, 1);
    renderer->end();
    EXPECT_EQ(log.count("WARNING", "filter custom: uniform not defined: uAdd"), 2) << log.dump();
    EXPECT_EQ(log.count("ERROR"), 0);
    // uAdd is never set, so it keeps GL's default of zero and the colour is uTint alone.
    EXPECT_EQ(pixel(readScreen(), 12, 12), 0x00FF00FFu);
    NativeRenderer::destroyFilter(filter);
    filter->release();
}

TEST_F(RendererPixelTest, ARenderBufferTakesAStencilMaskedDrawAndReadsBack) {
    std::int32_t id = imageBitmapData(0x00FF00FF);
    RenderBuffer* buffer = makeRenderBuffer();
    renderer->begin();
    // The buffer is sized and made the target before anything is cleared, so the clears and the
    // stencil work land in it.
    renderer->commands.writeResizeTarget(buffer->id, 16, 16);
    renderer->commands.writeBindTarget(buffer->id, 16, 16);
    renderer->commands.writeClearScreen();
    renderer->commands.writeStencilOn();
    renderer->commands.writeClear(false, false, true);
    // The mask: the left half.
    nrbackend::addQuad(*renderer, 0, 0, 8, 16);
    // The left-half quad becomes the mask; the full quad drawn next shows only where the mask lets
    // it.
    renderer->commands.writePushMask(0);
    nrbackend::addQuad(*renderer, 0, 0, 16, 16);
    renderer->commands.writeTexturedTriangles(id, 0, 2);
    renderer->end();

    // The buffer is still the target: the read comes from it.
    std::vector<std::uint8_t> pixels = readScreen();
    // Column 3 lies inside the left-half mask and shows the green image; column 12 lies outside
    // and stays cleared.
    EXPECT_EQ(pixel(pixels, 3, 8), 0x00FF00FFu);
    EXPECT_EQ(pixel(pixels, 12, 8), 0u);
    // Using the stencil in the buffer gave it a depth-stencil attachment.
    EXPECT_TRUE(buffer->depthStencil);
}

}  // namespace
