// WebGL drawing on Mesa: a coloured triangle on the on-screen context read back with
// readPixels and exported with toDataURL; a program whose first draw the GL cannot make in
// time refused at its link; pixel uploads with flip and premultiply read back
// through a framebuffer; what WebGL 1 samples of a texture; copies from framebuffers; the
// drawing buffer across resizes and frames; what shaders see of the on-screen canvas at the
// screen's scales; exports the right way up; render targets through a memory warning.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "WebGLFixture.h"
#include "platform/foundation/AppHome.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "platform/gl/ShaderCompileWatch.h"
#include "runtime/graphics/gl/GLFrame.h"
#include "runtime/graphics/gl/GLContextFixture.h"
#include "runtime/core/tasks/AsyncTaskManager.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/image/ImageCache.h"
#include "runtime/graphics/image/ImageCodec.h"
#include "runtime/services/files/FileSystem.h"
#include "runtime/services/files/FileUtils.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using namespace nimbo;
using webgltest::adopt;

constexpr int kSize = 16;

const char* kVertexShader =
    "attribute vec2 a_position; attribute vec3 a_colour; varying vec3 v_colour;"
    "void main() { gl_Position = vec4(a_position, 0.0, 1.0); v_colour = a_colour; }";
const char* kFragmentShader =
    "precision mediump float; varying vec3 v_colour; uniform float u_alpha;"
    "void main() { gl_FragColor = vec4(v_colour, u_alpha); }";

// The processor seconds the process has used, the GL's threads included.
double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A fragment shader of the samplers and of `reads` texture reads side by side (read(i) the
// i-th), with a number of the run's own, which keeps the GL's shader cache from answering for
// an earlier run.
std::string textureReads(const std::string& samplers, int reads, std::string (*read)(int)) {
    std::string text = "precision mediump float; varying vec3 v_colour; " + samplers +
                       "\nvoid main() { vec4 s = vec4(v_colour, " + std::to_string(getpid()) + "." +
                       std::to_string(time(nullptr) % 1000) + ");\n";
    for (int i = 0; i < reads; ++i) text += "s += " + read(i) + ";\n";
    return text + "gl_FragColor = s; }\n";
}

std::string read2D(int i) { return "texture2D(t, v_colour.xy * " + std::to_string(i) + ".0)"; }

class WebGLPixelTest : public webgltest::WebGLTest {
protected:
    void SetUp() override {
        WebGLTest::SetUp();
        gltest::setLayout(1, kSize, kSize, kSize, kSize);
        layer->setBounds(kSize, kSize);
        layer->setFrameSink(std::make_shared<gl::HeadlessFrameSink>());
        main = std::make_unique<GLContextIOS>();
        ASSERT_TRUE(main->layoutRenderbuffers(layer));
        WebGLHost::setMainContext(main.get());
        context = adopt(WebGLRenderingContext::create(true));
        context->setCanvasWidth(kSize);
        context->setCanvasHeight(kSize);
        context->viewport(0, 0, kSize, kSize);
    }
    void TearDown() override {
        context = {};
        main.reset();
        WebGLTest::TearDown();
    }

    // A program of the two sources, each of which compiles, after its link.
    ObjectRef<WebGLProgram> linkSources(const char* vertex, const char* fragment) {
        auto program = adopt(context->createProgram());
        for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}}) {
            auto shader = adopt(context->createShader(type));
            context->shaderSource(shader.get(), source);
            context->compileShader(shader.get());
            EXPECT_EQ(context->getShaderParameter(shader.get(), GL_COMPILE_STATUS), 1)
                << context->getShaderInfoLog(shader.get());
            context->attachShader(program.get(), shader.get());
        }
        context->linkProgram(program.get());
        return program;
    }

    ObjectRef<WebGLProgram> buildProgram() {
        auto program = linkSources(kVertexShader, kFragmentShader);
        EXPECT_EQ(context->getProgramParameter(program.get(), GL_LINK_STATUS), 1);
        return program;
    }

    // The processor seconds the process spends on a draw of one triangle with the program in
    // use, read back (the GL's threads included), with no error.
    double drawSeconds() {
        const double before = processSeconds();
        context->drawArrays(GL_TRIANGLES, 0, 3);
        read();
        const double seconds = processSeconds() - before;
        EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_NO_ERROR));
        return seconds;
    }

    // Position and colour of the program's attributes from one buffer of the vertices (x, y,
    // r, g, b each); the buffer is returned for the caller to keep.
    ObjectRef<WebGLBuffer> feedVertices(WebGLProgram* program, const GLfloat* vertices, std::size_t bytes) {
        auto buffer = adopt(context->createBuffer());
        context->bindBuffer(GL_ARRAY_BUFFER, buffer.get());
        context->bufferData(GL_ARRAY_BUFFER, WebGLArray{vertices, bytes, TypedArrayView::Float32}, GL_STATIC_DRAW);
        const GLint position = context->getAttribLocation(program, "a_position");
        const GLint colour = context->getAttribLocation(program, "a_colour");
        context->vertexAttribPointer(position, 2, GL_FLOAT, false, 20, 0);
        context->vertexAttribPointer(colour, 3, GL_FLOAT, false, 20, 8);
        context->enableVertexAttribArray(position);
        context->enableVertexAttribArray(colour);
        return buffer;
    }

    // RGBA rows of the drawing buffer, bottom row first.
    std::vector<std::uint8_t> read() {
        std::vector<std::uint8_t> pixels(kSize * kSize * 4);
        context->readPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE,
                            WebGLArray{pixels.data(), pixels.size(), TypedArrayView::Uint8});
        return pixels;
    }

    std::shared_ptr<gl::CAEAGLLayer> layer = gl::CAEAGLLayer::create();
    std::unique_ptr<GLContextIOS> main;
    ObjectRef<WebGLRenderingContext> context;
};

// The shared shader compile helper's processor time lowered for a test, and its limits put
// back at the test's end.
class HelperProcessorTime {
public:
    explicit HelperProcessorTime(double seconds) : saved_(gl::ShaderCompileWatch::shared().limits()) {
        gl::ShaderCompileWatch::Limits limits = saved_;
        limits.processorSeconds = seconds;
        gl::ShaderCompileWatch::shared().setLimits(limits);
    }
    ~HelperProcessorTime() { gl::ShaderCompileWatch::shared().setLimits(saved_); }

private:
    gl::ShaderCompileWatch::Limits saved_;
};

std::uint32_t pixelAt(const std::vector<std::uint8_t>& rgba, int x, int y) {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kSize + x) * 4];
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

TEST_F(WebGLPixelTest, TriangleReadsBackAndExportsTheSamePicture) {
    testsupport::LogCapture log;
    auto program = buildProgram();
    // A red triangle over the lower-left half: (-1,-1), (1,-1), (-1,1).
    const GLfloat vertices[] = {-1, -1, 1, 0, 0, 1, -1, 1, 0, 0, -1, 1, 1, 0, 0};
    auto buffer = adopt(context->createBuffer());
    context->bindBuffer(GL_ARRAY_BUFFER, buffer.get());
    context->bufferData(GL_ARRAY_BUFFER, WebGLArray{vertices, sizeof vertices, TypedArrayView::Float32}, GL_STATIC_DRAW);
    GLint position = context->getAttribLocation(program.get(), "a_position");
    GLint colour = context->getAttribLocation(program.get(), "a_colour");
    ASSERT_GE(position, 0);
    ASSERT_GE(colour, 0);
    context->useProgram(program.get());
    context->uniform1f(context->getUniformLocation(program.get(), "u_alpha"), 1.0f);
    context->vertexAttribPointer(position, 2, GL_FLOAT, false, 20, 0);
    context->vertexAttribPointer(colour, 3, GL_FLOAT, false, 20, 8);
    context->enableVertexAttribArray(position);
    context->enableVertexAttribArray(colour);
    context->clearColor(0, 0, 1, 1);
    context->clear(GL_COLOR_BUFFER_BIT);
    context->drawArrays(GL_TRIANGLES, 0, 3);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(main->drawn);

    std::vector<std::uint8_t> pixels = read();
    EXPECT_EQ(pixelAt(pixels, 1, 1), 0xff0000ffu);                // lower left: the triangle
    EXPECT_EQ(pixelAt(pixels, kSize - 2, kSize - 2), 0x0000ffffu);  // upper right: the clear colour

    std::string url = context->toDataURL();
    ASSERT_EQ(url.rfind("data:image/png;base64,", 0), 0u);
    std::string png = dataUrlBytes(url);
    int width = 0;
    int height = 0;
    std::uint8_t* decoded = decodeImageData(png.data(), png.size(), &width, &height, GL_UNSIGNED_BYTE, 4, false, false);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(width, kSize);
    ASSERT_EQ(height, kSize);
    // The PNG is top row first: the read-back flipped.
    flipRows(pixels.data(), kSize, kSize, 4);
    std::vector<std::uint8_t> got(decoded, decoded + pixels.size());
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            ASSERT_EQ(pixelAt(got, x, y), pixelAt(pixels, x, y)) << x << "," << y;
        }
    }
    freeImageData(decoded);
    EXPECT_EQ(log.count("ERROR"), 0) << log.dump();
}

// The GL makes a program's machine code at its first draw: one whose first draw the shader
// compile helper could not finish within its processor time fails its link with a log that
// says why, and the context goes on drawing with the programs it linked.
TEST_F(WebGLPixelTest, AProgramWhoseFirstDrawOverrunsFailsItsLink) {
    // The helper starts, and judges a plain program, under the usual limits.
    auto linked = buildProgram();
    const HelperProcessorTime limit(1);
    // Side-by-side built-in calls: compiled and linked at once, seconds to make at the draw.
    std::string fragment = "precision mediump float; varying vec3 v_colour;\nvoid main() { vec4 s = vec4(v_colour, 1.0);\n";
    for (int i = 0; i < 50; ++i) {
        const std::string n = std::to_string(i);
        fragment += "s += sin(s * " + n + ".0) * cos(s * " + n + ".5) + pow(abs(s), vec4(" + n + ".0));\n";
    }
    fragment += "gl_FragColor = s; }\n";
    auto program = linkSources(kVertexShader, fragment.c_str());
    EXPECT_EQ(context->getProgramParameter(program.get(), GL_LINK_STATUS), 0);
    EXPECT_EQ(context->getProgramInfoLog(program.get()),
              "ERROR: the GL's first draw ran past 1 s of processor time on this program\n");
    context->useProgram(program.get());
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_OPERATION));

    context->useProgram(linked.get());
    context->uniform1f(context->getUniformLocation(linked.get(), "u_alpha"), 1.0f);
    context->vertexAttrib3f(context->getAttribLocation(linked.get(), "a_colour"), 0, 1, 0);
    const GLfloat vertices[] = {-1, -1, 3, -1, -1, 3};
    auto buffer = adopt(context->createBuffer());
    context->bindBuffer(GL_ARRAY_BUFFER, buffer.get());
    context->bufferData(GL_ARRAY_BUFFER, WebGLArray{vertices, sizeof vertices, TypedArrayView::Float32}, GL_STATIC_DRAW);
    const GLint position = context->getAttribLocation(linked.get(), "a_position");
    context->vertexAttribPointer(position, 2, GL_FLOAT, false, 0, 0);
    context->enableVertexAttribArray(position);
    context->drawArrays(GL_TRIANGLES, 0, 3);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(pixelAt(read(), kSize / 2, kSize / 2), 0x00ff00ffu);
}

// This GL makes a program's machine code at its first draw, for the state of the textures the
// draw samples. The helper draws each program with a texture of its kind on every sampler:
// one it passed costs the process's first textured draw about what it cost the helper, within
// the helper's limit, and one whose textured draw runs past the limit fails its link.
TEST_F(WebGLPixelTest, AProgramsFirstTexturedDrawStaysWithinTheHelpersLimit) {
    struct Case {
        const char* what;
        const char* samplers;
        int reads;
        std::string (*read)(int i);
    };
    // Texture reads side by side: compiled and linked at once, and several times dearer to
    // make for textures filtered linearly than for none.
    const Case cases[] = {
        {"2D", "uniform sampler2D t;", 150, read2D},
        {"cube", "uniform samplerCube c;", 100,
         [](int i) { return "textureCube(c, v_colour * " + std::to_string(i) + ".0)"; }},
        // Both kinds in one program: each sampler needs a unit of its own.
        {"a 2D array and a cube", "uniform sampler2D t[2]; uniform samplerCube c;", 120, [](int i) {
             return i % 2 ? "texture2D(t[" + std::to_string(i / 2 % 2) + "], v_colour.xy * " + std::to_string(i) + ".0)"
                          : "textureCube(c, v_colour * " + std::to_string(i) + ".0)";
         }},
    };
    auto plain = buildProgram();
    const HelperProcessorTime limit(1);
    const GLfloat vertices[] = {-1, -1, 3, -1, -1, 3};
    auto buffer = adopt(context->createBuffer());
    context->bindBuffer(GL_ARRAY_BUFFER, buffer.get());
    context->bufferData(GL_ARRAY_BUFFER, WebGLArray{vertices, sizeof vertices, TypedArrayView::Float32}, GL_STATIC_DRAW);
    // The game's textures, filtered linearly and repeated (the helper's are clamped): the GL
    // makes the program's code for them at the draw. Units 0 and 1 hold a 2D one, unit 2 a cube.
    std::uint8_t texels[2 * 2 * 4] = {};
    WebGLArray pixels{texels, sizeof texels, TypedArrayView::Uint8};
    std::vector<ObjectRef<WebGLTexture>> textures;
    for (GLenum unit = 0; unit < 3; ++unit) {
        const GLenum target = unit < 2 ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
        textures.push_back(adopt(context->createTexture()));
        context->activeTexture(GL_TEXTURE0 + unit);
        context->bindTexture(target, textures.back().get());
        for (GLenum image : unit < 2 ? std::vector<GLenum>{GL_TEXTURE_2D}
                                     : std::vector<GLenum>{GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                                                           GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                                                           GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z})
            context->texImage2D(image, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, &pixels);
        context->texParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        context->texParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto program = linkSources(kVertexShader, textureReads(c.samplers, c.reads, c.read).c_str());
        if (context->getProgramParameter(program.get(), GL_LINK_STATUS) == 0) {
            EXPECT_EQ(context->getProgramInfoLog(program.get()),
                      "ERROR: the GL's first draw ran past 1 s of processor time on this program\n");
            continue;
        }
        context->useProgram(program.get());
        context->uniform1i(context->getUniformLocation(program.get(), "t[1]"), 1);
        context->uniform1i(context->getUniformLocation(program.get(), "c"), 2);
        const GLint position = context->getAttribLocation(program.get(), "a_position");
        context->vertexAttribPointer(position, 2, GL_FLOAT, false, 0, 0);
        context->enableVertexAttribArray(position);
        // The helper's limit, with room for a machine whose other work slows the GL's.
        EXPECT_LT(drawSeconds(), 1.5);
    }
}

// A game that draws a program from textures of the helper's kind (filtered linearly, clamped)
// into its drawing buffer finds the machine code the helper made for it in the GL's shader
// cache: its first draw costs it next to nothing.
TEST_F(WebGLPixelTest, AFirstDrawAsTheHelperDrewItFindsItsCodeMade) {
    if (const char* off = std::getenv("MESA_SHADER_CACHE_DISABLE"); off && std::string(off) != "false")
        GTEST_SKIP() << "the GL keeps no shader cache here";
    auto program = linkSources(kVertexShader, textureReads("uniform sampler2D t;", 60, read2D).c_str());
    ASSERT_EQ(context->getProgramParameter(program.get(), GL_LINK_STATUS), 1) << context->getProgramInfoLog(program.get());
    auto texture = adopt(context->createTexture());
    context->bindTexture(GL_TEXTURE_2D, texture.get());
    std::uint8_t texels[2 * 2 * 4] = {};
    WebGLArray pixels{texels, sizeof texels, TypedArrayView::Uint8};
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, &pixels);
    for (auto [name, value] : {std::pair{GL_TEXTURE_MIN_FILTER, GL_LINEAR}, {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                               {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE}, {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}})
        context->texParameteri(GL_TEXTURE_2D, name, value);
    context->useProgram(program.get());
    const GLfloat vertices[] = {-1, -1, 0, 0, 0, 3, -1, 1, 0, 0, -1, 3, 0, 1, 0};
    auto buffer = feedVertices(program.get(), vertices, sizeof vertices);
    // Made anew here, the code takes over half a second.
    EXPECT_LT(drawSeconds(), 0.2);
}

// The on-screen context shows its canvas scaled: a copy into a texture takes the canvas
// pixels at the size asked, and zeros where the rectangle leaves the drawing buffer.
TEST_F(WebGLPixelTest, CopyFromTheScreenTakesCanvasPixelsAndZerosOutside) {
    constexpr int kCanvas = kSize / 2;
    gltest::setLayout(1, kSize, kSize, kCanvas, kCanvas);  // each canvas pixel covers 2 x 2 screen pixels
    context->setCanvasWidth(kCanvas);
    context->setCanvasHeight(kCanvas);
    context->clearColor(1, 0, 0, 1);
    context->clear(GL_COLOR_BUFFER_BIT);  // the whole screen, inside the canvas and around it
    auto texture = adopt(context->createTexture());
    context->bindTexture(GL_TEXTURE_2D, texture.get());
    context->copyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kCanvas / 2, kCanvas / 2, kCanvas, kCanvas, 0);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_NO_ERROR));

    auto framebuffer = adopt(context->createFramebuffer());
    context->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    context->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.get(), 0);
    ASSERT_EQ(context->checkFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    auto expectTexels = [&](const char* what, auto expected) {
        std::vector<std::uint8_t> texels(kCanvas * kCanvas * 4, 0x55);
        context->readPixels(0, 0, kCanvas, kCanvas, GL_RGBA, GL_UNSIGNED_BYTE,
                            WebGLArray{texels.data(), texels.size(), TypedArrayView::Uint8});
        for (int y = 0; y < kCanvas; ++y) {
            for (int x = 0; x < kCanvas; ++x) {
                const std::uint8_t* p = &texels[(static_cast<std::size_t>(y) * kCanvas + x) * 4];
                const std::uint32_t got = (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
                                          (std::uint32_t(p[2]) << 8) | p[3];
                ASSERT_EQ(got, expected(x, y)) << what << " at " << x << "," << y;
            }
        }
    };
    expectTexels("copy", [](int x, int y) { return x < kCanvas / 2 && y < kCanvas / 2 ? 0xff0000ffu : 0u; });

    // A sub-copy writes the canvas pixels it reaches and leaves the texels beyond the canvas.
    context->bindFramebuffer(GL_FRAMEBUFFER, nullptr);
    context->clearColor(0, 1, 0, 1);
    context->clear(GL_COLOR_BUFFER_BIT);
    context->copyTexSubImage2D(GL_TEXTURE_2D, 0, 1, 0, kCanvas - 2, 0, 4, 1);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_NO_ERROR));
    context->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    expectTexels("sub-copy", [](int x, int y) {
        if (y == 0 && (x == 1 || x == 2)) return 0x00ff00ffu;
        return x < kCanvas / 2 && y < kCanvas / 2 ? 0xff0000ffu : 0u;
    });
}

// Script draws may reach past a buffer's end: the contexts ask for robust buffer access.
TEST_F(WebGLPixelTest, ContextsHaveRobustBufferAccess) {
    if (!context->hasGLExtension("GL_EXT_robustness") && !context->hasGLExtension("GL_KHR_robustness")) {
        GTEST_SKIP() << "no robustness extension";
    }
    GLint robust = 0;
    glApi().glGetIntegerv(0x90F3, &robust);  // CONTEXT_ROBUST_ACCESS
    EXPECT_EQ(robust, 1);
}

// Uploads with flip and premultiply convert a copy: the texture gets the converted rows,
// the caller's array keeps its own.
TEST_F(WebGLPixelTest, FlipAndPremultiplyConvertACopy) {
    auto texture = adopt(context->createTexture());
    context->bindTexture(GL_TEXTURE_2D, texture.get());
    // Two rows of two pixels: bottom row red and half-transparent white, top row green.
    std::vector<std::uint8_t> source = {255, 0, 0, 255, 255, 255, 255, 128, 0, 255, 0, 255, 0, 255, 0, 255};
    const std::vector<std::uint8_t> original = source;
    context->pixelStorei(0x9240, 1);  // UNPACK_FLIP_Y_WEBGL
    context->pixelStorei(0x9241, 1);  // UNPACK_PREMULTIPLY_ALPHA_WEBGL
    WebGLArray pixels{source.data(), source.size(), TypedArrayView::Uint8};
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, &pixels);
    EXPECT_EQ(source, original);

    auto framebuffer = adopt(context->createFramebuffer());
    context->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    context->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.get(), 0);
    ASSERT_EQ(context->checkFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    std::vector<std::uint8_t> back(16);
    context->readPixels(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, WebGLArray{back.data(), back.size(), TypedArrayView::Uint8});
    const std::vector<std::uint8_t> expected = {0, 255, 0, 255, 0, 255, 0, 255, 255, 0, 0, 255, 128, 128, 128, 128};
    EXPECT_EQ(back, expected);
}

// A second context renders into its backing texture on its own GL context; shown on the
// screen, the end of the frame blits it over the on-screen context's picture.
TEST_F(WebGLPixelTest, OffScreenContextIsShownThroughTheDrawingBuffer) {
    testsupport::LogCapture log;
    context->clearColor(0, 0, 1, 1);
    context->clear(GL_COLOR_BUFFER_BIT);
    auto offScreen = adopt(WebGLRenderingContext::create(false));
    offScreen->setCanvasWidth(kSize);
    offScreen->setCanvasHeight(kSize);
    ASSERT_NE(offScreen->glContext(), main.get());
    EXPECT_EQ(offScreen->checkFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    offScreen->viewport(0, 0, kSize, kSize);
    offScreen->clearColor(0, 1, 0, 1);
    main->drawn = false;
    offScreen->drawToDrawingBuffer();
    offScreen->clear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(main->drawn);

    main->endFrame();
    main->makeCurrent();
    std::vector<std::uint8_t> screen(kSize * kSize * 4);
    glApi().glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, screen.data());
    EXPECT_EQ(pixelAt(screen, 0, 0), 0x00ff00ffu);
    EXPECT_EQ(pixelAt(screen, kSize - 1, kSize - 1), 0x00ff00ffu);
    offScreen = {};
    EXPECT_EQ(main->owner, nullptr);
    // The screen's own context shows itself again: nothing of the context that went away is
    // drawn over it.
    context->drawToDrawingBuffer();
    EXPECT_EQ(main->owner, context.get());
    context->clearColor(1, 0, 0, 1);
    context->clear(GL_COLOR_BUFFER_BIT);
    main->endFrame();
    main->makeCurrent();
    glApi().glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, screen.data());
    EXPECT_EQ(pixelAt(screen, 0, 0), 0xff0000ffu);
    EXPECT_EQ(pixelAt(screen, kSize - 1, kSize - 1), 0xff0000ffu);
    EXPECT_EQ(log.count("ERROR"), 0) << log.dump();
}


// A program that draws the whole viewport in what its sampler reads at the middle of the
// texture on unit 0.
ObjectRef<WebGLProgram> samplingProgram(WebGLRenderingContextBase& gl) {
    auto program = adopt(gl.createProgram());
    const std::pair<GLenum, const char*> sources[] = {
        {GL_VERTEX_SHADER, "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }"},
        {GL_FRAGMENT_SHADER,
         "precision mediump float; uniform sampler2D t; void main() { gl_FragColor = texture2D(t, vec2(0.5)); }"}};
    for (auto [type, source] : sources) {
        auto shader = adopt(gl.createShader(type));
        gl.shaderSource(shader.get(), source);
        gl.compileShader(shader.get());
        gl.attachShader(program.get(), shader.get());
    }
    gl.bindAttribLocation(program.get(), 0, "p");
    gl.linkProgram(program.get());
    gl.useProgram(program.get());
    static const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    auto buffer = adopt(gl.createBuffer());
    gl.bindBuffer(GL_ARRAY_BUFFER, buffer.get());
    gl.bufferData(GL_ARRAY_BUFFER, WebGLArray{quad, sizeof quad, TypedArrayView::Float32}, GL_STATIC_DRAW);
    gl.vertexAttribPointer(0, 2, GL_FLOAT, false, 0, 0);
    gl.enableVertexAttribArray(0);
    return program;
}

// WebGL 1 samples a texture whose level 0 has a side that is not a power of two only with
// CLAMP_TO_EDGE and a filter without mipmaps, and float texels only with NEAREST: any other
// such texture reads as opaque black, while the GL under the context would sample it.
TEST_F(WebGLPixelTest, TexturesWebGLCannotSampleReadAsOpaqueBlack) {
    testsupport::LogCapture log;
    auto program = samplingProgram(*context);
    adopt(context->getExtension("OES_texture_float"));
    constexpr std::uint32_t kRed = 0xff0000ffu, kBlack = 0x000000ffu;
    struct Row {
        const char* what;
        GLsizei width, height;
        GLenum type;
        GLint wrap, minFilter, magFilter;
        std::uint32_t expected;
    };
    const Row rows[] = {
        {"3 x 3 clamped, linear", 3, 3, GL_UNSIGNED_BYTE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR, kRed},
        {"3 x 3 repeated", 3, 3, GL_UNSIGNED_BYTE, GL_REPEAT, GL_LINEAR, GL_LINEAR, kBlack},
        {"3 x 3 mirrored", 3, 3, GL_UNSIGNED_BYTE, GL_MIRRORED_REPEAT, GL_NEAREST, GL_NEAREST, kBlack},
        {"3 x 4 with the initial filter", 3, 4, GL_UNSIGNED_BYTE, GL_CLAMP_TO_EDGE, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR,
         kBlack},
        {"4 x 4 repeated", 4, 4, GL_UNSIGNED_BYTE, GL_REPEAT, GL_LINEAR, GL_LINEAR, kRed},
        {"float, nearest", 4, 4, GL_FLOAT, GL_REPEAT, GL_NEAREST, GL_NEAREST, kRed},
        {"float, linear", 4, 4, GL_FLOAT, GL_REPEAT, GL_NEAREST, GL_LINEAR, kBlack},
    };
    for (const Row& row : rows) {
        auto texture = adopt(context->createTexture());
        context->bindTexture(GL_TEXTURE_2D, texture.get());
        const std::size_t texels = static_cast<std::size_t>(row.width) * row.height;
        std::vector<std::uint8_t> bytes(texels * 4);
        std::vector<float> floats(texels * 4);
        for (std::size_t i = 0; i < texels; ++i) bytes[i * 4] = bytes[i * 4 + 3] = 255, floats[i * 4] = floats[i * 4 + 3] = 1;
        WebGLArray pixels = row.type == GL_FLOAT ? WebGLArray{floats.data(), floats.size() * 4, TypedArrayView::Float32}
                                                 : WebGLArray{bytes.data(), bytes.size(), TypedArrayView::Uint8};
        context->pixelStorei(GL_UNPACK_ALIGNMENT, 1);
        context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, row.width, row.height, 0, GL_RGBA, row.type, &pixels);
        context->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, row.wrap);
        context->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, row.wrap);
        context->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, row.minFilter);
        context->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, row.magFilter);
        context->drawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ASSERT_EQ(context->getError(), static_cast<GLenum>(GL_NO_ERROR)) << row.what;
        EXPECT_EQ(pixelAt(read(), kSize / 2, kSize / 2), row.expected) << row.what;
        if (row.expected != kBlack) continue;
        // Made samplable, it reads its texels again.
        context->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        context->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        context->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        context->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        context->drawArrays(GL_TRIANGLE_STRIP, 0, 4);
        EXPECT_EQ(pixelAt(read(), kSize / 2, kSize / 2), kRed) << row.what << " made samplable";
        // The script's parameters are what it set.
        EXPECT_EQ(context->getTexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_NEAREST) << row.what;
    }

    // A texture WebGL does not sample still takes drawing as a framebuffer's colour image.
    auto target = adopt(context->createTexture());
    context->bindTexture(GL_TEXTURE_2D, target.get());
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 5, 3, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    auto framebuffer = adopt(context->createFramebuffer());
    context->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    context->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.get(), 0);
    ASSERT_EQ(context->checkFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    context->clearColor(0, 1, 0, 1);
    context->clear(GL_COLOR_BUFFER_BIT);
    std::vector<std::uint8_t> texel(4);
    context->readPixels(4, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, WebGLArray{texel.data(), 4, TypedArrayView::Uint8});
    EXPECT_EQ(texel, (std::vector<std::uint8_t>{0, 255, 0, 255}));
    // Mipmaps of a power-of-two texture: generated, sampled with the mipmap filter.
    context->bindFramebuffer(GL_FRAMEBUFFER, nullptr);
    auto mipmapped = adopt(context->createTexture());
    context->bindTexture(GL_TEXTURE_2D, mipmapped.get());
    std::vector<std::uint8_t> red(8 * 8 * 4);
    for (std::size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    WebGLArray redPixels{red.data(), red.size(), TypedArrayView::Uint8};
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, &redPixels);
    context->drawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_EQ(pixelAt(read(), kSize / 2, kSize / 2), kBlack) << "no mipmaps yet";
    context->generateMipmap(GL_TEXTURE_2D);
    context->drawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_EQ(pixelAt(read(), kSize / 2, kSize / 2), kRed) << "mipmapped";
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(log.count("ERROR"), 0) << log.dump();
}

// A draw whose program samples a texture attached to the bound framebuffer (a feedback
// loop) is refused with INVALID_OPERATION and draws nothing: each element of a sampler array
// by the unit it was given, a cube sampler by the cube texture of its unit, drawElements as
// drawArrays. A texture bound to a unit that no sampler reads is no loop.
TEST_F(WebGLPixelTest, ADrawThatSamplesTheTextureItDrawsIntoIsRefused) {
    auto program = linkSources(
        "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }",
        "precision mediump float; uniform sampler2D t[2]; uniform samplerCube c;"
        "void main() { gl_FragColor = texture2D(t[0], vec2(0.5)) + texture2D(t[1], vec2(0.5))"
        " + textureCube(c, vec3(1.0, 0.0, 0.0)) + vec4(0.0, 1.0, 0.0, 1.0); }");
    ASSERT_EQ(context->getProgramParameter(program.get(), GL_LINK_STATUS), 1);
    context->useProgram(program.get());
    static const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    static const GLubyte indices[] = {0, 1, 2, 2, 1, 3};
    auto vertices = adopt(context->createBuffer());
    context->bindBuffer(GL_ARRAY_BUFFER, vertices.get());
    context->bufferData(GL_ARRAY_BUFFER, WebGLArray{quad, sizeof quad, TypedArrayView::Float32}, GL_STATIC_DRAW);
    auto elements = adopt(context->createBuffer());
    context->bindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements.get());
    context->bufferData(GL_ELEMENT_ARRAY_BUFFER, WebGLArray{indices, sizeof indices, TypedArrayView::Uint8},
                        GL_STATIC_DRAW);
    context->vertexAttribPointer(static_cast<GLuint>(context->getAttribLocation(program.get(), "p")), 2, GL_FLOAT,
                                 false, 0, 0);
    context->enableVertexAttribArray(static_cast<GLuint>(context->getAttribLocation(program.get(), "p")));

    // Unit 0: the 2D texture drawn into; units 1 and 2: a blue texel; unit 3: a cube map.
    std::uint8_t blue[4] = {0, 0, 255, 255};
    WebGLArray blueTexel{blue, 4, TypedArrayView::Uint8};
    auto texture = [&](GLenum unit, GLenum target) {
        auto made = adopt(context->createTexture());
        context->activeTexture(unit);
        context->bindTexture(target, made.get());
        const bool cube = target == GL_TEXTURE_CUBE_MAP;
        for (GLenum face = 0; face < (cube ? 6u : 1u); ++face) {
            context->texImage2D(cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target, 0, GL_RGBA, 1, 1, 0, GL_RGBA,
                                GL_UNSIGNED_BYTE, &blueTexel);
        }
        context->texParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        return made;
    };
    auto target = texture(GL_TEXTURE0, GL_TEXTURE_2D);
    auto blueOne = texture(GL_TEXTURE1, GL_TEXTURE_2D), blueTwo = texture(GL_TEXTURE2, GL_TEXTURE_2D);
    auto cube = texture(GL_TEXTURE3, GL_TEXTURE_CUBE_MAP);
    context->activeTexture(GL_TEXTURE0);
    auto framebuffer = adopt(context->createFramebuffer());
    context->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    const GLint elementsOfT = context->getUniformLocation(program.get(), "t[0]");
    context->uniform1i(context->getUniformLocation(program.get(), "c"), 3);

    struct Row {
        const char* what;
        GLenum attachedTarget;  // the face of the cube map, or the 2D texture
        GLint units[2];         // of t[0] and t[1]
        bool drawElements;
        GLenum error;
    };
    const Row rows[] = {
        {"t[1] reads the unit of the texture drawn into", GL_TEXTURE_2D, {1, 0}, false, GL_INVALID_OPERATION},
        {"t[0] reads it", GL_TEXTURE_2D, {0, 2}, false, GL_INVALID_OPERATION},
        {"drawElements with t[0] reading it", GL_TEXTURE_2D, {0, 2}, true, GL_INVALID_OPERATION},
        {"no sampler reads unit 0", GL_TEXTURE_2D, {1, 2}, false, GL_NO_ERROR},
        {"c reads the cube map drawn into", GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, {1, 2}, true, GL_INVALID_OPERATION},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const bool cubeFace = row.attachedTarget != GL_TEXTURE_2D;
        context->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, row.attachedTarget,
                                      cubeFace ? cube.get() : target.get(), 0);
        ASSERT_EQ(context->checkFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        context->uniform1iv(elementsOfT, row.units, 2);
        context->clearColor(1, 0, 0, 1);
        context->clear(GL_COLOR_BUFFER_BIT);
        ASSERT_EQ(context->getError(), static_cast<GLenum>(GL_NO_ERROR));
        if (row.drawElements) {
            context->drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, 0);
        } else {
            context->drawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        EXPECT_EQ(context->getError(), row.error);
        std::uint8_t pixel[4] = {};
        context->readPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, WebGLArray{pixel, 4, TypedArrayView::Uint8});
        // Refused, the framebuffer keeps its clear; drawn, the shader's green is in it.
        EXPECT_EQ(pixel[1], row.error == GL_NO_ERROR ? 255 : 0);
    }
}

// A copy from a framebuffer takes only components the framebuffer has, from a complete
// framebuffer with a colour image that is not the destination itself; source pixels outside
// the framebuffer give zeros (copyTexImage2D) or leave the texels (copyTexSubImage2D).
TEST_F(WebGLPixelTest, CopiesReadWhatTheFramebufferHolds) {
    auto texture = adopt(context->createTexture());
    context->bindTexture(GL_TEXTURE_2D, texture.get());
    auto framebuffer = adopt(context->createFramebuffer());
    context->bindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    // No colour image: the framebuffer is incomplete.
    context->copyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 4, 4, 0);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_FRAMEBUFFER_OPERATION));

    auto rgb = adopt(context->createRenderbuffer());
    context->bindRenderbuffer(GL_RENDERBUFFER, rgb.get());
    context->renderbufferStorage(GL_RENDERBUFFER, GL_RGB565, 4, 4);
    context->framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rgb.get());
    ASSERT_EQ(context->checkFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    const std::pair<GLenum, GLenum> fromRGB[] = {{GL_RGBA, GL_INVALID_OPERATION},     {GL_ALPHA, GL_INVALID_OPERATION},
                                                 {GL_LUMINANCE_ALPHA, GL_INVALID_OPERATION}, {GL_RGB, GL_NO_ERROR},
                                                 {GL_LUMINANCE, GL_NO_ERROR}};
    for (auto [format, error] : fromRGB) {
        context->copyTexImage2D(GL_TEXTURE_2D, 0, format, 0, 0, 4, 4, 0);
        EXPECT_EQ(context->getError(), error) << format;
    }
    // The level is LUMINANCE now: a sub-copy reads it, and stays inside it.
    context->copyTexSubImage2D(GL_TEXTURE_2D, 0, 2, 2, 0, 0, 2, 2);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_NO_ERROR));
    context->copyTexSubImage2D(GL_TEXTURE_2D, 0, 3, 3, 0, 0, 2, 2);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_VALUE));
    context->copyTexSubImage2D(GL_TEXTURE_2D, 1, 0, 0, 0, 0, 1, 1);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_OPERATION));  // level 1 never specified

    // An RGBA texture as the colour image: red, read into a texture partly outside it.
    auto source = adopt(context->createTexture());
    context->bindTexture(GL_TEXTURE_2D, source.get());
    std::vector<std::uint8_t> red(4 * 4 * 4);
    for (std::size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    WebGLArray redPixels{red.data(), red.size(), TypedArrayView::Uint8};
    context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, &redPixels);
    context->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source.get(), 0);
    // Into itself: a feedback loop.
    context->copyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 4, 4, 0);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_INVALID_OPERATION));
    context->bindTexture(GL_TEXTURE_2D, texture.get());
    context->copyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, -2, 2, 4, 4, 0);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_NO_ERROR));
    context->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.get(), 0);
    std::vector<std::uint8_t> copied(4 * 4 * 4, 0x55);
    context->readPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, WebGLArray{copied.data(), copied.size(), TypedArrayView::Uint8});
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const std::uint8_t* p = &copied[(static_cast<std::size_t>(y) * 4 + x) * 4];
            const bool inside = x >= 2 && y < 2;  // source (x - 2, y + 2) lies in 0..3
            EXPECT_EQ(p[0], inside ? 255 : 0) << x << "," << y;
            EXPECT_EQ(p[3], inside ? 255 : 0) << x << "," << y;
        }
    }
}

// A new canvas size clears the drawing buffer and keeps the viewport the script set; after
// the drawing buffer was shown, the next frame starts cleared (colour, depth and stencil)
// unless the context preserves it.
TEST_F(WebGLPixelTest, DrawingBufferAcrossResizesAndFrames) {
    context->viewport(2, 2, 8, 8);
    context->clearColor(1, 0, 0, 1);
    context->clear(GL_COLOR_BUFFER_BIT);
    context->setCanvasWidth(kSize);
    EXPECT_EQ(pixelAt(read(), 4, 4), 0u);
    NativeValue viewport = context->getParameter(GL_VIEWPORT);
    const auto* box = static_cast<const GLint*>(viewport.payload.bytes);
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{2, 2, 8, 8}));
    NativeValue::release(viewport);
    GLint applied[4] = {};
    glApi().glGetIntegerv(GL_VIEWPORT, applied);
    EXPECT_EQ(std::vector<GLint>(applied, applied + 4), (std::vector<GLint>{2, 2, 8, 8}));
    // The clear left the script's clear colour and masks as they were.
    context->colorMask(true, false, true, true);
    context->setCanvasHeight(kSize);
    context->clear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(pixelAt(read(), 4, 4), 0xff0000ffu);

    auto frame = [&](bool preserve) {
        context->setPreserveDrawingBuffer(preserve);
        context->colorMask(true, true, true, true);
        context->clearColor(0, 1, 0, 1);
        context->clear(GL_COLOR_BUFFER_BIT);
        GLFrame::end(*main, true);
        GLFrame::begin(*main, true, true);
        return pixelAt(read(), 4, 4);
    };
    EXPECT_EQ(frame(false), 0u);
    EXPECT_EQ(frame(true), 0x00ff00ffu);
    EXPECT_EQ(frame(true), 0x00ff00ffu);
    EXPECT_EQ(frame(false), 0u);

    // An off-screen context shown through the drawing buffer is cleared after it was shown.
    auto offScreen = adopt(WebGLRenderingContext::create(false));
    offScreen->setCanvasWidth(4);
    offScreen->setCanvasHeight(4);
    offScreen->drawToDrawingBuffer();
    std::vector<std::uint8_t> texel(4);
    auto shownFrame = [&](bool preserve) {
        offScreen->setPreserveDrawingBuffer(preserve);
        offScreen->clearColor(0, 0, 1, 1);
        offScreen->clear(GL_COLOR_BUFFER_BIT);
        main->endFrame();
        main->drawn = false;
        offScreen->readPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, WebGLArray{texel.data(), 4, TypedArrayView::Uint8});
        return texel;
    };
    EXPECT_EQ(shownFrame(false), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(shownFrame(true), (std::vector<std::uint8_t>{0, 0, 255, 255}));
}

// The page's main canvas in canvas pixels, as the web's drawing buffer gives them to its
// shaders, wherever the screen shows it and at whatever scale: gl_FragCoord counts canvas
// pixels from the canvas's bottom-left corner, a point of size 4 covers 4 x 4 canvas pixels
// and a line of width 1 one row of them; the screen shows each canvas pixel as a square of
// the scale's side at the canvas's place. Scale 3 first, then one to one (the screen is the
// drawing buffer), then a canvas moved on the screen.
TEST_F(WebGLPixelTest, ShadersSeeCanvasPixelsAtEveryScale) {
    struct Placement {
        const char* name;
        int ratio;  // screen pixels per canvas pixel
        int view;   // the view's side in points
        int left, top;
    };
    const Placement placements[] = {{"scale 3", 3, kSize, 0, 0}, {"one to one", 1, kSize, 0, 0},
                                    {"moved", 1, 2 * kSize, 8, 4}};
    auto fragCoord = linkSources(
        "attribute vec2 a_position; void main() { gl_Position = vec4(a_position, 0.0, 1.0); }",
        "precision mediump float;"
        "void main() { gl_FragColor = vec4(floor(gl_FragCoord.xy) / 255.0, fract(gl_FragCoord.xy)); }");
    auto shape = linkSources(
        "attribute vec2 a_position; void main() { gl_PointSize = 4.0; gl_Position = vec4(a_position, 0.0, 1.0); }",
        "precision mediump float; uniform vec4 u_colour; void main() { gl_FragColor = u_colour; }");
    // A full-canvas strip, a point at the centre, a line along row 2 (its centre at y 2.5).
    const float row2 = 2.5f / kSize * 2 - 1;
    const GLfloat vertices[] = {-1, -1, 1, -1, -1, 1, 1, 1, 0, 0, -1, row2, 1, row2};
    auto buffer = adopt(context->createBuffer());
    context->bindBuffer(GL_ARRAY_BUFFER, buffer.get());
    context->bufferData(GL_ARRAY_BUFFER, WebGLArray{vertices, sizeof vertices, TypedArrayView::Float32}, GL_STATIC_DRAW);
    context->vertexAttribPointer(0, 2, GL_FLOAT, false, 0, 0);
    context->enableVertexAttribArray(0);
    const GLint colour = context->getUniformLocation(shape.get(), "u_colour");
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        const int screen = p.view * p.ratio;
        layer->setBounds(screen, screen);
        ASSERT_TRUE(main->layoutRenderbuffers(layer));
        gltest::setLayout(static_cast<float>(p.ratio), p.view, p.view, kSize, kSize, p.left, p.top);
        CanvasLayout::setStyleWidth(kSize);
        CanvasLayout::setStyleHeight(kSize);
        GLFrame::begin(*main, true, true);

        context->clearColor(0, 0, 0, 0);
        context->clear(GL_COLOR_BUFFER_BIT);
        context->useProgram(fragCoord.get());
        context->drawArrays(GL_TRIANGLE_STRIP, 0, 4);
        std::vector<std::uint8_t> pixels = read();
        for (auto [x, y] : {std::pair{10, 5}, {0, 0}, {kSize - 1, kSize - 1}}) {
            const std::uint32_t half = 0x8080;
            EXPECT_EQ(pixelAt(pixels, x, y), (std::uint32_t(x) << 24 | std::uint32_t(y) << 16 | half))
                << "gl_FragCoord at " << x << "," << y;
        }

        context->clear(GL_COLOR_BUFFER_BIT);
        context->useProgram(shape.get());
        context->uniform4f(colour, 1, 0, 0, 1);
        context->drawArrays(GL_POINTS, 4, 1);
        context->lineWidth(1);
        context->uniform4f(colour, 0, 1, 0, 1);
        context->drawArrays(GL_LINES, 5, 2);
        EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_NO_ERROR));
        pixels = read();
        int red = 0, green = 0, other = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const std::uint32_t pixel = pixelAt(pixels, x, y);
                const bool inPoint = x >= 6 && x < 10 && y >= 6 && y < 10;
                if (pixel == 0xff0000ffu && inPoint) ++red;
                else if (pixel == 0x00ff00ffu && y == 2) ++green;
                else if (pixel != 0) ++other;
            }
        }
        EXPECT_EQ(red, 16);
        EXPECT_EQ(green, kSize);
        EXPECT_EQ(other, 0);

        // On the screen: the centre of canvas pixel (cx, cy), rows counted from the canvas's
        // bottom, at the canvas's place.
        GLFrame::end(*main, true);
        const gl::Frame frame = std::static_pointer_cast<gl::HeadlessFrameSink>(layer->frameSink())->lastFrame();
        ASSERT_EQ(frame.width, screen);
        auto shown = [&](int cx, int cy) {
            return frame.pixel(p.left * p.ratio + cx * p.ratio + p.ratio / 2,
                               p.top * p.ratio + (kSize - 1 - cy) * p.ratio + p.ratio / 2);
        };
        EXPECT_EQ(shown(7, 7), 0xff0000ffu);
        EXPECT_EQ(shown(12, 2), 0x00ff00ffu);
        EXPECT_EQ(shown(5, 5), 0u);
        EXPECT_EQ(shown(7, 10), 0u);
        EXPECT_EQ(shown(12, 3), 0u);
        if (p.left > 0) {
            EXPECT_EQ(frame.pixel(p.left * p.ratio - 1, p.top * p.ratio + 7), 0u) << "left of the canvas";
        }
    }
}

// A canvas whose layout moves it keeps its picture, as the web keeps a drawing buffer whatever
// the page's layout: one to one it draws on the screen, moved into a buffer of its own, moved
// back on the screen again, and what it drew before each move stays beside what it draws after
// (each move lost it: the new buffer started cleared).
TEST_F(WebGLPixelTest, APictureStaysWithACanvasItsLayoutMoves) {
    context->setPreserveDrawingBuffer(true);
    auto fill = [&](int x, int y, int side, float r, float g, float b) {
        context->enable(GL_SCISSOR_TEST);
        context->scissor(x, y, side, side);
        context->clearColor(r, g, b, 1);
        context->clear(GL_COLOR_BUFFER_BIT);
        context->disable(GL_SCISSOR_TEST);
    };
    // A screen of twice the canvas's side, at scale 1: at its bottom-left corner the canvas
    // is one to one.
    layer->setBounds(2 * kSize, 2 * kSize);
    ASSERT_TRUE(main->layoutRenderbuffers(layer));
    auto place = [&](int left, int top) {
        gltest::setLayout(1, 2 * kSize, 2 * kSize, kSize, kSize, left, top);
        CanvasLayout::setStyleWidth(kSize);
        CanvasLayout::setStyleHeight(kSize);
    };
    place(0, kSize);
    auto nextFrame = [&] {
        GLFrame::end(*main, true);
        GLFrame::begin(*main, true, true);
    };
    ASSERT_TRUE(context->drawsOnScreen());
    fill(0, 0, kSize, 1, 0, 0);
    nextFrame();
    place(8, 4);
    fill(0, 0, 2, 0, 0, 1);
    EXPECT_FALSE(context->drawsOnScreen());
    std::vector<std::uint8_t> pixels = read();
    EXPECT_EQ(pixelAt(pixels, 10, 10), 0xff0000ffu) << "drawn before the move";
    EXPECT_EQ(pixelAt(pixels, 1, 1), 0x0000ffffu);
    nextFrame();
    place(0, kSize);
    fill(4, 4, 2, 0, 1, 0);
    EXPECT_TRUE(context->drawsOnScreen());
    pixels = read();
    EXPECT_EQ(pixelAt(pixels, 10, 10), 0xff0000ffu) << "drawn before the moves";
    EXPECT_EQ(pixelAt(pixels, 1, 1), 0x0000ffffu) << "drawn in a buffer of its own";
    EXPECT_EQ(pixelAt(pixels, 4, 4), 0x00ff00ffu);
    EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The exports of the drawing buffer (toDataURL, toTempFilePathSync) give the canvas's
// picture the right way up wherever the canvas draws: on the screen one to one, into a
// buffer of its own on the screen's GL context at scale 3, and off the page in a GL context
// of its own (both once came out upside down).
TEST_F(WebGLPixelTest, ExportsAreTheRightWayUpWhereverTheCanvasDraws) {
    testsupport::TempDir dir;
    FileUtils::shared().setWorkDirectory(dir.path() + "/");
    FileSystem::initRoots(true);
    auto offPage = adopt(WebGLRenderingContext::create(false));
    struct Place {
        const char* name;
        WebGLRenderingContext* gl;
        int ratio;
    };
    for (const Place& p : {Place{"one to one", context.get(), 1}, Place{"scale 3", context.get(), 3},
                           Place{"off the page", offPage.get(), 1}}) {
        SCOPED_TRACE(p.name);
        layer->setBounds(kSize * p.ratio, kSize * p.ratio);
        ASSERT_TRUE(main->layoutRenderbuffers(layer));
        gltest::setLayout(static_cast<float>(p.ratio), kSize, kSize, kSize, kSize);
        WebGLRenderingContext& gl = *p.gl;
        gl.setCanvasWidth(kSize);
        gl.setCanvasHeight(kSize);
        // Blue, with a red top half (GL rows count from the bottom).
        gl.clearColor(0, 0, 1, 1);
        gl.clear(GL_COLOR_BUFFER_BIT);
        gl.enable(GL_SCISSOR_TEST);
        gl.scissor(0, kSize / 2, kSize, kSize / 2);
        gl.clearColor(1, 0, 0, 1);
        gl.clear(GL_COLOR_BUFFER_BIT);
        gl.disable(GL_SCISSOR_TEST);
        auto expectUpright = [](const char* what, std::uint8_t* rgba, int width, int height) {
            ASSERT_NE(rgba, nullptr) << what;
            ASSERT_EQ(width, kSize) << what;
            ASSERT_EQ(height, kSize) << what;
            std::vector<std::uint8_t> picture(rgba, rgba + kSize * kSize * 4);
            freeImageData(rgba);
            EXPECT_EQ(pixelAt(picture, 3, 1), 0xff0000ffu) << what << ": the top row";
            EXPECT_EQ(pixelAt(picture, 3, kSize - 2), 0x0000ffffu) << what << ": the bottom row";
        };
        int width = 0, height = 0;
        const std::string png = dataUrlBytes(gl.toDataURL());
        std::uint8_t* decoded =
            decodeImageData(png.data(), png.size(), &width, &height, GL_UNSIGNED_BYTE, 4, false, false);
        expectUpright("toDataURL", decoded, width, height);
        const std::string path = gl.toTempFilePathSync(0, 0, kSize, kSize, kSize, kSize, false, 1.0f);
        ASSERT_EQ(path.rfind("user://tmp/", 0), 0u) << path;
        const std::string disk = dir.path() + "/tmp/" + path.substr(std::strlen("user://tmp/"));
        decoded = decodeImageFile(disk, &width, &height, GL_UNSIGNED_BYTE, 4, false, false);
        expectUpright("toTempFilePathSync", decoded, width, height);
        // A part of the canvas is named from its top, as the mini-game API counts: the top
        // quarter is red, the bottom quarter blue.
        for (const auto& [top, colour] : {std::pair{0, 0xff0000ffu}, std::pair{kSize * 3 / 4, 0x0000ffffu}}) {
            const std::string part = gl.toTempFilePathSync(0, top, kSize, kSize / 4, kSize, kSize / 4, false, 1.0f);
            ASSERT_EQ(part.rfind("user://tmp/", 0), 0u) << part;
            decoded = decodeImageFile(dir.path() + "/tmp/" + part.substr(std::strlen("user://tmp/")), &width, &height,
                                      GL_UNSIGNED_BYTE, 4, false, false);
            ASSERT_NE(decoded, nullptr);
            std::vector<std::uint8_t> picture(decoded, decoded + width * height * 4);
            freeImageData(decoded);
            EXPECT_EQ(pixelAt(picture, 3, 1), colour) << "the part from row " << top << ": its top";
            EXPECT_EQ(pixelAt(picture, 3, kSize / 4 - 2), colour) << "the part from row " << top << ": its bottom";
        }
    }
}

// A render target given a picture from a file while attached to a framebuffer, then drawn
// into (by a clear, by a draw), keeps the drawing through a memory warning: what rendering
// wrote is not the file's, so the cache neither shrinks it nor rebuilds it from the file.
TEST_F(WebGLPixelTest, ARenderTargetKeepsItsDrawingThroughAMemoryWarning) {
    testsupport::TempDir home;
    ASSERT_TRUE(foundation::AppHome::setRoot(home.path()));
    std::vector<std::uint8_t> green(4 * 4 * 4);
    for (std::size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 255;
    const std::string file = home / "green.png";
    std::ofstream(file, std::ios::binary) << dataUrlBytes(encodePngDataUrl(green.data(), 4, 4, false, 0, 0));
    AsyncTaskManager::create();
    static int runtimeToken;  // the workers only need a runtime to belong to
    ASSERT_TRUE(AsyncTaskManager::addWorker(reinterpret_cast<NativeContext*>(&runtimeToken)));
    auto picture = adopt(new Image());
    picture->loadByPath(file);
    for (int i = 0; i < 400 && !picture->loaded(); ++i) {
        AsyncTaskManager::runMainThreadCallbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(picture->loaded());
    ImageCache cache(main.get());
    WebGLHost::setImageCache(&cache);

    auto program = buildProgram();
    const GLfloat vertices[] = {-1, -1, 1, 0, 0, 3, -1, 1, 0, 0, -1, 3, 1, 0, 0};  // red over the whole target
    auto buffer = feedVertices(program.get(), vertices, sizeof vertices);
    context->useProgram(program.get());
    context->uniform1f(context->getUniformLocation(program.get(), "u_alpha"), 1.0f);

    const struct {
        const char* drawing;
        void (*draw)(WebGLRenderingContext&);
    } drawings[] = {
        {"clear", [](WebGLRenderingContext& gl) {
             gl.clearColor(1, 0, 0, 1);
             gl.clear(GL_COLOR_BUFFER_BIT);
         }},
        {"draw", [](WebGLRenderingContext& gl) { gl.drawArrays(GL_TRIANGLES, 0, 3); }},
    };
    std::vector<ObjectRef<WebGLTexture>> targets;
    std::vector<ObjectRef<WebGLFramebuffer>> framebuffers;
    for (const auto& d : drawings) {
        targets.push_back(adopt(context->createTexture()));
        framebuffers.push_back(adopt(context->createFramebuffer()));
        context->bindTexture(GL_TEXTURE_2D, targets.back().get());
        context->bindFramebuffer(GL_FRAMEBUFFER, framebuffers.back().get());
        context->framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targets.back().get(), 0);
        context->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, picture.get());
        context->viewport(0, 0, 4, 4);
        d.draw(*context);
        EXPECT_EQ(context->getError(), static_cast<GLenum>(GL_NO_ERROR)) << d.drawing;
    }
    cache.setLowMemory(true);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        EXPECT_FALSE(targets[i]->cacheEntry.shrunk) << drawings[i].drawing;
        context->bindFramebuffer(GL_FRAMEBUFFER, framebuffers[i].get());
        std::uint8_t out[4] = {};
        context->readPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, WebGLArray{out, 4, TypedArrayView::Uint8});
        EXPECT_EQ((std::vector<int>(out, out + 4)), (std::vector<int>{255, 0, 0, 255})) << drawings[i].drawing;
    }
    context->bindFramebuffer(GL_FRAMEBUFFER, nullptr);
    targets.clear();
    framebuffers.clear();
    picture = {};
    WebGLHost::setImageCache(nullptr);
    AsyncTaskManager::destroy();
    foundation::AppHome::setRoot("");
}

}  // namespace
