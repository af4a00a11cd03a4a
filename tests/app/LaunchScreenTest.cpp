// The launch screen: the cycling loading text, the failure screen, the fade-out when the
// game logs in, and restarts while it fades.
#include "AppShellFixture.h"
#include "platform/foundation/Timer.h"

namespace apptest {
namespace {

using app::NimboController;

// The reply {"code":0} has no data, so a start logs GetGameMainUrl data error and no game starts,
// which leaves the launch screen up.
class LaunchScreenTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        // A reply that keeps the launch screen up.
        setReply(200, R"({"code":0})");
    }
    std::shared_ptr<ui::Label> loadingLabel() {
        auto labels = visibleLabels(NimboController::kLoadingLabelTag);
        // Null unless exactly one loading label is visible.
        return labels.size() == 1 ? labels[0] : nullptr;
    }
    void startController() {
        auto& controller = NimboController::shareInstance();
        controller.setupNimbo();
        controller.start();
        // Waits for the data-error line; every launch-screen check that follows starts from that
        // point.
        ASSERT_TRUE(waitFor([&] { return logged("GetGameMainUrl data error"); }));
    }
};

TEST_F(LaunchScreenTest, LoadingTextCyclesThreeOneTwoEverySecond) {
    startController();
    auto label = loadingLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "");
    const char* expected[] = {"loadingstr3", "loadingstr1", "loadingstr2", "loadingstr3", "loadingstr1"};
    double t = 0;
    // Time moves to 0.01 s before each whole second, the text is read, then time moves 0.02 s
    // more. Second 1 goes from 0 to 0.99 to 1.01, and second 2 from 1.01 to 1.99 to 2.01. Across
    // each whole second the text must change and match its key, in the order 3, 1, 2, 3, 1.
    for (int second = 1; second <= 5; ++second) {
        const char* key = expected[second - 1];
        advance(second - 0.01 - t);
        std::string before = label->text();
        advance(0.02);
        t = second + 0.01;
        EXPECT_NE(label->text(), before) << key;
        EXPECT_EQ(label->text(), localized(key)) << key;
    }
    // The texts are the app's own, one per key.
    EXPECT_NE(localized("loadingstr1"), "loadingstr1");
    EXPECT_NE(localized("loadingstr1"), localized("loadingstr2"));
}

// Fade timeline after hideLaunchScreenView: alpha is still 1 at 0.59 s and near half at 1.1 s. By
// 1.62 s the completion has run once with 0 and an empty text, the view has left its superview,
// the timer is invalid and no loading label remains. The fade therefore runs from 0.6 s to 1.6 s.
TEST_F(LaunchScreenTest, FadeStartsAfterSixTenthsAndEndsASecondLater) {
    startController();
    auto& controller = NimboController::shareInstance();
    ui::ViewPtr screen = controller.launchScreen()->view();
    auto timer = controller.launchTimer();
    int calls = 0;
    int code = -1;
    std::string text = "unset";
    controller.hideLaunchScreenView([&](int c, const std::string& t) {
        ++calls;
        code = c;
        text = t;
    });
    advance(0.59);
    EXPECT_DOUBLE_EQ(screen->presentationAlpha(), 1.0);
    advance(0.51);  // 1.1 s: half way through the fade
    EXPECT_GT(screen->presentationAlpha(), 0.3);
    EXPECT_LT(screen->presentationAlpha(), 0.7);
    EXPECT_EQ(calls, 0);
    EXPECT_NE(screen->superview(), nullptr);
    advance(0.52);  // 1.62 s
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(screen->superview(), nullptr);
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(visibleLabels(NimboController::kLoadingLabelTag).empty());
}

// The new start happens at 0.8 s, since waitFor does not move time. advance(3.0) therefore crosses
// three whole seconds of the new timer, giving texts 3, 1, 2 and ending on loadingstr2. The end of
// the old fade must not remove the new screen or stop its timer.
TEST_F(LaunchScreenTest, RestartDuringTheFadeKeepsOneScreenAndOneTimer) {
    startController();
    auto& controller = NimboController::shareInstance();
    auto oldLabel = loadingLabel();
    ASSERT_NE(oldLabel, nullptr);
    controller.hideLaunchScreenView(nullptr);
    advance(0.8);

    // The game restarts (an SDK logout) while the old screen fades.
    controller.destroyNimbo();
    controller.setupNimbo();
    controller.start();
    ASSERT_TRUE(waitFor([&] { return logCount("GetGameMainUrl data error") == 2; }));
    auto newScreen = controller.launchScreen()->view();
    std::string oldText = oldLabel->text();

    advance(3.0);  // well past the old fade's end
    // The new screen stays with its text cycling; the old text no longer changes.
    EXPECT_NE(newScreen->superview(), nullptr);
    EXPECT_DOUBLE_EQ(newScreen->alpha(), 1.0);
    auto labels = visibleLabels(NimboController::kLoadingLabelTag);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_NE(labels[0], oldLabel);
    EXPECT_EQ(labels[0]->text(), localized("loadingstr2"));
    EXPECT_EQ(oldLabel->text(), oldText);
    ASSERT_NE(controller.launchTimer(), nullptr);
    EXPECT_TRUE(controller.launchTimer()->isValid());
}

// startFail shows only the failed label and starts no loading timer; start then swaps in the
// loading label at once, without running the run loop.
TEST_F(LaunchScreenTest, FailureScreenShowsTheFailedTextAndStartReplacesIt) {
    auto& controller = NimboController::shareInstance();
    controller.setupNimbo();
    controller.startFail();
    auto failed = visibleLabels(NimboController::kFailedLabelTag);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]->text(), localized("failedstr"));
    EXPECT_TRUE(visibleLabels(NimboController::kLoadingLabelTag).empty());
    advance(2.0);  // no loading text runs under the failure screen
    EXPECT_EQ(controller.launchTimer(), nullptr);

    controller.start();
    EXPECT_TRUE(visibleLabels(NimboController::kFailedLabelTag).empty());
    EXPECT_EQ(visibleLabels(NimboController::kLoadingLabelTag).size(), 1u);
}

// The second setupNimbo only logs and keeps the facade. destroyNimbo drops the facade and its
// player, and a second destroy finds none. The next setup makes a new facade in the same window,
// which is made key again with the controller's view controller as root.
TEST_F(LaunchScreenTest, SecondSetupOnlyLogsAndDestroyTwiceDestroysOnce) {
    auto& controller = NimboController::shareInstance();
    controller.setupNimbo();
    auto facade = controller.nimboNative();
    auto window = controller.window();
    controller.setupNimbo();
    EXPECT_TRUE(logged("nimbo init twice"));
    EXPECT_EQ(controller.nimboNative(), facade);

    controller.destroyNimbo();
    EXPECT_EQ(controller.nimboNative(), nullptr);
    EXPECT_EQ(facade->player(), nullptr);
    controller.destroyNimbo();
    // The window stays for the next setup.
    controller.setupNimbo();
    EXPECT_EQ(controller.window(), window);
    EXPECT_NE(controller.nimboNative(), facade);
    EXPECT_EQ(controller.window()->rootViewController(), controller.viewController());
    EXPECT_TRUE(controller.window()->isKeyWindow());
}

}  // namespace
}  // namespace apptest
