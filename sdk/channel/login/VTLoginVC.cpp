/*
 * The login window's controller. A static opener loads the controller from a scene and wraps it in
 * a navigation controller inside a window of its own. loadView and _initUI then lay out a centred
 * panel with three tab buttons over a horizontally paged scroll view, whose pages load lazily from
 * nibs. Tab taps and swipe ends both go through doTypeBtnClick, so the selected button, the
 * indicator and the pager offset stay in step. Each login or register call shows a HUD on the
 * panel and reaches its reply handlers through a weak pointer, so a released controller ignores
 * late replies. A success stores credentials in ShareVale and leads through the real-name form,
 * the notice and the sub-account chooser. Picking a sub-account calls the success block and hides
 * the window.
 */
#include "sdk/channel/login/VTLoginVC.h"

#include "platform/device/PhotoAlbum.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/HUD.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/render/Snapshot.h"
#include "sdk/channel/core/Endpoints.h"
#include "sdk/channel/core/HOBMessage.h"
#include "sdk/channel/core/HOBWindowManager.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/controllers/VTNavigationController.h"
#include "sdk/channel/core/ui/NibKit.h"
#include "sdk/channel/core/ui/VTScenes.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/login/HelperButton.h"
#include "sdk/channel/login/LoginScenes.h"
#include "sdk/channel/login/SuWebPage.h"
#include "sdk/channel/login/VTLoginAPI.h"

namespace channel {
namespace {

using foundation::Value;

// The button row's 40 points plus the pager's kPageHeight of 270 give this height of 310.
constexpr double kPanelHeight = 310;
constexpr double kButtonsHeight = 40;
// The one colour for a selected tab's title and for the indicator under it.
const ui::Color kAccent = ui::Color::rgb255(184, 82, 0);

// A page of the pager from its nib, its values going to the window's step and its
// agreement links to the agreement pages.
template <class Page>
std::shared_ptr<Page> loadPage(const char* nib, std::weak_ptr<VTLoginVC> weak,
                               void (VTLoginVC::*step)(const std::string&, const std::string&)) {
    // A missing nib gives null here. The caller then leaves its member null and tries the nib
    // again on its next access.
    auto page = Extension::ViewFromXib<Page>(nib);
    if (!page) return nullptr;
    // The blocks hold the controller weakly, so a page it owns does not keep it alive. The member
    // pointer picks the step: the password page, for example, runs pwdLoginWithName(name, pwd).
    page->setLoginBlock([weak, step](const std::string& first, const std::string& second) {
        if (auto self = weak.lock()) ((*self).*step)(first, second);
    });
    // The page passes (url, title), but goToProtocalVcWithName takes (title, url), so the
    // arguments are swapped here.
    page->setProtocolBlock([weak](const std::string& url, const std::string& title) {
        if (auto self = weak.lock()) self->goToProtocalVcWithName(title, url);
    });
    return page;
}

// Runs the task on the main queue after the delay. It gives the one-second pauses before the
// real-name step and before logging in a newly registered account.
void later(double seconds, std::function<void()> task) {
    foundation::dispatch::after(seconds, foundation::dispatch::mainQueue(), std::move(task));
}

// The login window opened last, while it lives.
std::weak_ptr<VTLoginVC>& openLoginWindow() {
    // The pointer is weak, so only keyWindow_ keeps the window alive. isOpen and takeQuickLogin
    // find null once the controller is released.
    static std::weak_ptr<VTLoginVC> window;
    return window;
}

}  // namespace

// ---- opening

std::shared_ptr<VTLoginVC> VTLoginVC::loadAlterLoginVCResultSuccess(SuccessBlock success,
                                                                    FailedBlock failed) {
    // The floating button stays hidden while the window is up. loginSuccessLogintime shows it
    // again unless ShareVale says to hide it.
    HelperButton::hide();
    registerLoginScenes();
    // A scene that is missing or of another type ends here with an error log and a null result.
    auto vc = std::dynamic_pointer_cast<VTLoginVC>(
        VTScenes::instantiateViewController(VTScenes::kUserShow, "VTLoginVC"));
    if (!vc) {
        foundation::log(foundation::LogLevel::Error, "channel", "login window: no login scene");
        return nullptr;
    }
    vc->SuccessBlock_ = std::move(success);
    vc->FailedBlock_ = std::move(failed);
    // Recorded before the window exists, so isOpen stays false until keyWindow_ is set just below.
    openLoginWindow() = vc;

    auto window = ui::make<ui::Window>(ui::Screen::main().bounds());
    window->setRootViewController(ui::make<VTNavigationController>(vc));
    // keyWindow_ is the strong reference to this window. previousKeyWindow_ is read before
    // makeKeyAndVisible, while the game's window is still key, and it is weak so the login does
    // not keep that window alive.
    vc->keyWindow_ = window;
    vc->previousKeyWindow_ = ui::Application::shared().keyWindow();
    // Above the game's window, and key while it is up, so the top window is this one.
    window->setWindowLevel(ui::WindowLevelNormal + 1);
    // The window starts transparent, and the animation below fades it to half-black over 0.5 s.
    window->setBackgroundColor(ui::Color::black().withAlpha(0));
    window->makeKeyAndVisible();
    ui::View::animate(0.5, [window] { window->setBackgroundColor(ui::Color::black().withAlpha(0.5)); });
    return vc;
}

// The scene: the login panel, centred, with the three page buttons over the pager.
void VTLoginVC::loadView() {
    // For a 375 × 667 screen, the 300 × 310 panel sits at x = (375 − 300) / 2 = 37.5 and y = (667
    // − 310) / 2 = 178.5.
    ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(screen);
    auto panel =
        ui::make<ui::View>(ui::Rect{(screen.size.width - kPageWidth) / 2,
                                    (screen.size.height - kPanelHeight) / 2, kPageWidth, kPanelHeight});
    panel->setBackgroundColor(ui::Color::whiteColor());
    auto buttons = ui::make<ui::View>(ui::Rect{0, 0, kPageWidth, kButtonsHeight});
    const char* titles[] = {"手机登录", "账号登录", "一键注册"};
    auto weak = weakSelf<VTLoginVC>();
    // Button i covers x from i·100 to (i+1)·100. Its tag, kFirstPageTag + i (10, 11, 12), is how
    // doTypeBtnClick and scrollViewDidEndDecelerating map a button to its page.
    for (long i = 0; i < 3; ++i) {
        auto b = nibkit::button(ui::Rect{i * kPageWidth / 3, 0, kPageWidth / 3, kButtonsHeight}, titles[i],
                                ui::Color::white(0.3), ui::Color::clear());
        b->setTitleColor(kAccent, ui::ControlStateSelected);
        b->setTag(kFirstPageTag + i);
        nibkit::onTap(b, weak, &VTLoginVC::doTypeBtnClick);
        // The first tab starts selected and is kept so that _initUI can make it nowBtn_ and centre
        // the indicator under it.
        if (i == 0) {
            b->setSelected(true);
            oneBtn_ = b;
        }
        buttons->addSubview(b);
    }
    // The indicator is 2 points tall on the row's bottom edge. Its x is set by centring it under
    // the selected button.
    auto indicator = ui::make<ui::View>(ui::Rect{0, kButtonsHeight - 2, 40, 2});
    indicator->setBackgroundColor(kAccent);
    auto pager = ui::make<ui::ScrollView>(ui::Rect{0, kButtonsHeight, kPageWidth, kPageHeight});
    pager->setShowsHorizontalScrollIndicator(false);
    // Makes this controller the pager's delegate, so scrollViewDidEndDecelerating hears when a
    // swipe ends.
    pager->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(weak.lock()));
    panel->addSubview(buttons);
    panel->addSubview(indicator);
    panel->addSubview(pager);
    root->addSubview(panel);
    // The outlets are weak. The views are owned by the hierarchy under root, which setView hands
    // over.
    loginView_ = panel;
    btnsView_ = buttons;
    indicator_ = indicator;
    scrollView_ = pager;
    setView(root);
}

void VTLoginVC::viewDidLoad() {
    VTBaseVC::viewDidLoad();
    _initUI();
}

void VTLoginVC::_initUI() {
    view()->setBackgroundColor(ui::Color::clear());
    // Without this, a tap on another tab would leave the first one selected.
    nowBtn_ = oneBtn_;
    auto one = oneBtn();
    if (auto mark = indicator(); mark && one) Extension::setCenterX(*mark, Extension::centerX(*one));
    if (auto panel = loginView()) {
        // The panel starts 600 points above its place. viewDidAppear springs it back down.
        panel->setTransform(ui::AffineTransform::translation(0, -kPanelDrop));
        panel->layer().setCornerRadius(8);
        panel->setClipsToBounds(true);
    }
    if (auto pager = scrollView()) {
        // The content is three pages wide (900 points), and a zero height leaves nothing to scroll
        // vertically.
        pager->setContentSize({kPageWidth * 3, 0});
        pager->setPagingEnabled(true);
        pager->setBounces(false);
        // These accessors load the pages lazily. A page whose nib fails is skipped, which leaves
        // its 300-point slot empty.
        std::shared_ptr<ui::View> pages[] = {phoneView(), pwdView(), randomView()};
        for (int i = 0; i < 3; ++i) {
            if (!pages[i]) continue;
            // Page i sits at x = 300·i: 0, 300 and 600.
            pages[i]->setFrame({kPageWidth * i, 0, kPageWidth, kPageHeight});
            pager->addSubview(pages[i]);
        }
    }
    auto share = ShareVale::sharedInstance();
    // loginSucceeded sets loginStyle to 1. A player who has logged in before is therefore logged
    // in again at once with the stored name and password, unless auto login is off.
    if (share->loginStyle() == 1 && !share->isNotAutoLogin())
        pwdLoginWithName(share->userName().stringValue(), share->passWord().stringValue());
}

void VTLoginVC::viewWillAppear(bool animated) {
    VTBaseVC::viewWillAppear(animated);
    // The bar stays hidden over the login panel. viewWillDisappear shows it again for pages pushed
    // on top, such as the agreement page.
    hiddenNavBar(true);
}

void VTLoginVC::viewWillDisappear(bool animated) {
    VTBaseVC::viewWillDisappear(animated);
    hiddenNavBar(false);
}

void VTLoginVC::viewDidAppear(bool animated) {
    VTBaseVC::viewDidAppear(animated);
    std::weak_ptr<ui::View> panel = loginView_;
    // Springs the panel from 600 points up back to its place over 0.5 s. The weak capture leaves
    // the panel's lifetime to its view tree.
    ui::View::animateWithSpring(0.5, 0, 0.6, 0.8, ui::AnimationOptionNone, [panel] {
        if (auto p = panel.lock()) p->setTransform(ui::AffineTransform::identity());
    });
}

// ---- the lazy views

std::shared_ptr<VTPhoneLoginView> VTLoginVC::phoneView() {
    if (!phoneView_)
        phoneView_ = loadPage<VTPhoneLoginView>("VTPhoneLoginView", weakSelf<VTLoginVC>(),
                                                &VTLoginVC::phoneLoginWithNumber);
    return phoneView_;
}

std::shared_ptr<VTPwdLoginView> VTLoginVC::pwdView() {
    if (!pwdView_) {
        pwdView_ =
            loadPage<VTPwdLoginView>("VTPwdLoginView", weakSelf<VTLoginVC>(), &VTLoginVC::pwdLoginWithName);
        // The password page gets the panel only when its nib first loads.
        if (pwdView_) pwdView_->setLoginView(loginView());
    }
    return pwdView_;
}

std::shared_ptr<VTRandomLoginView> VTLoginVC::randomView() {
    if (!randomView_)
        randomView_ = loadPage<VTRandomLoginView>("VTRandomLoginView", weakSelf<VTLoginVC>(),
                                                  &VTLoginVC::doRegisterWithName);
    return randomView_;
}

std::shared_ptr<VTQuickLoginView> VTLoginVC::quickView() {
    if (!quickView_) {
        // _initUI does not place this view in the pager. Its asked block sets boxAsked_, which
        // waitsForQuickLogin and takeQuickLogin read.
        quickView_ = Extension::ViewFromXib<VTQuickLoginView>("VTQuickLoginView");
        if (!quickView_) return nullptr;
        quickView_->setFrame({0, 0, kPageWidth, kPageHeight});
        quickView_->setAskedBlock([weak = weakSelf<VTLoginVC>()] {
            if (auto self = weak.lock()) self->boxAsked_ = true;
        });
    }
    return quickView_;
}

std::shared_ptr<VTLoginRzView> VTLoginVC::rzView() {
    if (!rzView_) {
        rzView_ = Extension::ViewFromXib<VTLoginRzView>("VTLoginRzView");
        if (!rzView_) return nullptr;
        // Panel height rather than page height, so the form also covers the button row.
        rzView_->setFrame({0, 0, kPageWidth, kPanelHeight});
        auto weak = weakSelf<VTLoginVC>();
        // When the real-name form is done, the panel hides and the notice is fetched. goToSuNameVC
        // shows the panel again.
        rzView_->setRzBlock([weak] {
            auto self = weak.lock();
            if (!self) return;
            if (auto panel = self->loginView()) panel->setHidden(true);
            self->ShowOrHideNotice();
        });
        rzView_->setGoToDetail([weak] {
            if (auto self = weak.lock()) self->goToDetailWebVc();
        });
        rzView_->setGoToReceive([weak](const std::string& url) {
            if (auto self = weak.lock()) self->goToReceiveWebVcWithUrl(url);
        });
    }
    return rzView_;
}

std::shared_ptr<VTSubView> VTLoginVC::subNameView() {
    if (!subNameView_) {
        subNameView_ = Extension::ViewFromXib<VTSubView>("VTSubView");
        if (!subNameView_) return nullptr;
        subNameView_->setFrame({0, 0, kPageWidth, kPanelHeight});
        auto weak = weakSelf<VTLoginVC>();
        subNameView_->setMyVC(weak.lock());
        subNameView_->setLoginBlock([weak](const std::shared_ptr<VTSubViewModel>& model) {
            if (auto self = weak.lock()) self->callBackLoginWithModel(model);
        });
    }
    return subNameView_;
}

std::shared_ptr<VTLoginWebView> VTLoginVC::webView() {
    if (!webView_) {
        webView_ = Extension::ViewFromXib<VTLoginWebView>("VTLoginWebView");
        if (webView_) webView_->setFrame({0, 0, kPageWidth, kPanelHeight});
    }
    return webView_;
}

// ---- pages

void VTLoginVC::doTypeBtnClick(ui::Control& sender) {
    auto button = std::dynamic_pointer_cast<ui::Button>(sender.sharedSelf());
    auto now = nowBtn();
    // A non-button sender returns early, and so does the current button. That makes repeated taps,
    // and a swipe that ends on the page already shown, do nothing.
    if (!button || button == now) return;
    if (auto mark = indicator()) Extension::setCenterX(*mark, Extension::centerX(*button));
    button->setSelected(true);
    if (now) now->setSelected(false);
    nowBtn_ = button;
    // Tag 12, for example, gives page 2 and an animated offset of 2 × 300 = 600, with y unchanged.
    if (auto pager = scrollView())
        pager->setContentOffset(
            {pager->bounds().size.width * (button->tag() - kFirstPageTag), pager->contentOffset().y}, true);
}

void VTLoginVC::scrollViewDidEndDecelerating(ui::ScrollView& pager) {
    double width = pager.bounds().size.width;
    auto buttons = btnsView();
    // A zero width would make the division below meaningless, so it returns first.
    if (width <= 0 || !buttons) return;
    // Truncates the quotient: an offset of 600 gives page 2 (tag 12), and 450 gives page 1.
    long page = static_cast<long>(pager.contentOffset().x / width);
    if (auto button = std::dynamic_pointer_cast<ui::Button>(buttons->viewWithTag(page + kFirstPageTag)))
        doTypeBtnClick(*button);
}

void VTLoginVC::goToProtocalVcWithName(const std::string& title, const std::string& url) {
    // The agreement page comes from the tab-bar scene. If it is not a SuWebPage, or there is no
    // navigation controller, the failure is logged and nothing is pushed.
    auto vc = VTScenes::instantiateViewController(VTScenes::kSuTabBarVC, "VTSuWebVC");
    auto page = std::dynamic_pointer_cast<SuWebPage>(vc);
    auto nav = navigationController();
    if (!page || !nav) {
        foundation::log(foundation::LogLevel::Error, "channel", "login window: no agreement page");
        return;
    }
    page->setName(title);
    page->setUrl(url);
    page->setIsShowSuperVc(true);
    nav->pushViewController(vc, true);
}

bool VTLoginVC::isOpen() {
    auto vc = openLoginWindow().lock();
    // True only for the window opened last, and only while it has a window that is not hidden.
    // goBackToPreviousWindow hides the window and resets keyWindow_, so this reads false
    // afterwards.
    return vc && vc->keyWindow_ && !vc->keyWindow_->isHidden();
}

// ---- logging in

bool VTLoginVC::waitsForQuickLogin() const {
    // Every condition must hold: the box app was asked, no login is on its way, no login was
    // accepted, and the window is still shown.
    return boxAsked_ && !loggingIn_ && !loginData_ && keyWindow_ && !keyWindow_->isHidden();
}

bool VTLoginVC::takeQuickLogin(const std::string& name, const std::string& password) {
    auto window = openLoginWindow().lock();
    if (!window || !window->waitsForQuickLogin()) return false;
    // Cleared before the login, so a second hand-back returns false.
    window->boxAsked_ = false;
    window->pwdLoginWithName(name, password);
    return true;
}

void VTLoginVC::quickLogin() {
    auto share = ShareVale::sharedInstance();
    pwdLoginWithName(share->userName().stringValue(), share->passWord().stringValue());
}

void VTLoginVC::phoneLoginWithNumber(const std::string& phone, const std::string& code) {
    // Set so that waitsForQuickLogin refuses while this request is out. Only a failure clears it
    // again.
    loggingIn_ = true;
    // The HUD stays up until loginFailed, or until the notice step after a success, hides it.
    ui::HUD::showLoadingAddedTo(loginView());
    auto weak = weakSelf<VTLoginVC>();
    VTLoginAPI::doPhoneYzmLoginWithNumber(
        phone, code,
        [weak](const std::shared_ptr<LoginResult>& r) {
            if (auto self = weak.lock()) self->loginSucceeded(r);
        },
        [weak](const Value& message, const Value& code) {
            if (auto self = weak.lock()) self->loginFailed(message, code);
        });
}

void VTLoginVC::pwdLoginWithName(const std::string& name, const std::string& pwd) {
    loggingIn_ = true;
    ui::HUD::showLoadingAddedTo(loginView());
    auto weak = weakSelf<VTLoginVC>();
    VTLoginAPI::LonginWithUsername(
        name, pwd,
        [weak](const std::shared_ptr<LoginResult>& r) {
            if (auto self = weak.lock()) self->loginSucceeded(r);
        },
        [weak](const Value& message, const Value& code) {
            if (auto self = weak.lock()) self->loginFailed(message, code);
        });
}

void VTLoginVC::loginSucceeded(const std::shared_ptr<LoginResult>& r) {
    // A null reply is handled like a failure: the message is reported with the network-failure
    // code.
    if (!r) return loginFailed(Value("服务器错误"), Value(VTLoginAPI::kNetworkFailureCode));
    auto share = ShareVale::sharedInstance();
    share->setUserName(r->userName());
    share->setPassWord(r->urserPwd());
    share->setSid(r->sid());
    share->setIsRz(r->isck());
    // Both password and phone logins set this. It makes _initUI log in with the stored name and
    // password next time.
    share->setLoginStyle(1);
    // From here on, waitsForQuickLogin is false for this window.
    loginData_ = r;
    // The HUD stays until the notice has answered.
    initGameView();
}

void VTLoginVC::loginFailed(const Value& message, const Value& code) {
    // Cleared so that a quick login from the box app can be taken again.
    loggingIn_ = false;
    hideHud();
    toastOnPanel(message);
    loginFailedMessage(message, code);
}

void VTLoginVC::loginFailedMessage(const Value& message, const Value& code) {
    if (FailedBlock_) FailedBlock_(message, code);
}

void VTLoginVC::doRegisterWithName(const std::string& name, const std::string& pwd) {
    loggingIn_ = true;
    ui::HUD::showLoadingAddedTo(loginView());
    auto weak = weakSelf<VTLoginVC>();
    VTLoginAPI::registerNewWithUsername(
        name, pwd,
        [weak, name, pwd](const std::shared_ptr<RegisterResult>&) {
            auto self = weak.lock();
            if (!self) return;
            self->hideHud();
            self->name_ = name;
            self->pwd_ = pwd;
            // name_ and pwd_ carry the new account across the asynchronous album save.
            self->saveRegistrationPicture();
        },
        [weak](const Value& message) {
            auto self = weak.lock();
            if (!self) return;
            self->loggingIn_ = false;
            self->hideHud();
            self->toastOnPanel(message);
            // The register failure reply carries no code, so "-8" is reported in its place.
            self->loginFailedMessage(message, Value("-8"));
        });
}

void VTLoginVC::saveRegistrationPicture() {
    auto top = HOBWindowManager::topWindow();
    // The picture keeps the new credentials for the player, so it shows the password in
    // clear; the field hides it again at once.
    auto pwd = randomView_ ? randomView_->pwdF() : nullptr;
    // The field is toggled only if it hides its text, so it ends in the same state it started in.
    const bool hidden = pwd && pwd->isSecureTextEntry();
    if (hidden) pwd->setSecureTextEntry(false);
    auto picture = top ? ui::snapshotView(*top, 0, true) : nullptr;
    if (hidden) pwd->setSecureTextEntry(true);
    std::string png = picture ? picture->pngData() : std::string();
    // With no picture, saving is skipped but imageDidFinishSaving still runs, so the new account
    // is still logged in.
    if (png.empty()) return imageDidFinishSaving("nothing to picture");
    auto weak = weakSelf<VTLoginVC>();
    device::PhotoAlbum::shared().saveImage(png, [weak](const std::string& error) {
        if (auto self = weak.lock()) self->imageDidFinishSaving(error);
    });
}

void VTLoginVC::imageDidFinishSaving(const std::string& error) {
    // The account's credentials leave the controller here: the picture holds them now.
    std::string name = std::move(name_);
    // A moved-from string is valid but unspecified. The clear() calls below guarantee that the
    // members end empty.
    std::string pwd = std::move(pwd_);
    name_.clear();
    pwd_.clear();
    // If the save failed, the login starts at once and without the success message.
    if (!error.empty()) {
        foundation::log(foundation::LogLevel::Warning, "channel", "registration picture not saved: " + error);
        return pwdLoginWithName(name, pwd);
    }
    HOBMessage::showMessage("注册成功，已截图", view());
    auto weak = weakSelf<VTLoginVC>();
    // The one-second delay leaves the message readable before the login HUD appears.
    later(1.0, [weak, name, pwd] {
        if (auto self = weak.lock()) self->pwdLoginWithName(name, pwd);
    });
}

// ---- after the login

void VTLoginVC::initGameView() {
    auto weak = weakSelf<VTLoginVC>();
    // A one-second pause before the next step. The HUD shown for the login stays up through it.
    later(1.0, [weak] {
        auto self = weak.lock();
        if (!self) return;
        // The real-name form appears only when the reply's rz is 1 and the form's nib loads.
        // Otherwise the flow goes straight to the notice.
        auto form = self->loginData_ && self->loginData_->rz().intValue() == 1 ? self->rzView() : nullptr;
        auto panel = self->loginView();
        if (!form || !panel) return self->ShowOrHideNotice();
        form->setLoginData(self->loginData_);
        panel->addSubview(form);
    });
}

void VTLoginVC::goToDetailWebVc() {
    showWeb("防沉迷系统详情", endpoint::url("Agreement/Information2"), false);
}

void VTLoginVC::goToReceiveWebVcWithUrl(const std::string& url) {
    showWeb("实名奖励领取", url, true);
}

void VTLoginVC::showWeb(const std::string& name, const std::string& url, bool showMore) {
    auto page = webView();
    auto form = rzView_;
    // The page goes over the real-name form when that form is shown, and onto the panel otherwise.
    ui::View* host = form && form->superview() ? form->superview() : loginView().get();
    if (!page || !host) return;
    page->setName(name);
    page->setUrl(url);
    page->setIsShowMore(showMore);
    host->addSubview(page);
}

void VTLoginVC::ShowOrHideNotice() {
    auto weak = weakSelf<VTLoginVC>();
    VTLoginAPI::GetNoticeWithSuccess(
        [weak](const std::shared_ptr<GetNotice>& n) {
            auto self = weak.lock();
            if (!self) return;
            if (auto panel = self->loginView()) panel->setHidden(true);
            self->hideHud();
            auto share = ShareVale::sharedInstance();
            // A status of 1 or a nil id always counts as fresh. Otherwise the notice is fresh only
            // when its id differs from the stored one: a stored 5, a reply of 5 and status 0 skip
            // the notice and go to the chooser.
            bool fresh = n && (Value(n->status()).intValue() == 1 || n->noticeId().isNil() ||
                               n->noticeId().description() != share->noticeId().description());
            // A fresh notice with no content also goes straight to the chooser.
            auto notice = fresh && !n->content().isNothing()
                              ? std::dynamic_pointer_cast<VTNoticeVC>(
                                    VTScenes::instantiateViewController(VTScenes::kUserShow, "VTNoticeVC"))
                              : nullptr;
            if (!notice) return self->goToSuNameVC();
            // The id is stored before the notice shows, so a later login with the same id and
            // status skips it.
            share->setNoticeId(n->noticeId());
            notice->setNoticeHiddenBlock([weak](VTNoticeVC& shown) {
                auto self = weak.lock();
                if (!self) return;
                shown.view()->removeFromSuperview();
                shown.removeFromParentViewController();
                self->notice_.reset();
                self->goToSuNameVC();
            });
            self->view()->addSubview(notice->view());
            if (auto text = notice->textView()) text->setText(n->content().stringValue());
            self->addChildViewController(notice);
            // notice_ keeps the notice controller alive while it is shown. Its hidden block drops
            // it.
            self->notice_ = notice;
        },
        [weak](const Value&, const Value&) {
            auto self = weak.lock();
            if (!self) return;
            self->hideHud();
            self->goToSuNameVC();
        });
}

void VTLoginVC::goToSuNameVC() {
    auto chooser = subNameView();
    auto panel = loginView();
    if (!chooser || !panel) return;
    // The chooser reloads its data each time it is shown. The panel reappears after the notice
    // step hid it.
    chooser->loadData();
    panel->addSubview(chooser);
    panel->setHidden(false);
}

void VTLoginVC::callBackLoginWithModel(const std::shared_ptr<VTSubViewModel>& model) {
    // A null model is ignored, and the window stays up.
    if (!model) return;
    auto share = ShareVale::sharedInstance();
    share->setSubUserName(model->username());
    share->setXiaohao_id(model->xiaohao_id());
    std::weak_ptr<ui::View> panel = loginView_;
    auto self = weakSelf<VTLoginVC>().lock();
    // The panel drops 600 points with ease-in over 0.3 s. The completion then finishes the login.
    ui::View::animateWithSpring(
        0.3, 0, 0.75, 0, ui::AnimationOptionCurveEaseIn,
        [panel] {
            if (auto p = panel.lock()) p->setTransform(ui::AffineTransform::translation(0, kPanelDrop));
        },
        [self, model](bool) {
            self->loginSuccessLogintime(model->login_time(), model->username(), model->sign(),
                                        self->loginData_);
        });
}

void VTLoginVC::loginSuccessLogintime(const Value& logintime, const Value& userName, const Value& sign,
                                      const std::shared_ptr<LoginResult>& loginData) {
    // With no login data, rzStatus is nil. The same value goes to ShareVale and to the success
    // block.
    Value rzStatus = loginData ? loginData->rzStatus() : Value();
    ShareVale::sharedInstance()->setIsRz(rzStatus);
    if (SuccessBlock_) SuccessBlock_(logintime, userName, sign, rzStatus);
    if (!ShareVale::sharedInstance()->isHideSuspend()) HelperButton::show();
    if (auto button = HelperButton::shared()) {
        // The floating button gets the failed block and the login data before its timer starts.
        button->setFailedBlock(FailedBlock_);
        button->setLoginData(loginData);
        button->startTimer();
    }
    goBackToPreviousWindow();
}

void VTLoginVC::goBackToPreviousWindow() {
    auto window = keyWindow_;
    // The completion holds the controller strongly, so it survives until it resets keyWindow_.
    auto self = weakSelf<VTLoginVC>().lock();
    if (!window || !self) return;
    // The game's window is key again at once: a popup the login brings on (the props
    // mall's boot popups) goes there, not onto this window on its way out.
    if (auto previous = previousKeyWindow_.lock(); previous && !previous->isHidden()) previous->makeKeyWindow();
    // The background fades from half-black to clear over 0.3 s, and then the window is hidden.
    ui::View::animate(
        0.3, [window] { window->setBackgroundColor(ui::Color::clear()); },
        [self, window](bool) {
            window->setHidden(true);
            // Dropping the window releases it, its navigation controller and this controller.
            self->keyWindow_.reset();
        });
}

// ---- helpers

void VTLoginVC::toastOnPanel(const Value& message) {
    // Failure messages show on the panel, where the login HUD was.
    HOBMessage::showFailure(message, loginView());
}

void VTLoginVC::hideHud() {
    // Hides the HUD that each login or register call put on the panel.
    ui::HUD::hideLoadingForView(loginView());
}

}  // namespace channel
