// The comment screens: the emoji text helpers, the input bar, and the comment list reached
// as the player reaches it (the strategy tab's "评论" page) against the channel stand-in.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/EmojiKeyboard.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TestDriver.h"
#include "sdk/channel/community/EmojiText.h"
#include "sdk/channel/community/VTActivityVC.h"
#include "sdk/channel/community/VTInputView.h"
#include "sdk/channel/community/VTPingTwoVC.h"
#include "sdk/channel/community/VTPingVC.h"
#include "sdk/channel/core/URLEncode.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/render/Snapshot.h"
#include "platform/ui/render/ViewRenderer.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "tests/sdk/channel/community/CommunityFixture.h"

using namespace channel;
using foundation::Value;
namespace e = channel::endpoint;

namespace {

// ---- emoji text

TEST(EmojiTextTest, EscapesRoundTripAndInvalidEscapesReadAsNothing) {
    EXPECT_EQ(emoji::emojiText("a😀\\é"), "a\\ud83d\\ude00\\\\\\u00e9");
    EXPECT_EQ(emoji::emojiImage("\\ud83d\\ude00x\\\\"), "😀x\\");
    EXPECT_EQ(emoji::emojiImage(emoji::emojiText("旗🇨🇳 👍🏽 ❤️")), "旗🇨🇳 👍🏽 ❤️");
    for (const char* bad : {"\\uZZZZ", "\\u12", "\\", "\\q", "\\ud83d", "caf\xc3\xa9"})
        EXPECT_EQ(emoji::emojiImage(bad), std::nullopt) << bad;
}

TEST(EmojiTextTest, DeleteRemovesWholeEmojiAndCodePoints) {
    struct Case {
        const char* text;
        std::size_t location, length;
        const char* after;
        std::size_t caret;
    };
    const std::vector<Case> cases = {
        {"a🇨🇳", 5, 0, "a", 1},           // a flag: both indicators
        {"a👍🏽", 5, 0, "a", 1},           // an emoji with its skin tone
        {"a❤️", 3, 0, "a", 1},            // an emoji with U+FE0F
        {"a😀b", 3, 0, "ab", 1},          // a plain emoji before the caret
        {"ab", 2, 0, "a", 1},             // an ASCII letter
        {"a😀bc", 1, 3, "ac", 1},         // a selection
        {"a🇨", 3, 0, "a", 1},            // a lone regional indicator is one code point
        {"a𝐀", 3, 0, "a", 1},            // an astral non-emoji: the whole pair
        {"😀😀", 2, 0, "😀", 0},          // the first of two emoji
        {"x🇨🇳🇯🇵", 9, 0, "x🇨🇳", 5},      // the flags pair up from the start
    };
    for (const Case& c : cases) {
        auto result = emoji::deleteBackward(foundation::utf16::toUtf16(c.text), {c.location, c.length});
        ASSERT_TRUE(result) << c.text;
        EXPECT_EQ(foundation::utf16::fromUtf16(result->text), c.after) << c.text;
        EXPECT_EQ(result->caret, c.caret) << c.text;
    }
    EXPECT_FALSE(emoji::deleteBackward(u"abc", {0, 0})) << "nothing before the caret";
}

TEST(EmojiTextTest, KeyboardEmojiAreWholeEmojiReadFromTheirEscapes) {
    const std::vector<std::string> keys = emoji::keyboardEmoji();
    ASSERT_EQ(keys.size(), 80u);
    EXPECT_EQ(emoji::emojiText(keys.front()), "\\ud83d\\ude00");
    for (const std::string& key : keys) {
        const std::u16string units = foundation::utf16::toUtf16(key);
        auto deleted = emoji::deleteBackward(units, {units.size(), 0});
        ASSERT_TRUE(deleted) << key;
        EXPECT_EQ(deleted->text, u"") << key << " goes with one delete";
    }
}

// ---- the input bar

class SendCounter : public VTInputViewDelegate {
public:
    void inputViewDidClickSendButton(VTInputView& bar) override { texts.push_back(bar.plainText()); }
    std::vector<std::string> texts;
};

class InputBarTest : public testsupport::CommunityTest {
protected:
    // A bar at the bottom of a 600-point holder; in the key window when it is to edit.
    std::shared_ptr<VTInputView> makeBar(bool inWindow = false) {
        auto holder = ui::make<ui::View>(ui::Rect{0, 0, 375, 600});
        if (inWindow) window->addSubview(holder);
        auto bar = ui::make<VTInputView>();
        holder->addSubview(bar);
        bar->setFrame({0, 600 - bar->heightThatFits(), 375, bar->heightThatFits()});
        bar->layoutSubviews();
        holders.push_back(holder);
        return bar;
    }
    std::vector<std::shared_ptr<ui::View>> holders;
};

TEST_F(InputBarTest, HeightIsCompactUntilEditingThenOneToFourLines) {
    auto bar = makeBar();
    bar->textView()->setText("一\n二\n三\n四\n五\n六");
    EXPECT_EQ(bar->heightThatFits(), VTInputView::kCompactHeight) << "not editing: one line whatever the text";
    ASSERT_TRUE(bar->textViewShouldBeginEditing(*bar->textView()));
    EXPECT_FALSE(bar->keepsPreModeTextViewWillEdited());
    EXPECT_DOUBLE_EQ(bar->heightThatFits(), bar->heightWithLine(4) + 25) << "a sixth line keeps four lines";
    bar->textView()->setText("");
    EXPECT_DOUBLE_EQ(bar->heightThatFits(), bar->heightWithLine(1) + 25);
}

TEST_F(InputBarTest, ReturnSendsWithoutLineBreakAndKeyboardsSwitch) {
    auto bar = makeBar();
    auto counter = std::make_shared<SendCounter>();
    bar->setDelegate(counter);
    bar->textView()->setText("好游戏 & 😀");
    EXPECT_FALSE(bar->textViewShouldChangeTextInRange(*bar->textView(), {0, 0}, "\n"));
    EXPECT_TRUE(bar->textViewShouldChangeTextInRange(*bar->textView(), {0, 0}, "a"));
    bar->doSendBtnClick();
    EXPECT_EQ(counter->texts, (std::vector<std::string>{"好游戏 & 😀", "好游戏 & 😀"}));

    EXPECT_EQ(bar->keyboardType(), 1u);
    bar->toggleKeyboardDidClick();
    EXPECT_EQ(bar->keyboardType(), 2u) << "a tap on an idle bar opens the emoji keyboard";
    EXPECT_EQ(bar->textView()->inputView(), bar->stickerKeyboard());
    bar->toggleKeyboardDidClick();
    EXPECT_EQ(bar->keyboardType(), 1u);
    EXPECT_EQ(bar->textView()->inputView(), nullptr);
    bar->clearText();
    EXPECT_EQ(bar->plainText(), "");
    bar->resignFirstResponder();
    EXPECT_EQ(bar->keyboardType(), 0u) << "resigning puts the keyboard away";
    EXPECT_EQ(bar->heightThatFits(), VTInputView::kCompactHeight);
}

TEST_F(InputBarTest, EmojiKeysInsertAndDeleteWholeEmoji) {
    auto bar = makeBar();
    bar->textView()->setText("ab");
    bar->textView()->setSelectedRange({1, 0});
    bar->insertEmoji("🇨🇳");
    EXPECT_EQ(bar->plainText(), "a🇨🇳b");
    EXPECT_EQ(bar->textView()->selectedRange(), (foundation::TextRange{5, 0}));
    bar->deleteFromEmojiKeyboard();
    EXPECT_EQ(bar->plainText(), "ab");
    EXPECT_EQ(bar->textView()->selectedRange(), (foundation::TextRange{1, 0}));
}

TEST_F(InputBarTest, MarkedTextIsNotRestyledWhileTheInputMethodHoldsIt) {
    auto bar = makeBar(true);
    ASSERT_TRUE(bar->textView()->becomeFirstResponder());
    auto& keyboard = ui::Keyboard::shared();
    keyboard.type("ab");
    const auto& styled = bar->textView()->attributedText();
    ASSERT_TRUE(styled) << "typed text is restyled";
    EXPECT_EQ(styled->runs().front().attributes.foregroundColor, KQExtention::colorWithHexString("#3B3B3B"));

    keyboard.setMarkedText("ni");
    EXPECT_EQ(bar->plainText(), "abni");
    EXPECT_EQ(bar->textView()->markedTextRange(), (foundation::TextRange{2, 2})) << "the composition is kept";
    EXPECT_FALSE(bar->textView()->attributedText()) << "no restyle over marked text";

    keyboard.commitMarkedText();
    keyboard.type("c");
    EXPECT_EQ(bar->plainText(), "abnic");
    EXPECT_TRUE(bar->textView()->attributedText());
    EXPECT_EQ(bar->textView()->selectedRange(), (foundation::TextRange{5, 0}));
}

// The rows of a picture's area (in pixels) that hold the text's dark ink, grouped into
// lines: the first row of each line.
std::vector<int> inkLineTops(const ui::Image& picture, int left, int right, int top, int bottom) {
    std::vector<int> tops;
    bool inLine = false;
    for (int y = top; y < bottom; ++y) {
        bool ink = false;
        for (int x = left; x < right && !ink; ++x) {
            const std::uint8_t* p = picture.pixels().data() + (std::size_t(y) * picture.pixelWidth() + x) * 4;
            ink = p[0] < 120 && p[1] < 120 && p[2] < 120;
        }
        if (ink && !inLine) tops.push_back(y);
        inLine = ink;
    }
    return tops;
}

// A comment longer than the bar's four lines: the bar shows its last lines with the caret
// after the last character, the text scrolled up to them, its lines 5 points apart beyond
// their own height, as the bar measures them.
TEST_F(InputBarTest, ALongCommentShowsItsLastLinesTheCaretAndTheLineSpacing) {
    auto bar = makeBar(true);
    ASSERT_TRUE(bar->textView()->becomeFirstResponder());
    std::string comment;
    for (int i = 1; i <= 9; ++i) comment += "第" + std::to_string(i) + "行评论写得很长很长很长很长很长";
    ui::Keyboard::shared().type(comment);
    advance(1);
    driver.layout();
    const auto& tv = bar->textView();
    EXPECT_DOUBLE_EQ(bar->frame().size.height, bar->heightWithLine(4) + 25) << "the bar stops at four lines";
    ASSERT_GT(tv->contentSize().height, tv->bounds().height() + 20) << "the comment is longer than the bar";

    // The text is scrolled to its end, and the caret stands in sight after the last character.
    const ui::Rect caret = tv->caretRectForPosition(tv->selectedRange().end());
    EXPECT_EQ(tv->selectedRange().end(), foundation::utf16::length(comment));
    EXPECT_GT(tv->contentOffset().y, 0);
    EXPECT_GE(caret.minY(), tv->bounds().minY() - 0.5);
    EXPECT_LE(caret.maxY(), tv->bounds().maxY() + 0.5);
    EXPECT_NEAR(tv->contentOffset().y, tv->contentSize().height - tv->bounds().height(), 0.5)
        << "not past the end";

    // The bar's picture: the caret's blue, and lines of text a line and 5 points apart.
    auto picture = ui::snapshotView(*bar, 2);
    ASSERT_TRUE(picture);
    const ui::Rect field = tv->frame();
    int caretPixels = 0;
    for (std::size_t i = 0; i + 3 < picture->pixels().size(); i += 4) {
        const std::uint8_t* p = picture->pixels().data() + i;
        if (p[0] < 40 && p[1] > 90 && p[1] < 160 && p[2] > 220) ++caretPixels;
    }
    EXPECT_GT(caretPixels, 20) << "the caret shows";
    const std::vector<int> tops = inkLineTops(*picture, int(field.minX() * 2), int(field.maxX() * 2),
                                              int(field.minY() * 2), int(field.maxY() * 2));
    ASSERT_GE(tops.size(), 3u);
    const double pitch =
        (bar->heightWithLine(2) - bar->heightWithLine(1)) * 2;  // a line and its spacing, in pixels
    for (std::size_t i = 1; i + 1 < tops.size(); ++i) EXPECT_NEAR(tops[i + 1] - tops[i], pitch, 3) << i;
    // The last line drawn is the comment's last: its words show near the field's foot.
    EXPECT_GT(tops.back(), field.maxY() * 2 - pitch * 1.5);
}

TEST_F(InputBarTest, EmojiButtonTakesTouchesBeyondItsFrame) {
    auto bar = makeBar();
    const ui::Rect b = bar->emojiBtn()->bounds();
    struct Case {
        ui::Point point;
        bool hits;
    };
    for (const Case& c : {Case{{b.midX(), b.minY() - 11.5}, true}, Case{{b.midX(), b.minY() - 12.5}, false},
                          Case{{b.midX(), b.maxY() + 11.5}, true}, Case{{b.midX(), b.maxY() + 12.5}, false},
                          Case{{b.minX() - 19.5, b.midY()}, true}, Case{{b.minX() - 20.5, b.midY()}, false},
                          Case{{b.maxX() + 19.5, b.midY()}, true}, Case{{b.maxX() + 20.5, b.midY()}, false}})
        EXPECT_EQ(bar->emojiBtn()->pointInside(c.point, nullptr), c.hits) << c.point.x << "," << c.point.y;
}

TEST_F(InputBarTest, WillShowPlacesTheBarAboveTheKeyboardWithTheTabBarAllowance) {
    auto window = ui::Application::shared().keyWindow();
    const double tabBar = window && window->safeAreaInsets().bottom > 0 ? 83 : 49;
    const double screen = ui::Screen::main().bounds().size.height;
    struct Case {
        double holderHeight, allowance;
    };
    for (const Case& c : {Case{600, tabBar}, Case{screen, 0}}) {
        auto holder = ui::make<ui::View>(ui::Rect{0, 0, 375, c.holderHeight});
        auto bar = ui::make<VTInputView>();
        holder->addSubview(bar);
        bar->setFrame({0, c.holderHeight - 44, 375, 44});
        foundation::NotificationCenter::defaultCenter().post(
            ui::KeyboardWillShowNotification, nullptr,
            Value::dictionary({{ui::KeyboardFrameEndUserInfoKey, Value::array({0, screen - 300, 375, 300})},
                               {ui::KeyboardAnimationDurationUserInfoKey, Value(0.0)}}));
        advance(1);
        EXPECT_DOUBLE_EQ(bar->frame().origin.y, c.holderHeight - 300 - 44 + c.allowance) << c.holderHeight;
        EXPECT_EQ(bar->bottomBGView()->superview(), holder.get());
        foundation::NotificationCenter::defaultCenter().post(ui::KeyboardWillHideNotification, nullptr,
                                                            Value::dictionary({}));
        advance(1);
        EXPECT_DOUBLE_EQ(bar->frame().origin.y, c.holderHeight - 44);
        EXPECT_EQ(bar->bottomBGView()->superview(), nullptr);
    }
}

// ---- the comment list

std::string comment(int id, int level, const std::string& extra = "") {
    return R"({"id":)" + std::to_string(id) + R"(,"full_name":"玩家","content":"内容)" + std::to_string(id) +
           R"(","createtime":"12-01","avatar":"","good":3,"isgood":0,"level":)" + std::to_string(level) +
           R"(,"goldcoin":50,"vippic":"","paypic":[])" + extra + "}";
}
std::string commentPage(const std::vector<std::string>& rows, int page = 1, int pages = 2) {
    std::string list;
    for (const std::string& row : rows) list += (list.empty() ? "" : ",") + row;
    return R"({"a":1,"b":"","c":{"lists":[)" + list + R"(],"now_page":)" + std::to_string(page) +
           R"(,"total_page":)" + std::to_string(pages) + "}}";
}

class CommentListTest : public testsupport::CommunityTest {
protected:
    std::shared_ptr<VTPingVC> openComments() {
        const int articles = channelServer->count(e::sdkdetailGonglue);
        const int lists = channelServer->count(e::sdkcommentsGet);
        auto tab = openTab<VTSuStrategyVC>(3);
        if (!tab) return nullptr;
        land(e::sdkdetailGonglue, articles + 1);
        driver.tap(tab->topView()->viewWithTag(11));
        advance(1);
        driver.layout();
        auto page = std::dynamic_pointer_cast<VTPingVC>(tab->childViewControllers()[1]);
        if (page) land(e::sdkcommentsGet, lists + 1);
        advance(1);
        return page;
    }
    std::shared_ptr<VTPingTwoVC> openDetail(VTPingVC& page, long row) {
        const int replies = channelServer->count(e::sdkcommentsListscomments);
        page.didSelectRowAtIndexPath(*page.tableView(), {0, row});
        advance(1);
        driver.layout();
        auto detail = std::dynamic_pointer_cast<VTPingTwoVC>(page.navigationController()->topViewController());
        if (detail) land(e::sdkcommentsListscomments, replies + 1);
        advance(1);
        return detail;
    }
    std::shared_ptr<VTPingCell> cell(VTPingVC& page, long row) {
        return std::dynamic_pointer_cast<VTPingCell>(page.cellForRowAtIndexPath(*page.tableView(), {0, row}));
    }
};

TEST_F(CommentListTest, LoadsByPopularityThenByTimeReplacingTheRows) {
    channelServer->setReply(e::sdkcommentsGet, commentPage({comment(1, 0), comment(2, 0)}));
    auto page = openComments();
    ASSERT_TRUE(page) << "the strategy tab's second page is the comment list";
    auto first = channelServer->lastRequest(e::sdkcommentsGet);
    EXPECT_EQ(first->keyProblem, "");
    EXPECT_EQ(first->field("px"), "1");
    EXPECT_EQ(first->field("pagecode"), "1");
    EXPECT_EQ(page->dataSource().size(), 2u);
    EXPECT_EQ(page->inputView()->superview(), page->view().get());
    EXPECT_EQ(page->view()->subviews().back(), page->inputView()) << "the bar lies on top";
    EXPECT_EQ(page->inputView()->frame().size.height, VTInputView::kCompactHeight);

    channelServer->setReply(e::sdkcommentsGet, commentPage({comment(9, 0)}));
    page->dropdownMenuDidSelectOptionAtIndex(*page->menu(), 0);
    land(e::sdkcommentsGet, 2);
    advance(1);
    EXPECT_EQ(channelServer->lastRequest(e::sdkcommentsGet)->field("px"), "0");
    EXPECT_EQ(channelServer->lastRequest(e::sdkcommentsGet)->field("pagecode"), "1");
    ASSERT_EQ(page->dataSource().size(), 1u);
    EXPECT_EQ(cell(*page, 0)->showL()->text(), "内容9");
}

TEST_F(CommentListTest, CellsShowRibbonsBadgesAndLikeState) {
    channelServer->setReply(
        e::sdkcommentsGet,
        commentPage({comment(1, 0), comment(2, 1), comment(3, 2), R"({"id":4,"level":"../x","isgood":1})",
                     comment(5, 0, R"(,"paypic":{"pic":"https://img.example/p.png"})"),
                     R"({"id":6,"vippic":"https://img.example/v.png","paypic":{"pic":"https://img.example/p.png"}})",
                     comment(7, 5), comment(8, 2000000000)}));
    auto page = openComments();
    ASSERT_TRUE(page);
    struct Ribbon {
        long row;
        bool hidden;
        const char* color;
        const char* image;
    };
    for (const Ribbon& r : {Ribbon{0, true, "", ""}, Ribbon{1, false, VTPingCell::kLevelOneColor, "vt_tab_ping_gold1.png"},
                            Ribbon{2, false, VTPingCell::kHigherLevelColor, "vt_tab_ping_gold2.png"},
                            Ribbon{3, true, "", ""},
                            // Levels the bundle has no ribbon for show its highest one.
                            Ribbon{6, false, VTPingCell::kHigherLevelColor, "vt_tab_ping_gold3.png"},
                            Ribbon{7, false, VTPingCell::kHigherLevelColor, "vt_tab_ping_gold3.png"}}) {
        auto c = cell(*page, r.row);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->goldView()->isHidden(), r.hidden) << r.row;
        if (r.hidden) continue;
        EXPECT_EQ(c->goldL()->text(), "奖励50金币");
        EXPECT_EQ(c->goldL()->textColor(), KQExtention::colorWithHexString(r.color)) << r.row;
        EXPECT_EQ(VTPingCell::goldImageName(c->model()->level()), r.image);
        EXPECT_TRUE(c->goldPicView()->image()) << r.row;
        EXPECT_EQ(c->goldPicView()->missingPicture(), "") << r.row;
    }
    auto liked = cell(*page, 3);
    EXPECT_FALSE(liked->goodBtn()->isEnabled());
    EXPECT_EQ(VTPingCell::goodImageName(liked->model()->isgood()), "vt_tab_ping_good1.png");
    EXPECT_EQ(liked->nameL()->text(), "") << "missing values show empty";
    EXPECT_TRUE(cell(*page, 0)->payPic()->isHidden());
    EXPECT_EQ(cell(*page, 4)->payPicLeft(), VTPingCell::kPayLeftAlone);
    EXPECT_EQ(cell(*page, 5)->payPicLeft(), VTPingCell::kPayLeftAfterVip);
}

// A cell reused for a comment whose badge has no web address (a VIP or pay-title badge the
// server names by a bare file name, or a pay title without its picture) shows no badge
// picture: the badges of the comment it showed before do not stay on it.
TEST(PingCellTest, ABadgeWithoutAWebAddressKeepsNoneOfTheRowBefore) {
    const auto before = VTColor::imageWithColor(ui::Color::rgb255(0xE7, 0x4C, 0x3C));
    for (const char* badges : {R"("vippic":"v.png","paypic":{"pic":"p.png"})", R"("vippic":" ","paypic":{"pic":""})",
                               R"("vippic":"v.png","paypic":{"x":1})"}) {
        SCOPED_TRACE(badges);
        auto c = std::dynamic_pointer_cast<VTPingCell>(VTPingCell::makeNib());
        ASSERT_TRUE(c);
        c->vipPic()->setImage(before);  // the badges of the comment it showed before
        c->payPic()->setImage(before);
        c->setModel(VTPingModel::modelWithDic(Value::fromJSON(std::string(R"({"id":1,)") + badges + "}")));
        EXPECT_EQ(c->vipPic()->image(), nullptr);
        EXPECT_EQ(c->payPic()->image(), nullptr);
    }
}

// The heart and the like button read "isgood" one way, whatever its JSON type: liked
// (true, "true", 2, -1, "1") shows the full heart beside a disabled button; not liked
// (false, "false", 0, "0", null, absent) the empty heart beside an enabled one. The heart
// is a picture the bundle has.
TEST_F(CommentListTest, TheHeartAndTheLikeButtonReadIsgoodAlike) {
    const struct {
        const char* isgood;  // the member's JSON, or nullptr for none
        bool liked;
    } cases[] = {{"1", true},      {"true", true},   {"\"true\"", true}, {"2", true},   {"-1", true},
                 {"\"1\"", true}, {"0", false},     {"false", false},   {"\"0\"", false}, {"\"false\"", false},
                 {"null", false},  {nullptr, false}};
    std::vector<std::string> rows;
    int id = 1;
    for (const auto& c : cases)
        rows.push_back(R"({"id":)" + std::to_string(id++) + R"(,"content":"c","good":3)" +
                       (c.isgood ? std::string(R"(,"isgood":)") + c.isgood : std::string()) + "}");
    channelServer->setReply(e::sdkcommentsGet, commentPage(rows));
    auto page = openComments();
    ASSERT_TRUE(page);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].isgood ? cases[i].isgood : "absent");
        auto c = cell(*page, static_cast<long>(i));
        ASSERT_TRUE(c);
        EXPECT_EQ(c->goodBtn()->isEnabled(), !cases[i].liked);
        ASSERT_TRUE(c->goodIcon()->image());
        EXPECT_EQ(c->goodIcon()->missingPicture(), "");
        EXPECT_EQ(c->goodIcon()->image()->name(),
                  cases[i].liked ? "RIVID.bundle/vt_tab_ping_good1.png" : "RIVID.bundle/vt_tab_ping_good0.png");
    }
}

TEST_F(CommentListTest, RowsAndTheDetailHeaderAreAsTallAsTheWholeComment) {
    const std::string longText(240, 'x');
    channelServer->setReply(e::sdkcommentsGet,
                            commentPage({comment(1, 0), R"({"id":2,"content":")" + longText + R"(","level":1})"}));
    auto page = openComments();
    ASSERT_TRUE(page);
    auto& table = *page->tableView();
    const double shortRow = table.rectForRowAtIndexPath({0, 0}).size.height;
    const double longRow = table.rectForRowAtIndexPath({0, 1}).size.height;
    EXPECT_GT(longRow, shortRow + 40);
    auto row = table.cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(row);
    auto ping = std::dynamic_pointer_cast<VTPingCell>(row);
    ASSERT_TRUE(ping);
    EXPECT_FALSE(ping->showL()->isTruncated()) << "the whole comment shows";
    EXPECT_DOUBLE_EQ(ping->bgView()->frame().size.width, table.bounds().size.width - 32) << "the card spans the row";
    // The like button sits under the text, at the row's right edge.
    EXPECT_GE(ping->goodBtn()->frame().minY(), ping->showL()->frame().maxY());
    EXPECT_DOUBLE_EQ(ping->goodBtn()->frame().maxX(), ping->bgView()->bounds().size.width - 2);

    auto detail = openDetail(*page, 1);
    ASSERT_TRUE(detail);
    driver.layout();
    auto head = detail->headView();
    EXPECT_FALSE(head->showL()->isTruncated()) << "the header shows the whole comment";
    EXPECT_LE(head->goodBtn()->frame().maxY(), head->bounds().size.height);
}

// A comment of 100 kB: its row in the list shows what fits a screen, and the list stays
// within it; the detail page still shows it whole.
TEST_F(CommentListTest, AVeryLongCommentsRowStaysWithinTheScreen) {
    std::string longText;
    while (longText.size() < 100 * 1024) longText += "好玩 ";
    channelServer->setReply(e::sdkcommentsGet,
                            commentPage({R"({"id":1,"content":")" + longText + R"(","level":1})", comment(2, 0)}));
    auto page = openComments();
    ASSERT_TRUE(page);
    auto& table = *page->tableView();
    const double screen = ui::Screen::main().bounds().size.height;
    EXPECT_LT(table.rectForRowAtIndexPath({0, 0}).size.height, screen);
    auto ping = std::dynamic_pointer_cast<VTPingCell>(table.cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->showL()->text(), longText);
    EXPECT_GE(ping->goodBtn()->frame().minY(), ping->showL()->frame().maxY());
    EXPECT_TRUE(table.cellForRowAtIndexPath({0, 1})) << "the next comment is in view";
}

// A comment of 15,000 characters, in the platform's own fonts (Chinese from a taller
// fallback face): its detail's header shows the comment's first line at its top, the whole
// comment in the label's measure, the like row below it.
TEST_F(CommentListTest, ALongCommentShowsItsFirstLineAtTheTopOfItsDetail) {
    ui::TextMeasurer::install(nullptr);
    std::string rest;
    while (foundation::utf16::length(rest) < 15000) rest += "画面精致，玩法丰富，新服活动福利多多。";
    channelServer->setReply(e::sdkcommentsGet,
                            commentPage({R"({"id":1,"content":"开头ABC\n)" + rest + R"(","level":1})", comment(2, 0)}));
    auto page = openComments();
    ASSERT_TRUE(page);
    auto detail = openDetail(*page, 0);
    ASSERT_TRUE(detail);
    driver.layout();
    auto head = detail->headView();
    auto text = head->showL();
    EXPECT_FALSE(text->isTruncated());
    EXPECT_GE(head->goodBtn()->frame().minY(), text->frame().maxY());
    EXPECT_LE(head->goodBtn()->frame().maxY(), head->bounds().size.height);

    ui::ViewRenderer renderer(2);
    renderer.update({text.get()});
    std::shared_ptr<const ui::Image> picture;
    for (const auto& op : renderer.ops())
        if (op.kind == ui::DrawOp::Kind::Image) picture = op.image;
    ASSERT_TRUE(picture);
    // The first line, "开头ABC", is short: the picture's top line holds ink at its left only
    // (a line of the rest would run across the label).
    const int lineRows = static_cast<int>(std::floor(text->font().lineHeight() * 2));
    int rightmost = -1;
    for (int y = 0; y < lineRows; ++y)
        for (int x = 0; x < picture->pixelWidth(); ++x)
            if (picture->pixelAt(x, y).alpha > 0.5) rightmost = std::max(rightmost, x);
    EXPECT_GE(rightmost, 0) << "the first line shows";
    EXPECT_LT(rightmost, picture->pixelWidth() / 3) << "and it is the comment's first line";
}

TEST_F(CommentListTest, DoubleTappedLikeCountsOnceAndPostsKeepTheirText) {
    channelServer->setReply(e::sdkcommentsGet, commentPage({comment(7, 0)}));
    auto page = openComments();
    ASSERT_TRUE(page);
    channelServer->setReply(e::sdkcommentsGood, reply(R"({"a":1,"b":"ok"})", 50));
    auto c = cell(*page, 0);
    c->doGoodBtnClick();
    c->doGoodBtnClick();
    land(e::sdkcommentsGood, 1);
    advance(1);
    EXPECT_EQ(channelServer->count(e::sdkcommentsGood), 1);
    EXPECT_EQ(channelServer->lastRequest(e::sdkcommentsGood)->field("comments_id"), "7");
    EXPECT_EQ(c->numberL()->text(), "4");
    EXPECT_FALSE(c->goodBtn()->isEnabled());

    const std::string text = "好玩😀 & a=b";
    page->inputView()->textView()->setText(text);
    page->inputViewDidClickSendButton(*page->inputView());
    land(e::sdkcommentsCommit, 1);
    auto post = channelServer->lastRequest(e::sdkcommentsCommit);
    EXPECT_EQ(post->keyProblem, "");
    EXPECT_EQ(post->field("content"), text);
    EXPECT_EQ(page->inputView()->plainText(), "");
    EXPECT_EQ(channelServer->count(e::sdkcommentsGet), 1) << "a post does not reload the list";
}

TEST_F(CommentListTest, EmojiKeyboardTypesDeletesAndSendsAComment) {
    channelServer->setReply(e::sdkcommentsGet, commentPage({comment(7, 0)}));
    auto page = openComments();
    ASSERT_TRUE(page);
    auto bar = page->inputView();
    // A tap beside the small emoji button, inside its grown touch area, opens the emoji keyboard.
    const ui::Rect button = bar->emojiBtn()->convertRectToView(bar->emojiBtn()->bounds(), nullptr);
    EXPECT_EQ(driver.tapAt({button.minX() - 15, button.maxY() + 10}), bar->emojiBtn());
    advance(1);
    EXPECT_EQ(bar->keyboardType(), 2u);
    auto keyboard = bar->stickerKeyboard();
    ASSERT_TRUE(ui::TestDriver::isVisible(*keyboard)) << "the emoji keyboard shows on screen";
    ASSERT_TRUE(keyboard->window());
    EXPECT_EQ(keyboard->window()->frame(), ui::Keyboard::shared().frame());
    EXPECT_EQ(keyboard->frame().size.height, ui::EmojiKeyboard::kPreferredHeight);
    EXPECT_EQ(keyboard->numberOfPages(), 3u);

    driver.tap(keyboard->keyAtIndex(0));
    driver.tap(keyboard->keyAtIndex(1));
    EXPECT_EQ(bar->plainText(), "😀😁");
    driver.tap(keyboard->deleteButton());
    EXPECT_EQ(bar->plainText(), "😀") << "the delete key takes the whole emoji";
    keyboard->pagesView()->setContentOffset({keyboard->bounds().size.width, 0});
    EXPECT_EQ(keyboard->currentPage(), 1u);
    EXPECT_EQ(keyboard->pageDots()[1]->backgroundColor(), ui::EmojiKeyboard::dotColor(true));
    EXPECT_EQ(driver.tap(keyboard->keyAtIndex(32)), keyboard->keyAtIndex(32)) << "a key of the second page";
    EXPECT_EQ(bar->plainText(), "😀😠");

    driver.tap(keyboard->sendButton());
    land(e::sdkcommentsCommit, 1);
    EXPECT_EQ(channelServer->lastRequest(e::sdkcommentsCommit)->field("content"), "😀😠");
    EXPECT_EQ(bar->plainText(), "");
    EXPECT_EQ(bar->keyboardType(), 0u);
    EXPECT_FALSE(ui::TestDriver::isVisible(*keyboard)) << "the emoji keyboard goes with the editing";
}

// A like on its way is sent once wherever its comment shows meanwhile: in its row filled
// again (the list reloaded as a next page landed) and in the comment's detail page.
TEST_F(CommentListTest, ALikeOnItsWayIsSentOnceWhereverItsCommentShows) {
    channelServer->setReply(e::sdkcommentsGet, commentPage({comment(7, 0)}));
    auto page = openComments();
    ASSERT_TRUE(page);
    channelServer->setReply(e::sdkcommentsGood, reply(R"({"a":1,"b":"ok"})", 300));
    cell(*page, 0)->doGoodBtnClick();
    page->tableView()->reloadData();
    driver.layout();
    auto again = cell(*page, 0);
    EXPECT_FALSE(again->goodBtn()->isEnabled());
    again->doGoodBtnClick();
    page->didSelectRowAtIndexPath(*page->tableView(), {0, 0});
    auto detail = std::dynamic_pointer_cast<VTPingTwoVC>(page->navigationController()->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_FALSE(detail->headView()->goodBtn()->isEnabled());
    detail->headView()->doGoodBtnClick();
    land(e::sdkcommentsGood, 1);
    advance(1);
    EXPECT_EQ(channelServer->count(e::sdkcommentsGood), 1);
    EXPECT_EQ(page->rowAt<std::shared_ptr<VTPingModel>>(0)->get()->good().intValue(), 4);
    EXPECT_EQ(detail->headView()->goodL()->text(), "4");
    EXPECT_FALSE(detail->headView()->goodBtn()->isEnabled());
}

// The user centre in a landscape window of a phone with a home indicator (the page 126
// points tall): the banner and the sort band scroll with the list, which keeps room for
// the comments down to the input bar, and a comment takes a tap.
TEST_F(CommentListTest, InALandscapeWindowTheListKeepsRoomForItsComments) {
    ui::DeviceProfile profile;
    profile.screenWidth = 375;
    profile.screenHeight = 812;
    profile.orientation = ui::InterfaceOrientation::LandscapeRight;
    profile.safeAreaInsets = {0, 44, 21, 44};
    ui::Screen::main().setProfile(profile);
    channel::HOBHelperBtn::reset();
    showRoot();
    home = openHome();
    ASSERT_TRUE(home);
    // The window stays as it is (a desktop window does not turn with the centre).
    ui::Application::shared().setScreenSize(812, 375);
    advance(1);
    centre()->setSelectedIndex(3);
    advance(1);
    driver.layout();
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(centre()->viewControllers()[3]);
    auto tab = std::dynamic_pointer_cast<VTSuStrategyVC>(nav->viewControllers().front());
    ASSERT_TRUE(tab);
    land(e::sdkdetailGonglue, 1);
    channelServer->setReply(e::sdkcommentsGet, commentPage({comment(1, 0), comment(2, 0)}));
    driver.tap(tab->topView()->viewWithTag(11));
    advance(1);
    driver.layout();
    auto page = std::dynamic_pointer_cast<VTPingVC>(tab->childViewControllers()[1]);
    ASSERT_TRUE(page);
    land(e::sdkcommentsGet, 1);
    advance(1);
    const ui::Rect list = page->tableView()->frame();
    EXPECT_LE(list.maxY(), page->inputView()->frame().minY());
    EXPECT_GE(list.size.height, 80);
    EXPECT_TRUE(ui::TestDriver::isVisible(*page->topView())) << "the sort band shows at the list's top";
    page->tableView()->setContentOffset({0, page->topView()->frame().maxY()});
    driver.layout();
    driver.tap(page->tableView()->cellForRowAtIndexPath({0, 0}));
    advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<VTPingTwoVC>(nav->topViewController())) << "a comment opens";
}

// A granted like counts one more, whatever the count the server sent (a number, a text,
// one at the top of a 32-bit integer).
TEST_F(CommentListTest, AGrantedLikeCountsOneMore) {
    const struct {
        const char* good;
        const char* shown;
    } cases[] = {{"3", "4"}, {"\"12\"", "13"}, {"2147483647", "2147483648"}, {"null", "1"}};
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        rows.push_back(R"({"id":)" + std::to_string(i + 1) + R"(,"content":"c","isgood":0,"good":)" + cases[i].good + "}");
    channelServer->setReply(e::sdkcommentsGet, commentPage(rows));
    auto page = openComments();
    ASSERT_TRUE(page);
    channelServer->setReply(e::sdkcommentsGood, R"({"a":1,"b":"ok"})");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].good);
        auto c = cell(*page, static_cast<long>(i));
        ASSERT_TRUE(c);
        c->doGoodBtnClick();
        land(e::sdkcommentsGood, static_cast<int>(i) + 1);
        EXPECT_EQ(c->numberL()->text(), cases[i].shown);
    }
}

// A comment's row tapped twice before its page has come in opens the page once and asks
// for its replies once.
TEST_F(CommentListTest, ARowTappedTwiceOpensItsCommentOnce) {
    channelServer->setReply(e::sdkcommentsGet, commentPage({comment(1, 0), comment(2, 0)}));
    auto page = openComments();
    ASSERT_TRUE(page);
    auto nav = page->navigationController();
    const std::size_t depth = nav->viewControllers().size();
    tapRow(driver, *page, 0);
    tapRow(driver, *page, 1);
    advance(1);
    settle();
    EXPECT_EQ(nav->viewControllers().size(), depth + 1);
    EXPECT_EQ(channelServer->count(e::sdkcommentsListscomments), 1);
}

TEST_F(CommentListTest, RefusedLikeEnablesTheButtonAgain) {
    channelServer->setReply(e::sdkcommentsGet, commentPage({comment(7, 0)}));
    auto page = openComments();
    ASSERT_TRUE(page);
    channelServer->setReply(e::sdkcommentsGood, R"({"a":0,"b":"no"})");
    auto c = cell(*page, 0);
    c->doGoodBtnClick();
    land(e::sdkcommentsGood, 1);
    advance(1);
    EXPECT_TRUE(c->goodBtn()->isEnabled());
    EXPECT_EQ(c->numberL()->text(), "3");
}

// ---- the detail page

TEST(PingModelTest, HeaderHeightIsTheTextHeightPlusTheFixedPart) {
    const double width = ui::Screen::main().bounds().size.width - 32;
    const double oneLine = URLEncode::getHeightWithText("x", width, 13) + 147.5;
    auto empty = VTPingModel::modelWithDic(Value::dictionary());
    ASSERT_TRUE(empty);
    EXPECT_DOUBLE_EQ(empty->headH(), oneLine) << "an empty text counts one line";
    auto longer = VTPingModel::modelWithDic(Value::fromJSON(R"({"content":")" + std::string(300, 'x') + R"("})"));
    EXPECT_DOUBLE_EQ(longer->headH(), std::ceil(URLEncode::getHeightWithText(std::string(300, 'x'), width, 13)) + 147.5);
    EXPECT_GT(longer->headH(), oneLine);
    longer->setContent(Value(""));
    EXPECT_GT(longer->headH(), oneLine) << "measured once";
}

TEST_F(CommentListTest, DetailShowsTheCommentAsHeaderRepliesWithPidAndSharesTheLike) {
    channelServer->setReply(e::sdkcommentsGet, commentPage({comment(7, 2)}));
    auto page = openComments();
    ASSERT_TRUE(page);
    channelServer->setReply(e::sdkcommentsListscomments, commentPage({comment(70, 0), comment(71, 0)}, 1, 1));
    auto detail = openDetail(*page, 0);
    ASSERT_TRUE(detail);
    auto asked = channelServer->lastRequest(e::sdkcommentsListscomments);
    EXPECT_EQ(asked->keyProblem, "");
    EXPECT_EQ(asked->field("comments_id"), "7");
    EXPECT_EQ(asked->field("pagecode"), "1");
    EXPECT_EQ(detail->dataSource().size(), 2u);
    EXPECT_EQ(detail->headModel(), *page->rowAt<std::shared_ptr<VTPingModel>>(0)) << "the list's own model";
    EXPECT_EQ(detail->tableView()->tableHeaderView(), detail->headView());
    EXPECT_DOUBLE_EQ(detail->headView()->frame().size.height, detail->headModel()->headH());
    auto window = ui::Application::shared().keyWindow();
    const bool notch = window && window->safeAreaInsets().bottom > 0;
    EXPECT_EQ(detail->tableView()->frame().origin.y, notch ? 88 : 64);
    EXPECT_EQ(detail->inputView()->frame().maxY(), detail->view()->bounds().size.height - (notch ? 34 : 0));

    detail->headView()->doGoodBtnClick();
    land(e::sdkcommentsGood, 1);
    advance(1);
    EXPECT_EQ(detail->headView()->goodL()->text(), "4");
    EXPECT_FALSE(detail->headView()->goodBtn()->isEnabled());
    EXPECT_EQ(page->rowAt<std::shared_ptr<VTPingModel>>(0)->get()->good().intValue(), 4) << "the list row shares it";

    detail->inputView()->textView()->setText("回复 & 😀");
    detail->inputViewDidClickSendButton(*detail->inputView());
    land(e::sdkcommentsCommit, 1);
    auto post = channelServer->lastRequest(e::sdkcommentsCommit);
    EXPECT_EQ(post->field("pid"), "7");
    EXPECT_EQ(post->field("content"), "回复 & 😀");
    EXPECT_EQ(channelServer->count(e::sdkcommentsListscomments), 1) << "replies are not reloaded after a post";
}

TEST_F(CommentListTest, DetailPlacesItsTableAndBarByTheWindowsBottomSafeArea) {
    struct Case {
        double bottomInset, tableTop, barGap;
    };
    for (const Case& c : {Case{0, 64, 0}, Case{34, 88, 34}}) {
        SCOPED_TRACE(c.bottomInset);
        ui::DeviceProfile profile;
        if (c.bottomInset > 0) profile.safeAreaInsets = {44, 0, c.bottomInset, 0};
        ui::Screen::main().setProfile(profile);
        HOBHelperBtn::reset();
        showRoot();
        channelServer->setReply(e::sdkcommentsGet, commentPage({comment(7, 0)}));
        auto page = openComments();
        ASSERT_TRUE(page);
        auto detail = openDetail(*page, 0);
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->tableView()->frame().origin.y, c.tableTop);
        EXPECT_EQ(detail->inputView()->frame().maxY(), detail->view()->bounds().size.height - c.barGap);
        settle();
        closeCentre();
    }
}

}  // namespace
