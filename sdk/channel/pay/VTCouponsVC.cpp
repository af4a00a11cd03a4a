/*
 * Builds the voucher picker in code. loadView lays out the dim backdrop and a panel with title,
 * close button and box link. A layout constraint's closure places every part of the panel from the
 * leading constant. viewDidLoad puts the table in the panel, makes the controller its data source
 * and delegate, picks the leading constant and fetches the vouchers. A row's use button passes its
 * model to the owner's block and dismisses the picker.
 */
#include "sdk/channel/pay/VTCouponsVC.h"

#include <algorithm>

#include "platform/foundation/PresentKeys.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "sdk/channel/core/Endpoints.h"
#include "sdk/channel/core/NetWorkManager.h"
#include "sdk/channel/core/ReplyModels.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/pay/PayLinks.h"
#include "sdk/channel/pay/VTCouponsCell.h"

namespace channel {
namespace {

// The panel starts 80 points below the top; one header height is shared by the title, close
// button, box link and the table's top offset.
constexpr double kPanelTop = 80;
constexpr double kHeaderHeight = 44;

}  // namespace

void VTCouponsVC::loadView() {
    // The scene: a dimmed backdrop, the panel (title, close button, the box link) whose
    // leading edge follows the `left` constraint.
    auto root = ui::make<ui::View>(ui::Screen::main().bounds());
    root->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.4));
    auto panel = ui::make<ui::View>();
    panel->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
    Extension::setLayerCornerRadius(*panel, 8);
    auto title = ui::make<ui::Label>(ui::Rect{0, 0, 0, kHeaderHeight});
    title->setText("选择抵扣券");
    title->setFont(ui::Font::boldSystemFont(16));
    title->setTextAlignment(ui::TextAlignment::Center);
    // Buttons capture the controller weakly, so their targets do not keep it alive.
    auto weak = weakSelf<VTCouponsVC>();
    auto close = ui::make<ui::Button>(ui::Rect{0, 0, 60, kHeaderHeight});
    close->setTitle("关闭");
    close->setTitleColor(ui::Color::rgb255(110, 110, 110));
    close->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->doCancel();
        },
        ui::ControlEventTouchUpInside);
    auto box = ui::make<ui::Button>(ui::Rect{0, 0, 0, kHeaderHeight});
    box->setTitle("去盒子领取更多抵扣券");
    box->setTitleColor(ui::Color::rgb255(97, 55, 231));
    box->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->goToGameBox();
        },
        ui::ControlEventTouchUpInside);
    panel->addSubview(title);
    panel->addSubview(close);
    panel->addSubview(box);
    root->addSubview(panel);
    setView(root);

    // Made here but added to the panel only in viewDidLoad.
    tableView_ = ui::make<ui::TableView>();
    tableView_->setBackgroundColor(ui::Color::clear());
    tableView_->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
    couponsView_ = panel;
    std::weak_ptr<ui::View> weakRoot = root, weakPanel = panel, weakTitle = title, weakClose = close, weakBox = box;
    std::weak_ptr<ui::TableView> weakTable = tableView_;
    // The closure lays everything out from the leading constant, which starts at 10. Worked
    // example for an 844×390 landscape screen with leading 40 and 47-point side insets: width is
    // 764 and in is 7. inner is 750 and the close button's x is 697. With a 21-point bottom inset,
    // foot is 289 (height 310). The box link then sits at y 245, and the table is 201 high.
    leftOwned_ = std::make_shared<ui::LayoutConstraint>(
        10,
        [weakRoot, weakPanel, weakTitle, weakClose, weakBox, weakTable](double leading) {
            auto r = weakRoot.lock();
            auto p = weakPanel.lock();
            if (!r || !p) return;
            const ui::Size size = r->bounds().size;
            const double width = std::max(0.0, size.width - 2 * leading);
            const double height = std::max(0.0, size.height - kPanelTop);
            p->setFrame({leading, kPanelTop, width, height});
            // The panel runs to its leading edge; what it holds keeps clear of the part of a
            // landscape cutout that the edge reaches into.
            ui::EdgeInsets safe;
            if (auto key = ui::Application::shared().keyWindow()) safe = key->safeAreaInsets();
            // How far the cutout reaches past the panel's own edge; 0 once leading is clear of it.
            const double in = std::max(0.0, safe.left - leading);
            const double inner = std::max(0.0, width - in - std::max(0.0, safe.right - leading));
            if (auto t = weakTitle.lock()) t->setFrame({in, 0, inner, kHeaderHeight});
            if (auto c = weakClose.lock()) c->setFrame({in + std::max(0.0, inner - 60), 0, 60, kHeaderHeight});
            // The link at the foot stays above the home indicator.
            const double foot = height - safe.bottom;
            if (auto b = weakBox.lock()) b->setFrame({in, std::max(0.0, foot - kHeaderHeight), inner, kHeaderHeight});
            if (auto t = weakTable.lock())
                t->setFrame({in, kHeaderHeight, inner, std::max(0.0, foot - 2 * kHeaderHeight)});
        },
        panel);
    // Only the weak outlet is read elsewhere; leftOwned_ keeps the constraint alive.
    left_ = leftOwned_;
}

void VTCouponsVC::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (auto panel = couponsView()) panel->addSubview(tableView_);
    // shared_from_this requires the controller to be held by a shared_ptr at this point.
    tableView_->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    tableView_->setTableDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));

    // Clear of the notch: in landscape on a screen with a left safe area the list starts
    // further in.
    const ui::Rect screen = ui::Screen::main().bounds();
    auto keyWindow = ui::Application::shared().keyWindow();
    const bool notchOnLeft = keyWindow && keyWindow->safeAreaInsets().left > 0;
    // Landscape means width greater than height. Only landscape with a left inset gets 40;
    // portrait or no inset gets 10.
    if (auto leading = left()) leading->setConstant(screen.size.width > screen.size.height && notchOnLeft ? 40 : 10);

    tableView_->setRowHeight(kRowHeight);
    // Cells come from the "VTCouponsCell" nib that PayScenes registers.
    tableView_->registerNib("VTCouponsCell", "VTCouponsCell");
    ui::EdgeInsets inset = tableView_->contentInset();
    // Only the bottom inset changes; the other insets stay as they were.
    inset.bottom = kBottomInset;
    tableView_->setContentInset(inset);
    loadCoupons();
}

void VTCouponsVC::loadCoupons() {
    auto s = ShareVale::sharedInstance();
    foundation::Value body = foundation::Value::dictionary();
    foundation::setIfPresent(body, "z", s->userName());
    foundation::setIfPresent(body, "b", s->appID());
    foundation::setIfPresent(body, "e", s->gameID());
    foundation::setIfPresent(body, "f", s->chanelid());
    // The amount goes as the text given to setMoney, empty if none was set.
    body.set("mm", foundation::Value(money_));
    // The alt account id is sent as its description text, and only when one is present.
    if (!s->xiaohao_id().isNothing()) body.set("xiaohao_id", foundation::Value(s->xiaohao_id().description()));
    auto weak = weakSelf<VTCouponsVC>();
    // Any reply but an accepted list, and a failed request, leave the list as it is.
    NetWorkManager::sharedInstance()->PostCouponURL(
        endpoint::payxiaoGetcoupons, body,
        [weak](const foundation::Value& reply) {
            auto self = weak.lock();
            // Rows are added only for code 1 with an array in "data"; the picker may already be
            // gone when the reply comes.
            if (!self || !replyCodeIs(reply["code"], 1) || !reply["data"].isArray()) return;
            // An entry that is no voucher record is skipped, not shown as a row of "(null)".
            for (const foundation::Value& entry : reply["data"].asArray())
                if (entry.isDictionary()) self->dataSource_.push_back(std::make_shared<VTCouponsModel>(entry));
            self->tableView_->reloadData();
        },
        nullptr);
}

long VTCouponsVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(dataSource_.size()); }

std::shared_ptr<ui::TableViewCell> VTCouponsVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                       const ui::IndexPath& indexPath) {
    // A dequeued cell that is not a VTCouponsCell yields a blank plain cell.
    auto cell = std::dynamic_pointer_cast<VTCouponsCell>(tableView.dequeueReusableCell("VTCouponsCell", indexPath));
    if (!cell) return ui::make<ui::TableViewCell>();
    // The row is bounds-checked before indexing the list.
    if (indexPath.row >= 0 && indexPath.row < static_cast<long>(dataSource_.size()))
        cell->setModel(dataSource_[static_cast<std::size_t>(indexPath.row)]);
    auto weak = weakSelf<VTCouponsVC>();
    // The block is set each time a cell is handed out, so a reused cell reports to this picker.
    // The picker closes only when its owner gave a block.
    cell->setCouponsBlock([weak](const std::shared_ptr<VTCouponsModel>& model) {
        auto self = weak.lock();
        if (!self || !self->couponsBlock_) return;
        self->couponsBlock_(model);
        self->dismissViewControllerAnimated(true);
    });
    return cell;
}

void VTCouponsVC::doCancel() { dismissViewControllerAnimated(true); }

void VTCouponsVC::goToGameBox() {
    // openWebAddress drops anything that is not http(s); the picker closes either way.
    PayLinks::openWebAddress(ShareVale::sharedInstance()->iosWapBoxUrl().stringValue());
    dismissViewControllerAnimated(true);
}

}  // namespace channel
