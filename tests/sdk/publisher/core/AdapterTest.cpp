// The channel adapter between the publisher facade and the channel SDK: calls mapped onto
// the channel's facade, its results back to the delegate on the main thread.
#include <gtest/gtest.h>

#include "RecordingChannel.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "sdk/publisher/core/libZelJHLightChannel.h"
#include "support/TempHome.h"

namespace publishertest {
namespace {

using foundation::Value;
using publisher::libZelJHLightChannel;

// Keeps every delegate callback in arrival order: its name in calls and its value in values at the
// same index, so a test can check both the sequence and each payload.
class RecordingChannelDelegate : public publisher::ZelJHLightChannelDelegate {
public:
    void zeljhChannel_LightGetChannelLoginCallBack(const Value& info) override { record("login", info); }
    void zeljhChannel_getUpdateRoleCallBack(const Value& status) override { record("role", status); }
    void zeljhChannel_getPaySuccessCallBack(const Value& status) override { record("paid", status); }
    void zeljhChannel_getPayFailCallBack(const Value& status) override { record("payFailed", status); }
    void zeljhChannel_logOutCallBack(const std::string& result) override { record("logout", Value(result)); }

    void record(const std::string& what, const Value& v) {
        calls.push_back(what);
        values.push_back(v);
        // A running AND that starts true: one callback that arrives off the main run loop's thread
        // leaves it false for the rest of the test.
        onMainThread = onMainThread && foundation::RunLoop::main().isCurrentThread();
    }
    std::vector<std::string> calls;
    std::vector<Value> values;
    bool onMainThread = true;
};

// The adapter is a shared instance, so SetUp installs this test's recording channel and delegate
// and TearDown removes both; otherwise the next test would talk to a stale channel.
class ChannelAdapterTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        foundation::RunLoop::resetMain();
        libZelJHLightChannel::setChannelFacade(channel);
        adapter->setDelegate(delegate);
    }
    void TearDown() override {
        libZelJHLightChannel::setChannelFacade(nullptr);
        adapter->setDelegate({});
        foundation::RunLoop::resetMain();
        TempHomeTest::TearDown();
    }
    // Runs the main loop until at least n callbacks have arrived, for up to 5 seconds. Extra
    // callbacks do not make it fail, so tests compare the full list afterwards.
    bool waitForCalls(std::size_t n) {
        return foundation::RunLoop::main().runUntil([&] { return delegate->calls.size() >= n; }, 5.0);
    }
    // The predicate is never true, so this always runs the loop for the full 0.2 seconds, letting
    // late deliveries land before a test checks that nothing more came.
    static void settle() { foundation::RunLoop::main().runUntil([] { return false; }, 0.2); }

    std::shared_ptr<libZelJHLightChannel> adapter = libZelJHLightChannel::sharedInstance();
    std::shared_ptr<RecordingChannel> channel = std::make_shared<RecordingChannel>();
    std::shared_ptr<RecordingChannelDelegate> delegate = std::make_shared<RecordingChannelDelegate>();
};

TEST_F(ChannelAdapterTest, LoginResultsReachTheDelegateOnTheMainThread) {
    adapter->zeljhChannel_lightLoginStart();
    ASSERT_EQ(channel->logins, 1);
    channel->loginSuccess(Value(1700000000), Value("player1"), Value("sign-abc"), Value("1"));
    // The adapter queues results onto the main loop, so nothing has reached the delegate when
    // loginSuccess returns.
    EXPECT_TRUE(delegate->calls.empty());  // never inside the channel's call
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(delegate->calls[0], "login");
    // The numeric first argument comes out as the string channel_code, the second as uid and the
    // third as token. The fourth argument does not appear in the result.
    EXPECT_EQ(delegate->values[0].toJSON(), R"({"channel_code":"1700000000","token":"sign-abc","uid":"player1"})");

    // A missing value reads "(null)"; -10 (an update waits) is dropped; -9 is a logout.
    channel->loginSuccess(Value(), Value("p"), Value("s"), Value());
    // Of these three calls only two produce callbacks, so waiting for 3 in total covers them; the
    // settle afterwards shows that the -10 failure stays dropped and does not arrive late.
    channel->loginFailure(-10, "update");
    channel->loginFailure(-9, "logged out");
    ASSERT_TRUE(waitForCalls(3));
    settle();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"login", "login", "logout"}));
    EXPECT_EQ(delegate->values[1]["channel_code"].description(), "(null)");
    EXPECT_EQ(delegate->values[2].description(), "success");
    EXPECT_TRUE(delegate->onMainThread);
}

TEST_F(ChannelAdapterTest, RoleReportIsConfirmedFirstThenReportedToTheChannel) {
    auto role = std::make_shared<publisher::ZelJHChannelRoleInfo>();
    role->setRoleId("SR1");
    role->setRoleName("勇者&1");
    role->setRoleLevel("30");
    role->setServiceId("7");
    role->setServiceName("七区");
    adapter->zeljhChannel_superRoleUpdate(role);
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(delegate->calls[0], "role");
    EXPECT_EQ(delegate->values[0].toJSON(), R"({"status":"success"})");
    ASSERT_EQ(channel->roleReports.size(), 1u);
    // The channel gets the five role fields in set order, followed by one empty string.
    EXPECT_EQ(channel->roleReports[0], (std::vector<std::string>{"SR1", "勇者&1", "30", "7", "七区", ""}));
}

TEST_F(ChannelAdapterTest, OrdersOpenThePayCentreWithTheServerOrderIdAsAttach) {
    auto order = std::make_shared<publisher::ZelJHChannelOrderInfo>();
    order->setRoleId("SR1");
    order->setPayMoney("6");
    order->setServiceId("7");
    order->setGoodName("60元宝");
    order->setGameOrderSn("SO-900");
    adapter->zeljhChannel_superOrder(order);
    ASSERT_EQ(channel->payCalls.size(), 1u);
    // The good name is passed twice, and the game order sn is passed last, as the attach.
    EXPECT_EQ(channel->payCalls[0], (std::vector<std::string>{"SR1", "6", "7", "60元宝", "60元宝", "SO-900"}));
    channel->paySuccess(Value::dictionary({{"money", "6"}}));
    ASSERT_TRUE(waitForCalls(1));
    // The failure is sent only after the success has been delivered, so the delegate's order of
    // paid then payFailed is fixed.
    channel->payFailure(Value::dictionary({{"code", -1}}));
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"paid", "payFailed"}));
    // Each result names the order it ended.
    EXPECT_EQ(delegate->values[0].toJSON(), R"({"order_id":"SO-900","status":"success"})");
    EXPECT_EQ(delegate->values[1].toJSON(), R"({"order_id":"SO-900","status":"fail"})");

    // A props-mall order's results say they are the mall's.
    order->setGameOrderSn("SO-901");
    // The same order object is reused with a new sn, so only the mall flag and the sn differ from
    // the first order.
    order->setForMall(true);
    adapter->zeljhChannel_superOrder(order);
    channel->paySuccess(Value::dictionary({{"money", "6"}}));
    ASSERT_TRUE(waitForCalls(3));
    EXPECT_EQ(delegate->values[2].toJSON(), R"({"mall":true,"order_id":"SO-901","status":"success"})");
}

TEST_F(ChannelAdapterTest, LogoutAnswersInTheSameCall) {
    // The test does not wait here: the logout reaches the delegate before this call returns.
    adapter->zeljhChannel_logout();
    EXPECT_EQ(channel->logouts, 1);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"logout"});
}

TEST_F(ChannelAdapterTest, ConstantsAndAppCalls) {
    adapter->setPlatformId("999");
    adapter->setLoginUrl("http://elsewhere/");
    // setPlatformId has no effect here; the id stays 256.
    EXPECT_EQ(adapter->platformId(), "256");
    foundation::Settings::shared().set("publisher.accountServerRoot", "https://account.test");
    EXPECT_EQ(adapter->loginUrl(), "https://account.test/login/index");
    EXPECT_EQ(adapter->orderUrl(), "https://account.test/order/index");

    EXPECT_TRUE(adapter->applicationDidFinishLaunchingWithOptions(Value::dictionary()));
    EXPECT_EQ(channel->launches, 1);
    EXPECT_TRUE(adapter->applicationOpenURLOptions("x://y", Value::dictionary()));  // whatever the channel says
    EXPECT_EQ(channel->urls, std::vector<std::string>{"x://y"});
    // This is the value the recording channel reports; once the facade is removed, the adapter
    // answers with its own kAllOrientations.
    EXPECT_EQ(adapter->applicationSupportedInterfaceOrientationsForWindow(), 24u);
    libZelJHLightChannel::setChannelFacade(nullptr);
    EXPECT_EQ(adapter->applicationSupportedInterfaceOrientationsForWindow(), libZelJHLightChannel::kAllOrientations);
    // With no channel installed, the login start goes nowhere, and no delegate call is expected.
    adapter->zeljhChannel_lightLoginStart();  // no channel: dropped
}

}  // namespace
}  // namespace publishertest
