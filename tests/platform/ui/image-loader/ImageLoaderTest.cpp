#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <gtest/gtest.h>

#include "platform/net/NetTestSupport.h"
#include "platform/ui/AnimatedImageView.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "support/GifWriter.h"

using namespace net;

namespace {

// A 2 x 2 PNG of one colour.
std::string png(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t pixels[16];
    for (int i = 0; i < 4; ++i) {
        pixels[i * 4] = r;
        pixels[i * 4 + 1] = g;
        pixels[i * 4 + 2] = b;
        pixels[i * 4 + 3] = 255;
    }
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
        },
        &out, 2, 2, 4, pixels, 8);
    return out;
}

class ImageLoaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new devserver::DevServer();
        auto image = [](std::string body, int delayMs = 0) {
            return [body, delayMs](const devserver::Request&, devserver::Response& res) {
                if (delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                res.body = body;
                res.contentType = "image/png";
            };
        };
        server->get("/red.png", image(png(255, 0, 0)));
        server->get("/blue.png", image(png(0, 0, 255)));
        server->get("/slow-red.png", image(png(255, 0, 0), 300));
        server->get("/big.png", image(std::string(4096, 'x')));
        server->get("/text.png", image("not an image"));
        // Two frames of 2 x 2: red, then blue.
        const std::vector<std::array<std::uint8_t, 3>> palette = {{255, 0, 0}, {0, 0, 255}};
        server->get("/anim.gif", image(testsupport::gifFile(2, 2, palette,
                                                            {testsupport::solidFrame(2, 2, 0), testsupport::solidFrame(2, 2, 1)})));
        server->get("/text.gif", image("not an image"));
        ASSERT_TRUE(server->start());
        ImageLoader::install();
    }
    static void TearDownTestSuite() {
        ui::ImageView::setWebImageLoader(nullptr);
        delete server;
    }
    void SetUp() override {
        foundation::RunLoop::resetMain();
        auto& loader = ImageLoader::shared();
        loader.setDiskDirectory(nettest::scratchDir("images-" +
                                                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        loader.setMaxBytes(1024);
        loader.clearMemory();
        placeholder = ui::Image::withColor(ui::Color::whiteColor());
    }
    void TearDown() override { foundation::RunLoop::resetMain(); }

    static std::string url(const std::string& path) { return server->baseUrl() + path; }
    static bool shows(const std::shared_ptr<ui::ImageView>& view, double r, double b) {
        auto img = view->image();
        if (!img || img->pixelWidth() != 2) return false;
        ui::Color c = img->pixelAt(0, 0);
        return c.red == r && c.blue == b;
    }

    static devserver::DevServer* server;
    ui::ImagePtr placeholder;
};

devserver::DevServer* ImageLoaderTest::server = nullptr;

TEST_F(ImageLoaderTest, PlaceholderThenImageThenCaches) {
    int hits = server->hitCount("/red.png");
    auto view = ui::make<ui::ImageView>();
    view->setImageWithURL(url("/red.png"), placeholder);
    EXPECT_EQ(view->image(), placeholder);
    ASSERT_TRUE(nettest::waitFor([&] { return shows(view, 1, 0); }));

    // Memory: a second view shows the image at once.
    auto again = ui::make<ui::ImageView>();
    again->setImageWithURL(url("/red.png"), placeholder);
    EXPECT_TRUE(shows(again, 1, 0));

    // Disk: after the memory is gone, no new request.
    ImageLoader::shared().clearMemory();
    auto third = ui::make<ui::ImageView>();
    third->setImageWithURL(url("/red.png"), placeholder);
    ASSERT_TRUE(nettest::waitFor([&] { return shows(third, 1, 0); }));
    EXPECT_EQ(server->hitCount("/red.png"), hits + 1);
}

TEST_F(ImageLoaderTest, ReusedViewIgnoresTheLateImage) {
    auto view = ui::make<ui::ImageView>();
    bool slowDone = false;
    view->setImageWithURL(url("/slow-red.png"), placeholder);
    ImageLoader::shared().loadImage(url("/slow-red.png"), [&](const ui::ImagePtr&, const URLError&) { slowDone = true; });
    view->setImageWithURL(url("/blue.png"), placeholder);
    ASSERT_TRUE(nettest::waitFor([&] { return shows(view, 0, 1); }));
    ASSERT_TRUE(nettest::waitFor([&] { return slowDone; }));
    nettest::waitFor([] { return false; }, 0.02);
    EXPECT_TRUE(shows(view, 0, 1));
}

TEST_F(ImageLoaderTest, RefusedLoadsKeepThePlaceholder) {
    struct Case {
        std::string url;
        int code;
    } cases[] = {
        {"file:///etc/hosts", URLErrorUnsupportedURL},
        {"ftp://127.0.0.1/a.png", URLErrorUnsupportedURL},
        {"javascript:alert(1)", URLErrorUnsupportedURL},
        {url("/big.png"), URLErrorDataLengthExceedsMaximum},
        {url("/text.png"), URLErrorCannotDecodeContentData},
        {url("/missing.png"), URLErrorBadServerResponse},
    };
    for (const auto& c : cases) {
        auto view = ui::make<ui::ImageView>();
        view->setImageWithURL(c.url, placeholder);
        URLError error;
        bool done = false;
        ImageLoader::shared().loadIntoView(view, c.url, placeholder, [&](const ui::ImagePtr& image, const URLError& e) {
            EXPECT_FALSE(image);
            error = e;
            done = true;
        });
        ASSERT_TRUE(nettest::waitFor([&] { return done; })) << c.url;
        EXPECT_EQ(error.code, c.code) << c.url;
        EXPECT_EQ(view->image(), placeholder) << c.url;
    }
}

TEST_F(ImageLoaderTest, AnimatedViewsGetEveryFrameAndPlainViewsTheFirstFromOneDownload) {
    int hits = server->hitCount("/anim.gif");
    auto animated = ui::make<ui::AnimatedImageView>();
    animated->setImageWithURL(url("/anim.gif"), placeholder);
    ASSERT_TRUE(nettest::waitFor([&] { return animated->animatedImage() != nullptr; }));
    EXPECT_EQ(animated->animatedImage()->frames().size(), 2u);

    auto plain = ui::make<ui::ImageView>();
    plain->setImageWithURL(url("/anim.gif"), placeholder);
    ASSERT_TRUE(nettest::waitFor([&] { return shows(plain, 1, 0); }));
    EXPECT_FALSE(std::dynamic_pointer_cast<ui::AnimatedImage>(plain->image()));
    EXPECT_EQ(server->hitCount("/anim.gif"), hits + 1);

    // A body that is no image leaves the animated view on its placeholder.
    auto broken = ui::make<ui::AnimatedImageView>();
    broken->setImageWithURL(url("/text.gif"), placeholder);
    URLError error;
    bool done = false;
    ImageLoader::shared().loadIntoView(broken, url("/text.gif"), placeholder, [&](const ui::ImagePtr&, const URLError& e) {
        error = e;
        done = true;
    });
    ASSERT_TRUE(nettest::waitFor([&] { return done; }));
    EXPECT_EQ(error.code, URLErrorCannotDecodeContentData);
    EXPECT_EQ(broken->image(), placeholder);
}

}  // namespace
