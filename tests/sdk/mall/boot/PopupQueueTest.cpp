// The boot popup queue: what popLogic shows first, when it waits, the lucky bag and its
// claim, the level request and the limited-offer popups.
#include <atomic>

#include "MallBootFixture.h"
#include "platform/ui/TestDriver.h"
#include "support/ReplyGate.h"
#include "sdk/mall/core/views/ZelJHLuckyGiftView.h"

namespace malltest {
namespace {

class PopupQueueTest : public MallBootTest {
protected:
    // A started login with the menus on, its timers off the way.
    void login(const std::vector<std::pair<std::string, long>>& menus = {{"2", 0}, {"7", 0}, {"15", 0}, {"11", 0},
                                                                            {"18", 0}, {"20", 0}}) {
        setReply("/report/boot", bootReply(menus));
        sdk().props_roleUpdateWithRoleModel(role());
        waitForRequests("/report/boot", 1);
        ASSERT_EQ(tool().isopen(), "0");
    }
    // The path's next replies, held until the test opens the gate; `closes` closes the
    // connection instead of answering.
    std::shared_ptr<testsupport::ReplyGate> holdReplies(const std::string& path, const std::string& json,
                                                        bool closes = false) {
        auto gate = std::make_shared<testsupport::ReplyGate>();
        standIn().setHandler(path, [gate, json, closes](const devserver::RecordedRequest&) {
            gate->wait();
            devserver::ScriptedReply r;
            r.json = json;
            r.closeConnection = closes;
            return r;
        });
        return gate;
    }
    std::shared_ptr<mall::ZelJHLuckyGiftView> luckyBag() {
        for (const auto& sub : window->subviews())
            if (auto bag = std::dynamic_pointer_cast<mall::ZelJHLuckyGiftView>(sub)) return bag;
        return nullptr;
    }
};

TEST_F(PopupQueueTest, TheMostImportantQueuedPopupComesFirst) {
    login();
    setReply("/boot/level", R"({"code":200,"data":{"money":"6","title":"t","items":[{"mid":"1","name":"元宝","amount":5}]}})");
    // ["2", "7"]: the level request first; "2" only once the limited purchase took "7" off.
    mall::ZelJHTool::storePopQueue({"2", "7"});
    tool().popLogic();
    waitForRequests("/boot/level", 1);
    ASSERT_EQ(limitBuy.size(), 1u);
    EXPECT_TRUE(limitBuy[0]->shown);
    EXPECT_EQ(limitBuy[0]->items.size(), 1u);
    EXPECT_TRUE(limitTime.empty());
    EXPECT_EQ(tool().isopen(), "1");
    limitBuy[0]->close();
    advance(1.0);
    ASSERT_EQ(limitTime.size(), 1u);
    EXPECT_TRUE(limitTime[0]->shown);
    EXPECT_EQ(queue(), (std::vector<std::string>{"2"}));  // the popup takes it off itself
    limitTime[0]->close();
    EXPECT_EQ(tool().isopen(), "0");

    // ["15", "1"]: the lucky bag first; 15 opens the resource hall at its menu later.
    mall::ZelJHTool::storePopQueue({"15", "1"});
    tool().popLogic();
    ASSERT_TRUE(luckyBag());
    EXPECT_EQ(queue(), (std::vector<std::string>{"15"}));
    ui::TestDriver().tap(luckyBag()->getBtn());
    waitForRequests("/boot/luck", 1);
    advance(1.0);
    waitForRequests("/report/boot", 2);
    std::vector<std::shared_ptr<RecordingWindow>> open = openWindows();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->windowType(), "2");
    EXPECT_EQ(ids(open[0]->menus)[static_cast<std::size_t>(open[0]->index)], "15");
    EXPECT_TRUE(queue().empty());
}

TEST_F(PopupQueueTest, NothingRunsWhileAWindowIsOpenOrAfterLogout) {
    login();
    mall::ZelJHTool::storePopQueue({"1"});
    foundation::NotificationCenter::defaultCenter().post(mall::kZelPropsOpenPropsNotification, nullptr,
                                                         Value::dictionary({{"isopen", "1"}}));
    tool().popLogic();
    EXPECT_FALSE(luckyBag());
    foundation::NotificationCenter::defaultCenter().post(mall::kZelPropsOpenPropsNotification, nullptr,
                                                         Value::dictionary({{"isopen", "0"}}));
    sdk().props_logout();
    EXPECT_EQ(tool().islogout(), "1");
    mall::ZelJHTool::storePopQueue({"1"});
    tool().popLogic();
    EXPECT_FALSE(luckyBag());
    // The next login's timer start lets them run again.
    sdk().props_roleUpdateWithRoleModel(role());
    waitForRequests("/report/boot", 2);
    EXPECT_EQ(tool().islogout(), "0");
    tool().popLogic();
    EXPECT_TRUE(luckyBag());
}

TEST_F(PopupQueueTest, TheLuckyBagClaimsOnceAndToastsOnlyOnSuccess) {
    login({{"1", 30}, {"11", 0}});
    struct Case {
        const char* code;
        bool toast;
    } cases[] = {{"200", true}, {"500", false}};
    int claims = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ui::HUDRecorder::shared().clear();
        setReply("/boot/luck", std::string(R"({"code":)") + c.code + R"(,"msg":"m"})");
        tool().showLuckyGiftView();
        auto bag = luckyBag();
        ASSERT_TRUE(bag);
        // The online report had queued the bag first: its countdown is gone.
        EXPECT_TRUE(mall::ZelJHCountdown::shareInstance().timerKeys() == std::vector<std::string>{"online_time_report"});
        bag->luckyGiftBtnClick();
        bag->luckyGiftBtnClick();
        waitForRequests("/boot/luck", ++claims);
        EXPECT_EQ(standIn().count("/boot/luck"), claims);
        EXPECT_FALSE(luckyBag());
        EXPECT_EQ(ui::HUDRecorder::shared().lastText("error") == "领取成功", c.toast);
        auto sent = standIn().lastRequest("/boot/luck");
        EXPECT_TRUE(sent->accepted) << sent->refusal;
        EXPECT_EQ(sent->field("player_id"), "r 1&2+3");
        EXPECT_EQ(sent->field("role_name"), "勇士 A&B");
    }
}

TEST_F(PopupQueueTest, AFailedLevelRequestLeavesSevenQueued) {
    login();
    struct Case {
        const char* name;
        std::string json;
    } cases[] = {
        {"no items", R"({"code":200,"data":{"money":"6","items":[]}})"},
        {"other code", R"({"code":201,"data":{"items":[{"mid":"1"}]}})"},
    };
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setReply("/boot/level", c.json);
        mall::ZelJHTool::storePopQueue({"2", "7"});
        tool().popLogic();
        waitForRequests("/boot/level", ++sent);
        EXPECT_TRUE(limitBuy.empty());
        EXPECT_TRUE(limitTime.empty());
        EXPECT_EQ(queue(), (std::vector<std::string>{"2", "7"}));
        EXPECT_EQ(tool().isopen(), "0");
    }
    // The purchase popup's "go" opens menu 7 in the super discount.
    setReply("/boot/level", R"({"code":200,"data":{"items":[{"mid":"1"}]}})");
    tool().popLogic();
    waitForRequests("/boot/level", ++sent);
    ASSERT_EQ(limitBuy.size(), 1u);
    limitBuy[0]->popBlock();
    waitForRequests("/report/boot", 2);
    auto open = openWindows();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->windowType(), "3");
    EXPECT_EQ(ids(open[0]->menus)[static_cast<std::size_t>(open[0]->index)], "7");
}

// A level request out stands for a popup about to open: while its answer is held, the lucky
// bag queued meanwhile waits and "7" is not asked again; the answer opens one popup, and
// what waited comes after it (or at once when the answer has nothing to show).
TEST_F(PopupQueueTest, ALevelRequestOutHoldsTheOtherPopupsAndIsAskedOnce) {
    login();
    auto holdLevel = [this](const std::string& json) { return holdReplies("/boot/level", json); };
    struct Case {
        const char* name;
        const char* level;
        bool popup;
    } cases[] = {
        {"items", R"({"code":200,"data":{"money":"6","items":[{"mid":"1","name":"元宝","amount":5}]}})", true},
        {"no items", R"({"code":200,"data":{"money":"6","items":[]}})", false},
    };
    int asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        limitBuy.clear();
        auto gate = holdLevel(c.level);
        mall::ZelJHTool::storePopQueue({"7"});
        tool().popLogic();
        ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return standIn().count("/boot/level") > asked; }, 10.0));
        ++asked;
        // An online report asks again, and the bag's countdown ends, both before the answer.
        tool().popLogic();
        mall::ZelJHTool::appendToPopQueue("1");
        tool().popLogic();
        EXPECT_FALSE(luckyBag());
        EXPECT_TRUE(tool().isAskingLevel());
        gate->open();
        settle();
        EXPECT_EQ(standIn().count("/boot/level"), asked) << "asked once";
        EXPECT_FALSE(tool().isAskingLevel());
        if (c.popup) {
            ASSERT_EQ(limitBuy.size(), 1u);
            EXPECT_FALSE(luckyBag()) << "one popup at a time";
            limitBuy[0]->close();
            advance(1.0);
        }
        ASSERT_TRUE(luckyBag());
        EXPECT_EQ(limitBuy.size(), c.popup ? 1u : 0u);
        EXPECT_EQ(tool().isopen(), "1");
        luckyBag()->dissmiss();
        tool().setIsopen("0");
        settle();
    }

    // A logout drops the answer of its login's request: the next login's popups still come.
    auto gate = holdLevel(R"({"code":200,"data":{"items":[{"mid":"1"}]}})");
    mall::ZelJHTool::storePopQueue({"7"});
    tool().popLogic();
    ASSERT_TRUE(tool().isAskingLevel());
    sdk().props_logout();
    gate->open();
    settle();
    EXPECT_TRUE(limitBuy.empty());
    sdk().props_roleUpdateWithRoleModel(role());
    waitForRequests("/report/boot", 2);
    mall::ZelJHTool::storePopQueue({"1"});
    tool().popLogic();
    EXPECT_TRUE(luckyBag());
}

// A window that a popup asks for (menu 20 from the online report, a limited offer's "go")
// stands for a popup about to open while its menus are asked: the lucky bag queued
// meanwhile waits for it, and comes after it, or at once when no window came.
TEST_F(PopupQueueTest, AWindowAskedForByThePopupsHoldsTheOthersUntilItShowsOrFails) {
    login();
    const std::string menus = bootReply({{"2", 0}, {"7", 0}, {"15", 0}, {"11", 0}, {"18", 0}, {"20", 0}});
    // The next boot reports: the window's menus.
    auto holdBoot = [this, menus](bool fails) { return holdReplies("/report/boot", menus, fails); };
    struct Case {
        const char* name;
        bool fails;
    } cases[] = {{"the window comes", false}, {"its menus fail", true}};
    int boots = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto gate = holdBoot(c.fails);
        mall::ZelJHTool::storePopQueue({"20"});
        tool().popLogic();
        ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return standIn().count("/report/boot") > boots; }, 10.0));
        ++boots;
        mall::ZelJHTool::appendToPopQueue("1");
        tool().popLogic();
        EXPECT_FALSE(luckyBag()) << "the bag opened while its window was asked for";
        gate->open();
        settle();
        auto open = openWindows();
        ASSERT_EQ(open.size(), c.fails ? 0u : 1u);
        if (!c.fails) {
            EXPECT_FALSE(luckyBag()) << "one popup at a time";
            open[0]->close(0);
            tool().popLogic();
        }
        ASSERT_TRUE(luckyBag());
        luckyBag()->dissmiss();
        tool().setIsopen("0");
        settle();
    }

    // The limited-time popup's "go" whose window never comes leaves no popup counted open:
    // the next popup is not kept back for the rest of the login.
    auto gate = holdBoot(true);
    gate->open();
    mall::ZelJHTool::storePopQueue({"2"});
    tool().popLogic();
    ASSERT_EQ(limitTime.size(), 1u);
    mall::ZelJHTool::removeFromPopQueue("2");
    limitTime[0]->viewBlock();
    waitForRequests("/report/boot", ++boots);
    EXPECT_TRUE(openWindows().empty());
    EXPECT_EQ(tool().isopen(), "0");
    mall::ZelJHTool::storePopQueue({"1"});
    tool().popLogic();
    EXPECT_TRUE(luckyBag());
}

// A login's first two role reports both go out before either is answered (a game that
// reports the role at entry and again at a level-up): the answer of the second, coming after
// the first one's level popup opened, starts the login's timers and popups no second time.
TEST_F(PopupQueueTest, ALateAnswerToTheLoginsSecondReportOpensNothingOverThePopup) {
    setReply("/boot/level", R"({"code":200,"data":{"money":"6","items":[{"mid":"1","name":"元宝","amount":5}]}})");
    const std::string boot = bootReply({{"1", 2}, {"7", 0}}, {"20,30"});
    // Each boot report's answer waits for its own gate, by the order the reports arrive.
    auto gates = std::make_shared<std::vector<std::shared_ptr<testsupport::ReplyGate>>>();
    for (int i = 0; i < 2; ++i) gates->push_back(std::make_shared<testsupport::ReplyGate>());
    auto arrived = std::make_shared<std::atomic<int>>(0);
    standIn().setHandler("/report/boot", [gates, arrived, boot](const devserver::RecordedRequest&) {
        const int n = (*arrived)++;
        if (n < 2) (*gates)[static_cast<std::size_t>(n)]->wait();
        devserver::ScriptedReply r;
        r.json = boot;
        return r;
    });
    for (int n = 1; n <= 2; ++n) {
        sdk().props_roleUpdateWithRoleModel(role());
        ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return standIn().count("/report/boot") >= n; }, 10.0));
    }
    (*gates)[0]->open();
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return !limitBuy.empty(); }, 10.0));
    // The bag's countdown ends while the level popup is open: the bag waits.
    advance(2.0);
    EXPECT_FALSE(luckyBag());
    (*gates)[1]->open();
    waitForRequests("/report/boot", 2);
    EXPECT_FALSE(luckyBag()) << "the bag opened over the level popup";
    EXPECT_EQ(limitBuy.size(), 1u);
    EXPECT_EQ(tool().isopen(), "1");
    EXPECT_EQ(standIn().count("/boot/level"), 1);
    EXPECT_EQ(mall::ZelJHCountdown::shareInstance().timerKeys(), std::vector<std::string>{"online_time_report"});
    // The bag comes once the level popup is closed.
    limitBuy[0]->close();
    advance(1.0);
    EXPECT_TRUE(luckyBag());
}

}  // namespace
}  // namespace malltest
