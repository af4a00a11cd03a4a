// A web view over the game: the page the dev server sends is painted by the web engine and
// shows at the web view's frame in the frame the player presents, with the game's picture
// around it.
#include "tests/runtime/context/runtime/RuntimeFixture.h"

#include "app/window/X11Driver.h"
#include "platform/gl/CAEAGLLayer.h"
#include "platform/gl/DisplayBackend.h"
#include "platform/gl/HeadlessFrameSink.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WebPage.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "runtime/ios/NimboEAGLView.h"
#include "runtime/ios/NimboRTRootView.h"
#include "tools/devserver/DevServer.h"

namespace runtimetest {
namespace {

class PlayerWebViewTest : public RuntimeTest {
protected:
    void SetUp() override {
        static xtest::VirtualDisplay display;
        ASSERT_TRUE(display.ok()) << display.error();
        RuntimeTest::SetUp();
        nimbo::ScreenGLContext::setFactory(nullptr);
        server_.get("/colours", [](const devserver::Request&, devserver::Response& out) {
            out.contentType = "text/html; charset=utf-8";
            out.body = "<html><body style='margin:0;background:#fff'>"
                       "<div style='width:80px;height:40px;background:#f00'></div>"
                       "<p style='margin:0;font:bold 28px sans-serif;color:#00f'>Blue text line</p></body></html>";
        });
        ASSERT_TRUE(server_.start());
        ASSERT_TRUE(ui::WebPage::available()) << "the web engine did not start";
    }
    void TearDown() override {
        web_.reset();
        window_.reset();
        server_.stop();
        RuntimeTest::TearDown();
        gl::DisplayBackend::stop();
    }

    // Whether the page's picture in the web view shows its red block yet.
    static bool pagePainted(const ui::WebView& web) {
        for (const auto& sub : web.subviews()) {
            auto content = std::dynamic_pointer_cast<ui::ImageView>(sub);
            if (!content || content->className() != "WebContentView" || !content->image()) continue;
            const ui::Image& image = *content->image();
            const std::uint8_t* p = image.pixels().data() + (std::size_t(10 * image.scale()) * image.pixelWidth() +
                                                             std::size_t(10 * image.scale())) * 4;
            return p[0] > 200 && p[1] < 60 && p[2] < 60;
        }
        return false;
    }

    devserver::DevServer server_{[] {
        devserver::DevServer::Options o;
        o.webSocketEcho = false;
        return o;
    }()};
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::WebView> web_;
};

// Pixels of the frame within `tolerance` of an 0xRRGGBB colour, in a rectangle of pixels.
int count(const gl::Frame& frame, int x0, int y0, int w, int h, std::uint32_t rgb, int tolerance) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const std::uint32_t p = frame.pixel(x, y) >> 8;
            bool near = true;
            for (int shift : {16, 8, 0})
                near = near && std::abs(int((p >> shift) & 0xff) - int((rgb >> shift) & 0xff)) <= tolerance;
            n += near;
        }
    return n;
}

TEST_F(PlayerWebViewTest, APageFromTheServerShowsAtTheWebViewsFrameOverTheGame) {
    nimbo::NimboNativePlayer_ios* player = startPlayer();
    auto sink = std::make_shared<gl::HeadlessFrameSink>();
    player->eaglLayer()->setFrameSink(sink);
    nimbo::iOSNativeContext* runtime = player->getContext();
    // The game's WebGL canvas is the screen.
    runtime->setState(nimbo::NativeContext::Running);
    run(runtime, "var gl = document.createElement('canvas').getContext('webgl');");

    // The player's views in a window, a web view over them at (20, 40), 200 x 150 points
    // in the game's view, whose picture the frames hold.
    window_ = ui::make<ui::Window>();
    auto root = player->rtRootView();
    root->setFrame(window_->bounds());
    window_->addSubview(root);
    web_ = ui::make<ui::WebView>(
        player->eaglView()->convertRectToView(ui::Rect{20, 40, 200, 150}, window_.get()));
    window_->addSubview(web_);
    window_->makeKeyAndVisible();
    window_->layoutIfNeeded();
    web_->loadURL(server_.baseUrl() + "/colours");
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return !web_->isLoading() && pagePainted(*web_); }, 30));

    // The game's frame fills the screen with green.
    setFrameCallback(runtime, "function () { gl.clearColor(0, 1, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT); }");
    player->update();
    ASSERT_GE(sink->frameCount(), 1u);
    const gl::Frame frame = sink->lastFrame();
    ASSERT_FALSE(frame.rgba.empty());
    const double s = player->getContentScaleFactor();
    auto px = [s](double points) { return int(points * s); };
    // The red block at the top left of the web view, 80 x 40 points.
    EXPECT_GE(count(frame, px(22), px(42), px(76), px(36), 0xff0000, 8), px(76) * px(36));
    EXPECT_EQ(count(frame, px(20 + 84), px(40), px(100), px(40), 0xff0000, 40), 0);
    // The blue text line under it, the page's white below that.
    EXPECT_GT(count(frame, px(20), px(80), px(200), px(36), 0x0000ff, 60), px(40));
    EXPECT_GT(count(frame, px(20), px(130), px(200), px(60), 0xffffff, 4), px(190) * px(55));
    // Around the web view the game's green (its canvas, in no page, keeps 300 x 150).
    EXPECT_EQ(frame.pixel(px(10), px(30)) >> 8, 0x00ff00u);
    EXPECT_EQ(frame.pixel(px(250), px(100)) >> 8, 0x00ff00u);
    EXPECT_EQ(count(frame, 0, 0, frame.width, px(40), 0xff0000, 40), 0);
}

}  // namespace
}  // namespace runtimetest
