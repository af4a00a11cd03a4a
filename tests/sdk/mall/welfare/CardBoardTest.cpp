// The card-flip board on the manual clock against the mall server's stand-in: the reveal
// and shuffle timeline, a win and a loss, the lock of a pick, closing by a tap outside,
// and the side the flips come from.
#include <filesystem>
#include <fstream>

#include "platform/foundation/Bundle.h"
#include "platform/ui/Layer.h"
#include "sdk/mall/hall/ZelTurnTableGiftView.h"
#include "sdk/mall/welfare/WelfareFixture.h"
#include "sdk/mall/welfare/ZelJHThumbCardView.h"

namespace malltest {
namespace {

using mall::ZelJHThumbCardView;

class CardBoardTest : public WelfareTest {
protected:
    // A board of the kind shown at once, with a flop block that notes the picked card's
    // face when it runs.
    std::shared_ptr<ZelJHThumbCardView> showBoard(int type = 1) {
        auto board = ui::make<ZelJHThumbCardView>();
        board->setUserInfo(role());
        board->setViewModel(mall::ZelJHPropsGiftsViewModel::create());
        board->startWithType(type);
        std::weak_ptr<ZelJHThumbCardView> weak = board;
        board->setFlopBlock([this, weak] {
            auto b = weak.lock();
            flops.push_back(b && b->chooseButton() ? nameOf(b->chooseButton()->currentBackgroundImage()) : "");
        });
        board->show();
        return board;
    }
    // From show to the end of the first shuffle: the cards take taps.
    void untilTappable() { advance(0.5 + 2.0 + 2.5); }
    static std::string face(const std::shared_ptr<ui::Button>& card) {
        return nameOf(card->currentBackgroundImage());
    }
    std::shared_ptr<mall::ZelTurnTableGiftView> prizePopup() const {
        return driver.find<mall::ZelTurnTableGiftView>("ZelTurnTableGiftView");
    }
    static std::string winReply() {
        Value list = Value::array();
        list.append(Value::dictionary({{"name", "金币"}, {"amount", 5}, {"mid", "m1"}}));
        list.append("not an item");
        list.append(Value::dictionary({{"name", "宝石"}, {"amount", 1}, {"mid", "m2"}}));
        return reply(200, Value::dictionary({{"list", list}}));
    }

    std::vector<std::string> flops;
};

const char* const kBack = "ZelFUNSDK.bundle/gifts/card_baijin_backbg";
const char* const kPrize = "ZelFUNSDK.bundle/gifts/card_baijin";
const char* const kEmpty = "ZelFUNSDK.bundle/gifts/card_baijin_emptybg";

TEST_F(CardBoardTest, RevealsTurnsAndShufflesBeforeTheCardsTakeTaps) {
    auto board = showBoard();
    EXPECT_EQ(board->superview(), window.get());
    EXPECT_EQ(board->coverView()->superview(), window.get());
    EXPECT_EQ(board->frame(), window->bounds());
    EXPECT_EQ(face(board->cardLeft()), kBack);
    EXPECT_EQ(face(board->cardRight()), kBack);

    advance(0.5);  // the reveal
    EXPECT_EQ(face(board->cardLeft()), kEmpty);
    EXPECT_EQ(face(board->cardRight()), kPrize);
    auto flip = board->cardLeft()->layer().animationForKey(ZelJHThumbCardView::kFlipKey);
    ASSERT_TRUE(flip);
    EXPECT_EQ(flip->transitionType, "oglFlip");
    EXPECT_EQ(flip->transitionSubtype, "fromRight");
    EXPECT_DOUBLE_EQ(flip->duration, 0.5);

    advance(1.0);
    EXPECT_EQ(face(board->cardLeft()), kBack);
    EXPECT_EQ(face(board->cardRight()), kBack);
    EXPECT_FALSE(board->cardLeft()->layer().animationForKey(ZelJHThumbCardView::kShuffleKey));

    advance(1.0);  // the shuffle: each card slides to the other's place, five times
    const ui::Rect left = board->cardLeft()->frame(), right = board->cardRight()->frame();
    auto slide = board->cardLeft()->layer().animationForKey(ZelJHThumbCardView::kShuffleKey);
    ASSERT_TRUE(slide);
    EXPECT_EQ(std::get<ui::Point>(slide->fromValue), left.center());
    EXPECT_EQ(std::get<ui::Point>(slide->toValue), right.center());
    EXPECT_DOUBLE_EQ(slide->repeatCount, 5);
    EXPECT_DOUBLE_EQ(slide->duration, 0.5);
    auto mirror = board->cardRight()->layer().animationForKey(ZelJHThumbCardView::kShuffleKey);
    ASSERT_TRUE(mirror);
    EXPECT_EQ(std::get<ui::Point>(mirror->toValue), left.center());

    advance(2.4);
    EXPECT_FALSE(board->cardLeft()->isUserInteractionEnabled());
    advance(0.1);
    EXPECT_TRUE(board->cardLeft()->isUserInteractionEnabled());
    EXPECT_TRUE(board->cardRight()->isUserInteractionEnabled());
    EXPECT_EQ(board->cardLeft()->frame(), left);  // the slides never move the frames
    EXPECT_EQ(standIn().count("/getprop/luckflop"), 0);
}

TEST_F(CardBoardTest, AWinShowsThePrizeFaceThenTheBadgeThenThePrizePopupAndGoesOn) {
    setReply("/getprop/luckflop", winReply());
    auto board = showBoard(1);
    untilTappable();
    driver.tap(board->cardRight());
    waitForRequests("/getprop/luckflop", 1);
    auto draw = standIn().requests("/getprop/luckflop").at(0);
    EXPECT_EQ(draw.field("remarks"), "1");
    EXPECT_EQ(draw.field("menu_id"), "19");
    EXPECT_EQ(draw.field("good_id"), "1");

    // The flop block ran before the picked card turned.
    EXPECT_EQ(flops, std::vector<std::string>{kBack});
    EXPECT_EQ(board->chooseButton(), board->cardRight());
    EXPECT_EQ(face(board->cardRight()), kPrize);
    EXPECT_EQ(face(board->cardLeft()), kBack);
    EXPECT_TRUE(board->resultImage()->isHidden());

    advance(1.5);
    EXPECT_FALSE(board->resultImage()->isHidden());
    EXPECT_FALSE(board->restartButton()->isHidden());
    EXPECT_EQ(nameOf(board->resultImage()->image()), "ZelFUNSDK.bundle/gifts/card_guesscorrect");
    EXPECT_EQ(board->restartButton()->titleForState(ui::ControlStateNormal), "继续翻牌");
    EXPECT_FALSE(board->cardLeft()->isUserInteractionEnabled());
    EXPECT_FALSE(board->cardRight()->isUserInteractionEnabled());
    EXPECT_FALSE(prizePopup());

    advance(1.5);  // 3 s after the reply: the won items, objects only, in order
    auto popup = prizePopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->type(), 19);
    ASSERT_EQ(popup->dataArrM().size(), 2u);
    EXPECT_EQ(popup->dataArrM()[0]->name.value_or(""), "金币");
    EXPECT_EQ(popup->dataArrM()[1]->name.value_or(""), "宝石");
    popup->dissmiss();
    settle();

    // Going on: the picked card turns back, the result goes, and a new shuffle follows.
    driver.tap(board->restartButton());
    settle();
    EXPECT_EQ(face(board->cardRight()), kBack);
    EXPECT_TRUE(board->resultImage()->isHidden());
    EXPECT_TRUE(board->restartButton()->isHidden());
    EXPECT_EQ(board->superview(), window.get());
    advance(1.0 + 2.5);
    EXPECT_TRUE(board->cardLeft()->isUserInteractionEnabled());
    driver.tap(board->cardLeft());
    waitForRequests("/getprop/luckflop", 2);
    EXPECT_EQ(flops.size(), 2u);
    EXPECT_EQ(face(board->cardLeft()), kPrize);
}

TEST_F(CardBoardTest, AnotherCodeIsALossWhoseButtonClosesTheBoard) {
    // A kind other than 1 plays supreme, in pictures and remarks.
    setReply("/getprop/luckflop", reply(201, Value::dictionary({{"list", Value::array()}})));
    auto board = showBoard(7);
    untilTappable();
    EXPECT_EQ(face(board->cardLeft()), "ZelFUNSDK.bundle/gifts/card_zhizun_backbg");
    driver.tap(board->cardLeft());
    waitForRequests("/getprop/luckflop", 1);
    EXPECT_EQ(standIn().requests("/getprop/luckflop").at(0).field("remarks"), "2");
    EXPECT_EQ(flops.size(), 1u);
    EXPECT_EQ(face(board->cardLeft()), "ZelFUNSDK.bundle/gifts/card_zhizun_emptybg");

    advance(1.5);
    EXPECT_EQ(nameOf(board->resultImage()->image()), "ZelFUNSDK.bundle/gifts/card_guesserror");
    EXPECT_EQ(board->restartButton()->titleForState(ui::ControlStateNormal), "重新开始");
    advance(1.5);
    EXPECT_FALSE(prizePopup());

    driver.tap(board->restartButton());
    settle();
    EXPECT_FALSE(board->superview());
    EXPECT_FALSE(board->coverView()->superview());
}

TEST_F(CardBoardTest, APickLocksTheCardsUntilItsResultShowsAndAFailedTransferUnlocksThem) {
    setReply("/getprop/luckflop", reply(201));
    auto board = showBoard();
    untilTappable();
    driver.tap(board->cardLeft());
    driver.tap(board->cardRight());
    waitForRequests("/getprop/luckflop", 1);
    driver.tap(board->cardRight());  // after the reply, before the result shows
    settle();
    EXPECT_EQ(standIn().count("/getprop/luckflop"), 1);
    EXPECT_EQ(board->chooseButton(), board->cardLeft());
    EXPECT_EQ(flops.size(), 1u);
    EXPECT_EQ(board->superview(), window.get());

    // A transfer that fails changes nothing: the next tap draws again.
    auto again = showBoard();
    untilTappable();
    devserver::ScriptedReply cut;
    cut.closeConnection = true;
    standIn().setReply("/getprop/luckflop", cut);
    driver.tap(again->cardLeft());
    waitForRequests("/getprop/luckflop", 2);
    EXPECT_EQ(flops.size(), 1u);
    EXPECT_TRUE(again->cardLeft()->isUserInteractionEnabled());
    setReply("/getprop/luckflop", winReply());
    driver.tap(again->cardRight());
    waitForRequests("/getprop/luckflop", 3);
    EXPECT_EQ(flops.size(), 2u);
}

TEST_F(CardBoardTest, ATapOutsideTheTappableCardsClosesTheBoardAndAPendingWinStillFollows) {
    // A card that does not take taps yet is part of the outside.
    auto early = showBoard();
    advance(0.5);
    driver.tap(early->cardLeft());
    settle();
    EXPECT_FALSE(early->superview());
    EXPECT_FALSE(early->coverView()->superview());
    advance(5.0);  // the timeline goes on without a board on the screen
    EXPECT_FALSE(early->superview());

    setReply("/getprop/luckflop", winReply());
    auto board = showBoard();
    untilTappable();
    driver.tap(board->cardRight());
    driver.tapAt({2, 2});
    waitForRequests("/getprop/luckflop", 1);
    EXPECT_FALSE(board->superview());
    EXPECT_EQ(flops.size(), 1u);
    advance(3.0);
    ASSERT_TRUE(prizePopup());
    EXPECT_EQ(prizePopup()->dataArrM().size(), 2u);
}

TEST_F(CardBoardTest, ALogoutClosesTheBoardAndItsCardsDrawNoMore) {
    // The mall's windows close at a logout; the board over them goes with them, so no card
    // left on the screen draws for the account that logged out.
    auto board = showBoard();
    untilTappable();
    const ui::Point card = ui::TestDriver::screenCenter(*board->cardLeft());
    sdk().props_logout();
    settle();
    EXPECT_FALSE(board->superview());
    EXPECT_FALSE(board->coverView()->superview());
    driver.tapAt(card);
    settle();
    EXPECT_EQ(standIn().count("/getprop/luckflop"), 0);

    // A win answered just before the logout shows no prize popup to the next login.
    setReply("/getprop/luckflop", winReply());
    auto won = showBoard();
    untilTappable();
    driver.tap(won->cardRight());
    waitForRequests("/getprop/luckflop", 1);
    sdk().props_logout();
    settle();
    advance(5.0);
    settle();
    EXPECT_FALSE(won->superview());
    EXPECT_FALSE(prizePopup());
}

TEST_F(CardBoardTest, RoationOneFlipsFromTheBottomAnythingElseFromTheRight) {
    struct Case {
        const char* value;  // null: no key
        const char* subtype;
    } cases[] = {{"1", "fromBottom"}, {"0", "fromRight"}, {"2", "fromRight"}, {nullptr, "fromRight"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "missing");
        const std::string dir = home + "/bundle" + std::to_string(++n);
        std::filesystem::create_directories(dir);
        std::ofstream out(dir + "/ZelJHPLIST.plist");
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
        if (c.value) out << "<key>roation</key><string>" << c.value << "</string>\n";
        out << "<key>game_id</key><string>100</string>\n</dict>\n</plist>\n";
        out.close();
        foundation::Bundle::setMainBundlePath(dir);
        EXPECT_EQ(ZelJHThumbCardView::flipSubtype(), c.subtype);
    }
    // No plist at all.
    foundation::Bundle::setMainBundlePath(home);
    EXPECT_EQ(ZelJHThumbCardView::flipSubtype(), "fromRight");
}

}  // namespace
}  // namespace malltest
