// The renderer facade: frames, sizes, the text queries, update callbacks, and objects the
// script drops being kept until the frame that may still draw them has run.
#include <cmath>
#include <cstdio>

#include "NrFixture.h"
#include "runtime/core/page/CanvasLayout.h"
#include "runtime/graphics/native/BitmapData.h"
#include "runtime/graphics/native/FilterData.h"
#include "runtime/graphics/native/RendererBackend.h"
#include "support/LogCapture.h"

using namespace nimbo;

namespace {

// Back-end calls in the order they were made; cleared in SetUp and inside tests, so each
// expectation sees only the calls since the last clear.
std::vector<std::string> calls;

std::string text(const char* format, double a, double b, double c = 0, double d = 0, double e = 0, double f = 0) {
    char out[160];
    std::snprintf(out, sizeof out, format, a, b, c, d, e, f);
    return out;
}

// Records what the facade asks of the back end.
class RecordingRenderer : public StandInRenderer {
public:
    // The static flag lets a test switch whether the back end reports a GL context; the resize
    // test uses it to choose between a pending size and a direct resize.
    bool hasGL() const override { return gl; }
    void resize(float w, float h) override { calls.push_back(text("resize %g %g", w, h)); }
    void setPendingSize(float w, float h) override { calls.push_back(text("pending %g %g", w, h)); }
    void begin() override { calls.push_back("begin"); }
    void clear() override { calls.push_back("clear"); }
    // Records the six matrix entries and the node id, so tests can check the transform given for
    // each drawn node.
    void render(DisplayNode* node, const Matrix2D& m) override {
        calls.push_back(text("render %g %g %g %g %g %g", m.a, m.b, m.c, m.d, m.tx, m.ty) + " node " +
                        std::to_string(node->id));
    }
    // Forwards to StandInRenderer::end after recording, so the base class's end-of-frame work
    // still runs.
    void end() override {
        calls.push_back("end");
        StandInRenderer::end();
    }
    void setActiveBuffer(std::int32_t id, std::int32_t w, std::int32_t h) override {
        calls.push_back(text("active %g %g %g", id, w, h));
    }
    static inline bool gl = false;
};

// A texture holder that reports when the renderer's texture is dropped.
class Texture : public BitmapTexture {
public:
    explicit Texture(bool* dropped) : dropped_(dropped) {}
    // The flag must outlive the texture; the destructor setting it is how the test sees the drop.
    ~Texture() override { *dropped_ = true; }

private:
    bool* dropped_;
};

class Counter : public UpdateCallback {
public:
    // Counts calls and sums dt. With removeSelf set, it takes itself off the list during the
    // update pass.
    void update(float dt) override {
        ++calls;
        total += dt;
        if (removeSelf) NativeRenderer::removeUpdateCallback(this);
    }
    int calls = 0;
    float total = 0;
    bool removeSelf = false;
};

class NativeRendererTest : public nrtest::NrTest {
protected:
    // Every test gets a fresh renderer. shutdown drops the previous one, the factory is set before
    // init so init builds a RecordingRenderer, and the canvas layout is reset.
    void SetUp() override {
        calls.clear();
        RecordingRenderer::gl = false;
        NativeRenderer::shutdown();
        NativeRenderer::setRendererFactory([] { return std::make_unique<RecordingRenderer>(); });
        NativeRenderer::init();
        CanvasLayout::reset(nullptr);
    }
};

}  // namespace

TEST_F(NativeRendererTest, RenderDrawsTheRootWithTheCanvasScale) {
    testsupport::LogCapture log;
    // With no root the frame still opens, clears and ends, and an error is logged.
    NativeRenderer::render();
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "clear", "end"}));
    EXPECT_TRUE(log.contains("ERROR", "customRender render root is nullptr"));

    calls.clear();
    // Canvas scale 2 by 3 shows up as the root's render matrix 2 0 0 3, and type 13 becomes the
    // display list's root.
    CanvasLayout::setCanvasScaleFactor(0, 2, 3);
    DisplayNode* root = make(13);
    EXPECT_EQ(NativeRenderer::displayList()->root, root);
    NativeRenderer::render();
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "clear", "render 2 0 0 3 0 0 node " + std::to_string(root->id),
                                               "end"}));

    // The root node going away leaves no dangling root.
    NativeRenderer::destroyNode(root);
    EXPECT_EQ(NativeRenderer::displayList()->root, nullptr);
}

// With the flag true, scale 2 and offset 10, 5 give translation -(10·2), -(5·2) = -20, -10. With
// false the offset is not applied. renderDisplayObject2 translates by 7, 8 at scale 1.
TEST_F(NativeRendererTest, RenderOneNodeWithScaleAndOffset) {
    DisplayNode* n = make(0);
    NativeRenderer::renderDisplayObject(n->id, 2, true, 10, 5);
    NativeRenderer::renderDisplayObject(n->id, 0.5f, false, 10, 5);
    NativeRenderer::renderDisplayObject2(n->id, 7, 8);
    // Unknown ids draw nothing, not even begin and end, so the call list holds exactly three
    // frames.
    NativeRenderer::renderDisplayObject(9999, 1, false, 0, 0);
    NativeRenderer::renderDisplayObject2(0, 1, 1);
    std::string id = " node " + std::to_string(n->id);
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "clear", "render 2 0 0 2 -20 -10" + id, "end",
                                               "begin", "clear", "render 0.5 0 0 0.5 0 0" + id, "end",
                                               "begin", "clear", "render 1 0 0 1 7 8" + id, "end"}));
}

TEST_F(NativeRendererTest, ResizeScalesTheCanvasAndWaitsForTheContext) {
    CanvasLayout::setCanvasScaleFactor(0, 2, 0.5f);
    // 100.7·2 = 201.4 gives width 201, and 51·0.5 = 25.5 gives height 25. Without GL the back end
    // receives the unrounded 201.4, 25.5 as a pending size; with GL, 10·2 and 10·0.5 go straight
    // to resize.
    NativeRenderer::resize(100.7f, 51);
    EXPECT_EQ(CanvasLayout::canvasWidth(), 201);
    EXPECT_EQ(CanvasLayout::canvasHeight(), 25);
    RecordingRenderer::gl = true;
    NativeRenderer::resize(10, 10);
    EXPECT_EQ(calls, (std::vector<std::string>{"pending 201.4 25.5", "resize 20 5"}));

    NativeRenderer::resize(1e30f, NAN);  // sizes beyond int are clamped, NaN gives 0
    // 1e30·2 exceeds int range and comes back as 2147483647.
    EXPECT_EQ(CanvasLayout::canvasWidth(), 2147483647);
    EXPECT_EQ(CanvasLayout::canvasHeight(), 0);

    NativeRenderer::activeBuffer(3, 64, 32);
    EXPECT_EQ(calls.back(), "active 3 64 32");
    // After shutdown, none of these calls reaches the back end; image data answers -1 and render
    // buffers null.
    NativeRenderer::shutdown();
    calls.clear();
    CanvasLayout::reset(nullptr);
    NativeRenderer::activeBuffer(3, 64, 32);
    NativeRenderer::resize(1, 1);
    NativeRenderer::render();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(NativeRenderer::addCustomImageData("x", 1, 1, 1, 1, 0), -1);
    EXPECT_EQ(NativeRenderer::createRenderBuffer(nullptr), nullptr);
}

TEST_F(NativeRendererTest, DroppedObjectsLiveUntilTheFrameHasRun) {
    // A bitmap data whose script object died during the frame keeps its texture until
    // the frame's commands ran; a bitmap node holding the handle then finds nothing.
    bool textureDropped = false;
    BitmapDataRef* ref = NativeRenderer::createBitmapData(nullptr);
    ref->get()->texture = std::make_unique<Texture>(&textureDropped);
    std::int32_t bitmapId = ref->get()->id;
    ref->addRef();  // a node's hold
    // The script's release queues the bitmap data; the extra reference keeps the handle object
    // itself alive.
    NativeRenderer::releaseBitmapData(ref);

    nrtest::Owner nodeOwner;
    DisplayNode* node = NativeRenderer::createNode(1, &nodeOwner);
    std::int32_t nodeId = node->id;
    NativeRenderer::releaseNode(node);

    FilterData* filter = NativeRenderer::createFilter(nullptr);
    std::int32_t filterId = filter->id;
    DisplayNode* listing = make(1);
    listing->setFilters({FilterRef(filter)});
    NativeRenderer::releaseFilter(filter);
    filter->release();  // the script object's reference

    int scriptObject = 0;
    auto* owner = reinterpret_cast<ScriptObject*>(&scriptObject);
    RenderBufferBase* buffer = NativeRenderer::createRenderBuffer(owner);
    ASSERT_NE(buffer, nullptr);
    std::int32_t bufferId = buffer->id;
    NativeRenderer::releaseRenderBuffer(bufferId, nullptr);  // not its owner: ignored
    NativeRenderer::releaseRenderBuffer(bufferId, owner);

    // Before the frame runs, none of the dropped objects is destroyed and every id still resolves.
    EXPECT_FALSE(textureDropped);
    EXPECT_NE(NativeRenderer::bitmapData(bitmapId), nullptr);
    EXPECT_EQ(NativeRenderer::node(nodeId), node);
    EXPECT_NE(NativeRenderer::filter(filterId), nullptr);
    EXPECT_NE(NativeRenderer::renderBuffer(bufferId), nullptr);

    NativeRenderer::render();  // the back end's end flushes

    EXPECT_TRUE(textureDropped);
    // After the flush the handle points at nothing, though it survives with the one reference the
    // test still holds.
    EXPECT_EQ(ref->get(), nullptr);
    EXPECT_EQ(NativeRenderer::bitmapData(bitmapId), nullptr);
    EXPECT_EQ(NativeRenderer::node(nodeId), nullptr);
    EXPECT_EQ(nodeOwner.lost, nullptr);  // the owner was gone already
    EXPECT_EQ(NativeRenderer::filter(filterId), nullptr);
    // The filter list keeps its entry, but the entry now resolves to null.
    EXPECT_EQ(listing->filters[0].get(), nullptr);
    EXPECT_EQ(NativeRenderer::renderBuffer(bufferId), nullptr);
    EXPECT_EQ(ref->refCount(), 1);
    ref->release();
    // The flush leaves the node release queue empty.
    EXPECT_TRUE(NativeRenderer::displayList()->releasedNodes.empty());
}

TEST_F(NativeRendererTest, AQueuedIdThatNamesANewObjectIsNotDestroyed) {
    DisplayNode* dropped = make(1);
    std::int32_t id = dropped->id;
    NativeRenderer::releaseNode(dropped);
    NativeRenderer::destroyNode(dropped);  // gone before the flush
    // flushReleases must skip a queued id whose node was never released: the released node's id no
    // longer resolves, and the live count stays 1, the node made here.
    NativeRenderer::displayList()->releasedNodes.push_back(make(1)->id);  // a live node's id
    NativeRenderer::flushReleases();
    EXPECT_EQ(NativeRenderer::node(id), nullptr);
    EXPECT_EQ(NativeRenderer::nodeTable().liveCount(), 1);
}

TEST_F(NativeRendererTest, WithoutADisplayListDroppedObjectsGoAtOnce) {
    DisplayNode* node = make(1);
    BitmapDataRef* ref = NativeRenderer::createBitmapData(nullptr);
    std::int32_t bitmapId = ref->get()->id;
    FilterData* filter = NativeRenderer::createFilter(nullptr);
    std::int32_t nodeId = node->id;
    NativeRenderer::shutdown();
    // With no display list, each release destroys its object at once instead of queueing it.
    NativeRenderer::releaseNode(node);
    NativeRenderer::releaseBitmapData(ref);
    NativeRenderer::releaseFilter(filter);
    EXPECT_EQ(NativeRenderer::node(nodeId), nullptr);
    EXPECT_EQ(NativeRenderer::bitmapData(bitmapId), nullptr);
    EXPECT_FALSE(filter->alive());
    filter->release();
}

TEST_F(NativeRendererTest, TextQueries) {
    testsupport::LogCapture log;
    DisplayNode* bitmap = make(1);
    DisplayNode* textNode = make(7);
    textNode->setWidth(120);
    // Text queries on a bitmap node answer -1, and so does an unknown id. A type 7 text node
    // reports the field width set on it, 120. None of these log warnings while a display list
    // exists.
    EXPECT_EQ(NativeRenderer::getTextWidth(bitmap->id), -1);
    EXPECT_EQ(NativeRenderer::getTextFieldWidth(bitmap->id), -1);
    EXPECT_EQ(NativeRenderer::getTextFieldWidth(textNode->id), 120);
    EXPECT_EQ(NativeRenderer::getTextHeight(9999), -1);
    EXPECT_EQ(log.count("WARNING"), 0);

    NativeRenderer::shutdown();
    // After shutdown all four queries answer -1 and log a warning that names the query.
    EXPECT_EQ(NativeRenderer::getTextFieldWidth(textNode->id), -1);
    EXPECT_EQ(NativeRenderer::getTextFieldHeight(textNode->id), -1);
    EXPECT_EQ(NativeRenderer::getTextWidth(textNode->id), -1);
    EXPECT_EQ(NativeRenderer::getTextHeight(textNode->id), -1);
    for (const char* name : {"getTextFieldWidth", "getTextFieldHeight", "getTextWidth", "getTextHeight"})
        EXPECT_TRUE(log.contains("WARNING", std::string(name) + " no displaylist!")) << name;

    NativeRenderer::sendTextFieldData(textNode->id, "x");
    EXPECT_TRUE(log.contains("ERROR", "sendTextFieldData DEPRECATE TEXTFIELD INTERFACE !! "));
}

TEST_F(NativeRendererTest, UpdateCallbacksAndFonts) {
    Counter first, second, third;
    NativeRenderer::addUpdateCallback(&first);
    NativeRenderer::addUpdateCallback(&second);
    NativeRenderer::addUpdateCallback(&third);
    first.removeSelf = true;
    NativeRenderer::updateCallbackList(16);
    // The entry after one that removed itself waits for the next pass.
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
    EXPECT_EQ(third.calls, 1);
    NativeRenderer::updateCallbackList(4);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    // third ran in both passes, so its total is 16 + 4 = 20.
    EXPECT_FLOAT_EQ(third.total, 20);
    // The counters live on the stack, so they come off the list before the test ends.
    NativeRenderer::removeUpdateCallback(&second);
    NativeRenderer::removeUpdateCallback(&third);

    NativeRenderer::setCustomFont("Title", "fonts/title.ttf");
    NativeRenderer::setCustomFont("Title", "fonts/other.ttf");
    // A second mapping for the same name replaces the first. An unmapped name maps to itself, and
    // shutdown drops all mappings.
    EXPECT_EQ(NativeRenderer::mappedFont("Title"), "fonts/other.ttf");
    EXPECT_EQ(NativeRenderer::mappedFont("Arial"), "Arial");
    NativeRenderer::shutdown();
    EXPECT_EQ(NativeRenderer::mappedFont("Title"), "Title");
}

TEST_F(NativeRendererTest, UpdateRunsTheBufferOnlyWithADisplayList) {
    DisplayNode* n = make(1);
    nrtest::CommandWriter w;
    // The buffer holds command 101, the node id and the float 9; update takes its length in bytes,
    // four per word.
    w.i(101).i(n->id).f(9);
    auto& words = w.done();
    NativeRenderer::update(words.data(), words.size() * 4);
    EXPECT_FLOAT_EQ(n->x, 9);
    NativeRenderer::shutdown();
    n->x = 0;
    // After shutdown the same buffer leaves x untouched, and a stage root cannot be made.
    NativeRenderer::update(words.data(), words.size() * 4);
    EXPECT_FLOAT_EQ(n->x, 0);
    EXPECT_EQ(make(13), nullptr);  // the stage root needs a display list
}
