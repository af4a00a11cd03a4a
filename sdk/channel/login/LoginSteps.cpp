/*
 * Builds the login panel's follow-up views in code and wires them to VTLoginAPI requests. Each
 * makeNib builds the view tree, keeps weak pointers to the parts it needs later, and binds taps to
 * member functions through a weak pointer to the view, so a handler never keeps its view alive.
 * Server replies come back to lambdas that lock a weak self and return if the view is gone. The
 * real-name form guards its commit with a RequestGuard ticket, and the sub-account chooser fills
 * dataSource_ from replies and hands a pick to loginBlock_. Callers hear back through the blocks
 * set on each view.
 */
#include "sdk/channel/login/LoginSteps.h"

#include <utility>

#include "platform/device/UrlOpener.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/Alert.h"
#include "platform/ui/HUD.h"
#include "sdk/channel/core/HOBMessage.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/URLEncode.h"
#include "sdk/channel/core/WebAddress.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/NibKit.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "sdk/channel/core/ui/VTExtension.h"
#include "sdk/channel/login/VTLoginAPI.h"

namespace channel {
namespace {

using foundation::Value;

using nibkit::textIn;

}  // namespace

// ---- real-name form

ui::ViewPtr VTLoginRzView::makeNib() {
    auto form = ui::make<VTLoginRzView>(ui::Rect{0, 0, 300, 310});
    form->setBackgroundColor(ui::Color::whiteColor());
    form->addSubview(nibkit::label(ui::Rect{15, 15, 200, 24}, "实名认证", 17));
    auto detail = nibkit::link(ui::Rect{195, 15, 90, 24}, "防沉迷详情");
    auto notice =
        nibkit::label(ui::Rect{15, 45, 270, 50}, "根据国家相关规定，游戏用户需使用有效身份证件进行实名认证。",
                      12, ui::Color::white(0.4));
    notice->setNumberOfLines(0);
    auto name = nibkit::field(ui::Rect{15, 105, 270, 40}, "请输入真实姓名");
    auto code = nibkit::field(ui::Rect{15, 160, 270, 40}, "请输入身份证号");
    auto close =
        nibkit::button(ui::Rect{15, 245, 127.5, 40}, "稍后认证", ui::Color::white(0.4), ui::Color::clear());
    close->layer().setBorderWidth(1);
    close->layer().setBorderColor(KQExtention::colorWithHexString("#999999"));
    // Every frame is fixed for a 300 by 310 panel; the commit button's frame is rewritten later by
    // rzBtnLeft_ from its left edge alone.
    auto commit = nibkit::button(ui::Rect{kCommitLeftPaired, 245, 127.5, 40}, "立即认证");
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{detail, notice, name, code, close, commit})
        form->addSubview(v);
    form->nameF_ = name;
    form->codeF_ = code;
    form->closeBtn_ = close;
    form->commitBtn_ = commit;
    std::weak_ptr<ui::Button> weakCommit = commit;
    // The commit button keeps its right edge 15 from the form's: it widens when alone.
    form->rzBtnLeft_ = std::make_shared<ui::LayoutConstraint>(
        kCommitLeftPaired,
        [weakCommit](double left) {
            // Example: paired, left 157.5 gives a width of 300 - 15 - 157.5 = 127.5, matching the
            // close button; alone, left 15 gives a width of 270, the full row.
            if (auto b = weakCommit.lock()) b->setFrame({left, 245, 300 - 15 - left, 40});
        },
        form);
    // The form is the delegate of both fields, so pressing return in the name field can move on to
    // the ID field.
    std::weak_ptr<ui::TextFieldDelegate> delegate = form;
    name->setDelegate(delegate);
    code->setDelegate(delegate);
    std::weak_ptr<VTLoginRzView> weak = form;
    nibkit::onTap(detail, weak, &VTLoginRzView::showDetail);
    nibkit::onTap(close, weak, &VTLoginRzView::doClose);
    nibkit::onTap(commit, weak, &VTLoginRzView::doCommit);
    return form;
}

void VTLoginRzView::setLoginData(std::shared_ptr<LoginResult> loginData) {
    loginData_ = std::move(loginData);
    // A null loginData_ counts as not compulsory: the close button shows and the commit button
    // sits beside it.
    bool must = loginData_ && loginData_->isMustRZ();
    if (auto close = closeBtn_.lock()) close->setHidden(must);
    if (rzBtnLeft_) rzBtnLeft_->setConstant(must ? kCommitLeftAlone : kCommitLeftPaired);
}

bool VTLoginRzView::isOK() {
    // Only emptiness is checked here; the format of the ID number is left to the server, whose
    // failure message doCommit shows.
    if (textIn(nameF_.lock()).empty()) {
        HOBMessage::showMessage("请输入姓名", sharedSelf());
        return false;
    }
    if (textIn(codeF_.lock()).empty()) {
        HOBMessage::showMessage("请输入身份证号", sharedSelf());
        return false;
    }
    return true;
}

void VTLoginRzView::doCommit() {
    if (!isOK()) return;
    // One check at a time: a second tap before the answer sends nothing.
    const auto ticket = commitGuard_.begin({commitBtn_.lock()});
    if (!ticket) return;
    // The flag is reset so that a close during an earlier check cannot hold back this check's
    // rzBlock_.
    closedDuringCheck_ = false;
    auto weak = weakSelf<VTLoginRzView>();
    VTLoginAPI::postRealNameToServerWithRealName(
        textIn(nameF_.lock()), textIn(codeF_.lock()),
        [weak, ticket](const std::shared_ptr<rzResult>& r) {
            auto self = weak.lock();
            if (!self) return;
            // The guard is ended before anything else, even for a null reply, so the form can
            // commit again after an empty answer.
            self->commitGuard_.end(ticket);
            if (!r) return;
            // The shared real-name state is updated even when the form holds no login data.
            ShareVale::sharedInstance()->setIsRz(r->rzStatus());
            if (self->loginData_) {
                self->loginData_->setIsMustRZ(r->isMustRZ());
                self->loginData_->setLmitTime(r->lmitTime());
                self->loginData_->setRzStatus(r->rzStatus());
            }
            // std::exchange reads and clears the flag in one step: if doClose already called
            // rzBlock_ while this check was out, it is not called again, and the flag starts false
            // for the next check.
            if (self->rzBlock_ && !std::exchange(self->closedDuringCheck_, false)) self->rzBlock_();
            // The fields are emptied before leave(), so nothing typed stays in the form after it
            // goes.
            self->emptyFields();
            self->leave();
        },
        [weak, ticket](const Value& message) {
            auto self = weak.lock();
            if (!self) return;
            self->commitGuard_.end(ticket);
            // On failure the form stays up with its fields filled, so the player can correct them
            // and tap again.
            HOBMessage::showFailure(message, self);
        });
}

void VTLoginRzView::doClose() {
    // keep holds the form alive through rzBlock_ and leave(), since removeFromSuperview may drop
    // its last other owner.
    auto keep = sharedSelf();
    emptyFields();
    // In cover mode a close is not reported; outside it rzBlock_ is told, and commitGuard_.busy()
    // records whether a check is still out.
    if (!isShowCover_ && rzBlock_) {
        closedDuringCheck_ = commitGuard_.busy();
        rzBlock_();
    }
    leave();
}

void VTLoginRzView::showDetail() {
    if (goToDetail_) goToDetail_();
}

void VTLoginRzView::doReceive() {
    // The address comes from the shared state, not from loginData_; an address that is not a web
    // address is logged and not opened.
    std::string url = ShareVale::sharedInstance()->iosWapBoxUrl().stringValue();
    if (!isWebAddress(url)) {
        foundation::log(foundation::LogLevel::Warning, "channel",
                        "box page address is not a web address; not opened");
        return;
    }
    device::UrlOpener::shared().openURL(url);
}

bool VTLoginRzView::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    // Return in the name field moves focus to the ID field; return in the ID field only closes the
    // keyboard.
    if (&field == nameF_.lock().get())
        if (auto code = codeF_.lock()) code->becomeFirstResponder();
    return true;
}

void VTLoginRzView::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
    // A touch on the form outside a field ends editing and hides the keyboard before the normal
    // touch handling runs.
    endEditing(true);
    ui::View::touchesBegan(touches, event);
}

void VTLoginRzView::emptyFields() {
    for (auto& f : {nameF_.lock(), codeF_.lock()})
        if (f) f->setText("");
}

void VTLoginRzView::leave() {
    auto keep = sharedSelf();
    if (isShowCover_) {
        // In cover mode the form's superview is its cover, which is taken off the screen before
        // the form detaches from it; keep holds the form meanwhile.
        if (ui::View* cover = superview()) cover->removeFromSuperview();
    }
    removeFromSuperview();
}

// ---- notice

void VTNoticeVC::loadView() {
    // The dimmed backdrop fills the screen and the 300 by 310 card is centred on it; on a 375 by
    // 667 screen the centre is (187.5, 333.5).
    auto view = ui::make<ui::View>(ui::Screen::main().bounds());
    view->setBackgroundColor(ui::Color::black().withAlpha(0.3));
    auto card = ui::make<ui::View>(ui::Rect{0, 0, 300, 310});
    card->setCenter({view->bounds().size.width / 2, view->bounds().size.height / 2});
    card->setBackgroundColor(ui::Color::whiteColor());
    card->layer().setCornerRadius(8);
    // Clipping lets the corner radius cut the card's children too.
    card->setClipsToBounds(true);
    auto title = nibkit::label(ui::Rect{0, 12, 300, 24}, "公告", 17);
    title->setTextAlignment(ui::TextAlignment::Center);
    auto text = ui::make<ui::TextView>(ui::Rect{15, 45, 270, 200});
    auto close = nibkit::button(ui::Rect{15, 255, 270, 40}, "我知道了");
    card->addSubview(title);
    card->addSubview(text);
    card->addSubview(close);
    view->addSubview(card);
    textView_ = text;
    auto weak = weakSelf<VTNoticeVC>();
    nibkit::onTap(close, weak, &VTNoticeVC::doCloseBtnClick);
    setView(view);
}

void VTNoticeVC::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The notice text is read-only for the player.
    if (auto text = textView_.lock()) text->setEditable(false);
}

void VTNoticeVC::doCloseBtnClick() {
    // keep holds the controller while the hidden block runs, since that block may dismiss and
    // release it; the block gets the controller itself.
    auto keep = weakSelf<VTNoticeVC>().lock();
    if (noticeHiddenBlock_) noticeHiddenBlock_(*this);
}

// ---- sub-account chooser

ui::ViewPtr VTSubViewCell::makeNib() {
    // The reuse id is kCellId, the name the cell is registered under, so dequeuing in VTSubView
    // yields this class.
    auto cell = ui::make<VTSubViewCell>(ui::TableViewCellStyle::Default, VTSubView::kCellId);
    cell->setFrame({0, 0, 270, 55});
    auto name = nibkit::label(ui::Rect{15, 0, 170, 55}, "", 15);
    auto last = nibkit::label(ui::Rect{190, 17, 70, 20}, "上次登录", 12, ui::Color::rgb255(184, 82, 0));
    cell->contentView()->addSubview(name);
    cell->contentView()->addSubview(last);
    cell->nameL_ = name;
    cell->lastL_ = last;
    return cell;
}

void VTSubViewCell::showModel(const VTSubViewModel& model) {
    if (auto name = nameL_.lock()) name->setText(model.nickname().stringValue());
    if (auto last = lastL_.lock()) last->setHidden(!model.lasttime().boolValue());
}

ui::ViewPtr VTSubView::makeNib() {
    auto chooser = ui::make<VTSubView>(ui::Rect{0, 0, 300, 310});
    chooser->setBackgroundColor(ui::Color::whiteColor());
    auto icon = ui::make<ui::ImageView>(ui::Rect{15, 12, 40, 40});
    auto name = nibkit::label(ui::Rect{65, 12, 220, 40}, "", 15);
    auto hint = nibkit::label(ui::Rect{15, 58, 270, 20}, "请选择小号进入游戏", 12, ui::Color::white(0.4));
    auto table = ui::make<ui::TableView>(ui::Rect{15, 82, 270, 168});
    auto add = nibkit::button(ui::Rect{15, 258, 270, 40}, "添加小号");
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{icon, name, hint, table, add})
        chooser->addSubview(v);
    chooser->iconView_ = icon;
    chooser->nameL_ = name;
    chooser->tableView_ = table;
    std::weak_ptr<VTSubView> weak = chooser;
    nibkit::onTap(add, weak, &VTSubView::addSub);
    return chooser;
}

void VTSubView::awakeFromNib() {
    ui::View::awakeFromNib();
    auto table = tableView_.lock();
    // Setup is skipped when the table is already gone.
    if (!table) return;
    table->setBackgroundColor(ui::Color::clear());
    // The cell is registered under the same name as its reuse id.
    table->registerNib(kCellId, kCellId);
    table->setRowHeight(55);
    auto self = sharedSelf<VTSubView>();
    // The table holds the chooser only weakly as data source and delegate, so the table does not
    // keep the chooser alive.
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setTableDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
}

void VTSubView::loadData() {
    // The header shows the logged-in user's name at once; the sub-account list replaces
    // dataSource_ only when the reply arrives.
    if (auto name = nameL_.lock()) name->setText(ShareVale::sharedInstance()->userName().stringValue());
    auto weak = weakSelf<VTSubView>();
    VTLoginAPI::requestSubAccounts(
        [weak](const Value& list, const Value& headImage) {
            auto self = weak.lock();
            if (!self) return;
            VTExtension::setGameIconWithUrlStr(self->iconView_.lock(), headImage.stringValue(), kNoPic);
            self->showModels(list);
        },
        [weak](const Value& message) {
            auto self = weak.lock();
            if (!self) return;
            // On failure the icon shows kNoPic and the list stays as it was.
            if (auto icon = self->iconView_.lock()) icon->setImage(VTColor::sdkImageNamed(kNoPic));
            HOBMessage::showFailure(message, self);
        },
        // No list came: the chooser would stand empty with nothing to pick and no way back,
        // so the player is told and taken back to the pages, whose login asks again (unless
        // a sub-account added meanwhile filled the list).
        [weak](const Value& message) {
            auto self = weak.lock();
            // A chooser already off the screen shows no alert.
            if (!self || !self->superview() || !self->dataSource_.empty()) return;
            self->showAlterWithTitle(message.stringValue());
        });
}

void VTSubView::showModels(const Value& list) {
    // The whole list is replaced, not merged; the add reply also goes through here with the full
    // list.
    dataSource_ = VTSubViewModel::modelsWithArray(list);
    if (auto table = tableView_.lock()) table->reloadData();
}

long VTSubView::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(dataSource_.size());
}

std::shared_ptr<ui::TableViewCell> VTSubView::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kCellId, indexPath);
    auto subCell = std::dynamic_pointer_cast<VTSubViewCell>(cell);
    // A row outside the list leaves the cell blank instead of reading past the end of dataSource_.
    if (subCell && indexPath.row >= 0 && indexPath.row < static_cast<long>(dataSource_.size()))
        subCell->showModel(*dataSource_[indexPath.row]);
    // If dequeuing gives nothing, a plain cell is returned, so the table always gets a cell.
    return cell ? cell : ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellId);
}

void VTSubView::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataSource_.size())) return;
    auto model = dataSource_[indexPath.row];
    // The nickname is stored before the pick is logged, so it is set even if that request fails.
    ShareVale::sharedInstance()->setXiaohao_nickName(model->nickname());
    checkLoginDataWithModel(model);
}

void VTSubView::checkLoginDataWithModel(const std::shared_ptr<VTSubViewModel>& model) {
    auto self = sharedSelf();
    // The loading HUD covers the chooser until one of the three replies hides it.
    ui::HUD::showLoadingAddedTo(self);
    auto weak = weakSelf<VTSubView>();
    VTLoginAPI::requestSubAccountPickLog(
        model->username().stringValue(),
        [weak, model] {
            auto self = weak.lock();
            if (!self) return;
            ui::HUD::hideLoadingForView(self);
            // loginBlock_ gets the model only after the server accepts the pick, and that is what
            // finishes the login.
            if (self->loginBlock_) self->loginBlock_(model);
        },
        [weak](const Value& message) {
            auto self = weak.lock();
            if (!self) return;
            ui::HUD::hideLoadingForView(self);
            // This reply ends in an alert whose button logs out of the chooser, while the last
            // reply only shows a toast and keeps the chooser open.
            self->showAlterWithTitle(message.stringValue());
        },
        [weak](const Value& message) {
            auto self = weak.lock();
            if (!self) return;
            ui::HUD::hideLoadingForView(self);
            HOBMessage::showFailure(message, self);
        });
}

namespace {
// Shows the alert on behalf of the controller, or on its own when the controller is gone.
void present(const std::weak_ptr<ui::ViewController>& presenter,
             const std::shared_ptr<ui::AlertController>& alert) {
    if (auto vc = presenter.lock())
        vc->presentAlertController(alert, true);
    else
        alert->show();
}
}  // namespace

void VTSubView::showAlterWithTitle(const std::string& message) {
    auto alert = ui::AlertController::create("提示", message);
    auto weak = weakSelf<VTSubView>();
    alert->addAction({"确定", ui::AlertAction::Style::Default, [weak](const ui::AlertAction&) {
                          // Confirming runs doLogout, which takes the chooser away.
                          if (auto self = weak.lock()) self->doLogout();
                      }});
    present(myVC_, alert);
}

void VTSubView::doLogout() {
    auto keep = sharedSelf();
    // keep holds the chooser through removeFromSuperview; the list is emptied and the table
    // reloaded, so a chooser shown again starts empty.
    dataSource_.clear();
    if (auto table = tableView_.lock()) table->reloadData();
    removeFromSuperview();
}

// A sub-account name has 1 to 8 UTF-16 units.
static bool isValidSubName(const std::string& name) {
    // The length is counted in UTF-16 units, not bytes: four Chinese characters take 12 bytes in
    // UTF-8 but only 4 units, so they pass, while 9 units fail.
    std::size_t length = foundation::utf16::length(name);
    return length >= 1 && length <= 8;
}

std::shared_ptr<ui::AlertController> subNameAlert(const std::string& title, std::function<void()> beforeCheck,
                                                  std::function<void(const std::string& name)> named,
                                                  std::function<void()> refused) {
    auto alert = ui::AlertController::create(title, "");
    alert->addTextField([](ui::AlertTextField& field) { field.setPlaceholder("名称不能超过8个字符"); });
    // Cancel has no handler, so it only closes the alert.
    alert->addAction({"取消", ui::AlertAction::Style::Destructive, nullptr});
    // The confirm action holds the alert weakly, so the alert's own action does not keep the alert
    // alive.
    std::weak_ptr<ui::AlertController> weakAlert = alert;
    alert->addAction({"确认", ui::AlertAction::Style::Default,
                      [weakAlert, beforeCheck = std::move(beforeCheck), named = std::move(named),
                       refused = std::move(refused)](const ui::AlertAction&) {
                          if (beforeCheck) beforeCheck();
                          std::string name;
                          // If the alert is gone or has no text field, name stays empty and is
                          // refused.
                          if (auto a = weakAlert.lock(); a && !a->textFields().empty())
                              name = a->textFields().front()->text();
                          if (!isValidSubName(name)) {
                              if (refused) refused();
                              return;
                          }
                          if (named) named(name);
                      }});
    return alert;
}

void VTSubView::addSub(ui::Control&) {
    auto weak = weakSelf<VTSubView>();
    auto alert = subNameAlert(
        "添加新小号",
        [weak] {
            if (auto self = weak.lock()) self->endEditing(true);
        },
        [weak](const std::string& name) {
            if (auto self = weak.lock()) self->addSubNameWithName(name);
        },
        [weak] {
            if (auto self = weak.lock()) HOBMessage::showMessage("请输入有效字符", self);
        });
    // With no controller set, present shows the alert on its own.
    present(myVC_, alert);
}

void VTSubView::addSubNameWithName(const std::string& name) {
    auto self = sharedSelf();
    ui::HUD::showLoadingAddedTo(self);
    auto weak = weakSelf<VTSubView>();
    // Each of the three replies runs hide first, so the HUD goes away whatever the outcome; hide
    // does nothing once the chooser is gone.
    auto hide = [weak] {
        if (auto self = weak.lock()) ui::HUD::hideLoadingForView(self);
    };
    VTLoginAPI::requestAddSubAccount(
        name,
        [weak, hide](const Value& list) {
            hide();
            if (auto self = weak.lock()) self->showModels(list);
        },
        [hide](const Value& message) {
            hide();
            // This toast is shown without a view, and the list stays as it was.
            HOBMessage::showFailure(message);
        },
        [weak, hide] {
            hide();
            if (auto self = weak.lock()) HOBMessage::showMessage("服务器错误", self);
        });
}

// ---- web page

ui::ViewPtr VTLoginWebView::makeNib() {
    auto page = ui::make<VTLoginWebView>(ui::Rect{0, 0, 300, 310});
    page->setBackgroundColor(ui::Color::whiteColor());
    auto back = nibkit::button(ui::Rect{5, 5, 50, 30}, "返回", ui::Color::white(0.3), ui::Color::clear());
    auto title = nibkit::label(ui::Rect{60, 5, 180, 30}, "", 16);
    title->setTextAlignment(ui::TextAlignment::Center);
    auto more = nibkit::button(ui::Rect{245, 5, 50, 30}, "更多", ui::Color::white(0.3), ui::Color::clear());
    // The web view fills the panel below the 40-point bar: 310 - 40 = 270.
    auto web = ui::make<ui::WebView>(ui::Rect{0, 40, 300, 270});
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{back, title, more, web})
        page->addSubview(v);
    page->webView_ = web;
    page->titleL_ = title;
    page->moreBtn_ = more;
    std::weak_ptr<VTLoginWebView> weak = page;
    nibkit::onTap(back, weak, &VTLoginWebView::goBack);
    nibkit::onTap(more, weak, &VTLoginWebView::doMoreBtnClick);
    return page;
}

void VTLoginWebView::awakeFromNib() {
    ui::View::awakeFromNib();
    if (auto web = webView_.lock()) {
        web->setOpaque(false);
        // The page is the web view's navigation delegate through a weak pointer; its navigation
        // callbacks only log.
        web->setNavigationDelegate(std::weak_ptr<ui::WebNavigationDelegate>(sharedSelf<VTLoginWebView>()));
    }
}

void VTLoginWebView::setName(const std::string& name) {
    name_ = name;
    if (auto title = titleL_.lock()) title->setText(name);
}

void VTLoginWebView::setUrl(const std::string& url) {
    // url_ is stored before the check, so url() and the more button still see an address that was
    // not loaded.
    url_ = url;
    if (!isWebAddress(url)) {
        foundation::log(foundation::LogLevel::Warning, "channel",
                        "page address is not a web address; not loaded");
        return;
    }
    if (auto web = webView_.lock()) web->loadURL(url);
}

void VTLoginWebView::setIsShowMore(bool show) {
    isShowMore_ = show;
    // The button is hidden rather than removed, so a later call can show it again.
    if (auto more = moreBtn_.lock()) more->setHidden(!show);
}

void VTLoginWebView::goBack() {
    // Back closes the whole page instead of stepping back in the web view's history.
    removeFromSuperview();
}

void VTLoginWebView::doMoreBtnClick() {
    // An address failing URLEncode::isURL is dropped without a log; one that passes but is not a
    // web address is logged and not opened.
    if (!URLEncode::isURL(url_)) return;
    if (!isWebAddress(url_)) {
        foundation::log(foundation::LogLevel::Warning, "channel",
                        "page address is not a web address; not opened");
        return;
    }
    device::UrlOpener::shared().openURL(url_);
}

void VTLoginWebView::didStartProvisionalNavigation(ui::WebView&) {
    // Navigation events are only logged; a failed load leaves the page as it is.
    foundation::log(foundation::LogLevel::Info, "channel", "开始加载");
}

void VTLoginWebView::didFailProvisionalNavigation(ui::WebView&, const ui::WebError&) {
    foundation::log(foundation::LogLevel::Info, "channel", "加载失败");
}

void VTLoginWebView::didFailNavigation(ui::WebView&, const ui::WebError&) {
    foundation::log(foundation::LogLevel::Info, "channel", "加载失败");
}

}  // namespace channel
