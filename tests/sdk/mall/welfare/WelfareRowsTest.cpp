// The welfare rows: the online-time summary and rows in both skins, and the day
// welfare's coin-shop rows and voucher cards.
#include "platform/ui/ImageLoader.h"
#include "sdk/mall/gifts/GiftsFixture.h"
#include "support/GifWriter.h"
#include "sdk/mall/welfare/ZelJHShopGiftCoinCell.h"
#include "sdk/mall/welfare/ZelOnlineWelfareCell.h"
#include "sdk/mall/welfare/ZelPorOWChildCell.h"
#include "sdk/mall/welfare/ZelVoucherRecommendCell.h"

namespace malltest {
namespace {

using WelfareRowsTest = GiftsTest;

// Builds one pay rule from an (is_open, is_get) pair and gives it an empty items object, so every
// rule the row binds has items to read.
std::shared_ptr<mall::OTPay_Rules> rule(long open, long got) {
    auto r = std::make_shared<mall::OTPay_Rules>();
    r->is_open = open;
    r->is_get = got;
    r->items = std::make_shared<mall::OTItems>();
    return r;
}

// Each case pairs a seconds string with the expected minutes text. 3599 s gives 59, not 60, so the
// remainder is dropped. -120 gives -2, and an empty string reads as 0.
TEST_F(WelfareRowsTest, MinutesAreWholeAndTruncatedTowardZero) {
    struct Case {
        const char* seconds;
        const char* minutes;
    } cases[] = {{"59", "0"}, {"60", "1"}, {"3599", "59"}, {"-120", "-2"}, {"", "0"}};
    for (const Case& c : cases) EXPECT_EQ(mall::ZelOnlineWelfareCell::minutesText(c.seconds), c.minutes) << c.seconds;
}

// In each case only the first rule list has a rule that is open and not yet got, and only that
// case expects an interactive button. The all-got, all-closed and empty lists all leave the button
// inert.
TEST_F(WelfareRowsTest, PortraitRowClaimsOnlyWhileAReachedRewardIsUnclaimed) {
    portrait();
    struct Case {
        std::vector<std::pair<long, long>> rules;  // (is_open, is_get)
        bool active;
    } cases[] = {
        {{{1, 1}, {1, 0}, {0, 0}, {0, 0}, {0, 0}}, true},
        {{{1, 1}, {1, 1}, {0, 0}, {0, 0}, {0, 0}}, false},
        {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, false},
        {{{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}, false},
        {{}, false},
    };
    // One row serves every case, so each binData has to reset the button state and column
    // visibility that the case before it left.
    auto row = ui::make<mall::ZelPorOWChildCell>(ui::TableViewCellStyle::Default, "r");
    for (const Case& c : cases) {
        auto model = std::make_shared<mall::OTMenu_InfoList>();
        model->tid = "t9";
        model->online_times = "30";
        for (const auto& [open, got] : c.rules) model->pay_rules.push_back(rule(open, got));
        row->binData(model);
        SCOPED_TRACE(c.rules.size());
        EXPECT_EQ(row->getBtn()->isUserInteractionEnabled(), c.active);
        // Columns whose index is at or past the number of bound rules are expected hidden,
        // together with their margins. With the empty list, every column up to kColumns is hidden.
        for (std::size_t k = 0; k < mall::ZelPorOWChildCell::kColumns; ++k) {
            EXPECT_EQ(row->listArray()[k]->isHidden(), k >= c.rules.size()) << k;
            EXPECT_EQ(row->marginArray()[k]->isHidden(), k >= c.rules.size()) << k;
        }
    }
    // The handler is set after the loop, so the click acts on the last bound model, the one with
    // no rules. Calling getBtnClick directly goes past the inert button, and the model's tid "t9"
    // still comes back as good_id under event type 3.
    std::vector<std::pair<long, Value>> events;
    row->setEventHandlerBlock([&](long type, const mall::ZelPropsEventData& d) { events.push_back({type, d.value}); });
    row->getBtnClick();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, 3);
    EXPECT_EQ(events[0].second["good_id"].stringValue(), "t9");
    // The title is built from online_times "30". Index 5 is the first digit of 30 and index 7 is
    // the first character after the number, so the checks show the number coloured apart from the
    // text around it.
    const auto& threshold = row->titleLabel()->attributedText();
    ASSERT_TRUE(threshold);
    EXPECT_EQ(threshold->string(), "累计在线\n30分钟");
    EXPECT_EQ(threshold->attributesAt(5).foregroundColor, ui::Color::rgb255(170, 20, 20));
    EXPECT_EQ(threshold->attributesAt(7).foregroundColor, ui::Color::rgb255(114, 68, 11));
}

TEST_F(WelfareRowsTest, CoinRowsShowTheirExchangeStateAndLayTheirPropsOut) {
    // Each exchange state gets a fresh row. Four items are expected at x = 0, 56, 112 and 168, a
    // step of 56, with a content width of 4 × 56 = 224.
    for (bool exchanged : {true, false}) {
        auto row = ui::make<mall::ZelJHShopGiftCoinCell>(ui::TableViewCellStyle::Default, "c");
        auto gift = std::make_shared<mall::ZelJHShopGiftModel>();
        gift->ID = "g7";
        gift->status = exchanged ? 1 : 0;
        for (int i = 0; i < 4; ++i) gift->items.push_back(std::make_shared<mall::ZelJHGiftItems>());
        row->binShopData(gift);
        std::vector<double> xs;
        for (const auto& sub : row->scrollView()->subviews()) xs.push_back(sub->frame().origin.x);
        EXPECT_EQ(xs, (std::vector<double>{0, 56, 112, 168}));
        EXPECT_EQ(row->scrollView()->contentSize().width, 224);
        EXPECT_EQ(row->getBtn()->attributedTitleForState(ui::ControlStateNormal)->string(),
                  exchanged ? "已兑换" : "兑 换");
        EXPECT_EQ(row->getBtn()->isUserInteractionEnabled(), !exchanged);
        std::vector<std::pair<long, Value>> events;
        row->setEventHandlerBlock([&](long type, const mall::ZelPropsEventData& d) { events.push_back({type, d.value}); });
        // When exchanged, the button is not interactive, so the driver tap may send nothing. The
        // direct getBtnClick still sends type 4 with ID "g7", and checking only the last event
        // keeps the test indifferent to whether the tap fired.
        driver.tap(row->getBtn());
        row->getBtnClick();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().first, 4);
        EXPECT_EQ(events.back().second["good_id"].stringValue(), "g7");
    }
}

// Only a lowercase .gif ending picks the animated icon view. An uppercase ending and an empty URL
// show the static image view instead. One card is rebound across the cases, so the two views must
// swap back and forth.
TEST_F(WelfareRowsTest, VoucherCardsPickTheAnimatedViewByALowerCaseGif) {
    struct Case {
        const char* url;
        bool animated;
    } cases[] = {{"https://cdn.example/icon.gif", true}, {"https://cdn.example/ICON.GIF", false}, {"", false}};
    auto card = ui::make<mall::ZelVoucherRecommendCell>();
    for (const Case& c : cases) {
        auto voucher = std::make_shared<mall::ZelJHVoucherListModel>();
        voucher->game_bigico = c.url;
        voucher->game_name = "游戏";
        card->binModel(voucher);
        EXPECT_EQ(card->icon()->isHidden(), !c.animated) << c.url;
        EXPECT_EQ(card->iconImge()->isHidden(), c.animated) << c.url;
    }
    // This is checked after the empty-URL case, so the name label's y of 70 holds while the static
    // image is shown.
    EXPECT_EQ(card->nameLabel()->frame().origin.y, 70);
}

TEST_F(WelfareRowsTest, AnimatedVoucherIconsPlayEveryFrameOfTheirPicture) {
    // Two frames of 2 x 2, red then blue, from the game server's stand-in.
    const std::vector<std::array<std::uint8_t, 3>> palette = {{255, 0, 0}, {0, 0, 255}};
    // The picture has two solid 2 x 2 frames, palette entry 0 (red) and then entry 1 (blue), so
    // the first frame is red and the frame after it is blue.
    const std::string gif =
        testsupport::gifFile(2, 2, palette, {testsupport::solidFrame(2, 2, 0, 20), testsupport::solidFrame(2, 2, 1, 20)});
    server->http.get("/icons/game.gif", [gif](const devserver::Request&, devserver::Response& res) {
        res.body = gif;
        res.contentType = "image/gif";
    });
    net::ImageLoader::install();
    net::ImageLoader::shared().setDiskDirectory(home + "/images");
    // Clearing memory makes the card fetch the picture from the test server, not from an image
    // held in memory.
    net::ImageLoader::shared().clearMemory();

    auto card = ui::make<mall::ZelVoucherRecommendCell>();
    window->addSubview(card);
    auto voucher = std::make_shared<mall::ZelJHVoucherListModel>();
    voucher->game_bigico = server->http.baseUrl() + "/icons/game.gif";
    card->binModel(voucher);
    // Runs the main loop until the icon view holds the animated image, with 5 as the time limit.
    const bool loaded =
        foundation::RunLoop::main().runUntil([&] { return card->icon()->animatedImage() != nullptr; }, 5);
    // The web image loader is cleared before the asserts, because a failed ASSERT returns early
    // and would otherwise leave it set for later tests.
    ui::ImageView::setWebImageLoader(nullptr);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(card->icon()->isPlaying());
    EXPECT_EQ(card->icon()->displayedImage()->pixelAt(0, 0), ui::Color::rgb255(255, 0, 0));
    // Advancing the fixture clock by 0.25 is expected to move the display from the red first frame
    // to the blue second frame.
    clock->advance(0.25);
    EXPECT_EQ(card->icon()->displayedImage()->pixelAt(0, 0), ui::Color::rgb255(0, 0, 255));
}

}  // namespace
}  // namespace malltest
