/*
 * Each test starts from reset mall singletons, a fresh run loop, notification centre and manual
 * clock, and a key window; it then starts a local HTTP server and points the "mall.serverRoot"
 * setting at it, and only after that starts the facade with channel "256". Tests script the
 * server's answers per path with setReply, queueReply or a handler, drive the facade or the tool,
 * and use waitForRequests, settle and advance to let requests, queued blocks and timers run. Every
 * window or limited-offer popup the mall builds comes from the registered factories and is
 * appended to windows, limitTime or limitBuy, where tests inspect it. TearDown undoes SetUp in
 * reverse, stopping the server before the mall is reset.
 */
#pragma once
// The mall core against the mall server's stand-in on 127.0.0.1: manual time, a fresh
// app home and application with a key window, the app's resources as the main bundle,
// the facade started with a device id and the channel id, and recording stand-ins for
// the windows and limited-offer popups that the feature folders build.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Window.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/ZelJHNetworkManager.h"
#include "sdk/mall/core/ZelJHTool.h"
#include "sdk/mall/core/ZelPropsSDK.h"
#include "sdk/mall/core/ZelPropsWindows.h"
#include "support/ManualTime.h"
#include "support/TempHome.h"
#include "tools/devserver/AccountServer.h"

namespace malltest {

using foundation::Value;

// Passed to props_initDatasWithDevicesInfoPlatformId in SetUp; FacadeTest reuses it when it starts
// the facade again.
inline const char* const kDeviceId = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

// A window of the facade that records what it is given and announces itself as the
// real windows do.
class RecordingWindow : public ui::View, public mall::ZelPropsWindow {
public:
    UI_VIEW_CLASS(RecordingWindow, ui::View)
    RecordingWindow(std::string type, bool portrait) : type_(std::move(type)), portrait_(portrait) {}

    std::string windowType() const override { return type_; }
    bool isPortraitSkin() const override { return portrait_; }
    // The recording window is its own view, so the view the facade attaches is the object the test
    // holds.
    ui::View& windowView() override { return *this; }
    void setUserInfo(std::shared_ptr<publisher::ZelJSuperRoleModel> role) override { this->role = std::move(role); }
    void setMenuInfo(const mall::ZelJHMenuList& list) override { menus = list; }
    void setPropsCloseBlock(std::function<void(long)> block) override { closeBlock = std::move(block); }
    // openWindows() depends on the addSubview here: if zelHostWindow() returns null, the window is
    // recorded but never counts as open. The "isopen" "1" notification is posted either way.
    void showWithIndex(long i) override {
        index = i;
        if (auto host = mall::zelHostWindow()) host->addSubview(shared_from_this());
        foundation::NotificationCenter::defaultCenter().post(mall::kZelPropsOpenPropsNotification, nullptr,
                                                             Value::dictionary({{"isopen", "1"}}));
    }
    // Goes through close(0), so a dismissal by the facade also counts in dismissals and runs the
    // close block with type 0.
    void dissmiss() override { close(0); }
    // The close button (or, with 1, the gift centre's recharge link).
    void close(long closeType) {
        // The close block runs before removeFromSuperview, so code in the block still sees this
        // window attached. The "isopen" "0" notification is posted only after the window is
        // removed.
        ++dismissals;
        if (closeBlock) closeBlock(closeType);
        removeFromSuperview();
        foundation::NotificationCenter::defaultCenter().post(mall::kZelPropsOpenPropsNotification, nullptr,
                                                             Value::dictionary({{"isopen", "0"}}));
    }

    std::shared_ptr<publisher::ZelJSuperRoleModel> role;
    mall::ZelJHMenuList menus;
    std::function<void(long)> closeBlock;
    // Stays -1 until showWithIndex, so a test can tell that a window was built but never shown.
    long index = -1;
    // Counts every call to close, including repeated closes of the same window.
    int dismissals = 0;

private:
    std::string type_;
    bool portrait_;
};

struct RecordingLimitTimePopup : mall::ZelJHLimitTimePopup {
    void setViewBlock(std::function<void()> b) override { viewBlock = std::move(b); }
    void setCloseBlock(std::function<void()> b) override { closeBlock = std::move(b); }
    void show() override { shown = true; }
    // The popup's close path: it takes "2" off the queue itself.
    void close() {
        // The queue entry is removed before the close block runs, so anything the block starts
        // already sees the queue without "2".
        mall::ZelJHTool::removeFromPopQueue("2");
        if (closeBlock) closeBlock();
    }
    std::function<void()> viewBlock, closeBlock;
    bool shown = false;
};

struct RecordingLimitBuyPopup : mall::ZelJHLimitBuyPopup {
    void binData(const std::vector<std::shared_ptr<mall::ZelJHTLFitems>>& i) override { items = i; }
    void setPopBlock(std::function<void()> b) override { popBlock = std::move(b); }
    void setCloseBlock(std::function<void()> b) override { closeBlock = std::move(b); }
    void show() override { shown = true; }
    void close() {
        // As in RecordingLimitTimePopup::close, "7" leaves the queue before the close block runs.
        mall::ZelJHTool::removeFromPopQueue("7");
        if (closeBlock) closeBlock();
    }
    std::vector<std::shared_ptr<mall::ZelJHTLFitems>> items;
    std::function<void()> popBlock, closeBlock;
    bool shown = false;
};

// Records each order and recharge text in call order; FacadeTest expects exactly one
// "openChargeView" after a close with type 1.
struct RecordingDelegate : mall::ZelPropsSDKDelegate {
    void props_order(const std::string& order) override { orders.push_back(order); }
    void props_rechargeCallBack(const std::string& text) override { recharges.push_back(text); }
    std::vector<std::string> orders, recharges;
};

class MallBootTest : public testsupport::TempHomeTest {
protected:
    // The run loop and notification centre are reset before the manual clock is installed.
    // resetMall() must come before registerStandIns(), because ZelPropsClasses::reset() clears the
    // factories registered there.
    void SetUp() override {
        TempHomeTest::SetUp();
        foundation::RunLoop::resetMain();
        foundation::NotificationCenter::defaultCenter().reset();
        clock = foundation::RunLoop::installManualClock();
        ui::Application::reset();
        ui::HUD::reset();
        ui::HUDRecorder::shared().clear();
        ui::HUDRecorder::shared().setRecording(true);
        foundation::Bundle::setMainBundlePath(NIMBO_SOURCE_DIR "/resources");
        resetMall();
        registerStandIns();

        window = ui::make<ui::Window>();
        window->makeKeyAndVisible();

        devserver::DevServer::Options options;
        options.webSocketEcho = false;
        server = std::make_unique<Server>(options);
        // The base URL, and so the port, is known only after start(). That is why the settings
        // line and the facade start come after it.
        ASSERT_TRUE(server->http.start());
        // This is written before props_initDatasWithDevicesInfoPlatformId runs below.
        foundation::Settings::shared().set("mall.serverRoot", server->http.baseUrl() + "/mall");

        sdk().props_initDatasWithDevicesInfoPlatformId(kDeviceId, "256");
        sdk().setDelegate(delegate);
    }
    void TearDown() override {
        // Destroying Server stops the HTTP server first, so no request handler can still be
        // running while the mall singletons are reset.
        server.reset();
        resetMall();
        window.reset();
        ui::HUDRecorder::shared().setRecording(false);
        ui::HUD::reset();
        ui::Application::reset();
        foundation::Bundle::setMainBundlePath("");
        // Clears any random source a test installed, so the next test starts without one.
        foundation::RandomSource::install(nullptr);
        foundation::RunLoop::resetMain();
        foundation::NotificationCenter::defaultCenter().reset();
        foundation::Clock::install(nullptr);
        TempHomeTest::TearDown();
    }

    // Reset together so that no countdown, queue, facade state or factory outlives a test.
    static void resetMall() {
        mall::ZelJHCountdown::resetShareInstance();
        mall::ZelJHTool::resetSharedInstance();
        mall::ZelPropsSDK::resetSharedInstance();
        mall::ZelPropsClasses::reset();
    }

    void registerStandIns() {
        // Registers six factories, one for each pair of type "1", "2" or "3" with landscape or
        // portrait. Each new window is appended to windows, so windows keeps closed ones too.
        for (const char* type : {"1", "2", "3"})
            for (bool portrait : {false, true})
                mall::ZelPropsClasses::registerWindow(type, portrait, [this, type = std::string(type), portrait] {
                    auto w = ui::make<RecordingWindow>(type, portrait);
                    windows.push_back(w);
                    return w;
                });
        mall::ZelPropsClasses::registerLimitTimePopup([this] {
            limitTime.push_back(std::make_shared<RecordingLimitTimePopup>());
            return limitTime.back();
        });
        mall::ZelPropsClasses::registerLimitBuyPopup([this] {
            limitBuy.push_back(std::make_shared<RecordingLimitBuyPopup>());
            return limitBuy.back();
        });
    }

    static mall::ZelPropsSDK& sdk() { return mall::ZelPropsSDK::sharedInstance(); }
    static mall::ZelJHTool& tool() { return mall::ZelJHTool::sharedInstance(); }
    devserver::AccountServerStandIn& standIn() { return server->standIn; }

    // role_id and role_name hold spaces, '&' and '+', so tests can check that form fields arrive
    // unchanged. For example, PopupQueueTest expects player_id "r 1&2+3".
    static std::shared_ptr<publisher::ZelJSuperRoleModel> role(const std::string& level = "25") {
        return publisher::ZelJSuperRoleModel::modelWithDictionary(Value::dictionary({
            {"power_value", "100"}, {"super_user_id", "9001"}, {"role_id", "r 1&2+3"}, {"superrole_id", "70001"},
            {"game_id", "100"}, {"service_id", "3"}, {"service_name", "一区"}, {"role_name", "勇士 A&B"},
            {"role_level", level}, {"describe", "d"}, {"money", "1"}, {"experience", "1"}, {"platform_id", "256"},
        }));
    }

    // A boot reply of the menu ids with their first_times, and level ranges.
    static std::string bootReply(const std::vector<std::pair<std::string, long>>& menus,
                                 const std::vector<std::string>& levels = {}) {
        Value list = Value::array();
        for (const auto& [id, seconds] : menus)
            list.append(Value::dictionary({{"menu_id", id}, {"first_times", seconds}, {"extend_time", 0}}));
        Value levelList = Value::array();
        for (const auto& l : levels) levelList.append(l);
        return Value::dictionary({{"code", 200}, {"msg", "success"},
                                  {"data", Value::dictionary({{"menu_list", list}, {"level_list", levelList}})}})
            .toJSON();
    }
    void setReply(const std::string& path, std::string json, int status = 200) {
        devserver::ScriptedReply r;
        r.json = std::move(json);
        r.status = status;
        standIn().setReply(path, r);
    }
    void queueReply(const std::string& path, std::string json, int status = 200) {
        devserver::ScriptedReply r;
        r.json = std::move(json);
        r.status = status;
        standIn().queueReply(path, r);
    }

    // Runs the main loop until the stand-in has seen n requests to the path and their
    // replies have been handled.
    void waitForRequests(const std::string& path, int n) {
        // count(path) counts every request to the path since the server started, so n is
        // cumulative over the test. For example, a second role update waits for 2. On timeout the
        // expectation fails and the test goes on.
        EXPECT_TRUE(foundation::RunLoop::main().runUntil([&] { return standIn().count(path) >= n; }, 10.0))
            << path;
        settle();
    }
    // Lets the mall's requests in flight finish and the main queue empty, without moving
    // the clock.
    static void settle() {
        // Waits until no mall request is in flight, then runs the main loop one pass at a time
        // until a pass returns false. The 100-pass cap stops a loop that keeps queueing work.
        EXPECT_TRUE(foundation::RunLoop::main().runUntil(
            [] { return mall::ZelJHNetworkManager::requestsInFlight() == 0; }, 10.0));
        for (int i = 0; i < 100 && foundation::RunLoop::main().runOnce(); ++i) {
        }
    }
    void advance(double seconds) { clock->advance(seconds); }

    static std::vector<std::string> queue() { return mall::ZelJHTool::popQueue(); }
    static std::vector<std::string> ids(const mall::ZelJHMenuList& list) {
        std::vector<std::string> out;
        for (const auto& item : list) out.push_back(item->menuId());
        return out;
    }
    // A window counts as open only while it has a superview. A closed window stays in windows but
    // drops out here.
    std::vector<std::shared_ptr<RecordingWindow>> openWindows() const {
        std::vector<std::shared_ptr<RecordingWindow>> out;
        for (const auto& w : windows)
            if (w->superview()) out.push_back(w);
        return out;
    }

    struct Server {
        // standIn is declared after http, so it is built on an already constructed server.
        explicit Server(const devserver::DevServer::Options& options) : http(options), standIn(http, standInOptions()) {}
        ~Server() { http.stop(); }
        // The signing keys come from the same settings the mall code can read, so the standIn gets
        // the keys it needs to check signed requests.
        static devserver::AccountServerStandIn::Options standInOptions() {
            devserver::AccountServerStandIn::Options o;
            o.signKey = foundation::Settings::shared().string("publisher.signKey");
            o.mallSignKey = foundation::Settings::shared().string("mall.signKey");
            return o;
        }
        devserver::DevServer http;
        devserver::AccountServerStandIn standIn;
    };

    std::shared_ptr<foundation::ManualClock> clock;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<Server> server;
    // Set on the facade in SetUp; recharges collects every text passed to props_rechargeCallBack
    // during the test.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::vector<std::shared_ptr<RecordingWindow>> windows;
    std::vector<std::shared_ptr<RecordingLimitTimePopup>> limitTime;
    std::vector<std::shared_ptr<RecordingLimitBuyPopup>> limitBuy;
};

}  // namespace malltest
