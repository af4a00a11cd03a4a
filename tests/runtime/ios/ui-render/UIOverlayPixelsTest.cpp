// The view tree drawn over a frame through the path renderer on Mesa (headless EGL), read
// back and compared with golden pictures within a tolerance. NIMBO_UPDATE_GOLDENS=1 writes
// the pictures instead of comparing them.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/gl/EAGLContext.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "runtime/graphics/gl/GLCalls.h"
#include "runtime/graphics/gl/GLStateCache.h"
#include "runtime/graphics/gl/RecordingGL.h"
#include "runtime/ios/NimboUIOverlay.h"

namespace {

using nimbo::NimboUIOverlay;

constexpr int kWidth = 96, kHeight = 64;  // points
constexpr double kScale = 2;

class UIOverlayPixelsTest : public ::testing::Test {
protected:
    static constexpr int W = int(kWidth * kScale), H = int(kHeight * kScale);

    void SetUp() override {
        foundation::RunLoop::resetMain();
        context_ = gl::EAGLContext::create(gl::kEAGLRenderingAPIOpenGLES2);
        ASSERT_TRUE(context_ && gl::EAGLContext::setCurrentContext(context_));
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, W, H);
        glGenRenderbuffers(1, &stencil_);
        glBindRenderbuffer(GL_RENDERBUFFER, stencil_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, W, H);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil_);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        // The game's frame under the screens: dark grey.
        glViewport(0, 0, W, H);
        glClearColor(0.2f, 0.2f, 0.2f, 1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    void TearDown() override {
        overlay_.releaseGL();
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &stencil_);
        glDeleteRenderbuffers(1, &colour_);
        gl::EAGLContext::setCurrentContext(nullptr);
        foundation::RunLoop::resetMain();
    }

    gl::Frame drawTree(ui::View& root) {
        root.layoutIfNeeded();
        overlay_.renderer().update({&root});
        EXPECT_TRUE(overlay_.draw(framebuffer_, W, H));
        return NimboUIOverlay::readPixels(framebuffer_, W, H);
    }

    // Compares with tests/fixtures/ui-render/<name>.png: no channel may be off by more than
    // 64 anywhere, and at most 1% of the pixels by more than 16 (antialiasing and glyph
    // rasterising may move a little between GL and font versions).
    void expectGolden(const gl::Frame& frame, const std::string& name) {
        const char* fixtures = std::getenv("NIMBO_FIXTURES");
        ASSERT_TRUE(fixtures);
        std::string path = std::string(fixtures) + "/ui-render/" + name + ".png";
        if (const char* update = std::getenv("NIMBO_UPDATE_GOLDENS"); update && std::string(update) == "1") {
            ASSERT_TRUE(gl::writePNG(path, frame));
            return;
        }
        auto golden = ui::Image::fromFile(path);
        ASSERT_TRUE(golden) << path;
        ASSERT_EQ(golden->pixelWidth(), frame.width);
        ASSERT_EQ(golden->pixelHeight(), frame.height);
        int off = 0, worst = 0;
        for (std::size_t i = 0; i < frame.rgba.size(); i += 4) {
            int d = 0;
            for (int k = 0; k < 4; ++k) d = std::max(d, std::abs(int(frame.rgba[i + k]) - int(golden->pixels()[i + k])));
            worst = std::max(worst, d);
            off += d > 16;
        }
        EXPECT_LE(worst, 64) << name;
        EXPECT_LE(off, frame.width * frame.height / 100) << name;
    }

    std::shared_ptr<gl::EAGLContext> context_;
    GLuint colour_ = 0, stencil_ = 0, framebuffer_ = 0;
    NimboUIOverlay overlay_{kScale};
};

std::shared_ptr<ui::View> screen() { return ui::make<ui::View>(ui::Rect{0, 0, kWidth, kHeight}); }

TEST_F(UIOverlayPixelsTest, RoundedButtonWithItsTitle) {
    auto root = screen();
    auto button = ui::make<ui::Button>(ui::Rect{8, 12, 80, 40});
    button->setBackgroundColor(ui::Color::rgba(0, 0.48, 1));
    button->layer().setCornerRadius(12);
    button->setTitle("OK");
    button->setTitleColor(ui::Color::whiteColor());
    root->addSubview(button);
    gl::Frame frame = drawTree(*root);
    // The game shows where no view covers it, the corners are cut round.
    EXPECT_EQ(frame.pixel(2, 2), 0x333333ffu);
    EXPECT_EQ(frame.pixel(int(9 * kScale), int(13 * kScale)), 0x333333ffu);
    EXPECT_EQ(frame.pixel(int(20 * kScale), int(16 * kScale)), 0x007affffu);
    expectGolden(frame, "rounded-button");
}

TEST_F(UIOverlayPixelsTest, RotatedBorderedView) {
    auto root = screen();
    root->setBackgroundColor(ui::Color::whiteColor().withAlpha(0.5));
    auto v = ui::make<ui::View>(ui::Rect{28, 22, 40, 20});
    v->setBackgroundColor(ui::Color::rgba(1, 0, 0));
    v->layer().setBorderWidth(2);
    v->layer().setBorderColor(ui::Color::black());
    v->setTransform(ui::AffineTransform::rotation(M_PI / 4));
    root->addSubview(v);
    gl::Frame frame = drawTree(*root);
    // Half-transparent white over the grey game; the centre is red, the unturned corner is not.
    EXPECT_NEAR(int(frame.pixel(1, 1) >> 24), 0x99, 2);
    EXPECT_EQ(frame.pixel(int(48 * kScale), int(32 * kScale)), 0xff0000ffu);
    EXPECT_NE(frame.pixel(int(29 * kScale), int(23 * kScale)) >> 8, 0xff0000u);
    expectGolden(frame, "rotated-view");
}

class Rows : public ui::TableViewDataSource {
public:
    long numberOfRowsInSection(ui::TableView&, long) override { return 20; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override {
        auto cell = table.dequeueReusableCell("row");
        if (!cell) cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
        cell->setBackgroundColor(path.row % 2 ? ui::Color::rgba(0.8, 0.9, 1) : ui::Color::whiteColor());
        cell->textLabel()->setText("Row " + std::to_string(path.row));
        cell->textLabel()->setFont(ui::Font::systemFont(10));
        return cell;
    }
};

TEST_F(UIOverlayPixelsTest, ClippedScrolledTable) {
    auto root = screen();
    auto table = ui::make<ui::TableView>(ui::Rect{16, 8, 64, 48});
    auto rows = std::make_shared<Rows>();
    table->setRowHeight(16);
    table->setDataSource(rows);
    table->setClipsToBounds(true);
    root->addSubview(table);
    table->reloadData();
    table->layoutIfNeeded();
    table->setContentOffset({0, 24});
    gl::Frame frame = drawTree(*root);
    // Outside the table the game shows; row 1 starts at offset 16, so 8 points of it show
    // at the top, then row 2 (white).
    EXPECT_EQ(frame.pixel(int(10 * kScale), int(20 * kScale)), 0x333333ffu);
    EXPECT_EQ(frame.pixel(int(70 * kScale), int(60 * kScale)), 0x333333ffu);
    EXPECT_EQ(frame.pixel(int(75 * kScale), int(10 * kScale)), 0xccE6ffffu);
    EXPECT_EQ(frame.pixel(int(75 * kScale), int(20 * kScale)), 0xffffffffu);
    expectGolden(frame, "scrolled-table");
}

TEST_F(UIOverlayPixelsTest, MaskRoundsOnlyItsChosenCorners) {
    auto root = screen();
    auto v = ui::make<ui::View>(ui::Rect{10, 10, 60, 40});
    v->setBackgroundColor(ui::Color::rgba(1, 0, 0));
    v->layer().setMask(ui::CornerMask{ui::Rect{0, 0, 60, 40}, ui::CornerTopLeft | ui::CornerTopRight, 12});
    root->addSubview(v);
    gl::Frame frame = drawTree(*root);
    auto at = [&](double x, double y) { return frame.pixel(int(x * kScale), int(y * kScale)); };
    EXPECT_EQ(at(11, 11), 0x333333ffu);  // top corners cut round
    EXPECT_EQ(at(69, 11), 0x333333ffu);
    EXPECT_EQ(at(11, 49), 0xff0000ffu);  // bottom corners square
    EXPECT_EQ(at(69, 49), 0xff0000ffu);
    EXPECT_EQ(at(40, 30), 0xff0000ffu);
}

TEST_F(UIOverlayPixelsTest, ImagesFromPixelsWithTheirAlpha) {
    auto root = screen();
    auto image = ui::Image::withColor(ui::Color::rgba(0, 1, 0), {10, 10});
    auto iv = ui::make<ui::ImageView>(image);
    iv->setFrame({0, 0, 20, 20});
    iv->setAlpha(0.5);
    root->addSubview(iv);
    gl::Frame frame = drawTree(*root);
    std::uint32_t p = frame.pixel(int(10 * kScale), int(10 * kScale));
    EXPECT_NEAR(int(p >> 24), 0x1a, 3);
    EXPECT_NEAR(int((p >> 16) & 0xff), 0x99, 3);
}

// A picture one past the GL's texture size is laid over whole, from a copy scaled to fit:
// its left half red, its right half blue, not a black box.
TEST_F(UIOverlayPixelsTest, AnImagePastTheTextureSizeShowsWhole) {
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    ASSERT_GT(side, 0);
    const int width = side + 1;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * 2 * 4, 255);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = x < width / 2 ? 255 : 0;
            p[1] = 0;
            p[2] = x < width / 2 ? 0 : 255;
        }
    auto root = screen();
    auto iv = ui::make<ui::ImageView>(std::make_shared<ui::Image>(width, 2, 1.0, std::move(rgba)));
    iv->setFrame({0, 0, 40, 20});
    root->addSubview(iv);
    gl::Frame frame = drawTree(*root);
    EXPECT_EQ(frame.pixel(int(5 * kScale), int(10 * kScale)), 0xff0000ffu);
    EXPECT_EQ(frame.pixel(int(35 * kScale), int(10 * kScale)), 0x0000ffffu);
}

TEST_F(UIOverlayPixelsTest, UnchangedPictureIsLaidOverWithOneDrawCallAndChangesRedraw) {
    auto root = screen();
    auto v = ui::make<ui::View>(ui::Rect{0, 0, 20, 20});
    v->setBackgroundColor(ui::Color::rgba(1, 0, 0));
    v->layer().setCornerRadius(4);
    root->addSubview(v);
    drawTree(*root);
    EXPECT_GT(overlay_.lastDrawCalls(), 1);
    // The game draws its next frame; the screens are laid over it again unchanged.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    gl::Frame frame = drawTree(*root);
    EXPECT_EQ(overlay_.lastDrawCalls(), 1);
    EXPECT_EQ(frame.pixel(int(10 * kScale), int(10 * kScale)), 0xff0000ffu);
    EXPECT_EQ(frame.pixel(int(50 * kScale), int(10 * kScale)), 0x0000ffffu);
    v->setBackgroundColor(ui::Color::rgba(0, 1, 0));
    frame = drawTree(*root);
    EXPECT_EQ(frame.pixel(int(10 * kScale), int(10 * kScale)), 0x00ff00ffu);
}

// A small view costs its own area: only the rectangle it covers (and a pixel of margin for
// its antialiased edge) is laid over the game, and the rest of the frame is left alone.
TEST_F(UIOverlayPixelsTest, OnlyTheCoveredRectangleIsLaidOver) {
    auto root = screen();
    auto button = ui::make<ui::View>(ui::Rect{10, 20, 25, 15});
    button->setBackgroundColor(ui::Color::rgba(1, 0, 0));
    root->addSubview(button);
    gl::Frame frame = drawTree(*root);
    ASSERT_EQ(overlay_.drawnRects().size(), 1u);
    EXPECT_EQ(overlay_.drawnRects()[0], (NimboUIOverlay::PixelRect{19, 39, 52, 32}));
    EXPECT_EQ(frame.pixel(int(20 * kScale), int(25 * kScale)), 0xff0000ffu);
    EXPECT_EQ(frame.pixel(int(60 * kScale), int(50 * kScale)), 0x333333ffu);
}

// The screens draw with GL state of their own: the game's blending, depth test, program,
// viewport, buffers and attributes are as the game left them afterwards.
TEST_F(UIOverlayPixelsTest, TheGamesGLStateIsGivenBackWhole) {
    nimbo::GLStateCache game;
    game.initVertexAttribs();
    nimbo::GLStateCache::bind(&game, false);
    namespace G = nimbo::GLCalls;
    GLuint buffer = G::glGenBuffers();
    G::glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    G::glUseProgram(0);
    G::glBindBuffer(GL_ARRAY_BUFFER, buffer);
    G::glEnable(GL_DEPTH_TEST);
    G::glEnable(GL_CULL_FACE);
    G::glEnable(GL_SCISSOR_TEST);
    G::glScissor(1, 2, 3, 4);
    G::glViewport(5, 6, 70, 80);
    G::glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    G::glEnableVertexAttribArray(3);
    G::glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 8, reinterpret_cast<const void*>(16));
    // Attribute 3 reads from `buffer` while another one is bound.
    GLuint other = G::glGenBuffers();
    G::glBindBuffer(GL_ARRAY_BUFFER, other);
    // A texture on each of two units, the last one bound on unit 0 while unit 1 is active
    // (as an engine leaves it that skips binding a texture already in place).
    GLuint textures[2] = {G::glGenTextures(), G::glGenTextures()};
    G::glActiveTexture(GL_TEXTURE1);
    G::glBindTexture(GL_TEXTURE_2D, textures[1]);
    G::glActiveTexture(GL_TEXTURE0);
    G::glBindTexture(GL_TEXTURE_2D, textures[0]);
    G::glActiveTexture(GL_TEXTURE1);

    auto root = screen();
    auto v = ui::make<ui::View>(ui::Rect{0, 0, 20, 20});
    v->setBackgroundColor(ui::Color::rgba(0, 1, 0));
    v->layer().setCornerRadius(4);
    root->addSubview(v);
    overlay_.renderer().update({root.get()});
    ASSERT_TRUE(overlay_.draw(framebuffer_, W, H));

    auto integer = [](GLenum name) {
        GLint value[4] = {};
        glGetIntegerv(name, value);
        return value[0];
    };
    EXPECT_EQ(nimbo::GLStateCache::current, &game);
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(GLuint(integer(GL_ARRAY_BUFFER_BINDING)), other);
    EXPECT_EQ(GLuint(integer(GL_FRAMEBUFFER_BINDING)), framebuffer_);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint viewport[4], scissor[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{5, 6, 70, 80}));
    EXPECT_EQ(std::vector<GLint>(scissor, scissor + 4), (std::vector<GLint>{1, 2, 3, 4}));
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_EQ(GLuint(integer(GL_TEXTURE_BINDING_2D)), textures[1]);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(GLuint(integer(GL_TEXTURE_BINDING_2D)), textures[0]);
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE);
    GLint enabled = 0;
    glGetVertexAttribiv(3, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_TRUE);
    GLint source = 0;
    glGetVertexAttribiv(3, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &source);
    EXPECT_EQ(GLuint(source), buffer);
    for (GLuint attribute : {0u, 1u}) {
        glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, GL_FALSE) << attribute;
    }
    overlay_.releaseGL();
    nimbo::GLStateCache::bind(nullptr, false);
    glDeleteBuffers(1, &buffer);
    glDeleteBuffers(1, &other);
    glDeleteTextures(2, textures);
}

TEST(UIOverlayCost, EmptyTreeIssuesNoGLCall) {
    nimbo::RecordingGL gl;
    NimboUIOverlay overlay(2);
    auto root = screen();
    root->addSubview(ui::make<ui::View>(ui::Rect{0, 0, 10, 10}));
    overlay.renderer().update({root.get()});
    EXPECT_FALSE(overlay.visible());
    EXPECT_FALSE(overlay.draw(1, 100, 100));
    EXPECT_EQ(overlay.lastDrawCalls(), 0);
    EXPECT_TRUE(gl.calls().empty());
}

}  // namespace
