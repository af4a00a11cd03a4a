/*
 * Covers the PlatformUtils helpers together with FpsCounter, TimeValue and Performance. Alerts go
 * through an AlertPresenter installed with setAlertPresenter. RecordingPresenter records what is
 * shown and lets a test tap the button, so the tests can check that queued alerts appear one at a
 * time, each only after the previous button's callback runs. SystemBundleTest writes localisation
 * files and a provisioning profile into a temporary main bundle, then resets the bundle path and
 * language. The other tests drive the shared application, the clock and thread naming directly.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "runtime/core/foundation/FpsCounter.h"
#include "runtime/core/foundation/Performance.h"
#include "runtime/core/foundation/PlatformFiles.h"
#include "runtime/core/foundation/PlatformUtils.h"
#include "support/TempDir.h"

namespace {

using namespace nimbo;

class RecordingPresenter : public AlertPresenter {
public:
    // Keeps only the latest title and callback, since one alert at a time is expected on screen.
    void presentAlert(const std::string& message, const std::string& buttonTitle,
                      std::function<void()> onButton) override {
        shown.push_back(message);
        button = buttonTitle;
        tap = std::move(onButton);
        onScreen = true;
    }
    void dismissAlert() override {
        onScreen = false;
        ++dismissals;
    }
    void tapButton() {
        onScreen = false;
        // Calls a copy, because the callback may present the next alert, which replaces tap while
        // it is still running.
        auto t = tap;
        t();
    }
    std::vector<std::string> shown;
    std::string button;
    std::function<void()> tap;
    bool onScreen = false;
    int dismissals = 0;
};

class AlertTest : public ::testing::Test {
protected:
    // Installing before each test and clearing after keeps one test's alerts from reaching another
    // test's presenter.
    void SetUp() override { setAlertPresenter(presenter); }
    void TearDown() override { setAlertPresenter(nullptr); }
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
};

TEST_F(AlertTest, AlertsAppearOneAfterAnotherInOrder) {
    showAlert("first");
    showAlert("second");
    showAlert("third");
    // Of the three queued alerts, only the first is shown until its button is tapped.
    ASSERT_EQ(presenter->shown, std::vector<std::string>{"first"});
    // The button title is the localised "Cancel".
    EXPECT_EQ(presenter->button, localizedSystemString("Cancel"));
    presenter->tapButton();
    ASSERT_EQ(presenter->shown, (std::vector<std::string>{"first", "second"}));
    presenter->tapButton();
    presenter->tapButton();
    EXPECT_EQ(presenter->shown, (std::vector<std::string>{"first", "second", "third"}));
    // After the last tap the queue is empty and nothing is on screen, so a later alert shows at
    // once.
    EXPECT_FALSE(presenter->onScreen);

    showAlert("later");
    EXPECT_EQ(presenter->shown.back(), "later");
}

TEST_F(AlertTest, DismissingDropsTheQueue) {
    showAlert("a");
    showAlert("b");
    auto staleTap = presenter->tap;
    // Dismissing removes the alert on screen and drops "b", which was still waiting.
    dismissAlerts();
    EXPECT_EQ(presenter->dismissals, 1);
    EXPECT_FALSE(presenter->onScreen);
    // The callback kept from before the dismissal must not bring up the dropped alert.
    staleTap();  // a tap that arrives after the dismissal changes nothing
    EXPECT_EQ(presenter->shown, std::vector<std::string>{"a"});

    // dismissAlert is reached only when something is on screen, so the count stays at 1.
    dismissAlerts();  // nothing on screen: nothing to dismiss
    EXPECT_EQ(presenter->dismissals, 1);
    showAlert("c");
    EXPECT_EQ(presenter->shown.back(), "c");
}

TEST(PlatformUtilsTest, SystemLanguageFolders) {
    // Chinese maps by script to zh_CN or zh_TW. English, French, Japanese, Spanish, Italian and
    // German map by the language part alone to a full name. Other tags, such as pt-BR and ko, pass
    // through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"zh-Hans-CN", "zh_CN"}, {"zh-Hant-TW", "zh_TW"}, {"en-GB", "English"}, {"en", "English"},
        {"fr-CA", "French"},     {"ja-JP", "Japanese"},   {"es-MX", "Spanish"}, {"it", "Italian"},
        {"de-AT", "German"},     {"pt-BR", "pt-BR"},      {"ko", "ko"},
    };
    for (const auto& [language, folder] : cases) EXPECT_EQ(systemLanguageFolder(language), folder) << language;
}

class SystemBundleTest : public ::testing::Test {
protected:
    void TearDown() override {
        foundation::Bundle::setMainBundlePath("");
        foundation::Settings::shared().set("device.language", foundation::Value());
    }
    // Each test sets the device language in the shared settings, and TearDown clears it.
    void useLanguage(const char* language) { foundation::Settings::shared().set("device.language", language); }
    void write(const std::string& relative, const std::string& text) {
        std::string path = bundle / relative;
        // Makes the folders on the path so that nested bundle files can be written.
        ASSERT_TRUE(nimbo::PlatformFiles::createParentDirectories(path));
        ASSERT_TRUE(nimbo::PlatformFiles::writeFile(path, text.data(), text.size()));
    }
    testsupport::TempDir bundle;
};

TEST_F(SystemBundleTest, ShippedTranslationsOfTheSystemWords) {
    useLanguage("zh-Hans");
    // No main bundle path is set, yet translations still come back for Chinese and German, while
    // English returns the key itself.
    EXPECT_EQ(localizedSystemString("Cancel"), "\xE5\x8F\x96\xE6\xB6\x88");
    useLanguage("en-US");
    EXPECT_EQ(localizedSystemString("Done"), "Done");
    useLanguage("de-DE");
    EXPECT_EQ(localizedSystemString("Cancel"), "Abbrechen");
}

TEST_F(SystemBundleTest, MissingBundleFolderOrKeyGivesTheKey) {
    foundation::Bundle::setMainBundlePath(bundle.path());
    useLanguage("zh-Hant-TW");
    // The main bundle has no SystemUI.bundle, so the key itself comes back.
    EXPECT_EQ(localizedSystemString("Cancel"), "Cancel");  // no system bundle
    // zh-Hant-TW reads from the zh_TW.lproj folder that systemLanguageFolder picks, in the
    // strings-file form "key" = "value";.
    write("SystemUI.bundle/zh_TW.lproj/Localizable.strings", "\"Cancel\" = \"\xE5\x8F\x96\xE6\xB6\x88\";\n");
    EXPECT_EQ(localizedSystemString("Cancel"), "\xE5\x8F\x96\xE6\xB6\x88");
    // A key absent from the file also returns itself.
    EXPECT_EQ(localizedSystemString("Unknown key"), "Unknown key");
    useLanguage("pt-BR");
    // pt-BR maps to pt-BR.lproj, which was never written, so the key comes back even though
    // zh_TW.lproj exists.
    EXPECT_EQ(localizedSystemString("Cancel"), "Cancel");  // no pt-BR.lproj
}

TEST_F(SystemBundleTest, DevelopmentBuildFollowsTheProfileEntitlement) {
    foundation::Bundle::setMainBundlePath(bundle.path());
    // Without an embedded.mobileprovision in the bundle, the build is not a development build.
    EXPECT_FALSE(isDevelopmentBuild());  // no profile: a release build

    // The XML plist sits between other bytes on both sides, so the check must find it inside the
    // file.
    auto profile = [](const std::string& entitlements) {
        return std::string("\x30\x82signed-envelope<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
               "<plist version=\"1.0\"><dict><key>Name</key><string>dev</string>" + entitlements +
               "</dict></plist>\n\xA0\x82trailer";
    };
    // Only a get-task-allow key set to <true/> inside an Entitlements dict counts. False, a string
    // YES, a non-dict Entitlements and a missing Entitlements all give false.
    const std::pair<std::string, bool> cases[] = {
        {"<key>Entitlements</key><dict><key>get-task-allow</key><true/></dict>", true},
        {"<key>Entitlements</key><dict><key>get-task-allow</key><false/></dict>", false},
        {"<key>Entitlements</key><dict><key>get-task-allow</key><string>YES</string></dict>", false},
        {"<key>Entitlements</key><string>none</string>", false},
        {"", false},
    };
    for (const auto& [entitlements, expected] : cases) {
        // Each case overwrites the same profile file.
        write("embedded.mobileprovision", profile(entitlements));
        EXPECT_EQ(isDevelopmentBuild(), expected) << entitlements;
    }
    // A truncated plist counts as a release build.
    write("embedded.mobileprovision", "<plist version=\"1.0\"><dict>");
    EXPECT_FALSE(isDevelopmentBuild());
}

TEST(PlatformUtilsTest, KeyWindowIsTheFirstWindowAndViewFramesChangeOneEdge) {
    ui::Application::reset();
    // After reset no window exists, so keyWindow is null.
    EXPECT_EQ(keyWindow(), nullptr);
    auto first = ui::make<ui::Window>();
    first->makeKeyAndVisible();
    auto second = ui::make<ui::Window>();
    second->makeKeyAndVisible();
    // The first window made key stays the key window, even after a second window calls
    // makeKeyAndVisible.
    EXPECT_EQ(keyWindow(), first);

    // The Rect arguments are x, y, width and height, as the expected frames show.
    auto view = ui::make<ui::View>(ui::Rect(10, 20, 30, 40));
    setViewY(view, 5);
    EXPECT_EQ(view->frame(), ui::Rect(10, 5, 30, 40));
    setViewHeight(view, 7);
    EXPECT_EQ(view->frame(), ui::Rect(10, 5, 30, 7));
    // A null view is ignored.
    setViewY(nullptr, 1);
    ui::Application::reset();
}

TEST(PlatformUtilsTest, PacksSystemVersions) {
    // The major version goes in the top 8 bits, the minor in bits 16 to 23 and the patch in the
    // low 16: 10.3.1 gives (10<<24)+(3<<16)+1.
    EXPECT_EQ(packSystemVersion("10.3.1"), (10 << 24) + (3 << 16) + 1);
    EXPECT_EQ(packSystemVersion("12.4"), (12 << 24) + (4 << 16));
    EXPECT_EQ(packSystemVersion("9"), 9 << 24);
    // The numbers before the " beta" suffix are parsed; the minor of 0 adds nothing.
    EXPECT_EQ(packSystemVersion("14.0.2 beta"), (14 << 24) + 2);
    // An empty string gives 0.
    EXPECT_EQ(packSystemVersion(""), 0);
    // The running system is expected to report major version 10 or above.
    EXPECT_GE(iosVersion() >> 24, 10);
}

TEST(PlatformUtilsTest, TruncatesAtComposedCharacterBoundaries) {
    const std::string smile = "\xF0\x9F\x98\x80";  // two UTF-16 units
    // The limit counts UTF-16 units, not bytes.
    EXPECT_EQ(truncateToComposedCharacters("abc", 3), "abc");
    EXPECT_EQ(truncateToComposedCharacters("abcd", 3), "abc");
    // The smile's two units would end at 4, past the limit of 3, so it is left out whole rather
    // than split.
    EXPECT_EQ(truncateToComposedCharacters("ab" + smile + "c", 3), "ab");
    EXPECT_EQ(truncateToComposedCharacters("ab" + smile + "c", 4), "ab" + smile);
    // A base letter and its combining mark form one character of two units, so a limit of 1 keeps
    // nothing.
    EXPECT_EQ(truncateToComposedCharacters("e\xCC\x81" "f", 1), "");  // e + combining acute
    // With a limit of 1, the first three-byte character is kept whole, so it counts as a single
    // unit.
    EXPECT_EQ(truncateToComposedCharacters("\xE4\xB8\xAD\xE6\x96\x87", 1), "\xE4\xB8\xAD");
    EXPECT_EQ(truncateToComposedCharacters("abc", 0), "");
}

TEST(PlatformUtilsTest, NamesTheCallingThread) {
    std::string name;
    std::thread t([&] {
        // The name is set from inside the thread because it applies to the calling thread;
        // pthread_getname_np reads it back.
        setThreadName("NimboAsyncTask");
        char buf[32] = {};
        pthread_getname_np(pthread_self(), buf, sizeof buf);
        name = buf;
    });
    t.join();
    EXPECT_EQ(name, "NimboAsyncTask");
    // cpuArchName is expected to report "arm64".
    EXPECT_STREQ(cpuArchName(), "arm64");
}

TEST(FpsCounterTest, MeasuresOverWindowsOfAtLeastOneSecond) {
    FpsCounter counter;
    // A fresh counter reports 0.
    EXPECT_EQ(counter.fps(), 0u);
    TimeValue t{100, 0};
    // The first tick only records the start of the window.
    EXPECT_FALSE(counter.tick(t));  // marks the start
    // 60 frames at 1/60 s: the window closes with the 60th frame.
    bool changed = false;
    for (int i = 1; i <= 60; ++i) {
        // The extra 1e-7 s keeps each time just past the exact fraction, so rounding cannot leave
        // the 60th frame a hair short of one second.
        t = TimeValue::fromSeconds(100 + i / 60.0 + 1e-7);
        changed = counter.tick(t);
        if (i < 60) {
            ASSERT_FALSE(changed) << i;
        }
    }
    // At the 60th tick one second has passed, so the window closes with 60 frames and the rate
    // changes from 0 to 60.
    EXPECT_TRUE(changed);
    EXPECT_EQ(counter.fps(), 60u);

    // The same rate again: no change reported.
    for (int i = 61; i <= 120; ++i) changed = counter.tick(TimeValue::fromSeconds(100 + i / 60.0 + 1e-7));
    // tick returns true only when the new rate differs from the last one, so an unchanged 60
    // reports false.
    EXPECT_FALSE(changed);
    EXPECT_EQ(counter.fps(), 60u);

    // Twenty frames 50 ms apart: 20 frames per second.
    double start = 102.0;
    // The window restarted at the 120th tick, at 102.0000001 s. The 20th tick here lands exactly 1
    // s later, giving 20.
    for (int i = 1; i <= 20; ++i) changed = counter.tick(TimeValue::fromSeconds(start + i * 0.05 + 1e-7));
    EXPECT_TRUE(changed);
    EXPECT_EQ(counter.fps(), 20u);

    counter.reset();
    EXPECT_EQ(counter.fps(), 0u);
    EXPECT_FALSE(counter.tick(TimeValue{200, 0}));
    EXPECT_FALSE(counter.tick(TimeValue{200, 999999}));
    // After reset, a tick at 200 s starts the window and two more follow at 200.999999 s and 201
    // s. Two frames over one second give 2.
    EXPECT_TRUE(counter.tick(TimeValue{201, 0}));
    EXPECT_EQ(counter.fps(), 2u);

    // The clock set back 100 s: the next window is measured from there.
    EXPECT_FALSE(counter.tick(TimeValue{101, 0}));
    for (int i = 1; i <= 30; ++i) changed = counter.tick(TimeValue::fromSeconds(101 + i / 30.0 + 1e-7));
    EXPECT_TRUE(changed);
    EXPECT_EQ(counter.fps(), 30u);
}

TEST(FpsCounterTest, TimeValuesStayNormalised) {
    // Borrowing from the seconds: 5.000100 - 4.900000 = 0.100100, with microseconds kept within
    // 0..999999.
    TimeValue d = TimeValue{5, 100} - TimeValue{4, 900000};
    EXPECT_EQ(d.seconds, 0);
    EXPECT_EQ(d.microseconds, 100100);
    // 1.6 s + 0.7 s = 2.3 s, carrying one second.
    TimeValue s = TimeValue{1, 600000} + TimeValue{0, 700000};
    EXPECT_EQ(s.seconds, 2);
    EXPECT_EQ(s.microseconds, 300000);
}

TEST(PerformanceTest, MillisecondsSinceStartOnThePlatformClock) {
    // A manual clock at 50 s makes now() exact.
    auto clock = std::make_shared<foundation::ManualClock>(50.0);
    foundation::Clock::install(clock);
    Performance performance;
    // Before start(), now() is 0.
    EXPECT_EQ(performance.now(), 0);
    performance.start();
    EXPECT_TRUE(performance.enabled());
    EXPECT_EQ(performance.now(), 0);
    clock->setNow(51.25);
    // now() is milliseconds since start: 1.25 s later gives 1250.
    EXPECT_DOUBLE_EQ(performance.now(), 1250.0);
    // Removing the manual clock keeps it from reaching other tests.
    foundation::Clock::install(nullptr);
}

}  // namespace
