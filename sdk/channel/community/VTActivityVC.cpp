#include "sdk/channel/community/VTActivityVC.h"

#include <cctype>
#include <cmath>
#include <initializer_list>

#include "platform/ui/NavigationController.h"
#include "sdk/channel/core/EndpointPaths.h"
#include "sdk/channel/core/ShareVale.h"
#include "sdk/channel/core/URLEncode.h"
#include "sdk/channel/core/ui/KQExtention.h"
#include "sdk/channel/core/ui/NibKit.h"
#include "sdk/channel/core/ui/VTColor.h"
#include "sdk/channel/core/ui/VTExtension.h"
#include "sdk/channel/core/ui/VTScenes.h"
#include "sdk/channel/core/ui/ViewExtension.h"
#include "sdk/channel/usercentre/SuRequest.h"
#include "sdk/channel/usercentre/VTSuWebVC.h"

namespace channel {
namespace {

using foundation::Value;

constexpr double kActivityCellWidth = 375;
constexpr double kMargin = 15;
constexpr double kTextHeight = 60;

// The posts and their page numbers lie at the reply's top level.
const VTRefreshViewController::PageReplyKeys kPostReply{nullptr, "b", "lists", "now_page", "total_page", true};

// A tag's colour: the SDK's colour text reader (six hexadecimal digits, with or without "#"
// or "0X"). Anything else would leave the tag clear, its white letters straight on the
// row's light picture: such a tag takes the SDK's own purple instead.
constexpr const char* kTagFallbackColour = "#6137E7";
ui::Color tagColor(const std::string& text) {
    const ui::Color colour = KQExtention::colorWithHexString(text);
    return colour.alpha > 0 ? colour : KQExtention::colorWithHexString(kTagFallbackColour);
}

// The tag's text on the colour the server picked: white or black, whichever stands out
// more from it (one of the two reads at 4.5:1 on any colour; a dark grey leaves mid reds
// and greens at 3.5:1).
ui::Color tagTextColor(ui::Color background) {
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double light =
        0.2126 * channel(background.red) + 0.7152 * channel(background.green) + 0.0722 * channel(background.blue);
    return (light + 0.05) / 0.05 > 1.05 / (light + 0.05) ? ui::Color::black() : ui::Color::whiteColor();
}

}  // namespace

// ---- the rows

void SuPostCell::buildNib(SuPostCell& cell, double height, double textTop) {
    cell.setFrame({0, 0, kActivityCellWidth, height});
    cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell.setBackgroundColor(ui::Color::clear());
    auto content = cell.contentView();
    // At the design width first: the views that follow the row's width grow from there.
    content->setFrame(cell.bounds());
    auto card = ui::make<ui::View>(ui::Rect{kMargin, 8, kActivityCellWidth - 2 * kMargin, height - 16});
    card->setBackgroundColor(ui::Color::whiteColor());
    const double inner = card->bounds().size.width;
    auto pic = ui::make<ui::ImageView>(ui::Rect{0, 0, inner, textTop});
    // The picture fills the card's top whatever its width (a landscape window's card is twice
    // the design's), kept in its proportions and cut at the edges rather than stretched.
    pic->setContentMode(ui::ContentMode::ScaleAspectFill);
    pic->setClipsToBounds(true);
    auto name = nibkit::label(ui::Rect{12, textTop + 8, inner - 24, 20}, "", 15);
    auto time = nibkit::label(ui::Rect{12, textTop + 32, inner - 24, 16}, "", 12, ui::Color::white(0.43));
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{pic, name, time}) card->addSubview(v);
    content->addSubview(card);
    // Laid out at 375 points; the card and what spans it follow the row's real width.
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{card, pic, name, time})
        v->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    cell.bgView_ = card;
    cell.picView_ = pic;
    cell.nameL_ = name;
    cell.timeL_ = time;
}

void SuPostCell::setDic(const Value& dic) {
    dic_ = dic;
    if (auto l = nameL()) l->setText(dic["post_title"].stringValue());
    if (auto l = timeL()) l->setText("发布时间：" + dic["post_date"].stringValue());
    // The picture of the post a reused cell showed before goes first: a post without a
    // picture of its own (the image helper keeps what is shown when there is no address and
    // no placeholder) shows none rather than another post's.
    if (auto pic = picView()) pic->setImage(nullptr);
    VTExtension::setGameIconWithUrlStr(picView(), dic["pic1"].stringValue(), "");
}

void SuPostCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    if (auto card = bgView()) Extension::setShadowWithRadius(*card, 10);
}

ui::ViewPtr VTActivityCell::makeNib() {
    auto cell = ui::make<VTActivityCell>(ui::TableViewCellStyle::Default, "VTActivityCell");
    buildNib(*cell, kHeight, kHeight - 16 - kTextHeight);
    auto tag = nibkit::label(ui::Rect{10, 10, 56, 20}, "", 12, ui::Color::whiteColor());
    tag->setTextAlignment(ui::TextAlignment::Center);
    Extension::setLayerCornerRadius(*tag, 4);
    cell->bgView()->addSubview(tag);
    cell->tagL_ = tag;
    return cell;
}

void VTActivityCell::setDic(const Value& dic) {
    SuPostCell::setDic(dic);
    if (auto l = tagL()) {
        l->setText(dic["flag"].stringValue());
        // A tag without a word would be a bare patch of colour on the picture.
        l->setHidden(l->text().empty());
        const ui::Color colour = tagColor(dic["flag_color"].stringValue());
        l->setBackgroundColor(colour);
        l->setTextColor(tagTextColor(colour));
    }
}

ui::ViewPtr VTStrategyCell::makeNib() {
    auto cell = ui::make<VTStrategyCell>(ui::TableViewCellStyle::Default, "VTStrategyCell");
    buildNib(*cell, VTStrategyVC::kRowHeight, VTStrategyVC::kRowHeight - 16 - kTextHeight);
    return cell;
}

// ---- the lists

const SuPostListVC::Design& VTActivityVC::design() const {
    static const Design d{endpoint::sdkdetailGameActivity, "VTActivityCell", ui::TableViewAutomaticDimension, true,
                          kEmptyText};
    return d;
}

const SuPostListVC::Design& VTStrategyVC::design() const {
    static const Design d{endpoint::sdkdetailGonglue, "VTStrategyCell", kRowHeight, false, kEmptyText};
    return d;
}

void SuPostListVC::viewDidLoad() {
    VTRefreshViewController::viewDidLoad();
    _initUI();
}

void SuPostListVC::_initUI() {
    const Design& d = design();
    view()->setBackgroundColor(ui::Color::clear());
    auto& table = tableView();
    table->registerNib(d.cellId, d.cellId);
    table->setRowHeight(d.rowHeight);
    if (d.rowHeight < 0) table->setEstimatedRowHeight(VTActivityCell::kHeight);
    table->setBackgroundColor(ui::Color::clear());
    if (d.pullDown) setShowRefreshHeader(true);
    tableViewDidTriggerHeaderRefresh();
}

void SuPostListVC::viewWillLayoutSubviews() {
    VTRefreshViewController::viewWillLayoutSubviews();
    const ui::Size size = view()->bounds().size;
    tableView()->setFrame({0, 0, size.width, size.height});
    tempView()->setCenter(tableView()->center());
}

const std::shared_ptr<ui::View>& SuPostListVC::tempView() {
    if (tempView_) return tempView_;
    tempView_ = ui::make<ui::View>(ui::Rect{0, 0, kEmptyWidth, kEmptyHeight});
    tempView_->setBackgroundColor(ui::Color::clear());
    auto picture = ui::make<ui::ImageView>(ui::Rect{40, 0, 120, 95});
    picture->setImage(VTColor::sdkImageNamed("vt_tab_noPic.png"));
    auto text = nibkit::label(ui::Rect{0, 100, kEmptyWidth, 20}, design().emptyText, 14, ui::Color::white(1.0 / 3));
    text->setTextAlignment(ui::TextAlignment::Center);
    tempView_->addSubview(picture);
    tempView_->addSubview(text);
    tempView_->setCenter(tableView()->center());
    return tempView_;
}

void SuPostListVC::tableViewDidTriggerHeaderRefresh() { loadPosts(true); }

void SuPostListVC::tableViewDidTriggerFooterRefresh() { loadPosts(false); }

void SuPostListVC::loadPosts(bool first) {
    auto share = ShareVale::sharedInstance();
    loadPage(first, design().path,
             SuRequest::parameters({{"username", share->userName()},
                                    {"gid", share->gameID()},
                                    {"cpsId", share->chanelid()},
                                    {"appid", share->appID()},
                                    {"type", Value("ios")}}),
             kPostReply, dictionaryRows());
}

void SuPostListVC::pageApplied(bool first, const Value&) {
    if (!first) return;
    if (dataSource().empty()) {
        tempView()->setCenter(tableView()->center());
        view()->addSubview(tempView());
    } else if (tempView_) {
        tempView_->removeFromSuperview();
    }
}

long SuPostListVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(dataSource().size()); }

std::shared_ptr<ui::TableViewCell> SuPostListVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                       const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(design().cellId, indexPath);
    const auto* row = rowAt<Value>(indexPath.row);
    if (auto post = std::dynamic_pointer_cast<SuPostCell>(cell); post && row) post->setDic(*row);
    return cell ? cell : ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, design().cellId);
}

void SuPostListVC::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto* row = rowAt<Value>(indexPath.row);
    auto nav = navigationController();
    if (!row || !nav) return;
    // A second tap while the first one's page comes in (the list still shows under it)
    // opens nothing more.
    const ui::ViewController* shown = parentViewController() ? parentViewController() : this;
    if (nav->topViewController().get() != shown) return;
    // The web page loads the post only when its address is a web address.
    auto page = std::dynamic_pointer_cast<VTSuWebVC>(
        VTScenes::instantiateViewController(VTScenes::kSuTabBarVC, "VTSuWebVC"));
    if (!page) return;
    page->setName("");
    page->setUrl((*row)["openurl"].stringValue());
    page->setIsShowSuperVc(true);
    nav->pushViewController(page, true);
}

}  // namespace channel
