// The channel SDK's shared state: configuration from the bundle, values kept across
// instances and launches, secrets kept out of the user defaults.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "platform/device/KeychainStore.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/URLEncode.h"
#include "sdk/channel/core/VTKeyChain.h"
#include "support/TempDir.h"
#include "support/TempHome.h"

using channel::ShareVale;
using foundation::Value;

namespace {

namespace fs = std::filesystem;

class ShareValeTest : public testsupport::TempHomeTest {
protected:
    // Drops any instance left by an earlier test, points the main bundle at a temporary folder and
    // writes a plist there whose agent is "plain".
    void SetUp() override {
        TempHomeTest::SetUp();
        ShareVale::distroyInstance();
        foundation::Bundle::setMainBundlePath(bundle.path());
        // The app's settings, although the main bundle is the test's folder.
        foundation::Settings::shared().loadBuiltIn(NIMBO_SOURCE_DIR "/resources/settings.json");
        writePlist("plain");
    }
    void TearDown() override {
        ShareVale::distroyInstance();
        foundation::Bundle::setMainBundlePath("");
        TempHomeTest::TearDown();
    }
    // The plist supplies app ID 77, game ID 88 and the given agent.
    void writePlist(const std::string& agent) {
        std::ofstream(bundle / "VT.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>VORTA_APPID</key><string>77</string><key>VORTA_GAMEID</key><string>88</string>"
               "<key>VORTA_AGENT</key><string>"
            << agent << "</string></dict></plist>\n";
    }
    // A later launch: the shared state, the defaults and the keychain read afresh.
    static void relaunch() {
        // Destroying the instance alone would keep the cached defaults and keychain data.
        // Resetting and reloading them as well makes values come only from what the stores
        // persisted.
        ShareVale::distroyInstance();
        foundation::UserDefaults::resetForTesting();
        device::KeychainStore::shared().reload();
    }
    static std::string defaultsFileText() {
        std::string text;
        // Reads the file that holds the user defaults, so tests can check what was written there.
        foundation::readWholeFile(foundation::UserDefaults::standardUserDefaults()->filePath(), text);
        return text;
    }

    testsupport::TempDir bundle;
};

TEST_F(ShareValeTest, ChannelIdFromTheChannelFolderElseThePlist) {
    struct Case {
        const char* name;
        std::vector<std::string> files;  // under VTAppInfo/Channel; empty list: an empty folder
        bool folder;
        std::string expected;
    };
    // Without a channel folder, or with an empty one, the agent comes from the plist. Otherwise
    // the file first in name order is used, with its spaces removed.
    const Case cases[] = {
        {"no folder", {}, false, "plain"},
        {"empty folder", {}, true, "plain"},
        {"one file with a space", {"agent 42"}, true, "agent42"},
        {"first in name order", {"zeta", "beta", "alpha one"}, true, "alphaone"},
    };
    for (const Case& c : cases) {
        fs::remove_all(bundle / "VTAppInfo");
        if (c.folder) fs::create_directories(bundle / "VTAppInfo/Channel");
        for (const auto& f : c.files) std::ofstream(bundle / ("VTAppInfo/Channel/" + f)) << "x";
        // Destroyed before each case so the new instance reads the folder again.
        ShareVale::distroyInstance();
        EXPECT_EQ(ShareVale::sharedInstance()->chanelid(), Value(c.expected)) << c.name;
    }
}

TEST_F(ShareValeTest, ConfigurationIsReadOnceAndMissingValuesAgain) {
    auto share = ShareVale::sharedInstance();
    EXPECT_EQ(share->appID(), Value("77"));
    EXPECT_EQ(share->gameID(), Value("88"));
    // The plist has no app key, so appKey is nil.
    EXPECT_TRUE(share->appKey().isNil());
    EXPECT_EQ(share->phoneType(), Value("3"));
    EXPECT_EQ(share->version(), Value("14.4"));

    // Values already read stay cached after the plist is removed.
    fs::remove(bundle / "VT.plist");
    EXPECT_TRUE(ShareVale::getVTPlist().isNil());
    EXPECT_EQ(share->appID(), Value("77"));  // kept

    ShareVale::distroyInstance();
    share = ShareVale::sharedInstance();
    // A new instance with no plist has no app ID. It reads the ID once the file exists, without
    // being recreated.
    EXPECT_TRUE(share->appID().isNil());
    writePlist("plain");
    EXPECT_EQ(share->appID(), Value("77"));  // read again once it is there
}

TEST_F(ShareValeTest, PersistedValuesOutliveTheInstanceRunTimeValuesDoNot) {
    auto share = ShareVale::sharedInstance();
    EXPECT_EQ(share->loginStyle(), 0u);
    EXPECT_FALSE(share->isNotAutoLogin());
    EXPECT_TRUE(share->userName().isNil());
    share->setLoginStyle(1);
    share->setUserName(Value("player"));
    share->setIsRz(Value(1));
    share->setIsNotAutoLogin(true);
    share->setSuGiftCount(4);
    share->setIsHideSuspend(true);
    share->setXiaohao_id(Value(12));

    // Destroying the instance alone keeps the login style, the user name and the other values.
    // isHideSuspend and xiaohao_id start again from false and nil.
    ShareVale::distroyInstance();
    share = ShareVale::sharedInstance();
    EXPECT_EQ(share->loginStyle(), 1u);
    EXPECT_EQ(share->userName(), Value("player"));
    EXPECT_FALSE(share->isHideSuspend());
    EXPECT_TRUE(share->xiaohao_id().isNil());

    share->setLoginStyle(2);
    // An empty user name is stored as an empty string, not dropped.
    share->setUserName(Value(""));
    relaunch();
    share = ShareVale::sharedInstance();
    EXPECT_EQ(share->loginStyle(), 2u);
    EXPECT_EQ(share->userName(), Value(""));
    EXPECT_EQ(share->isRz(), Value(1));  // a number stays a number
    EXPECT_TRUE(share->isNotAutoLogin());
    EXPECT_EQ(share->suGiftCount(), 4);
    // A count that was never set reads as 0.
    EXPECT_EQ(share->suHomeCount(), 0);

    // Setting nil removes the stored name.
    share->setUserName(Value());
    EXPECT_TRUE(share->userName().isNil());
}

TEST_F(ShareValeTest, PasswordAndTokenStayOutOfTheDefaults) {
    auto share = ShareVale::sharedInstance();
    share->setUserName(Value("player"));
    share->setPassWord(Value("s3cret-pass"));
    share->setLoginToken(Value("tok-9f8e7d"));
    // The user name reaches the defaults file. Neither the password nor the token appears in it,
    // and neither do their key names.
    std::string defaults = defaultsFileText();
    EXPECT_NE(defaults.find("player"), std::string::npos);
    for (const char* secret : {"s3cret-pass", "tok-9f8e7d", "VT_pwd", "VT_loginToken"})
        EXPECT_EQ(defaults.find(secret), std::string::npos) << secret;

    relaunch();
    share = ShareVale::sharedInstance();
    // Both come back after a relaunch, so they are kept in a store outside the defaults.
    EXPECT_EQ(share->passWord(), Value("s3cret-pass"));
    EXPECT_EQ(share->loginToken(), Value("tok-9f8e7d"));
    share->setPassWord(Value());
    EXPECT_TRUE(share->passWord().isNil());
}

TEST_F(ShareValeTest, DeviceIdFollowsTracking) {
    auto& settings = foundation::Settings::shared();
    // With tracking status 2 the ID is the keychain UUID, stable across a relaunch. With status 3
    // the advertising ID from the settings is used instead.
    settings.set("device.trackingStatus", 2);
    std::string first = ShareVale::sharedInstance()->idfaStr().asString();
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(first, channel::VTKeyChain::load(channel::URLEncode::kUUIDKey).asString());
    relaunch();
    EXPECT_EQ(ShareVale::sharedInstance()->idfaStr(), Value(first));

    settings.set("device.trackingStatus", 3);
    settings.set("device.advertisingId", "6D92078A-8246-4BA4-AE5B-76104861E7DC");
    // A new instance is needed for the changed settings to be read.
    ShareVale::distroyInstance();
    EXPECT_EQ(ShareVale::sharedInstance()->idfaStr(), Value("6D92078A-8246-4BA4-AE5B-76104861E7DC"));
}

TEST_F(ShareValeTest, ConcurrentFirstUsesShareOneInstance) {
    std::vector<std::shared_ptr<ShareVale>> seen(8);
    std::vector<std::thread> threads;
    // Eight threads race to create the instance. The set of pointers has one element only if every
    // thread got the same one.
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = ShareVale::sharedInstance(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<std::shared_ptr<ShareVale>>(seen.begin(), seen.end()).size(), 1u);
}

}  // namespace
