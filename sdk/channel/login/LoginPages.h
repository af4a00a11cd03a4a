#pragma once
// The pages of the login window's pager (phone number with SMS code, user name with
// password, one-click registration), the box-app quick-login view and the forgotten-
// password form. A page checks its fields in a fixed order, toasts the first problem on
// itself and sends nothing; valid values go to the window through loginBlock. Pages send
// only their side requests: SMS codes, the one-click name suggestion, the password reset.
// Each is made from its nib (built in code, LoginScenes.h) with the outlets below.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/CountdownButton.h"
#include "platform/ui/RequestGuard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace channel {

// What the three pages share: the agreement tick and links, return moving from the first
// field to the second, and a touch on the background ending editing.
class VTLoginPage : public ui::View, public ui::TextFieldDelegate {
public:
    UI_VIEW_CLASS(VTLoginPage, ui::View)
    using ui::View::View;

    // (phone, code) or (name, password).
    using LoginBlock = std::function<void(const std::string& first, const std::string& second)>;
    // (url, title) of an agreement page.
    using ProtocolBlock = std::function<void(const std::string& url, const std::string& title)>;
    static constexpr long kUserAgreementTag = 10;
    static constexpr long kPrivacyTag = 11;

    void setLoginBlock(LoginBlock block) { loginBlock_ = std::move(block); }
    void setProtocolBlock(ProtocolBlock block) { protocolBlock_ = std::move(block); }

    // The agreement tick toggles.
    void doProtocalBtnClick(ui::Control& sender);
    // Tag 10: the user agreement; any other tag: the privacy policy.
    void goToWebVc(ui::Control& sender);

    std::shared_ptr<ui::Button> protocolBtn() const { return protocolBtn_.lock(); }

    bool textFieldShouldReturn(ui::TextField& field) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

protected:
    // A missing tick counts as not ticked.
    bool isAgreementTicked() const;
    void toast(const std::string& text);
    // Runs loginBlock when it is set.
    void submit(const std::string& first, const std::string& second);
    // The fields' texts ("" for a missing outlet).
    static std::string textOf(const std::weak_ptr<ui::TextField>& field);
    // Wires the fields' delegate and the tick and link buttons of a page's nib.
    void wire(const std::shared_ptr<ui::TextField>& first, const std::shared_ptr<ui::TextField>& second,
              const std::shared_ptr<ui::Button>& tick);

    std::weak_ptr<ui::TextField> first_, second_;
    std::weak_ptr<ui::Button> protocolBtn_;
    LoginBlock loginBlock_;
    ProtocolBlock protocolBlock_;
};

class VTPhoneLoginView : public VTLoginPage {
public:
    UI_VIEW_CLASS(VTPhoneLoginView, VTLoginPage)
    using VTLoginPage::VTLoginPage;
    static ui::ViewPtr makeNib();

    std::shared_ptr<ui::TextField> phoneF() const { return first_.lock(); }
    std::shared_ptr<ui::TextField> codeF() const { return second_.lock(); }
    std::shared_ptr<ui::CountdownButton> codeBtn() const { return codeBtn_.lock(); }

    void getCode(ui::Control& sender);
    void loginBtnClick(ui::Control& sender);

private:
    std::weak_ptr<ui::CountdownButton> codeBtn_;
    ui::RequestGuard codeGuard_;
};

class VTSuForgetView;

class VTPwdLoginView : public VTLoginPage {
public:
    UI_VIEW_CLASS(VTPwdLoginView, VTLoginPage)
    using VTLoginPage::VTLoginPage;
    static ui::ViewPtr makeNib();

    std::shared_ptr<ui::TextField> nameF() const { return first_.lock(); }
    std::shared_ptr<ui::TextField> pwdF() const { return second_.lock(); }
    // The login panel, where the forgotten-password form goes.
    void setLoginView(const std::shared_ptr<ui::View>& panel) { loginView_ = panel; }
    // Made on first use: 300 x 310 at (0, 0).
    std::shared_ptr<VTSuForgetView> forgetView();

    void loginBtnClick(ui::Control& sender);
    void forgetPwd();
    // Fills the user name with the stored one.
    void awakeFromNib() override;

private:
    std::weak_ptr<ui::View> loginView_;
    std::shared_ptr<VTSuForgetView> forgetView_;
};

class VTRandomLoginView : public VTLoginPage {
public:
    UI_VIEW_CLASS(VTRandomLoginView, VTLoginPage)
    using VTLoginPage::VTLoginPage;
    static ui::ViewPtr makeNib();

    std::shared_ptr<ui::TextField> nameF() const { return first_.lock(); }
    std::shared_ptr<ui::TextField> pwdF() const { return second_.lock(); }

    // The eye button: the password shows exactly while it is selected.
    void showOrHidePwd(ui::Control& sender);
    void doLoginBtnClick(ui::Control& sender);
    // Asks the server for a suggested user name, which fills the name field unless the
    // player typed one first.
    void awakeFromNib() override;
};

// The entry to the box app: opens it for a quick login, or its download page. The box app
// hands the account back through the app's opened URL; `askedBlock` (set by the login
// window) runs when the box app was asked, so that only the window that asked takes it.
class VTQuickLoginView : public ui::View {
public:
    UI_VIEW_CLASS(VTQuickLoginView, ui::View)
    using ui::View::View;
    static ui::ViewPtr makeNib();
    void doBtnClick();
    void setAskedBlock(std::function<void()> block) { askedBlock_ = std::move(block); }

private:
    std::function<void()> askedBlock_;
};

// The forgotten-password form: SMS code, new password, reset. In cover mode (the user
// centre) it sits on a cover of its own, which goes with it.
class VTSuForgetView : public ui::View, public ui::TextFieldDelegate {
public:
    UI_VIEW_CLASS(VTSuForgetView, ui::View)
    using ui::View::View;
    static ui::ViewPtr makeNib();

    std::shared_ptr<ui::TextField> numF() const { return numF_.lock(); }
    std::shared_ptr<ui::TextField> codeF() const { return codeF_.lock(); }
    std::shared_ptr<ui::TextField> pwdF() const { return pwdF_.lock(); }
    std::shared_ptr<ui::CountdownButton> codeBtn() const { return codeBtn_.lock(); }
    bool isShowCover() const { return isShowCover_; }
    void setIsShowCover(bool cover) { isShowCover_ = cover; }

    void doSendCode(ui::Control& sender);
    void doCommit();
    void doClose();
    void showPwdOrHide(ui::Control& sender);

    bool textFieldShouldReturn(ui::TextField& field) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

private:
    std::weak_ptr<ui::TextField> numF_, codeF_, pwdF_;
    std::weak_ptr<ui::CountdownButton> codeBtn_;
    // One code request and one reset at a time: a second tap before the answer sends nothing.
    ui::RequestGuard codeGuard_, commitGuard_;
    bool isShowCover_ = false;
};

// Asks for an SMS code of a kind for the phone (and the account's user name, where the
// kind needs it) and runs the button's countdown on success; shared by the login pages and
// the user centre's forms. The answer is a toast on the owner. The owner's guard (its
// member) holds the button off from the tap to the answer: a second tap sends nothing.
void requestSmsCode(const std::string& phone, const std::string& type, const std::shared_ptr<ui::View>& owner,
                    ui::RequestGuard& guard, const std::shared_ptr<ui::CountdownButton>& button,
                    const std::string& userName = {});

}  // namespace channel
