#include "sdk/channel/usercentre/VTSuOrderVC.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/ui/NavigationController.h"
#include "sdk/channel/core/EndpointPaths.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/NibKit.h"
#include "sdk/channel/core/ui/VTExtension.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/usercentre/BoxPage.h"
#include "sdk/channel/usercentre/SuLayout.h"
#include "sdk/channel/usercentre/SuRequest.h"

namespace channel {
namespace {

using foundation::Value;

constexpr double kOrderCellWidth = 375;
// The game's name and the discount tag share the row's top line: the name from the icon's
// right, the tag at the row's right edge.
constexpr double kNameLeft = 85, kNameTop = 14, kNameWidth = 200, kNameHeight = 20;
constexpr double kTagRight = 15, kTagTop = 14, kTagWidth = 60, kTagHeight = 16, kNameToTag = 8;

// The games and their page numbers lie at the reply's top level.
const VTRefreshViewController::PageReplyKeys kBookingReply{nullptr, "b", "lists", "now_page", "total_page", true};

}  // namespace

// ---- the model

std::shared_ptr<VTSuOrderModel> VTSuOrderModel::modelWithDic(const Value& dic) {
    if (!dic.isDictionary()) return nullptr;
    auto m = std::make_shared<VTSuOrderModel>();
    if (!dic["id"].isNothing()) m->setGid(dic["id"]);
    m->setGamename(replyText(dic, "gamename"));
    m->setPic1(replyText(dic, "pic1"));
    m->setWelfare(replyText(dic, "welfare"));
    m->setGamesize(replyText(dic, "gamesize"));
    m->setDownloadnum(replyText(dic, "downloadnum"));
    if (dic["fuli"].isArray()) m->setFuli(dic["fuli"]);
    m->setBox_discount(replyText(dic, "box_discount"));
    m->setBooking(replyText(dic, "booking"));
    return m;
}

// ---- the row

ui::ViewPtr VTSuOrderCell::makeNib() {
    auto cell = ui::make<VTSuOrderCell>(ui::TableViewCellStyle::Default, VTSuBookingListVC::kCellId);
    cell->setFrame({0, 0, kOrderCellWidth, VTSuBookingListVC::kRowHeight});
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto content = cell->contentView();
    // At the design width first: the views that follow the row's width grow from there.
    content->setFrame(cell->bounds());
    auto icon = ui::make<ui::ImageView>(ui::Rect{15, 15, 60, 60});
    Extension::setLayerCornerRadius(*icon, 10);
    auto name = nibkit::label(ui::Rect{kNameLeft, kNameTop, kNameWidth, kNameHeight}, "", 15);
    auto show = nibkit::label(ui::Rect{85, 38, kOrderCellWidth - 100, 16}, "", 12, ui::Color::white(0.43));
    auto discount = nibkit::label(ui::Rect{kOrderCellWidth - kTagRight - kTagWidth, kTagTop, kTagWidth, kTagHeight},
                                  "", 11, ui::Color::whiteColor());
    discount->setBackgroundColor(ui::Color::rgb255(184, 82, 0));
    // The server's tag: one line, cut with "…" where the row has no room for it.
    discount->setNumberOfLines(1);
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{icon, name, show, discount}) content->addSubview(v);
    // Laid out at 375 points; the description follows the row's real width (the name and the
    // discount are placed by layoutSubviews).
    show->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    for (int i = 0; i < kTagLabels; ++i) {
        auto tag = nibkit::label(ui::Rect{85 + 70.0 * i, 60, 64, 18}, "", 11, KQExtention::colorWithHexString("#6137E7"));
        tag->setTag(kFirstTagLabel + i);
        Extension::setLayerBorderWidth(*tag, 1, KQExtention::colorWithHexString("#6137E7"));
        content->addSubview(tag);
    }
    cell->iconView_ = icon;
    cell->nameL_ = name;
    cell->showL_ = show;
    cell->tagL_ = discount;
    return cell;
}

void VTSuOrderCell::setModel(std::shared_ptr<VTSuOrderModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    // An icon that is no address keeps the placeholder.
    VTExtension::setGameIconWithUrlStr(iconView(), model_->pic1().stringValue(), kPlaceholder);
    if (auto l = nameL()) l->setText(model_->gamename().stringValue());
    if (auto l = showL())
        l->setText(model_->welfare().stringValue() + " " + model_->gamesize().stringValue() + " " +
                   model_->downloadnum().stringValue() + "人在玩");
    const Value& fuli = model_->fuli();
    for (int i = 0; i < kTagLabels; ++i) {
        auto label = std::dynamic_pointer_cast<ui::Label>(contentView()->viewWithTag(kFirstTagLabel + i));
        if (!label) continue;
        const bool shown = static_cast<std::size_t>(i) < fuli.count();
        label->setText(shown ? " " + fuli.at(static_cast<std::size_t>(i)).stringValue() + " " : "");
        label->setHidden(!shown);
    }
    auto tag = tagL();
    if (!tag) return;
    const std::string discount = model_->box_discount().stringValue();
    if (discount.empty()) {
        tag->setHidden(true);
        tag->setText("");
        return;
    }
    tag->setHidden(false);
    tag->setText("  " + discount + "  ");
    setNeedsLayout();
}

void VTSuOrderCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // The tag is as wide as its text: from the design's place when that holds it, else
    // reaching left from the row's right edge, in at most half the row; the name ends short
    // of it.
    const double width = contentView()->bounds().size.width;
    double nameEnd = kNameLeft + kNameWidth;
    auto tag = tagL();
    if (tag && !tag->isHidden()) {
        const ui::Size fitted = tag->sizeThatFits({0, 0});
        const double room = std::max(kTagWidth, width / 2 - kTagRight);
        const double w = std::min(std::ceil(fitted.width), room);
        const double x = std::min(width - kTagRight - kTagWidth, width - kTagRight - w);
        tag->setFrame({x, kTagTop, w, fitted.height > 0 ? fitted.height : kTagHeight});
        // The corners are cut from the label's bounds as laid out now.
        Extension::setCornerRadius(*tag, 7, ui::CornerTopRight | ui::CornerBottomLeft);
        nameEnd = std::min(nameEnd, x - kNameToTag);
    }
    if (auto name = nameL()) name->setFrame({kNameLeft, kNameTop, std::max(0.0, nameEnd - kNameLeft), kNameHeight});
}

// ---- the lists

void VTSuBookingListVC::viewDidLoad() {
    VTRefreshViewController::viewDidLoad();
    _initUI();
}

void VTSuBookingListVC::_initUI() {
    navTitleL()->setText(listTitle());
    navTitleL()->sizeToFit();
    prepare();
    auto& table = tableView();
    table->registerNib(kCellId, kCellId);
    table->setRowHeight(kRowHeight);
    tableViewDidTriggerHeaderRefresh();
}

void VTSuBookingListVC::viewDidLayoutSubviews() {
    VTRefreshViewController::viewDidLayoutSubviews();
    const double top = SuLayout::navigationBarBottom();
    const ui::Size size = view()->bounds().size;
    tableView()->setFrame({0, top, size.width, size.height - top});
}

void VTSuBookingListVC::tableViewDidTriggerHeaderRefresh() { loadGames(true); }

void VTSuBookingListVC::tableViewDidTriggerFooterRefresh() { loadGames(false); }

void VTSuBookingListVC::loadGames(bool first) {
    auto share = ShareVale::sharedInstance();
    loadPage(first, listPath(),
             SuRequest::parameters({{"username", share->userName()}, {"type", Value("ios")}, {"cpsId", share->chanelid()}}),
             kBookingReply, modelRows<VTSuOrderModel>());
}

long VTSuBookingListVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(dataSource().size()); }

std::shared_ptr<ui::TableViewCell> VTSuBookingListVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                            const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kCellId, indexPath);
    if (auto row = std::dynamic_pointer_cast<VTSuOrderCell>(cell)) {
        const auto* model = rowAt<std::shared_ptr<VTSuOrderModel>>(indexPath.row);
        if (model) row->setModel(*model);
    }
    return cell ? cell : ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellId);
}

void VTSuBookingListVC::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    openBoxPage();
}

const char* VTSuMyOrderVC::listPath() const { return endpoint::sdkhomeMybookinglist; }

const char* VTSuOrderVC::listPath() const { return endpoint::sdkhomeBookinglist; }

const std::shared_ptr<ui::Button>& VTSuOrderVC::navBtn() {
    if (!navBtn_) {
        navBtn_ = ui::make<ui::Button>(ui::Rect{0, 0, 80, 25});
        navBtn_->setTitle("我的预约");
        navBtn_->setTitleColor(KQExtention::colorWithHexString("#333333"));
        navBtn_->titleLabel()->setFont(ui::Font::systemFont(14, ui::FontWeight::Medium));
        nibkit::onTap(navBtn_, weakSelf<VTSuOrderVC>(), &VTSuOrderVC::goToMyOrderVc);
    }
    return navBtn_;
}

void VTSuOrderVC::prepare() {
    auto holder = ui::make<ui::View>(navBtn()->bounds());
    holder->addSubview(navBtn());
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(holder));
}

void VTSuOrderVC::goToMyOrderVc() {
    if (auto nav = navigationController()) nav->pushViewController(ui::makeController<VTSuMyOrderVC>(), true);
}

}  // namespace channel
