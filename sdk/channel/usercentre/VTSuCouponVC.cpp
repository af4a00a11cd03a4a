/*
 * Voucher claim page. Its list comes from the coupon-list endpoint through the refresh
 * controller's loadPage, with one VTSuCouponModel per row. A tap on a row claims that voucher for
 * the current sub-account, and the claim-all button claims every voucher. Both go through claim,
 * which lets one request run at a time and, on success, runs a callback that updates the list: a
 * claimed row is hidden with zero height, and claim-all empties the list. The band above the list
 * opens the box page, the navigation button pushes the player's own vouchers, and
 * showCouponSubView lays the sub-account picker on a dimmed cover.
 */
#include "sdk/channel/usercentre/VTSuCouponVC.h"

#include <initializer_list>

#include "platform/foundation/MoneyText.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "sdk/channel/core/EndpointPaths.h"
#include "sdk/channel/core/HOBMessage.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/ui/NibKit.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/usercentre/BoxPage.h"
#include "sdk/channel/usercentre/SuLayout.h"
#include "sdk/channel/usercentre/SuRequest.h"
#include "sdk/channel/usercentre/VTSuCouponSubView.h"
#include "sdk/channel/usercentre/VTSuMyCouponVC.h"

namespace channel {
namespace {

using foundation::Value;

// The row's design width. makeNib places every view for 375 points and lets the wide ones stretch
// from there.
constexpr double kCouponCellWidth = 375;
const ui::Color kCouponGrey = ui::Color::white(1.0 / 3);
constexpr const char* kClaimed = "领取成功";
constexpr const char* kNotClaimable = "该抵扣券无法领取";

// The claim list comes whole, under c.data.
const VTRefreshViewController::PageReplyKeys kCouponReply{"a", "b", "c.data", nullptr, nullptr, false};

// The bands above and below the list: 131 and 72 points, lower and taller on devices with
// a home indicator.
double topBand() { return SuLayout::hasBottomInset() ? 155 : 131; }
// Below the list: 14 points, the 44-point buttons, then 14 points (72) or 48 points (106) at the
// bottom.
double bottomBand() { return SuLayout::hasBottomInset() ? 106 : 72; }

}  // namespace

// ---- the row

ui::ViewPtr VTSuCouponCell::makeNib() {
    // The background is inset 15 points on each side and 10 points top and bottom inside the row's
    // kRowHeight.
    auto cell = ui::make<VTSuCouponCell>(ui::TableViewCellStyle::Default, VTSuCouponVC::kCellId);
    cell->setFrame({0, 0, kCouponCellWidth, VTSuCouponVC::kRowHeight});
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(ui::Color::clear());
    auto content = cell->contentView();
    // At the design width first: the views that follow the row's width grow from there.
    content->setFrame(cell->bounds());
    auto bg = ui::make<ui::ImageView>(ui::Rect{15, 10, kCouponCellWidth - 30, VTSuCouponVC::kRowHeight - 20});
    auto money = nibkit::label(ui::Rect{25, 25, 90, 36}, "", 28, ui::Color::rgb255(184, 82, 0));
    money->setTextAlignment(ui::TextAlignment::Center);
    auto man = nibkit::label(ui::Rect{25, 64, 90, 16}, "", 11, kCouponGrey);
    man->setTextAlignment(ui::TextAlignment::Center);
    auto show = nibkit::label(ui::Rect{130, 28, 220, 20}, "", 14, ui::Color::black());
    auto time = nibkit::label(ui::Rect{130, 60, 220, 16}, "", 11, ui::Color::white(0.43));
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{bg, money, man, show, time}) content->addSubview(v);
    // Laid out at 375 points; the background and the texts follow the row's real width.
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{bg, show, time}) v->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    cell->bgPic_ = bg;
    cell->moneyL_ = money;
    cell->manL_ = man;
    cell->showL_ = show;
    cell->timeL_ = time;
    return cell;
}

void VTSuCouponCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    // If the image is missing, the background stays empty.
    auto image = VTColor::sdkImageNamed(kBackgroundImage);
    if (auto pic = bgPic(); pic && image)
        // The stub and its fold keep their size at the left; the face stretches.
        pic->setImage(image->resizableImageWithCapInsets({0, 110, 0, 20}, ui::ImageResizingMode::Stretch));
}

// A null model is stored but leaves the labels as they were. cellForRowAtIndexPath hides such a
// row, so its old text is not seen.
void VTSuCouponCell::setModel(std::shared_ptr<VTSuCouponModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    if (auto l = moneyL()) l->setText(foundation::money::figure(model_->coupon_money().stringValue(), "coupon_money"));
    if (auto l = manL())
        l->setText("满" + foundation::money::figure(model_->pay_money().stringValue(), "pay_money") + "元可用");
    if (auto l = showL()) l->setText("适用于《" + model_->gamename().stringValue() + "》");
    if (auto l = timeL()) l->setText(model_->time().stringValue());
}

// ---- the page

void VTSuCouponVC::loadView() {
    const ui::Rect screen = ui::Screen::main().bounds();
    const double width = screen.size.width;
    const double navBottom = SuLayout::navigationBarBottom();
    auto root = ui::make<ui::View>(screen);
    // Above the list: the way to the box page's further vouchers.
    auto box = nibkit::button(ui::Rect{15, navBottom + 12, width - 30, topBand() - navBottom - 24},
                              "更多福利，前往盒子领取 >", ui::Color::whiteColor(), ui::Color::rgb255(73, 88, 167));
    // Below the list: claim all for the current sub-account, or for a chosen one.
    const double buttonsTop = screen.size.height - bottomBand() + 14;
    // Three 15-point margins split the width: at 375 points each button is 165 wide, and the
    // second starts at x 195.
    auto all = nibkit::button(ui::Rect{15, buttonsTop, (width - 45) / 2, 44}, "一键领取");
    auto forSub = nibkit::button(ui::Rect{30 + (width - 45) / 2, buttonsTop, (width - 45) / 2, 44}, "选择小号领取",
                                 ui::Color::rgb255(184, 82, 0), ui::Color::whiteColor());
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{box, all, forSub}) root->addSubview(v);
    setView(root);
    // Kept so the claim guard can be given this button while a claim is running.
    allBtn_ = all;
    auto weak = weakSelf<VTSuCouponVC>();
    nibkit::onTap(box, weak, &VTSuCouponVC::goToBox);
    nibkit::onTap(all, weak, &VTSuCouponVC::getAllCoupons);
    nibkit::onTap(forSub, weak, &VTSuCouponVC::showAllCouponsSubView);
}

void VTSuCouponVC::viewDidLoad() {
    VTRefreshViewController::viewDidLoad();
    _initUI();
}

// Made once and then reused: _initUI calls this twice and gets the same button both times.
const std::shared_ptr<ui::Button>& VTSuCouponVC::navBtn() {
    if (!navBtn_) {
        navBtn_ = ui::make<ui::Button>(ui::Rect{0, 0, 80, 25});
        navBtn_->setTitle("我的抵扣券");
        navBtn_->setTitleColor(kCouponGrey);
        navBtn_->titleLabel()->setFont(ui::Font::systemFont(14));
        nibkit::onTap(navBtn_, weakSelf<VTSuCouponVC>(), &VTSuCouponVC::goToMyCouponVC);
    }
    return navBtn_;
}

void VTSuCouponVC::_initUI() {
    navTitleL()->setText("抵扣券领取");
    navTitleL()->sizeToFit();
    // The button is wrapped in a holder of its own size, and the holder becomes the right bar
    // item.
    auto holder = ui::make<ui::View>(navBtn()->bounds());
    holder->addSubview(navBtn());
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(holder));
    auto& table = tableView();
    table->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
    table->registerNib(kCellId, kCellId);
    // The first load starts as soon as the view is set up.
    tableViewDidTriggerHeaderRefresh();
}

// Runs on every layout so the list keeps sitting between the two bands. For example, on a
// 667-point screen the list starts at 131 and is 667 − 131 − 72 = 464 points high.
void VTSuCouponVC::viewDidLayoutSubviews() {
    VTRefreshViewController::viewDidLayoutSubviews();
    const ui::Size size = view()->bounds().size;
    const double top = topBand();
    tableView()->setFrame({0, top, size.width, size.height - top - bottomBand()});
}

void VTSuCouponVC::toast(const std::string& text) {
    // The isViewLoaded check means a late reply never forces the view to load just to show a
    // message.
    if (isViewLoaded()) HOBMessage::showMessage(text, view());
}

void VTSuCouponVC::tableViewDidTriggerHeaderRefresh() {
    auto share = ShareVale::sharedInstance();
    // Always asks for the first page, with the current account, channel, game and sub-account.
    loadPage(true, endpoint::sdkdetailxiaoCouponlists,
             SuRequest::parameters({{"username", share->userName()},
                                    {"type", Value("ios")},
                                    {"cpsId", share->chanelid()},
                                    {"gid", share->gameID()},
                                    {"xiaohao_id", share->xiaohao_id()}}),
             kCouponReply, modelRows<VTSuCouponModel>());
}

std::shared_ptr<VTSuCouponModel> VTSuCouponVC::modelAt(long row) {
    // Null when rowAt finds no VTSuCouponModel at that row.
    const auto* model = rowAt<std::shared_ptr<VTSuCouponModel>>(row);
    return model ? *model : nullptr;
}

long VTSuCouponVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(dataSource().size()); }

std::shared_ptr<ui::TableViewCell> VTSuCouponVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                       const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kCellId, indexPath);
    // If no cell can be dequeued, an empty plain cell is shown.
    if (!cell) return ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellId);
    auto model = modelAt(indexPath.row);
    // A claimed voucher keeps its place in the list, hidden and without height.
    const bool claimed = !model || model->isGot();
    cell->setHidden(claimed);
    if (auto row = std::dynamic_pointer_cast<VTSuCouponCell>(cell); row && !claimed) row->setModel(model);
    return cell;
}

std::optional<double> VTSuCouponVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto model = modelAt(indexPath.row);
    // This must agree with cellForRowAtIndexPath: a row that is hidden there takes 0 points here.
    return !model || model->isGot() ? 0 : kRowHeight;
}

void VTSuCouponVC::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto model = modelAt(indexPath.row);
    if (!model) return;
    // A voucher without a valid id is claimed by nobody: sent, it would name another
    // voucher, or every one.
    const Value cid = model->cidText();
    if (cid.isNil()) {
        toast(kNotClaimable);
        return;
    }
    auto share = ShareVale::sharedInstance();
    // A single voucher is claimed for the current sub-account, not for one chosen in the picker.
    claim(endpoint::sdkdetailxiaoGetcoupon,
          {{"cid", cid}, {"username", share->userName()}, {"xiaohao_id", share->xiaohao_id()}},
          [model, indexPath](VTSuCouponVC& self) {
              // Marking the model claimed makes the next redraw hide the row and give it no
              // height.
              model->setIs_get(Value("1"));
              // The row collapses at once, without an animation.
              ui::View::performWithoutAnimation([&] {
                  // The list may have been emptied or reloaded meanwhile: only a row still
                  // showing this voucher is redrawn.
                  if (self.modelAt(indexPath.row) == model) self.tableView()->reloadRowsAtIndexPaths({indexPath});
              });
          });
}

void VTSuCouponVC::getAllCoupons() {
    auto share = ShareVale::sharedInstance();
    claim(endpoint::sdkdetailxiaoGetcouponall,
          {{"gid", share->gameID()}, {"username", share->userName()}, {"xiaohao_id", share->xiaohao_id()}},
          [](VTSuCouponVC& self) {
              // After claim-all, the list is emptied on the spot instead of being asked for again.
              self.dataSource().clear();
              self.tableView()->reloadData();
          });
}

void VTSuCouponVC::claim(const char* path, const SuRequest::Params& params, std::function<void(VTSuCouponVC&)> claimed) {
    // One claim at a time, from a row or the claim-all button.
    const auto ticket = claimGuard_.begin({allBtn_.lock()});
    if (!ticket) return;
    auto weak = weakSelf<VTSuCouponVC>();
    SuRequest::post(
        path, params,
        [weak, ticket, claimed = std::move(claimed)](const Value& reply) {
            auto self = weak.lock();
            if (!self) return;
            // The guard is released before the reply is judged, so the buttons work again whether
            // the claim is accepted or refused.
            self->claimGuard_.end(ticket);
            if (!SuRequest::accepted(reply)) {
                SuRequest::toast(reply["b"], self->view());
                return;
            }
            self->toast(kClaimed);
            // The success message is shown before the list is changed, and the callback runs only
            // for an accepted reply.
            claimed(*self);
        },
        [weak, ticket] {
            auto self = weak.lock();
            if (!self) return;
            self->claimGuard_.end(ticket);
            self->toast(SuRequest::kServerError);
        });
}

void VTSuCouponVC::goToBox() {
    openBoxPage();
}

void VTSuCouponVC::goToMyCouponVC() {
    // The page is pushed only when this page sits in a navigation controller.
    if (auto nav = navigationController()) nav->pushViewController(ui::makeController<VTSuMyCouponVC>(), true);
}

void VTSuCouponVC::showCouponSubView(const std::string& cid) {
    auto picker = Extension::ViewFromXib<VTSuCouponSubView>(VTSuCouponSubView::kNibName);
    // Nothing is shown when the picker cannot be made or the page's view is not loaded.
    if (!picker || !isViewLoaded()) return;
    // The cover fills the page with 20% black and blocks the page beneath it. The picker is
    // centred on it.
    auto cover = ui::make<ui::View>(view()->bounds());
    cover->setBackgroundColor(ui::Color::black().withAlpha(0.2));
    picker->setCenter({cover->bounds().size.width / 2, cover->bounds().size.height / 2});
    cover->addSubview(picker);
    view()->addSubview(cover);
    // The id is set before loadData, because loadData reads it to choose between the
    // single-voucher and all-voucher endpoints.
    picker->setCid(cid);
    picker->loadData();
}

}  // namespace channel
