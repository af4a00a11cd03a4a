// Colours from numbers and texts, one-colour, bundle and gradient images, button insets and
// game icons from URLs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageLoader.h"
#include "sdk/channel/core/ui/FillColor.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "sdk/channel/core/ui/VTExtension.h"
#include "sdk/channel/core/ui/VTImageTitleSpacing.h"
#include "support/TempHome.h"
#include "tools/devserver/DevServer.h"

using namespace channel;
using ui::Color;

namespace {

// Builds an expected colour from 0–255 channel values through Color::rgb255, with alpha given as a
// fraction that defaults to opaque, so that cases can be written as hex bytes.
Color rgb(int r, int g, int b, double a = 1) { return Color::rgb255(r, g, b, a); }

// The cases show which texts are accepted. Surrounding whitespace is trimmed, a 0x or # prefix is
// optional (even both, as "0X#"), and letters may be either case. Only six digits make a colour:
// three, eight, empty or non-hex texts give clear.
TEST(ChannelColorTest, HexTexts) {
    struct Case {
        const char* text;
        Color expected;
    };
    const Case cases[] = {
        {"#6137E7", rgb(0x61, 0x37, 0xE7)},
        {" 0x6137e7 \n", rgb(0x61, 0x37, 0xE7)},
        {"6137e7", rgb(0x61, 0x37, 0xE7)},
        {"0X#f0f0f0", rgb(0xF0, 0xF0, 0xF0)},
        {"#FFF", Color::clear()},
        {"#6137E7FF", Color::clear()},
        {"", Color::clear()},
        // A digit that is not hexadecimal makes no colour, not black.
        {"GGGGGG", Color::clear()},
        {"#GG0000", Color::clear()},
        {"#1G2H3Z", Color::clear()},
    };
    // The text is printed in quotes so that leading or trailing whitespace shows in a failure.
    for (const Case& c : cases) EXPECT_EQ(KQExtention::colorWithHexString(c.text), c.expected) << '"' << c.text << '"';
}

// The top byte of the value is alpha and the low 24 bits are red, green and blue. For example,
// 0x80 gives an alpha of 128/255, while 0x00 reads as opaque.
TEST(ChannelColorTest, HexValues) {
    struct Case {
        unsigned long value;
        Color expected;
    };
    const Case cases[] = {
        {0x6137E7, rgb(0x61, 0x37, 0xE7)},
        {0x806137E7, rgb(0x61, 0x37, 0xE7, 0x80 / 255.0)},
        // An alpha byte of zero reads as opaque, not as invisible.
        {0x00FFFFFF, rgb(0xFF, 0xFF, 0xFF)},
        {0x01000000, rgb(0, 0, 0, 1 / 255.0)},
    };
    for (const Case& c : cases) EXPECT_EQ(KQExtention::fromHexValue(c.value), c.expected) << std::hex << c.value;
    // An explicit alpha argument wins over the top byte: 0xFF would be opaque, but the result has
    // alpha 0.5.
    EXPECT_EQ(KQExtention::fromHexValue(0xFF6137E7, 0.5), rgb(0x61, 0x37, 0xE7, 0.5));
    // Short hex has one nibble per channel, divided by 15: 0xF gives 1, 0x8 gives 8/15 and 0x0
    // gives 0.
    EXPECT_EQ(KQExtention::fromShortHexValue(0xF80), Color::rgba(1, 8 / 15.0, 0, 1));
    // A fourth nibble above the three (the 1 in 0x1F80) leaves the channels as for 0xF80, and the
    // alpha comes from the argument.
    EXPECT_EQ(KQExtention::fromShortHexValue(0x1F80, 0.25), Color::rgba(1, 8 / 15.0, 0, 0.25));
}

// imageWithColor yields a single pixel at scale 1, so pixelAt(0, 0) is the whole image.
TEST(ChannelImageTest, OneColourAndGradientImages) {
    auto one = VTColor::imageWithColor(rgb(0xF0, 0xF0, 0xF0));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->pixelWidth(), 1);
    EXPECT_EQ(one->scale(), 1);
    EXPECT_EQ(one->pixelAt(0, 0), rgb(0xF0, 0xF0, 0xF0));
    auto filled = ui::make<ui::Button>();
    // The background image is set only for the state given, so the normal state stays without one.
    FillColor::setBackgroundColor(*filled, Color::black(), ui::ControlStateSelected);
    ASSERT_TRUE(filled->backgroundImageForState(ui::ControlStateSelected));
    EXPECT_EQ(filled->backgroundImageForState(ui::ControlStateSelected)->pixelAt(0, 0), Color::black());
    EXPECT_FALSE(filled->backgroundImageForState(ui::ControlStateNormal));

    // Red to blue over 10 x 10 pixels: the corners where each type starts and ends.
    const std::vector<Color> colors{Color::rgba(1, 0, 0), Color::rgba(0, 0, 1)};
    // Each type is paired with where red should start and blue should end. Type 0 runs top to
    // bottom, 1 left to right, 2 top-left to bottom-right and 3 top-right to bottom-left. Type 7
    // is checked at the same points as type 0.
    struct Case {
        int type;
        int redX, redY, blueX, blueY;
    };
    const Case cases[] = {{0, 5, 0, 5, 9}, {1, 0, 5, 9, 5}, {2, 0, 0, 9, 9}, {3, 9, 0, 0, 9}, {7, 5, 0, 5, 9}};
    for (const Case& c : cases) {
        auto image = VTColor::gradientColorImageFromColors(colors, c.type, {10, 10});
        ASSERT_TRUE(image);
        Color start = image->pixelAt(c.redX, c.redY), end = image->pixelAt(c.blueX, c.blueY);
        // The checks are bounds rather than exact colours, so they hold whatever the first and
        // last pixels' exact distance from the colour stops.
        EXPECT_GT(start.red, 0.85) << "type " << c.type;
        EXPECT_LT(start.blue, 0.15) << "type " << c.type;
        EXPECT_GT(end.blue, 0.85) << "type " << c.type;
        EXPECT_EQ(end.alpha, 1) << "type " << c.type;
    }
    // Three colours spread evenly: green in the middle; translucent colours over black.
    auto three = VTColor::gradientColorImageFromColors({Color::rgba(1, 0, 0), Color::rgba(0, 1, 0), Color::rgba(0, 0, 1)},
                                                       1, {101, 1});
    // With 101 pixels, column 50 is exactly halfway, where the middle of three evenly spread
    // colours is pure green.
    EXPECT_EQ(three->pixelAt(50, 0), Color::rgba(0, 1, 0));
    auto faint = VTColor::gradientColorImageFromColors({Color::rgba(1, 1, 1, 0.5)}, 0, {2, 2});
    // Half-transparent white over black gives 0.5 × 255 = 127.5, which rounds to 128 in an opaque
    // pixel.
    EXPECT_EQ(faint->pixelAt(1, 1), rgb(128, 128, 128));
    // A zero width gives no image at all rather than an empty one.
    EXPECT_FALSE(VTColor::gradientColorImageFromColors(colors, 0, {0, 10}));
}

TEST(ChannelImageTest, ButtonImageAndTitleInsets) {
    // A fixed-width measurer makes the title's width predictable, so the expected insets can be
    // written from iw, ih, lw and lh.
    ui::TextMeasurer::install(std::make_shared<ui::FixedWidthTextMeasurer>());
    auto made = ui::make<ui::Button>(ui::Rect(0, 0, 200, 100));
    ui::Button& button = *made;
    button.setImage(ui::Image::withColor(Color::black(), {20, 30}));
    button.setTitle("abcd");
    button.titleLabel()->setFont(ui::Font::systemFont(10));
    button.layoutIfNeeded();
    const double iw = button.imageView()->frame().size.width, ih = button.imageView()->frame().size.height;
    const ui::Size label = button.titleLabel()->intrinsicContentSize();
    const double lw = label.width, lh = label.height;
    ASSERT_EQ(iw, 20);
    ASSERT_EQ(ih, 30);
    ASSERT_EQ(lw, 20);  // four characters of half the point size each
    struct Case {
        long style;
        ui::EdgeInsets image, title;
    };
    const double s = 3;  // half of the 6 points of space
    // Insets are written top, left, bottom, right. Style 0 lifts the image above the title and
    // style 2 puts it below. Styles 1 and 3 keep them side by side, with the image on the left or
    // the right, s apart on each side. Style 4 zeroes both insets.
    const Case cases[] = {
        {0, {-lh - s, 0, 0, -lw}, {0, -iw, -ih - s, 0}},
        {1, {0, -s, 0, s}, {0, s, 0, -s}},
        {2, {0, 0, -lh - s, -lw}, {-ih - s, -iw, 0, 0}},
        {3, {0, lw + s, 0, -lw - s}, {0, -iw - s, 0, iw + s}},
        {4, {}, {}},
    };
    for (const Case& c : cases) {
        // Every case starts from the same non-zero insets, so a style that left them untouched
        // would fail instead of passing on zeros.
        button.setImageEdgeInsets({1, 1, 1, 1});
        button.setTitleEdgeInsets({1, 1, 1, 1});
        VTImageTitleSpacing::layoutButtonWithEdgeInsetsStyle(button, c.style, 6);
        EXPECT_EQ(button.imageEdgeInsets(), c.image) << "style " << c.style;
        EXPECT_EQ(button.titleEdgeInsets(), c.title) << "style " << c.style;
    }
    // Removes the measurer so that later tests measure text their own way again.
    ui::TextMeasurer::install(nullptr);
}

// Serves the SDK bundle from a local dev server and loads images through the shared loader, with
// its disk cache inside the temporary home.
class GameIconTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        // Resetting the main loop keeps callbacks queued by an earlier test from running inside
        // this one.
        foundation::RunLoop::resetMain();
        foundation::Bundle::setMainBundlePath(NIMBO_SOURCE_DIR "/resources");
        // The SDK bundle's own picture, served as a game icon.
        ASSERT_TRUE(server.addStaticRoot("/", NIMBO_SOURCE_DIR "/resources/RIVID.bundle"));
        ASSERT_TRUE(server.start());
        net::ImageLoader::install();
        net::ImageLoader::shared().setDiskDirectory(home + "/images");
        net::ImageLoader::shared().clearMemory();
    }
    void TearDown() override {
        ui::ImageView::setWebImageLoader(nullptr);
        server.stop();
        foundation::Bundle::setMainBundlePath("");
        foundation::RunLoop::resetMain();
        TempHomeTest::TearDown();
    }
    // The @3x file is served, so a loaded icon is three times the 30-point placeholder width,
    // which makes it 90 pixels.
    std::string iconUrl() const { return server.baseUrl() + "/VT_nav_back@3x.png"; }
    devserver::DevServer server;
};

TEST_F(GameIconTest, UrlsLoadThroughTheImageLayerOverTheSdkPlaceholder) {
    auto placeholder = VTColor::sdkImageNamed("VT_nav_back");
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->size(), (ui::Size{30, 25}));

    auto view = ui::make<ui::ImageView>();
    VTExtension::setGameIconWithUrlStr(view, iconUrl(), "VT_nav_back");
    EXPECT_EQ(view->image(), placeholder);
    // The view swaps the placeholder for the downloaded image on a later run-loop turn; this waits
    // up to 5 seconds.
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return view->image() != placeholder; }, 5));
    EXPECT_EQ(view->image()->pixelWidth(), 90);

    // A URL the image layer does not load (not http or https) keeps its placeholder.
    auto local = ui::make<ui::ImageView>();
    bool done = false;
    VTExtension::setGameIconWithUrlStr(local, "file:///etc/hosts", "VT_nav_back");
    // A direct load of the same URL signals when the refused load is over, because the view itself
    // reports nothing.
    net::ImageLoader::shared().loadImage("file:///etc/hosts", [&](const ui::ImagePtr&, const net::URLError&) { done = true; });
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return done; }, 5));
    EXPECT_EQ(local->image(), placeholder);

    // Not a URL: the placeholder at once; with no placeholder either, nothing changes.
    auto plain = ui::make<ui::ImageView>();
    VTExtension::setGameIconWithUrlStr(plain, "no url", "VT_nav_back");
    EXPECT_EQ(plain->image(), placeholder);
    // An empty imageURL shows that no load was started for a text that is not a URL.
    EXPECT_EQ(plain->imageURL(), "");
    // An empty placeholder name leaves whatever image the view already had.
    VTExtension::setGameIconWithUrlStr(plain, "still no url", "");
    EXPECT_EQ(plain->image(), placeholder);
    // A URL without a placeholder name replaces what the view showed (here from memory).
    auto bare = ui::make<ui::ImageView>();
    bare->setImage(placeholder);
    VTExtension::setGameIconWithUrlStr(bare, iconUrl(), "");
    // No waiting is needed here, because the icon is already in memory from the load above.
    ASSERT_TRUE(bare->image());
    EXPECT_EQ(bare->image()->pixelWidth(), 90);
}

// A table cell reused for a row without an icon while the icon of the row it showed before
// is still loading: that icon does not land on the new row.
TEST_F(GameIconTest, APreviousRowsIconStillLoadingDoesNotLandOnARowWithoutOne) {
    // The test runs once with a placeholder and once without, since the reused cell's image comes
    // from different paths in each.
    for (const char* placeIcon : {"VT_nav_back", ""}) {
        SCOPED_TRACE(placeIcon);
        // Both caches are cleared so that the first icon really downloads and is still pending
        // when the cell is reused.
        net::ImageLoader::shared().clearMemory();
        net::ImageLoader::shared().clearDisk();
        auto cell = ui::make<ui::ImageView>();
        VTExtension::setGameIconWithUrlStr(cell, iconUrl(), placeIcon);
        // The reuse for a row with no URL must outrank the load still in flight.
        VTExtension::setGameIconWithUrlStr(cell, "", placeIcon);
        const ui::ImagePtr shown = cell->image();
        bool done = false;
        // A second load of the same URL finishes about when the cell's stale load would, which
        // gives a point to check from.
        net::ImageLoader::shared().loadImage(iconUrl(),
                                             [&](const ui::ImagePtr&, const net::URLError&) { done = true; });
        ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return done; }, 5));
        // An extra 0.1 seconds on the loop lets any late completion of the stale load land before
        // the check.
        foundation::RunLoop::main().runUntil([] { return false; }, 0.1);
        EXPECT_EQ(cell->image(), shown);
    }
}

}  // namespace
