// Animated images: GIF frames composed and timed as the file asks, still images as one
// frame, broken files and files above the limits refused with a reason, and the animated
// image view playing frames on the clock while it is in a window.
#include <gtest/gtest.h>

#include "UiTest.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/AnimatedImage.h"
#include "platform/ui/AnimatedImageView.h"
#include "platform/ui/render/Snapshot.h"
#include "support/GifWriter.h"

using namespace ui;
using testsupport::GifFrame;
using testsupport::gifFile;
using testsupport::solidFrame;

namespace {

class AnimatedImageTest : public uitest::UiTest {
protected:
    void TearDown() override {
        for (const char* key : {"images.maxAnimationFrames", "images.maxAnimationBytes"})
            foundation::Settings::shared().set(key, foundation::Value());
        UiTest::TearDown();
    }
};

enum : std::uint8_t { R, G, B, W };
const std::vector<std::array<std::uint8_t, 3>> kPalette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

std::shared_ptr<AnimatedImage> decode(const std::string& bytes, std::string* error = nullptr) {
    return AnimatedImage::fromData(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 1, "test.gif",
                                   error);
}

// The picture's rows joined by '|': R, G, B, W for the colours, '.' for transparent.
std::string pixels(const Image& image) {
    std::string out;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        if (y) out += '|';
        for (int x = 0; x < image.pixelWidth(); ++x) {
            Color c = image.pixelAt(x, y);
            out += c.alpha == 0                       ? '.'
                   : c == Color::rgb255(255, 0, 0)     ? 'R'
                   : c == Color::rgb255(0, 255, 0)     ? 'G'
                   : c == Color::rgb255(0, 0, 255)     ? 'B'
                   : c == Color::rgb255(255, 255, 255) ? 'W'
                                                       : '?';
        }
    }
    return out;
}

GifFrame part(int x, int y, int width, int height, std::vector<std::uint8_t> indices, int delay, int disposal,
              int transparent = -1) {
    GifFrame f;
    f.x = x;
    f.y = y;
    f.width = width;
    f.height = height;
    f.indices = std::move(indices);
    f.delayHundredths = delay;
    f.disposal = disposal;
    f.transparent = transparent;
    return f;
}

TEST_F(AnimatedImageTest, GifFramesComposeAndTimeAsTheFileAsks) {
    const std::string file = gifFile(3, 2, kPalette,
                                     {
                                         part(0, 0, 3, 2, {R, G, B, B, G, R}, 20, 1),  // kept
                                         part(1, 0, 2, 1, {W, R}, 0, 2, R),            // R is transparent; cleared after
                                         part(0, 1, 1, 1, {W}, 1, 3),                  // restored after
                                         part(2, 1, 1, 1, {G}, 5, 0),
                                     });
    auto image = decode(file);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->frames().size(), 4u);
    EXPECT_TRUE(image->isAnimated());
    const char* expected[] = {"RGB|BGR", "RWB|BGR", "R..|WGR", "R..|BGG"};
    const double durations[] = {0.2, 0.1, 0.1, 0.05};  // delays of 10 ms and less show for 100 ms
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pixels(*image->frames()[i].image), expected[i]) << "frame " << i;
        EXPECT_DOUBLE_EQ(image->frames()[i].duration, durations[i]) << "frame " << i;
    }
    EXPECT_DOUBLE_EQ(image->duration(), 0.45);
    // The animation is its first frame wherever a plain image is shown.
    EXPECT_EQ(pixels(*image), "RGB|BGR");
    EXPECT_EQ(image->byteCount(), 5u * 3 * 2 * 4);
}

TEST_F(AnimatedImageTest, InterlacedRowsAndLongCodeStreamsDecode) {
    GifFrame interlaced = part(0, 0, 1, 8, {R, G, B, W, W, B, G, R}, 10, 0);
    interlaced.interlaced = true;
    auto rows = decode(gifFile(1, 8, kPalette, {interlaced}));
    ASSERT_TRUE(rows);
    EXPECT_EQ(pixels(*rows), "R|G|B|W|W|B|G|R");

    // 160 × 120 of noise with a solid band: the codes grow to 12 bits, the table fills
    // and restarts, and runs make codes that name the entry being made.
    GifFrame noise = solidFrame(160, 120, W);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < noise.indices.size(); ++i) {
        if (i / 160 >= 40 && i / 160 < 60) continue;
        seed = seed * 1103515245 + 12345;
        noise.indices[i] = static_cast<std::uint8_t>((seed >> 16) & 3);
    }
    auto big = decode(gifFile(160, 120, kPalette, {noise, solidFrame(160, 120, B)}));
    ASSERT_TRUE(big);
    ASSERT_EQ(big->frames().size(), 2u);
    const char letters[] = {'R', 'G', 'B', 'W'};
    std::string want, got = pixels(*big->frames()[0].image);
    for (std::size_t i = 0; i < noise.indices.size(); ++i) {
        if (i && i % 160 == 0) want += '|';
        want += letters[noise.indices[i]];
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(big->frames()[1].image->pixelAt(159, 119), Color::rgb255(0, 0, 255));
}

TEST_F(AnimatedImageTest, StillImagesAndTruncatedFilesKeepWhatTheyHold) {
    const std::string png = Image::withColor(Color::rgb255(0, 0, 255), {2, 2})->pngData();
    auto still = decode(png);
    ASSERT_TRUE(still);
    EXPECT_EQ(still->frames().size(), 1u);
    EXPECT_FALSE(still->isAnimated());
    EXPECT_EQ(pixels(*still->frames()[0].image), "BB|BB");

    auto single = decode(gifFile(2, 1, kPalette, {part(0, 0, 2, 1, {G, W}, 10, 0)}));
    ASSERT_TRUE(single);
    EXPECT_FALSE(single->isAnimated());
    EXPECT_EQ(pixels(*single), "GW");

    // A file cut short after its second frame's header shows the frames it holds.
    std::string cut = gifFile(1, 1, kPalette, {solidFrame(1, 1, R), solidFrame(1, 1, G)}, false);
    cut.resize(cut.size() - 3);
    auto truncated = decode(cut);
    ASSERT_TRUE(truncated);
    EXPECT_EQ(pixels(*truncated->frames()[0].image), "R");
}

TEST_F(AnimatedImageTest, BrokenFilesFailWithAReason) {
    std::string noTable = gifFile(1, 1, kPalette, {solidFrame(1, 1, R)});
    noTable[10] = 0;                  // no global colour table is announced...
    noTable.erase(13, 3 * 4);         // ...and none is there, and the image has none of its own
    std::string unknownBlock = gifFile(1, 1, kPalette, {solidFrame(1, 1, R)});
    unknownBlock[25] = 0x7F;          // where the first frame's blocks begin
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "not an image"},
        {"truncated header", std::string("GIF89a\x01", 7)},
        {"no frames", gifFile(2, 2, kPalette, {})},
        {"no colour table", noTable},
        {"zero-sized picture", gifFile(0, 0, kPalette, {solidFrame(0, 0, R)})},
        {"frame larger than the picture", gifFile(1, 1, kPalette, {solidFrame(2, 2, R)})},
        {"unknown block before the first frame", unknownBlock},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(decode(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST_F(AnimatedImageTest, FileAboveTheFrameOrByteLimitsIsRefused) {
    auto& settings = foundation::Settings::shared();
    const auto frames = [](int n) { return std::vector<GifFrame>(n, solidFrame(2, 2, R)); };
    settings.set("images.maxAnimationFrames", 3);
    EXPECT_TRUE(decode(gifFile(2, 2, kPalette, frames(3))));
    std::string error;
    EXPECT_FALSE(decode(gifFile(2, 2, kPalette, frames(4)), &error));
    EXPECT_NE(error.find("limits"), std::string::npos) << error;

    settings.set("images.maxAnimationFrames", foundation::Value());
    settings.set("images.maxAnimationBytes", 2 * 2 * 4 * 2);  // two frames of 2 × 2
    EXPECT_TRUE(decode(gifFile(2, 2, kPalette, frames(2))));
    EXPECT_FALSE(decode(gifFile(2, 2, kPalette, frames(3))));

    // A picture above the image limits is refused before anything is decoded.
    EXPECT_FALSE(decode(gifFile(20000, 1, kPalette, {solidFrame(1, 1, R)})));
}

class AnimatedImageViewTest : public uitest::UiTest {
protected:
    static ImagePtr solid(Color c) { return Image::withColor(c, {2, 2}); }
    std::shared_ptr<AnimatedImage> threeFrames() {
        return std::make_shared<AnimatedImage>(std::vector<AnimationFrame>{
            {solid(Color::rgb255(255, 0, 0)), 0.1}, {solid(Color::rgb255(0, 255, 0)), 0.2}, {solid(Color::rgb255(0, 0, 255)), 0.3}});
    }
};

TEST_F(AnimatedImageViewTest, PlaysEachFrameForItsTimeOnlyWhileInAWindow) {
    auto window = makeWindow();
    auto anim = threeFrames();
    auto view = make<AnimatedImageView>(Rect{0, 0, 2, 2});
    view->setImage(anim);
    EXPECT_FALSE(view->isPlaying());
    advance(1);
    EXPECT_EQ(view->currentFrameIndex(), 0u);

    window->addSubview(view);
    EXPECT_TRUE(view->isPlaying());
    struct Step {
        double seconds;
        std::size_t frame;
    } steps[] = {{0.05, 0}, {0.1, 1}, {0.1, 1}, {0.1, 2}, {0.3, 0}, {0.1, 1}};  // frames end at 0.1, 0.3, 0.6, 0.7
    for (const Step& s : steps) {
        advance(s.seconds);
        EXPECT_EQ(view->currentFrameIndex(), s.frame) << "after " << s.seconds;
    }
    EXPECT_EQ(view->displayedImage(), anim->frames()[1].image);
    // What the screen draws is the frame of the moment.
    auto picture = snapshotView(*view, 1);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelAt(1, 1), Color::rgb255(0, 255, 0));

    // Out of the window it keeps its frame; back in, it goes on from there.
    view->removeFromSuperview();
    EXPECT_FALSE(view->isPlaying());
    advance(5);
    EXPECT_EQ(view->currentFrameIndex(), 1u);
    window->addSubview(view);
    advance(0.25);
    EXPECT_EQ(view->currentFrameIndex(), 2u);
}

TEST_F(AnimatedImageViewTest, StillImagesShowAsInAPlainImageViewAndANewImageStartsOver) {
    auto window = makeWindow();
    auto view = make<AnimatedImageView>(Rect{0, 0, 2, 2});
    window->addSubview(view);
    auto still = solid(Color::rgb255(255, 255, 255));
    auto oneFrame = std::make_shared<AnimatedImage>(std::vector<AnimationFrame>{{still, 0.1}});
    for (const ImagePtr& image : {still, ImagePtr(oneFrame)}) {
        view->setImage(image);
        EXPECT_FALSE(view->isPlaying());
        EXPECT_FALSE(view->animatedImage());
        EXPECT_EQ(pixels(*view->displayedImage()), "WW|WW");
    }

    view->setImage(threeFrames());
    advance(0.15);
    EXPECT_EQ(view->currentFrameIndex(), 1u);
    view->setImage(threeFrames());
    EXPECT_EQ(view->currentFrameIndex(), 0u);
    EXPECT_TRUE(view->isPlaying());

    // The URL slot's placeholder replaces the animation (no loader is installed here).
    view->setImageWithURL("https://cdn.example/next.gif", still);
    EXPECT_FALSE(view->isPlaying());
    EXPECT_EQ(view->displayedImage(), still);
}

}  // namespace
