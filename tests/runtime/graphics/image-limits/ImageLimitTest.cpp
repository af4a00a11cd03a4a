// An image that declares a huge picture in a small file is refused before any pixel memory
// is taken for it, by the image loader and by the game's decoder; pictures within the
// limits (a setting) still decode.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/ImageLimits.h"
#include "platform/ui/ImageLoader.h"
#include "runtime/graphics/image/ImageCodec.h"
#include "tools/devserver/DevServer.h"

namespace {

void chunk(std::string& png, const char* type, const std::string& data) {
    auto be32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xff);
    };
    be32(static_cast<std::uint32_t>(data.size()));
    std::string typed = std::string(type, 4) + data;
    png += typed;
    be32(static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size())));
}

// An RGBA PNG declaring width × height, its image data `rows` rows of zeros (a small file
// for many pixels), compressed in pieces so that the test itself never holds the rows.
std::string declaringPng(std::uint32_t width, std::uint32_t height, std::uint32_t rows) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>((v >> shift) & 0xff);
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(png, "IHDR", header);
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    std::vector<Bytef> zeros(1 << 16, 0);
    std::string data;
    Bytef out[1 << 16];
    std::uint64_t left = static_cast<std::uint64_t>(rows) * (width * 4ull + 1);
    int flush = Z_NO_FLUSH;
    do {
        const uInt piece = static_cast<uInt>(std::min<std::uint64_t>(left, zeros.size()));
        left -= piece;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = zeros.data();
        z.avail_in = piece;
        do {
            z.next_out = out;
            z.avail_out = sizeof out;
            deflate(&z, flush);
            data.append(reinterpret_cast<char*>(out), sizeof out - z.avail_out);
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    chunk(png, "IDAT", data);
    chunk(png, "IEND", "");
    return png;
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class ImageLimitTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::RunLoop::resetMain();
        foundation::Settings::shared().reset();
    }
    void TearDown() override {
        foundation::Settings::shared().reset();
        foundation::RunLoop::resetMain();
    }
};

// About 100 KB that declare 60,000 × 60,000 pixels (and a 20,000 × 20,000 one that a
// decoder would take memory for): refused by both, with the process's memory as it was.
TEST_F(ImageLimitTest, HugeDeclaredPicturesAreRefusedWithoutTheirMemory) {
    struct Case {
        std::uint32_t width, height, rows;
    } cases[] = {{20000, 20000, 1200}, {60000, 60000, 400}};
    devserver::DevServer server;
    std::vector<std::string> bodies;
    for (const Case& c : cases) bodies.push_back(declaringPng(c.width, c.height, c.rows));
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        std::string body = bodies[i];
        server.get("/huge" + std::to_string(i) + ".png", [body](const devserver::Request&, devserver::Response& res) {
            res.body = body;
            res.contentType = "image/png";
        });
    }
    ASSERT_TRUE(server.start());
    net::ImageLoader::shared().setDiskDirectory("");
    // Each refusal is measured on its own: the process's peak memory may not grow by
    // anything near the rows the data would inflate to (about 96 MB each).
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const std::string& png = bodies[i];
        EXPECT_LT(png.size(), 150000u);
        long before = peakKilobytes();
        bool done = false;
        ui::ImagePtr image;
        net::URLError error;
        net::ImageLoader::shared().loadImage(server.baseUrl() + "/huge" + std::to_string(i) + ".png",
                                             [&](const ui::ImagePtr& loaded, const net::URLError& e) {
                                                 image = loaded;
                                                 error = e;
                                                 done = true;
                                             });
        ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return done; }, 10));
        EXPECT_FALSE(image) << cases[i].width;
        EXPECT_TRUE(error.isError()) << cases[i].width;
        EXPECT_LT(peakKilobytes() - before, 32 * 1024) << "image loader, " << cases[i].width;

        before = peakKilobytes();
        int width = 0, height = 0;
        std::uint8_t* pixels = nimbo::decodeImageData(png.data(), png.size(), &width, &height, 0x1401 /* GL_UNSIGNED_BYTE */,
                                                      4, false, false);
        EXPECT_EQ(pixels, nullptr) << cases[i].width;
        nimbo::freeImageData(pixels);
        EXPECT_LT(peakKilobytes() - before, 32 * 1024) << "game decoder, " << cases[i].width;
    }
    server.stop();
}

TEST_F(ImageLimitTest, LimitsComeFromTheSettings) {
    struct Case {
        long width, height;
        bool allowed;
    } defaults[] = {{16384, 4096, true}, {16385, 1, false}, {8192, 8192, true}, {8193, 8192, false}, {0, 10, false}};
    for (const Case& c : defaults) EXPECT_EQ(ui::imageSizeAllowed(c.width, c.height), c.allowed) << c.width << "x" << c.height;

    foundation::Settings::shared().set("images.maxDimension", 64.0);
    foundation::Settings::shared().set("images.maxPixels", 1024.0);
    EXPECT_TRUE(ui::imageSizeAllowed(32, 32));
    EXPECT_FALSE(ui::imageSizeAllowed(64, 17));
    EXPECT_FALSE(ui::imageSizeAllowed(65, 1));
    // A small image within them still decodes.
    std::string png = declaringPng(8, 8, 8);
    int width = 0, height = 0;
    std::uint8_t* pixels = nimbo::decodeImageData(png.data(), png.size(), &width, &height, 0x1401, 4, false, false);
    EXPECT_NE(pixels, nullptr);
    EXPECT_EQ(width, 8);
    nimbo::freeImageData(pixels);
}

}  // namespace
