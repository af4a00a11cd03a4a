// The batch on Mesa: every canvas 2D command leaves the canvas in the state and with the
// pixels of the direct operation, and a small WebGL scene sent through the batch gives the
// GL call sequence and the picture of the same scene drawn by direct calls.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BatchRig.h"
#include "support/LogCapture.h"
#include "tests/runtime/graphics/canvas/CanvasFixture.h"
#include "tests/runtime/graphics/gl/GLContextFixture.h"

namespace {

using glbatchtest::F;
using glbatchtest::join;
using glbatchtest::S;
using glbatchtest::Words;
using Canvas = nimbo::CanvasRenderingContext2D;

// What a canvas command can change: transform, styles, text settings, size and pixels.
struct CanvasState {
    // Six values copied from currentTransform(). The test also compares this field on its own, so
    // a mismatch prints the numbers before the whole-state check fails.
    std::vector<float> transform;
    // Colours as the packed 32-bit words the canvas reports, written in this test as, for example,
    // 0x336699ff.
    std::uint32_t fill = 0, stroke = 0;
    float fontSize = 0;
    bool bold = false, italic = false;
    int baseline = 0, align = 0, width = 0, height = 0;
    std::string family, fontPath;
    std::vector<std::uint8_t> pixels;
    // The defaulted comparison checks every field memberwise, the pixel vector included, so a
    // single differing byte fails the row.
    bool operator==(const CanvasState&) const = default;
};

// Snapshot of everything a command can change. The pixel buffer follows the canvas's current size,
// so the row that resizes to 48 × 32 compares 48 * 32 * 4 = 6144 bytes on both sides.
CanvasState stateOf(Canvas& c) {
    CanvasState s;
    s.transform.assign(c.currentTransform(), c.currentTransform() + 6);
    s.fill = c.fillColour();
    s.stroke = c.strokeColour();
    s.fontSize = c.fontSize();
    s.bold = c.bold();
    s.italic = c.italic();
    s.baseline = c.textBaseline();
    s.align = c.textAlign();
    s.width = c.width();
    s.height = c.height();
    s.family = c.textStyle().family;
    s.fontPath = c.textStyle().fontPath;
    s.pixels.resize(static_cast<size_t>(4 * c.width() * c.height()));
    c.nativeGetImageData(0, 0, c.width(), c.height(), s.pixels.data());
    return s;
}

// Uses the fixture's make() and its canvases list.
class GLBatchCanvasTest : public canvastest::CanvasTest {};

// Each row runs once as direct calls and once as command words on its own fresh canvas, and then
// the two states are compared. Both sides end by setting fill style 0x336699ff. If a row's words
// were miscounted, that trailing 3029 would be misread and the fill colours would differ.
TEST_F(GLBatchCanvasTest, EveryCanvasCommandRunsTheDirectOperation) {
    struct Row {
        Words words;
        std::function<void(Canvas&)> direct;
    };
    const Row rows[] = {
        {{3001, F(0.5f)}, [](Canvas& c) { c.rotate(0.5f); }},
        {{3002, F(2), F(0.5f)}, [](Canvas& c) { c.scale(2, 0.5f); }},
        {{3003, F(3), F(4)}, [](Canvas& c) { c.translate(3, 4); }},
        {{3004, F(1), F(0.5f), F(0), F(1), F(2), F(3)}, [](Canvas& c) { c.transform(1, 0.5f, 0, 1, 2, 3); }},
        {{3005, F(2), F(0), F(0), F(2), F(1), F(1)}, [](Canvas& c) { c.setTransform(2, 0, 0, 2, 1, 1); }},
        {{3006, 3003, F(5), F(5), 3007}, [](Canvas& c) {
             // The expected transform is the one from before save, so the batched 3006 and 3007
             // words must pair the same way.
             c.save();
             c.translate(5, 5);
             c.restore();
         }},
        {{3009, GL_TEXTURE_2D, 0, GL_RGBA}, [](Canvas& c) { c.copyTexImage2DToCurrentTexture(GL_TEXTURE_2D, 0, GL_RGBA); }},
        {{3010, GL_TEXTURE_2D, 0, 1, 2}, [](Canvas& c) { c.copyTexSubImage2DToCurrentTexture(GL_TEXTURE_2D, 0, 1, 2); }},
        {{3011, 3013, F(4), F(4), 3014, F(40), F(8), 3014, F(10), F(50), 3012, 3015},
         [](Canvas& c) {
             // The row's words follow these calls in order: 3011, 3013, 3014 twice, 3012, 3015.
             c.beginPath();
             c.moveTo(4, 4);
             c.lineTo(40, 8);
             c.lineTo(10, 50);
             c.closePath();
             c.fill();
         }},
        {{3030, F(6), 3031, 1, 3032, 0x00ff00ffu, 3011, 3013, F(8), F(8), 3018, F(20), F(0), F(40), F(60), F(56), F(20),
          3019, F(30), F(30), F(8), F(56), 3017},
         [](Canvas& c) {
             // Line width, cap and stroke colour are set before the path begins, matching 3030,
             // 3031 and 3032 ahead of 3011.
             c.nativeSetLineWidth(6);
             c.nativeSetLineCap(1);
             c.nativeSetStrokeStyle(0x00ff00ff);
             c.beginPath();
             c.moveTo(8, 8);
             c.bezierCurveTo(20, 0, 40, 60, 56, 20);
             c.quadraticCurveTo(30, 30, 8, 56);
             c.stroke();
         }},
        // nativeArc's direction is true only for a word of exactly 1.
        {{3011, 3020, F(32), F(32), F(20), F(0), F(3), 2, 3015},
         [](Canvas& c) {
             // The direction word here is 2, not 0, so reading any non-zero word as true would
             // turn this row into the next one.
             c.beginPath();
             c.nativeArc(32, 32, 20, 0, 3, false);
             c.fill();
         }},
        {{3011, 3020, F(32), F(32), F(20), F(0), F(3), 1, 3015},
         [](Canvas& c) {
             c.beginPath();
             c.nativeArc(32, 32, 20, 0, 3, true);
             c.fill();
         }},
        {{3028, F(0.5f), 3029, 0xff0000ffu, 3036, F(2), F(3), F(30), F(20), 3034, 5, 5, 10, 10},
         [](Canvas& c) {
             // Alpha 0.5 applies to the fillRect. The clearRect row (3034) takes plain integer
             // words, while 3036 takes float words.
             c.nativeSetGlobalAlpha(0.5f);
             c.nativeSetFillStyle(0xff0000ff);
             c.fillRect(2, 3, 30, 20);
             c.clearRect(5, 5, 10, 10);
         }},
        {{3011, 3037, F(0), F(0), F(20), F(20), 3035, 3036, F(0), F(0), F(64), F(64)},
         [](Canvas& c) {
             // The clip limits the following full-canvas fill to the 20 × 20 square, so the pixels
             // check clipping itself.
             c.beginPath();
             c.rect(0, 0, 20, 20);
             c.clip();
             c.fillRect(0, 0, 64, 64);
         }},
        {join({{3022}, S("DejaVu Sans")}), [](Canvas& c) { c.nativeSetFontPath("DejaVu Sans"); }},
        {join({{3024}, S("top")}), [](Canvas& c) { c.nativeSetTextBaseline("top"); }},
        {join({{3025}, S("end")}), [](Canvas& c) { c.nativeSetTextAlign("end"); }},
        // Font flags are true only for a word of exactly 1.
        {{3033, F(20), 1, 0x101}, [](Canvas& c) { c.nativeSetFontInfo(20, true, false); }},
        {join({{3033, F(24), 0, 0, 3039, F(4), F(40)}, S("Abc"), {3038, F(4), F(60)}, S("Wxyz")}),
         [](Canvas& c) {
             // In the words, each text command is followed by its two coordinates and then the
             // string's words.
             c.nativeSetFontInfo(24, false, false);
             c.fillText("Abc", 4, 40);
             c.strokeText("Wxyz", 4, 60);
         }},
        {{3041, 48, 3042, 32}, [](Canvas& c) {
             // Both sizes are plain integer words, 48 and 32.
             c.setCanvasWidth(48);
             c.setCanvasHeight(32);
         }},
        {{3040}, [](Canvas& c) { c.drawToDrawingBuffer(); }},
    };
    // Same effect as the trailing 3029, 0x336699ff words on the batched side.
    auto finish = [](Canvas& c) { c.nativeSetFillStyle(0x336699ff); };
    for (const Row& row : rows) {
        // Names the row by its first word and length, for example "command 3011 of 12 words" for
        // the path row.
        SCOPED_TRACE("command " + std::to_string(row.words[0]) + " of " + std::to_string(row.words.size()) + " words");
        Canvas* direct = make(false);
        row.direct(*direct);
        finish(*direct);
        CanvasState expected = stateOf(*direct);

        // A second fresh canvas, so the batch starts from the same state the direct side did.
        Canvas* batched = make(false);
        auto batch = nimbo::ObjectRef<nimbo::GLBatch>::adopt(new nimbo::GLBatch());
        // 4001 followed by the target id selects this canvas before the row's words. A 12-word row
        // makes a 16-word buffer.
        Words words = join({{4001, batch->addTarget(batched)}, row.words, {3029, 0x336699ffu}});
        // Takes the buffer, its length in bytes (4 per word, 64 for 16 words) and the word count.
        batch->flush(words.data(), words.size() * 4, static_cast<std::int64_t>(words.size()));
        CanvasState actual = stateOf(*batched);
        EXPECT_EQ(actual.transform, expected.transform);
        EXPECT_TRUE(actual == expected);
        // Clears the fixture's canvas list before the next row.
        canvases.clear();
    }
}

// 3027 takes a count n followed by n words, the first of them the image id. The n = 3, 5 and 9
// forms each report the missing image once.
TEST_F(GLBatchCanvasTest, DrawImageArgumentCounts) {
    Canvas* canvas = make(false);
    auto batch = nimbo::ObjectRef<nimbo::GLBatch>::adopt(new nimbo::GLBatch());
    testsupport::LogCapture log;
    // No image has id 5: each drawing form reports the null image; n = 7 draws nothing and
    // skips its 9 words.
    Words words = {4001, batch->addTarget(canvas),
                   3027, 3, 5, F(1), F(2),
                   3027, 5, 5, F(1), F(2), F(3), F(4),
                   3027, 9, 5, F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8),
                   3027, 7, 5, F(1), F(2), F(3), F(4), F(5), F(6),
                   3029, 0x336699ffu};
    batch->flush(words.data(), words.size() * 4, static_cast<std::int64_t>(words.size()));
    EXPECT_EQ(log.count("ERROR", "nativeDrawImage: image is null"), 3);
    // The fill colour set after all four draw commands proves parsing resumed right after the
    // skipped form.
    EXPECT_EQ(canvas->fillColour(), 0x336699ffu);
}

// A triangle scene on a fresh 16 × 16 screen, recorded on the way to Mesa.
struct Scene {
    static constexpr int kSize = 16;
    // Each Scene is built in the same order, so the direct and batched call lists start alike. The
    // recording GL is made before the WebGL context.
    Scene() {
        gltest::setLayout(1, kSize, kSize, kSize, kSize);
        layer->setBounds(kSize, kSize);
        layer->setFrameSink(std::make_shared<gl::HeadlessFrameSink>());
        main = std::make_unique<nimbo::GLContextIOS>();
        EXPECT_TRUE(main->layoutRenderbuffers(layer));
        nimbo::WebGLHost::setMainContext(main.get());
        gl = std::make_unique<nimbo::RecordingGL>(nimbo::RecordingGL::Forward);
        context = nimbo::ObjectRef<nimbo::WebGLRenderingContext>::adopt(nimbo::WebGLRenderingContext::create(true));
    }
    // Tears down in reverse: the context is released while the GL and main context still exist,
    // then the shared state is reset so the next Scene starts fresh.
    ~Scene() {
        context = {};
        gl.reset();
        nimbo::WebGLHost::setMainContext(nullptr);
        main.reset();
        nimbo::SharedGLContext::resetForTesting();
        nimbo::CanvasLayout::reset(nullptr);
    }
    std::vector<std::string> calls() const { return glbatchtest::shownCalls(*gl); }
    std::vector<std::uint8_t> pixels() {
        // Pauses the recording GL before the read-back; the test takes calls() before pixels().
        gl->setPaused(true);
        std::vector<std::uint8_t> out(kSize * kSize * 4);
        main->makeCurrent();
        nimbo::GLCalls::glBindFramebuffer(GL_FRAMEBUFFER, main->defaultFramebuffer());
        // glReadPixels gives the bottom row first: 16 × 16 pixels, 4 bytes each.
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }

    // Made at member initialisation, before the constructor body sets its bounds.
    std::shared_ptr<gl::CAEAGLLayer> layer = gl::CAEAGLLayer::create();
    std::unique_ptr<nimbo::GLContextIOS> main;
    std::unique_ptr<nimbo::RecordingGL> gl;
    nimbo::ObjectRef<nimbo::WebGLRenderingContext> context;
};

const char* kVertex = "attribute vec2 a_position; void main() { gl_Position = vec4(a_position, 0.0, 1.0); }";
const char* kFragment = "precision mediump float; uniform vec4 u_colour; void main() { gl_FragColor = u_colour; }";
// Clip-space x, y pairs (0,-1), (1,-1), (1,1): the part of the right half below y = 2x - 1.
const float kTriangle[] = {0, -1, 1, -1, 1, 1};

TEST(GLBatchScene, BatchDrawsLikeDirectCalls) {
    std::vector<std::string> directCalls, batchCalls;
    std::vector<std::uint8_t> directPixels, batchPixels;
    {
        // The direct path: every call goes straight to the WebGL context.
        Scene scene;
        nimbo::WebGLRenderingContext& g = *scene.context;
        g.setCanvasWidth(16);
        g.setCanvasHeight(16);
        g.viewport(0, 0, 16, 16);
        auto vs = nimbo::ObjectRef<nimbo::WebGLShader>::adopt(g.createShader(GL_VERTEX_SHADER));
        auto fs = nimbo::ObjectRef<nimbo::WebGLShader>::adopt(g.createShader(GL_FRAGMENT_SHADER));
        g.shaderSource(vs.get(), kVertex);
        g.shaderSource(fs.get(), kFragment);
        g.compileShader(vs.get());
        g.compileShader(fs.get());
        auto program = nimbo::ObjectRef<nimbo::WebGLProgram>::adopt(g.createProgram());
        g.attachShader(program.get(), vs.get());
        g.attachShader(program.get(), fs.get());
        g.bindAttribLocation(program.get(), 0, "a_position");
        g.linkProgram(program.get());
        g.useProgram(program.get());
        auto buffer = nimbo::ObjectRef<nimbo::WebGLBuffer>::adopt(g.createBuffer());
        g.bindBuffer(GL_ARRAY_BUFFER, buffer.get());
        g.bufferData(GL_ARRAY_BUFFER, nimbo::WebGLArray{kTriangle, sizeof kTriangle, nimbo::TypedArrayView::Float32},
                     GL_STATIC_DRAW);
        g.enableVertexAttribArray(0);
        g.vertexAttribPointer(0, 2, GL_FLOAT, false, 0, 0);
        g.clearColor(0, 0, 1, 1);
        g.clear(GL_COLOR_BUFFER_BIT);
        GLint colour = g.getUniformLocation(program.get(), "u_colour");
        g.uniform4f(colour, 1, 0.5f, 0, 1);
        g.drawArrays(GL_TRIANGLES, 0, 3);
        directCalls = scene.calls();
        directPixels = scene.pixels();
    }
    {
        // The batched path: the same calls as words, with the data-carrying ones made directly
        // between flushes.
        Scene scene;
        auto batch = nimbo::ObjectRef<nimbo::GLBatch>::adopt(new nimbo::GLBatch());
        // The id that follows 4001 in each flush.
        const std::uint32_t t = batch->addTarget(scene.context.get());
        std::vector<nimbo::ObjectRef<nimbo::BatchObject>> objects;
        // The words refer to these objects as 1 to 4 in creation order, so objects[0] holds the
        // vertex shader that 94, 1 creates.
        for (int k = 0; k < 4; ++k) objects.push_back(nimbo::ObjectRef<nimbo::BatchObject>::adopt(new nimbo::BatchObject(batch.get())));
        auto flush = [&](const Words& words) {
            batch->flush(words.data(), words.size() * 4, static_cast<std::int64_t>(words.size()));
        };
        // The calls that return values or carry data go directly, after a flush, as the
        // script sends them.
        flush({4001, t, 4004, 16, 4005, 16, 89, 0, 0, 16, 16, 94, 1, GL_VERTEX_SHADER, 94, 2, GL_FRAGMENT_SHADER});
        nimbo::WebGLRenderingContext& g = *scene.context;
        g.shaderSource(static_cast<nimbo::WebGLShader*>(objects[0]->object()), kVertex);
        g.shaderSource(static_cast<nimbo::WebGLShader*>(objects[1]->object()), kFragment);
        // Compiles, program 3, attaching shaders 1 and 2, binding "a_position", link, use, then
        // buffer 4 created and bound.
        flush(join({{4001, t, 17, 1, 17, 2, 92, 3, 2, 3, 1, 2, 3, 2, 98, 3, 0}, S("a_position"),
                    {45, 3, 78, 3, 90, 4, 3, GL_ARRAY_BUFFER, 4}}));
        // Runs after the flush that bound buffer 4, so the data goes into it.
        g.bufferData(GL_ARRAY_BUFFER, nimbo::WebGLArray{kTriangle, sizeof kTriangle, nimbo::TypedArrayView::Float32},
                     GL_STATIC_DRAW);
        // Enabling attribute 0, its pointer, the clear colour and the clear, in the direct block's
        // order.
        flush({4001, t, 36, 0, 88, 0, 2, GL_FLOAT, 0, 0, 0, 13, F(0), F(0), F(1), F(1), 12, GL_COLOR_BUFFER_BIT});
        // The location goes into a batch object, as the batch's getUniformLocation puts it.
        objects.push_back(nimbo::ObjectRef<nimbo::BatchObject>::adopt(new nimbo::BatchObject(batch.get())));
        objects[4]->setLocation(
            g.getUniformLocationObject(static_cast<nimbo::WebGLProgram*>(objects[2]->object()), "u_colour"));
        // uniform4f on location 5, then drawArrays of 3 vertices.
        flush({4001, t, 71, 5, F(1), F(0.5f), F(0), F(1), 33, GL_TRIANGLES, 0, 3});
        batchCalls = scene.calls();
        batchPixels = scene.pixels();
    }
    // Equal call lists show the batch issued the same GL sequence, not only the same picture.
    EXPECT_EQ(batchCalls, directCalls);
    EXPECT_EQ(batchPixels, directPixels);
    // The scene drew: orange in the lower right, the clear colour in the upper left.
    auto at = [&](int x, int y) {
        // At (14, 1), byte offset (16 + 14) * 4 = 120, near the bottom row. Clip position (0.8125,
        // -0.8125) lies inside the triangle.
        const std::uint8_t* p = &batchPixels[(y * 16 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    // 0.5 * 255 = 127.5 is stored as 128.
    EXPECT_EQ(at(14, 1), (std::vector<int>{255, 128, 0, 255}));
    // Clip x = -0.8125 is left of the triangle, so the clear colour remains.
    EXPECT_EQ(at(1, 14), (std::vector<int>{0, 0, 255, 255}));
}

}  // namespace
