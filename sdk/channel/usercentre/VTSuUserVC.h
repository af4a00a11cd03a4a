#pragma once
// The user centre's home page ("我的", scene "VTSuUserVC"): the account's avatar, names,
// balances, badges, vouchers, unread messages, bound phone and real-name state from the
// summary request, reloaded at every later appearance. From it the player opens the bill
// and voucher lists, the sub-account page, the message centre, the bookings, the
// customer-service chat and the box page; binds or unbinds a phone, checks the real name
// and resets the password on forms over a dimmed cover; switches auto-login and the
// floating button; copies the account name; logs out; or closes the user centre.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "sdk/channel/usercentre/VTSuTabBarVC.h"

namespace channel {

class VTLoginRzView;
class VTLoginWebView;
class VTSuForgetView;
class VTSuBangView;
class VTSuJieView;

class VTSuUserVC : public ui::ViewController, public SuHomePage {
public:
    UI_CONTROLLER_CLASS(VTSuUserVC, ui::ViewController)

    // The shortcut buttons of btnsView.
    enum ShortcutTag : long { kBoxTag = 10, kMessageTag = 11, kChatTag = 12, kBookingTag = 13 };
    static constexpr double kPayPicLeftWithVip = 60;
    static constexpr double kPayPicLeftAlone = 5;
    static constexpr const char* kNoPic = "vt_noPic.png";
    static constexpr const char* kUnsetColor = "#6E6E6E";
    // The customer-service chat page's address (a setting).
    static constexpr const char* kChatSetting = "channel.chatURL";

    void setLogoutBlock(std::function<void()> block) override { logoutBlock_ = std::move(block); }

    // The last successful summary (its object c); nil before the first.
    const foundation::Value& dic() const { return dic_; }
    bool isBang() const { return isBang_; }
    void setIsBang(bool bound);
    bool isRz() const { return isRz_; }
    void setIsRz(bool passed);

    void loadView() override;
    void viewDidLoad() override;
    // The page starts under the status bar (a strip of the header's picture fills it) and
    // ends over the tab bar, so nothing scrolls under either.
    void viewWillLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // Asks for the summary and fills the page from it.
    void loadData();

    // ---- scene actions
    void goBack();
    void doLogout();
    void doCopy();
    void doAutoLoginBtnClick(ui::Control& sender);
    void doShowOrHideSuspenBtn(ui::Control& sender);
    void goToPtbVc();
    void goToBillVc();
    void goToStarsVc();
    void goToCouponVc();
    void goToSubNameVC();
    void goToWebVc();
    void goToOtherVC(ui::Control& sender);
    void showBangView();
    void goToRz();
    void showForgetView();
    void goToDetailWebVc();

    // The forms and the cover, made on first use.
    std::shared_ptr<ui::View> coverView();
    std::shared_ptr<VTSuBangView> bangView();
    std::shared_ptr<VTSuJieView> jieView();
    std::shared_ptr<VTLoginRzView> rzView();
    std::shared_ptr<VTSuForgetView> forgetView();
    std::shared_ptr<VTLoginWebView> webView();

    // ---- outlets
    std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
    std::shared_ptr<ui::ImageView> onePic() const { return onePic_.lock(); }
    std::shared_ptr<ui::View> btnsView() const { return btnsView_.lock(); }
    std::shared_ptr<ui::ImageView> iconView() const { return iconView_.lock(); }
    std::shared_ptr<ui::ImageView> vipPic() const { return vipPic_.lock(); }
    std::shared_ptr<ui::ImageView> payPic() const { return payPic_.lock(); }
    const std::shared_ptr<ui::LayoutConstraint>& payPicLeft() const { return payPicLeft_; }
    std::shared_ptr<ui::Label> nickL() const { return nickL_.lock(); }
    std::shared_ptr<ui::Label> nameL() const { return nameL_.lock(); }
    std::shared_ptr<ui::Label> xiaohao_nickL() const { return xiaohao_nickL_.lock(); }
    std::shared_ptr<ui::Label> ptbL() const { return ptbL_.lock(); }
    std::shared_ptr<ui::Label> djqL() const { return djqL_.lock(); }
    std::shared_ptr<ui::Label> xinL() const { return xinL_.lock(); }
    std::shared_ptr<ui::Label> couponMoneyL() const { return couponMoneyL_.lock(); }
    std::shared_ptr<ui::Label> couponNumL() const { return couponNumL_.lock(); }
    std::shared_ptr<ui::Label> msgNumL() const { return msgNumL_.lock(); }
    std::shared_ptr<ui::Label> mobileTitleL() const { return mobileTitleL_.lock(); }
    std::shared_ptr<ui::Label> mobileL() const { return mobileL_.lock(); }
    std::shared_ptr<ui::Label> rzL() const { return rzL_.lock(); }
    std::shared_ptr<ui::Button> autoLoginBtn() const { return autoLoginBtn_.lock(); }
    std::shared_ptr<ui::Button> suspendStatusBtn() const { return suspendStatusBtn_.lock(); }
    std::shared_ptr<ui::Label> versionL() const { return versionL_.lock(); }

private:
    void _initUI();
    void setUpUI();
    void toast(const std::string& text);
    // Puts the form on the cover and the cover on the page.
    void showOnCover(const std::shared_ptr<ui::View>& form);
    void push(const ui::ViewControllerPtr& page);
    void pushBills(bool ptb, bool stars);
    // The badge after one message was read: one less, hidden at none.
    void lowerMessageBadge();

    foundation::Value dic_;
    // Summaries asked so far: a reply fills the page only when its request was the last.
    std::uint64_t summariesAsked_ = 0;
    bool isBang_ = false, isRz_ = false, isLayout_ = false, isFirst_ = false;
    std::function<void()> logoutBlock_;
    std::shared_ptr<ui::View> coverView_;
    std::shared_ptr<VTLoginRzView> rzView_;
    std::shared_ptr<VTSuForgetView> forgetView_;
    std::shared_ptr<VTSuBangView> bangView_;
    std::shared_ptr<VTSuJieView> jieView_;
    std::shared_ptr<VTLoginWebView> webView_;

    std::weak_ptr<ui::ScrollView> scrollView_;
    std::weak_ptr<ui::ImageView> statusStrip_;
    std::weak_ptr<ui::ImageView> onePic_, iconView_, vipPic_, payPic_;
    std::weak_ptr<ui::View> userView_, couponView_, btnsView_, infoView_, setView_;
    std::shared_ptr<ui::LayoutConstraint> payPicLeft_;
    std::weak_ptr<ui::Label> nickL_, nameL_, xiaohao_nickL_, ptbL_, djqL_, xinL_, couponMoneyL_, couponNumL_, msgNumL_,
        mobileTitleL_, mobileL_, rzL_, versionL_;
    std::weak_ptr<ui::Button> autoLoginBtn_, suspendStatusBtn_;
};

}  // namespace channel
