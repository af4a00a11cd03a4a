// The pages and forms the user centre's home opens, against the channel server's
// stand-in: the sub-account page (list, expanding rows, names, add and rename), the phone
// binding and unbinding forms with their SMS codes and countdown, and the real-name forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/HUD.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/login/LoginSteps.h"
#include "sdk/channel/usercentre/VTSuPhoneForms.h"
#include "sdk/channel/usercentre/VTSuRzView.h"
#include "sdk/channel/usercentre/VTSuSubNameVC.h"
#include "tests/sdk/channel/usercentre/UserCentreHomeFixture.h"

using namespace channel;
using foundation::Value;
namespace e = channel::endpoint;

namespace {

// Two sub-accounts: the first has every field and "lasttime" "1"; the second has no role name, a
// numeric level 5 and "lasttime" "0".
constexpr const char* kTwoSubAccounts =
    R"({"a":1,"c":[{"username":"player01_1","nickname":"大号","rolename":"剑客","rolelevel":"30","zonename":"一区",)"
    R"("lasttime":"1"},{"username":"player01_2","nickname":"小号","rolelevel":5,"lasttime":"0"}]})";

class UserCentreFormsTest : public testsupport::UserCentreHomeTest {
protected:
    void SetUp() override {
        UserCentreHomeTest::SetUp();
        // Every test starts from a summary with no bound phone and no ID card. Tests that need a
        // bound phone replace this reply before opening the home page.
        channelServer->setReply(e::sdkhomexiaoIndex, summary(R"("ismobile":0,"id_card":0)"));
    }

    // A stand-alone real-name form in a holder on the window, with or without its cover, the
    // stored real-name status cleared.
    struct ShownForm {
        std::shared_ptr<VTSuRzView> form;
        std::shared_ptr<ui::View> holder;
    };
    // Clears the stored real-name status so a test sees only what the check stores. The holder
    // spans the window and is removed by the caller. In cover mode a successful check removes it
    // too.
    ShownForm showRealNameForm(bool cover) {
        ShareVale::sharedInstance()->setIsRz(Value());
        ShownForm shown{Extension::ViewFromXib<VTSuRzView>("VTSuRzView"), ui::make<ui::View>(window->bounds())};
        // If the xib gives no form, the holder is returned unattached and the caller's ASSERT
        // stops the test.
        if (!shown.form) return shown;
        window->addSubview(shown.holder);
        shown.holder->addSubview(shown.form);
        shown.form->setIsShowCover(cover);
        return shown;
    }

    std::shared_ptr<VTSuSubNameVC> openSubAccounts() {
        auto home = openHome();
        if (!home) return nullptr;
        home->goToSubNameVC();
        advance(1);
        // The list request count only grows, so lists is bumped before every wait. The wait then
        // means "one more list than before".
        waitForRequests(e::sdkhomeMyxiaohao, ++lists);
        // Null if the top of the home's navigation stack is not the sub-account page.
        return std::dynamic_pointer_cast<VTSuSubNameVC>(homeNav()->topViewController());
    }
    // Types the name into the alert on screen and confirms it.
    void confirmName(const std::string& name) {
        // The rename and add alerts both carry one text field whose placeholder states the
        // 8-character limit.
        auto alert = alertOnScreen();
        ASSERT_TRUE(alert);
        ASSERT_EQ(alert->textFields().size(), 1u);
        EXPECT_EQ(alert->textFields().front()->placeholder(), "名称不能超过8个字符");
        alert->textFields().front()->setText(name);
        alert->triggerAction("确认");
    }
    std::string countdownTitle(const std::shared_ptr<VTSuPhoneForm>& form) const {
        return form->codeBtn()->titleForState(ui::ControlStateNormal);
    }

    // Expected number of sub-account list requests so far in this test. It is incremented before
    // each wait for a list.
    int lists = 0;
};

// ---- sub-accounts

TEST_F(UserCentreFormsTest, SubAccountPageListsAndExpandsOneRowAtATime) {
    channelServer->setReply(e::sdkhomeMyxiaohao, kTwoSubAccounts);
    auto page = openSubAccounts();
    ASSERT_TRUE(page);
    auto sent = channelServer->lastRequest(e::sdkhomeMyxiaohao);
    EXPECT_EQ(sent->keyProblem, "");
    EXPECT_EQ(page->navigationItem().title(), "小号管理");
    // The page's header shows the logged-in account's name.
    EXPECT_EQ(page->nameL()->text(), "player01");
    auto table = page->tableView();
    ASSERT_EQ(page->dataSource().size(), 2u);
    table->layoutIfNeeded();
    auto first = std::dynamic_pointer_cast<VTSuSuNameCell>(table->cellForRowAtIndexPath({0, 0}));
    auto second = std::dynamic_pointer_cast<VTSuSuNameCell>(table->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->nameL()->text(), "大号");
    // lastL is shown for "lasttime" "1" and hidden for "0".
    EXPECT_FALSE(first->lastL()->isHidden());
    EXPECT_TRUE(second->lastL()->isHidden());
    EXPECT_EQ(first->roleL()->text(), "角色名：剑客");
    EXPECT_EQ(second->roleL()->text(), "角色名：") << "a missing value is an empty text";
    EXPECT_EQ(second->levelL()->text(), "等级：5");
    EXPECT_TRUE(first->titlesView()->isHidden());
    // A collapsed row is 66 high.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}).size.height, 66);

    // Expanding the second row: only it grows and is drawn again.
    driver.tap(second->btn());
    table->layoutIfNeeded();
    EXPECT_TRUE(page->dataSource()[1]->isShow());
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).size.height, 66);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}).size.height, 96);
    // Expanding reloads only the tapped row, so row 0 keeps its cell object.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), first) << "the other row is not drawn again";
    auto expanded = std::dynamic_pointer_cast<VTSuSuNameCell>(table->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(expanded);
    EXPECT_FALSE(expanded->titlesView()->isHidden());
    EXPECT_TRUE(expanded->btn()->isSelected());
    // Expanded, the row is 96 high, shows its titles, selects its button and sets its bottom
    // constraint to 40.
    EXPECT_EQ(expanded->btnBottom()->constant(), 40);
    EXPECT_TRUE(expanded->btn()->imageForState(ui::ControlStateSelected));

    // A second tap collapses the row back to 66, again leaving row 0 untouched.
    driver.tap(expanded->btn());
    table->layoutIfNeeded();
    EXPECT_FALSE(page->dataSource()[1]->isShow());
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}).size.height, 66);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), first);
}

TEST_F(UserCentreFormsTest, SubAccountListOfTheWrongTypeIsEmpty) {
    channelServer->setReply(e::sdkhomeMyxiaohao, kTwoSubAccounts);
    auto page = openSubAccounts();
    ASSERT_TRUE(page);
    ASSERT_EQ(page->dataSource().size(), 2u);
    // A refusal keeps the rows; a list that is no list empties them.
    channelServer->setReply(e::sdkhomeMyxiaohao, R"({"a":0,"b":"稍后"})");
    page->loadData();
    waitForRequests(e::sdkhomeMyxiaohao, ++lists);
    EXPECT_EQ(page->dataSource().size(), 2u);
    EXPECT_TRUE(toasts().empty());
    // "a" 1 with "c" an object rather than a list empties the rows and toasts "b".
    channelServer->setReply(e::sdkhomeMyxiaohao, R"({"a":1,"b":"暂无小号","c":{"0":{}}})");
    page->loadData();
    waitForRequests(e::sdkhomeMyxiaohao, ++lists);
    EXPECT_TRUE(page->dataSource().empty());
    EXPECT_EQ(toasts(), std::vector<std::string>{"暂无小号"});
}

// The list before an add, answered after the list that followed it, leaves the new one shown.
TEST_F(UserCentreFormsTest, AnOlderSubAccountListLandingLastChangesNothing) {
    channelServer->setReply(e::sdkhomeMyxiaohao, kTwoSubAccounts);
    auto page = openSubAccounts();
    ASSERT_TRUE(page);
    // The first list answer is held 500 ms; the second lists three accounts and answers at once.
    devserver::ScriptedReply slow;
    slow.json = kTwoSubAccounts;
    slow.delayMs = 500;
    channelServer->queueReply(e::sdkhomeMyxiaohao, slow);
    channelServer->queueReply(e::sdkhomeMyxiaohao, {R"({"a":1,"c":[{"username":"player01_1"},{"username":"player01_2"},)"
                                                    R"({"username":"player01_3","nickname":"新号"}]})"});
    page->loadData();
    // The slow list is at the server before the next one is asked, so it is the one held.
    ASSERT_TRUE(waitFor([&] { return channelServer->count(e::sdkhomeMyxiaohao) >= lists + 1; }));
    page->loadData();
    // Both reloads are counted.
    lists += 2;
    waitForRequests(e::sdkhomeMyxiaohao, lists);
    // The older answer arrives last yet the three-account list stays, so the page drops a reply
    // older than the one it shows.
    ASSERT_EQ(page->dataSource().size(), 3u);
    EXPECT_EQ(page->dataSource()[2]->nickname().stringValue(), "新号");
}

TEST_F(UserCentreFormsTest, NamesOfOneToEightUnitsAreSentForAddAndRename) {
    channelServer->setReply(e::sdkhomeMyxiaohao, kTwoSubAccounts);
    channelServer->setReply(e::loginxiaoAddxiaohao, R"({"code":1})");
    channelServer->setReply(e::sdkhomeEditxiaohao, R"({"a":1})");
    auto page = openSubAccounts();
    ASSERT_TRUE(page);
    struct Case {
        std::string name;
        bool sent;
    };
    // Length is counted in UTF-16 units: each Chinese character is one unit and each emoji two. So
    // eight characters pass, nine fail, four emoji (8 units) pass and four emoji plus "a" (9)
    // fail. An empty name is refused.
    const Case cases[] = {
        {"", false}, {"a", true}, {"八个字的小号名字", true}, {"九个字的小号名字啊", false},
        {"😀😀😀😀", true},   // four emoji are 8 units
        {"😀😀😀😀a", false},  // 9 units
    };
    int adds = 0, renames = 0;
    // Every case runs as an add, then as a rename, with a request count kept for each path.
    for (bool rename : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((rename ? "rename " : "add ") + c.name);
            ui::HUDRecorder::shared().clear();
            if (rename) {
                // Selecting row 1 opens the rename alert for that row's account, player01_2.
                page->tableView()->userSelectRow({0, 1});
                EXPECT_EQ(alertOnScreen()->title(), "修改小号昵称");
            } else {
                page->addSubName();
                EXPECT_EQ(alertOnScreen()->title(), "添加新小号");
            }
            confirmName(c.name);
            const char* path = rename ? e::sdkhomeEditxiaohao : e::loginxiaoAddxiaohao;
            int& count = rename ? renames : adds;
            // A refused name sends nothing and toasts "请输入有效字符"; continue skips the reload wait.
            if (!c.sent) {
                settle();
                EXPECT_EQ(toasts(), std::vector<std::string>{"请输入有效字符"});
                EXPECT_EQ(channelServer->count(path), count);
                continue;
            }
            waitForRequests(path, ++count);
            // Every accepted add or rename reloads the list once.
            waitForRequests(e::sdkhomeMyxiaohao, ++lists);  // accepted: the list reloads
            auto sent = channelServer->lastRequest(path);
            EXPECT_EQ(sent->keyProblem, "");
            if (rename) {
                EXPECT_EQ(sent->field("nickname"), c.name);
                EXPECT_EQ(sent->field("xiaohao"), "player01_2");
                EXPECT_EQ(sent->field("username"), "player01");
            } else {
                EXPECT_EQ(sent->field("x"), c.name);
                EXPECT_EQ(sent->field("z"), "player01");
                EXPECT_EQ(sent->field("e"), "agent7");
            }
        }
    }
}

TEST_F(UserCentreFormsTest, AddReadsCodeAndMsgWhileRenameReadsAAndB) {
    channelServer->setReply(e::sdkhomeMyxiaohao, kTwoSubAccounts);
    auto page = openSubAccounts();
    ASSERT_TRUE(page);
    struct Case {
        const char* name;
        bool rename;
        std::string reply;
        std::vector<std::string> toasts;
        bool reloads;
    };
    // An add reads only "code" and "msg": a refusal toasts "小号" + msg, or "服务器错误" without a msg,
    // and "code" "1" is accepted even though "a" is 0. A rename reads only "a" and "b": "a" 0
    // refuses with "b" even though "code" is 1.
    const Case cases[] = {
        {"add refused", false, R"({"a":1,"b":"x","code":0,"msg":"数量已达上限"})", {"小号数量已达上限"}, false},
        {"add refused without msg", false, R"({"code":"0"})", {"服务器错误"}, false},
        {"add accepted", false, R"({"a":0,"code":"1","msg":"ok"})", {}, true},
        {"rename refused", true, R"({"a":0,"b":"昵称重复","code":1})", {"昵称重复"}, false},
        {"rename accepted", true, R"({"a":"1","code":0})", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::HUDRecorder::shared().clear();
        const char* path = c.rename ? e::sdkhomeEditxiaohao : e::loginxiaoAddxiaohao;
        channelServer->setReply(path, c.reply);
        // Counts carry over between cases, so each case waits for one request beyond its own
        // baseline.
        const int before = channelServer->count(path);
        if (c.rename) page->doEditSubNameWithModel(page->dataSource()[0], "新名");
        else page->addSubNameWithName("新名");
        waitForRequests(path, before + 1);
        if (c.reloads) waitForRequests(e::sdkhomeMyxiaohao, ++lists);
        EXPECT_EQ(toasts(), c.toasts);
        // Only accepted cases reload, so the list count must match lists exactly.
        EXPECT_EQ(channelServer->count(e::sdkhomeMyxiaohao), lists);
        // No loading overlay remains to hide once the reply is handled.
        EXPECT_FALSE(ui::HUD::hideLoadingForView(page->view())) << "the loading overlay is gone";
    }
}

// ---- phone forms

TEST_F(UserCentreFormsTest, BindFormChecksNumberAndCodeBeforeSending) {
    auto home = openHome();
    ASSERT_TRUE(home);
    home->showBangView();
    auto form = home->bangView();
    ASSERT_TRUE(form);
    // The bind form sits centred in a cover view that is added to the home's view.
    EXPECT_EQ(form->superview(), home->coverView().get());
    EXPECT_EQ(home->coverView()->superview(), home->view().get());
    EXPECT_EQ(form->center(), home->coverView()->bounds().center());
    struct Case {
        const char* number;
        const char* code;
        const char* toast;
    };
    // Ten and twelve digits fail the number check. An eleven-digit number with an empty code fails
    // the code check.
    const Case cases[] = {
        {"1380013800", "1234", "请输入正确的手机号"},
        {"138001380000", "1234", "请输入正确的手机号"},
        {"13800138000", "", "请输入验证码"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ui::HUDRecorder::shared().clear();
        form->numF()->setText(c.number);
        form->codeF()->setText(c.code);
        form->doCommit();
        settle();
        EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
    }
    // None of the refused commits sent a bind request.
    EXPECT_EQ(channelServer->count(e::sdkhomeBdtel), 0);
    EXPECT_EQ(form->numF()->text(), "13800138000") << "a refused form keeps its input";
}

TEST_F(UserCentreFormsTest, BindingShowsTheMaskedNumberAndClosesTheForm) {
    auto home = openHome();
    ASSERT_TRUE(home);
    home->showBangView();
    auto form = home->bangView();
    ASSERT_TRUE(form);
    // A refusal toasts "b" and leaves the form up with its input.
    channelServer->setReply(e::sdkhomeBdtel, R"({"a":0,"b":"验证码错误"})");
    form->numF()->setText("13812345678");
    form->codeF()->setText("4321");
    form->doCommit();
    waitForRequests(e::sdkhomeBdtel, 1);
    EXPECT_EQ(toasts(), std::vector<std::string>{"验证码错误"});
    EXPECT_TRUE(form->superview());

    ui::HUDRecorder::shared().clear();
    channelServer->setReply(e::sdkhomeBdtel, R"({"a":1,"b":"ok"})");
    // The second commit reuses the input kept after the refusal.
    form->doCommit();
    waitForRequests(e::sdkhomeBdtel, 2);
    auto sent = channelServer->lastRequest(e::sdkhomeBdtel);
    EXPECT_EQ(sent->keyProblem, "");
    EXPECT_EQ(sent->field("tel"), "13812345678");
    EXPECT_EQ(sent->field("newcode"), "4321");
    EXPECT_EQ(toasts(), std::vector<std::string>{"绑定成功"});
    EXPECT_TRUE(home->isBang());
    EXPECT_EQ(home->mobileTitleL()->text(), "更换手机号");
    // The bound number is masked as its first three digits, four stars and its last four:
    // "13812345678" becomes "138****5678".
    EXPECT_EQ(home->mobileL()->text(), "138****5678");
    EXPECT_FALSE(form->superview());
    EXPECT_FALSE(home->coverView()->superview());
    // A successful bind clears the form's number field.
    EXPECT_EQ(form->numF()->text(), "");

    // The bound phone's row now opens the unbinding form.
    home->showBangView();
    EXPECT_EQ(home->jieView()->superview(), home->coverView().get());
    EXPECT_EQ(VTSuBangView::maskedNumber("abc"), "abc****");
}

TEST_F(UserCentreFormsTest, CodeRequestsOfBothFormsAndTheCountdown) {
    channelServer->setReply(e::sdkhomexiaoIndex, summary(R"("ismobile":1,"mobile":"138****5678")"));
    auto home = openHome();
    ASSERT_TRUE(home);
    struct Case {
        std::shared_ptr<VTSuPhoneForm> form;
        const char* typed;
        const char* sj;
        const char* username;
        const char* type;
    };
    // The bind form sends the typed text as "sj" unchecked (empty or four digits), no username and
    // type "4". The unbind form sends the account as "username", an empty "sj" and type "7".
    const Case cases[] = {
        {home->bangView(), "", "", "", "4"},
        {home->bangView(), "1380", "1380", "", "4"},
        {home->jieView(), nullptr, "", "player01", "7"},
    };
    int codes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + std::string(" ") + c.sj);
        ui::HUDRecorder::shared().clear();
        if (auto bind = std::dynamic_pointer_cast<VTSuBangView>(c.form)) {
            bind->numF()->setText(c.typed);
            bind->doSendCode(*bind->codeBtn());
        } else {
            home->jieView()->doGetCode(*home->jieView()->codeBtn());
        }
        waitForRequests(e::sdkhomeYzm, ++codes);
        auto sent = channelServer->lastRequest(e::sdkhomeYzm);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->transport, Transport::Form);
        EXPECT_EQ(sent->keyProblem, "");
        EXPECT_EQ(sent->field("sj"), c.sj);
        EXPECT_EQ(sent->field("username"), c.username);
        EXPECT_EQ(sent->field("type"), c.type);
        EXPECT_EQ(toasts(), std::vector<std::string>{"验证码已发送"});
        EXPECT_FALSE(c.form->codeBtn()->isEnabled());
        // The countdown starts at "剩余30秒" and loses one second per advance(1). After 30 ticks the
        // title becomes "重新获取" and the button is enabled again, ready for the next case on the
        // same form.
        for (int left = 30; left >= 1; --left) {
            EXPECT_EQ(countdownTitle(c.form), "剩余" + std::to_string(left) + "秒");
            advance(1);
        }
        EXPECT_EQ(countdownTitle(c.form), "重新获取");
        EXPECT_TRUE(c.form->codeBtn()->isEnabled());
    }

    // A refused request gives the button back at once.
    ui::HUDRecorder::shared().clear();
    // A refusal toasts "b", keeps the button enabled and leaves its first title "获取验证码", not the
    // countdown's end title.
    channelServer->setReply(e::sdkhomeYzm, R"({"a":0,"b":"发送过于频繁"})");
    home->showBangView();
    driver.tap(home->jieView()->codeBtn());
    waitForRequests(e::sdkhomeYzm, ++codes);
    EXPECT_EQ(toasts(), std::vector<std::string>{"发送过于频繁"});
    EXPECT_TRUE(home->jieView()->codeBtn()->isEnabled());
    EXPECT_EQ(countdownTitle(home->jieView()), "获取验证码");
}

TEST_F(UserCentreFormsTest, UnbindingSendsTheCodeAndClearsThePhoneRow) {
    channelServer->setReply(e::sdkhomexiaoIndex, summary(R"("ismobile":1,"mobile":"138****5678")"));
    auto home = openHome();
    ASSERT_TRUE(home);
    ASSERT_EQ(home->mobileL()->text(), "138****5678");
    home->showBangView();
    auto form = home->jieView();
    ASSERT_EQ(form->superview(), home->coverView().get());
    // With no code typed, nothing is sent.
    form->doCommit();
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"请输入验证码"});
    EXPECT_EQ(channelServer->count(e::sdkhomeJiebang), 0);

    ui::HUDRecorder::shared().clear();
    channelServer->setReply(e::sdkhomeJiebang, R"({"a":1})");
    form->codeF()->setText("2468");
    form->doCommit();
    waitForRequests(e::sdkhomeJiebang, 1);
    auto sent = channelServer->lastRequest(e::sdkhomeJiebang);
    EXPECT_EQ(sent->keyProblem, "");
    // The unbind request carries the typed code as "code" and the account as "username".
    EXPECT_EQ(sent->field("code"), "2468");
    EXPECT_EQ(sent->field("username"), "player01");
    EXPECT_EQ(toasts(), std::vector<std::string>{"解绑成功"});
    EXPECT_FALSE(home->isBang());
    EXPECT_EQ(home->mobileTitleL()->text(), "手机绑定");
    // After unbinding, the phone row returns to its unbound texts and the cover is removed.
    EXPECT_EQ(home->mobileL()->text(), "去绑定");
    EXPECT_FALSE(home->coverView()->superview());

    // Without a bound phone the password form is refused.
    ui::HUDRecorder::shared().clear();
    // With no bound phone, the password form is refused with a toast and no cover is shown.
    home->showForgetView();
    EXPECT_EQ(toasts(), std::vector<std::string>{"请先绑定手机号"});
    EXPECT_FALSE(home->coverView()->superview());
}

// ---- real name

TEST_F(UserCentreFormsTest, HomeRealNameRowChecksOnceThenStaysQuiet) {
    // "z" 1 is success; "nrz" "2" is the status the home stores.
    channelServer->setReply(e::loginIdcheck, R"({"z":1,"b":"ok","frz":0,"nrz":"2","lmit":"0"})");
    auto home = openHome();
    ASSERT_TRUE(home);
    home->goToRz();
    auto form = home->rzView();
    ASSERT_EQ(form->superview(), home->coverView().get());
    EXPECT_TRUE(form->isShowCover());
    // The detail page is a web view added to the form, with its name and the server's base URL
    // plus "Agreement/Information2".
    form->showDetail();
    ASSERT_TRUE(home->webView());
    EXPECT_EQ(home->webView()->superview(), form.get());
    EXPECT_EQ(home->webView()->name(), "防沉迷系统详情");
    EXPECT_EQ(home->webView()->url(), channelServer->baseUrl() + "Agreement/Information2");
    home->webView()->removeFromSuperview();

    form->nameF()->setText("张三");
    form->codeF()->setText("110101199001011234");
    form->doCommit();
    waitForRequests(e::loginIdcheck, 1);
    EXPECT_EQ(toasts(), std::vector<std::string>{"认证成功"});
    EXPECT_EQ(home->rzL()->text(), "已认证");
    EXPECT_FALSE(home->coverView()->superview());
    // The stored status is the reply's "nrz" as text.
    EXPECT_EQ(ShareVale::sharedInstance()->isRz().stringValue(), "2");
    home->goToRz();
    // A second goToRz shows no form once the account is verified.
    EXPECT_FALSE(form->superview()) << "a verified account opens no form";
}

TEST_F(UserCentreFormsTest, StandAloneRealNameFormRunsItsBlockOnce) {
    channelServer->setReply(e::loginIdcheck, R"({"z":1,"b":"ok","frz":1,"nrz":"1","lmit":"3600"})");
    for (bool cover : {false, true}) {
        for (bool withLogin : {false, true}) {
            SCOPED_TRACE(std::string(cover ? "cover" : "no cover") + (withLogin ? ", login result" : ""));
            // Runs all four combinations of cover mode and an attached login result.
            auto [form, holder] = showRealNameForm(cover);
            ASSERT_TRUE(form);
            auto login = std::make_shared<LoginResult>();
            login->setIsMustRZ(false);
            login->setRzStatus("0");
            if (withLogin) form->setLoginData(login);
            // The close button is hidden exactly when login data is set.
            EXPECT_EQ(form->closeBtn()->isHidden(), withLogin);
            int runs = 0;
            form->setRzBlock([&] { ++runs; });

            form->nameF()->setText("张三");
            form->doCommit();
            settle();
            EXPECT_EQ(channelServer->count(e::loginIdcheck), 0) << "an empty card number sends nothing";
            // The server's counts and replies are reset, so waitForRequests below counts from
            // zero; the success reply is then set again.
            channelServer->reset();
            channelServer->setReply(e::loginIdcheck, R"({"z":1,"b":"ok","frz":1,"nrz":"1","lmit":"3600"})");

            form->codeF()->setText("110101199001011234");
            form->doCommit();
            waitForRequests(e::loginIdcheck, 1);
            // Success runs the block once and stores "nrz". It removes the form, and the holder
            // only in cover mode, and clears the name field.
            EXPECT_EQ(runs, 1);
            EXPECT_EQ(ShareVale::sharedInstance()->isRz().stringValue(), "1");
            EXPECT_FALSE(form->superview());
            EXPECT_EQ(holder->superview() == nullptr, cover) << "in cover mode the cover goes too";
            EXPECT_EQ(form->nameF()->text(), "");
            // With a login result attached, success sets isMustRZ, takes "nrz" as rzStatus and
            // "lmit" as lmitTime. Without one, the login object keeps its initial values.
            EXPECT_EQ(login->isMustRZ(), withLogin);
            EXPECT_EQ(login->rzStatus().stringValue(), withLogin ? "1" : "0");
            EXPECT_EQ(login->lmitTime().stringValue(), withLogin ? "3600" : "");
            auto sent = channelServer->lastRequest(e::loginIdcheck);
            EXPECT_EQ(sent->keyProblem, "");
            // The request sends the typed name as "r" and the account as "i".
            EXPECT_EQ(sent->field("r"), "张三");
            EXPECT_EQ(sent->field("i"), "player01");
            // Cleanup before the next combination: the holder is detached and the server reset
            // with the same reply.
            holder->removeFromSuperview();
            channelServer->reset();
            channelServer->setReply(e::loginIdcheck, R"({"z":1,"b":"ok","frz":1,"nrz":"1","lmit":"3600"})");
        }
    }
}

TEST_F(UserCentreFormsTest, RealNameFormClosedOrRefused) {
    auto form = Extension::ViewFromXib<VTSuRzView>("VTSuRzView");
    ASSERT_TRUE(form);
    int runs = 0;
    form->setRzBlock([&] { ++runs; });
    window->addSubview(form);
    // "z" 0 is a refusal: "b" is toasted, the block does not run, the form stays with its input
    // and no status is stored.
    channelServer->setReply(e::loginIdcheck, R"({"z":0,"b":"身份信息不匹配"})");
    form->nameF()->setText("张三");
    form->codeF()->setText("110101199001011234");
    form->doCommit();
    waitForRequests(e::loginIdcheck, 1);
    EXPECT_EQ(toasts(), std::vector<std::string>{"身份信息不匹配"});
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(form->superview());
    EXPECT_TRUE(ShareVale::sharedInstance()->isRz().isNil());
    EXPECT_EQ(form->codeF()->text(), "110101199001011234");
    // Closing outside cover mode tells the caller once.
    driver.tapText("关闭");
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(form->superview());
}

// A form closed while its check is on its way: the check's success still stores the
// server's status, and the caller hears of the form once in all (outside cover mode the
// close told it already; the login window would otherwise go on to its next step twice).
TEST_F(UserCentreFormsTest, RealNameFormClosedDuringItsCheckTellsItsCallerOnce) {
    for (bool cover : {false, true}) {
        SCOPED_TRACE(cover ? "cover" : "no cover");
        auto [form, holder] = showRealNameForm(cover);
        ASSERT_TRUE(form);
        int runs = 0;
        form->setRzBlock([&] { ++runs; });
        // The check's answer is held 300 ms so that the close lands before it.
        devserver::ChannelServer::Reply slow;
        slow.json = R"({"z":1,"b":"ok","frz":0,"nrz":"1","lmit":"0"})";
        slow.delayMs = 300;
        channelServer->setReply(e::loginIdcheck, slow);
        // Baseline request count, since the server is not reset between the two modes.
        const int checks = channelServer->count(e::loginIdcheck);
        form->nameF()->setText("张三");
        form->codeF()->setText("110101199001011234");
        form->doCommit();
        form->doClose();
        // Outside cover mode, closing runs the block at once. In cover mode, the block waits for
        // the check.
        EXPECT_EQ(runs, cover ? 0 : 1);
        waitForRequests(e::loginIdcheck, checks + 1);
        // After the answer the block has run exactly once in both modes, and the status "1" is
        // stored though the form is gone.
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(ShareVale::sharedInstance()->isRz().stringValue(), "1");
        EXPECT_FALSE(form->superview());
        holder->removeFromSuperview();
    }
}

}  // namespace
