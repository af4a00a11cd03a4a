/*
 * Builds the rules popup and its rows. drawIt lays out two tab buttons with underlines, a rule
 * table and a claim button, and makes the popup the table's data source and delegate. bindModel
 * and takeRules copy the model's online-time and recharge rules into two arrays. The time tab's
 * selected state, read by timeTabSelected, decides which array the table counts and binds;
 * turnButtonClick flips that state and reloads. getButtonClick claims the shown tab through the
 * view model, then queries menu 20 again to refresh the arrays and calls the opener's block.
 */
#include "sdk/mall/gifts/ZelJHInfiniteRechargePopView.h"

#include <cstdio>

#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/core/views/ZelPlainTable.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHScale;
using publisher::ZelJHScaledRect;

namespace {

// Reuse identifier: drawIt registers the row class under it and cellForRowAtIndexPath dequeues by
// it, so both must use this same string.
constexpr const char* kRowClass = "ZelJHZelJHInfiniteSubCell";
// Menu id sent with the claim, put in the reload query and looked up in its reply; all three must
// agree or the reload finds nothing.
constexpr const char* kInfiniteMenu = "20";

// Fills a format with two longs. snprintf cuts any output past 159 bytes and still ends it with a
// null, so the returned string is at most 159 bytes.
std::string formatRule(const char* format, long a, long b) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Only the background picture is set here; drawIt gives both tabs the same action afterwards.
std::shared_ptr<ui::Button> tabButton(const char* image) {
    auto button = ui::make<ui::Button>();
    button->setBackgroundImage(ui::Image::named(image));
    return button;
}

}  // namespace

// Row

void ZelJHZelJHInfiniteSubCell::didInit() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    contentLabel_ = makeLabel(ui::Font::named("FZLanTingKanHei-R-GBK", ZelJHScale(12)),
                              ui::Color::rgb255(136, 98, 69), ui::TextAlignment::Left, 0);
    // The text takes x 0-220 and the picture x 230-295, within the table's 295-unit width.
    contentLabel_->setFrame(ZelJHScaledRect(0, 0, 220, 44));
    contentView()->addSubview(contentLabel_);
    statusImage_ = ui::make<ui::ImageView>();
    // y 12 with height 20 centres the picture in the 44-unit row that heightForRowAtIndexPath
    // returns: 12 + 20 + 12 = 44.
    statusImage_->setFrame(ZelJHScaledRect(230, 12, 65, 20));
    contentView()->addSubview(statusImage_);
}

void ZelJHZelJHInfiniteSubCell::binTimeRuleData(std::shared_ptr<IRTime_rules> rule) {
    timemodel_ = std::move(rule);
    // A null rule is still stored, so timemodel() returns null, but the text and picture keep what
    // the reused row showed before.
    if (!timemodel_) return;
    contentLabel_->setText(
        formatRule("在线%ld分钟，可获得%ld次刷充机会。", timemodel_->online_times, timemodel_->get_nums));
    showStatus(timemodel_->is_get);
}

void ZelJHZelJHInfiniteSubCell::binPayRuleData(std::shared_ptr<IRPay_rules> rule) {
    paymodel_ = std::move(rule);
    // As with the time rule, the pointer is stored before the null check.
    if (!paymodel_) return;
    contentLabel_->setText(formatRule("累充%ld元，可获得%ld次刷充机会。", paymodel_->total_money, paymodel_->get_nums));
    showStatus(paymodel_->is_get);
}

void ZelJHZelJHInfiniteSubCell::showStatus(long isGet) {
    const char* name = isGet == 2   ? "ZelFUNSDK.bundle/gifts/Infinite_status2"
                       : isGet == 1 ? "ZelFUNSDK.bundle/gifts/Infinite_status1"
                                    : "ZelFUNSDK.bundle/gifts/Infinite_status0";
    statusImage_->setImage(ui::Image::named(name));
}

// Popup

std::shared_ptr<ZelJHInfiniteRechargePopView> ZelJHInfiniteRechargePopView::create() {
    auto view = ui::make<ZelJHInfiniteRechargePopView>();
    // drawIt is private, so create is the way to get a laid-out popup; the layout is built once,
    // right after the view is made.
    view->drawIt();
    return view;
}

void ZelJHInfiniteRechargePopView::drawIt() {
    backBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/frame_bgprops"));
    backBg_->setUserInteractionEnabled(true);
    // The popup opens on the time tab. This picture, setSelected(true) and the hidden pay
    // underline at the end of drawIt all set that state, and timeTabSelected reads it.
    timeGetBtn_ = tabButton("ZelFUNSDK.bundle/gifts/Infinite_timeget_select");
    payGetBtn_ = tabButton("ZelFUNSDK.bundle/gifts/Infinite_payget_unselect");
    // Both tabs share one action, and turnButtonClick tells them apart by the sender's address.
    // The weak capture keeps the buttons from owning the popup that owns them.
    for (const auto& tab : {timeGetBtn_, payGetBtn_})
        tab->addTarget(
            [weak = weakSelf<ZelJHInfiniteRechargePopView>()](ui::Control& sender) {
                if (auto self = weak.lock()) self->turnButtonClick(sender);
            },
            ui::ControlEventTouchUpInside);
    timeline_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/Infinite_line_select"));
    payline_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/Infinite_line_select"));

    // Empty frame at first; it is set with the other frames below.
    tableView_ = ui::make<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
    zelPlainTable(*tableView_);
    tableView_->setEstimatedRowHeight(ZelJHScale(44));
    tableView_->registerClass<ZelJHZelJHInfiniteSubCell>(kRowClass);
    // The table gets only weak pointers to the popup as data source and delegate. The popup owns
    // the table, so strong ones would form a cycle.
    auto self = sharedSelf<ZelJHInfiniteRechargePopView>();
    tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView_->setTableDelegate(std::weak_ptr<ui::TableViewDelegate>(self));

    getBtn_ = ui::make<ui::Button>();
    getBtn_->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/pop_litime_btn"));
    ui::TextAttributes title;
    title.font = ui::Font::named("FZZhengHeiS-B-GB", ZelJHScale(16));
    title.foregroundColor = ui::Color::rgb255(143, 62, 13);
    title.shadow = ui::Shadow{ui::Color::rgb255(252, 232, 109), {0, 1}, 0};
    getBtn_->setAttributedTitle(ui::AttributedString("一键领取", title));
    getBtn_->addTarget(
        [weak = weakSelf<ZelJHInfiniteRechargePopView>()](ui::Control&) {
            if (auto self = weak.lock()) self->getButtonClick();
        },
        ui::ControlEventTouchUpInside);

    // Subviews go in this order, so the background is at the back and the table and claim button
    // sit over it.
    for (const ui::ViewPtr& sub : std::initializer_list<ui::ViewPtr>{backBg_, timeGetBtn_, payGetBtn_, timeline_,
                                                                     payline_, closeBtn(), tableView_, getBtn_})
        addSubview(sub);
    backBg_->setFrame(ZelJHScaledRect(0, 0, 360, 286));
    closeBtn()->setFrame(ZelJHScaledRect(315, 20, 36, 36));
    timeGetBtn_->setFrame(ZelJHScaledRect(90, 35, 60, 15));
    payGetBtn_->setFrame(ZelJHScaledRect(190, 35, 60, 15));
    timeline_->setFrame(ZelJHScaledRect(100, 56, 40, 2));
    payline_->setFrame(ZelJHScaledRect(200, 56, 40, 2));
    tableView_->setFrame(ZelJHScaledRect(35, 68, 295, 165));
    getBtn_->setFrame(ZelJHScaledRect(140, 248, 84, 32));
    payline_->setHidden(true);
    timeGetBtn_->setSelected(true);
}

// A null model leaves the arrays from the last bound model; the table reloads in every case.
void ZelJHInfiniteRechargePopView::bindModel(std::shared_ptr<ZelJHInfiniteRechargeModel> model) {
    model_ = std::move(model);
    if (model_) takeRules(*model_);
    tableView_->reloadData();
}

void ZelJHInfiniteRechargePopView::takeRules(const ZelJHInfiniteRechargeModel& model) {
    // Both arrays are emptied first, so a model without menu_info or config shows empty tabs
    // instead of old rules.
    timeruleArray_.clear();
    payruleArray_.clear();
    if (model.menu_info && model.menu_info->config) {
        timeruleArray_ = model.menu_info->config->online_time_rules;
        payruleArray_ = model.menu_info->config->pay_rules;
    }
}

// Any sender other than timeGetBtn_ selects the recharge tab. Selection, pictures and underlines
// change together, and the reload makes the table count and bind the other array.
void ZelJHInfiniteRechargePopView::turnButtonClick(const ui::Control& sender) {
    const bool time = &sender == timeGetBtn_.get();
    timeGetBtn_->setSelected(time);
    payGetBtn_->setSelected(!time);
    timeGetBtn_->setBackgroundImage(ui::Image::named(time ? "ZelFUNSDK.bundle/gifts/Infinite_timeget_select"
                                                          : "ZelFUNSDK.bundle/gifts/Infinite_timeget_unselect"));
    payGetBtn_->setBackgroundImage(ui::Image::named(time ? "ZelFUNSDK.bundle/gifts/Infinite_payget_unselect"
                                                         : "ZelFUNSDK.bundle/gifts/Infinite_payget_select"));
    timeline_->setHidden(!time);
    payline_->setHidden(time);
    tableView_->reloadData();
}

void ZelJHInfiniteRechargePopView::getButtonClick() {
    // Without a view model a tap does nothing.
    if (!viewModel_) return;
    // Remark "1" for the online-time tab and "2" for the recharge tab. It is read at tap time, so
    // switching tabs before the reply does not change the sent value.
    const std::string remark = timeTabSelected() ? "1" : "2";
    auto weak = weakSelf<ZelJHInfiniteRechargePopView>();
    // One claim at a time, however often the button is tapped.
    viewModel_->sendGuarded(claimGuard_, {}, [&] {
        viewModel_->getAllInfinitebrushWithMenuIDGood_IDRemarkInfoModelSuccessBlockFailureBlock(
            kInfiniteMenu, "1", remark, userInfo_,
            [weak](const foundation::Value&) {
                auto self = weak.lock();
                if (!self) return;
                // Without user info, the query is built from a default-constructed role.
                const publisher::ZelJSuperRoleModel empty;
                const auto& role = self->userInfo_ ? *self->userInfo_ : empty;
                foundation::Value query =
                    foundation::Value::dictionary({{"game_id", role.game_id()},
                                                   {"server_id", role.service_id()},
                                                   {"role_id", role.superrole_id()},
                                                   {"menu_id", kInfiniteMenu},
                                                   {"super_user_id", role.super_user_id()}});
                // The claim and the reload both have empty failure handlers. The rows keep their
                // old rules, and getBlock_ is not called after a failed claim.
                self->viewModel_->loadMenuDataWithDicSuccessBlockFailureBlock(
                    query,
                    [weak](const ZelJHPropsGiftsViewModel::ModelCache& mDict) {
                        auto self = weak.lock();
                        // The reply is a model cache keyed by menu id. A missing entry, or an
                        // entry of another type, leaves the rows as they were. Only the rule
                        // arrays are replaced; model_ stays the bound model.
                        auto it = mDict.find(kInfiniteMenu);
                        if (!self || it == mDict.end()) return;
                        if (auto fresh = std::dynamic_pointer_cast<ZelJHInfiniteRechargeModel>(it->second)) {
                            self->takeRules(*fresh);
                            self->tableView_->reloadData();
                        }
                    },
                    [](const foundation::Value&) {});
                // The opener reloads its menu at once, without waiting for the popup's rows.
                if (self->getBlock_) self->getBlock_();
            },
            [](const foundation::Value&) {});
    });
}

// Counts the array of the shown tab; turnButtonClick reloads after each switch, so the count and
// the rows come from the same array.
long ZelJHInfiniteRechargePopView::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(timeTabSelected() ? timeruleArray_.size() : payruleArray_.size());
}

std::shared_ptr<ui::TableViewCell> ZelJHInfiniteRechargePopView::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kRowClass, indexPath);
    auto row = std::dynamic_pointer_cast<ZelJHZelJHInfiniteSubCell>(cell);
    // A dequeued cell of another type, or a negative row, is returned without binding.
    if (!row || indexPath.row < 0) return cell;
    // A row past the end of the shown array is left unbound instead of being read.
    const auto i = static_cast<std::size_t>(indexPath.row);
    if (timeTabSelected()) {
        if (i < timeruleArray_.size()) row->binTimeRuleData(timeruleArray_[i]);
    } else if (i < payruleArray_.size()) {
        row->binPayRuleData(payruleArray_[i]);
    }
    return row;
}

std::optional<double> ZelJHInfiniteRechargePopView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    // Fixed at 44 design units, the same as the estimated height and the row's layout.
    return ZelJHScale(44);
}

}  // namespace mall
