#include "sdk/channel/usercentre/VTSuUserVC.h"

#include <algorithm>

#include "platform/device/Pasteboard.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MoneyText.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Alert.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "sdk/channel/core/EndpointPaths.h"
#include "sdk/channel/core/Endpoints.h"
#include "sdk/channel/core/HOBMessage.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/URLEncode.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/NibKit.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "sdk/channel/core/ui/VTExtension.h"
#include "sdk/channel/core/ui/VTImageTitleSpacing.h"
#include "sdk/channel/core/ui/VTScenes.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/login/LoginPages.h"
#include "sdk/channel/login/LoginSteps.h"
#include "sdk/channel/usercentre/BoxPage.h"
#include "sdk/channel/usercentre/SuRequest.h"
#include "sdk/channel/usercentre/UserCentrePages.h"
#include "sdk/channel/usercentre/VTSuPhoneForms.h"
#include "sdk/channel/usercentre/VTSuSubNameVC.h"
#include "sdk/channel/usercentre/VTSuWebVC.h"

namespace channel {
namespace {

using foundation::Value;

constexpr const char* kHeaderColor = "#6036E7";
constexpr double kRowHeight = 50;

ui::Color setColor() { return ui::Color::white(1.0 / 3); }
ui::Color unsetColor() { return KQExtention::colorWithHexString(VTSuUserVC::kUnsetColor); }

// A page of the user centre's storyboard, or null when that page is not registered.
ui::ViewControllerPtr scenePage(const char* identifier) {
    if (!ui::SceneRegistry::shared().hasScene(VTScenes::kSuTabBarVC, identifier)) {
        foundation::log(foundation::LogLevel::Info, "channel", std::string("user centre: no page ") + identifier);
        return nullptr;
    }
    return VTScenes::instantiateViewController(VTScenes::kSuTabBarVC, identifier);
}

std::shared_ptr<ui::View> card(ui::View& parent, ui::Rect frame) {
    auto v = ui::make<ui::View>(frame);
    v->setBackgroundColor(ui::Color::whiteColor());
    parent.addSubview(v);
    return v;
}

// A full-width row of a card: a plain button with the caption on the left; the caller puts
// its value labels on it.
std::shared_ptr<ui::Button> row(ui::View& parent, double y, const std::string& caption) {
    const double width = parent.bounds().size.width;
    auto b = ui::make<ui::Button>(ui::Rect{0, y, width, kRowHeight});
    b->addSubview(nibkit::label(ui::Rect{15, 15, 120, 20}, caption, 14));
    parent.addSubview(b);
    return b;
}

std::shared_ptr<ui::Label> valueLabel(ui::View& parent, double width = 180) {
    auto l = nibkit::label(ui::Rect{parent.bounds().size.width - width - 15, 15, width, 20}, "", 13, unsetColor());
    l->setTextAlignment(ui::TextAlignment::Right);
    parent.addSubview(l);
    return l;
}

// An on/off switch drawn as a button: selected is on, a green pill with a white "开";
// off is a light grey pill with a dark "关".
std::shared_ptr<ui::Button> switchButton(ui::View& parent) {
    auto b = nibkit::button(ui::Rect{parent.bounds().size.width - 60, 12, 46, 26}, "关", ui::Color::white(0.3),
                            ui::Color::clear());
    b->setBackgroundImage(VTColor::imageWithColor(ui::Color::white(0.88)), ui::ControlStateNormal);
    b->setBackgroundImage(VTColor::imageWithColor(ui::Color::rgb255(36, 128, 62)), ui::ControlStateSelected);
    b->setTitle("开", ui::ControlStateSelected);
    b->setTitleColor(ui::Color::whiteColor(), ui::ControlStateSelected);
    b->layer().setCornerRadius(13);
    b->layer().setMasksToBounds(true);
    parent.addSubview(b);
    return b;
}

// A balance column of the account card: the amount over its caption.
std::shared_ptr<ui::Label> balance(ui::View& parent, double x, double width, const std::string& caption,
                                   std::shared_ptr<ui::Button>& tapOut) {
    auto b = ui::make<ui::Button>(ui::Rect{x, 110, width, 50});
    auto amount = nibkit::label(ui::Rect{0, 2, width, 22}, "", 16, ui::Color::rgb255(184, 82, 0));
    amount->setTextAlignment(ui::TextAlignment::Center);
    auto name = nibkit::label(ui::Rect{0, 26, width, 18}, caption, 12, ui::Color::white(0.4));
    name->setTextAlignment(ui::TextAlignment::Center);
    b->addSubview(amount);
    b->addSubview(name);
    parent.addSubview(b);
    tapOut = b;
    return amount;
}

}  // namespace

// ---- the scene

void VTSuUserVC::loadView() {
    const ui::Rect screen = ui::Screen::main().bounds();
    const double width = screen.size.width;
    const double inner = width - 30;
    auto root = ui::make<ui::View>(screen);
    root->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
    auto scroll = ui::make<ui::ScrollView>(screen);
    root->addSubview(scroll);
    auto weak = weakSelf<VTSuUserVC>();

    auto header = ui::make<ui::ImageView>(ui::Rect{0, 0, width, 200});
    scroll->addSubview(header);
    auto back = nibkit::button(ui::Rect{10, 28, 50, 30}, "返回", ui::Color::whiteColor(), ui::Color::clear());
    scroll->addSubview(back);
    auto title = nibkit::label(ui::Rect{0, 28, width, 30}, "个人中心", 17, ui::Color::whiteColor());
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setUserInteractionEnabled(false);
    scroll->addSubview(title);
    nibkit::onTap(back, weak, &VTSuUserVC::goBack);

    // The account card.
    auto user = card(*scroll, {15, 70, inner, 170});
    auto icon = ui::make<ui::ImageView>(ui::Rect{15, 15, 60, 60});
    Extension::setLayerCornerRadius(*icon, 30);
    auto nick = nibkit::label(ui::Rect{85, 15, inner - 100, 22}, "", 16);
    auto vip = ui::make<ui::ImageView>(ui::Rect{85, 42, 50, 18});
    auto pay = ui::make<ui::ImageView>(ui::Rect{85, 42, 50, 18});
    auto name = nibkit::label(ui::Rect{85, 64, inner - 160, 18}, "", 13, ui::Color::white(0.4));
    auto copy = nibkit::button(ui::Rect{inner - 60, 62, 45, 22}, "复制");
    copy->titleLabel()->setFont(ui::Font::boldSystemFont(13));
    auto subNick = nibkit::label(ui::Rect{85, 86, inner - 100, 18}, "", 13, ui::Color::white(0.4));
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{icon, nick, vip, pay, name, copy, subNick})
        user->addSubview(v);
    nibkit::onTap(copy, weak, &VTSuUserVC::doCopy);
    std::shared_ptr<ui::Button> ptbTap, djqTap, xinTap;
    const double column = inner / 3;
    auto ptb = balance(*user, 0, column, "平台币", ptbTap);
    auto djq = balance(*user, column, column, "代金券", djqTap);
    auto xin = balance(*user, 2 * column, column, "星币", xinTap);
    nibkit::onTap(ptbTap, weak, &VTSuUserVC::goToPtbVc);
    nibkit::onTap(djqTap, weak, &VTSuUserVC::goToBillVc);
    nibkit::onTap(xinTap, weak, &VTSuUserVC::goToStarsVc);
    std::weak_ptr<ui::ImageView> weakPay = pay;
    // The pay-level badge's left offset from the VIP badge's place.
    payPicLeft_ = std::make_shared<ui::LayoutConstraint>(
        kPayPicLeftAlone,
        [weakPay](double left) {
            if (auto p = weakPay.lock()) Extension::setX(*p, 80 + left);
        },
        user);

    // The voucher summary.
    auto coupon = card(*scroll, {15, 255, inner, 70});
    auto couponTap = ui::make<ui::Button>(ui::Rect{0, 0, inner, 70});
    coupon->addSubview(couponTap);
    coupon->addSubview(nibkit::label(ui::Rect{15, 25, 120, 20}, "我的代金券", 14));
    auto couponMoney = nibkit::label(ui::Rect{inner - 175, 14, 160, 24}, "", 18, ui::Color::rgb255(200, 52, 40));
    couponMoney->setTextAlignment(ui::TextAlignment::Right);
    auto couponNum = nibkit::label(ui::Rect{inner - 175, 40, 160, 18}, "", 12, ui::Color::white(0.4));
    couponNum->setTextAlignment(ui::TextAlignment::Right);
    coupon->addSubview(couponMoney);
    coupon->addSubview(couponNum);
    nibkit::onTap(couponTap, weak, &VTSuUserVC::goToCouponVc);

    // The shortcuts.
    auto btns = card(*scroll, {15, 340, inner, 80});
    const char* captions[] = {"游戏盒子", "消息中心", "智能客服", "我的预约"};
    const char* icons[] = {"vt_su_box.png", "vt_su_message.png", "vt_su_service.png", "vt_su_booking.png"};
    const double quarter = inner / 4;
    for (long i = 0; i < 4; ++i) {
        auto b = ui::make<ui::Button>(ui::Rect{quarter * i, 0, quarter, 80});
        b->setTag(kBoxTag + i);
        b->setTitle(captions[i]);
        b->setTitleColor(ui::Color::white(0.2));
        b->titleLabel()->setFont(ui::Font::systemFont(12));
        b->setImage(VTColor::sdkImageNamed(icons[i]), ui::ControlStateNormal);
        btns->addSubview(b);
        // Each icon over its caption.
        b->layoutIfNeeded();
        VTImageTitleSpacing::layoutButtonWithEdgeInsetsStyle(*b, VTImageTitleSpacing::ImageTop, 6);
    }
    auto msgNum = nibkit::label(ui::Rect{quarter * 2 - 30, 8, 20, 18}, "", 11, ui::Color::whiteColor());
    msgNum->setTextAlignment(ui::TextAlignment::Center);
    msgNum->setBackgroundColor(ui::Color::rgb255(210, 40, 40));
    Extension::setLayerCornerRadius(*msgNum, 9);
    msgNum->setHidden(true);
    btns->addSubview(msgNum);

    // The account rows.
    auto info = card(*scroll, {15, 435, inner, 4 * kRowHeight});
    nibkit::onTap(row(*info, 0, "小号管理"), weak, &VTSuUserVC::goToSubNameVC);
    auto phoneRow = row(*info, kRowHeight, "");
    auto mobileTitle = std::dynamic_pointer_cast<ui::Label>(phoneRow->subviews().back());
    auto mobile = valueLabel(*phoneRow);
    nibkit::onTap(phoneRow, weak, &VTSuUserVC::showBangView);
    auto rzRow = row(*info, 2 * kRowHeight, "实名认证");
    auto rz = valueLabel(*rzRow);
    nibkit::onTap(rzRow, weak, &VTSuUserVC::goToRz);
    nibkit::onTap(row(*info, 3 * kRowHeight, "修改密码"), weak, &VTSuUserVC::showForgetView);

    // The settings.
    auto settings = card(*scroll, {15, 650, inner, 3 * kRowHeight});
    auto autoLogin = switchButton(*row(*settings, 0, "自动登录"));
    auto suspend = switchButton(*row(*settings, kRowHeight, "显示悬浮窗"));
    auto version = valueLabel(*row(*settings, 2 * kRowHeight, "版本号"));
    autoLogin->addTarget(
        [weak](ui::Control& c) {
            if (auto self = weak.lock()) self->doAutoLoginBtnClick(c);
        },
        ui::ControlEventTouchUpInside);
    suspend->addTarget(
        [weak](ui::Control& c) {
            if (auto self = weak.lock()) self->doShowOrHideSuspenBtn(c);
        },
        ui::ControlEventTouchUpInside);
    auto logout = nibkit::button(ui::Rect{30, 820, width - 60, 44}, "退出登录");
    scroll->addSubview(logout);
    nibkit::onTap(logout, weak, &VTSuUserVC::doLogout);
    scroll->setContentSize({width, 900});
    scroll->setContentInsetAdjustmentBehavior(ui::ContentInsetAdjustmentBehavior::Never);
    // The page is drawn under a 20-point status bar: its first 20 points stay above the
    // scroll view's top.
    scroll->setContentInset({-20, 0, 0, 0});
    scroll->setContentOffset({0, 20});
    auto strip = ui::make<ui::ImageView>(ui::Rect{0, 0, width, 20});
    strip->setContentMode(ui::ContentMode::ScaleToFill);
    root->addSubview(strip);
    statusStrip_ = strip;
    setView(root);

    scrollView_ = scroll;
    onePic_ = header;
    userView_ = user;
    couponView_ = coupon;
    btnsView_ = btns;
    infoView_ = info;
    setView_ = settings;
    iconView_ = icon;
    vipPic_ = vip;
    payPic_ = pay;
    nickL_ = nick;
    nameL_ = name;
    xiaohao_nickL_ = subNick;
    ptbL_ = ptb;
    djqL_ = djq;
    xinL_ = xin;
    couponMoneyL_ = couponMoney;
    couponNumL_ = couponNum;
    msgNumL_ = msgNum;
    mobileTitleL_ = mobileTitle;
    mobileL_ = mobile;
    rzL_ = rz;
    autoLoginBtn_ = autoLogin;
    suspendStatusBtn_ = suspend;
    versionL_ = version;
}

void VTSuUserVC::viewWillLayoutSubviews() {
    auto root = view();
    auto scroll = scrollView();
    if (!scroll) return;
    const ui::Size size = root->bounds().size;
    // The screen's inset: the page is full screen, and may be laid out before it is shown.
    const double top = std::max(20.0, ui::Screen::main().safeAreaInsets().top);
    double bottom = size.height;
    if (auto tabs = tabBarController()) {
        auto bar = tabs->tabBar();
        if (bar && !bar->isHidden()) bottom = std::min(bottom, bar->convertRectToView(bar->bounds(), root.get()).minY());
    }
    scroll->setFrame({0, top, size.width, std::max(0.0, bottom - top)});
    if (auto strip = statusStrip_.lock()) {
        strip->setFrame({0, 0, size.width, top});
        if (auto header = onePic()) strip->setImage(header->image());
    }
}

void VTSuUserVC::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    _initUI();
}

void VTSuUserVC::_initUI() {
    if (auto scroll = scrollView()) scroll->setContentInsetAdjustmentBehavior(ui::ContentInsetAdjustmentBehavior::Never);
    if (auto l = versionL()) l->setText(endpoint::sdkVersion());
    if (auto header = onePic()) header->setImage(VTColor::imageWithColor(KQExtention::colorWithHexString(kHeaderColor)));
    auto share = ShareVale::sharedInstance();
    if (auto b = autoLoginBtn()) b->setSelected(!share->isNotAutoLogin());
    if (auto b = suspendStatusBtn()) b->setSelected(!share->isHideSuspend());
    if (auto pay = payPic()) {
        pay->setUserInteractionEnabled(true);
        auto weak = weakSelf<VTSuUserVC>();
        pay->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto self = weak.lock()) self->goToWebVc();
        }));
    }
    loadData();
}

void VTSuUserVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
    // The first appearance follows viewDidLoad's load; later ones refresh the summary.
    if (!isFirst_) {
        isFirst_ = true;
        return;
    }
    loadData();
}

void VTSuUserVC::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void VTSuUserVC::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    if (isLayout_) return;
    if (auto v = userView_.lock()) Extension::setShadowWithCornerRadius(*v, 10, 3, {0, 2});
    for (const auto& weakCard : {couponView_, btnsView_, infoView_, setView_})
        if (auto v = weakCard.lock()) Extension::setShadowWithRadius(*v, 10);
    if (auto btns = btnsView()) {
        auto weak = weakSelf<VTSuUserVC>();
        for (long tag = kBoxTag; tag <= kBookingTag; ++tag) {
            auto b = std::dynamic_pointer_cast<ui::Button>(btns->viewWithTag(tag));
            if (!b) continue;
            b->addTarget(
                [weak](ui::Control& c) {
                    if (auto self = weak.lock()) self->goToOtherVC(c);
                },
                ui::ControlEventTouchUpInside);
            VTImageTitleSpacing::layoutButtonWithEdgeInsetsStyle(*b, VTImageTitleSpacing::ImageTop, 4);
        }
    }
    isLayout_ = true;
}

// ---- the summary

void VTSuUserVC::toast(const std::string& text) {
    if (isViewLoaded()) HOBMessage::showMessage(text, view());
}

void VTSuUserVC::loadData() {
    auto share = ShareVale::sharedInstance();
    auto weak = weakSelf<VTSuUserVC>();
    // Only the summary asked last fills the page: an older one answered after it would put
    // back the balances and rows it replaced.
    const std::uint64_t asked = ++summariesAsked_;
    SuRequest::post(
        endpoint::sdkhomexiaoIndex,
        {{"username", share->userName()},
         {"appid", share->appID()},
         {"gid", share->gameID()},
         {"xiaohao_id", share->xiaohao_id()},
         {"cpsId", share->chanelid()}},
        [weak, asked](const Value& reply) {
            auto self = weak.lock();
            if (!self || asked != self->summariesAsked_) return;
            // A summary that is no object counts as none: the page keeps what it shows.
            if (!SuRequest::accepted(reply) || !reply["c"].isDictionary()) {
                SuRequest::toast(reply["b"], self->view());
                return;
            }
            self->dic_ = reply["c"];
            self->setUpUI();
        },
        [weak, asked] {
            auto self = weak.lock();
            if (self && asked == self->summariesAsked_) self->toast(SuRequest::kServerError);
        });
}

void VTSuUserVC::setUpUI() {
    const Value& uinfo = dic_["uinfo"];
    VTExtension::setGameIconWithUrlStr(iconView(), uinfo["avatar"].stringValue(), kNoPic);
    const std::string vippic = uinfo["vippic"].stringValue();
    if (auto vip = vipPic()) {
        vip->setHidden(vippic.empty());
        if (!vippic.empty()) VTExtension::setGameIconWithUrlStr(vip, vippic, "");
    }
    if (payPicLeft_) payPicLeft_->setConstant(vippic.empty() ? kPayPicLeftAlone : kPayPicLeftWithVip);
    VTExtension::setGameIconWithUrlStr(payPic(), uinfo["paypic"].stringValue(), "");
    auto share = ShareVale::sharedInstance();
    if (auto l = xiaohao_nickL()) l->setText("小号名：" + share->xiaohao_nickName().stringValue());
    const std::string nickname = uinfo["nicename"].stringValue();
    if (auto l = nickL()) l->setText(nickname.empty() ? "昵称" : nickname);
    if (auto l = nameL()) l->setText("账号：" + uinfo["user_login"].stringValue());
    if (auto l = ptbL()) l->setText(uinfo["money"].stringValue());
    if (auto l = djqL()) l->setText(uinfo["djq"].stringValue());
    if (auto l = xinL()) l->setText(uinfo["starcoin"].stringValue());
    setIsBang(uinfo["ismobile"].boolValue());
    setIsRz(uinfo["id_card"].boolValue());
    const Value& coupon = dic_["coupon"];
    if (auto l = couponMoneyL())
        l->setAttributedText(URLEncode::getPriceAttribute("￥" + foundation::money::figure(coupon["money"].stringValue(), "money"),
                                                          ui::Font::systemFont(14, ui::FontWeight::Medium)));
    if (auto l = couponNumL()) l->setText("共" + coupon["count"].stringValue() + "张");
    if (auto l = msgNumL()) {
        const Value& unread = uinfo["weidu"];
        l->setHidden(unread.intValue() < 1);
        if (unread.intValue() >= 1) l->setText(unread.stringValue());
    }
}

void VTSuUserVC::setIsBang(bool bound) {
    isBang_ = bound;
    if (auto l = mobileTitleL()) l->setText(bound ? "更换手机号" : "手机绑定");
    if (auto l = mobileL()) {
        l->setText(bound ? dic_["uinfo"]["mobile"].stringValue() : "去绑定");
        l->setTextColor(bound ? setColor() : unsetColor());
    }
}

void VTSuUserVC::setIsRz(bool passed) {
    isRz_ = passed;
    if (auto l = rzL()) {
        l->setText(passed ? "已认证" : "未认证");
        l->setTextColor(passed ? setColor() : unsetColor());
    }
}

// ---- pushed pages

void VTSuUserVC::push(const ui::ViewControllerPtr& page) {
    auto nav = navigationController();
    // Only from the top of the stack: a second tap on an entry while its page slides in
    // would push that page again, and send its requests again.
    if (page && nav && nav->topViewController().get() == this) nav->pushViewController(page, true);
}

void VTSuUserVC::pushBills(bool ptb, bool stars) {
    auto page = scenePage("VTSuBillVC");
    if (auto bills = std::dynamic_pointer_cast<SuBillPage>(page)) {
        bills->setIsPtb(ptb);
        bills->setIsStars(stars);
    }
    push(page);
}

void VTSuUserVC::goToPtbVc() { pushBills(true, false); }
void VTSuUserVC::goToStarsVc() { pushBills(false, true); }
void VTSuUserVC::goToBillVc() { pushBills(false, false); }
void VTSuUserVC::goToCouponVc() { push(scenePage("VTSuCouponVC")); }

void VTSuUserVC::goToSubNameVC() {
    auto page = std::dynamic_pointer_cast<VTSuSubNameVC>(scenePage("VTSuSubNameVC"));
    if (!page) return;
    page->setIconUrl(dic_["uinfo"]["avatar"].stringValue());
    auto weak = weakSelf<VTSuUserVC>();
    page->setLogoutBlock([weak] {
        if (auto self = weak.lock()) self->doLogout();
    });
    push(page);
}

void VTSuUserVC::goToWebVc() {
    auto page = std::dynamic_pointer_cast<VTSuWebVC>(scenePage("VTSuWebVC"));
    if (!page) return;
    page->setName("用户头衔等级说明");
    page->setUrl(endpoint::url(endpoint::agreementTx));
    page->setIsShowSuperVc(true);
    push(page);
}

void VTSuUserVC::goToOtherVC(ui::Control& sender) {
    switch (sender.tag()) {
        case kBoxTag:
            openBoxPage();
            return;
        case kMessageTag: {
            auto page = scenePage("VTUserMsgVC");
            if (auto messages = std::dynamic_pointer_cast<SuMessagePage>(page)) {
                auto weak = weakSelf<VTSuUserVC>();
                messages->setRefreshBlock([weak] {
                    if (auto self = weak.lock()) self->lowerMessageBadge();
                });
            }
            push(page);
            return;
        }
        case kChatTag: {
            auto page = std::dynamic_pointer_cast<VTSuWebVC>(scenePage("VTSuWebVC"));
            if (!page) return;
            page->setName("智能客服");
            page->setUrl(foundation::Settings::shared().string(kChatSetting));
            page->setIsShowSuperVc(true);
            push(page);
            return;
        }
        default:
            push(scenePage("VTSuOrderVC"));
    }
}

void VTSuUserVC::lowerMessageBadge() {
    auto badge = msgNumL();
    if (!badge) return;
    const int unread = Value(badge->text()).intValue();
    badge->setText(std::to_string(std::max(unread - 1, 0)));
    if (unread <= 1) badge->setHidden(true);
}

// ---- forms over the page

std::shared_ptr<ui::View> VTSuUserVC::coverView() {
    if (!coverView_) {
        coverView_ = ui::make<ui::View>(view()->frame());
        coverView_->setBackgroundColor(ui::Color::black().withAlpha(0.2));
    }
    return coverView_;
}

void VTSuUserVC::showOnCover(const std::shared_ptr<ui::View>& form) {
    if (!form) return;
    auto cover = coverView();
    cover->setFrame(view()->frame());
    const ui::Rect bounds = cover->bounds();
    form->setCenter({bounds.size.width / 2, bounds.size.height / 2});
    cover->addSubview(form);
    view()->addSubview(cover);
}

std::shared_ptr<VTSuBangView> VTSuUserVC::bangView() {
    if (!bangView_) {
        bangView_ = Extension::ViewFromXib<VTSuBangView>("VTSuBangView");
        if (!bangView_) return nullptr;
        auto weak = weakSelf<VTSuUserVC>();
        bangView_->setBackBlock([weak](const std::string& masked) {
            auto self = weak.lock();
            if (!self) return;
            self->toast("绑定成功");
            self->setIsBang(true);
            if (auto l = self->mobileL()) l->setText(masked);
        });
    }
    return bangView_;
}

std::shared_ptr<VTSuJieView> VTSuUserVC::jieView() {
    if (!jieView_) {
        jieView_ = Extension::ViewFromXib<VTSuJieView>("VTSuJieView");
        if (!jieView_) return nullptr;
        auto weak = weakSelf<VTSuUserVC>();
        jieView_->setBackBlock([weak] {
            auto self = weak.lock();
            if (!self) return;
            self->toast("解绑成功");
            self->setIsBang(false);
        });
    }
    return jieView_;
}

std::shared_ptr<VTLoginRzView> VTSuUserVC::rzView() {
    if (!rzView_) {
        rzView_ = Extension::ViewFromXib<VTLoginRzView>("VTLoginRzView");
        if (!rzView_) return nullptr;
        rzView_->setIsShowCover(true);
        auto weak = weakSelf<VTSuUserVC>();
        rzView_->setRzBlock([weak] {
            auto self = weak.lock();
            if (!self) return;
            self->toast("认证成功");
            self->setIsRz(true);
        });
        rzView_->setGoToDetail([weak] {
            if (auto self = weak.lock()) self->goToDetailWebVc();
        });
    }
    return rzView_;
}

std::shared_ptr<VTSuForgetView> VTSuUserVC::forgetView() {
    if (!forgetView_) {
        forgetView_ = Extension::ViewFromXib<VTSuForgetView>("VTSuForgetView");
        if (forgetView_) forgetView_->setIsShowCover(true);
    }
    return forgetView_;
}

std::shared_ptr<VTLoginWebView> VTSuUserVC::webView() {
    if (!webView_) webView_ = Extension::ViewFromXib<VTLoginWebView>("VTLoginWebView");
    return webView_;
}

void VTSuUserVC::showBangView() {
    if (isBang_)
        showOnCover(jieView());
    else
        showOnCover(bangView());
}

void VTSuUserVC::goToRz() {
    if (isRz_) return;
    showOnCover(rzView());
}

void VTSuUserVC::showForgetView() {
    auto mobile = mobileL();
    if (mobile && mobile->text() == "去绑定") {
        toast("请先绑定手机号");
        return;
    }
    showOnCover(forgetView());
}

void VTSuUserVC::goToDetailWebVc() {
    auto page = webView();
    auto form = rzView();
    if (!page || !form) return;
    page->setName("防沉迷系统详情");
    page->setUrl(endpoint::url(endpoint::agreementInformation2));
    page->setIsShowMore(false);
    page->setFrame(form->bounds());
    form->addSubview(page);
}

// ---- switches, copy, leaving

void VTSuUserVC::doAutoLoginBtnClick(ui::Control& sender) {
    sender.setSelected(!sender.isSelected());
    ShareVale::sharedInstance()->setIsNotAutoLogin(!sender.isSelected());
}

void VTSuUserVC::doShowOrHideSuspenBtn(ui::Control& sender) {
    if (!sender.isSelected()) {
        // Back on: the button itself returns only with the next start of the app.
        sender.setSelected(true);
        return;
    }
    auto alert = ui::AlertController::create("温馨提示", "确定关闭悬浮窗？关闭后需要重新启动游戏才能显示悬浮窗");
    auto weak = weakSelf<VTSuUserVC>();
    alert->addAction({"确定", ui::AlertAction::Style::Default, [weak](const ui::AlertAction&) {
                          auto self = weak.lock();
                          if (!self) return;
                          if (auto b = self->suspendStatusBtn()) b->setSelected(false);
                          ShareVale::sharedInstance()->setIsHideSuspend(true);
                      }});
    alert->addAction({"取消", ui::AlertAction::Style::Cancel, nullptr});
    presentAlertController(alert, true);
}

void VTSuUserVC::doCopy() {
    const std::string text = "账号：" + dic_["uinfo"]["user_login"].stringValue() + "\n" +
                             ShareVale::sharedInstance()->xiaohao_nickName().stringValue();
    device::Pasteboard::general().setString(text);
    auto weak = weakSelf<VTSuUserVC>();
    foundation::dispatch::after(0.1, foundation::dispatch::mainQueue(), [weak] {
        if (auto self = weak.lock()) self->toast("账号复制成功");
    });
}

void VTSuUserVC::goBack() {
    if (auto nav = navigationController()) VTSuTabBarVC::closeFrom(*nav);
}

void VTSuUserVC::doLogout() {
    auto keep = shared_from_this();
    if (logoutBlock_) logoutBlock_();
}

}  // namespace channel
