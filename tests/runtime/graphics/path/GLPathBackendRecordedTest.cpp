// The GL backend's calls, on the recording GL (no context).
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/graphics/gl/RecordingGL.h"
#include "runtime/graphics/path/PathContext.h"
#include "runtime/graphics/path/PathRenderer.h"
#include "support/LogCapture.h"

namespace {

using nimbo::PathRenderer;
using nimbo::RecordingGL;

constexpr std::uint32_t kOpaque = 0xff0000ffu, kTranslucent = 0xff000080u;

class GLPathBackendRecordedTest : public ::testing::Test {
protected:
    void SetUp() override {
        gl_.setReturn("glGetUniformLocation", 1);
        renderer_ = PathRenderer::create(false, 7, 8);
        ASSERT_TRUE(renderer_);
        renderer_->beginFrame(100, 100);
        gl_.clear();
    }

    int drawCalls() const { return gl_.count("glDrawElements") + gl_.count("glDrawArrays"); }

    RecordingGL gl_;
    std::unique_ptr<PathRenderer> renderer_;
};

// Only draws whose pixels come out the same merged as apart merge: rectangles and other
// convex fills in plain colours, whatever the colours (one draw in all), and strokes of one
// opaque paint (and one width).
TEST_F(GLPathBackendRecordedTest, ColourFillsMergeWhateverTheirColours) {
    struct Row {
        std::uint32_t first, second;
    } rows[] = {
        {0xff0000ffu, 0xff0000ffu},
        {0xff0000ffu, 0x0000ffffu},
        {0xff000080u, 0x00ff0040u},  // translucent: each path is drawn whole before the next
    };
    for (const Row& r : rows) {
        renderer_->beginFrame(100, 100);
        renderer_->setFillColour(r.first);
        renderer_->fillRect(0.5f, 0, 10, 10);
        renderer_->setFillColour(r.second);
        renderer_->fillRect(5, 5.5f, 10, 10);
        gl_.clear();
        renderer_->endFrame(false);
        EXPECT_EQ(gl_.count("glUniform4fv"), 1) << std::hex << r.second;
        EXPECT_EQ(drawCalls(), 1) << std::hex << r.second;
    }
    // A gradient between them splits the run.
    renderer_->beginFrame(100, 100);
    renderer_->fillRect(0, 0, 10, 10);
    const std::uint32_t gradient[] = {0, 0, 0, 0, 0, 0xff0000ffu, 0x3f800000u, 0x0000ffffu};
    renderer_->setGradient(0, sizeof gradient, gradient);
    renderer_->fillRect(0, 0, 10, 10);
    renderer_->setFillColour(0x00ff00ffu);
    renderer_->fillRect(0, 0, 10, 10);
    gl_.clear();
    renderer_->endFrame(false);
    EXPECT_EQ(gl_.count("glUniform4fv"), 3);
}

// A rectangle on whole pixels is two triangles when a unit is a pixel; otherwise it brings
// its antialiased fringe.
TEST_F(GLPathBackendRecordedTest, WholePixelRectanglesAreTwoTriangles) {
    struct Row {
        bool unitIsPixel;
        float x;
        int vertices;
    } rows[] = {{true, 1, 4}, {true, 1.5f, 14}, {false, 1, 14}};
    for (const Row& r : rows) {
        renderer_->beginFrame(100, 100);
        renderer_->setUnitIsPixel(r.unitIsPixel);
        renderer_->fillRect(r.x, 2, 10, 10);
        gl_.clear();
        renderer_->endFrame(false);
        double uploaded = 0;
        for (const nimbo::GLCall& call : gl_.calls())
            if (std::string(call.name) == "glBufferSubData" && call.arg(0) == GL_ARRAY_BUFFER) uploaded += call.arg(2);
        // Each vertex: position and texture coordinate, then its colour.
        EXPECT_EQ(uploaded, r.vertices * 8 * sizeof(float)) << r.unitIsPixel << " " << r.x;
    }
}

// The vertex and index buffers keep their storage from flush to flush (new storage costs
// the GL an allocation and a clear); a frame that outgrows it gets larger storage.
TEST_F(GLPathBackendRecordedTest, FlushesKeepTheirBufferStorage) {
    struct Row {
        int rectangles;
        int reallocations;
    } rows[] = {{1, 2}, {1, 0}, {20, 0}, {2000, 2}, {1500, 0}};
    for (const Row& r : rows) {
        renderer_->beginFrame(100, 100);
        for (int i = 0; i < r.rectangles; ++i) renderer_->fillRect(0.5f, 0.5f, 10, 10);
        gl_.clear();
        renderer_->endFrame(false);
        EXPECT_EQ(gl_.count("glBufferData"), r.reallocations) << r.rectangles;
        EXPECT_EQ(gl_.count("glBufferSubData"), 3) << r.rectangles;
    }
}

// Opaque rectangles on whole pixels replace what lies under them: their run draws with
// blending off. A translucent or fringed one after them starts a blended run of its own.
TEST_F(GLPathBackendRecordedTest, OpaqueWholePixelRunsDrawWithoutBlending) {
    struct Row {
        std::uint32_t colour;
        float x;
        std::vector<bool> blended;  // per draw
    } rows[] = {{kOpaque, 1, {false}}, {kTranslucent, 1, {false, true}}, {kOpaque, 1.5f, {false, true}}};
    for (const Row& r : rows) {
        renderer_->beginFrame(100, 100);
        renderer_->setUnitIsPixel(true);
        renderer_->setFillColour(kOpaque);
        renderer_->fillRect(1, 2, 10, 10);
        renderer_->setFillColour(r.colour);
        renderer_->fillRect(r.x, 20, 10, 10);
        gl_.clear();
        renderer_->endFrame(false);
        bool blending = false;
        std::vector<bool> blended;
        for (const nimbo::GLCall& call : gl_.calls()) {
            const std::string name = call.name;
            if ((name == "glEnable" || name == "glDisable") && call.arg(0) == GL_BLEND) blending = name == "glEnable";
            if (name == "glDrawElements") blended.push_back(blending);
        }
        EXPECT_EQ(blended, r.blended) << std::hex << r.colour << " " << r.x;
        EXPECT_TRUE(blending) << "blending is on again after the frame";
    }
}

// An opaque plain fill whose outline is a box holding the whole view is a clear of the
// viewport; any other fill is drawn.
TEST_F(GLPathBackendRecordedTest, OnlyOpaqueFillsOfTheWholeViewAreClears) {
    struct Row {
        const char* what;
        std::uint32_t colour;
        float x, y, w, h;
        float turn;  // radians about the view's centre
        bool mirrored;
        bool clipped;
        bool clears;
    } rows[] = {
        {"the view", kOpaque, 0, 0, 100, 100, 0, false, false, true},
        {"beyond the view", kOpaque, -5, -5, 200, 200, 0, false, false, true},
        {"mirrored", kOpaque, 0, 0, 100, 100, 0, true, false, true},
        {"translucent", kTranslucent, 0, 0, 100, 100, 0, false, false, false},
        {"a column short", kOpaque, 0, 0, 99, 100, 0, false, false, false},
        {"half a pixel off", kOpaque, 0.5f, 0, 100, 100, 0, false, false, false},
        {"turned, holding the view", kOpaque, -150, -150, 400, 400, 0.5f, false, false, false},
        {"under a clip", kOpaque, 0, 0, 100, 100, 0, false, true, false},
        {"infinite", kOpaque, 0, 0, INFINITY, INFINITY, 0, false, false, false},
        {"not a number", kOpaque, 0, 0, NAN, 100, 0, false, false, false},
    };
    for (const Row& r : rows) {
        renderer_->beginFrame(100, 100);
        renderer_->setUnitIsPixel(true);
        renderer_->save();
        if (r.clipped) {
            renderer_->beginPath();
            renderer_->rect(10, 10, 20, 20);
            renderer_->clip();
        }
        if (r.turn != 0) {
            renderer_->translate(50, 50);
            renderer_->rotate(r.turn);
            renderer_->translate(-50, -50);
        }
        if (r.mirrored) {
            renderer_->translate(100, 0);
            renderer_->scale(-1, 1);
        }
        renderer_->setFillColour(r.colour);
        renderer_->fillRect(r.x, r.y, r.w, r.h);
        renderer_->restore();
        gl_.clear();
        renderer_->endFrame(false);
        // The fill's colour (opaque red) goes to a clear, which the clear colour follows.
        bool cleared = false, restored = false;
        for (const nimbo::GLCall& call : gl_.calls()) {
            const std::string name = call.name;
            if (name == "glClearColor") {
                restored = cleared && call.arg(0) == 0;
                if (call.arg(0) == 1 && call.arg(3) == 1) cleared = true;
            }
            if (name == "glClear" && cleared && !restored) EXPECT_TRUE(static_cast<int>(call.arg(0)) & GL_COLOR_BUFFER_BIT);
        }
        EXPECT_EQ(cleared, r.clears) << r.what;
        EXPECT_EQ(restored, r.clears) << r.what << ": the clear colour is put back";
        if (r.clears) EXPECT_EQ(drawCalls(), 0) << r.what;
    }
}

TEST_F(GLPathBackendRecordedTest, OnlyOpaqueEqualStrokesMerge) {
    // Opaque strokes of one width merge into one call, strokes of two widths keep their own
    // antialiasing. An opaque stroke is one pass (a pixel it covers twice comes out the
    // same); a translucent one takes three stencil passes, so that it covers each pixel once.
    struct Row {
        std::uint32_t colour;
        float second;
        int draws;
    } rows[] = {{kOpaque, 2.0f, 1}, {kOpaque, 6.0f, 2}, {kTranslucent, 2.0f, 6}};
    for (const Row& r : rows) {
        renderer_->beginFrame(100, 100);
        renderer_->setStrokeColour(r.colour);
        for (float width : {2.0f, r.second}) {
            renderer_->beginPath();
            renderer_->setStrokeWidth(width);
            renderer_->moveTo(10, 10);
            renderer_->lineTo(90, 10 + width * 10);
            renderer_->stroke();
        }
        gl_.clear();
        renderer_->endFrame(false);
        EXPECT_EQ(gl_.count("glDrawElements"), r.draws) << std::hex << r.colour << " " << r.second;
    }

    // Two stencil fills never merge: each counts its own windings.
    renderer_->beginFrame(100, 100);
    for (float x : {0.0f, 20.0f}) {
        renderer_->beginPath();
        renderer_->moveTo(x, 0);
        renderer_->lineTo(x + 10, 0);
        renderer_->lineTo(x + 5, 5);
        renderer_->lineTo(x + 10, 10);
        renderer_->lineTo(x, 10);
        renderer_->fill();
    }
    gl_.clear();
    renderer_->endFrame(false);
    EXPECT_EQ(gl_.count("glUniform4fv"), 4);
}

// Saves nested deep, each with a rectangle clipped and a fill under it: one level more costs
// the GL the same draws and clears at any depth, since each rectangle, cut to those under
// it, stands for them alone. Saves and clips with nothing drawn between them cost no clear.
TEST_F(GLPathBackendRecordedTest, ALevelOfNestedClipsCostsTheSameAtAnyDepth) {
    struct Cost {
        int draws, clears;
    };
    auto frame = [&](int depth, bool filled) {
        renderer_->beginFrame(100, 100);
        for (int i = 0; i < depth; ++i) {
            renderer_->save();
            renderer_->beginPath();
            renderer_->rect(static_cast<float>(i % 7), static_cast<float>(i % 5), 90, 90);
            renderer_->clip();
            renderer_->translate(0.01f, 0.01f);
            if (filled) renderer_->fillRect(0, 0, 10, 10);
        }
        for (int i = 0; i < depth; ++i) renderer_->restore();
        gl_.clear();
        renderer_->endFrame(false);
        return Cost{drawCalls(), gl_.count("glClear")};
    };
    for (bool filled : {true, false}) {
        const Cost shallow = frame(16, filled), shallowPlusOne = frame(17, filled);
        const Cost deep = frame(4095, filled), deepPlusOne = frame(4096, filled);
        EXPECT_EQ(deepPlusOne.draws - deep.draws, shallowPlusOne.draws - shallow.draws) << filled;
        EXPECT_EQ(deepPlusOne.clears - deep.clears, shallowPlusOne.clears - shallow.clears) << filled;
        if (!filled) {
            EXPECT_EQ(deepPlusOne.draws, 0);
            EXPECT_LE(deepPlusOne.clears, 1);  // the layer, once, when the first clip comes in
        }
    }
}

TEST_F(GLPathBackendRecordedTest, FlushSetsFacingFromTheFlip) {
    for (int flip : {0, 1}) {
        renderer_->beginFrame(100, 100);
        renderer_->fillRect(0, 0, 10, 10);
        gl_.clear();
        renderer_->endFrame(flip != 0);
        const nimbo::GLCall* front = gl_.last("glFrontFace");
        ASSERT_TRUE(front);
        // Off-screen draws clockwise-front; the flip turns it.
        EXPECT_EQ(front->arg(0), flip ? GL_CCW : GL_CW);
        ASSERT_TRUE(gl_.last("glUniform1i"));
        EXPECT_EQ(gl_.last("glUniform1i")->arg(1), flip);
    }
    // A frame without calls draws nothing.
    renderer_->beginFrame(100, 100);
    gl_.clear();
    renderer_->endFrame(false);
    EXPECT_EQ(drawCalls(), 0);
    EXPECT_EQ(gl_.count("glUseProgram"), 0);
}

TEST_F(GLPathBackendRecordedTest, NonPowerOfTwoTexturesDropRepeat) {
    testsupport::LogCapture log;
    auto& params = renderer_->context().params();
    int id = params.createTexture(params.user, nimbo::kTextureRGBA, 100, 60,
                                  nimbo::kTextureRepeatX | nimbo::kTextureRepeatY, nullptr);
    EXPECT_GT(id, 0);
    bool logged = false;
    for (const auto& line : log.lines())
        if (line.text.find("Repeat X/Y is not supported for non power-of-two textures (100 x 60)") != std::string::npos)
            logged = true;
    EXPECT_TRUE(logged);
    int wraps = 0;
    for (const nimbo::GLCall& call : gl_.calls())
        if (std::string(call.name) == "glTexParameteri" &&
            (call.arg(1) == GL_TEXTURE_WRAP_S || call.arg(1) == GL_TEXTURE_WRAP_T)) {
            EXPECT_EQ(call.arg(2), GL_CLAMP_TO_EDGE);
            ++wraps;
        }
    EXPECT_EQ(wraps, 2);
    gl_.clear();
    params.deleteTexture(params.user, id);
    EXPECT_EQ(gl_.count("glDeleteTextures"), 1);
}

TEST_F(GLPathBackendRecordedTest, ShaderFailureFailsCreation) {
    testsupport::LogCapture log;
    gl_.setInteger(GL_COMPILE_STATUS, 0);
    gl_.setInfoLog("bad shader");
    EXPECT_FALSE(PathRenderer::create(true, 0, 0));
    bool logged = false;
    for (const auto& line : log.lines())
        if (line.level == "ERROR" && line.text.find("Shader shader/vert error:") != std::string::npos) logged = true;
    EXPECT_TRUE(logged);
}

}  // namespace
