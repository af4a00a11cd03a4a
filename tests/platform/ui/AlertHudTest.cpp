/*
 * Checks alerts, HUD messages, loading overlays and toasts on the simulated clock. Each test makes
 * a window, shows an alert or HUD, then drives it with the test driver's taps and text lookups and
 * advances time. It then reads what the shared AlertRecorder and HUDRecorder instances logged. The
 * recorders log only while recording is on, but visibleAlerts() reflects what is currently on
 * screen.
 */
#include <gtest/gtest.h>

#include "UiTest.h"
#include "platform/ui/Alert.h"
#include "platform/ui/HUD.h"

using namespace ui;

namespace {

class AlertHudTest : public uitest::UiTest {};

// Appends the index of every tapped button in tap order, so a test can check which index a given
// title maps to.
class Delegate : public AlertViewDelegate {
public:
    std::vector<long> clicked;
    void alertViewClickedButtonAtIndex(AlertView&, long index) override { clicked.push_back(index); }
};

TEST_F(AlertHudTest, AlertActionRunsItsHandlerAfterTheAlertIsGone) {
    auto window = makeWindow();
    auto alert = AlertController::create("提示", "是否退出");
    std::string ran;
    bool visibleInHandler = true;
    // Both handlers capture by reference. The second also reads isVisible() so the test can prove
    // the alert was already hidden when its handler ran.
    alert->addAction({"取消", AlertAction::Style::Cancel, [&](const AlertAction& a) { ran = a.title; }});
    alert->addAction({"确定", AlertAction::Style::Default, [&](const AlertAction& a) {
                          ran = a.title;
                          visibleInHandler = alert->isVisible();
                      }});
    alert->addTextField([](AlertTextField& f) { f.setPlaceholder("name"); });
    alert->show();
    ASSERT_EQ(AlertRecorder::shared().shown().size(), 1u);
    // Button titles are recorded in the order the actions were added, whatever their style.
    EXPECT_EQ(AlertRecorder::shared().shown()[0].buttons, (std::vector<std::string>{"取消", "确定"}));
    // Typed before the tap so the check below can show the field keeps its text after the alert is
    // dismissed.
    alert->textFields()[0]->setText("bob");

    EXPECT_TRUE(driver.tapText("确定"));
    EXPECT_EQ(ran, "确定");
    EXPECT_FALSE(visibleInHandler);
    EXPECT_TRUE(AlertRecorder::shared().visibleAlerts().empty());
    EXPECT_EQ(alert->textFields()[0]->text(), "bob");
    // The alert window is gone: taps reach the app again.
    EXPECT_EQ(driver.tapAt({5, 5}).get(), window.get());
}

TEST_F(AlertHudTest, AlertViewWithoutButtonsStaysAndSwallowsTouches) {
    auto window = makeWindow();
    // With no buttons the alert has no way to be dismissed by a tap, so even after 60 s it must
    // still be on screen.
    auto alert = make<AlertView>("网络错误", "The request timed out.");
    alert->show();
    advance(60);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_NE(driver.findByText("网络错误"), nullptr);
    // A tap at (5, 5) does not reach the app window, because the alert's own window covers it and
    // takes the touch.
    EXPECT_NE(driver.tapAt({5, 5}).get(), window.get());

    auto d = std::make_shared<Delegate>();
    // The cancel title takes index 0 and the other titles follow, so tapping "OK" reports 1. The
    // first, button-less alert is still up, which brings the visible count to 2.
    auto two = make<AlertView>("t", "m", d, "Cancel", std::vector<std::string>{"OK"});
    two->show();
    EXPECT_EQ(AlertRecorder::shared().visibleAlerts().size(), 2u);
    driver.tapText("OK");
    EXPECT_EQ(d->clicked, std::vector<long>{1});
    EXPECT_FALSE(two->isVisible());
}

TEST_F(AlertHudTest, HudMessagesGoByThemselvesAndAreRecorded) {
    auto window = makeWindow();
    HUD::showErrorWithStatus("领取成功");  // 4 characters: the 1.5 s minimum
    EXPECT_TRUE(HUD::isVisible());
    EXPECT_NE(driver.findByText("领取成功"), nullptr);
    // 1.4 s is under the 1.5 s minimum, so the HUD is still up. At 1.6 s it has gone.
    advance(1.4);
    EXPECT_TRUE(HUD::isVisible());
    advance(0.2);
    EXPECT_FALSE(HUD::isVisible());

    HUD::showWithStatus("loading");
    advance(30);
    EXPECT_TRUE(HUD::isVisible());  // loading stays until dismissed
    HUD::dismiss();
    EXPECT_FALSE(HUD::isVisible());

    // From another thread: carried out on the main thread's next turn.
    std::thread([] { HUD::showSuccessWithStatus("ok"); }).join();
    // The join only waits for the request to be queued. Until advance turns the main loop, nothing
    // is shown.
    EXPECT_FALSE(HUD::isVisible());
    advance(0.01);
    EXPECT_TRUE(HUD::isVisible());

    // Entries are logged by kind: lastText gives the newest text of a kind, and count gives how
    // many entries of that kind exist.
    auto& r = HUDRecorder::shared();
    EXPECT_EQ(r.lastText("error"), "领取成功");
    EXPECT_EQ(r.count("loading"), 1u);
    EXPECT_EQ(r.count("dismiss"), 1u);
    EXPECT_EQ(r.lastText("success"), "ok");
}

TEST_F(AlertHudTest, LoadingOverlayAndToast) {
    auto window = makeWindow();
    auto panel = make<View>(Rect{0, 0, 300, 300});
    window->addSubview(panel);
    HUD::showLoadingAddedTo(panel, "wait");
    EXPECT_EQ(driver.findAllByClass("HUDView").size(), 1u);
    EXPECT_TRUE(HUD::hideLoadingForView(panel));
    // Returns true only when an overlay was actually removed, so a second call on the same panel
    // finds nothing and gives false.
    EXPECT_FALSE(HUD::hideLoadingForView(panel));

    Toast::show("已复制", panel, 2.0);
    EXPECT_NE(driver.findByText("已复制"), nullptr);
    // With a 2.0 s duration, at 2.2 s the toast is still in the hierarchy, and by 2.4 s it has
    // been removed.
    advance(2.2);
    EXPECT_NE(driver.findByText("已复制", false), nullptr);  // fading
    advance(0.2);
    EXPECT_EQ(driver.findByText("已复制", false), nullptr);
    EXPECT_EQ(HUDRecorder::shared().lastText("toast"), "已复制");
}

TEST_F(AlertHudTest, ActionsWithTheSameTitleEachRunTheirOwnHandler) {
    auto window = makeWindow();
    auto alert = AlertController::create("提示", "选择服务器");
    std::vector<int> ran;
    alert->addAction({"进入", AlertAction::Style::Default, [&](const AlertAction&) { ran.push_back(1); }});
    alert->addAction({"进入", AlertAction::Style::Default, [&](const AlertAction&) { ran.push_back(2); }});
    alert->show();
    auto buttons = driver.findAllByText("进入");
    ASSERT_EQ(buttons.size(), 2u);
    // The second button (to the right of or below the first), whichever the lookup lists first.
    auto place = [](const ViewPtr& b) { return b->frame().minX() + b->frame().minY(); };
    // The sum of the origin's x and y is larger for the button further right or lower, so this
    // picks the second button whatever order the lookup returned.
    auto second = place(buttons[0]) > place(buttons[1]) ? buttons[0] : buttons[1];
    driver.tap(second);
    EXPECT_EQ(ran, (std::vector<int>{2}));
}

TEST_F(AlertHudTest, RecordersKeepNothingUntilATestTurnsThemOn) {
    // Turns off both recorders' logs. The alert shown meanwhile still counts as visible, since
    // that list tracks the screen rather than the log.
    TestDriver::setRecording(false);
    HUD::showErrorWithStatus("网络错误");
    AlertController::create("提示", "")->show();
    advance(0.1);
    EXPECT_TRUE(HUDRecorder::shared().entries().empty());
    EXPECT_TRUE(AlertRecorder::shared().shown().empty());
    EXPECT_EQ(AlertRecorder::shared().visibleAlerts().size(), 1u);  // what is on screen is known
    TestDriver::setRecording(true);
    HUD::showErrorWithStatus("网络错误");
    advance(0.1);
    EXPECT_EQ(HUDRecorder::shared().lastText("error"), "网络错误");
}

}  // namespace
