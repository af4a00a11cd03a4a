#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/AppHome.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Settings.h"
#include "support/TempHome.h"

using foundation::AppHome;
using foundation::InterfaceOrientation;
using foundation::Settings;
using foundation::Value;

namespace {

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class SettingsTest : public testsupport::TempHomeTest {};

}  // namespace

TEST_F(SettingsTest, BuiltInFileCarriesTheConstants) {
    Settings& s = Settings::shared();
    EXPECT_EQ(s.string("gameConfig.gameCode"), "qm4zr8k");
    EXPECT_EQ(s.string("gameConfig.appId"), "100");
    EXPECT_EQ(s.string("publisher.platformId"), "256");
    EXPECT_EQ(s.string("mall.sdkVersion"), "2.3.0");
    EXPECT_EQ(s.string("publisher.signKey").size(), 32u);
    EXPECT_EQ(s.value("channel.codecTable").count(), 64u);
    EXPECT_EQ(s.string("missing.key", "fallback"), "fallback");
    EXPECT_EQ(s.integer("missing.key", 7), 7);
}

TEST_F(SettingsTest, LayersOverrideInOrder) {
    std::string base = home + "/base.json";
    writeFile(base, R"({"a":{"x":1,"y":2,"z":3},"b":"base","list":[1,2]})");
    writeFile(Settings::overridePath(), R"({"a":{"y":20},"b":"home","list":[9]})");
    Settings& s = Settings::shared();
    ASSERT_TRUE(s.loadBuiltIn(base));
    s.set("a.z", 300);

    EXPECT_EQ(s.integer("a.x"), 1);    // built-in only
    EXPECT_EQ(s.integer("a.y"), 20);   // the app home's file wins over the built-in one
    EXPECT_EQ(s.integer("a.z"), 300);  // a value set in code wins over both
    EXPECT_EQ(s.string("b"), "home");
    EXPECT_EQ(s.value("list"), Value::array({9}));  // arrays are replaced, not merged

    s.set("a.z", Value());  // removing the code layer's value uncovers the file's
    EXPECT_EQ(s.integer("a.z"), 3);

    s.reset();  // forgets everything: back to the real built-in file under the home override
    EXPECT_EQ(s.string("b"), "home");
    EXPECT_EQ(s.string("gameConfig.gameCode"), "qm4zr8k");
}

TEST_F(SettingsTest, UnreadableFilesLeaveTheLayerEmpty) {
    writeFile(Settings::overridePath(), "{ not json");
    Settings& s = Settings::shared();
    EXPECT_EQ(s.string("gameConfig.gameCode"), "qm4zr8k");
    EXPECT_FALSE(s.loadBuiltIn(home + "/absent.json"));
    EXPECT_TRUE(s.value("gameConfig").isNil());
}

TEST_F(SettingsTest, DeviceProfileFromSettings) {
    Settings& s = Settings::shared();
    auto phone = s.deviceProfile();
    EXPECT_EQ(phone.orientation, InterfaceOrientation::Portrait);
    EXPECT_GT(phone.screenHeight, phone.screenWidth);
    EXPECT_EQ(phone.boundsWidth(), phone.screenWidth);

    s.set("device", Value::fromJSON(R"({"screen":{"width":768,"height":1024,"scale":2},
        "safeAreaInsets":{"top":0,"left":0,"bottom":20,"right":0},"orientation":"landscapeLeft",
        "model":"iPad","machine":"iPad8,1","systemVersion":"13.5","language":"en"})"));
    auto pad = s.deviceProfile();
    EXPECT_EQ(pad.orientation, InterfaceOrientation::LandscapeLeft);
    EXPECT_TRUE(pad.isLandscape());
    EXPECT_EQ(pad.boundsWidth(), 1024);
    EXPECT_EQ(pad.boundsHeight(), 768);
    EXPECT_EQ(pad.scale, 2);
    EXPECT_EQ(pad.safeAreaInsets.bottom, 20);
    EXPECT_EQ(pad.model, "iPad");
    EXPECT_EQ(pad.machine, "iPad8,1");
    EXPECT_EQ(pad.systemVersion, "13.5");
    EXPECT_EQ(pad.language, "en");
}

TEST_F(SettingsTest, AppHomeLayoutAndCommandLine) {
    for (const std::string& folder :
         {AppHome::documents(), AppHome::caches(), AppHome::preferences(), AppHome::tmp()}) {
        EXPECT_TRUE(isFolder(folder)) << folder;
        EXPECT_EQ(folder.rfind(home, 0), 0u) << folder;
    }
    EXPECT_EQ(AppHome::caches(), home + "/Library/Caches");

    std::string other = home + "/other/";
    std::string resources = home + "/res";
    std::string resourcesArg = "--resources=" + resources;
    const char* argv[] = {"app", "--verbose", "--home", other.c_str(), resourcesArg.c_str()};
    ASSERT_TRUE(AppHome::applyCommandLine(5, argv));
    EXPECT_EQ(AppHome::root(), home + "/other");
    EXPECT_TRUE(isFolder(home + "/other/Library/Preferences"));
    EXPECT_EQ(foundation::Bundle::mainBundle().resourcePath(), resources);

    const char* missing[] = {"app", "--home"};
    EXPECT_FALSE(AppHome::applyCommandLine(2, missing));
    foundation::Bundle::setMainBundlePath("");
    EXPECT_NE(foundation::Bundle::mainBundle().resourcePath(), resources);
}

TEST(AppHomeDefault, UnderTheUsersDataFolder) {
    setenv("XDG_DATA_HOME", "/data/user", 1);
    EXPECT_EQ(AppHome::defaultRoot(), "/data/user/nimbo/home");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(AppHome::defaultRoot(), "/home/u/.local/share/nimbo/home");
}
