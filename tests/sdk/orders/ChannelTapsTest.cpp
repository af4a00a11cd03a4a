// Taps of the channel SDK's screens that send a request send it once, however fast the
// player taps: the real-name forms, the phone forms, the SMS-code buttons, the password
// reset, the voucher claims and the gift-pack claims, each tapped twice before its answer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sdk/channel/community/VTGiftVC.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/login/LoginPages.h"
#include "sdk/channel/login/LoginSteps.h"
#include "sdk/channel/usercentre/VTSuCouponSubView.h"
#include "sdk/channel/usercentre/VTSuCouponVC.h"
#include "sdk/channel/usercentre/VTSuPhoneForms.h"
#include "sdk/channel/usercentre/VTSuRzView.h"
#include "tests/sdk/channel/community/CommunityFixture.h"

using namespace channel;
using foundation::Value;
namespace e = channel::endpoint;

namespace {

// The first button below the view whose title is the text.
std::shared_ptr<ui::Button> buttonTitled(const ui::ViewPtr& view, const std::string& title) {
    // Searches depth-first. It checks the view itself first, then each subview in order, and
    // returns the first button whose normal-state title matches. A null view yields null.
    if (!view) return nullptr;
    if (auto b = std::dynamic_pointer_cast<ui::Button>(view); b && b->titleForState(ui::ControlStateNormal) == title)
        return b;
    for (const auto& sub : view->subviews())
        if (auto found = buttonTitled(sub, title)) return found;
    return nullptr;
}

class ChannelTapsTest : public testsupport::CommunityTest {
protected:
    // Taps twice before any answer can land: one request of the path goes out.
    void expectOneRequest(const std::string& path, const std::function<void()>& tap) {
        // Both taps run back to back, before any answer can land. After the first new request
        // arrives, the extra 0.5 s and settle give a late duplicate time to show up before the
        // exact count is checked.
        const int before = channelServer->count(path);
        tap();
        tap();
        waitForRequests(path, before + 1);
        advance(0.5);
        settle();
        EXPECT_EQ(channelServer->count(path), before + 1) << path;
    }
};

TEST_F(ChannelTapsTest, RealNameCommitsSendOnceAndRunTheirBlockOnce) {
    // One idcheck reply is set once and serves both forms that the loop loads.
    channelServer->setReply(e::loginIdcheck, R"({"z":1,"b":"ok","frz":1,"nrz":"1","lmit":"3600"})");
    // Both nibs are loaded as VTLoginRzView. Only the commit button's title differs between them:
    // VTSuRzView uses 提交认证 and the other uses 立即认证.
    for (const char* nib : {"VTLoginRzView", "VTSuRzView"}) {
        SCOPED_TRACE(nib);
        auto form = Extension::ViewFromXib<VTLoginRzView>(nib);
        ASSERT_TRUE(form);
        int runs = 0;
        form->setRzBlock([&] { ++runs; });
        // The form sits in a holder on the window so that taps reach it. The holder is removed at
        // the end so the next nib's form is not laid over an old one.
        auto holder = ui::make<ui::View>(window->bounds());
        holder->addSubview(form);
        window->addSubview(holder);
        form->nameF()->setText("张三");
        form->codeF()->setText("110101199001011234");
        auto commit = buttonTitled(form, std::string(nib) == "VTSuRzView" ? "提交认证" : "立即认证");
        ASSERT_TRUE(commit);
        expectOneRequest(e::loginIdcheck, [&] { driver.tap(commit); });
        // The block is expected to run once, so the second tap neither sent a request nor ran the
        // block.
        EXPECT_EQ(runs, 1);
        holder->removeFromSuperview();
    }
}

TEST_F(ChannelTapsTest, PhoneBindingAndUnbindingSendOnce) {
    // The summary reply has ismobile 0, so home opens unbound and showBangView gives the binding
    // form.
    channelServer->setReply(e::sdkhomexiaoIndex, summary(R"("ismobile":0)"));
    auto home = openHome();
    ASSERT_TRUE(home);
    home->showBangView();
    auto bind = home->bangView();
    ASSERT_TRUE(bind);
    // The first binding attempt is refused. Its message is expected as the only toast, and the
    // answer re-enables the button, so the same button can be tapped again for the accepted reply.
    channelServer->setReply(e::sdkhomeBdtel, R"({"a":0,"b":"验证码错误"})");
    bind->numF()->setText("13812345678");
    bind->codeF()->setText("4321");
    auto commit = buttonTitled(bind, "确定");
    ASSERT_TRUE(commit);
    expectOneRequest(e::sdkhomeBdtel, [&] { driver.tap(commit); });
    EXPECT_EQ(toasts(), std::vector<std::string>{"验证码错误"});
    EXPECT_TRUE(commit->isEnabled()) << "the answer gives the button back";

    channelServer->setReply(e::sdkhomeBdtel, R"({"a":1,"b":"ok"})");
    expectOneRequest(e::sdkhomeBdtel, [&] { driver.tap(commit); });
    EXPECT_TRUE(home->isBang());

    // After a successful binding, showBangView is expected to give the unbinding form in jieView.
    home->showBangView();
    auto unbind = home->jieView();
    ASSERT_TRUE(unbind);
    channelServer->setReply(e::sdkhomeJiebang, R"({"a":1})");
    unbind->codeF()->setText("2468");
    auto unbindCommit = buttonTitled(unbind, "确定");
    ASSERT_TRUE(unbindCommit);
    expectOneRequest(e::sdkhomeJiebang, [&] { driver.tap(unbindCommit); });
    EXPECT_FALSE(home->isBang());
}

TEST_F(ChannelTapsTest, VoucherClaimsSendOnce) {
    // The two coupons give is_get and pay_money once as strings and once as numbers, so the list
    // has to parse either form.
    channelServer->setReply(e::sdkdetailxiaoCouponlists,
                            R"({"a":1,"c":{"data":[{"cid":31,"coupon_money":"5","pay_money":"50","is_get":"0"},)"
                            R"({"cid":33,"coupon_money":"10","pay_money":100,"is_get":0}]}})");
    auto home = openHome();
    ASSERT_TRUE(home);
    home->goToCouponVc();
    advance(1);
    auto page = std::dynamic_pointer_cast<VTSuCouponVC>(homeNav()->topViewController());
    ASSERT_TRUE(page);
    waitForRequests(e::sdkdetailxiaoCouponlists, 1);
    driver.layout();

    channelServer->setReply(e::sdkdetailxiaoGetcoupon, R"({"a":0,"b":"已领完"})");
    // A refused claim on the first row still counts as exactly one request.
    expectOneRequest(e::sdkdetailxiaoGetcoupon,
                     [&] { driver.tap(page->tableView()->cellForRowAtIndexPath({0, 0})); });
    channelServer->setReply(e::sdkdetailxiaoGetcouponall, R"({"a":1,"b":"ok"})");
    expectOneRequest(e::sdkdetailxiaoGetcouponall, [&] { driver.tapText("一键领取"); });

    // The sub-account picker's claim.
    ASSERT_TRUE(driver.tapText("选择小号领取"));
    waitForRequests(e::sdkdetailxiaoAllRecord, 1);
    auto picker = driver.find<VTSuCouponSubView>("VTSuCouponSubView");
    ASSERT_TRUE(picker);
    driver.tap(picker->collectionView()->cellForItemAtIndexPath({0, 0}));
    channelServer->setReply(e::sdkdetailxiaoGetcouponall, R"({"a":0,"b":"已领完"})");
    auto get = buttonTitled(picker, "确认领取");
    ASSERT_TRUE(get);
    expectOneRequest(e::sdkdetailxiaoGetcouponall, [&] { driver.tap(get); });
}

TEST_F(ChannelTapsTest, GiftPackClaimSendsOnce) {
    channelServer->setReply(e::sdkdetail1Card,
                            R"([{"id":6,"name":"充值包","status":"0","end_time":"2027-01-31","excerpt":"金币x100"}])");
    auto container = openWelfareTab();
    ASSERT_TRUE(container);
    // The tag kFirstSegmentTag + 2 selects the third segment, which is why the page is taken from
    // childViewControllers()[2].
    driver.tap(container->topView()->viewWithTag(SuSegmentedVC::kFirstSegmentTag + 2));
    advance(1);
    driver.layout();
    auto page = std::dynamic_pointer_cast<VTGiftVC>(container->childViewControllers()[2]);
    ASSERT_TRUE(page);
    land(e::sdkdetail1Card, 1);
    auto cell = std::dynamic_pointer_cast<VTGiftCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    channelServer->setReply(e::card1Receive, R"({"a":0,"b":"已领完"})");
    expectOneRequest(e::card1Receive, [&] { driver.tap(cell->btn()); });
    // A refused claim gives the cell's button back.
    EXPECT_TRUE(cell->btn()->isEnabled());
}

TEST_F(ChannelTapsTest, SmsCodeButtonsAndThePasswordResetSendOncePerTap) {
    auto phone = Extension::ViewFromXib<VTPhoneLoginView>("VTPhoneLoginView");
    ASSERT_TRUE(phone);
    phone->phoneF()->setText("13800138000");
    // getCode is called directly with the code button, so both calls go past any tap handling and
    // still send only one code request.
    expectOneRequest(e::sdkhomeYzm, [&] { phone->getCode(*phone->codeBtn()); });

    auto forget = Extension::ViewFromXib<VTSuForgetView>("VTSuForgetView");
    ASSERT_TRUE(forget);
    forget->numF()->setText("13800138000");
    // A refused code gives the button back at once: the next tap asks again, once.
    devserver::ChannelServer::Reply refused;
    refused.json = R"({"a":0,"b":"操作太频繁"})";
    // queueReply refuses only the next code request. The retry after it gets the server's usual
    // reply.
    channelServer->queueReply(e::sdkhomeYzm, refused);
    expectOneRequest(e::sdkhomeYzm, [&] { forget->doSendCode(*forget->codeBtn()); });
    EXPECT_TRUE(forget->codeBtn()->isEnabled());
    expectOneRequest(e::sdkhomeYzm, [&] { forget->doSendCode(*forget->codeBtn()); });

    forget->codeF()->setText("4321");
    forget->pwdF()->setText("secret99");
    channelServer->setReply(e::sdkhomeForgetpassword, R"({"a":0,"b":"验证码错误"})");
    expectOneRequest(e::sdkhomeForgetpassword, [&] { forget->doCommit(); });
    // Answered: the form takes the next try.
    expectOneRequest(e::sdkhomeForgetpassword, [&] { forget->doCommit(); });
}

}  // namespace
