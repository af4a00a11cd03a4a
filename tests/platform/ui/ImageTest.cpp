// Images as the screens use them: resizable images with caps, template images in the tint
// colour, a button's image fitted to the button, and pictures of views and windows.
#include <gtest/gtest.h>

#include "UiTest.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/render/Snapshot.h"

using namespace ui;

namespace {

class ImageTest : public uitest::UiTest {};

const Color kRed = Color::rgb255(255, 0, 0), kGreen = Color::rgb255(0, 255, 0), kBlue = Color::rgb255(0, 0, 255);
const Color kWhite = Color::rgb255(255, 255, 255), kBlack = Color::rgb255(0, 0, 0);

// A 6 × 6 picture at scale 1: red corners of 2 × 2, green edges, and a centre of two
// columns, white then black, that shows whether it was tiled or stretched.
std::shared_ptr<Image> capped() {
    std::vector<std::uint8_t> px(6 * 6 * 4);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            bool edgeX = x < 2 || x > 3, edgeY = y < 2 || y > 3;
            Color c = edgeX && edgeY ? kRed : edgeX || edgeY ? kGreen : x == 2 ? kWhite : kBlack;
            std::size_t i = (y * 6 + x) * 4;
            px[i] = static_cast<std::uint8_t>(c.red * 255);
            px[i + 1] = static_cast<std::uint8_t>(c.green * 255);
            px[i + 2] = static_cast<std::uint8_t>(c.blue * 255);
            px[i + 3] = 255;
        }
    return std::make_shared<Image>(6, 6, 1, std::move(px));
}

std::string row(const Image& image, int y) {
    std::string out;
    for (int x = 0; x < image.pixelWidth(); ++x) {
        Color c = image.pixelAt(x, y);
        out += c == kRed ? 'R' : c == kGreen ? 'G' : c == kWhite ? 'W' : c == kBlack ? 'K' : '?';
    }
    return out;
}

TEST_F(ImageTest, CapsKeepTheirSizeWhileTheCentreTilesOrStretches) {
    struct Case {
        ImageResizingMode mode;
        Size size;
        double scale;
        std::vector<std::string> rows;  // the top row, the first below the caps, the bottom row
    } cases[] = {
        {ImageResizingMode::Tile, {10, 5}, 1, {"RRGGGGGGRR", "GGWKWKWKGG", "RRGGGGGGRR"}},
        {ImageResizingMode::Stretch, {10, 5}, 1, {"RRGGGGGGRR", "GGWWWKKKGG", "RRGGGGGGRR"}},
        // Narrower than both caps together: the caps share the room.
        {ImageResizingMode::Tile, {2, 8}, 1, {"RR", "GG", "RR"}},
        // At twice the scale every source pixel covers two.
        {ImageResizingMode::Tile, {7, 5}, 2, {"RRRRGGGGGGRRRR", "GGGGWWKKWWGGGG", "RRRRGGGGGGRRRR"}},
    };
    for (const auto& c : cases) {
        auto image = capped()->resizableImageWithCapInsets({2, 2, 2, 2}, c.mode);
        ASSERT_TRUE(image->isResizable());
        auto drawn = image->drawnAtSize(c.size, c.scale);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->pixelWidth(), c.size.width * c.scale);
        EXPECT_EQ(drawn->pixelHeight(), c.size.height * c.scale);
        int middle = static_cast<int>(c.scale * 2);  // the first row below the top caps
        EXPECT_EQ(row(*drawn, 0), c.rows[0]);
        EXPECT_EQ(row(*drawn, middle), c.rows[1]) << static_cast<int>(c.mode) << " " << c.size.width;
        EXPECT_EQ(row(*drawn, drawn->pixelHeight() - 1), c.rows[2]);
    }
}

// Two views side by side in a window at scale 2: an image view with a stretchable frame
// image, and a template icon in the tint colour its superview sets.
TEST_F(ImageTest, ASnapshotShowsResizableAndTemplateImagesAsTheScreenDoes) {
    auto window = makeWindow();
    auto panel = make<View>(Rect{0, 0, 100, 40});
    panel->setBackgroundColor(kBlue);
    panel->setTintColor(Color::rgb255(255, 128, 0));
    window->addSubview(panel);
    auto frame = make<ImageView>(Rect{10, 10, 30, 20});
    frame->setImage(capped()->resizableImageWithCapInsets({2, 2, 2, 2}, ImageResizingMode::Stretch));
    panel->addSubview(frame);
    auto icon = make<ImageView>(Rect{60, 10, 20, 20});
    icon->setImage(Image::withColor(kBlack, {4, 4})->imageWithRenderingMode(ImageRenderingMode::AlwaysTemplate));
    panel->addSubview(icon);
    auto faded = make<View>(Rect{85, 0, 15, 40});
    faded->setBackgroundColor(kWhite.withAlpha(0.5));
    panel->addSubview(faded);

    auto picture = snapshotView(*panel, 2, true);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->pixelWidth(), 200);
    ASSERT_EQ(picture->pixelHeight(), 80);
    EXPECT_EQ(picture->pixelAt(5, 5), kBlue);
    EXPECT_EQ(picture->pixelAt(21, 21), kRed);    // the frame's corner keeps 2 points
    EXPECT_EQ(picture->pixelAt(40, 21), kGreen);  // its top edge stretches
    EXPECT_EQ(picture->pixelAt(78, 58), kRed);    // the bottom-right corner
    EXPECT_EQ(picture->pixelAt(140, 40), Color::rgb255(255, 128, 0));  // the icon in the tint
    Color half = picture->pixelAt(190, 40);                           // white at half over blue
    EXPECT_NEAR(half.red, 0.5, 0.01);
    EXPECT_NEAR(half.blue, 1.0, 0.01);
    EXPECT_EQ(half.alpha, 1.0);

    // The whole window: the panel at its place, the window's white elsewhere.
    auto screen = snapshotView(*window, 1);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->size(), window->bounds().size);
    EXPECT_EQ(screen->pixelAt(2, 2), kBlue);
    EXPECT_EQ(screen->pixelAt(150, 300), kWhite);
    // A window's picture goes to the photo album as PNG.
    EXPECT_EQ(screen->pngData().substr(1, 3), "PNG");
}

TEST_F(ImageTest, AButtonFitsALargeImageIntoItsContentKeepingItsShape) {
    auto button = make<Button>(Rect{0, 0, 40, 40});
    button->setImage(Image::withColor(kRed, {80, 40}));
    button->setContentEdgeInsets({0, 0, 0, 0});
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView()->frame(), (Rect{0, 10, 40, 20}));
    button->setImageEdgeInsets({5, 5, 5, 5});
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView()->frame().size, (Size{30, 15}));
    // A small image keeps its own size.
    button->setImage(Image::withColor(kRed, {10, 8}));
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView()->frame().size, (Size{10, 8}));
}

}  // namespace
