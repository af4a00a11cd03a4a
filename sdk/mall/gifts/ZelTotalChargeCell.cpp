/*
 * Shows the accumulated-recharge offer (menu "6") in landscape: a strip of tab buttons, a total
 * pill and a countdown pill, and a table of tier rows. Each row shows its items and a claim
 * button. binDataWithEvent takes the offer, fills the tab buttons and keeps the selected one.
 * tapTCPropsView then fills the rules, the tiers (through showTiers) and the total. A countdown is
 * started for each tab whose refresh_time is above 0. A row's claim tap reports event 2 to the
 * tier list. The list sends a guarded claim to "/getprop/cumulative". On success it marks the tier
 * claimed and reports a reload with the menu id. The tier list serves both the landscape cell and
 * the portrait row, and rows lay themselves out by orientation.
 */
#include "sdk/mall/gifts/ZelTotalChargeCell.h"

#include "platform/foundation/MoneyText.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/views/ZelFloatTipView.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/core/views/ZelPlainTable.h"
#include "sdk/mall/gifts/ZelPrivilegeOffer.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

namespace {

const ui::Color kDark = ui::Color::rgb255(85, 53, 61);
const ui::Color kRed = ui::Color::rgb255(186, 50, 50);

using publisher::ZelJHLandscapeRect;

// Where the total's and the countdown's pills begin at the page's right (design units).
constexpr double kTCPillsLeft = 321;

// The tier row's design scale in the orientation.
auto tcRowScale(bool landscape) -> double (*)(double) {
    // Returns a function pointer, so the same frame tables serve both orientations.
    return landscape ? &ZelJHLandscapeScale : &ZelJHPortraitScale;
}

// The tier title's font at the row's scale.
ui::Font tcTierTitleFont(double (*scale)(double)) {
    return ui::Font::named("YouSheBiaoTiHei", scale(10));
}

}  // namespace

namespace ZelTotalChargeText {

// When dayHourMinuteText is empty, only the seconds within the minute show. At 45 whole seconds
// the text is "活动结束：45秒". At 0 the head is left alone with no time after it.
std::string endText(double seconds) {
    const std::string days = ZelJHCountdown::dayHourMinuteText(seconds);
    if (!days.empty()) return "活动结束：" + days;
    const long long s = ZelJHCountdown::wholeSeconds(seconds) % 60;
    return s ? "活动结束：" + std::to_string(s) + "秒" : "活动结束：";
}

ui::AttributedString endAttributedText(double seconds, double fontSize) {
    ui::TextAttributes style;
    style.font = ui::Font::named("FZCuYuan-M03S", fontSize);
    style.foregroundColor = kRed;
    ui::AttributedString text(endText(seconds), style);
    ui::TextAttributes head;
    head.foregroundColor = kDark;
    // The five characters of "活动结束：" take the dark colour, and the time after them stays red.
    text.addAttributes(0, 5, head);
    return text;
}

}  // namespace ZelTotalChargeText

// Tab button

void ZelTCMenuBtn::didInit() {
    setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/btn_tc_unselected"), ui::ControlStateNormal);
    setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/btn_tc_selected"), ui::ControlStateSelected);
    setTitleColor(ui::Color::rgb255(103, 81, 48), ui::ControlStateNormal);
    setTitleColor(kDark, ui::ControlStateSelected);
    titleLabel()->setFont(ui::Font::named("YouSheBiaoTiHei", ZelJHLandscapeScale(12)));
}

void ZelTCMenuBtn::setModel(std::shared_ptr<TCList> tab) {
    model_ = std::move(tab);
    // A null tab leaves the button with an empty title.
    setTitle(model_ ? model_->title.value_or("") : "", ui::ControlStateNormal);
}

// Tier row

void ZelTCChildCell::didInit() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    // Interaction is turned on for the background picture so that touches reach the item strip and
    // the claim button inside it.
    contentBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/bg_totalcharge"));
    contentBg_->setUserInteractionEnabled(true);
    contentView()->addSubview(contentBg_);
    const bool landscape = publisher::ZelJHIsLandscape();
    titleLabel_ = makeLabel(tcTierTitleFont(tcRowScale(landscape)), ui::Color::rgb255(103, 81, 48),
                            ui::TextAlignment::Center);
    contentBg_->addSubview(titleLabel_);
    scrollView_ = ui::make<ZelItemStrip>();
    contentBg_->addSubview(scrollView_);
    getBtn_ = ui::make<ui::Button>();
    getBtn_->addTarget(
        [weak = weakSelf<ZelTCChildCell>()](ui::Control&) {
            if (auto self = weak.lock()) self->getBtnClick();
        },
        ui::ControlEventTouchUpInside);
    contentBg_->addSubview(getBtn_);
    // The first layout uses the orientation at creation time. binData lays the row out again on
    // every bind.
    layoutForOrientation(landscape);
}

void ZelTCChildCell::layoutForOrientation(bool landscape) {
    auto s = tcRowScale(landscape);
    auto rect = [s](double x, double y, double w, double h) { return ui::Rect{s(x), s(y), s(w), s(h)}; };
    // Landscape rows are 458 design units wide and portrait rows 275, both 94 high.
    contentBg_->setFrame(landscape ? rect(0, 0, 458, 94) : rect(0, 0, 275, 94));
    titleLabel_->setFrame(landscape ? rect(0, 8, 438, 18) : rect(0, 8, 265, 18));
    titleLabel_->setFont(tcTierTitleFont(s));
    scrollView_->setFrame(landscape ? rect(24, 30, 349, 64) : rect(5, 30, 215, 64));
    getBtn_->setFrame(landscape ? rect(373, 35, 75, 26) : rect(225, 35, 45, 26));
    getBtn_->titleLabel()->setFont(ui::Font::named("YouSheBiaoTiHei", s(14)));
}

void ZelTCChildCell::binData(std::shared_ptr<TCSBList> tier) {
    listmodel_ = std::move(tier);
    if (!listmodel_) return;
    const bool landscape = publisher::ZelJHIsLandscape();
    // A reused row may have been laid out in another orientation, so the frames and fonts are set
    // again before binding.
    layoutForOrientation(landscape);
    auto s = tcRowScale(landscape);
    const std::string sender = listmodel_->sendertitle.value_or("");
    // Landscape shows the tab title plus the tier title. Portrait shows the tab title plus the
    // total money figure with 元. sendertitle is stamped on the tier by showTiers.
    titleLabel_->setText(landscape ? sender + " " + listmodel_->title.value_or("")
                                   : sender + " " + foundation::money::figure(listmodel_->total_money, "total_money") + "元");

    const double count = static_cast<double>(listmodel_->items.size());
    // Tiles are 50×65 and spaced 56 apart. Each is built on demand as a props button for item i.
    // The builder captures the tier itself, so i indexes that tier's items even after the row is
    // rebound.
    scrollView_->setTiles(listmodel_->items.size(), {{0, 0, 50, 65}, 56, 0, 0, s},
                          [weak = weakSelf<ZelTCChildCell>(), entry = listmodel_](std::size_t i) {
                              auto button = ZelJHPropsButton::create();
                              button->setUserInteractionEnabled(true);
                              button->setModel(entry->items[i]);
                              button->addTarget(
                                  [weak](ui::Control& control) {
                                      auto self = weak.lock();
                                      if (auto* prop = dynamic_cast<ZelJHPropsButton*>(&control); self && prop)
                                          self->clickFixedBtn(*prop);
                                  },
                                  ui::ControlEventTouchUpInside);
                              return button;
                          });
    // The content width is 56 design units per item. For 5 items that is s(280).
    scrollView_->setContentSize({s(56 * count), s(64)});

    ZelPrivilegeRules::ButtonLook look;
    // Open and not claimed gives an active, light "领 取". Open and claimed gives a disabled "已领取".
    // Not open gives a disabled "领 取", even when is_get is 1.
    if (listmodel_->is_open == 1 && listmodel_->is_get != 1) look = {true, "领 取", true};
    else if (listmodel_->is_open == 1) look = {false, "已领取", false};
    else look = {false, "领 取", false};
    ZelPrivilegeRules::applyLook(*getBtn_, look, landscape ? ZelJHLandscapeScale(14) : ZelJHPortraitScale(13));
}

void ZelTCChildCell::getBtnClick() {
    // A tap is dropped when no handler is set or no tier is bound.
    if (!eventHandlerBlock_ || !listmodel_) return;
    ZelPropsEventData data{foundation::Value::dictionary({{"good_id", listmodel_->full_id.value_or("")}}),
                           {}};
    // The button goes along as the sender, so the list can guard it during the claim and switch it
    // off afterwards.
    data.sender = getBtn_;
    // The type 2 is not read by the list's handler, which always claims the tier it captured.
    eventHandlerBlock_(2, data);
}

void ZelTCChildCell::clickFixedBtn(const ZelJHPropsButton& button) {
    auto tip = ZelFloatTipView::create();
    tip->setModel(button.model());
    if (publisher::ZelJHIsLandscape()) {
        // Over the feature cell that holds this row, so the tip may leave the row.
        std::shared_ptr<ui::View> host;
        // Walks up from this row to the nearest feature cell and uses its content view as the
        // host.
        for (ui::View* v = superview(); v && !host; v = v->superview())
            if (auto* cell = dynamic_cast<ZelFeatureCell*>(v)) host = cell->contentView();
        tip->showInHost(host, button, ZelFloatTipView::Placement::Beside);
    } else {
        tip->showInHost(ZelFloatTipView::portraitHost("1"), button, ZelFloatTipView::Placement::Above, 55);
    }
}

// Tier list

template <class Skin>
void ZelTCTierList<Skin>::takeOffer(const std::shared_ptr<ZelFeatureModel>& model) {
    // A model of any other type leaves tcmodel_ null.
    tcmodel_ = std::dynamic_pointer_cast<ZelTotalChargeModel>(model);
}

template <class Skin>
void ZelTCTierList<Skin>::makeTierTable(const ui::Rect& frame, double rowHeight) {
    rowHeight_ = rowHeight;
    tableView_ = ui::make<ui::TableView>(frame, ui::TableViewStyle::Plain);
    zelPlainTable(*tableView_);
    tableView_->setEstimatedRowHeight(rowHeight);
    tableView_->setRowHeight(rowHeight);
    tableView_->registerClass<ZelTCChildCell>("ZelTCChildCell");
    // The table holds the list only through weak pointers for its data source and delegate.
    auto self = this->template sharedSelf<ZelTCTierList>();
    tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView_->setTableDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
}

template <class Skin>
void ZelTCTierList<Skin>::showTiers(const std::shared_ptr<TCList>& tab) {
    shownTab_ = tab;
    listArray_.clear();
    if (tab) {
        // Null tiers are skipped. Each tier kept gets the tab's title as its sendertitle, which
        // the row's title shows.
        for (const auto& tier : tab->list) {
            if (!tier) continue;
            tier->sendertitle = tab->title.value_or("");
            listArray_.push_back(tier);
        }
    }
    tableView_->reloadData();
}

template <class Skin>
std::string ZelTCTierList<Skin>::offerMenuId() const {
    return tcmodel_ ? tcmodel_->menu_id.value_or("") : std::string();
}

template <class Skin>
void ZelTCTierList<Skin>::report(long type, const ZelPropsEventData& data) {
    // The event is dropped while no handler is set.
    if (this->eventHandlerBlock()) this->eventHandlerBlock()(type, data);
}

template <class Skin>
std::shared_ptr<ui::TableViewCell> ZelTCTierList<Skin>::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto row = std::dynamic_pointer_cast<ZelTCChildCell>(tableView.dequeueReusableCell("ZelTCChildCell", indexPath));
    // A row index outside the tiers returns the dequeued row unbound. A failed cast returns null.
    if (!row || indexPath.row < 0 || indexPath.row >= static_cast<long>(listArray_.size())) return row;
    auto tier = listArray_[indexPath.row];
    row->binData(tier);
    row->setEventHandlerBlock(
        [weak = this->template weakSelf<ZelTCTierList>(), tier](long, const ZelPropsEventData& data) {
            if (auto self = weak.lock()) self->claimTier(tier, data.sender.lock());
        });
    return row;
}

namespace {

// The tier is claimed: it reads so from now on (a tab shown again before the reload shows
// it claimed), and the row's button, while its row still shows that tier, takes no more
// taps until the reloaded offer binds it.
void tierClaimed(TCSBList& tier, const std::shared_ptr<ui::Control>& button) {
    // The flag is set even when the button is gone, so a tab shown again before the reload reads
    // the tier as claimed.
    tier.is_get = 1;
    if (!button) return;
    // Only the nearest enclosing row is checked. If that row has been reused for another tier, its
    // button stays on.
    for (ui::View* v = button->superview(); v; v = v->superview()) {
        if (auto* row = dynamic_cast<ZelTCChildCell*>(v)) {
            if (row->listmodel().get() == &tier) button->setUserInteractionEnabled(false);
            return;
        }
    }
}

}  // namespace

template <class Skin>
void ZelTCTierList<Skin>::claimTier(const std::shared_ptr<TCSBList>& tier,
                                    const std::shared_ptr<ui::Control>& sender) {
    const auto tab = shownTab_;
    const std::string menu = offerMenuId();
    ZelJHPropsGiftsViewModel& requests = *this->viewModel();
    // The tab is the one shown at the tap; replies arrive on the main thread. One claim at
    // a time: the row's button stays off until the answer is applied, and after a claim
    // until the reloaded offer shows it.
    requests.sendGuarded(claimGuard_, {sender}, [&] {
        requests.getpropWithMenuIDGood_IDRemarkInfoModelUrlSuccessBlockFailureBlock(
            menu, tier->full_id.value_or(""), tab ? tab->ID.value_or("") : "", this->userInfo(),
            "/getprop/cumulative",
            [weak = this->template weakSelf<ZelTCTierList>(), menu, tier,
             button = std::weak_ptr<ui::Control>(sender)](const foundation::Value&) {
                ui::HUD::showErrorWithStatus("领取成功");
                tierClaimed(*tier, button.lock());
                // The reload event carries the offer's menu id, which was captured when the claim
                // was sent.
                if (auto self = weak.lock()) self->report(ZelPropsEventReload, {foundation::Value(menu), {}});
            },
            nullptr);
    });
}

// Builds the tier list for both skins here, so other files can use it without the template's body.
template class ZelTCTierList<ZelRightViewCell>;
template class ZelTCTierList<ZelPorLevelContentRow>;

// Landscape feature cell

void ZelTotalChargeCell::drawIt() {
    // The base layout runs first, so the title's frame used below already exists.
    ZelRightViewCell::drawIt();
    const ui::ViewPtr& content = contentView();
    const ui::Rect title = titleLabel()->frame();
    const double titleBottom = title.origin.y + title.size.height;
    // The description ends before the total's and the countdown's pills at the right, on
    // two lines of its font.
    ruleLabel()->setNumberOfLines(2);
    ruleLabel()->setFont(ui::Font::named("FZLanTingKanHei-R-GBK", 10));
    // The rules run from the title's left edge to 315 design units, just short of the pills at
    // 321.
    ruleLabel()->setFrame({title.origin.x, titleBottom + ZelJHLandscapeScale(2),
                           ZelJHLandscapeScale(315) - title.origin.x, ZelJHLandscapeScale(28)});

    // A scrolling strip holds kTabButtons tab buttons, each 78 design units wide. All are hidden
    // until a bind gives them tabs.
    scrollView_ = ui::make<ui::ScrollView>();
    scrollView_->setFrame({title.origin.x + ZelJHLandscapeScale(12), ZelJHLandscapeScale(120),
                           ZelJHLandscapeScale(479), ZelJHLandscapeScale(23)});
    scrollView_->setContentSize({ZelJHLandscapeScale(479), ZelJHLandscapeScale(23)});
    content->addSubview(scrollView_);
    for (int i = 0; i < kTabButtons; ++i) {
        auto button = ui::make<ZelTCMenuBtn>();
        button->setFrame(ZelJHLandscapeRect(78 * i, 0, 78, 23));
        // Only the first button starts selected, so the first bind shows tab 0.
        button->setSelected(i == 0);
        button->setHidden(true);
        button->addTarget(
            [weak = weakSelf<ZelTotalChargeCell>()](ui::Control& control) {
                auto self = weak.lock();
                if (auto* tab = dynamic_cast<ZelTCMenuBtn*>(&control); self && tab) self->tapTCPropsView(*tab);
            },
            ui::ControlEventTouchUpInside);
        scrollView_->addSubview(button);
        menuArray_.push_back(button);
    }

    // Each pill is a picture at kTCPillsLeft, 159 design units wide. It holds a right-aligned red
    // label 149 wide, which leaves 10 design units clear at the right.
    auto bar = [&](double y) {
        auto bg = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/time_titlebg_right"));
        bg->setUserInteractionEnabled(true);
        bg->setFrame(
            {ZelJHLandscapeScale(kTCPillsLeft), y, ZelJHLandscapeScale(159), ZelJHLandscapeScale(20)});
        content->addSubview(bg);
        auto label = makeLabel(ui::Font::named("FZCuYuan-M03S", ZelJHLandscapeScale(12)), kRed,
                               ui::TextAlignment::Right);
        label->setFrame(ZelJHLandscapeRect(0, 0, 149, 20));
        bg->addSubview(label);
        return std::make_pair(bg, label);
    };
    std::tie(moneyBg_, moneyLabel_) = bar(ZelJHLandscapeScale(76));
    const ui::Rect money = moneyBg_->frame();
    // The countdown pill sits 2 design units under the total's pill: at s(76) + s(20) + s(2).
    std::tie(countBg_, countLabel_) = bar(money.origin.y + money.size.height + ZelJHLandscapeScale(2));

    const double left = titleLeftLine()->frame().origin.x;
    const ui::Rect tabs = scrollView_->frame();
    const double tabsBottom = tabs.origin.y + tabs.size.height;
    // The table starts at the title bar's left edge and runs from the tabs' bottom down to 367
    // design units, with rows 94 design units high.
    makeTierTable({left, tabsBottom, ZelJHLandscapeScale(545) - left - ZelJHLandscapeScale(65),
                   ZelJHLandscapeScale(367) - tabsBottom},
                  ZelJHLandscapeScale(94));
    content->addSubview(tableView());
}

void ZelTotalChargeCell::binDataWithEvent(const std::string& menuId, const ModelCache& data, long) {
    // Binds for any other menu leave the cell as it is.
    if (menuId != "6") return;
    auto it = data.find(menuId);
    // A menu missing from the data passes null, so tcmodel() is null from here on.
    takeOffer(it == data.end() ? nullptr : it->second);
    const std::shared_ptr<ZelTotalChargeModel>& model = tcmodel();
    topTipLabel()->setText(model ? model->rule_1.value_or("") : "");
    // The title ends short of the pills at its right, cut with "…" when longer.
    showMeasuredTitle(model ? model->title.value_or("") : "", kTCPillsLeft - 5);
    if (model) bindDayGift(*model);

    const std::vector<std::shared_ptr<TCList>> none;
    // The empty local vector stands for the tabs when there is no offer or no menu_info, so the
    // loop below needs no null checks.
    const auto& tabs = model && model->menu_info ? model->menu_info->list : none;
    const bool empty = tabs.empty();
    // With no tabs, only the ended notice shows, and the tab strip, the pills and the table are
    // hidden.
    nosetLabel()->setHidden(!empty);
    for (const ui::ViewPtr& view : std::initializer_list<ui::ViewPtr>{scrollView_, moneyBg_, countBg_, tableView()})
        view->setHidden(empty);
    if (empty) return;
    // The strip scrolls across 78 design units per tab. With 3 tabs that is s(234).
    scrollView_->setContentSize({ZelJHLandscapeScale(78 * static_cast<double>(tabs.size())), ZelJHLandscapeScale(28)});

    const long count = static_cast<long>(tabs.size());
    // The selection survives rebinds: the last selected button wins.
    long selected = 0;
    for (long i = 0; i < kTabButtons; ++i)
        if (menuArray_[i]->isSelected()) selected = i;
    // The selected position may lie beyond a list that shrank: show the first tab.
    if (selected >= count) selected = 0;
    std::vector<long> counting;
    for (long i = 0; i < kTabButtons; ++i) {
        const auto& button = menuArray_[i];
        // Buttons past the list are hidden and lose their tab, so a tick or an end never reads a
        // stale one.
        if (i >= count) {
            button->setHidden(true);
            button->setModel(nullptr);
            continue;
        }
        button->setHidden(false);
        button->setModel(tabs[i]);
        if (tabs[i] && tabs[i]->refresh_time > 0) counting.push_back(i);
    }
    // The selected tab is shown before the countdowns start, so the countdown pill is already
    // shown or hidden when the first tick fills it.
    tapTCPropsView(*menuArray_[selected]);
    for (long i : counting) startTabCountdown(i, tabs[i]);
}

void ZelTotalChargeCell::tapTCPropsView(ZelTCMenuBtn& button) {
    // Only the tapped button stays selected.
    for (const auto& b : menuArray_) b->setSelected(b.get() == &button);
    const auto& tab = button.model();
    // A button without a tab changes the selection but leaves the content as it was.
    if (!tab) return;
    ruleLabel()->setText(tab->content.value_or(""));
    showTiers(tab);
    moneyLabel_->setAttributedText(
        ZelPrivilegeRules::moneyLine(6, tab->total_money.value_or(""), ZelJHLandscapeScale(12)));
    // A count of 0 or less (as a server may send) shows no countdown bar.
    const bool counting = tab->refresh_time > 0;
    countLabel_->setHidden(!counting);
    countBg_->setHidden(!counting);
}

void ZelTotalChargeCell::startTabCountdown(long button, const std::shared_ptr<TCList>& tab) {
    // For menu "6", tab ID "2" and title "A", the key is "6-2A".
    const std::string key = offerMenuId() + "-" + tab->ID.value_or("") + tab->title.value_or("");
    ZelJHCountdown::shareInstance().countdown(
        static_cast<double>(tab->refresh_time),
        [weak = weakSelf<ZelTotalChargeCell>(), button](double remaining) {
            auto self = weak.lock();
            if (!self) return;
            // An ended countdown hides both pills whichever tab is shown. A running one writes its
            // time only while its own button is selected.
            if (remaining <= 0) {
                self->countLabel_->setHidden(true);
                self->countBg_->setHidden(true);
            } else if (self->menuArray_[button]->isSelected()) {
                self->countLabel_->setAttributedText(
                    ZelTotalChargeText::endAttributedText(remaining, ZelJHLandscapeScale(12)));
            }
        },
        [weak = weakSelf<ZelTotalChargeCell>(), button](const std::string&) {
            // The tab is read from the button's position when the countdown ends, so the reload
            // reports the ID of whichever tab that position holds then. An empty position reports
            // "".
            auto self = weak.lock();
            if (!self) return;
            const auto& tab = self->menuArray_[button]->model();
            self->report(ZelPropsEventReload, {foundation::Value(tab ? tab->ID.value_or("") : ""), {}});
        },
        key);
}

}  // namespace mall
