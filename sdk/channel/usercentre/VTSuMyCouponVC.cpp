#include "sdk/channel/usercentre/VTSuMyCouponVC.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "platform/foundation/MoneyText.h"
#include "sdk/channel/core/EndpointPaths.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/URLEncode.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/NibKit.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/usercentre/SuLayout.h"
#include "sdk/channel/usercentre/SuRequest.h"

namespace channel {
namespace {

using foundation::Value;

constexpr double kMyCouponCellWidth = 375;
const ui::Color kMyCouponGrey = ui::Color::white(1.0 / 3);

struct Tab {
    const char* title;
    const char* status;
};
constexpr Tab kTabs[] = {{"可用", "1"}, {"已使用", "2"}, {"不可用", "0"}};

// The player's vouchers and their page numbers lie at the reply's top level; a list carries
// no status, a refusal its "a" and the server's text in "b".
const VTRefreshViewController::PageReplyKeys kMyCouponReply{"a",          "b",  "lists", "now_page",
                                                            "total_page", true, true};

ui::ImagePtr background(const char* name) {
    auto image = VTColor::sdkImageNamed(name);
    return image ? image->resizableImageWithCapInsets({0, 226, 0, 18}, ui::ImageResizingMode::Stretch) : nullptr;
}

// The voucher's amount with its sign set smaller, as large as the label's width allows:
// sign and figures shrink by one factor, the figures down to 13 points, so that an amount
// of eight whole digits and two decimals reads whole rather than cut.
constexpr double kAmountFontSize = 26;
constexpr double kLeastAmountFontSize = 13;

void showAmount(ui::Label& label, const std::string& figures) {
    const std::string sign = "¥";
    const ui::Font full = ui::Font::systemFont(kAmountFontSize);
    const ui::Font signFont = ui::Font::systemFont(VTSuMyCouponCell::kSignFontSize);
    ui::TextMeasurer& m = ui::TextMeasurer::current();
    auto widthAt = [&](double k) {
        return m.lineWidth(sign, signFont.withSize(signFont.pointSize * k)) +
               m.lineWidth(figures, full.withSize(full.pointSize * k));
    };
    // Half a point to spare: the label measures its line again at the size it is given.
    const double room = std::max(0.0, label.bounds().width() - 0.5);
    const double least = kLeastAmountFontSize / kAmountFontSize;
    double k = 1;
    const double width = widthAt(1);
    if (width > room && width > 0) {
        k = std::max(least, room / width);
        // A line's width need not scale exactly with its size: step down until it fits.
        for (int i = 0; i < 8 && widthAt(k) > room && k > least; ++i) k = std::max(least, k * 0.97);
    }
    label.setFont(full.withSize(full.pointSize * k));
    label.setAttributedText(
        URLEncode::getPriceAttribute(sign + figures, signFont.withSize(signFont.pointSize * k)));
}

}  // namespace

// ---- the row

ui::ViewPtr VTSuMyCouponCell::makeNib() {
    auto cell = ui::make<VTSuMyCouponCell>(ui::TableViewCellStyle::Default, VTSuMyCouponVC::kCellId);
    cell->setFrame({0, 0, kMyCouponCellWidth, VTSuMyCouponVC::kRowHeight});
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(ui::Color::clear());
    auto content = cell->contentView();
    // At the design width first: the views that follow the row's width grow from there.
    content->setFrame(cell->bounds());
    auto bg =
        ui::make<ui::ImageView>(ui::Rect{15, 8, kMyCouponCellWidth - 30, VTSuMyCouponVC::kRowHeight - 16});
    auto name = nibkit::label(ui::Rect{30, 20, 200, 20}, "", 14, ui::Color::black());
    auto show = nibkit::label(ui::Rect{30, 44, 200, 16}, "", 12, kMyCouponGrey);
    auto time = nibkit::label(ui::Rect{30, 64, 200, 16}, "", 11, ui::Color::white(0.43));
    auto money = nibkit::label(ui::Rect{kMyCouponCellWidth - 125, 22, 95, 30}, "", kAmountFontSize,
                               ui::Color::whiteColor());
    money->setTextAlignment(ui::TextAlignment::Center);
    auto man = nibkit::label(ui::Rect{kMyCouponCellWidth - 125, 56, 95, 16}, "", 11, ui::Color::whiteColor());
    man->setTextAlignment(ui::TextAlignment::Center);
    // The threshold's amount shrinks too (to 9 points) rather than be cut.
    man->setAdjustsFontSizeToFitWidth(true);
    man->setMinimumScaleFactor(9.0 / 11);
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{bg, name, show, time, money, man})
        content->addSubview(v);
    // Laid out at 375 points; the background follows the row's real width, the amount its
    // right edge.
    bg->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    money->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    man->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    cell->bgPic_ = bg;
    cell->nameL_ = name;
    cell->showL_ = show;
    cell->timeL_ = time;
    cell->moneyL_ = money;
    cell->manL_ = man;
    return cell;
}

void VTSuMyCouponCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    image0_ = background(kUnusableImage);
    image1_ = background(kUsableImage);
}

void VTSuMyCouponCell::setModel(std::shared_ptr<VTSuCouponModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    const std::string money = foundation::money::figure(model_->coupon_money().stringValue(), "coupon_money");
    const std::string pay = foundation::money::figure(model_->pay_money().stringValue(), "pay_money");
    if (auto l = moneyL()) showAmount(*l, money);
    if (auto l = manL()) l->setText("满" + pay + "可用");
    if (auto l = showL()) l->setText("满" + pay + "减" + money);
    if (auto l = nameL()) l->setText(model_->gamename().stringValue() + "可用");
    if (auto l = timeL()) l->setText(model_->end_time().stringValue() + "到期");
}

void VTSuMyCouponCell::setStatus(const std::string& status) {
    status_ = status;
    if (auto pic = bgPic()) pic->setImage(Value(status_).intValue() == 1 ? image1_ : image0_);
}

// ---- the page

void VTSuMyCouponVC::viewDidLoad() {
    VTRefreshViewController::viewDidLoad();
    _initUI();
}

const std::shared_ptr<ui::View>& VTSuMyCouponVC::topView() {
    if (topView_) return topView_;
    const double width = view()->bounds().size.width;
    topView_ = ui::make<ui::View>(ui::Rect{0, SuLayout::navigationBarBottom(), width, kTabsHeight});
    topView_->setBackgroundColor(ui::Color::whiteColor());
    const ui::Color accent = KQExtention::colorWithHexString(kAccentColor);
    auto line = ui::make<ui::View>(ui::Rect{0, kTabsHeight - 3, 40, 3});
    line->setBackgroundColor(accent);
    indicator_ = line;
    statusArr_.clear();
    const double tabWidth = width / 3;
    auto weak = weakSelf<VTSuMyCouponVC>();
    for (long i = 0; i < 3; ++i) {
        statusArr_.emplace_back(kTabs[i].status);
        auto button = ui::make<ui::Button>(ui::Rect{i * tabWidth, 0, tabWidth, kTabsHeight});
        button->setTag(kFirstTabTag + i);
        button->setTitle(kTabs[i].title);
        button->setTitleColor(KQExtention::colorWithHexString(kTabTitleColor));
        button->setTitleColor(accent, ui::ControlStateDisabled);
        button->titleLabel()->setFont(ui::Font::systemFont(15));
        button->titleLabel()->sizeToFit();
        nibkit::onTap(button, weak, &VTSuMyCouponVC::btnClick);
        topView_->addSubview(button);
        if (i == 0) {
            button->setEnabled(false);
            button->titleLabel()->setFont(ui::Font::systemFont(16));
            Extension::setCenterX(*line, Extension::centerX(*button));
            nowBtn_ = button;
        }
    }
    topView_->addSubview(line);
    return topView_;
}

void VTSuMyCouponVC::_initUI() {
    navTitleL()->setText("我的抵扣券");
    navTitleL()->sizeToFit();
    status_ = "1";
    view()->addSubview(topView());
    auto& table = tableView();
    table->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
    const double top = Extension::bottom(*topView());
    const ui::Size size = view()->bounds().size;
    table->setFrame({0, top, size.width, size.height - top});
    table->registerNib(kCellId, kCellId);
    table->setRowHeight(kRowHeight);
    tableViewDidTriggerHeaderRefresh();
}

void VTSuMyCouponVC::btnClick(ui::Control& sender) {
    auto previous = nowBtn();
    if (previous.get() == &sender) return;
    auto tapped = std::dynamic_pointer_cast<ui::Button>(sender.shared_from_this());
    const long index = sender.tag() - kFirstTabTag;
    if (!tapped || index < 0 || index >= static_cast<long>(statusArr_.size())) return;
    tapped->setEnabled(false);
    if (previous) previous->setEnabled(true);
    auto line = indicator();
    ui::View::animate(0.25, [tapped, previous, line] {
        tapped->titleLabel()->setFont(ui::Font::systemFont(16));
        if (previous) previous->titleLabel()->setFont(ui::Font::systemFont(15));
        if (line) Extension::setCenterX(*line, Extension::centerX(*tapped));
    });
    nowBtn_ = tapped;
    status_ = statusArr_[static_cast<std::size_t>(index)];
    // The rows shown are the previous tab's: they go at once, with the footer that counted
    // their pages, so that the new tab shows its own rows or, refused, the refusal's text
    // over an empty list, never another tab's vouchers under its title.
    dataSource().clear();
    setPage(0);
    setTotalPage(0);
    setShowRefreshFooter(false);
    tableView()->reloadData();
    tableViewDidTriggerHeaderRefresh();
}

void VTSuMyCouponVC::tableViewDidTriggerHeaderRefresh() { loadCoupons(true); }

void VTSuMyCouponVC::tableViewDidTriggerFooterRefresh() { loadCoupons(false); }

void VTSuMyCouponVC::loadCoupons(bool first) {
    auto share = ShareVale::sharedInstance();
    loadPage(first, endpoint::sdkhomexiaoMycoupon,
             SuRequest::parameters({{"username", share->userName()},
                                    {"gid", share->gameID()},
                                    {"cpsId", share->chanelid()},
                                    {"appid", share->appID()},
                                    {"status", Value(status_)},
                                    {"xiaohao_id", share->xiaohao_id()}}),
             kMyCouponReply, modelRows<VTSuCouponModel>());
}

long VTSuMyCouponVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(dataSource().size()); }

std::shared_ptr<ui::TableViewCell> VTSuMyCouponVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                         const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kCellId, indexPath);
    auto row = std::dynamic_pointer_cast<VTSuMyCouponCell>(cell);
    if (row && indexPath.row >= 0 && indexPath.row < static_cast<long>(dataSource().size())) {
        const auto* model = rowAt<std::shared_ptr<VTSuCouponModel>>(indexPath.row);
        row->setModel(model ? *model : nullptr);
        row->setStatus(status_);
    }
    return cell ? cell : ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellId);
}

}  // namespace channel
