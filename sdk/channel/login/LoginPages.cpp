/*
 * Builds the three login pages, the quick-login view and the reset form in code, and runs their
 * checks. Buttons are wired to member handlers through weak pointers. The pages share
 * VTLoginPage::wire, which stores weak outlets, makes the page its fields' delegate and hooks the
 * tick and the two tagged links. wire must therefore run after addAgreementRow has added those
 * links. Handlers validate with UTF-16 lengths and pass values on through loginBlock_. Side
 * requests go through requestSmsCode or the reset call, each gated by a RequestGuard member whose
 * ticket is ended only while its owner still exists.
 */
#include "sdk/channel/login/LoginPages.h"

#include "platform/device/UrlOpener.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Utf16.h"
#include "sdk/channel/core/Endpoints.h"
#include "sdk/channel/core/HOBMessage.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/ui/NibKit.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "sdk/channel/login/VTLoginAPI.h"

namespace channel {
namespace {

using foundation::Value;

// Counts UTF-16 code units rather than bytes, so a Chinese character counts 1 where
// std::string::size would give 3.
std::size_t lengthOf(const std::string& text) {
    return foundation::utf16::length(text);
}

void toastValue(const Value& message, const std::shared_ptr<ui::View>& view) {
    HOBMessage::showMessage(message.stringValue(), view);
}

// A field's text, or "" when the outlet is gone.
using nibkit::textIn;

constexpr const char* kCodeTitle = "获取验证码";

// The agreement tick: an empty white box with a grey rim, and once ticked a box filled in
// the links' colour with a white ✓ (both well apart from the page's white and from each
// other).
const ui::Color kTickFill = ui::Color::rgb255(184, 82, 0);
const ui::Color kTickRim = ui::Color::white(0.45);

// The tick and the two agreement links at the foot of a page, each text whole within the
// page's width.
std::shared_ptr<ui::Button> addAgreementRow(ui::View& page, double y) {
    // The normal title is empty, so the ✓ appears only in the selected state.
    auto tick = nibkit::button(ui::Rect{16, y, 18, 18}, "", ui::Color::whiteColor(), ui::Color::clear());
    tick->setTitle("✓", ui::ControlStateSelected);
    tick->titleLabel()->setFont(ui::Font::boldSystemFont(14));
    tick->setBackgroundImage(VTColor::imageWithColor(ui::Color::whiteColor()));
    tick->setBackgroundImage(VTColor::imageWithColor(kTickFill), ui::ControlStateSelected);
    // The selected-and-highlighted state gets its own fill, so a ticked box keeps its colour while
    // pressed.
    tick->setBackgroundImage(VTColor::imageWithColor(kTickFill),
                             ui::ControlStateSelected | ui::ControlStateHighlighted);
    tick->layer().setBorderWidth(1);
    tick->layer().setBorderColor(kTickRim);
    tick->layer().setCornerRadius(3);
    // Clipping makes the background images follow the 3-point corner radius.
    tick->setClipsToBounds(true);
    page.addSubview(tick);
    page.addSubview(nibkit::label(ui::Rect{38, y, 80, 18}, "我已阅读并同意", 11, ui::Color::white(0.4)));
    // Captures page and y by reference: it is used only within this call.
    auto link = [&](double x, const char* title, long tag) {
        auto button = nibkit::link(ui::Rect{x, y, 76, 18}, title);
        button->titleLabel()->setFont(ui::Font::systemFont(12));
        button->setTag(tag);
        page.addSubview(button);
    };
    // The label spans x 38 to 118 and the links 120 to 196 and 198 to 274, all within the 300-wide
    // page.
    link(120, "《用户协议》", VTLoginPage::kUserAgreementTag);
    link(198, "《隐私协议》", VTLoginPage::kPrivacyTag);
    return tick;
}

template <class Page>
std::shared_ptr<Page> newPage() {
    // Every login page is 300 x 270 on white. The quick-login view and the reset form set their
    // own frames.
    auto page = ui::make<Page>(ui::Rect{0, 0, 300, 270});
    page->setBackgroundColor(ui::Color::whiteColor());
    return page;
}

}  // namespace

// ---- shared by the pages

void VTLoginPage::wire(const std::shared_ptr<ui::TextField>& first,
                       const std::shared_ptr<ui::TextField>& second,
                       const std::shared_ptr<ui::Button>& tick) {
    // The outlets are weak: the page's subview list owns the fields and the tick.
    first_ = first;
    second_ = second;
    protocolBtn_ = tick;
    // Uses sharedSelf and weakSelf, so the page must already be held by a shared pointer, as
    // ui::make gives it.
    std::weak_ptr<ui::TextFieldDelegate> delegate = sharedSelf<VTLoginPage>();
    first->setDelegate(delegate);
    second->setDelegate(delegate);
    auto weak = weakSelf<VTLoginPage>();
    nibkit::onTap(tick, weak, &VTLoginPage::doProtocalBtnClick);
    for (long tag : {kUserAgreementTag, kPrivacyTag}) {
        // The links are found by tag among the page's views, so they must already be added. A tag
        // with no control is skipped.
        auto link = std::dynamic_pointer_cast<ui::Control>(viewWithTag(tag));
        if (!link) continue;
        nibkit::onTap(link, weak, &VTLoginPage::goToWebVc);
    }
}

void VTLoginPage::doProtocalBtnClick(ui::Control& sender) {
    // isAgreementTicked reads this selected state at submit time.
    sender.setSelected(!sender.isSelected());
}

void VTLoginPage::goToWebVc(ui::Control& sender) {
    bool agreement = sender.tag() == kUserAgreementTag;
    // Tag 10 gives "Agreement/xieyi" titled 用户协议. Any other tag gives "User/yinsi" titled 隐私协议.
    // Without a protocol block nothing happens.
    std::string url = endpoint::url(agreement ? "Agreement/xieyi" : "User/yinsi");
    if (protocolBlock_) protocolBlock_(url, agreement ? "用户协议" : "隐私协议");
}

bool VTLoginPage::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    auto first = first_.lock();
    auto second = second_.lock();
    // Return in the first field moves focus to the second. Return in the second field only
    // dismisses the keyboard.
    if (first.get() == &field && second) second->becomeFirstResponder();
    return true;
}

void VTLoginPage::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
    endEditing(true);
    ui::View::touchesBegan(touches, event);
}

bool VTLoginPage::isAgreementTicked() const {
    auto tick = protocolBtn_.lock();
    return tick && tick->isSelected();
}

void VTLoginPage::toast(const std::string& text) {
    HOBMessage::showMessage(text, sharedSelf());
}

void VTLoginPage::submit(const std::string& first, const std::string& second) {
    if (loginBlock_) loginBlock_(first, second);
}

std::string VTLoginPage::textOf(const std::weak_ptr<ui::TextField>& field) {
    return textIn(field.lock());
}

void requestSmsCode(const std::string& phone, const std::string& type, const std::shared_ptr<ui::View>& owner,
                    ui::RequestGuard& guard, const std::shared_ptr<ui::CountdownButton>& button,
                    const std::string& userName) {
    // The button goes to the guard with the request. An empty ticket means a request from this
    // owner is still waiting, and nothing is sent.
    const auto ticket = guard.begin({button});
    if (!ticket) return;
    std::weak_ptr<ui::View> weakOwner = owner;
    std::weak_ptr<ui::CountdownButton> weakButton = button;
    // The guard lives as long as its owner, which the blocks look at first.
    ui::RequestGuard* ownersGuard = &guard;
    // Ends the ticket only while the owner lives, since the guard is its member. It returns the
    // owner so that the callers toast only on a live page.
    auto answered = [weakOwner, ownersGuard, ticket] {
        auto owner = weakOwner.lock();
        if (owner) ownersGuard->end(ticket);
        return owner;
    };
    VTLoginAPI::getSdkCodeWithNumber(
        phone, userName, type,
        [answered, weakButton](const std::shared_ptr<VTBaseResponse>& result) {
            // The countdown starts whenever the button still exists, even with no result or no
            // owner left to toast on.
            if (auto owner = answered(); owner && result) toastValue(result->mesage(), owner);
            if (auto b = weakButton.lock()) {
                b->setCountdownFormat("剩余%d秒");
                b->setFinishedTitle("重新获取");
                b->startCountdown(ui::CountdownButton::kDefaultSeconds);
            }
        },
        [answered, weakButton](const Value& message) {
            // On failure the button is restored: countdown stopped, re-enabled, and the original
            // title set for both the normal and the disabled state.
            if (auto owner = answered()) HOBMessage::showFailure(message, owner);
            if (auto b = weakButton.lock()) {
                b->stopCountdown();
                b->setEnabled(true);
                b->setTitle(kCodeTitle);
                b->setTitle(kCodeTitle, ui::ControlStateDisabled);
            }
        });
}

// ---- phone page

ui::ViewPtr VTPhoneLoginView::makeNib() {
    auto page = newPage<VTPhoneLoginView>();
    auto phone = nibkit::field(ui::Rect{20, 20, 260, 40}, "请输入手机号");
    auto code = nibkit::field(ui::Rect{20, 75, 160, 40}, "请输入验证码");
    auto codeBtn = nibkit::button<ui::CountdownButton>(ui::Rect{190, 75, 90, 40}, kCodeTitle);
    auto login = nibkit::button(ui::Rect{20, 140, 260, 40}, "登录");
    page->addSubview(phone);
    page->addSubview(code);
    page->addSubview(codeBtn);
    page->addSubview(login);
    auto tick = addAgreementRow(*page, 200);
    page->wire(phone, code, tick);
    // Kept as a fallback for when the tapped sender is not a CountdownButton.
    page->codeBtn_ = codeBtn;
    auto weak = page->weakSelf<VTPhoneLoginView>();
    nibkit::onTap(codeBtn, weak, &VTPhoneLoginView::getCode);
    nibkit::onTap(login, weak, &VTPhoneLoginView::loginBtnClick);
    return page;
}

void VTPhoneLoginView::getCode(ui::Control& sender) {
    std::string phone = textOf(first_);
    // Exactly 11 UTF-16 units are required. The characters themselves are not checked here.
    if (lengthOf(phone) != 11) {
        toast("请检查手机号");
        return;
    }
    auto button = std::dynamic_pointer_cast<ui::CountdownButton>(sender.sharedSelf());
    // Kind "8" is the phone-login code. No user name is passed.
    requestSmsCode(phone, "8", sharedSelf(), codeGuard_, button ? button : codeBtn_.lock());
}

void VTPhoneLoginView::loginBtnClick(ui::Control&) {
    endEditing(true);
    std::string phone = textOf(first_);
    std::string code = textOf(second_);
    // Checks run in order (agreement, phone, code), and only the first failure is toasted.
    if (!isAgreementTicked()) return toast("请确认用户协议");
    if (lengthOf(phone) != 11) return toast("请检查手机号");
    if (code.empty()) return toast("输入验证码");
    submit(phone, code);
}

// ---- password page

ui::ViewPtr VTPwdLoginView::makeNib() {
    auto page = newPage<VTPwdLoginView>();
    auto name = nibkit::field(ui::Rect{20, 20, 260, 40}, "请输入用户名");
    auto pwd = nibkit::field(ui::Rect{20, 75, 260, 40}, "请输入密码", true);
    auto forget = nibkit::link(ui::Rect{200, 118, 80, 20}, "忘记密码?");
    auto login = nibkit::button(ui::Rect{20, 140, 260, 40}, "登录");
    page->addSubview(name);
    page->addSubview(pwd);
    page->addSubview(forget);
    page->addSubview(login);
    auto tick = addAgreementRow(*page, 200);
    page->wire(name, pwd, tick);
    auto weak = page->weakSelf<VTPwdLoginView>();
    nibkit::onTap(forget, weak, &VTPwdLoginView::forgetPwd);
    nibkit::onTap(login, weak, &VTPwdLoginView::loginBtnClick);
    return page;
}

void VTPwdLoginView::awakeFromNib() {
    ui::View::awakeFromNib();
    // Fills the name only when a stored name exists and the outlet is set. Nothing happens if
    // awakeFromNib runs before makeNib has wired the page.
    std::string stored = ShareVale::sharedInstance()->userName().stringValue();
    if (auto name = first_.lock(); name && !stored.empty()) name->setText(stored);
}

std::shared_ptr<VTSuForgetView> VTPwdLoginView::forgetView() {
    if (!forgetView_) {
        // Made once and held strongly, so the same form returns on each opening. doClose clears
        // its texts.
        forgetView_ = std::dynamic_pointer_cast<VTSuForgetView>(VTSuForgetView::makeNib());
        forgetView_->setFrame({0, 0, 300, 310});
    }
    return forgetView_;
}

void VTPwdLoginView::loginBtnClick(ui::Control&) {
    endEditing(true);
    std::string name = textOf(first_);
    std::string pwd = textOf(second_);
    // This page checks the name, then the password, then the agreement.
    if (lengthOf(name) < 6) return toast("用户名不少于6位");
    // The password only has to be non-empty here. The registration page needs at least 6.
    if (pwd.empty()) return toast("请输入密码");
    if (!isAgreementTicked()) return toast("请确认用户协议");
    submit(name, pwd);
}

void VTPwdLoginView::forgetPwd() {
    // Nothing is shown without a live login panel. The form goes on the panel, not on this page.
    if (auto panel = loginView_.lock()) panel->addSubview(forgetView());
}

// ---- one-click registration page

ui::ViewPtr VTRandomLoginView::makeNib() {
    auto page = newPage<VTRandomLoginView>();
    auto name = nibkit::field(ui::Rect{20, 20, 260, 40}, "请输入用户名");
    auto pwd = nibkit::field(ui::Rect{20, 75, 215, 40}, "请输入密码", true);
    auto eye = nibkit::button(ui::Rect{240, 75, 40, 40}, "显示", ui::Color::white(0.4), ui::Color::clear());
    eye->setTitle("隐藏", ui::ControlStateSelected);
    auto login = nibkit::button(ui::Rect{20, 140, 260, 40}, "注册并登录");
    page->addSubview(name);
    page->addSubview(pwd);
    page->addSubview(eye);
    page->addSubview(login);
    auto tick = addAgreementRow(*page, 200);
    page->wire(name, pwd, tick);
    auto weak = page->weakSelf<VTRandomLoginView>();
    nibkit::onTap(eye, weak, &VTRandomLoginView::showOrHidePwd);
    nibkit::onTap(login, weak, &VTRandomLoginView::doLoginBtnClick);
    return page;
}

void VTRandomLoginView::awakeFromNib() {
    ui::View::awakeFromNib();
    auto weak = weakSelf<VTRandomLoginView>();
    VTLoginAPI::requestOneRegisterName([weak](const Value& userName) {
        auto self = weak.lock();
        if (!self) return;
        // A suggestion that comes after the player typed a name of their own leaves it.
        if (auto name = self->first_.lock(); name && name->text().empty()) name->setText(userName.stringValue());
    });
}

void VTRandomLoginView::showOrHidePwd(ui::Control& sender) {
    sender.setSelected(!sender.isSelected());
    // Secure entry is off while the eye is selected, when it reads 隐藏.
    if (auto pwd = second_.lock()) pwd->setSecureTextEntry(!sender.isSelected());
}

void VTRandomLoginView::doLoginBtnClick(ui::Control&) {
    endEditing(true);
    std::string name = textOf(first_);
    std::string pwd = textOf(second_);
    if (!isAgreementTicked()) return toast("请确认用户协议");
    if (lengthOf(name) < 6) return toast("用户名不少于6位");
    // Example: "abc12" has length 5 and is refused; "abc123" passes.
    if (lengthOf(pwd) < 6) return toast("密码不能少于6位");
    submit(name, pwd);
}

// ---- quick login

ui::ViewPtr VTQuickLoginView::makeNib() {
    auto view = ui::make<VTQuickLoginView>(ui::Rect{0, 0, 300, 270});
    view->setBackgroundColor(ui::Color::whiteColor());
    auto open = nibkit::button(ui::Rect{20, 115, 260, 40}, "盒子快速登录");
    std::weak_ptr<VTQuickLoginView> weak = view;
    nibkit::onTap(open, weak, &VTQuickLoginView::doBtnClick);
    view->addSubview(open);
    return view;
}

void VTQuickLoginView::doBtnClick() {
    auto share = ShareVale::sharedInstance();
    std::string box = std::string(endpoint::kBoxScheme) + "quickLogin&" + share->gameID().description();
    auto& opener = device::UrlOpener::shared();
    // When the box app cannot be opened, its download page opens with the channel id as "ag".
    // askedBlock does not run then.
    if (!opener.canOpenURL(box)) {
        opener.openURL(endpoint::boxPage() + "?ag=" + share->chanelid().description());
        return;
    }
    opener.openURL(box);
    // Runs only after the box app was actually asked.
    if (askedBlock_) askedBlock_();
}

// ---- forgotten-password form

ui::ViewPtr VTSuForgetView::makeNib() {
    auto form = ui::make<VTSuForgetView>(ui::Rect{0, 0, 300, 310});
    form->setBackgroundColor(ui::Color::whiteColor());
    form->addSubview(nibkit::label(ui::Rect{20, 12, 200, 24}, "找回密码", 16));
    auto close = nibkit::button(ui::Rect{250, 10, 40, 28}, "关闭", ui::Color::white(0.4), ui::Color::clear());
    auto num = nibkit::field(ui::Rect{20, 50, 260, 40}, "请输入手机号");
    auto pwd = nibkit::field(ui::Rect{20, 100, 215, 40}, "请输入新密码", true);
    auto eye = nibkit::button(ui::Rect{240, 100, 40, 40}, "显示", ui::Color::white(0.4), ui::Color::clear());
    eye->setTitle("隐藏", ui::ControlStateSelected);
    auto code = nibkit::field(ui::Rect{20, 150, 160, 40}, "请输入验证码");
    auto codeBtn = nibkit::button<ui::CountdownButton>(ui::Rect{190, 150, 90, 40}, kCodeTitle);
    auto commit = nibkit::button(ui::Rect{20, 220, 260, 40}, "确认修改");
    for (const ui::ViewPtr& v :
         std::initializer_list<ui::ViewPtr>{close, num, pwd, eye, code, codeBtn, commit})
        form->addSubview(v);
    form->numF_ = num;
    form->pwdF_ = pwd;
    form->codeF_ = code;
    form->codeBtn_ = codeBtn;
    std::weak_ptr<ui::TextFieldDelegate> delegate = form;
    // The form is the delegate of all three fields, for the return chain in textFieldShouldReturn.
    for (auto& f : {num, pwd, code}) f->setDelegate(delegate);
    std::weak_ptr<VTSuForgetView> weak = form;
    nibkit::onTap(close, weak, &VTSuForgetView::doClose);
    nibkit::onTap(eye, weak, &VTSuForgetView::showPwdOrHide);
    nibkit::onTap(codeBtn, weak, &VTSuForgetView::doSendCode);
    nibkit::onTap(commit, weak, &VTSuForgetView::doCommit);
    return form;
}

void VTSuForgetView::doSendCode(ui::Control& sender) {
    // The reset form sends the number as typed: the server judges it.
    auto button = std::dynamic_pointer_cast<ui::CountdownButton>(sender.sharedSelf());
    // Kind "5" is the reset code. The number goes unchecked, unlike the phone page's 11-unit test.
    requestSmsCode(textIn(numF_.lock()), "5", sharedSelf(), codeGuard_, button ? button : codeBtn_.lock());
}

void VTSuForgetView::doCommit() {
    std::string phone = textIn(numF_.lock());
    std::string pwd = textIn(pwdF_.lock());
    std::string code = textIn(codeF_.lock());
    auto self = sharedSelf();
    if (lengthOf(phone) != 11) return HOBMessage::showMessage("请输入正确的手机号", self);
    if (lengthOf(pwd) < 6) return HOBMessage::showMessage("密码不少于6位", self);
    if (code.empty()) return HOBMessage::showMessage("请输入验证码", self);
    // A guard with no buttons. An empty ticket means a reset is still pending, so a second tap
    // sends nothing.
    const auto ticket = commitGuard_.begin();
    if (!ticket) return;
    auto weak = weakSelf<VTSuForgetView>();
    VTLoginAPI::requestForgetPassword(
        phone, code, pwd,
        [weak, ticket](bool accepted, const Value& message) {
            auto self = weak.lock();
            if (!self) return;
            // The ticket is ended before the answer is handled, so a refused reset can be sent
            // again.
            self->commitGuard_.end(ticket);
            if (!accepted) {
                HOBMessage::showFailure(message, self);
                return;
            }
            toastValue(message, self);
            // The form closes 0.5 s after the success toast, on the main queue. A form gone by
            // then is left alone.
            foundation::dispatch::after(0.5, foundation::dispatch::mainQueue(), [weak] {
                if (auto self = weak.lock()) self->doClose();
            });
        },
        [weak, ticket](const Value& message) {
            auto self = weak.lock();
            if (!self) return;
            self->commitGuard_.end(ticket);
            HOBMessage::showFailure(message, self);
        });
}

void VTSuForgetView::doClose() {
    // Holds the form alive through removeFromSuperview, which may drop the last strong reference
    // while the method is still running.
    auto keep = sharedSelf();
    for (auto& f : {numF_.lock(), codeF_.lock(), pwdF_.lock()})
        if (f) f->setText("");
    if (isShowCover_) {
        // In cover mode the cover is the form's superview. Removing it takes the form off the
        // screen too, and the form is then detached from the cover.
        if (ui::View* cover = superview()) cover->removeFromSuperview();
    }
    removeFromSuperview();
}

void VTSuForgetView::showPwdOrHide(ui::Control& sender) {
    sender.setSelected(!sender.isSelected());
    if (auto pwd = pwdF_.lock()) pwd->setSecureTextEntry(!sender.isSelected());
}

bool VTSuForgetView::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    std::shared_ptr<ui::TextField> next;
    // Return moves from number to new password to code. Return in the code field only dismisses
    // the keyboard.
    if (&field == numF_.lock().get())
        next = pwdF_.lock();
    else if (&field == pwdF_.lock().get())
        next = codeF_.lock();
    if (next) next->becomeFirstResponder();
    return true;
}

void VTSuForgetView::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
    endEditing(true);
    ui::View::touchesBegan(touches, event);
}

}  // namespace channel
