/*
 * Tests the device services on a shared fixture that gives each process its own temporary app
 * home. The fixture resets the shared settings, URL opener and pasteboard around each test,
 * because those singletons keep state from one test to the next. Most tests call advance(0) from
 * the manual-time base so that queued main-queue work, such as completions and incoming URLs, gets
 * its turn to run. The URL tests cover which schemes can open, a real opener process for web
 * addresses, incoming URLs held until a handler exists, and a payment round trip in which the test
 * plays the payment app. The remaining tests cover the photo album, device facts read from
 * settings, the pasteboard record and the exit hook.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/device/AppExit.h"
#include "platform/device/DeviceFacts.h"
#include "platform/device/KeychainStore.h"
#include "platform/device/Pasteboard.h"
#include "platform/device/PaymentClient.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/device/UrlOpener.h"
#include "platform/foundation/AppHome.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "support/ManualTime.h"

using namespace device;
namespace fs = std::filesystem;

namespace {

class DeviceServicesTest : public testsupport::ManualTimeTest {
protected:
    void SetUp() override {
        ManualTimeTest::SetUp();
        // The process id in the folder name keeps test processes that run at the same time apart,
        // and removing the folder first clears whatever an earlier run left behind.
        home = fs::temp_directory_path() / ("device-test-" + std::to_string(::getpid()));
        fs::remove_all(home);
        ASSERT_TRUE(foundation::AppHome::setRoot(home.string()));
        // These shared objects carry state across tests, so each one starts from a reset; TearDown
        // resets UrlOpener and Settings again.
        foundation::Settings::shared().reset();
        UrlOpener::shared().reset();
        Pasteboard::general().reset();
    }
    void TearDown() override {
        UrlOpener::shared().reset();
        foundation::Settings::shared().reset();
        foundation::AppHome::setRoot("");
        fs::remove_all(home);
        ManualTimeTest::TearDown();
    }
    fs::path home;
};

TEST_F(DeviceServicesTest, CanOpenFollowsTheInstalledSchemeList) {
    foundation::Settings::shared().set("device.installedSchemes", foundation::Value::array({"weixin", "Alipays"}));
    struct Case {
        const char* url;
        bool can;
    } cases[] = {{"https://example.com/a", true}, {"HTTP://example.com", true}, {"weixin://wap/pay?x=1", true},
                 {"alipays://platformapi", true},  {"fennBox://quickLogin", false}, {"no scheme", false},
                 {"://x", false}};
    for (const auto& c : cases) EXPECT_EQ(UrlOpener::shared().canOpenURL(c.url), c.can) << c.url;

    // opened starts as true so that the check below shows the completion really set it to false.
    bool opened = true, done = false;
    UrlOpener::shared().openURL("fennBox://quickLogin&x", [&](bool ok) {
        opened = ok;
        done = true;
    });
    // done is checked only after advance(0) has let the queued completion run.
    advance(0);
    EXPECT_TRUE(done);
    EXPECT_FALSE(opened);
    // A refused open is still recorded, in the order it was asked for.
    EXPECT_EQ(UrlOpener::shared().opened(), std::vector<std::string>{"fennBox://quickLogin&x"});
}

// A web address goes to the system browser through its opener program, the address one
// argument of it: the open succeeds once the program has started a browser, and fails when
// it cannot be started or ends saying it found none; an address longer than browsers take
// is refused before anything starts.
TEST_F(DeviceServicesTest, AWebAddressOpensInTheBrowserOrFailsWhenItCannotStart) {
    // The script written by opener becomes the only xdg-open on PATH, so each case controls
    // exactly what the opener process does.
    const fs::path bin = home / "bin";
    fs::create_directories(bin);
    const std::string saw = (home / "saw").string();
    const auto opener = [&](const std::string& script) {
        const fs::path path = bin / "xdg-open";
        std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
        // owner_all sets the execute bit the shell needs before it can run the script.
        fs::permissions(path, fs::perms::owner_all);
    };
    // The open's outcome, once its completion has run (the opener is a real process).
    const auto open = [&](const std::string& url) {
        std::optional<bool> outcome;
        UrlOpener::shared().openURL(url, [&](bool ok) { outcome = ok; });
        // The opener is a real process, so the loop alternates advance(0), which lets the posted
        // completion run, with a short real sleep. The 30-second deadline stops a hung opener from
        // stalling the test, and the nullopt it then returns fails the comparison.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!outcome && std::chrono::steady_clock::now() < deadline) {
            advance(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return outcome;
    };
    const std::string pathBefore = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* display = std::getenv("DISPLAY");
    const std::string displayBefore = display ? display : "";
    // PATH holds only bin, so no other opener on the machine can be found; DISPLAY gets a fixed
    // value, and both are put back at the end.
    setenv("PATH", bin.c_str(), 1);
    setenv("DISPLAY", ":97", 1);
    foundation::Settings::shared().set("device.openBrowser", true);
    // The outcomes the log tells, on the main thread.
    std::vector<std::string> outcomes;
    auto previous = foundation::setLogSink([&](foundation::LogLevel, std::string_view, std::string_view text) {
        // rfind at position 0 is a prefix test, so only lines that start with "open URL" are kept.
        if (text.rfind("open URL", 0) == 0) outcomes.emplace_back(text);
    });

    // The blank, the ';' and the '$(...)' would each change a shell command line. The saved
    // argument count of 1 and the verbatim text therefore show the address reached the opener as
    // one untouched argument.
    const std::string url = "https://example.com/a?b=c d;$(reboot)";
    // bin is still empty at this point, so the opener cannot be started.
    EXPECT_EQ(open(url), false) << "no opener program at all";
    // A nonzero exit status from the opener counts as no browser found.
    opener("exit 3");
    EXPECT_EQ(open(url), false) << "the opener found no browser";
    opener("printf '%s|%s' \"$#\" \"$1\" > '" + saw + "'");
    EXPECT_EQ(open(url), true);
    std::ifstream in(saw);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "1|" + url);
    fs::remove(saw);
    // The prefix plus kLongestURL letters is over the limit, so the open is refused before any
    // process starts, as the missing saw file confirms.
    EXPECT_EQ(open("https://example.com/?" + std::string(UrlOpener::kLongestURL, 'a')), false);
    EXPECT_FALSE(fs::exists(saw)) << "nothing started";
    EXPECT_FALSE(UrlOpener::shared().canOpenURL("https://example.com/?" + std::string(UrlOpener::kLongestURL, 'a')));

    // The log sink and the environment are restored before the checks that follow.
    foundation::setLogSink(previous);
    setenv("PATH", pathBefore.c_str(), 1);
    if (display) setenv("DISPLAY", displayBefore.c_str(), 1);
    else unsetenv("DISPLAY");
    // The logged lines name only the scheme, never the whole address, and there is one outcome
    // word per open, in order.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"open URL (failed): https", "open URL (failed): https",
                                                  "open URL (opened): https", "open URL (refused): https"}));
    // Three entries were recorded although only one open succeeded: failed opens are kept, while
    // the refused long address is not.
    EXPECT_EQ(UrlOpener::shared().opened(), (std::vector<std::string>{url, url, url})) << "the long one is not kept";
}

TEST_F(DeviceServicesTest, IncomingUrlsWaitForTheHandler) {
    std::vector<std::string> got;
    // The URL arrives before any handler is set, and the advance(0) that follows must not drop it.
    UrlOpener::shared().deliverIncoming("VortaAliPayScheme12://safepay/?resultStatus=9000", "com.pay.app");
    advance(0);
    // Setting the handler does not deliver at once; the waiting URL comes on the next advance(0).
    UrlOpener::shared().setIncomingHandler(
        [&](const std::string& url, const std::string& source) { got.push_back(url + " from " + source); });
    EXPECT_TRUE(got.empty()) << "delivered on a later turn of the main queue";
    advance(0);
    EXPECT_EQ(got, std::vector<std::string>{"VortaAliPayScheme12://safepay/?resultStatus=9000 from com.pay.app"});
}

TEST_F(DeviceServicesTest, PaymentRoundTripThroughThePaymentApp) {
    // The test plays the payment app: it reads the order and returns to the app.
    std::string seenOrder;
    // The handler for the payment app's scheme catches the address payOrder opens. It reads back
    // the order and the return scheme, then answers with a result URL carrying status 6001 and a
    // memo.
    UrlOpener::shared().registerSchemeHandler(PaymentClient::kPaymentAppScheme, [&](const std::string& url) {
        std::string order, scheme;
        ASSERT_TRUE(PaymentClient::parsePayURL(url, &order, &scheme));
        seenOrder = order;
        UrlOpener::shared().deliverIncoming(PaymentClient::makeResultURL(scheme, "6001", "用户中途取消"), "pay");
    });
    foundation::Value result;
    UrlOpener::shared().setIncomingHandler([&](const std::string& url, const std::string&) {
        EXPECT_TRUE(PaymentClient::defaultService().processOrderWithPaymentResult(
            url, [&](const foundation::Value& r) { result = r; }));
    });
    // The order holds '&', '=', quotes, braces, a blank, '+' and '/', so equality with seenOrder
    // shows each of them survives the trip through the pay URL.
    std::string order = "app_id=1&biz_content={\"a\":\"b c\"}&sign=x+y/z==";
    // The completion is null here; the result reaches the test through the incoming handler
    // instead.
    PaymentClient::defaultService().payOrder(order, "VortaAliPayScheme42", nullptr);
    // One advance(0) runs the whole exchange: the opened pay URL, the answer delivered as
    // incoming, and the result callback.
    advance(0);
    EXPECT_EQ(seenOrder, order);
    EXPECT_EQ(result["resultStatus"].asString(), "6001");
    EXPECT_EQ(result["memo"].asString(), "用户中途取消");

    bool called = false;
    // An address on the return scheme whose path is not the result one is not handled: the call
    // returns false and the callback never runs.
    EXPECT_FALSE(PaymentClient::defaultService().processOrderWithPaymentResult(
        "VortaAliPayScheme42://other/?resultStatus=9000", [&](const foundation::Value&) { called = true; }));
    EXPECT_FALSE(called);
}

TEST_F(DeviceServicesTest, AlbumNamesItsOwnFilesAndRefusesNonImages) {
    // The .png and .jpg extensions expected below come from these contents, since no name is ever
    // passed to the album.
    std::string png("\x89PNG\r\n\x1a\n....", 12);
    std::string jpg("\xFF\xD8\xFF\xE0xx", 6);
    std::string error = "unset";
    PhotoAlbum::shared().saveImage(png, [&](const std::string& e) { error = e; });
    advance(0);
    EXPECT_EQ(error, "");
    // saveImageNow returns non-empty on success and empty on refusal, so the "GIF89a" text adds
    // nothing and only two files exist.
    EXPECT_NE(PhotoAlbum::shared().saveImageNow(jpg), "");
    EXPECT_EQ(PhotoAlbum::shared().saveImageNow("GIF89a"), "");
    auto saved = PhotoAlbum::shared().savedImages();
    ASSERT_EQ(saved.size(), 2u);
    // File names are numbered in save order, four digits wide, inside the album folder.
    EXPECT_EQ(fs::path(saved[0]).filename(), "IMG_0001.png");
    EXPECT_EQ(fs::path(saved[1]).filename(), "IMG_0002.jpg");
    EXPECT_EQ(fs::path(saved[0]).parent_path(), fs::path(PhotoAlbum::folder()));
}

TEST_F(DeviceServicesTest, AlbumRefusedByThePlayerWritesNothing) {
    // With album access refused in settings, the callback receives kAccessRefused and no file is
    // written.
    foundation::Settings::shared().set("device.photoAlbumAccess", false);
    std::string png("\x89PNG\r\n\x1a\n....", 12);
    std::string error;
    PhotoAlbum::shared().saveImage(png, [&](const std::string& e) { error = e; });
    advance(0);
    EXPECT_EQ(error, PhotoAlbum::kAccessRefused);
    EXPECT_TRUE(PhotoAlbum::shared().savedImages().empty());
}

TEST_F(DeviceServicesTest, DeviceFactsComeFromTheProfile) {
    auto& settings = foundation::Settings::shared();
    // The identity facts come straight from the device.* settings. Memory, disk and boot time come
    // from the running machine, so only their ranges are checked.
    settings.set("device.machine", "iPad8,1");
    settings.set("device.name", "Test iPad");
    settings.set("device.systemVersion", "13.3");
    settings.set("device.trackingStatus", 3);
    settings.set("device.advertisingId", "11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(DeviceFacts::machine(), "iPad8,1");
    EXPECT_EQ(DeviceFacts::deviceName(), "Test iPad");
    EXPECT_EQ(DeviceFacts::systemVersion(), "13.3");
    EXPECT_TRUE(DeviceFacts::advertisingTrackingEnabled());
    EXPECT_EQ(DeviceFacts::advertisingIdentifier(), "11111111-2222-3333-4444-555555555555");
    EXPECT_GT(DeviceFacts::physicalMemory(), 0u);
    EXPECT_GT(DeviceFacts::diskTotalBytes(), DeviceFacts::diskFreeBytes());
    EXPECT_GT(DeviceFacts::bootTime(), 1000000000L);
    EXPECT_GT(DeviceFacts::residentMemory(), 0u);

    // The vendor identifier has the 36-character UUID form, and the test expects the same value
    // after the keychain store reloads.
    std::string vendor = DeviceFacts::identifierForVendor();
    EXPECT_EQ(vendor.size(), 36u);
    device::KeychainStore::shared().reload();
    EXPECT_EQ(DeviceFacts::identifierForVendor(), vendor);
}

TEST_F(DeviceServicesTest, PasteboardRecordsAndExitHookCatchesTheExit) {
    // Every setString is recorded, including the empty one, and an empty string reads back as an
    // empty value rather than none.
    Pasteboard::general().setString("账号：a\nb");
    Pasteboard::general().setString("");
    EXPECT_EQ(Pasteboard::general().string(), std::optional<std::string>(""));
    EXPECT_EQ(Pasteboard::general().recorded(), (std::vector<std::string>{"账号：a\nb", ""}));

    int status = -1;
    // The hook receives the status passed to exitApp, so the test process keeps running; the old
    // hook is put back afterwards.
    auto old = setExitHook([&](int s) { status = s; });
    exitApp(1);
    EXPECT_EQ(status, 1);
    setExitHook(old);
}

}  // namespace
