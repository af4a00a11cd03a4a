#pragma once
// The steps after a login inside the login panel: the real-name form, the server notice,
// the sub-account chooser whose pick ends the login, and the in-panel web page of the
// anti-addiction rules. The form and the web page serve the user centre too (the form in
// cover mode: centred on a cover of its own that goes with it).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/RequestGuard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "sdk/channel/core/ReplyModels.h"
#include "sdk/channel/login/SubAccountModels.h"

namespace channel {

class VTLoginRzView : public ui::View, public ui::TextFieldDelegate {
public:
    UI_VIEW_CLASS(VTLoginRzView, ui::View)
    using ui::View::View;
    static ui::ViewPtr makeNib();

    // The commit button's left edge: alone, or beside the close button.
    static constexpr double kCommitLeftAlone = 15;
    static constexpr double kCommitLeftPaired = 157.5;

    std::shared_ptr<ui::TextField> nameF() const { return nameF_.lock(); }
    std::shared_ptr<ui::TextField> codeF() const { return codeF_.lock(); }
    std::shared_ptr<ui::Button> closeBtn() const { return closeBtn_.lock(); }
    const std::shared_ptr<ui::LayoutConstraint>& rzBtnLeft() const { return rzBtnLeft_; }

    // Stores the login's result; the close button goes when the check is compulsory.
    virtual void setLoginData(std::shared_ptr<LoginResult> loginData);
    const std::shared_ptr<LoginResult>& loginData() const { return loginData_; }
    void setRzBlock(std::function<void()> block) { rzBlock_ = std::move(block); }
    void setGoToDetail(std::function<void()> block) { goToDetail_ = std::move(block); }
    void setGoToReceive(std::function<void(const std::string& url)> block) {
        goToReceive_ = std::move(block);
    }
    void setIsShowCover(bool cover) { isShowCover_ = cover; }
    bool isShowCover() const { return isShowCover_; }

    // Whether both fields are filled; toasts the first that is not.
    bool isOK();
    void doCommit();
    void doClose();
    void showDetail();
    // Opens the box page of the login reply outside the app (http and https only).
    void doReceive();

    bool textFieldShouldReturn(ui::TextField& field) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

protected:
    void emptyFields();
    // Takes the form (and in cover mode its cover) off the screen.
    void leave();

    std::weak_ptr<ui::TextField> nameF_, codeF_;
    std::weak_ptr<ui::Button> closeBtn_, commitBtn_;
    std::shared_ptr<ui::LayoutConstraint> rzBtnLeft_;
    ui::RequestGuard commitGuard_;
    std::shared_ptr<LoginResult> loginData_;
    std::function<void()> rzBlock_, goToDetail_;
    std::function<void(const std::string&)> goToReceive_;
    bool isShowCover_ = false;
    // The form was closed, and rzBlock told so, while the check under way was out: that
    // check's success does not tell the caller a second time.
    bool closedDuringCheck_ = false;
};

// The server notice: a read-only text and a close button.
class VTNoticeVC : public ui::ViewController {
public:
    UI_CONTROLLER_CLASS(VTNoticeVC, ui::ViewController)
    void loadView() override;
    void viewDidLoad() override;

    std::shared_ptr<ui::TextView> textView() const { return textView_.lock(); }
    void setNoticeHiddenBlock(std::function<void(VTNoticeVC&)> block) {
        noticeHiddenBlock_ = std::move(block);
    }
    void doCloseBtnClick();

private:
    std::weak_ptr<ui::TextView> textView_;
    std::function<void(VTNoticeVC&)> noticeHiddenBlock_;
};

class VTSubViewCell : public ui::TableViewCell {
public:
    UI_VIEW_CLASS(VTSubViewCell, ui::TableViewCell)
    using ui::TableViewCell::TableViewCell;
    static ui::ViewPtr makeNib();

    std::shared_ptr<ui::Label> nameL() const { return nameL_.lock(); }
    std::shared_ptr<ui::Label> lastL() const { return lastL_.lock(); }
    // The nickname, and the last-used mark exactly when lasttime reads as true.
    void showModel(const VTSubViewModel& model);

private:
    std::weak_ptr<ui::Label> nameL_, lastL_;
};

class VTSubView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    UI_VIEW_CLASS(VTSubView, ui::View)
    using ui::View::View;
    static ui::ViewPtr makeNib();

    static constexpr const char* kCellId = "VTSubViewCell";
    static constexpr const char* kNoPic = "vt_noPic.png";

    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<ui::Label> nameL() const { return nameL_.lock(); }
    std::shared_ptr<ui::ImageView> iconView() const { return iconView_.lock(); }
    const std::vector<std::shared_ptr<VTSubViewModel>>& dataSource() const { return dataSource_; }
    void setMyVC(const std::shared_ptr<ui::ViewController>& vc) { myVC_ = vc; }
    void setLoginBlock(std::function<void(const std::shared_ptr<VTSubViewModel>&)> block) {
        loginBlock_ = std::move(block);
    }

    // Asks for the account's sub-accounts and shows them.
    void loadData();
    // The add button: asks for a name in an alert.
    void addSub(ui::Control& sender);
    void addSubNameWithName(const std::string& name);
    void checkLoginDataWithModel(const std::shared_ptr<VTSubViewModel>& model);
    // An alert "提示" with the message whose one button logs out of the chooser.
    void showAlterWithTitle(const std::string& message);
    // Empties the list and takes the chooser away (the pages show again).
    void doLogout();

    void awakeFromNib() override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void showModels(const foundation::Value& list);

    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::Label> nameL_;
    std::weak_ptr<ui::ImageView> iconView_;
    std::vector<std::shared_ptr<VTSubViewModel>> dataSource_;
    std::weak_ptr<ui::ViewController> myVC_;
    std::function<void(const std::shared_ptr<VTSubViewModel>&)> loginBlock_;
};

// A web page inside the panel with a title, a back button and an optional "more" button
// that opens the page outside the app. Only http and https pages load.
class VTLoginWebView : public ui::View, public ui::WebNavigationDelegate {
public:
    UI_VIEW_CLASS(VTLoginWebView, ui::View)
    using ui::View::View;
    static ui::ViewPtr makeNib();

    std::shared_ptr<ui::WebView> webView() const { return webView_.lock(); }
    std::shared_ptr<ui::Button> moreBtn() const { return moreBtn_.lock(); }
    std::shared_ptr<ui::Label> titleL() const { return titleL_.lock(); }
    const std::string& name() const { return name_; }
    const std::string& url() const { return url_; }
    bool isShowMore() const { return isShowMore_; }

    void setName(const std::string& name);
    void setUrl(const std::string& url);
    void setIsShowMore(bool show);
    void goBack();
    void doMoreBtnClick();

    void awakeFromNib() override;
    void didStartProvisionalNavigation(ui::WebView& webView) override;
    void didFailProvisionalNavigation(ui::WebView& webView, const ui::WebError& error) override;
    void didFailNavigation(ui::WebView& webView, const ui::WebError& error) override;

private:
    std::weak_ptr<ui::WebView> webView_;
    std::weak_ptr<ui::Button> moreBtn_;
    std::weak_ptr<ui::Label> titleL_;
    std::string name_, url_;
    bool isShowMore_ = false;
};

// An alert asking for a sub-account's name: one text field, "取消" and "确认". On "确认"
// (after `beforeCheck`, which ends editing) a name of 1 to 8 UTF-16 units goes to
// `named`, anything else to `refused`.
std::shared_ptr<ui::AlertController> subNameAlert(const std::string& title, std::function<void()> beforeCheck,
                                                  std::function<void(const std::string& name)> named,
                                                  std::function<void()> refused);

}  // namespace channel
