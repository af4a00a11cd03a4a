/*
 * Shows the player's sub-accounts under a header with the account's icon and name, and lets the
 * player add a sub-account, rename one or log out. loadData fetches the list, builds the models
 * and reloads the table. A rename or an add asks for a name through askForName, posts it and, on
 * success, calls loadData again. Each row folds its role, level and server in or out with its
 * arrow button: the cell flips the model's isShow and asks the page, through its refresh block, to
 * reload that row, whose height then follows isShow. loadView builds the views at screen size, and
 * viewWillLayoutSubviews places them again below the bar and inside the safe area.
 */
#include "sdk/channel/usercentre/VTSuSubNameVC.h"

#include <algorithm>

#include "platform/ui/HUD.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "sdk/channel/core/EndpointPaths.h"
#include "sdk/channel/core/HOBMessage.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/NibKit.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "sdk/channel/core/ui/VTExtension.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/login/LoginSteps.h"
#include "sdk/channel/usercentre/SuRequest.h"

namespace channel {
namespace {

using foundation::Value;

// This is the width the row is built at. layoutSubviews then stretches the background to the
// content view's real width.
constexpr double kSubNameCellWidth = 345;
// The arrow button's height, which layoutSubviews uses to place the button above the row's bottom.
constexpr double kButtonHeight = 20;

// The image turned a quarter turn clockwise, at the same scale.
ui::ImagePtr turnedClockwise(const ui::ImagePtr& image) {
    // A nil image gives nil.
    if (!image) return nullptr;
    const int w = image->pixelWidth(), h = image->pixelHeight();
    const auto& in = image->pixels();
    // When the pixel buffer is shorter than w × h × 4 bytes (four bytes a pixel), the image is
    // returned unturned.
    if (in.size() < static_cast<std::size_t>(w) * h * 4) return image;
    // The output has the same size as the input. For w 2 and h 3, pixel (0, 0) goes to index 0 × 3
    // + 2 = 2, the right end of the top row of an image 3 wide and 2 high.
    std::vector<std::uint8_t> out(in.size());
    // Pixel (x, y) lands at (h - 1 - y, x) of the turned image, which is h wide.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                out[(static_cast<std::size_t>(x) * h + (h - 1 - y)) * 4 + c] =
                    in[(static_cast<std::size_t>(y) * w + x) * 4 + c];
    // Width and height swap places; the scale and the name carry over.
    return std::make_shared<ui::Image>(h, w, image->scale(), std::move(out), image->name());
}

// "%@" of a text that may be missing: "" then.
std::string with(const char* caption, const Value& value) { return caption + value.stringValue(); }

}  // namespace

// ---- the row

ui::ViewPtr VTSuSuNameCell::makeNib() {
    // The row is built 345 wide and kRowHeight high. Its background leaves 5 points above and
    // below.
    auto cell = ui::make<VTSuSuNameCell>(ui::TableViewCellStyle::Default, VTSuSubNameVC::kCellId);
    cell->setFrame({0, 0, kSubNameCellWidth, VTSuSubNameVC::kRowHeight});
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto content = cell->contentView();
    auto bg = ui::make<ui::View>(ui::Rect{0, 5, kSubNameCellWidth, VTSuSubNameVC::kRowHeight - 10});
    auto name = nibkit::label(ui::Rect{15, 14, 200, 20}, "", 15);
    auto last = nibkit::label(ui::Rect{kSubNameCellWidth - 110, 14, 64, 20}, "上次登录", 12,
                              ui::Color::rgb255(184, 82, 0));
    auto titles = ui::make<ui::View>(ui::Rect{15, 44, kSubNameCellWidth - 60, 36});
    // The titles strip is 60 narrower than the row and split into three equal columns of (345 -
    // 60) / 3 = 95 each.
    const double third = (kSubNameCellWidth - 60) / 3;
    auto role = nibkit::label(ui::Rect{0, 0, third, 36}, "", 12, ui::Color::white(0.4));
    auto level = nibkit::label(ui::Rect{third, 0, third, 36}, "", 12, ui::Color::white(0.4));
    auto server = nibkit::label(ui::Rect{2 * third, 0, third, 36}, "", 12, ui::Color::white(0.4));
    // A long role name, level or server takes a second line of the row.
    for (const auto& l : {role, level, server}) l->setNumberOfLines(2);
    titles->addSubview(role);
    titles->addSubview(level);
    titles->addSubview(server);
    // The arrow button starts at y 0; layoutSubviews moves it to its place measured from the row's
    // bottom.
    auto btn = ui::make<ui::Button>(ui::Rect{kSubNameCellWidth - 40, 0, 30, kButtonHeight});
    // The normal state shows the arrow as it is. awakeFromNib adds the turned arrow for the
    // selected state.
    btn->setImage(VTColor::sdkImageNamed(kArrowImage), ui::ControlStateNormal);
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{bg, name, last, titles, btn}) content->addSubview(v);
    cell->bgView_ = bg;
    cell->nameL_ = name;
    cell->lastL_ = last;
    cell->roleL_ = role;
    cell->levelL_ = level;
    cell->serverL_ = server;
    cell->titlesView_ = titles;
    cell->btn_ = btn;
    // The button keeps the constant between its bottom and the row's (layoutSubviews).
    cell->btnBottom_ = std::make_shared<ui::LayoutConstraint>(10, nullptr, cell);
    // The tap reaches the cell through a weak reference, so the button does not keep its own cell
    // alive.
    std::weak_ptr<VTSuSuNameCell> weak = cell;
    nibkit::onTap(btn, weak, &VTSuSuNameCell::doBtnClick);
    return cell;
}

void VTSuSuNameCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    // Draws a one-point border in kBorderColor around the background, and sets the arrow turned by
    // turnedClockwise for the button's selected state.
    if (auto bg = bgView()) Extension::setLayerBorderWidth(*bg, 1, KQExtention::colorWithHexString(kBorderColor));
    if (auto b = btn()) b->setImage(turnedClockwise(VTColor::sdkImageNamed(kArrowImage)), ui::ControlStateSelected);
}

void VTSuSuNameCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect bounds = contentView()->bounds();
    // The background follows the content view's real size, still leaving 5 points above and below.
    if (auto bg = bgView()) bg->setFrame({0, 5, bounds.size.width, bounds.size.height - 10});
    if (auto b = btn()) {
        ui::Rect frame = b->frame();
        // The button sits btnBottom_'s constant above the bottom. For example, in a row 90 high
        // with the constant 10, y = 90 - 10 - 20 = 60. Without a constraint, 10 is used.
        frame.origin.y = bounds.size.height - (btnBottom_ ? btnBottom_->constant() : 10) - kButtonHeight;
        b->setFrame(frame);
    }
}

void VTSuSuNameCell::setModel(std::shared_ptr<VTSuSubNameModel> model) {
    model_ = std::move(model);
    // A nil model leaves the row's texts as they were.
    if (!model_) return;
    if (auto l = nameL()) l->setText(model_->nickname().stringValue());
    // The "上次登录" tag shows only when lasttime reads true.
    if (auto l = lastL()) l->setHidden(!model_->lasttime().boolValue());
    if (auto l = roleL()) l->setText(with("角色名：", model_->rolename()));
    if (auto l = levelL()) l->setText(with("等级：", model_->rolelevel()));
    if (auto l = serverL()) l->setText(with("区服：", model_->zonename()));
    // The fold state comes from the model, so a reused row shows the state of the model it now
    // holds.
    setBtnIsShow(model_->isShow());
}

void VTSuSuNameCell::setBtnIsShow(bool shown) {
    if (auto b = btn()) b->setSelected(shown);
    // Folded out, the button rises to 40 above the row's bottom; folded, it rests 10 above, and
    // the titles strip is hidden.
    if (btnBottom_) btnBottom_->setConstant(shown ? 40 : 10);
    if (auto titles = titlesView()) titles->setHidden(!shown);
}

void VTSuSuNameCell::doBtnClick(ui::Control& sender) {
    // The button's selected state is the fold state. The model gets it too, so the table's row
    // height and any cell reused for this model agree with it.
    sender.setSelected(!sender.isSelected());
    const bool shown = sender.isSelected();
    setBtnIsShow(shown);
    if (model_) model_->setIsShow(shown);
    // The page reloads the row at the index path cellForRowAtIndexPath stored, and takes its
    // height from the model's new isShow.
    if (doRefreshBlock_) doRefreshBlock_(indexPath_);
}

// ---- the page

void VTSuSubNameVC::loadView() {
    // Views are laid out at screen size with fixed tops; viewWillLayoutSubviews moves them once
    // the view has its real size and bar.
    const ui::Rect screen = ui::Screen::main().bounds();
    const double width = screen.size.width;
    auto root = ui::make<ui::View>(screen);
    root->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
    auto header = ui::make<ui::View>(ui::Rect{0, 0, width, 150});
    header->setBackgroundColor(ui::Color::whiteColor());
    auto icon = ui::make<ui::ImageView>(ui::Rect{15, 80, 50, 50});
    Extension::setLayerCornerRadius(*icon, 25);
    auto name = nibkit::label(ui::Rect{75, 95, width - 180, 20}, "", 15);
    auto add = nibkit::button(ui::Rect{width - 95, 90, 80, 30}, "添加小号");
    header->addSubview(icon);
    header->addSubview(name);
    header->addSubview(add);
    // The table runs from y 160 to 70 above the bottom, leaving room for the 44-high logout button
    // placed 60 above the bottom.
    auto table = ui::make<ui::TableView>(ui::Rect{15, 160, width - 30, screen.size.height - 160 - 70});
    table->setBackgroundColor(ui::Color::clear());
    table->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
    auto logout = nibkit::button(ui::Rect{30, screen.size.height - 60, width - 60, 44}, "退出登录");
    root->addSubview(header);
    root->addSubview(table);
    root->addSubview(logout);
    setView(root);
    iconView_ = icon;
    nameL_ = name;
    tableView_ = table;
    header_ = header;
    addBtn_ = add;
    logoutBtn_ = logout;
    auto weak = weakSelf<VTSuSubNameVC>();
    nibkit::onTap(add, weak, &VTSuSubNameVC::addSubName);
    nibkit::onTap(logout, weak, &VTSuSubNameVC::doLogout);
}

void VTSuSubNameVC::viewWillLayoutSubviews() {
    auto root = view();
    const ui::Size size = root->bounds().size;
    // top is the greater of the safe-area top and the bottom of a visible navigation bar in the
    // root's coordinates, so the header content starts below the bar.
    double top = root->safeAreaInsets().top;
    if (auto nav = navigationController(); nav && !nav->isNavigationBarHidden()) {
        auto bar = nav->navigationBar();
        top = std::max(top, bar->convertRectToView(bar->bounds(), root.get()).maxY());
    }
    const double bottom = root->safeAreaInsets().bottom;
    // Everything in the header is placed from top. For top 64 the header is 134 high, the icon is
    // at y 74 and the add button at 84, and the table starts at 144.
    if (auto v = header_.lock()) v->setFrame({0, 0, size.width, top + 70});
    if (auto v = iconView()) v->setFrame({15, top + 10, 50, 50});
    if (auto v = nameL()) v->setFrame({75, top + 25, std::max(0.0, size.width - 180), 20});
    if (auto v = addBtn_.lock()) v->setFrame({size.width - 95, top + 20, 80, 30});
    // For a view 800 high with a bottom inset of 34 and top 64, the logout button is at 706 and
    // the table is 706 - 10 - 64 - 80 = 552 high.
    const double logoutY = size.height - bottom - 60;
    if (auto v = logoutBtn_.lock()) v->setFrame({30, logoutY, std::max(0.0, size.width - 60), 44});
    // Widths and the table height are clamped at 0, so a small view gives empty frames instead of
    // negative ones.
    if (auto t = tableView()) t->setFrame({15, top + 80, std::max(0.0, size.width - 30), std::max(0.0, logoutY - 10 - top - 80)});
}

void VTSuSubNameVC::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    _initUI();
}

void VTSuSubNameVC::_initUI() {
    navigationItem().setTitle("小号管理");
    setTitle("小号管理");
    // The header icon comes from iconUrl_, with "vt_noPic.png" as its fallback image.
    VTExtension::setGameIconWithUrlStr(iconView(), iconUrl_, "vt_noPic.png");
    if (auto l = nameL()) l->setText(ShareVale::sharedInstance()->userName().stringValue());
    if (auto table = tableView()) {
        // Rows come from the cell nib registered under kCellId, which serves both as the nib name
        // and as the reuse id.
        table->registerNib(kCellId, kCellId);
        // The table holds the page as its data source and delegate only weakly, so it does not
        // keep the page alive.
        auto self = std::dynamic_pointer_cast<VTSuSubNameVC>(shared_from_this());
        table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
        table->setTableDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    }
    // The list is asked for once at load, and again after each successful add or rename.
    loadData();
}

void VTSuSubNameVC::toast(const std::string& text) {
    // Before the view has loaded there is nowhere to show a toast, so the text is dropped.
    if (isViewLoaded()) HOBMessage::showMessage(text, view());
}

void VTSuSubNameVC::loadData() {
    auto share = ShareVale::sharedInstance();
    auto weak = weakSelf<VTSuSubNameVC>();
    // Only the list asked last is shown: an older one answered after it (the list before
    // an add or a rename) would take the new sub-account or name away again.
    const std::uint64_t asked = ++listsAsked_;
    SuRequest::post(
        endpoint::sdkhomeMyxiaohao,
        {{"username", share->userName()}, {"gid", share->gameID()}, {"cpsId", share->chanelid()}, {"appid", share->appID()}},
        [weak, asked](const Value& reply) {
            auto self = weak.lock();
            // A reply the server did not accept is ignored without a toast, and the old list
            // stays.
            if (!self || asked != self->listsAsked_ || !SuRequest::accepted(reply)) return;
            // A list of the wrong type counts as none; the server's word then says why.
            if (!reply["c"].isArray()) SuRequest::toast(reply["b"], self->view());
            self->dataSource_ = VTSuSubNameModel::modelsWithArray(reply["c"]);
            if (auto table = self->tableView()) table->reloadData();
        },
        [weak, asked] {
            auto self = weak.lock();
            // A failed request for an outdated list is silent; only the newest one toasts the
            // server error.
            if (self && asked == self->listsAsked_) self->toast(SuRequest::kServerError);
        });
}

long VTSuSubNameVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(dataSource_.size()); }

std::shared_ptr<ui::TableViewCell> VTSuSubNameVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                        const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kCellId, indexPath);
    auto row = std::dynamic_pointer_cast<VTSuSuNameCell>(cell);
    // An index outside the data leaves the dequeued cell unconfigured.
    if (row && indexPath.row >= 0 && indexPath.row < static_cast<long>(dataSource_.size())) {
        row->setModel(dataSource_[static_cast<std::size_t>(indexPath.row)]);
        // The row keeps its index path, so a tap on its arrow reports which row to reload.
        row->setIndexPath(indexPath);
        auto weak = weakSelf<VTSuSubNameVC>();
        row->setDoRefreshBlock([weak](const ui::IndexPath& at) {
            auto self = weak.lock();
            if (!self) return;
            // The reload runs without animation, so the fold's change of height shows at once.
            ui::View::performWithoutAnimation([&] {
                if (auto table = self->tableView()) table->reloadRowsAtIndexPaths({at});
            });
        });
    }
    // When nothing is dequeued, a plain empty cell is returned, so the table always gets a cell.
    return cell ? cell : ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellId);
}

std::optional<double> VTSuSubNameVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // Rows outside the data get the folded height.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataSource_.size())) return kRowHeight;
    return dataSource_[static_cast<std::size_t>(indexPath.row)]->isShow() ? kExpandedRowHeight : kRowHeight;
}

void VTSuSubNameVC::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataSource_.size())) return;
    // Selecting a row opens the rename alert for that row's model.
    showEditSubnameAlterWithModel(dataSource_[static_cast<std::size_t>(indexPath.row)]);
}

void VTSuSubNameVC::showEditSubnameAlterWithModel(const std::shared_ptr<VTSuSubNameModel>& model) {
    // The model is captured when the alert opens, so the rename goes to that sub-account even if
    // the list reloads in the meantime.
    askForName("修改小号昵称", [model](VTSuSubNameVC& self, const std::string& name) {
        self.doEditSubNameWithModel(model, name);
    });
}

void VTSuSubNameVC::askForName(const std::string& title, std::function<void(VTSuSubNameVC&, const std::string&)> named) {
    auto weak = weakSelf<VTSuSubNameVC>();
    // subNameAlert gets three callbacks: one that ends editing on the page, one with the entered
    // name, and one that toasts "请输入有效字符". When each runs is up to subNameAlert.
    auto alert = subNameAlert(
        title,
        [weak] {
            if (auto self = weak.lock(); self && self->isViewLoaded()) self->view()->endEditing(true);
        },
        [weak, named = std::move(named)](const std::string& name) {
            if (auto self = weak.lock()) named(*self, name);
        },
        [weak] {
            if (auto self = weak.lock()) self->toast("请输入有效字符");
        });
    presentAlertController(alert, true);
}

void VTSuSubNameVC::doEditSubNameWithModel(const std::shared_ptr<VTSuSubNameModel>& model, const std::string& nickname) {
    // A nil model sends nothing.
    if (!model) return;
    auto share = ShareVale::sharedInstance();
    auto weak = weakSelf<VTSuSubNameVC>();
    SuRequest::post(
        endpoint::sdkhomeEditxiaohao,
        {{"username", share->userName()},
         {"gid", share->gameID()},
         {"appid", share->appID()},
         {"xiaohao", model->username()},
         {"nickname", Value(nickname)}},
        [weak](const Value& reply) {
            auto self = weak.lock();
            if (!self) return;
            if (SuRequest::accepted(reply))
                self->loadData();
            else
                SuRequest::toast(reply["b"], self->view());
        },
        [weak] {
            if (auto self = weak.lock()) self->toast(SuRequest::kServerError);
        });
}

void VTSuSubNameVC::addSubName() {
    askForName("添加新小号", [](VTSuSubNameVC& self, const std::string& name) { self.addSubNameWithName(name); });
}

void VTSuSubNameVC::addSubNameWithName(const std::string& name) {
    auto share = ShareVale::sharedInstance();
    // The loading indicator covers the page until the answer. A failed request only hides it, with
    // no toast.
    ui::HUD::showLoadingAddedTo(view());
    auto weak = weakSelf<VTSuSubNameVC>();
    SuRequest::post(
        endpoint::loginxiaoAddxiaohao,
        {{"z", share->userName()}, {"c", share->gameID()}, {"e", share->chanelid()}, {"f", share->appID()}, {"x", Value(name)}},
        [weak](const Value& reply) {
            auto self = weak.lock();
            if (!self) return;
            ui::HUD::hideLoadingForView(self->view());
            // Here acceptance is judged on the reply's key "code".
            if (SuRequest::accepted(reply, "code")) {
                self->loadData();
                return;
            }
            // The server's reason follows "小号"; without one, the SDK's failure text alone.
            const std::string text = HOBMessage::failureText(reply["msg"]);
            // For example, a reason "X" is shown as "小号X", while the SDK's failure text is shown
            // unchanged.
            self->toast(text == HOBMessage::kFailureText ? text : "小号" + text);
        },
        [weak] {
            if (auto self = weak.lock()) ui::HUD::hideLoadingForView(self->view());
        });
}

void VTSuSubNameVC::doLogout() {
    // Keeps the page alive while logoutBlock_ runs, in case the block removes the last strong
    // reference to it.
    auto keep = shared_from_this();
    if (logoutBlock_) logoutBlock_();
}

}  // namespace channel
