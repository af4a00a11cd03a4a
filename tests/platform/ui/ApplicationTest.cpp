/*
 * Checks the Application singleton and the main Screen. Lifecycle transitions must call the
 * delegate and post notifications in a fixed order. openURL returns the delegate's answer, and
 * URLs delivered before launch are held until the app has launched. The window list is kept in
 * level order without keeping windows alive, and the key and top windows are chosen from it.
 * Rotation resizes windows, recomputes safe areas and posts notifications, while layout waits for
 * the next turn. The Screen takes its bounds, scale, orientation and insets from a DeviceProfile,
 * and derives insets for other orientations from the profile's shape.
 */
#include <gtest/gtest.h>

#include "UiTest.h"
#include "platform/device/UrlOpener.h"
#include "platform/foundation/NotificationCenter.h"

using namespace ui;

namespace {

// Logs each lifecycle callback by name in order, and keeps the last opened URL with its source
// application from the options.
class RecordingDelegate : public ApplicationDelegate {
public:
    std::vector<std::string> calls;
    std::string openedURL;
    bool applicationDidFinishLaunchingWithOptions(Application&, const foundation::Value&) override {
        calls.push_back("launch");
        return true;
    }
    void applicationDidBecomeActive(Application&) override { calls.push_back("active"); }
    void applicationWillResignActive(Application&) override { calls.push_back("resign"); }
    void applicationDidEnterBackground(Application&) override { calls.push_back("background"); }
    void applicationWillEnterForeground(Application&) override { calls.push_back("foreground"); }
    void applicationWillTerminate(Application&) override { calls.push_back("terminate"); }
    std::string source;
    bool applicationOpenURLOptions(Application&, const std::string& url, const foundation::Value& options) override {
        openedURL = url;
        source = options[Application::kOpenURLOptionsSourceApplicationKey].stringValue();
        // rfind starting at position 0 can only match at the start, so this is a prefix test: it
        // accepts only URLs beginning with "pay".
        return url.rfind("pay", 0) == 0;
    }
};

class ApplicationTest : public uitest::UiTest {};

TEST_F(ApplicationTest, LifecycleCallbacksAndNotificationsComeInThePhonesOrder) {
    auto d = std::make_shared<RecordingDelegate>();
    Application& app = Application::shared();
    app.setDelegate(d);
    std::vector<std::string> notes;
    for (const char* n : {ApplicationDidBecomeActiveNotification, ApplicationWillResignActiveNotification,
                          ApplicationDidEnterBackgroundNotification, ApplicationWillEnterForegroundNotification})
        foundation::NotificationCenter::defaultCenter().addObserver(
            n, nullptr, [&notes](const foundation::Notification& note) { notes.push_back(note.name); });

    // Launching calls the delegate's launch, then active, and leaves the state Active.
    EXPECT_TRUE(app.launch());
    EXPECT_EQ(app.applicationState(), ApplicationState::Active);
    // Leaving Active passes through resign before background. Returning with enterForeground gives
    // foreground then active.
    app.enterBackground();
    EXPECT_EQ(app.applicationState(), ApplicationState::Background);
    app.enterBackground();  // already there: nothing
    app.enterForeground();
    app.terminate();
    EXPECT_EQ(d->calls, (std::vector<std::string>{"launch", "active", "resign", "background", "foreground", "active",
                                                  "terminate"}));
    // Only four names were observed, so launch and terminate add nothing here, but every observed
    // transition appears in order.
    EXPECT_EQ(notes, (std::vector<std::string>{
                         ApplicationDidBecomeActiveNotification, ApplicationWillResignActiveNotification,
                         ApplicationDidEnterBackgroundNotification, ApplicationWillEnterForegroundNotification,
                         ApplicationDidBecomeActiveNotification}));
}

TEST_F(ApplicationTest, OpenURLReturnsTheDelegatesAnswer) {
    Application& app = Application::shared();
    // Without a delegate there is no one to accept the URL, so the answer is false.
    EXPECT_FALSE(app.openURL("pay://x"));  // no delegate
    auto d = std::make_shared<RecordingDelegate>();
    app.setDelegate(d);
    EXPECT_TRUE(app.openURL("pay://safepay?x=1"));
    EXPECT_EQ(d->openedURL, "pay://safepay?x=1");
    EXPECT_FALSE(app.openURL("other://"));
}

TEST_F(ApplicationTest, URLsOpenedByOtherAppsReachTheDelegateOnceLaunched) {
    Application& app = Application::shared();
    auto d = std::make_shared<RecordingDelegate>();
    app.setDelegate(d);
    // Opened before the launch (the command line): kept until the app can take it.
    device::UrlOpener::shared().deliverIncoming("VortaAliPayScheme7://safepay/?resultStatus=9000", "com.pay");
    // Even after the main loop turns, the delegate has not seen the URL, because the app has not
    // launched yet.
    advance(0);
    EXPECT_EQ(d->openedURL, "");
    app.launch();
    // After launch, the held URL arrives on the next turn, and the sending application's
    // identifier is passed in the options.
    advance(0);
    EXPECT_EQ(d->openedURL, "VortaAliPayScheme7://safepay/?resultStatus=9000");
    EXPECT_EQ(d->source, "com.pay");
}

TEST_F(ApplicationTest, WindowListKeyWindowAndTopWindow) {
    Application& app = Application::shared();
    auto main = makeWindow();
    auto overlay = make<Window>();
    overlay->setHidden(false);
    overlay->setOpaque(false);
    auto alertLevel = make<Window>(Rect{0, 0, 10, 10});
    alertLevel->setWindowLevel(WindowLevelAlert);
    alertLevel->setHidden(false);
    ASSERT_EQ(app.windows().size(), 3u);
    EXPECT_EQ(app.windows().back(), alertLevel);  // level order, back to front
    // main stays the key window even though the other two windows were shown after it.
    EXPECT_EQ(app.keyWindow(), main);
    // Neither the non-opaque overlay nor the small alert-level window is chosen as the top window.
    EXPECT_EQ(app.topWindow(), main);

    // A key window that does not qualify: the frontmost qualifying window is chosen.
    auto second = makeWindow();
    second->setOpaque(false);
    // The new window becomes key, but being non-opaque it does not qualify, so the top window
    // stays main.
    EXPECT_EQ(app.keyWindow(), second);
    EXPECT_EQ(app.topWindow(), main);
    main->setHidden(true);
    EXPECT_EQ(app.topWindow(), second);  // none qualifies: the key window

    // Windows are not kept alive by the list.
    overlay.reset();
    // Dropping overlay removes it from the list, and adding second brings the count back to 3.
    EXPECT_EQ(app.windows().size(), 3u);
    second.reset();
    // When the key window is freed, keyWindow gives null rather than falling back to another
    // window.
    EXPECT_EQ(app.keyWindow(), nullptr);
}

TEST_F(ApplicationTest, RotationResizesWindowsPostsNotificationsAndLaysOut) {
    class Counting : public Window {
    public:
        int layouts = 0;
        void layoutSubviews() override { layouts++; }
    };
    class Content : public View {
    public:
        using View::View;
        int safeAreaChanges = 0;
        void safeAreaInsetsDidChange() override { safeAreaChanges++; }
    };
    Application& app = Application::shared();
    auto w = make<Counting>();
    w->makeKeyAndVisible();
    auto content = make<Content>(Rect{10, 0, 10, 10});
    w->addSubview(content);
    // Lets the first layout pass run, so that before counts only layouts already done and the one
    // expected after rotation stands out.
    advance(0.01);
    int before = w->layouts;
    std::vector<std::string> notes;
    for (const char* n : {ApplicationDidChangeStatusBarOrientationNotification, ApplicationDidChangeStatusBarFrameNotification})
        foundation::NotificationCenter::defaultCenter().addObserver(
            n, nullptr, [&notes](const foundation::Notification& note) { notes.push_back(note.name); });

    // The default profile's portrait insets are 44 at the top and 34 at the bottom.
    EXPECT_EQ(w->safeAreaInsets(), (EdgeInsets{44, 0, 34, 0}));
    app.setStatusBarOrientation(InterfaceOrientation::LandscapeRight);
    // Landscape swaps width and height. The window follows the screen's new bounds, and its insets
    // become 44 on each side and 21 at the bottom.
    EXPECT_EQ(Screen::main().bounds(), (Rect{0, 0, 812, 375}));
    EXPECT_EQ(w->frame(), (Rect{0, 0, 812, 375}));
    EXPECT_EQ(w->safeAreaInsets(), (EdgeInsets{0, 44, 21, 44}));
    EXPECT_EQ(content->safeAreaInsets(), (EdgeInsets{0, 34, 0, 0}));  // 44 reaches 34 points into a view at x 10
    EXPECT_EQ(content->safeAreaChanges, 1);
    // One notification each for orientation and status bar frame.
    EXPECT_EQ(notes.size(), 2u);
    advance(0.01);
    // Layout is deferred until the next turn of the main loop and runs exactly once.
    EXPECT_EQ(w->layouts, before + 1);
}

TEST_F(ApplicationTest, ScreenFollowsTheDeviceProfile) {
    // The settings' default device: a phone with a cutout, in portrait.
    EXPECT_EQ(Screen::main().bounds(), (Rect{0, 0, 375, 812}));
    EXPECT_EQ(Screen::main().scale(), 3);

    auto tablet = DeviceProfile::fromValue(foundation::Value::dictionary(
        {{"screen", foundation::Value::dictionary({{"width", 768}, {"height", 1024}, {"scale", 2}})},
         {"safeAreaInsets", foundation::Value::dictionary({{"top", 20}})},
         {"orientation", "landscapeLeft"},
         {"statusBarHidden", false},
         {"model", "iPad"}}));
    Screen::main().setProfile(tablet);
    // A profile given as 768 × 1024 in landscapeLeft gives 1024 × 768 bounds. Windows made
    // afterwards take that frame.
    EXPECT_EQ(Screen::main().bounds(), (Rect{0, 0, 1024, 768}));
    EXPECT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::main().safeAreaInsets(), (EdgeInsets{20, 0, 0, 0}));
    EXPECT_EQ(make<Window>()->frame(), (Rect{0, 0, 1024, 768}));

    // Insets of the other orientations follow the shape of the device.
    struct Case {
        EdgeInsets profile;
        InterfaceOrientation profileOrientation;
        InterfaceOrientation asked;
        EdgeInsets expected;
    };
    // Portrait to landscape moves the 44-point top inset to both sides and shrinks the bottom
    // inset from 34 to 21. Upside down swaps top and bottom. Landscape back to portrait reverses
    // the first case, and zero insets stay zero in every orientation.
    const Case cases[] = {
        {{44, 0, 34, 0}, InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeRight, {0, 44, 21, 44}},
        {{44, 0, 34, 0}, InterfaceOrientation::Portrait, InterfaceOrientation::PortraitUpsideDown, {34, 0, 44, 0}},
        {{0, 44, 21, 44}, InterfaceOrientation::LandscapeLeft, InterfaceOrientation::Portrait, {44, 0, 34, 0}},
        {{0, 0, 0, 0}, InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeLeft, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh profile, so only its insets and orientation differ from
        // the defaults.
        DeviceProfile p;
        p.safeAreaInsets = c.profile;
        p.orientation = c.profileOrientation;
        Screen::main().setProfile(p);
        EXPECT_EQ(Screen::main().safeAreaInsetsFor(c.asked), c.expected);
    }
}

}  // namespace
