// The login window against the channel server's stand-in on the manual clock: the pages'
// checks, the SMS countdown, the whole road from a login to a picked sub-account, the
// one-click registration's picture, and the anti-addiction lock.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/PhotoAlbum.h"
#include "platform/device/UrlOpener.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Image.h"
#include "platform/ui/SceneRegistry.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/render/Snapshot.h"
#include "sdk/channel/core/Endpoints.h"
#include "sdk/channel/core/HOBWindowManager.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/login/HelperButton.h"
#include "sdk/channel/login/LoginScenes.h"
#include "sdk/channel/login/VTGameOverView.h"
#include "sdk/channel/login/VTLoginVC.h"
#include "sdk/channel/usercentre/HOBHelperBtn.h"
#include "sdk/channel/usercentre/UserCentre.h"
#include "support/ChannelTestSupport.h"

using namespace channel;
using devserver::ChannelServer;
using foundation::Value;
namespace e = channel::endpoint;

namespace {

// Wraps a JSON body in a server reply and leaves every other Reply field at its default. It is
// used with queueReply, which answers one request only, where setReply would answer them all.
ChannelServer::Reply reply(std::string json) {
    ChannelServer::Reply r;
    r.json = std::move(json);
    return r;
}

// Each test starts on a manual clock with fresh UI singletons and cleared recorders. The user
// centre and login scenes are registered, and the shared settings hold app id 77, game id 88 and
// channel agent7. A green game window is made key, so the helper button and the lock view can
// later be checked to land on it.
class LoginWindowTest : public testsupport::ChannelServerTest {
protected:
    // The manual clock is installed before any scene, view or timer is made, so countdowns and
    // delayed steps move only when a test calls advance. The fixed-width measurer keeps layout
    // independent of real fonts.
    void SetUp() override {
        ChannelServerTest::SetUp();
        clock = foundation::RunLoop::installManualClock();
        ui::Application::reset();
        ui::SceneRegistry::shared().clear();
        ui::TextMeasurer::install(std::make_shared<ui::FixedWidthTextMeasurer>());
        ui::TestDriver::setRecording(true);
        ui::HUDRecorder::shared().clear();
        ui::AlertRecorder::shared().clear();
        device::UrlOpener::shared().reset();
        HOBHelperBtn::reset();
        HelperButton::install(nullptr);
        registerUserCentre();
        channelServer->setAccountStandIn(true);
        auto s = ShareVale::sharedInstance();
        s->setAppID("77");
        s->setGameID("88");
        s->setChanelid("agent7");
        registerLoginScenes();
        game = ui::make<ui::Window>();
        game->setBackgroundColor(ui::Color::rgb255(0, 80, 0));
        game->makeKeyAndVisible();
    }
    // Undoes SetUp: the helper button and game window go first, then the recorders, scenes and
    // application, and the clock is uninstalled just before the base fixture tears down.
    void TearDown() override {
        HOBHelperBtn::reset();
        HelperButton::install(nullptr);
        game.reset();
        ui::TestDriver::setRecording(false);
        ui::HUD::reset();
        ui::TextMeasurer::install(nullptr);
        ui::SceneRegistry::shared().clear();
        ui::Application::reset();
        foundation::Clock::install(nullptr);
        ChannelServerTest::TearDown();
    }

    // Time moves only through this call, because SetUp installed a manual clock.
    void advance(double seconds) { clock->advance(seconds); }
    // The text of the latest HUD entry of kind "toast". The recorder is cleared in SetUp, and some
    // tests clear it again per case, so an empty result means no toast since the last clear.
    std::string lastToast() const { return ui::HUDRecorder::shared().lastText("toast"); }
    // The shared helper button as a HOBHelperBtn, or null when none is installed or it is another
    // kind.
    std::shared_ptr<HOBHelperBtn> helper() const {
        return std::dynamic_pointer_cast<HOBHelperBtn>(HelperButton::shared());
    }

    // Counts calls to the login window's success callback and keeps its last four arguments, so a
    // test can assert it fired exactly once and with which sub-account values.
    struct Finished {
        int calls = 0;
        Value logintime, userName, sign, rzStatus;
    };
    // The same for the failure callback: how often it ran, and its last message and code.
    struct Failure {
        int calls = 0;
        Value message, code;
    };
    // Opens the login window with callbacks that fill finished and failure. Both lambdas capture
    // this, so they must not run after the fixture is gone.
    std::shared_ptr<VTLoginVC> open() {
        return VTLoginVC::loadAlterLoginVCResultSuccess(
            [this](const Value& t, const Value& u, const Value& s, const Value& rz) {
                ++finished.calls;
                finished.logintime = t;
                finished.userName = u;
                finished.sign = s;
                finished.rzStatus = rz;
            },
            [this](const Value& m, const Value& c) {
                ++failure.calls;
                failure.message = m;
                failure.code = c;
            });
    }
    // True only for a direct child: the child's superview must be parent itself. A view nested
    // deeper, or a null pointer on either side, gives false.
    static bool contains(const std::shared_ptr<ui::View>& parent, const std::shared_ptr<ui::View>& child) {
        return parent && child && child->superview() == parent.get();
    }

    std::shared_ptr<foundation::ManualClock> clock;
    std::shared_ptr<ui::Window> game;
    // Finds, taps and drags views by type or visible text. Later tests use it to reach the notice,
    // the chooser rows and the alert buttons.
    ui::TestDriver driver;
    Finished finished;
    Failure failure;
};

// Each row fills one page's two fields and its agreement tick, then presses that page's login
// button. A row with a toast expects exactly that toast and nothing handed on. A row without one
// expects no toast at all and the single entry "first|second".
TEST_F(LoginWindowTest, PagesCheckTheirFieldsInOrderAndSendNothingUntilValid) {
    enum Page { Phone, Pwd, Random };
    struct Case {
        Page page;
        bool ticked;
        const char* first;
        const char* second;
        const char* toast;  // nullptr: the values go to loginBlock
    };
    // Rows are grouped by page and ordered so that each page's checks can be read off. On Phone,
    // an unticked box with a 10-digit number toasts the agreement first, so the agreement is
    // checked before the number. On Pwd, the unticked "abcde" toasts the name length, so the name
    // comes before the agreement there. On Random, the agreement comes first, then the name, then
    // the password.
    const Case cases[] = {
        {Phone, false, "1380013800", "", "请确认用户协议"},
        {Phone, true, "1380013800", "1234", "请检查手机号"},
        {Phone, true, "138001380000", "1234", "请检查手机号"},
        {Phone, true, "13800138000", "", "输入验证码"},
        {Phone, true, "13800138000", "1234", nullptr},
        {Pwd, false, "abcde", "", "用户名不少于6位"},
        {Pwd, false, "abcdef", "", "请输入密码"},
        {Pwd, false, "abcdef", "x", "请确认用户协议"},
        {Pwd, true, "玩家名字六位", "x", nullptr},
        {Random, false, "abc", "abc", "请确认用户协议"},
        {Random, true, "abcde", "abcdef", "用户名不少于6位"},
        {Random, true, "abcdef", "abcde", "密码不能少于6位"},
        {Random, true, "abcdef", "abcdef", nullptr},
    };
    // The pages are built from their xibs on their own, outside any login window, and receive a
    // loginBlock directly.
    auto phone = Extension::ViewFromXib<VTPhoneLoginView>("VTPhoneLoginView");
    auto pwd = Extension::ViewFromXib<VTPwdLoginView>("VTPwdLoginView");
    auto random = Extension::ViewFromXib<VTRandomLoginView>("VTRandomLoginView");
    ASSERT_TRUE(phone && pwd && random);
    std::vector<std::string> submitted;
    // Every page's loginBlock appends "first|second" to one vector, so a single assertion shows
    // what a press handed on.
    auto record = [&](const std::string& a, const std::string& b) { submitted.push_back(a + "|" + b); };
    for (VTLoginPage* page : std::initializer_list<VTLoginPage*>{phone.get(), pwd.get(), random.get()})
        page->setLoginBlock(record);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        // Clearing per row means a toast count of zero in a passing row refers to this press
        // alone.
        ui::HUDRecorder::shared().clear();
        submitted.clear();
        std::shared_ptr<ui::TextField> first, second;
        std::shared_ptr<ui::Button> tick;
        std::function<void()> press;
        // The random page's button handler is doLoginBtnClick and the others use loginBtnClick.
        // Each is given the tick button as its sender.
        switch (c.page) {
            case Phone:
                first = phone->phoneF(), second = phone->codeF(), tick = phone->protocolBtn();
                // press captures by reference but runs within the same iteration, so it sees this
                // row's page and tick.
                press = [&] { phone->loginBtnClick(*tick); };
                break;
            case Pwd:
                first = pwd->nameF(), second = pwd->pwdF(), tick = pwd->protocolBtn();
                press = [&] { pwd->loginBtnClick(*tick); };
                break;
            case Random:
                first = random->nameF(), second = random->pwdF(), tick = random->protocolBtn();
                press = [&] { random->doLoginBtnClick(*tick); };
                break;
        }
        first->setText(c.first);
        second->setText(c.second);
        tick->setSelected(c.ticked);
        press();
        if (c.toast) {
            EXPECT_EQ(lastToast(), c.toast);
            EXPECT_TRUE(submitted.empty());
        } else {
            EXPECT_EQ(ui::HUDRecorder::shared().count("toast"), 0u);
            EXPECT_EQ(submitted, std::vector<std::string>{std::string(c.first) + "|" + c.second});
        }
    }
    // After the queued work settles, none of the three login or registration endpoints was hit.
    // The pages only hand their values to loginBlock and do not send requests themselves.
    settle();
    EXPECT_EQ(channelServer->count(e::loginDologin) + channelServer->count(e::loginTelregister) +
                  channelServer->count(e::loginRegister),
              0);
}

// The relative luminance of an sRGB pixel, and the contrast ratio of two.
double luminanceOf(const std::uint8_t* p) {
    // sRGB channel to linear light: values up to 0.04045 are divided by 12.92, and higher ones are
    // gamma-expanded with exponent 2.4. For example, 255 gives 1.0 and 0 gives 0.
    auto linear = [](std::uint8_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // Weights red, green and blue by how bright each looks; a white pixel gives 1.0 and a black
    // one gives 0.
    return 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2]);
}
// The ratio of lighter plus 0.05 to darker plus 0.05, so the argument order does not matter. It
// runs from 1 for equal colours to 21 for white on black, since 1.05 / 0.05 = 21.
double contrastOf(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The agreement tick on each of the three pages, read from the page's picture: unticked an
// empty box whose rim stands out from the page; ticked a box filled apart from both the page
// and the empty box, with a mark that reads on its fill.
TEST_F(LoginWindowTest, TheAgreementTickReadsTickedOrNotOnEveryPage) {
    auto phone = Extension::ViewFromXib<VTPhoneLoginView>("VTPhoneLoginView");
    auto pwd = Extension::ViewFromXib<VTPwdLoginView>("VTPwdLoginView");
    auto random = Extension::ViewFromXib<VTRandomLoginView>("VTRandomLoginView");
    ASSERT_TRUE(phone && pwd && random);
    // The picture is taken at three pixels per point, so a point (x, y) maps to pixel column
    // floor(3x) and row floor(3y).
    constexpr double kScale = 3;
    for (const auto& [page, tick] :
         {std::pair<ui::View*, std::shared_ptr<ui::Button>>{phone.get(), phone->protocolBtn()},
          {pwd.get(), pwd->protocolBtn()},
          {random.get(), random->protocolBtn()}}) {
        SCOPED_TRACE(page->className());
        // The tick's frame is read once and used for both readings, unticked and ticked.
        const ui::Rect box = tick->frame();
        struct Reading {
            double page, rim, fill, mark;  // luminances
        };
        // Lays the page out, snapshots it and samples four luminances from the same picture.
        auto read = [&] {
            page->layoutIfNeeded();
            auto picture = ui::snapshotView(*page, kScale, true);
            EXPECT_TRUE(picture);
            // Points to the RGBA bytes of the pixel under a point. The row is floor(y·3) times the
            // pixel width, plus column floor(x·3), times 4 bytes. For example, (10.5, 2) gives row
            // 6 and column 31.
            auto at = [&](double x, double y) {
                return picture->pixels().data() +
                       (std::size_t(std::floor(y * kScale)) * picture->pixelWidth() +
                        std::size_t(std::floor(x * kScale))) *
                           4;
            };
            // The page is sampled 4 points left of the box at its middle height, and the fill 3
            // points inside its top-left corner. The rim starts at 1 (white) and the mark at 0
            // (black), so the min and max scans can only move them toward the real extremes.
            Reading r{luminanceOf(at(box.minX() - 4, box.midY())), 1,
                      luminanceOf(at(box.minX() + 3, box.minY() + 3)), 0};
            // The rim: the darkest pixel along the box's left edge; the mark: the lightest
            // pixel in the box's middle.
            for (double y = box.minY() + 2; y < box.maxY() - 2; y += 1 / kScale)
                r.rim = std::min(r.rim, luminanceOf(at(box.minX() + 0.2, y)));
            // The mark scan keeps a 4-point margin inside the box so the rim is not taken for the
            // mark. It steps a third of a point, one pixel at this scale.
            for (double y = box.minY() + 4; y < box.maxY() - 4; y += 1 / kScale)
                for (double x = box.minX() + 4; x < box.maxX() - 4; x += 1 / kScale)
                    r.mark = std::max(r.mark, luminanceOf(at(x, y)));
            return r;
        };
        tick->setSelected(false);
        const Reading empty = read();
        tick->setSelected(true);
        const Reading ticked = read();
        // 3:1 is the usual contrast floor for shapes and controls, and 4.5:1 the floor for small
        // marks or text. The last check holds the tick mark to the stricter one.
        EXPECT_GE(contrastOf(empty.rim, empty.page), 3) << "the empty box shows on the page";
        EXPECT_GE(contrastOf(ticked.fill, ticked.page), 3) << "the ticked box stands out from the page";
        EXPECT_GE(contrastOf(ticked.fill, empty.fill), 3) << "ticked and unticked look apart";
        EXPECT_GE(contrastOf(ticked.mark, ticked.fill), 4.5) << "the mark reads on the ticked box";
    }
}

// A 10-digit number is refused with a toast. An 11-digit one sends a code request of type "8" and
// starts a 30-second countdown. A refusing reply leaves the button enabled with its first title.
// The reset form then sends a number without checking it locally.
TEST_F(LoginWindowTest, SmsButtonCountsDownThirtySecondsAndRecoversFromAFailure) {
    auto phone = Extension::ViewFromXib<VTPhoneLoginView>("VTPhoneLoginView");
    ASSERT_TRUE(phone);
    auto button = phone->codeBtn();

    phone->phoneF()->setText("1380013800");
    phone->getCode(*button);
    EXPECT_EQ(lastToast(), "请检查手机号");

    phone->phoneF()->setText("13800138000");
    phone->getCode(*button);
    waitForRequests(e::sdkhomeYzm);
    EXPECT_EQ(channelServer->lastRequest(e::sdkhomeYzm)->field("type"), "8");
    EXPECT_EQ(lastToast(), "验证码已发送");
    // The countdown title drops by one each second: 30 at sending, 29 after one second, 1 after
    // 29, and after 30 the button shows "重新获取" and is enabled again.
    EXPECT_EQ(button->currentTitle(), "剩余30秒");
    EXPECT_FALSE(button->isEnabled());
    advance(1);
    EXPECT_EQ(button->currentTitle(), "剩余29秒");
    advance(28);
    EXPECT_EQ(button->currentTitle(), "剩余1秒");
    advance(1);
    EXPECT_EQ(button->currentTitle(), "重新获取");
    EXPECT_TRUE(button->isEnabled());

    // A reply with "a" 0 toasts its "b" text, and no countdown starts: the title goes back to
    // "获取验证码" and the button stays enabled.
    channelServer->queueReply(e::sdkhomeYzm, reply(R"({"a":0,"b":"操作太频繁"})"));
    phone->getCode(*button);
    waitForRequests(e::sdkhomeYzm, 2);
    EXPECT_EQ(lastToast(), "操作太频繁");
    EXPECT_EQ(button->currentTitle(), "获取验证码");
    EXPECT_TRUE(button->isEnabled());

    // The reset form sends any number for a code; the server judges it.
    auto forget = Extension::ViewFromXib<VTSuForgetView>("VTSuForgetView");
    ASSERT_TRUE(forget);
    // The same 10-digit number the phone page refused goes out here as typed, with type "5", and
    // the countdown starts all the same.
    forget->numF()->setText("1380013800");
    forget->doSendCode(*forget->codeBtn());
    waitForRequests(e::sdkhomeYzm, 3);
    auto sent = channelServer->lastRequest(e::sdkhomeYzm);
    EXPECT_EQ(sent->field("sj"), "1380013800");
    EXPECT_EQ(sent->field("type"), "5");
    EXPECT_EQ(forget->codeBtn()->currentTitle(), "剩余30秒");
}

// Auto login with a reply that asks for the real-name check: the form comes before the
// notice, a new notice shows and its id is kept, and the picked sub-account finishes.
TEST_F(LoginWindowTest, AutoLoginLeadsThroughRealNameNoticeAndChooserToTheFinish) {
    // A saved name, password and login style 1, with auto login not turned off, make the window
    // log in by itself. The saved notice id 6 is older than the one the server will send.
    auto s = ShareVale::sharedInstance();
    s->setUserName("player01");
    s->setPassWord("secret01");
    s->setLoginStyle(1);
    s->setNoticeId(Value(6));
    // The reply carries a new password, "secret02", but the request is checked for the saved
    // "secret01". With frz 1 the real-name form shows no close button; the frz 0 reply in a later
    // test shows one.
    channelServer->setReply(
        e::loginDologin,
        R"({"z":1,"x":"ok","b":"player01","c":"secret02","sid":"s-9","isck":0,"rz":"1","frz":1,"nrz":0})");
    channelServer->setReply(e::loginIdcheck, R"({"z":1,"b":"认证成功","frz":0,"nrz":1})");
    // Id 7 differs from the saved 6, so this notice counts as new even with status 0.
    channelServer->setReply(e::sdkmsgGetmsg, R"({"code":1,"data":{"status":0,"id":7,"content":"今晚维护"}})");
    // A single sub-account. Its login_time, username and sign become the finish callback's
    // arguments.
    channelServer->setReply(
        e::loginxiaoXiaohao,
        R"({"data":[{"id":31,"nickname":"大号","username":"player01_31","sign":"sg","login_time":"1700000000","lasttime":"1"}],"headimage":"","msg":""})");

    auto vc = open();
    ASSERT_TRUE(vc);
    // Held weakly so the test can check later that the window is released once the test drops vc.
    std::weak_ptr<ui::Window> window = vc->keyWindow();
    // 0.6 seconds is enough for the automatic login to fire.
    advance(0.6);
    waitForRequests(e::loginDologin);
    EXPECT_EQ(channelServer->lastRequest(e::loginDologin)->field("b"), "secret01");
    EXPECT_EQ(s->sid().stringValue(), "s-9");
    EXPECT_EQ(s->loginStyle(), 1u);

    // One more second brings up the real-name form inside loginView. It has a hidden close button
    // and the commit button placed alone. No notice request goes out while the form is open.
    advance(1.0);
    auto form = vc->rzView();
    ASSERT_TRUE(contains(vc->loginView(), form));
    EXPECT_TRUE(form->closeBtn()->isHidden());
    EXPECT_EQ(form->rzBtnLeft()->constant(), VTLoginRzView::kCommitLeftAlone);
    settle();
    EXPECT_EQ(channelServer->count(e::sdkmsgGetmsg), 0);

    // A successful check sets isRz to 1 and removes the form, and only then is the notice fetched.
    form->nameF()->setText("张三");
    form->codeF()->setText("110101199001011234");
    form->doCommit();
    waitForRequests(e::loginIdcheck);
    EXPECT_EQ(s->isRz().intValue(), 1);
    EXPECT_FALSE(contains(vc->loginView(), form));
    waitForRequests(e::sdkmsgGetmsg);

    // The notice shows its content as a text view and its id 7 is stored. loginView stays hidden,
    // and the sub-account list is not requested, until "我知道了" is tapped.
    auto notice = driver.find<ui::TextView>("TextView");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), "今晚维护");
    EXPECT_EQ(s->noticeId().intValue(), 7);
    EXPECT_TRUE(vc->loginView()->isHidden());
    EXPECT_EQ(channelServer->count(e::loginxiaoXiaohao), 0);
    ASSERT_TRUE(driver.tapText("我知道了"));
    waitForRequests(e::loginxiaoXiaohao);
    EXPECT_FALSE(vc->loginView()->isHidden());
    // Once the notice is dismissed, no child view controller is left; the notice test below counts
    // a shown notice as one child.
    EXPECT_TRUE(vc->childViewControllers().empty());

    // Tapping the nickname stores it and reports the pick with xh set to the sub-account username.
    // Three tenths of a second later the finish callback runs once with that sub-account's values.
    ASSERT_TRUE(driver.tapText("大号"));
    EXPECT_EQ(s->xiaohao_nickName().stringValue(), "大号");
    waitForRequests(e::indexAdddllog);
    EXPECT_EQ(channelServer->lastRequest(e::indexAdddllog)->field("xh"), "player01_31");
    advance(0.3);
    EXPECT_EQ(finished.calls, 1);
    EXPECT_EQ(finished.logintime.stringValue(), "1700000000");
    EXPECT_EQ(finished.userName.stringValue(), "player01_31");
    EXPECT_EQ(finished.sign.stringValue(), "sg");
    EXPECT_EQ(finished.rzStatus.intValue(), 1);
    EXPECT_EQ(s->subUserName().stringValue(), "player01_31");
    EXPECT_EQ(s->xiaohao_id().intValue(), 31);
    EXPECT_EQ(s->isRz().intValue(), 1);
    // After the finish, the helper button is visible on the game window, has a report timer and a
    // failure block, and shares the login window's loginData.
    auto button = helper();
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(button->superview(), game.get());
    EXPECT_TRUE(button->hasTimer());
    EXPECT_TRUE(button->failedBlock());
    EXPECT_EQ(button->loginData(), vc->loginData());

    // Once the test drops its reference and 0.3 seconds pass, the login window is gone, the game
    // window is key again, and the failure callback was never called.
    vc.reset();
    advance(0.3);
    EXPECT_TRUE(window.expired());
    EXPECT_TRUE(game->isKeyWindow());
    EXPECT_EQ(failure.calls, 0);
}

// With saved notice id 5: the same id with status 0 is not shown, and status 1 shows it anyway. A
// new id 8 shows even with status 0. Null content is never shown, even when flagged and new.
TEST_F(LoginWindowTest, NoticeShowsOnlyWhenNewOrFlaggedAndNotNull) {
    struct Case {
        const char* data;
        bool shown;
    };
    const Case cases[] = {
        {R"({"status":0,"id":5,"content":"旧公告"})", false},
        {R"({"status":1,"id":5,"content":"置顶公告"})", true},
        {R"({"status":0,"id":8,"content":"新公告"})", true},
        {R"({"status":1,"id":9,"content":null})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // The server and the shared settings are put back for every row, so one row's reply or
        // stored notice id cannot carry into the next.
        channelServer->reset();
        channelServer->setAccountStandIn(true);
        auto s = ShareVale::sharedInstance();
        s->setNoticeId(Value(5));
        s->setUserName("player01");
        s->setPassWord("secret01");
        s->setLoginStyle(1);
        channelServer->setReply(e::sdkmsgGetmsg, std::string(R"({"code":1,"data":)") + c.data + "}");
        auto vc = open();
        ASSERT_TRUE(vc);
        waitForRequests(e::loginDologin);
        advance(1.0);
        waitForRequests(e::sdkmsgGetmsg);
        // A shown notice is one child view controller and holds back the sub-account list. When
        // nothing is shown, the list request follows at once.
        EXPECT_EQ(vc->childViewControllers().size(), c.shown ? 1u : 0u);
        if (!c.shown) waitForRequests(e::loginxiaoXiaohao);
        EXPECT_EQ(channelServer->count(e::loginxiaoXiaohao), c.shown ? 0 : 1);
        // Closing and waiting 0.3 seconds lets this row's window go before the next row opens
        // another.
        vc->goBackToPreviousWindow();
        advance(0.3);
    }
}

// A notice reply with code 0 skips the notice. The pick is refused with "a" 0, so an alert titled
// "提示" shows the server's "b" text. Its button removes the chooser and empties its data. The phone
// page is then visible, and the finish callback is never called.
TEST_F(LoginWindowTest, RefusedPickShowsTheServersWordAndItsButtonRemovesTheChooser) {
    channelServer->setReply(e::sdkmsgGetmsg, R"({"code":0,"msg":"无"})");
    channelServer->setReply(e::indexAdddllog, R"({"a":0,"b":"该小号已被封禁"})");
    auto vc = open();
    vc->pwdLoginWithName("player01", "secret01");
    waitForRequests(e::loginDologin);
    advance(1.0);
    waitForRequests(e::loginxiaoXiaohao);
    auto chooser = vc->subNameView();
    ASSERT_TRUE(contains(vc->loginView(), chooser));
    ASSERT_TRUE(driver.tapText("小号1"));
    waitForRequests(e::indexAdddllog);
    const auto& shown = ui::AlertRecorder::shared().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "提示");
    EXPECT_EQ(shown[0].message, "该小号已被封禁");
    auto alerts = ui::AlertRecorder::shared().visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    ASSERT_TRUE(std::dynamic_pointer_cast<ui::AlertController>(alerts[0])->triggerAction("确定"));
    EXPECT_FALSE(contains(vc->loginView(), chooser));
    EXPECT_TRUE(chooser->dataSource().empty());
    EXPECT_TRUE(ui::TestDriver::isVisible(*vc->phoneView()));
    EXPECT_EQ(finished.calls, 0);
}

// A sub-account list that never came leaves no empty chooser without a way on: the player
// is told, goes back to the pages, and the next login asks for the list again.
TEST_F(LoginWindowTest, ASubAccountListThatFailsTellsThePlayerAndTheNextLoginAsksAgain) {
    channelServer->setReply(e::sdkmsgGetmsg, R"({"code":0,"msg":"无"})");
    // A status 500 is queued for the first list request only; the retry after the second login
    // gets the standing reply.
    ChannelServer::Reply failing;
    failing.status = 500;
    channelServer->queueReply(e::loginxiaoXiaohao, failing);
    auto vc = open();
    vc->pwdLoginWithName("player01", "secret01");
    waitForRequests(e::loginDologin);
    advance(1.0);
    waitForRequests(e::loginxiaoXiaohao);
    auto alerts = ui::AlertRecorder::shared().visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    // The alert shows the window's own "服务器错误" text, not anything from the failed body.
    EXPECT_EQ(ui::AlertRecorder::shared().shown().at(0).message, "服务器错误");
    ASSERT_TRUE(std::dynamic_pointer_cast<ui::AlertController>(alerts[0])->triggerAction("确定"));
    EXPECT_FALSE(contains(vc->loginView(), vc->subNameView()));
    EXPECT_TRUE(ui::TestDriver::isVisible(*vc->pwdView()));

    // A second login asks for the list again, and picking from it finishes once, so the failure
    // left no stale state behind.
    vc->pwdLoginWithName("player01", "secret01");
    waitForRequests(e::loginDologin, 2);
    advance(1.0);
    waitForRequests(e::loginxiaoXiaohao, 2);
    ASSERT_TRUE(driver.tapText("小号1"));
    waitForRequests(e::indexAdddllog);
    advance(0.3);
    EXPECT_EQ(finished.calls, 1);
}

// A "z" of -3 toasts the "x" text and passes that text and code to the failure callback. The
// overlay is hidden once. Two seconds later no notice was requested and the password page is still
// shown.
TEST_F(LoginWindowTest, FailedLoginToastsReportsAndKeepsThePages) {
    channelServer->setReply(e::loginDologin, R"({"z":-3,"x":"密码错误"})");
    auto vc = open();
    vc->pwdLoginWithName("player01", "wrong01");
    waitForRequests(e::loginDologin);
    EXPECT_EQ(lastToast(), "密码错误");
    EXPECT_EQ(failure.calls, 1);
    EXPECT_EQ(failure.message.stringValue(), "密码错误");
    EXPECT_EQ(failure.code.intValue(), -3);
    EXPECT_EQ(ui::HUDRecorder::shared().count("overlayHide"), 1u);
    advance(2.0);
    EXPECT_EQ(channelServer->count(e::sdkmsgGetmsg), 0);
    EXPECT_TRUE(ui::TestDriver::isVisible(*vc->pwdView()));
}

// The one-click page's suggested name fills an empty field; one that comes after the
// player typed a name leaves that name.
TEST_F(LoginWindowTest, TheSuggestedNameNeverReplacesATypedOne) {
    // Two rounds: an empty field, then one with a typed name.
    for (const char* typed : {"", "mychoice01"}) {
        SCOPED_TRACE(typed);
        channelServer->reset();
        ChannelServer::Reply late;
        late.json = R"({"z":1,"b":"vt802461"})";
        // The suggestion arrives 200 ms late, after the test has already set the field. An empty
        // field expects the suggestion; a typed name expects itself.
        late.delayMs = 200;
        channelServer->setReply(e::loginOneRegister, late);
        auto vc = open();
        ASSERT_TRUE(vc);
        vc->randomView()->nameF()->setText(typed);
        waitForRequests(e::loginOneRegister);
        EXPECT_EQ(vc->randomView()->nameF()->text(), *typed ? typed : "vt802461");
        vc->goBackToPreviousWindow();
        advance(0.3);
    }
}

// Two rounds. With album access refused, login follows registration at once, with no toast and no
// picture saved. With access allowed, one PNG is saved with a toast, and login waits a second.
// Both rounds log in with the registered name as "z" and the password as "b".
TEST_F(LoginWindowTest, OneClickRegistrationSavesAPictureThenLogsIn) {
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "album allowed" : "album refused");
        channelServer->reset();
        channelServer->setAccountStandIn(true);
        ui::HUDRecorder::shared().clear();
        // Stored as a bool setting that the photo album is expected to read.
        foundation::Settings::shared().set("device.photoAlbumAccess", allowed);
        // The first round's login would log the second window in by itself.
        ShareVale::sharedInstance()->setLoginStyle(2);
        auto vc = open();
        vc->doRegisterWithName("newbie01", "pass0001");
        waitForRequests(e::loginRegister);
        settle();
        if (!allowed) {
            EXPECT_EQ(channelServer->count(e::loginDologin), 1);
            EXPECT_EQ(ui::HUDRecorder::shared().count("toast"), 0u);
            EXPECT_TRUE(device::PhotoAlbum::shared().savedImages().empty());
        } else {
            EXPECT_EQ(lastToast(), "注册成功，已截图");
            auto saved = device::PhotoAlbum::shared().savedImages();
            ASSERT_EQ(saved.size(), 1u);
            EXPECT_EQ(std::filesystem::path(saved[0]).extension(), ".png");
            EXPECT_EQ(channelServer->count(e::loginDologin), 0);
            advance(1.0);
            waitForRequests(e::loginDologin);
        }
        auto login = channelServer->lastRequest(e::loginDologin);
        ASSERT_TRUE(login);
        EXPECT_EQ(login->field("z"), "newbie01");
        EXPECT_EQ(login->field("b"), "pass0001");
        vc->goBackToPreviousWindow();
        advance(0.3);
    }
}

// The password field on the third page is snapshotted hidden and shown, and the two must differ,
// which proves the field is on screen. The registration picture's field must then match the shown
// version while the field itself is secure again.
TEST_F(LoginWindowTest, RegistrationPictureShowsThePasswordInClearAndTheFieldHidesItAgain) {
    channelServer->setAccountStandIn(true);
    foundation::Settings::shared().set("device.photoAlbumAccess", true);
    ShareVale::sharedInstance()->setLoginStyle(2);
    auto vc = open();
    // The registration page in view.
    auto pager = vc->scrollView();
    ASSERT_TRUE(pager);
    // The third page sits at twice the pager's width.
    pager->setContentOffset({pager->bounds().size.width * 2, 0}, false);
    advance(1);
    driver.layout();
    auto pwd = vc->randomView()->pwdF();
    ASSERT_TRUE(pwd);
    pwd->setText("pass0001");
    ASSERT_TRUE(pwd->isSecureTextEntry());
    auto top = HOBWindowManager::topWindow();
    ASSERT_TRUE(top);
    // The field's pixels in a picture of the window (as a text of their red values), with the
    // password hidden or shown.
    auto field = [&](const ui::Image& picture) {
        const ui::Rect r = pwd->convertRectToView(pwd->bounds(), nullptr);
        const double s = picture.pixelWidth() / top->bounds().size.width;
        std::string out;
        for (int y = static_cast<int>(r.minY() * s); y < static_cast<int>(r.maxY() * s); ++y)
            for (int x = static_cast<int>(r.minX() * s); x < static_cast<int>(r.maxX() * s); ++x)
                out += static_cast<char>(std::lround(picture.pixelAt(x, y).red * 255) / 16 + 'a');
        return out;
    };
    auto hidden = ui::snapshotView(*top, 0, true);
    pwd->setSecureTextEntry(false);
    auto shown = ui::snapshotView(*top, 0, true);
    // Secure entry is restored before registering, so the saved picture must reveal the password
    // by itself.
    pwd->setSecureTextEntry(true);
    ASSERT_TRUE(hidden && shown);
    ASSERT_NE(field(*hidden), field(*shown)) << "the field is on screen";

    vc->doRegisterWithName("newbie02", "pass0001");
    waitForRequests(e::loginRegister);
    settle();
    auto saved = device::PhotoAlbum::shared().savedImages();
    ASSERT_EQ(saved.size(), 1u);
    auto picture = ui::Image::fromFile(saved[0]);
    ASSERT_TRUE(picture);
    EXPECT_EQ(field(*picture), field(*shown));
    EXPECT_TRUE(pwd->isSecureTextEntry());
    vc->goBackToPreviousWindow();
    advance(0.3);
}

// Only a "z" of "-2", sent as a string, locks the game; -1 and 0 do not. Nothing is reported
// within the first second after the timer starts. One report goes out after kReportInterval.
TEST_F(LoginWindowTest, OnlineReportLocksTheTopWindowOnlyOnMinusTwo) {
    struct Case {
        const char* reply;
        bool locked;
    };
    const Case cases[] = {
        {R"({"z":"-2","b":"今日时长已用完"})", true},
        {R"({"z":-1,"b":"x"})", false},
        {R"({"z":0,"b":"x"})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        channelServer->reset();
        channelServer->setReply(e::loginSetTime, c.reply);
        ShareVale::sharedInstance()->setUserName("player01");
        // Works on a copy of the subview list, since removing each view changes the list being
        // walked.
        for (auto& v : std::vector<ui::ViewPtr>(game->subviews())) v->removeFromSuperview();
        HOBHelperBtn::reset();
        HelperButton::shared()->startTimer();
        advance(1);
        settle();
        EXPECT_EQ(channelServer->count(e::loginSetTime), 0);
        advance(HOBHelperBtn::kReportInterval);
        waitForRequests(e::loginSetTime);
        // A lock lands on the game window and shows its own constant title and message, not the
        // server's "b" text.
        auto lock = driver.find<VTGameOverView>("VTGameOverView");
        EXPECT_EQ(lock != nullptr, c.locked);
        // The lock stops the report; its cancelled timer stays until a logout clears it.
        ASSERT_TRUE(HOBHelperBtn::shared()->timer());
        EXPECT_EQ(HOBHelperBtn::shared()->timer()->isCancelled(), c.locked);
        if (lock) {
            EXPECT_EQ(lock->superview(), game.get());
            EXPECT_TRUE(driver.findByText(VTGameOverView::kTitle));
            EXPECT_TRUE(driver.findByText(VTGameOverView::kMessage));
            EXPECT_FALSE(driver.findByText("今日时长已用完"));
        }
    }
}

// With auto login turned off, no login is sent after 0.6 seconds, the first button is current and
// the saved name is filled in. Tapping tag 11 scrolls to 300, selects it and centres the indicator
// under it; tapping it again stays put. A 200-point drag to the left settles at 600 on tag 12.
TEST_F(LoginWindowTest, PagerFollowsItsButtonsAndDragsAndStaysPutWithoutAutoLogin) {
    auto s = ShareVale::sharedInstance();
    s->setUserName("player01");
    s->setPassWord("secret01");
    s->setLoginStyle(1);
    s->setIsNotAutoLogin(true);
    auto vc = open();
    ASSERT_TRUE(vc);
    advance(0.6);
    settle();
    EXPECT_EQ(channelServer->count(e::loginDologin), 0);
    auto pager = vc->scrollView();
    EXPECT_EQ(vc->nowBtn(), vc->oneBtn());
    EXPECT_EQ(vc->pwdView()->nameF()->text(), "player01");

    // Tag 11 is the second page's button. The offsets show 300 points per page, so tag 12 belongs
    // to the page at 600.
    auto second = std::dynamic_pointer_cast<ui::Button>(vc->btnsView()->viewWithTag(11));
    driver.tap(second);
    advance(0.3);
    EXPECT_EQ(pager->contentOffset().x, 300);
    EXPECT_EQ(vc->nowBtn(), second);
    EXPECT_TRUE(second->isSelected());
    EXPECT_FALSE(vc->oneBtn()->isSelected());
    EXPECT_EQ(Extension::centerX(*vc->indicator()), Extension::centerX(*second));
    driver.tap(second);
    advance(0.3);
    EXPECT_EQ(pager->contentOffset().x, 300);
    EXPECT_TRUE(second->isSelected());

    ui::Point centre = ui::TestDriver::screenCenter(*pager);
    driver.drag(centre, {centre.x - 200, centre.y});
    advance(1.0);
    EXPECT_EQ(pager->contentOffset().x, 600);
    EXPECT_EQ(vc->nowBtn()->tag(), 12);
}

// With frz 0 the form shows its close button and places the commit button paired. "稍后认证" removes
// the form and clears the typed name. The login goes on to the notice and the list, with no
// identity check sent.
TEST_F(LoginWindowTest, ClosingTheOptionalRealNameFormGoesOnToTheNoticeAndChooser) {
    channelServer->setReply(e::loginDologin, R"({"z":1,"b":"player01","rz":1,"frz":0,"nrz":0})");
    auto vc = open();
    vc->pwdLoginWithName("player01", "secret01");
    waitForRequests(e::loginDologin);
    advance(1.0);
    auto form = vc->rzView();
    ASSERT_TRUE(contains(vc->loginView(), form));
    EXPECT_FALSE(form->closeBtn()->isHidden());
    EXPECT_EQ(form->rzBtnLeft()->constant(), VTLoginRzView::kCommitLeftPaired);
    form->nameF()->setText("张三");
    ASSERT_TRUE(driver.tapText("稍后认证"));
    EXPECT_FALSE(contains(vc->loginView(), form));
    EXPECT_EQ(form->nameF()->text(), "");
    waitForRequests(e::sdkmsgGetmsg);
    waitForRequests(e::loginxiaoXiaohao);
    EXPECT_EQ(channelServer->count(e::loginIdcheck), 0);
    EXPECT_TRUE(contains(vc->loginView(), vc->subNameView()));
}

// An empty name and a nine-character one are refused with a toast. An eight-character name is sent
// as "x" and added as the chooser's second entry. Across all three rows only one request goes out.
TEST_F(LoginWindowTest, NewSubAccountNamesAreOneToEightUnits) {
    ShareVale::sharedInstance()->setUserName("player01");
    auto chooser = Extension::ViewFromXib<VTSubView>("VTSubView");
    ASSERT_TRUE(chooser);
    game->addSubview(chooser);
    struct Case {
        const char* name;
        bool sent;
    };
    const Case cases[] = {{"", false}, {"一二三四五六七八九", false}, {"一二三四五六七八", true}};
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::HUDRecorder::shared().clear();
        // Each press opens one alert titled "添加新小号" with a single text field, whose placeholder
        // names the limit.
        chooser->addSub(*ui::make<ui::Button>());
        auto alerts = ui::AlertRecorder::shared().visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        auto alert = std::dynamic_pointer_cast<ui::AlertController>(alerts[0]);
        EXPECT_EQ(alert->title(), "添加新小号");
        EXPECT_EQ(alert->textFields().at(0)->placeholder(), "名称不能超过8个字符");
        alert->textFields()[0]->setText(c.name);
        ASSERT_TRUE(alert->triggerAction("确认"));
        if (c.sent) {
            // ++sent waits for the request this accepted row adds, on top of earlier ones.
            waitForRequests(e::loginxiaoAddxiaohao, ++sent);
            EXPECT_EQ(channelServer->lastRequest(e::loginxiaoAddxiaohao)->field("x"), c.name);
            ASSERT_EQ(chooser->dataSource().size(), 2u);
            EXPECT_EQ(chooser->dataSource()[1]->nickname().stringValue(), c.name);
        } else {
            EXPECT_EQ(lastToast(), "请输入有效字符");
        }
    }
    settle();
    EXPECT_EQ(channelServer->count(e::loginxiaoAddxiaohao), 1);
}

// A 5-character password toasts without a request. With 6 characters the form sends, toasts
// success, and stays under its cover. Half a second later both form and cover are removed and the
// fields cleared.
TEST_F(LoginWindowTest, PasswordResetClosesWithItsCoverHalfASecondAfterTheToast) {
    auto cover = ui::make<ui::View>(game->bounds());
    game->addSubview(cover);
    auto form = Extension::ViewFromXib<VTSuForgetView>("VTSuForgetView");
    form->setIsShowCover(true);
    cover->addSubview(form);
    form->numF()->setText("13800138000");
    form->pwdF()->setText("12345");
    form->codeF()->setText("6666");
    form->doCommit();
    EXPECT_EQ(lastToast(), "密码不少于6位");
    form->pwdF()->setText("123456");
    form->doCommit();
    waitForRequests(e::sdkhomeForgetpassword);
    EXPECT_EQ(lastToast(), "密码修改成功");
    EXPECT_EQ(form->superview(), cover.get());
    advance(0.5);
    EXPECT_EQ(form->superview(), nullptr);
    EXPECT_EQ(cover->superview(), nullptr);
    EXPECT_EQ(form->numF()->text(), "");
}

// With no scheme installed, the box download page opens with ag set to agent7 from SetUp. With
// "fennbox" installed, the app URL with game id 88 opens. The installed scheme is lowercase while
// the URL writes it mixed case, and URL schemes are matched without regard to case.
TEST_F(LoginWindowTest, QuickLoginOpensTheBoxAppOrItsDownloadPage) {
    auto quick = Extension::ViewFromXib<VTQuickLoginView>("VTQuickLoginView");
    ASSERT_TRUE(quick);
    auto& opener = device::UrlOpener::shared();
    opener.setInstalledSchemes({});
    quick->doBtnClick();
    opener.setInstalledSchemes({"fennbox"});
    quick->doBtnClick();
    EXPECT_EQ(opener.opened(),
              (std::vector<std::string>{e::boxPage() + "?ag=agent7", "fennBox://quickLogin&88"}));
}

// javascript, file and non-URL addresses neither load into the page nor open from its button. A
// non-http box address does not open from the real-name form. The http page and box address open
// in that order, so the opened list holds exactly those two.
TEST_F(LoginWindowTest, AddressesFromTheServerOpenOrLoadOnlyOverHttp) {
    auto& opener = device::UrlOpener::shared();
    auto page = Extension::ViewFromXib<VTLoginWebView>("VTLoginWebView");
    ASSERT_TRUE(page);
    page->setName("实名奖励领取");
    EXPECT_EQ(page->titleL()->text(), "实名奖励领取");
    page->setIsShowMore(false);
    EXPECT_TRUE(page->moreBtn()->isHidden());
    // Each refused address is also pressed through the more button; nothing opened is checked
    // once, after the form's refused address.
    for (const char* address : {"javascript:alert(1)", "file:///etc/passwd", "不是网址"}) {
        SCOPED_TRACE(address);
        page->setUrl(address);
        EXPECT_EQ(page->webView()->URL(), "");
        page->doMoreBtnClick();
    }
    auto form = Extension::ViewFromXib<VTLoginRzView>("VTLoginRzView");
    ShareVale::sharedInstance()->setIosWapBoxUrl(Value("fennBox://wap"));
    form->doReceive();
    EXPECT_TRUE(opener.opened().empty());

    std::string web = channelServer->baseUrl() + "Agreement/Information2";
    page->setUrl(web);
    EXPECT_EQ(page->webView()->URL(), web);
    page->doMoreBtnClick();
    ShareVale::sharedInstance()->setIosWapBoxUrl(Value("http://127.0.0.1/box/player01"));
    form->doReceive();
    EXPECT_EQ(opener.opened(), (std::vector<std::string>{web, "http://127.0.0.1/box/player01"}));
}

}  // namespace
