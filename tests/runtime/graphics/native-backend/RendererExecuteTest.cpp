// The executor of render commands on a recording GL: the GL calls of each command, the
// running index offset, index uploads across frames, node textures and the release flush.
#include <functional>

#include "BackendFixture.h"
#include "runtime/graphics/native/BitmapData.h"
#include "runtime/graphics/native/FilterData.h"
#include "runtime/graphics/native/NodeTexture.h"
#include "support/LogCapture.h"

namespace {

using namespace nimbo;
using nrbackend::Texts;

// Both helpers use the fixture's single renderer and recording GL, so within one test each frame
// sees the state left by earlier frames.
class RendererExecuteTest : public nrbackend::RecordedRendererTest {
protected:
    // One frame with the commands; the GL calls of the given names.
    Texts frame(const std::function<void(RenderCommandBuffer&)>& write, const Texts& names) {
        // Clearing first leaves only the calls that end() makes to run the commands written
        // between begin() and end(). texts() keeps the listed call names in the order they were
        // made.
        gl->clear();
        renderer->begin();
        write(renderer->commands);
        renderer->end();
        return gl->texts(names);
    }
    // A bitmap data over a new 8 × 8 render buffer; `bind` is the call that binds its texture.
    BitmapDataRef* renderBufferBitmap(std::string& bind) {
        // The buffer is made through the renderer so that its id can serve as a bitmap data's
        // source. The draw finds the texture from that id.
        RenderBuffer* buffer = makeRenderBuffer();
        buffer->resize(8, 8);
        BitmapDataRef* ref = NativeRenderer::createBitmapData(nullptr);
        ref->get()->sourceKind = BitmapData::kRenderBuffer;
        ref->get()->sourceId = buffer->id;
        bind = "glBindTexture(3553, " + std::to_string(buffer->texture->name()) + ")";
        return ref;
    }
};

TEST_F(RendererExecuteTest, CommandsIssueTheirGLCalls) {
    struct Case {
        const char* name;
        std::function<void(RenderCommandBuffer&)> write;
        Texts names;
        Texts calls;
    };
    const std::vector<Case> cases = {
        {"scissor on a 1334-high screen flips y",
         [](RenderCommandBuffer& b) { b.writeScissorOn(10, -110, 100, 100); },
         {"glEnable", "glScissor"},
         {"glEnable(3089)", "glScissor(10, 1224, 100, 100)"}},
        {"scissor off", [](RenderCommandBuffer& b) { b.writeScissorOff(); }, {"glDisable"}, {"glDisable(3089)"}},
        {"blend modes; an unknown mode changes nothing",
         [](RenderCommandBuffer& b) {
             // Modes 1, 2, 3 and 0 give (ONE, ONE), (ZERO, ONE_MINUS_SRC_ALPHA), (ZERO, SRC_ALPHA)
             // and (ONE, ONE_MINUS_SRC_ALPHA). Mode 7 gives no call, so five commands make four
             // calls.
             for (int mode : {1, 2, 3, 7, 0}) b.writeBlendMode(mode);
         },
         {"glBlendFunc"},
         {"glBlendFunc(1, 1)", "glBlendFunc(0, 771)", "glBlendFunc(0, 770)", "glBlendFunc(1, 771)"}},
        {"clear screen", [](RenderCommandBuffer& b) { b.writeClearScreen(); }, {"glClearColor", "glClear"},
         {"glClearColor(0, 0, 0, 0)", "glClear(16384)"}},
        {"separate clears", [](RenderCommandBuffer& b) { b.writeClear(true, false, true); }, {"glClear"},
         {"glClear(16384)", "glClear(1024)"}},
        {"target naming nothing binds the screen at the root size",
         [](RenderCommandBuffer& b) { b.writeBindTarget(99, 10, 10); },
         {"glViewport"},
         {"glViewport(0, 0, 750, 1334)"}},
        {"stencil on the screen, then off", [](RenderCommandBuffer& b) {
             // GL_STENCIL_TEST (2960) is toggled. glRenderbufferStorage is watched to show that no
             // stencil storage is made while the screen is the target.
             b.writeStencilOn();
             b.writeStencilOff();
         },
         {"glEnable", "glDisable", "glRenderbufferStorage"},
         {"glEnable(2960)", "glDisable(2960)"}},
        {"push and pop mask quads at the running offset",
         [](RenderCommandBuffer& b) {
             // Push draws its quad at offset 0 with INCR where the stencil equals 2, then tests
             // for 3. Pop draws the next quad, at 12 bytes, with DECR where the stencil equals 3,
             // then tests for 2 again. Colour writes are off only while a mask quad is drawn.
             b.writePushMask(2);
             b.writePopMask(2);
         },
         {"glColorMask", "glStencilFunc", "glStencilOp", "glDrawElements"},
         {"glColorMask(0, 0, 0, 0)", "glStencilFunc(514, 2, 255)", "glStencilOp(7680, 7680, 7682)",
          "glDrawElements(4, 6, 5123, 0)", "glStencilFunc(514, 3, 255)", "glColorMask(1, 1, 1, 1)",
          "glStencilOp(7680, 7680, 7680)", "glColorMask(0, 0, 0, 0)", "glStencilFunc(514, 3, 255)",
          "glStencilOp(7680, 7680, 7683)", "glDrawElements(4, 6, 5123, 12)", "glStencilFunc(514, 2, 255)",
          "glColorMask(1, 1, 1, 1)", "glStencilOp(7680, 7680, 7680)"}},
        {"draws of names that are gone draw nothing but advance the offset",
         [](RenderCommandBuffer& b) {
             // Each of these four commands stands for 2 triangles, that is 6 unsigned-short
             // indices or 12 bytes. None of them draws, yet the offset reaches 4 × 12 = 48 by the
             // push mask's quad.
             b.writeTexturedTriangles(77, 0, 2);
             b.writeDrawRenderBuffer(78);
             b.writeFilteredTriangles(77, 79, 0, 2);
             b.writeFilteredRenderBuffer(78, 79);
             b.writePushMask(0);
         },
         {"glDrawElements"},
         {"glDrawElements(4, 6, 5123, 48)"}},
        {"an empty frame draws nothing", [](RenderCommandBuffer&) {}, {"glDrawElements", "glClear"}, {}},
    };
    // The cases run one after another on one renderer, so a case can see state such as blending or
    // the bound target left by the cases before it.
    for (const Case& c : cases) EXPECT_EQ(frame(c.write, c.names), c.calls) << c.name;

    // The empty frame's vertex range is empty too.
    frame([](RenderCommandBuffer&) {}, {});
    // The only vertex upload is to GL_ARRAY_BUFFER with a size of 0, because no quad was added.
    ASSERT_EQ(gl->count("glBufferData"), 1);
    EXPECT_EQ(gl->last("glBufferData")->arg(0), GL_ARRAY_BUFFER);
    EXPECT_EQ(gl->last("glBufferData")->arg(1), 0);
}

TEST_F(RendererExecuteTest, UnknownIdsArePrintedAndSkippedOneWordAtATime) {
    // Unknown ids are printed to standard output, not to the log, so stdout is captured.
    testing::internal::CaptureStdout();
    Texts calls = frame(
        [](RenderCommandBuffer& b) {
            // 2, 7 read as 13, 7: the 7 after the unknown id is the next command.
            b.writeBlendMode(7);
            // count() − 2 is the opcode word of the two-word blend command just written.
            b.words()[b.count() - 2] = 13;
            b.writeBlendMode(1);
            b.words()[b.count() - 2] = -4;
        },
        {"glDisable", "glBlendFunc", "glEnable"});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "openGLRender undefined cmd id: 13 \nopenGLRender undefined cmd id: -4 \n");
    // The 1 after -4 is a textured draw missing its words at the end: it is not run.
    EXPECT_EQ(calls, (Texts{"glDisable(3089)"}));
}

TEST_F(RendererExecuteTest, FramesUploadTheirOwnIndicesOrTheDefaultQuadIndicesOnce) {
    // Runs an empty frame in either index mode. In own-index mode, 6 indices are counted as
    // written. Only the GL_ELEMENT_ARRAY_BUFFER uploads are kept, each as "bytes usage".
    auto elementUploads = [&](bool ownIndices) {
        gl->clear();
        renderer->begin();
        renderer->commands.setIndexMode(ownIndices);
        if (ownIndices) renderer->indexCount += 6;
        renderer->end();
        Texts uploads;
        for (const GLCall& call : gl->calls()) {
            if (std::string(call.name) == "glBufferData" && call.arg(0) == GL_ELEMENT_ARRAY_BUFFER) {
                uploads.push_back(std::to_string(static_cast<int>(call.arg(1))) + " " +
                                  std::to_string(static_cast<int>(call.arg(3))));
            }
        }
        return uploads;
    };
    // The default quad indices were uploaded at init, so a frame that uses them sends nothing.
    EXPECT_EQ(elementUploads(false), Texts{});
    // The frame's own 6 indices × 2 bytes = 12 bytes are sent as GL_STREAM_DRAW (35048).
    EXPECT_EQ(elementUploads(true), Texts{"12 35048"});
    // The frame's own upload replaced the element buffer's contents, so the default indices count
    // as unbound.
    EXPECT_FALSE(renderer->defaultIndicesBound);
    // The next default frame sends all 49,152 bytes again as GL_STATIC_DRAW (35044). That is
    // 24,576 indices, or 4,096 quads. The frame after sends nothing.
    EXPECT_EQ(elementUploads(false), Texts{"49152 35044"});
    EXPECT_EQ(elementUploads(false), Texts{});
}

// A text node whose texture the test controls.
class TexturedText : public DisplayNode, public NodeTexture {
public:
    // The node adds itself to the renderer's node table, so text-node commands find it by id. The
    // fixture's TearDown deletes whatever is still in that table.
    TexturedText() : DisplayNode(kTextNode) { id = static_cast<std::int32_t>(NativeRenderer::nodeTable().add(this)); }
    // This is null until the test sets texture, so before that a command naming this node draws
    // nothing.
    WebGLTexture* readyTexture() override { return texture.get(); }
    ObjectRef<WebGLTexture> texture;
};

TEST_F(RendererExecuteTest, TextAndGraphicsNodesDrawTheirReadyTextureOrReportAWrongId) {
    testsupport::LogCapture log;
    auto* text = new TexturedText();
    // A bitmap node, so naming it in a text-node command is a wrong id.
    auto* plain = new DisplayNode(kBitmapNode);
    plain->id = static_cast<std::int32_t>(NativeRenderer::nodeTable().add(plain));
    FilterData* filter = NativeRenderer::createFilter(nullptr);
    // A filter of type 1 draws. Id 999 below names no filter.
    filter->type = 1;

    // Not ready: nothing drawn, nothing logged; the offset still advances.
    Texts calls = frame([&](RenderCommandBuffer& b) { b.writeTextNode(text->id); }, {"glDrawElements"});
    EXPECT_EQ(calls, Texts{});
    EXPECT_EQ(log.count("ERROR"), 0);

    text->texture = ObjectRef<WebGLTexture>::adopt(renderer->context()->createTexture());
    std::string name = std::to_string(text->texture->name());
    // Each of the seven commands moves the offset by 12 bytes: 0, 12, …, 72. Only the first,
    // second and last draw. The filtered command with 999 draws nothing and logs nothing. A
    // graphics command on this text node, and text commands on the bitmap node or on 555, each log
    // one error.
    calls = frame(
        [&](RenderCommandBuffer& b) {
            b.writeTextNode(text->id);
            b.writeFilteredTextNode(text->id, filter->id);
            b.writeFilteredTextNode(text->id, 999);
            b.writeGraphicsNode(text->id);
            b.writeTextNode(plain->id);
            b.writeTextNode(555);
            b.writeTextNode(text->id);
        },
        {"glBindTexture", "glDrawElements"});
    EXPECT_EQ(calls, (Texts{"glBindTexture(3553, " + name + ")", "glDrawElements(4, 6, 5123, 0)",
                            "glBindTexture(3553, " + name + ")", "glDrawElements(4, 6, 5123, 12)",
                            "glBindTexture(3553, " + name + ")", "glDrawElements(4, 6, 5123, 72)"}));
    EXPECT_TRUE(log.contains("ERROR", "draw graphic id error = " + std::to_string(text->id))) << log.dump();
    EXPECT_TRUE(log.contains("ERROR", "draw text id error = " + std::to_string(plain->id)));
    EXPECT_TRUE(log.contains("ERROR", "draw text id error = 555"));
    EXPECT_EQ(log.count("ERROR"), 3);
    NativeRenderer::destroyFilter(filter);
    filter->release();
}

TEST_F(RendererExecuteTest, ObjectsReleasedDuringAFrameAreDrawnThenDestroyed) {
    std::string bind;
    BitmapDataRef* ref = renderBufferBitmap(bind);
    std::int32_t dataId = ref->get()->id;

    Texts calls = frame(
        [&](RenderCommandBuffer& b) {
            nrbackend::addQuad(*renderer, 0, 0, 8, 8);
            b.writeTexturedTriangles(dataId, 0, 2);
            // The bitmap data is released while its draw is already in the buffer. end() still
            // binds the render buffer's texture and draws, and only afterwards is the bitmap data
            // gone, as the lookup by id shows.
            NativeRenderer::releaseBitmapData(ref);
        },
        {"glBindTexture", "glDrawElements"});
    EXPECT_EQ(calls, (Texts{bind, "glDrawElements(4, 6, 5123, 0)"}));
    EXPECT_EQ(NativeRenderer::bitmapData(dataId), nullptr);
}

// A walk with more quads than one frame holds runs the first part of its commands and goes
// on in a new frame: what the script dropped meanwhile still draws in the second part and
// goes only when the whole walk has run.
TEST_F(RendererExecuteTest, ObjectsReleasedDuringAFrameOutlastAFrameRestartedMidWalk) {
    std::string bind;
    BitmapDataRef* ref = renderBufferBitmap(bind);
    const std::int32_t dataId = ref->get()->id;

    DisplayNode* root = NativeRenderer::createNode(13, nullptr);
    // A 200 × 100 tiling of one-unit tiles: 20,000 quads, more than the 16,382 a frame holds.
    std::vector<std::int32_t> words{0, 0, 3, root->id, 0, 0};
    DisplayNode* tiles = NativeRenderer::createNode(1, nullptr);
    words[4] = tiles->id;
    // Floats go into the update's words as their bit patterns, the same way the command buffer
    // stores them.
    auto put = [&](std::initializer_list<float> values) {
        for (float v : values) {
            std::int32_t w;
            std::memcpy(&w, &v, 4);
            words.push_back(w);
        }
    };
    words.insert(words.end(), {167, tiles->id});
    put({0, 0, 1, 1, 0, 0, 1, 1, 8, 8});
    words.insert(words.end(), {0, 168, tiles->id, dataId, 150, tiles->id, 1, 114, tiles->id});
    put({200});
    words.insert(words.end(), {115, tiles->id});
    put({100});
    // Word 1 holds the total word count, so it is set only after every word has been appended.
    words[1] = static_cast<std::int32_t>(words.size());
    NativeRenderer::update(words.data(), words.size() * 4);

    // The script drops both the node (still on the stage) and its bitmap data.
    NativeRenderer::releaseNode(tiles);
    NativeRenderer::releaseBitmapData(ref);
    gl->clear();
    NativeRenderer::render();
    // Every tile is drawn, each draw with the bitmap data's texture.
    int indices = 0, draws = 0;
    std::string texture;
    for (const std::string& call : gl->texts({"glBindTexture", "glDrawElements"})) {
        // Before each draw, the last texture bound must be the bitmap data's. The draw's index
        // count is the number after its first ", ", for example 600 from "glDrawElements(4, 600,
        // 5123, 0)".
        if (call.rfind("glBindTexture", 0) == 0) {
            texture = call;
        } else {
            EXPECT_EQ(texture, bind);
            indices += std::stoi(call.substr(call.find(", ") + 2));
            ++draws;
        }
    }
    // 20,000 quads × 6 indices = 120,000. At least two draws, because the walk was split across
    // frames.
    EXPECT_EQ(indices, 20000 * 6);
    EXPECT_GE(draws, 2);
    EXPECT_EQ(NativeRenderer::bitmapData(dataId), nullptr);
    EXPECT_EQ(NativeRenderer::node(words[4]), nullptr);
}

TEST_F(RendererExecuteTest, BindingTargetsFollowsTheActiveBufferAndRenderBuffers) {
    RenderBuffer* active = makeRenderBuffer();
    RenderBuffer* other = makeRenderBuffer();
    other->resize(30, 40);
    // Making a buffer active resizes it to the given 20 × 10 and binds it.
    NativeRenderer::activeBuffer(active->id, 20, 10);
    EXPECT_EQ(active->width, 20);
    EXPECT_EQ(renderer->activeRenderBuffer(), active);
    EXPECT_EQ(renderer->boundRenderBuffer(), active);

    std::string activeFb = std::to_string(active->framebuffer->name());
    std::string otherFb = std::to_string(other->framebuffer->name());
    Texts calls = frame(
        [&](RenderCommandBuffer& b) {
            // other is bound with its 30 × 40 viewport, and the scissor's y flips against that
            // target: 40 + (−5) = 35. On the screen the same rule gives 1334 + (−110) = 1224.
            b.writeBindTarget(other->id, 30, 40);
            b.writeScissorOn(0, -5, 5, 5);
            // Id 0 binds the active buffer's framebuffer with its 20 × 10 viewport.
            b.writeBindTarget(0, 0, 0);
            // The float width 50.7 becomes 50. A height of 0 becomes 3, the same size a render
            // buffer resized to 0 × 0 gets.
            b.writeResizeTarget(other->id, 50.7f, 0);
        },
        {"glBindFramebuffer", "glViewport", "glScissor"});
    EXPECT_EQ(calls, (Texts{"glBindFramebuffer(36160, " + otherFb + ")", "glViewport(0, 0, 30, 40)",
                            "glScissor(0, 35, 5, 5)", "glBindFramebuffer(36160, " + activeFb + ")",
                            "glViewport(0, 0, 20, 10)"}));
    // Binding the active buffer by id 0 leaves the bound buffer as it was.
    EXPECT_EQ(renderer->boundRenderBuffer(), other);
    EXPECT_EQ(other->width, 50);
    EXPECT_EQ(other->height, 3);

    // Id 0 selects the screen at the root size.
    gl->clear();
    // With id 0 there is no active buffer, and the screen is bound at the root size.
    NativeRenderer::activeBuffer(0, 1, 1);
    EXPECT_EQ(renderer->activeRenderBuffer(), nullptr);
    EXPECT_EQ(gl->last("glViewport")->text(), "glViewport(0, 0, 750, 1334)");
}

TEST_F(RendererExecuteTest, QuadsOfOneTextureGoOutInOneUploadAndOneDraw) {
    RenderBuffer* buffer = makeRenderBuffer();
    buffer->resize(4, 4);
    BitmapData* data = NativeRenderer::createBitmapData(nullptr)->get();
    data->sourceKind = BitmapData::kRenderBuffer;
    data->sourceId = buffer->id;

    gl->clear();
    renderer->begin();
    // Each addQuad appends 20 floats. Each 2-triangle draw of the same id merges with the one
    // before, so 100 quads become one draw of 600 indices.
    for (int i = 0; i < 100; ++i) {
        nrbackend::addQuad(*renderer, static_cast<float>(i), 0, 4, 4);
        renderer->commands.writeTexturedTriangles(data->id, 0, 2);
    }
    renderer->end();
    EXPECT_EQ(gl->texts({"glDrawElements"}), Texts{"glDrawElements(4, 600, 5123, 0)"});
    ASSERT_EQ(gl->count("glBufferData"), 1);
    EXPECT_EQ(gl->last("glBufferData")->arg(0), GL_ARRAY_BUFFER);
    // All vertices go in one upload: 100 quads × 20 floats × 4 bytes = 8,000 bytes.
    EXPECT_EQ(gl->last("glBufferData")->arg(1), 100 * 20 * 4);
}

}  // namespace
