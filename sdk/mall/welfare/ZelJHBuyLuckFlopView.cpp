/*
 * Shows a popup with four buy buttons and a table of online-time rules, each row offering a claim
 * of tokens. setRuleArray fills listArray_, which the table reads. cellForRowAtIndexPath binds
 * each row and gives it a handler that calls claim with the rule bound at that time. claim sends
 * the request through a view model created lazily. On success it marks the rule claimed, restyles
 * the row if it still shows that rule, and calls getBlock_. A buy button reports its index 0–3
 * through buyBlock_.
 */
#include "sdk/mall/welfare/ZelJHBuyLuckFlopView.h"

#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelButtonTitle.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/core/views/ZelPlainTable.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHScale;
using publisher::ZelJHScaledRect;

namespace {

// Title colour for buttons that cannot be tapped.
const ui::Color kFlopBrown = ui::Color::rgb255(121, 94, 24);

// Tappable buttons get the plate style, and the rest get the brown colour; both use the scaled
// title font.
ui::AttributedString buttonTitle(const char* text, double size, bool light) {
    const ui::Font font = ui::Font::named("YouSheBiaoTiHei", ZelJHScale(size));
    if (light) return ui::AttributedString(text, plateTitleStyle(font));
    ui::TextAttributes style;
    style.font = font;
    style.foregroundColor = kFlopBrown;
    return ui::AttributedString(text, style);
}

// The row's button: its title, artwork and whether it takes touches.
void styleGetButton(ui::Button& button, const char* title, bool claimable) {
    // Taps, artwork and title colour all follow the same flag, so a button never looks tappable
    // while it is off.
    button.setUserInteractionEnabled(claimable);
    button.setBackgroundImage(ui::Image::named(claimable ? "ZelFUNSDK.bundle/gifts/time_btn_normal"
                                                         : "ZelFUNSDK.bundle/gifts/time_btn_disabled"));
    button.setAttributedTitle(buttonTitle(title, 14, claimable));
}

}  // namespace

// Rule row

void ZelJHLuckFlopSubViewCell::didInit() {
    // Clear row and content backgrounds let the popup frame show through.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    contentLabel_ = makeLabel(ui::Font::named("FZLanTingKanHei-R-GBK", ZelJHScale(12)),
                              ui::Color::rgb255(136, 98, 69), ui::TextAlignment::Left, 0);
    contentLabel_->setFrame(ZelJHScaledRect(0, 5, 220, 40));
    contentView()->addSubview(contentLabel_);
    getBtn_ = ui::make<ui::Button>(ZelJHScaledRect(220, 12, 60, 26));
    getBtn_->addTarget(
        [weak = weakSelf<ZelJHLuckFlopSubViewCell>()](ui::Control&) {
            if (auto self = weak.lock()) self->getBtnClick();
        },
        ui::ControlEventTouchUpInside);
    contentView()->addSubview(getBtn_);
}

// A null rule leaves the earlier text and button as they were, but stores null, so a later tap
// does nothing.
void ZelJHLuckFlopSubViewCell::binRuleData(std::shared_ptr<LFTime_rules> rule) {
    model_ = std::move(rule);
    if (!model_) return;
    contentLabel_->setText("在线" + std::to_string(model_->online_times) + "分钟，可获得" +
                           std::to_string(model_->get_nums) + "个白金令牌。");
    // is_get 2 means claimed, 1 means claimable, and any other value means not reached (grey).
    if (model_->is_get == 2) showClaimed();
    else if (model_->is_get == 1) styleGetButton(*getBtn_, "领 取", true);
    else styleGetButton(*getBtn_, "未达成", false);
}

// Also called by the popup after a successful claim.
void ZelJHLuckFlopSubViewCell::showClaimed() { styleGetButton(*getBtn_, "已领取", false); }

void ZelJHLuckFlopSubViewCell::getBtnClick() {
    if (!model_ || !eventHandlerBlock_) return;
    // The good id is the rule's online minutes as text.
    eventHandlerBlock_(kClaimEvent,
                       {foundation::Value::dictionary({{"good_id", std::to_string(model_->online_times)}}), {}, {}});
}

// Popup

void ZelJHBuyLuckFlopView::didInit() {
    // Landscape moves every element 10 units right. The frame starts at 0 instead of −10, which
    // matches the wider design size.
    const double shift = publisher::ZelJHIsLandscape() ? 10 : 0;
    backBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/frame_luckflop"));
    backBg_->setUserInteractionEnabled(true);
    backBg_->setFrame(ZelJHScaledRect(shift - 10, 0, 360, 286));
    addSubview(backBg_);
    addSubview(closeBtn());
    closeBtn()->setFrame(ZelJHScaledRect(335 + shift, 10, 36, 36));
    static const struct {
        double x;
        const char* title;
    } kButtons[] = {{53, "买1个"}, {120, "买10个"}, {208, "买1个"}, {275, "买10个"}};
    // The loop index is the code given to buyBlock_: 0 and 1 for the left pair, 2 and 3 for the
    // right pair.
    for (long code = 0; code < 4; ++code) {
        auto button = ui::make<ui::Button>();
        button->setFrame(ZelJHScaledRect(kButtons[code].x + shift, 253, 62, 30));
        button->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/time_btn_normal"));
        button->setAttributedTitle(buttonTitle(kButtons[code].title, 16, true));
        button->addTarget(
            [weak = weakSelf<ZelJHBuyLuckFlopView>(), code](ui::Control&) {
                if (auto self = weak.lock()) self->buyButtonClick(code);
            },
            ui::ControlEventTouchUpInside);
        addSubview(button);
        buyButtons_.push_back(button);
    }

    tableView_ = ui::make<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
    zelPlainTable(*tableView_);
    tableView_->setEstimatedRowHeight(ZelJHScale(50));
    tableView_->registerClass<ZelJHLuckFlopSubViewCell>("ZelJHLuckFlopSubViewCell");
    auto self = sharedSelf<ZelJHBuyLuckFlopView>();
    // Weak data source and delegate, so the table does not keep the popup alive.
    tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView_->setTableDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    tableView_->setFrame(ZelJHScaledRect(55 + shift, 50, 290, 160));
    addSubview(tableView_);
    addSubview(closeBtn());
}

ui::Size ZelJHBuyLuckFlopView::designSize() const {
    return {publisher::ZelJHIsLandscape() ? 380.0 : 375.0, 286};
}

void ZelJHBuyLuckFlopView::setRuleArray(Rules rules) {
    ruleArray_ = std::move(rules);
    listArray_.clear();
    // The table reads listArray_; ruleArray_ keeps the list as given.
    listArray_ = ruleArray_;
}

void ZelJHBuyLuckFlopView::buyButtonClick(long code) {
    // Codes outside 0–3 are dropped.
    if (code < 0 || code > 3) return;
    if (buyBlock_) buyBlock_(code);
}

std::optional<double> ZelJHBuyLuckFlopView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    // 50 scaled units in landscape and 44 in portrait, read at each call.
    return ZelJHScale(publisher::ZelJHIsLandscape() ? 50 : 44);
}

std::shared_ptr<ui::TableViewCell> ZelJHBuyLuckFlopView::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                              const ui::IndexPath& indexPath) {
    auto row = std::dynamic_pointer_cast<ZelJHLuckFlopSubViewCell>(
        tableView.dequeueReusableCell("ZelJHLuckFlopSubViewCell", indexPath));
    // Rows outside the list come back unbound and without a handler.
    if (!row || indexPath.row < 0 || indexPath.row >= static_cast<long>(listArray_.size())) return row;
    auto rule = listArray_[indexPath.row];
    row->binRuleData(rule);
    // The row's code and data are not read: the claim goes for the rule the row showed
    // when it was handed out. The row is held weakly so that a reused row is not kept.
    row->setEventHandlerBlock([weak = weakSelf<ZelJHBuyLuckFlopView>(), weakRow = std::weak_ptr(row),
                               rule](long, const ZelPropsEventData&) {
        auto self = weak.lock();
        if (self) self->claim(weakRow.lock(), rule);
    });
    return row;
}

void ZelJHBuyLuckFlopView::claim(const std::shared_ptr<ZelJHLuckFlopSubViewCell>& row,
                                 const std::shared_ptr<LFTime_rules>& rule) {
    if (!rule) return;
    // Created on the first claim and reused after that.
    if (!viewModel_) viewModel_ = ZelJHPropsGiftsViewModel::create();
    // One claim at a time from the popup's rows.
    viewModel_->sendGuarded(claimGuard_, {}, [&] {
        // Menu "19", good id from the rule's online minutes, remark "1"; failure has no handler.
        viewModel_->getLuckflopWithMenuIDGood_IDRemarkInfoModelSuccessBlockFailureBlock(
            "19", std::to_string(rule->online_times), "1", userInfo_,
            [weak = weakSelf<ZelJHBuyLuckFlopView>(), weakRow = std::weak_ptr(row),
             rule](const foundation::Value&) {
                // The rule itself is claimed: a row bound to it again shows it claimed too.
                rule->is_get = 2;
                // The row shows the claim only while it still shows this rule.
                auto row = weakRow.lock();
                if (row && row->model() == rule) row->showClaimed();
                auto self = weak.lock();
                // getBlock_ runs only after success and only while the popup lives.
                if (self && self->getBlock_) self->getBlock_();
            },
            nullptr);
    });
}

}  // namespace mall
