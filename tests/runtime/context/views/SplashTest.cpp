// The start-up logo on Mesa: its alpha read back from presented frames along the timeline,
// with and without a game that draws, the corner fade after a resume, under whatever GL
// state the game left, and GL failures.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "platform/ui/Screen.h"
#include "runtime/context/NimboSplash.h"
#include "runtime/context/runtime/RuntimeFixture.h"
#include "runtime/core/tasks/ScreenGLContext.h"
#include "runtime/graphics/gl/GLApi.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLContext.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/gl/RecordingGL.h"
#include "runtime/graphics/image/ImageCodec.h"
#include "support/LogCapture.h"

namespace runtimetest {
namespace {

using nimbo::NimboSplash;
using nimbo::RuntimeOptions;

constexpr double kRefresh = 1.0 / 60.0;
// The logo's badge colour at a point inside the badge, away from the letters.
constexpr double kBadgeBlue = 178;

class SplashTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // A small screen keeps the read-backs cheap.
        ui::DeviceProfile profile;
        profile.screenWidth = 160;
        profile.screenHeight = 240;
        profile.scale = 1;
        ui::Screen::main().setProfile(profile);
        nimbo::ScreenGLContext::setFactory(nullptr);
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        ui::Screen::main().reloadProfile();
    }

    nimbo::NimboNativePlayer_ios* start(const char* logo) {
        RuntimeOptions::set("nimbo.logo", logo);
        nimbo::NimboNativePlayer_ios* player = startPlayer();
        sink = std::make_shared<gl::HeadlessFrameSink>();
        player->eaglLayer()->setFrameSink(sink);
        return player;
    }
    // Runs frames on the manual clock until `seconds` of frame time have passed.
    void runUntil(nimbo::NimboNativePlayer_ios* player, double seconds) {
        while (elapsed + kRefresh / 2 < seconds) {
            advance(kRefresh);
            player->update();
            if (frames++ > 0) elapsed += kRefresh;  // the first frame has no delta
        }
    }
    // The blue channel at a point of the badge (u = 0.04 across the logo, middle row),
    // as a fraction of the badge's blue: the logo's alpha on the black screen.
    double alphaAt(const NimboSplash& splash, double u = 0.04, double v = 0.5) const {
        gl::Frame frame = sink->lastFrame();
        double clipX = splash.quadX + u * splash.quadWidth;
        double clipY = splash.quadY + (1 - v) * splash.quadHeight;
        int x = static_cast<int>((clipX + 1) / 2 * frame.width);
        int y = frame.height - 1 - static_cast<int>((clipY + 1) / 2 * frame.height);
        return ((frame.pixel(x, y) >> 8) & 0xFF) / kBadgeBlue;
    }

    std::shared_ptr<gl::HeadlessFrameSink> sink;
    double elapsed = 0;
    int frames = 0;
};

struct AlphaCase {
    double at;
    double expected;
};

TEST_F(SplashTest, LogoFadesInHoldsAndWaitsForTheGame) {
    nimbo::NimboNativePlayer_ios* player = start("1");
    NimboSplash& splash = *player->getContext()->splash;
    // The logo is centred, 60% of the shorter side in clip units (30% of the screen) wide.
    runUntil(player, 0.5);
    EXPECT_FLOAT_EQ(splash.quadWidth, 0.6f);
    EXPECT_NEAR(splash.quadHeight, 0.6 * 259.0 / 539.0 * 160.0 / 240.0, 1e-5);
    EXPECT_FLOAT_EQ(splash.quadX, -0.3f);
    const AlphaCase cases[] = {{0.5, 0.5}, {1.5, 1.0}, {2.5, 0.0}, {4.0, 0.0}};
    for (const AlphaCase& c : cases) {
        SCOPED_TRACE(c.at);
        runUntil(player, c.at);
        EXPECT_NEAR(alphaAt(splash), c.expected, 0.04);
    }
}

TEST_F(SplashTest, GameDrawingAtHalfASecondEndsTheLogoAtThreeSeconds) {
    nimbo::NimboNativePlayer_ios* player = start("1");
    nimbo::iOSNativeContext* runtime = player->getContext();
    NimboSplash& splash = *runtime->splash;
    runtime->setState(nimbo::NativeContext::Starting);
    runUntil(player, 0.5);
    EXPECT_NEAR(alphaAt(splash), 0.5, 0.04);
    // The game's first drawn frame: the runtime runs and the logo is asked to finish.
    runtime->glContext->setDrawn(true);
    runUntil(player, 0.5 + kRefresh);
    EXPECT_EQ(runtime->state(), nimbo::NativeContext::Running);
    EXPECT_TRUE(splash.fading);
    const AlphaCase cases[] = {{1.5, 1.0}, {2.5, 0.5}, {3.5, 0.0}};
    for (const AlphaCase& c : cases) {
        SCOPED_TRACE(c.at);
        runUntil(player, c.at);
        EXPECT_NEAR(alphaAt(splash), c.expected, 0.04);
    }
    // Over: without bit 1 the GL objects are gone.
    EXPECT_FALSE(splash.hasResources());
}

TEST_F(SplashTest, LateGameBringsTheLogoBackAtFullAlphaForOneSecond) {
    nimbo::NimboNativePlayer_ios* player = start("1");
    nimbo::iOSNativeContext* runtime = player->getContext();
    NimboSplash& splash = *runtime->splash;
    runtime->setState(nimbo::NativeContext::Starting);
    runUntil(player, 3.0);
    EXPECT_NEAR(alphaAt(splash), 0.0, 0.04);
    runtime->glContext->setDrawn(true);
    // The logo learns of the game's frame after drawing it; the next frame shows it again.
    runUntil(player, 3.0 + 2 * kRefresh);
    EXPECT_NEAR(alphaAt(splash), 1.0, 0.04);
    runUntil(player, 3.5);
    EXPECT_NEAR(alphaAt(splash), 0.5, 0.05);
}

TEST_F(SplashTest, ModeThreeFadesInTheCornerAfterAResume) {
    nimbo::NimboNativePlayer_ios* player = start("3");
    nimbo::iOSNativeContext* runtime = player->getContext();
    NimboSplash& splash = *runtime->splash;
    runtime->setState(nimbo::NativeContext::Starting);
    runtime->glContext->setDrawn(true);
    runUntil(player, 3.5);
    EXPECT_TRUE(splash.hasResources());  // kept by bit 1
    player->pause();
    player->resume();
    EXPECT_FALSE(splash.clearScreen);
    EXPECT_FLOAT_EQ(splash.quadX, -1.0f);
    EXPECT_FLOAT_EQ(splash.quadY, -1.0f);
    runUntil(player, 3.5 + 0.25);
    EXPECT_NEAR(alphaAt(splash), 0.75, 0.05);
    runUntil(player, 5.0);
    EXPECT_NEAR(alphaAt(splash), 0.0, 0.04);
}

// What the GL holds of the state a draw depends on (unit 0's 2D texture read on the way).
std::vector<double> drawState() {
    const nimbo::GLApi& gl = nimbo::glApi();
    std::vector<double> state;
    for (GLenum cap : {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST,
                       GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE, GL_DITHER, GL_POLYGON_OFFSET_FILL})
        state.push_back(gl.glIsEnabled(cap));
    struct Query {
        GLenum name;
        int count;
    };
    for (Query q : {Query{GL_SCISSOR_BOX, 4}, {GL_VIEWPORT, 4}, {GL_BLEND_SRC_RGB, 1}, {GL_BLEND_DST_RGB, 1},
                    {GL_BLEND_SRC_ALPHA, 1}, {GL_BLEND_DST_ALPHA, 1}, {GL_BLEND_EQUATION_RGB, 1},
                    {GL_BLEND_EQUATION_ALPHA, 1}, {GL_DEPTH_FUNC, 1}, {GL_STENCIL_FUNC, 1}, {GL_CULL_FACE_MODE, 1},
                    {GL_ACTIVE_TEXTURE, 1}, {GL_TEXTURE_BINDING_2D, 1}, {GL_CURRENT_PROGRAM, 1},
                    {GL_ARRAY_BUFFER_BINDING, 1}, {GL_FRAMEBUFFER_BINDING, 1}}) {
        GLint values[4] = {};
        gl.glGetIntegerv(q.name, values);
        state.insert(state.end(), values, values + q.count);
    }
    GLboolean mask[4] = {};
    gl.glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    state.insert(state.end(), mask, mask + 4);
    GLfloat clear[4] = {};
    gl.glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    state.insert(state.end(), clear, clear + 4);
    GLint active = 0, unit0 = 0;
    gl.glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &unit0);
    gl.glActiveTexture(static_cast<GLenum>(active));
    state.push_back(unit0);
    return state;
}

// The state a game leaves in the screen's GL context at a frame's end does not reach the
// logo (it once drew nothing under culling, a scissor box or a blend of the game's, and a
// green box, the game's texture of unit 0, with another unit active); the game finds its
// state as it left it, in the GL and in the state cache.
TEST_F(SplashTest, LogoDrawsUnderAStateOfItsOwn) {
    nimbo::NimboNativePlayer_ios* player = start("1");
    NimboSplash& splash = *player->getContext()->splash;
    nimbo::GLContext& screen = *player->getContext()->glContext->context();
    runUntil(player, 1.25);
    ASSERT_NEAR(alphaAt(splash), 1.0, 0.04);
    using nimbo::glApi;
    namespace calls = nimbo::GLCalls;
    // The game's GL work runs in the runtime's GL context, as the frame loop's does.
    auto inRuntime = [&](const std::function<void()>& work) {
        player->enterEAGLContext();
        screen.makeCurrent();
        work();
        player->exitEAGLContext();
    };
    // A green texture on unit 0.
    GLuint green = 0;
    inRuntime([&] {
        green = calls::glGenTextures();
        calls::glBindTexture(GL_TEXTURE_2D, green);
        const std::uint8_t texel[4] = {0, 255, 0, 255};
        calls::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        calls::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    });
    struct Left {
        const char* what;
        std::function<void()> set;
        std::function<void()> undo;
    };
    const Left states[] = {
        {"culling",
         [] {
             calls::glEnable(GL_CULL_FACE);
             calls::glCullFace(GL_FRONT_AND_BACK);
         },
         [] {
             calls::glDisable(GL_CULL_FACE);
             calls::glCullFace(GL_BACK);
         }},
        {"a scissor box",
         [] {
             calls::glEnable(GL_SCISSOR_TEST);
             calls::glScissor(0, 0, 1, 1);
         },
         [] { calls::glDisable(GL_SCISSOR_TEST); }},
        {"a depth test that passes nothing",
         [] {
             calls::glEnable(GL_DEPTH_TEST);
             glApi().glDepthFunc(GL_NEVER);
         },
         [] {
             calls::glDisable(GL_DEPTH_TEST);
             glApi().glDepthFunc(GL_LESS);
         }},
        {"a stencil test that passes nothing",
         [] {
             calls::glEnable(GL_STENCIL_TEST);
             calls::glStencilFunc(GL_NEVER, 0, 0xff);
         },
         [] {
             calls::glDisable(GL_STENCIL_TEST);
             calls::glStencilFunc(GL_ALWAYS, 0, 0xff);
         }},
        {"colour writes off", [] { calls::glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE); },
         [] { calls::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); }},
        {"a blend of the game's",
         [] {
             calls::glEnable(GL_BLEND);
             calls::glBlendFuncSeparate(GL_ZERO, GL_SRC_COLOR, GL_ONE, GL_ZERO);
             glApi().glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
         },
         [] {
             calls::glDisable(GL_BLEND);
             calls::glBlendFunc(GL_ONE, GL_ZERO);
             glApi().glBlendEquation(GL_FUNC_ADD);
         }},
        {"another texture unit", [] { calls::glActiveTexture(GL_TEXTURE3); },
         [] { calls::glActiveTexture(GL_TEXTURE0); }},
    };
    for (const Left& left : states) {
        SCOPED_TRACE(left.what);
        std::vector<double> before;
        GLint cachedUnit = 0;
        GLuint cachedTexture = 0;
        inRuntime([&] {
            left.set();
            before = drawState();
            cachedUnit = screen.stateCache()->activeTexture;
            cachedTexture = screen.stateCache()->texture;
        });
        // Two frames: each of the screen's two buffers shows this state's logo.
        for (int frame = 0; frame < 2; ++frame) {
            advance(kRefresh);
            player->update();
        }
        EXPECT_NEAR(alphaAt(splash), 1.0, 0.04);
        inRuntime([&] {
            EXPECT_EQ(drawState(), before);
            EXPECT_EQ(screen.stateCache()->activeTexture, cachedUnit);
            EXPECT_EQ(screen.stateCache()->texture, cachedTexture);
            left.undo();
        });
    }
    inRuntime([&] {
        EXPECT_EQ(glApi().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        calls::glDeleteTextures(green);
    });
}

// A game that sets its own unpack state before its first frame (an alignment of 8, a row
// length and rows and pixels to skip where the GL has them, WebGL's flip and premultiply)
// leaves the logo's texture whole: it reads back as the logo decodes (the alignment sheared
// each row of the 539 pixels wide logo), and the game finds its state as it set it.
TEST_F(SplashTest, LogoUploadsUnderAnUnpackStateOfItsOwn) {
    nimbo::NimboNativePlayer_ios* player = start("1");
    NimboSplash& splash = *player->getContext()->splash;
    nimbo::GLContext& screen = *player->getContext()->glContext->context();
    using nimbo::glApi;
    constexpr GLenum kRowLength = 0x0CF2, kSkipRows = 0x0CF3, kSkipPixels = 0x0CF4;
    bool es3 = false;
    auto unpackState = [&] {
        std::vector<GLint> state;
        for (GLenum name : {GLenum{GL_UNPACK_ALIGNMENT}, kRowLength, kSkipRows, kSkipPixels}) {
            if (name != GL_UNPACK_ALIGNMENT && !es3) continue;
            GLint value = 0;
            glApi().glGetIntegerv(name, &value);
            state.push_back(value);
        }
        return state;
    };
    std::vector<GLint> before;
    player->enterEAGLContext();
    screen.makeCurrent();
    const char* version = reinterpret_cast<const char*>(glApi().glGetString(GL_VERSION));
    es3 = version && std::strstr(version, "OpenGL ES 3");
    nimbo::GLCalls::glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    screen.stateCache()->unpackAlignment = 8;
    screen.stateCache()->unpackFlipY = true;
    if (es3) {
        glApi().glPixelStorei(kRowLength, 600);
        glApi().glPixelStorei(kSkipRows, 3);
        glApi().glPixelStorei(kSkipPixels, 5);
    }
    before = unpackState();
    player->exitEAGLContext();
    runUntil(player, 0.5);
    ASSERT_NE(splash.texture, 0u);

    int width = 0, height = 0;
    std::uint8_t* logo = nimbo::decodeImageData(NimboSplash::logoPng(), NimboSplash::logoPngSize(), &width, &height,
                                                GL_UNSIGNED_BYTE, 4, true, false);
    ASSERT_NE(logo, nullptr);
    ASSERT_EQ(width % 2, 1) << "an even width fits an alignment of 8";
    std::vector<std::uint8_t> texture(static_cast<std::size_t>(width) * height * 4);
    player->enterEAGLContext();
    screen.makeCurrent();
    EXPECT_EQ(unpackState(), before);
    EXPECT_EQ(screen.stateCache()->unpackAlignment, 8);
    GLint bound = 0;
    glApi().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    GLuint framebuffer = 0;
    glApi().glGenFramebuffers(1, &framebuffer);
    glApi().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glApi().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, splash.texture, 0);
    glApi().glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texture.data());
    glApi().glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    glApi().glDeleteFramebuffers(1, &framebuffer);
    EXPECT_EQ(glApi().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    player->exitEAGLContext();
    std::size_t differing = 0;
    for (std::size_t i = 0; i < texture.size(); ++i) differing += texture[i] != logo[i];
    nimbo::freeImageData(logo);
    EXPECT_EQ(differing, 0u);
}

TEST_F(SplashTest, LogoOptionZeroCreatesNothing) {
    nimbo::NimboNativePlayer_ios* player = start("0");
    runUntil(player, 1.0);
    const NimboSplash& splash = *player->getContext()->splash;
    EXPECT_FALSE(splash.hasResources());
    EXPECT_EQ(splash.texture, 0u);
    EXPECT_EQ(sink->lastFrame().pixel(80, 120) & 0xFFFFFF00u, 0u);
}

// A shader that does not compile: logged, nothing drawn, what was made is deleted, and the
// next frame tries again.
TEST_F(SplashTest, FailedShaderIsLoggedOnceAndTheLogoLeftOut) {
    nimbo::NimboNativePlayer_ios* player = start("3");
    const NimboSplash& splash = *player->getContext()->splash;
    testsupport::LogCapture log;
    nimbo::RecordingGL gl;
    gl.setInteger(0x8B81 /* GL_COMPILE_STATUS */, 0);
    for (int frame = 0; frame < 5; ++frame) {
        advance(kRefresh);
        player->update();
    }
    // Even a resume that would show the logo again in its corner leaves it out.
    player->pause();
    player->resume();
    advance(kRefresh);
    player->update();
    EXPECT_EQ(gl.count("glDrawArrays"), 0);
    EXPECT_EQ(gl.count("glCreateShader"), 1);  // one try for the whole run
    EXPECT_EQ(gl.count("glDeleteTextures"), 1);
    EXPECT_FALSE(splash.hasResources());
    EXPECT_EQ(splash.texture, 0u);
    EXPECT_EQ(log.count("ERROR", "NimboSplash create GL_VERTEX_SHADER failed"), 1);
    EXPECT_EQ(log.count("WARNING", "DrawingBuffer::createShader fail: "), 1);
}

}  // namespace
}  // namespace runtimetest
