/*
 * Builds and binds one online-time row from a `Skin` table. `build` creates the title strip, five
 * hidden reward columns (each with its line), the claim button and the bottom line. `binData`
 * fills those views from one `OTMenu_InfoList`, and `getBtnClick` forwards the claim through the
 * row's handler. `build` must run before any bind, because `binData` indexes `listArray_` and
 * `marginArray_` up to `kColumns`. The row keeps a pointer to its skin, so the table must outlive
 * it; `ZelOWChildCell::didInit` supplies a function-local static landscape table.
 */
#include "sdk/mall/welfare/ZelOWChildCell.h"

#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/welfare/ZelWelfareRows.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using foundation::Value;

namespace {

// A portrait reward's tip sits 55 units up and left of the reward.
constexpr double kOnlineTipOffset = 55;

using publisher::ZelJHRectByScale;

}  // namespace

void ZelOWRow::build(const Skin& skin) {
    // Kept as a pointer because `binData`, `setClaimable` and `clickFixedBtn` read it later.
    skin_ = &skin;
    auto s = skin.scale;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    const ui::ViewPtr& content = contentView();
    content->setBackgroundColor(ui::Color::rgb255(246, 222, 157));

    contentBg_ = ui::make<ui::View>(ZelJHRectByScale(s, skin.contentBg));
    content->addSubview(contentBg_);
    titleBg_ = ui::make<ui::View>(ZelJHRectByScale(s, skin.titleBg));
    titleBg_->setBackgroundColor(ui::Color::rgb255(251, 205, 85));
    content->addSubview(titleBg_);
    titleLabel_ = makeLabel(ui::Font::named("YouSheBiaoTiHei", s(10)), ui::Color::rgb255(103, 81, 48),
                            ui::TextAlignment::Center, 0);
    // The label fills the strip, taking its size from the strip's already scaled frame.
    titleLabel_->setFrame(ui::Rect{{0, 0}, titleBg_->frame().size});
    titleBg_->addSubview(titleLabel_);

    for (std::size_t k = 0; k < kColumns; ++k) {
        // For example, landscape column 2: x = 54 + 64 × 2 = 182, so its line stands at 176
        // (lineOffset 6), 2 units wide and 76 high.
        const double x = skin.columnX + skin.columnPitch * static_cast<double>(k);
        auto line = ui::make<ui::View>(ZelJHRectByScale(s, {x - skin.lineOffset, 0, 2, 76}));
        line->setBackgroundColor(ui::Color::whiteColor());
        line->setHidden(true);
        contentBg_->addSubview(line);
        marginArray_.push_back(line);
        auto reward = ZelJHPropsButton::create(
            ZelJHRectByScale(s, {x, skin.rewardY, skin.reward.width, skin.reward.height}));
        // The row is captured weakly so the button's target does not keep the row alive. The tap
        // acts only while the row still exists and the sender is a `ZelJHPropsButton`.
        reward->addTarget(
            [weak = weakSelf<ZelOWRow>()](ui::Control& sender) {
                auto self = weak.lock();
                if (auto button = dynamic_cast<ZelJHPropsButton*>(&sender); self && button)
                    self->clickFixedBtn(*button);
            },
            ui::ControlEventTouchUpInside);
        // Columns stay hidden until a bind shows them.
        reward->setHidden(true);
        contentBg_->addSubview(reward);
        listArray_.push_back(reward);
    }

    getBtn_ = ui::make<ui::Button>(ZelJHRectByScale(s, skin.getBtn));
    getBtn_->setTitle(skin.getTitle);
    getBtn_->titleLabel()->setFont(ui::Font::named("YouSheBiaoTiHei", s(12)));
    getBtn_->titleLabel()->setNumberOfLines(0);
    getBtn_->addTarget(
        [weak = weakSelf<ZelOWRow>()](ui::Control&) {
            if (auto self = weak.lock()) self->getBtnClick();
        },
        ui::ControlEventTouchUpInside);
    content->addSubview(getBtn_);

    auto bottomLine = ui::make<ui::View>(ZelJHRectByScale(s, skin.bottomLine));
    bottomLine->setBackgroundColor(ui::Color::whiteColor());
    content->addSubview(bottomLine);
    // The row starts with an inactive button; this reads `skin_`, so it must come after the
    // assignment above.
    setClaimable(false);
}

void ZelOWRow::binData(std::shared_ptr<OTMenu_InfoList> row) {
    listmodel_ = std::move(row);
    // The static empty list lets `rules` be a reference even without a model. A null row then
    // shows no column and an inactive button.
    static const std::vector<std::shared_ptr<OTPay_Rules>> none;
    const auto& rules = listmodel_ ? listmodel_->pay_rules : none;
    // 9 in portrait, where "累计在线" has a 38-point column to itself.
    titleLabel_->setAttributedText(welfare::onlineThreshold(
        listmodel_ ? listmodel_->online_times.value_or("") : "",
        ui::Font::named("YouSheBiaoTiHei", skin_->scale(skin_->landscape ? 10 : 9)), ui::Color::rgb255(114, 68, 11)));
    // Claimability is judged over all rules, including those that supply no column.
    setClaimable(welfare::onlineRowClaimable(rules));

    // The rules that supply a reward, in order: column k shows the k-th of them.
    std::vector<const OTPay_Rules*> rewarded;
    // Example: rules A (items), B (no items), C (items) give columns 0 = A and 1 = C, with columns
    // 2 to 4 hidden.
    for (const auto& rule : rules)
        if (rule && rule->items) rewarded.push_back(rule.get());
    for (std::size_t k = 0; k < kColumns; ++k) {
        const bool shown = k < rewarded.size();
        listArray_[k]->setHidden(!shown);
        marginArray_[k]->setHidden(!shown);
        if (!shown) continue;
        // Landscape rewards are given with `setModel`, portrait ones with `bindModel`.
        if (skin_->landscape)
            listArray_[k]->setModel(rewarded[k]->items);
        else
            listArray_[k]->bindModel(rewarded[k]->items);
        // The claimed mark shows for any `is_get` other than 0.
        listArray_[k]->maskingIcon()->setHidden(rewarded[k]->is_get == 0);
    }
}

void ZelOWRow::setClaimable(bool claimable) {
    getBtn_->setUserInteractionEnabled(claimable);
    getBtn_->setTitleColor(claimable ? ui::Color::whiteColor() : ui::Color::rgb255(121, 94, 24));
    getBtn_->setBackgroundImage(ui::Image::named(claimable ? skin_->normalImage : skin_->disabledImage));
}

void ZelOWRow::getBtnClick() {
    // Without a handler the tap does nothing.
    if (!eventHandlerBlock_) return;
    // A missing model or tid sends an empty good_id.
    std::string tid = listmodel_ ? listmodel_->tid.value_or("") : "";
    eventHandlerBlock_(kClaimEvent, {Value::dictionary({{"good_id", tid}}), {}});
}

void ZelOWRow::clickFixedBtn(const ZelJHPropsButton& sender) {
    if (skin_->landscape)
        welfare::showLandscapeTip(sender);
    else
        welfare::showPortraitTip(sender, kOnlineTipOffset);
}

void ZelOWChildCell::didInit() {
    static const Skin kLandscape{.scale = &publisher::ZelJHLandscapeScale,
                                 .contentBg = {0, 0, 458, 78},
                                 .titleBg = {0, 0, 48, 78},
                                 .getBtn = {373, 25, 75, 26},
                                 .bottomLine = {0, 76, 458, 2},
                                 .columnX = 54,
                                 .columnPitch = 64,
                                 .reward = {62, 66},
                                 .rewardY = 12,
                                 .lineOffset = 6,
                                 .getTitle = "一键领取",
                                 .normalImage = "ZelFUNSDK.bundle/gifts/time_btn_normal",
                                 .disabledImage = "ZelFUNSDK.bundle/gifts/time_btn_disabled",
                                 .landscape = true};
    // Builds from the static table, so `skin_` stays valid for the row's life.
    build(kLandscape);
}

}  // namespace mall
