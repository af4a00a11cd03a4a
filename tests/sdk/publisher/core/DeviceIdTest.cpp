// The device id: the fingerprint of the device facts, the keychain item it is written
// to, and the fallbacks behind it; the advertising identifier rule and the other ids.
#include <gtest/gtest.h>

#include <regex>

#include "platform/device/KeychainStore.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "sdk/publisher/core/ZelJHDeviceInfoUUID.h"
#include "sdk/publisher/core/ZelJHKeyChain.h"
#include "sdk/publisher/core/ZelJHUUID.h"
#include "support/TempHome.h"

namespace publisher {
namespace {

using foundation::Settings;

// The pattern takes only uppercase hex in 8-4-4-4-12 groups, so a lowercase id fails it.
bool isUuid(const std::string& s) {
    static const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    return std::regex_match(s, form);
}

// The values appear verbatim in the expected fingerprint strings below. Changing any of them
// changes the expected UUID.
ZelJHDeviceFacts sampleFacts() {
    ZelJHDeviceFacts f;
    f.screenWidth = 375;
    f.screenHeight = 812;
    f.systemVersion = "14.4";
    f.bootTimeToken = "170012";
    f.deviceName = "iPhone";
    f.hardwareModel = "D79AP";
    f.machine = "iPhone12,1";
    f.physicalMemory = -307757056;
    f.systemFolderCreated = "2021-06-01 08:00:00 +0000";
    f.systemFolderModified = "2022-01-02 03:04:05 +0000";
    f.fileSystemSize = "63966400512";
    return f;
}

class DeviceIdTest : public testsupport::TempHomeTest {
protected:
    // Reloading makes the shared keychain store read this test's temporary home instead of items
    // held in memory from an earlier test.
    void SetUp() override {
        TempHomeTest::SetUp();
        device::KeychainStore::shared().reload();
    }
    void TearDown() override {
        // A second reload stops this test's items from reaching the next test through the shared
        // store.
        device::KeychainStore::shared().reload();
        TempHomeTest::TearDown();
    }
    static std::string deviceItem() {
        return ZelJHKeyChain::getDataWithServiceDomain(ZelJHUUID::kDeviceItem).value_or("<none>");
    }
};

// Numbers in the side strings are printed with six decimals, for example 375 becomes "375.000000".
// The short string holds the screen width, OS version, boot-time token and device name. The long
// string holds the other side and the rest of the facts, joined with commas.
TEST_F(DeviceIdTest, FingerprintOfKnownFactsIgnoresRotation) {
    ZelJHDeviceFacts facts = sampleFacts();
    EXPECT_EQ(ZelJHDeviceInfoUUID::shortSideString(facts), "375.000000,14.4,170012,iPhone");
    EXPECT_EQ(ZelJHDeviceInfoUUID::longSideString(facts),
              "812.000000,D79AP,iPhone12,1,-307757056,2021-06-01 08:00:00 +0000,2022-01-02 03:04:05 +0000,"
              "63966400512");
    EXPECT_EQ(ZelJHDeviceInfoUUID::createDeviceInfoUUID(facts), "BF70F3F8-9BF5-6A33-FA03-E05384AC83A6");

    // Swapping width and height gives the same id. Which side is reported as width therefore does
    // not matter to the fingerprint.
    std::swap(facts.screenWidth, facts.screenHeight);
    EXPECT_EQ(ZelJHDeviceInfoUUID::createDeviceInfoUUID(facts), "BF70F3F8-9BF5-6A33-FA03-E05384AC83A6");

    // Each fact moves the id; a failed boot-time query still gives an id.
    facts.bootTimeToken = "";
    std::string withoutBoot = ZelJHDeviceInfoUUID::createDeviceInfoUUID(facts);
    EXPECT_TRUE(isUuid(withoutBoot));
    EXPECT_NE(withoutBoot, "BF70F3F8-9BF5-6A33-FA03-E05384AC83A6");
}

TEST_F(DeviceIdTest, DeviceIdIsTheFingerprintWrittenToTheKeychainEveryTime) {
    // uuidForDevice builds the fingerprint from the facts in settings. It writes that fingerprint
    // to the device keychain item and returns it, and uuidForDeviceInfo gives the same value.
    std::string id = ZelJHUUID::uuidForDevice();
    EXPECT_TRUE(isUuid(id));
    EXPECT_EQ(id, ZelJHUUID::uuidForDeviceInfo());
    EXPECT_EQ(deviceItem(), id);

    // The profile's facts decide it: rotation keeps it, another device name changes it.
    Settings::shared().set("device.orientation", "landscapeLeft");
    EXPECT_EQ(ZelJHUUID::uuidForDevice(), id);
    // Changing the device name changes the short-side string, so the id changes and the new id
    // replaces the keychain item.
    Settings::shared().set("device.name", "Ann's phone");
    std::string renamed = ZelJHUUID::uuidForDevice();
    EXPECT_NE(renamed, id);
    EXPECT_EQ(deviceItem(), renamed);

    // A changed item is rewritten at the next call, and the write survives a reload.
    ZelJHKeyChain::setData("11111111-2222-3333-4444-555555555555", ZelJHUUID::kDeviceItem);
    // The call ignores the planted item and overwrites it with the fingerprint, and the reload
    // shows the write reached storage.
    EXPECT_EQ(ZelJHUUID::uuidForDevice(), renamed);
    device::KeychainStore::shared().reload();
    EXPECT_EQ(deviceItem(), renamed);
}

TEST_F(DeviceIdTest, FallbacksInOrderWhenTheFingerprintIsMissing) {
    const std::string stored = "11111111-2222-3333-4444-555555555555";
    const std::string advertising = "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE";

    // A stored item wins and is left as it is.
    ZelJHKeyChain::setData(stored, ZelJHUUID::kDeviceItem);
    // An empty fingerprint and the zero UUID are both treated as missing, and in both cases the
    // stored item is returned untouched.
    EXPECT_EQ(ZelJHUUID::deviceIdFromFingerprint(""), stored);
    EXPECT_EQ(ZelJHUUID::deviceIdFromFingerprint(ZelJHUUID::kZeroUUID), stored);

    // Without one, an advertising id that may be used is taken and stored...
    ZelJHKeyChain::deleteDataWithServiceDomain(ZelJHUUID::kDeviceItem);
    Settings::shared().set("device.advertisingId", advertising);
    // A tracking status of 3 lets the advertising id be used. It is then both returned and written
    // to the device item.
    Settings::shared().set("device.trackingStatus", 3);
    EXPECT_EQ(ZelJHUUID::deviceIdFromFingerprint(""), advertising);
    EXPECT_EQ(deviceItem(), advertising);

    // ...while the zero UUID of an unauthorised one counts as missing: a random id.
    ZelJHKeyChain::deleteDataWithServiceDomain(ZelJHUUID::kDeviceItem);
    // With status 2, uuidForIDFA gives the zero UUID. Since that counts as missing, a fresh random
    // UUID is made and stored.
    Settings::shared().set("device.trackingStatus", 2);
    std::string random = ZelJHUUID::deviceIdFromFingerprint("");
    EXPECT_TRUE(isUuid(random));
    EXPECT_NE(random, ZelJHUUID::kZeroUUID);
    EXPECT_NE(random, advertising);
    EXPECT_EQ(deviceItem(), random);
}

// The rows show that from system version 10.0 up, the advertising id is given only with tracking
// status 3. On 9.3 it is given even with status 0.
TEST_F(DeviceIdTest, AdvertisingIdentifierRule) {
    const std::string advertising = "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE";
    Settings::shared().set("device.advertisingId", advertising);
    struct Case {
        const char* systemVersion;
        int trackingStatus;
        bool given;
    } cases[] = {
        {"14.4", 3, true}, {"14.4", 2, false}, {"15.0", 0, false}, {"13.6", 3, true},
        {"13.6", 1, false}, {"10.0", 0, false}, {"9.3", 0, true},
    };
    for (const Case& c : cases) {
        Settings::shared().set("device.systemVersion", c.systemVersion);
        Settings::shared().set("device.trackingStatus", c.trackingStatus);
        EXPECT_EQ(ZelJHUUID::uuidForIDFA(), c.given ? advertising : ZelJHUUID::kZeroUUID)
            << c.systemVersion << " " << c.trackingStatus;
    }
}

// uuid makes a fresh value on each call. The install, keychain and app-open ids are made once and
// returned again afterwards.
TEST_F(DeviceIdTest, OtherIdsAreMadeOnceAndKept) {
    std::string a = ZelJHUUID::uuid(), b = ZelJHUUID::uuid();
    EXPECT_TRUE(isUuid(a));
    EXPECT_NE(a, b);

    std::string install = ZelJHUUID::uuidForInstall();
    // The install id survives a reset of user defaults.
    foundation::UserDefaults::resetForTesting();
    EXPECT_EQ(ZelJHUUID::uuidForInstall(), install);

    std::string keychain = ZelJHUUID::uuidForKeychain();
    // The keychain id survives a reload of the keychain store and is kept under kKeychainItem.
    device::KeychainStore::shared().reload();
    EXPECT_EQ(ZelJHUUID::uuidForKeychain(), keychain);
    EXPECT_EQ(ZelJHKeyChain::getDataWithServiceDomain(ZelJHUUID::kKeychainItem), keychain);

    std::string run = ZelJHUUID::uuidForAppOpen();
    EXPECT_EQ(ZelJHUUID::uuidForAppOpen(), run);
    EXPECT_EQ(ZelJHUUID::shareManager().appOpenUUID(), run);
    EXPECT_EQ(ZelJHUUID::uuidForIDFV(), ZelJHUUID::uuidForIDFV());
    EXPECT_NE(ZelJHUUID::uuidForIDFV(), "");
}

// The sink collects every log line so the test can look for one starting with "fingerPrint".
// Checking rfind at position 0 tests for that prefix.
TEST_F(DeviceIdTest, FingerprintFactsAreLoggedOnlyAtDebugLevel) {
    std::vector<std::string> lines;
    auto previous = foundation::setLogSink(
        [&](foundation::LogLevel, std::string_view, std::string_view text) { lines.emplace_back(text); });
    foundation::LogLevel threshold = foundation::logThreshold();
    auto logged = [&] {
        for (const auto& l : lines)
            if (l.rfind("fingerPrint", 0) == 0) return true;
        return false;
    };
    foundation::setLogThreshold(foundation::LogLevel::Info);
    ZelJHUUID::uuidForDevice();
    EXPECT_FALSE(logged());
    foundation::setLogThreshold(foundation::LogLevel::Debug);
    ZelJHUUID::uuidForDevice();
    EXPECT_TRUE(logged());
    // The old threshold and sink are restored afterwards, so later tests log as before.
    foundation::setLogThreshold(threshold);
    foundation::setLogSink(previous);
}

}  // namespace
}  // namespace publisher
