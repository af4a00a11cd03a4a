/*
 * Shows the cumulative recharge offer in portrait and the tier list row that sits beside its level
 * list. binDataWithEvent takes the offer from the cache and fills the title, the bottom tip and
 * the front day gift. It then picks the shown tab, shows it through switchingData, and hands the
 * model and tab index to the level list (propsMenuVC) and the level content (rightDataVC); the
 * content builds a ZelPorTotalChargeRightCell for the same tab. levelPicked repeats that tab
 * switch for a level chosen in the list. switchingData counts every tab's time from boundAt_, so
 * binDataWithEvent sets boundAt_ before calling it. The countdown callbacks hold the cell weakly,
 * so they do nothing once the cell is gone.
 */
#include "sdk/mall/gifts/ZelPorTotalChargeCell.h"

#include <cstdlib>

#include "platform/foundation/Clock.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/gifts/ZelFeatureCellClasses.h"
#include "sdk/mall/gifts/ZelPorPrivilegeMenuController.h"
#include "sdk/mall/gifts/ZelPrivilegeOffer.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHPortraitScale;

namespace {

using publisher::ZelJHPortraitRect;

// Returned by reference when there is no model or no menu info, so callers never hold a reference
// to a temporary.
const std::vector<std::shared_ptr<TCList>> kNoTabs;

const std::vector<std::shared_ptr<TCList>>& tabsOf(const std::shared_ptr<ZelTotalChargeModel>& model) {
    return model && model->menu_info ? model->menu_info->list : kNoTabs;
}

// The tab at the index, or the first one when the list is shorter.
long tabIndex(const std::vector<std::shared_ptr<TCList>>& tabs, long index) {
    // With three tabs, an index of 5 or -1 gives 0 and an index of 2 gives 2. On an empty list it
    // still gives 0, so callers check for tabs before indexing with it.
    return index >= 0 && index < static_cast<long>(tabs.size()) ? index : 0;
}

}  // namespace

// Tier list

void ZelPorTotalChargeRightCell::didInit() {
    makeTierTable(ZelJHPortraitRect(0, 12, 290, 360), ZelJHPortraitScale(94));
    contentView()->addSubview(tableView());
}

void ZelPorTotalChargeRightCell::bindViewWithPropsModel(const std::shared_ptr<ZelFeatureModel>& model, long index) {
    takeOffer(model);
    // Reads the tabs from the model that takeOffer just stored; with no tabs the row shows no
    // tiers.
    const auto& tabs = tabsOf(tcmodel());
    showTiers(tabs.empty() ? nullptr : tabs[tabIndex(tabs, index)]);
}

// Feature cell

void ZelPorTotalChargeCell::drawIt() {
    ZelPorContentGiftCell::drawIt();
    const ui::ViewPtr& content = contentView();
    // Must follow the base drawIt, because the panel is built on the content view that the base
    // sets up; the content table lies at x 45 with a width of 275 design units.
    makeLevelPanel(45, 275);

    // Each bar is a right-aligned red label on a title background at x 185, 159 by 16 units. Both
    // views are returned so the cell can hide the pair and write the label.
    auto bar = [&](double y) {
        auto bg = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/time_titlebg_right"));
        bg->setUserInteractionEnabled(true);
        bg->setFrame(ZelJHPortraitRect(185, y, 159, 16));
        content->addSubview(bg);
        auto label = makeLabel(ui::Font::named("FZCuYuan-M03S", ZelJHPortraitScale(11)),
                               ui::Color::rgb255(186, 50, 50), ui::TextAlignment::Right);
        label->setFrame(ZelJHPortraitRect(0, 0, 157, 16));
        bg->addSubview(label);
        return std::make_pair(bg, label);
    };
    // The money bar sits at y 34 and the countdown bar 18 units below it, at y 52.
    std::tie(moneyBg_, moneyLabel_) = bar(34);
    std::tie(countBg_, countLabel_) = bar(52);

    // Places the rule label 12 units under the title label's current frame, so the title must
    // already be laid out.
    const ui::Rect title = titleLabel()->frame();
    ruleLabel()->setFrame({title.origin.x, title.origin.y + title.size.height + ZelJHPortraitScale(12),
                           ZelJHPortraitScale(200), ZelJHPortraitScale(40)});
}

const std::vector<std::shared_ptr<TCList>>& ZelPorTotalChargeCell::tabs() const { return tabsOf(tcmodel_); }

void ZelPorTotalChargeCell::binDataWithEvent(const std::string& menuId, const ModelCache& data, long index) {
    // A call for any other menu leaves the cell as it was, including its earlier model.
    if (menuId != "6") return;
    auto it = data.find(menuId);
    // A missing entry, or a model of another type, leaves tcmodel_ null; the title and the tip are
    // then cleared.
    tcmodel_ = it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelTotalChargeModel>(it->second);
    titleLabel()->setText(tcmodel_ ? tcmodel_->title.value_or("") : "");
    showBottomTip(tcmodel_ ? tcmodel_->rule_1.value_or("") : "");
    if (tcmodel_) bindDayGiftInFront(*tcmodel_);

    const bool empty = tabs().empty();
    nosetLabel()->setHidden(!empty);
    for (const ui::ViewPtr& view : std::initializer_list<ui::ViewPtr>{contentBg(), moneyBg_, countBg_})
        view->setHidden(empty);
    // With no tabs, stops before any tab is indexed; only the "no set" label stays visible.
    if (empty) return;

    // The offer's times count from its reply, bound now.
    boundAt_ = foundation::now();
    currentindex_ = tabIndex(tabs(), index);
    listModel_ = tabs()[currentindex_];
    switchingData(listModel_);
    // A missing or non-numeric menu id gives 0, which rowClassFor maps to the cumulative recharge
    // row.
    const long menu = std::atol(tcmodel_->menu_id.value_or("").c_str());
    propsMenuVC()->setDataType(menu);
    propsMenuVC()->setTotalChargeModel(tcmodel_, currentindex_);
    // The role is set before binding so the row built by the bind receives it.
    rightDataVC()->setUserInfo(userInfo());
    rightDataVC()->bindViewWithPropsModel(tcmodel_, menu, currentindex_);
}

void ZelPorTotalChargeCell::switchingData(const std::shared_ptr<TCList>& tab) {
    if (!tab || !tcmodel_) return;
    showRuleText(tab->content.value_or(""));
    // Menu 6 selects the cumulative wording of the money line.
    moneyLabel_->setAttributedText(
        ZelPrivilegeRules::moneyLine(6, tab->total_money.value_or(""), ZelJHPortraitScale(11)));
    // A count of 0 or less (as a server may send) shows no countdown bar.
    const bool counting = tab->refresh_time > 0;
    countLabel_->setHidden(!counting);
    countBg_->setHidden(!counting);

    // Every tab's countdown starts again, toward the end its reply gave it: a tab shown
    // later shows the time left now, not the time left when the offer came. Only the
    // shown tab writes the label.
    const std::string menu = tcmodel_->menu_id.value_or("");
    const std::string shownId = tab->ID.value_or("");
    for (const auto& each : tabs()) {
        if (!each || each->refresh_time <= 0) continue;
        ZelJHCountdown::shareInstance().countdownTo(
            boundAt_ + static_cast<double>(each->refresh_time),
            [weak = weakSelf<ZelPorTotalChargeCell>(), ticking = each->ID.value_or(""), shownId](double remaining) {
                auto self = weak.lock();
                if (!self) return;
                // Any tab that reaches zero hides the bar, whichever tab is shown.
                if (remaining <= 0) {
                    self->countLabel_->setHidden(true);
                    self->countBg_->setHidden(true);
                } else if (ticking == shownId) {
                    self->countLabel_->setHidden(false);
                    self->countLabel_->setAttributedText(
                        ZelTotalChargeText::endAttributedText(remaining, ZelJHPortraitScale(12)));
                }
            },
            [weak = weakSelf<ZelPorTotalChargeCell>(), shownId](const std::string&) {
                // The reload carries the id of the tab shown at the switch, not the id of the tab
                // that ended.
                if (auto self = weak.lock()) self->report(ZelPropsEventReload, {foundation::Value(shownId), {}});
            },
            menu + "-" + each->title.value_or("") + each->ID.value_or(""));
    }
}

void ZelPorTotalChargeCell::levelPicked(long index) {
    // Without a model or tabs there is no tab to switch to, and no selection is reported.
    if (!tcmodel_ || tabs().empty()) return;
    currentindex_ = tabIndex(tabs(), index);
    listModel_ = tabs()[currentindex_];
    switchingData(listModel_);
    rightDataVC()->bindViewWithPropsModel(tcmodel_, std::atol(tcmodel_->menu_id.value_or("").c_str()),
                                          currentindex_);
    // Sends the clamped index back to the window, so the window remembers the tab actually shown.
    reportSelectedLevel(currentindex_);
}

void ZelPorTotalChargeCell::report(long type, const ZelPropsEventData& data) {
    // Events are dropped while no handler is set.
    if (eventHandlerBlock()) eventHandlerBlock()(type, data);
}

// Registers the landscape and portrait cells under their class names.
void registerTotalChargeCells() {
    ZelFeatureCellClasses::registerCell<ZelTotalChargeCell>("ZelTotalChargeCell");
    ZelFeatureCellClasses::registerCell<ZelPorTotalChargeCell>("ZelPorTotalChargeCell");
}

}  // namespace mall
