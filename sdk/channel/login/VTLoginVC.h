#pragma once
// The channel SDK's login window: its own window over the game with a dimmed background and
// a login panel of three pages (phone with SMS code, user name with password, one-click
// registration). After a login the panel leads through the real-name form (when the reply
// asks for it), the server notice (when there is a new one) and the sub-account chooser;
// only a picked sub-account ends it: the result goes to the success block, the floating
// button comes back with the online-time report, and the window closes. There is no cancel.
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "sdk/channel/core/ReplyModels.h"
#include "sdk/channel/core/controllers/VTBaseVC.h"
#include "sdk/channel/login/LoginPages.h"
#include "sdk/channel/login/LoginSteps.h"

namespace channel {

class VTLoginVC : public VTBaseVC, public ui::ScrollViewDelegate {
public:
    UI_CONTROLLER_CLASS(VTLoginVC, VTBaseVC)

    // (logintime, userName, sign, rzStatus) of the finished login.
    using SuccessBlock =
        std::function<void(const foundation::Value& logintime, const foundation::Value& userName,
                           const foundation::Value& sign, const foundation::Value& rzStatus)>;
    // (message, code text).
    using FailedBlock = std::function<void(const foundation::Value& message, const foundation::Value& code)>;

    static constexpr double kPageWidth = 300;
    static constexpr double kPageHeight = 270;
    static constexpr double kPanelDrop = 600;
    static constexpr long kFirstPageTag = 10;

    // Opens the window and returns its controller (null, logged, when the scene is missing).
    static std::shared_ptr<VTLoginVC> loadAlterLoginVCResultSuccess(SuccessBlock success, FailedBlock failed);
    // Whether the window opened last is still up (only a finished login closes it).
    static bool isOpen();

    // An account the box app handed back for a quick login. The login window that asked the
    // box app for it (its quick-login view) takes it while it still waits on its pages (no
    // login of its own sent or accepted since): a password login with it, which the server
    // accepts or refuses like any other. Returns whether a window took it; otherwise nothing
    // is stored or sent, and a session under way stays as it is.
    static bool takeQuickLogin(const std::string& name, const std::string& password);
    // Whether this window asked the box app for a quick login and still waits for it.
    bool waitsForQuickLogin() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotate() const override { return false; }

    // ---- the scene's outlets and the lazy views
    std::shared_ptr<ui::View> loginView() const { return loginView_.lock(); }
    std::shared_ptr<ui::View> btnsView() const { return btnsView_.lock(); }
    std::shared_ptr<ui::View> indicator() const { return indicator_.lock(); }
    std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
    std::shared_ptr<ui::Button> oneBtn() const { return oneBtn_.lock(); }
    std::shared_ptr<ui::Button> nowBtn() const { return nowBtn_.lock(); }
    std::shared_ptr<VTPhoneLoginView> phoneView();
    std::shared_ptr<VTPwdLoginView> pwdView();
    std::shared_ptr<VTRandomLoginView> randomView();
    std::shared_ptr<VTQuickLoginView> quickView();
    std::shared_ptr<VTLoginRzView> rzView();
    std::shared_ptr<VTSubView> subNameView();
    std::shared_ptr<VTLoginWebView> webView();
    const std::shared_ptr<LoginResult>& loginData() const { return loginData_; }
    const std::shared_ptr<ui::Window>& keyWindow() const { return keyWindow_; }

    // ---- actions and steps
    void doTypeBtnClick(ui::Control& sender);
    void quickLogin();
    void phoneLoginWithNumber(const std::string& phone, const std::string& code);
    void pwdLoginWithName(const std::string& name, const std::string& pwd);
    void doRegisterWithName(const std::string& name, const std::string& pwd);
    void goToProtocalVcWithName(const std::string& title, const std::string& url);
    void initGameView();
    void goToDetailWebVc();
    void goToReceiveWebVcWithUrl(const std::string& url);
    void ShowOrHideNotice();
    void goToSuNameVC();
    void callBackLoginWithModel(const std::shared_ptr<VTSubViewModel>& model);
    void loginSuccessLogintime(const foundation::Value& logintime, const foundation::Value& userName,
                               const foundation::Value& sign, const std::shared_ptr<LoginResult>& loginData);
    void goBackToPreviousWindow();
    void loginFailedMessage(const foundation::Value& message, const foundation::Value& code);

    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override {}

private:
    void _initUI();
    // Saves a picture of the top window with the fresh one-click account to the album.
    void saveRegistrationPicture();
    void imageDidFinishSaving(const std::string& error);
    void loginSucceeded(const std::shared_ptr<LoginResult>& result);
    void loginFailed(const foundation::Value& message, const foundation::Value& code);
    void showWeb(const std::string& name, const std::string& url, bool showMore);
    void toastOnPanel(const foundation::Value& message);
    void hideHud();

    std::weak_ptr<ui::View> loginView_, btnsView_, indicator_;
    std::weak_ptr<ui::ScrollView> scrollView_;
    std::weak_ptr<ui::Button> oneBtn_, nowBtn_;
    std::shared_ptr<VTPhoneLoginView> phoneView_;
    std::shared_ptr<VTPwdLoginView> pwdView_;
    std::shared_ptr<VTRandomLoginView> randomView_;
    std::shared_ptr<VTQuickLoginView> quickView_;
    std::shared_ptr<VTLoginRzView> rzView_;
    std::shared_ptr<VTSubView> subNameView_;
    std::shared_ptr<VTLoginWebView> webView_;
    std::shared_ptr<VTNoticeVC> notice_;
    std::shared_ptr<LoginResult> loginData_;
    SuccessBlock SuccessBlock_;
    FailedBlock FailedBlock_;
    std::shared_ptr<ui::Window> keyWindow_;
    std::weak_ptr<ui::Window> previousKeyWindow_;
    // A fresh one-click account, held only until its picture is saved.
    std::string name_, pwd_;
    // The box app was asked for a quick login and has not answered; a login of the window
    // is on its way to the server.
    bool boxAsked_ = false;
    bool loggingIn_ = false;
};

}  // namespace channel
