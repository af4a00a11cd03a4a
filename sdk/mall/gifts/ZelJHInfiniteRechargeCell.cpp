/*
 * Adds an infinite-recharge round to either gift-cell skin: a draw counter, a buy button, a
 * progress bar and a grid of amount tiers, bound to the menu's model. The round runs as a chain of
 * steps. A tap on the chosen tier opens a confirmation, and confirming sends a start request. A
 * six-second countdown follows, then a five-second phase in which taps fill the bar, then an end
 * request carrying the tap count, whose reply shows the amount won. step_, process_ and isStart_
 * hold the round's state, and reset returns them to their starting values. Each skin supplies only
 * a Look of frames and its texts, and registers its maker under the table's class name.
 */
#include "sdk/mall/gifts/ZelJHInfiniteRechargeCell.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/MoneyText.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/views/ZelButtonTitle.h"
#include "sdk/mall/core/views/ZelJHVoucherRuleView.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/gifts/ZelFeatureCellClasses.h"
#include "sdk/mall/gifts/ZelJHInfiniteRechargePopView.h"
#include "sdk/mall/gifts/ZelJHInfiniteViews.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using foundation::Value;
using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;
using publisher::ZelJHRectByScale;

namespace {

constexpr const char* kInfiniteRechargeMenuId = "20";
constexpr const char* kCountdownKey = "InfiniteRecharge";
// On each tick the countdown names its picture after the whole seconds left.
constexpr double kCountdownSeconds = 6;
// Length of the tap phase that follows the countdown.
constexpr double kTapPhaseSeconds = 5;
// How long the tip picture stays up after each counted tap.
constexpr double kTipSeconds = 0.2;
// Taps that fill the progress bar.
constexpr long kFullBar = 30;
// Tiers drawn at most: the list comes from the server, and each tier is a view.
constexpr long kMaxTiers = 100;

// A null name gives an empty image view, filled in later by whoever uses it.
std::shared_ptr<ui::ImageView> imageView(const char* name) {
    return ui::make<ui::ImageView>(name ? ui::Image::named(name) : nullptr);
}

std::shared_ptr<ui::Animation> endless(const std::string& keyPath, ui::AnimationValue from, ui::AnimationValue to,
                                   double duration) {
    auto animation = ui::Animation::basic(keyPath);
    animation->fromValue = std::move(from);
    animation->toValue = std::move(to);
    animation->duration = duration;
    // The largest float as repeat count, so the animation keeps repeating.
    animation->repeatCount = FLT_MAX;
    return animation;
}

const IRConfig* configOf(const ZelJHInfiniteRechargeModel* model) {
    // Null when the model or its menu_info is missing; callers read that as zero chances, zero
    // money, no tiers or no rules.
    return model && model->menu_info ? model->menu_info->config.get() : nullptr;
}

}  // namespace

// Views and binding

template <class Skin>
void ZelInfiniteRecharge<Skin>::drawIt() {
    // The skin's own views are drawn first, so the views below land on top. Buttons capture the
    // cell weakly, so the cell is not kept alive by its own buttons.
    Skin::drawIt();
    const Look& s = look();
    const ui::ViewPtr& content = this->contentView();
    const auto self = weak();

    countsBgView_ = imageView("ZelFUNSDK.bundle/gifts/Infinite_countbg");
    countsBgView_->setFrame(ZelJHRectByScale(s.scale, s.countsBgView));
    content->addSubview(countsBgView_);
    countsIcon_ = imageView("ZelFUNSDK.bundle/gifts/Infinite_counticon");
    countsIcon_->setFrame(ZelJHRectByScale(s.scale, s.countsIcon));
    content->addSubview(countsIcon_);
    buyButton_ = ui::make<ui::Button>();
    buyButton_->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/Infinite_buy"));
    buyButton_->addTarget(
        [self](ui::Control&) {
            if (auto round = self.lock()) round->buyButtonClick();
        },
        ui::ControlEventTouchUpInside);
    buyButton_->setFrame(ZelJHRectByScale(s.scale, s.buyButton));
    content->addSubview(buyButton_);
    countLabel_ =
        makeLabel(ui::Font::boldSystemFont(s.scale(12)), ui::Color::whiteColor(), ui::TextAlignment::Center);
    // Placed inside the count strip, so its frame is relative to that strip.
    countLabel_->setFrame(s.rect(20, 2, 40, 24));
    countsBgView_->addSubview(countLabel_);

    progressBg_ = imageView("ZelFUNSDK.bundle/gifts/Infinite_processimg");
    progressBg_->setFrame(ZelJHRectByScale(s.scale, s.progressBg));
    content->addSubview(progressBg_);
    progressImg_ = imageView("ZelFUNSDK.bundle/gifts/Infinite_process");
    // Zero width at first; the bar widens as process_ grows in layoutProgress.
    progressImg_->setFrame(s.rect(0, 0, 0, 20));
    progressBg_->addSubview(progressImg_);

    ruleBtn_ = ui::make<ui::Button>();
    ruleBtn_->setBackgroundImage(ui::Image::named(s.ruleImage));
    ruleBtn_->addTarget(
        [self](ui::Control&) {
            if (auto round = self.lock()) round->rulebuttonClick();
        },
        ui::ControlEventTouchUpInside);
    ruleBtn_->setFrame(ZelJHRectByScale(s.scale, s.ruleBtn));

    propView_ = ui::make<ui::View>();
    propView_->setFrame(ZelJHRectByScale(s.scale, s.propView));
    content->addSubview(propView_);
    // Over the tiers' view, whose foot it shares below the last row of tiers.
    content->addSubview(ruleBtn_);
    startImg_ = imageView(nullptr);
    startImg_->setFrame(ZelJHRectByScale(s.scale, s.startImg));
    startImg_->setHidden(true);
    content->addSubview(startImg_);
    tipsImg_ = imageView("ZelFUNSDK.bundle/gifts/Infinite_chooseimage");
    tipsImg_->setFrame(ZelJHRectByScale(s.scale, s.tipsImg));
    tipsImg_->setHidden(true);
    content->addSubview(tipsImg_);
    // Made here but placed only by pointAt, so it appears only once a tier is chosen.
    pointImg_ = imageView("ZelFUNSDK.bundle/gifts/card_choosepointbg");

    // The round starts at step 1, with no taps and no confirmation pending.
    step_ = 1;
    process_ = 0;
    isStart_ = false;
}

template <class Skin>
void ZelInfiniteRecharge<Skin>::binDataWithEvent(const std::string& menuId, const ZelFeatureCell::ModelCache& data,
                                                 long) {
    auto it = data.find(menuId);
    // A missing entry, or a model of another type, leaves the previous model and views as they
    // were.
    auto model = it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelJHInfiniteRechargeModel>(it->second);
    if (!model) return;
    model_ = std::move(model);
    bindTiers();
    showTexts(*model_);
}

template <class Skin>
void ZelInfiniteRecharge<Skin>::bindTiers() {
    const Look& s = look();
    const IRConfig* config = configOf(model_.get());

    // The draws left, light on the count's brown strip.
    countLabel_->setAttributedText(
        ui::AttributedString(std::to_string(config ? config->nums : 0),
                             plateTitleStyle(ui::Font::named("FZLanTingHeiS-H-GB", s.scale(12)),
                                             ui::Color::rgb255(254, 254, 254))));

    // Iterates a copy, since removing a subview changes the list being walked; tiers, lights and
    // overlays all go.
    for (const auto& sub : std::vector<ui::ViewPtr>(propView_->subviews())) sub->removeFromSuperview();
    if (!config) return;
    long shown = std::min(static_cast<long>(config->money_list.size()), kMaxTiers);
    // The portrait grid is two columns of three rows. Three rows end at 118 × 2 + 115 = 351 units,
    // inside the 354-unit tiers' view.
    if (s.portrait) shown = std::min(shown, 6L);
    for (long i = 0; i < shown; ++i) {
        const Value& amount = config->money_list[static_cast<std::size_t>(i)];
        auto tier = makeTier(i, amount);
        // A tier whose amount is no number is shown without it and never chosen.
        if (!foundation::money::text(amount.stringValue()) || amount.integerValue() != config->select_money) continue;

        // Only a tier whose amount equals select_money gets the light, the tap and the pointer. If
        // several match, each moves the pointer and the last one keeps selectedBtn_.
        auto light = imageView("ZelFUNSDK.bundle/gifts/Infinite_chooselight");
        light->setFrame(s.rect(10, 12, 82, 82));
        tier->addSubview(light);
        // Half a turn every 0.4 s, repeating.
        light->layer().addAnimation(endless("transform.rotation.z", 0.0, static_cast<double>(static_cast<float>(M_PI)), 0.4),
                                    "rotateAnimation");
        tier->setUserInteractionEnabled(true);
        if (s.portrait) {
            light->setUserInteractionEnabled(true);
            selectedBtn_ = light;
        } else {
            // In landscape the tier button takes the tap itself, after makeTier had turned its
            // interaction off.
            selectedBtn_ = tier;
            tier->addTarget(
                [self = weak()](ui::Control&) {
                    if (auto round = self.lock()) round->tierTap();
                },
                ui::ControlEventTouchUpInside);
        }
        pointAt(i);
        if (s.portrait) {
            // In portrait a clear view over the tier's frame takes the tap through a one-finger
            // single-tap recognizer. It is added last so it lies on top.
            auto overlay = ui::make<ui::View>();
            overlay->setBackgroundColor(ui::Color::clear());
            overlay->setUserInteractionEnabled(true);
            overlay->setFrame(tier->frame());
            auto tap = std::make_shared<ui::TapGestureRecognizer>([self = weak()](ui::GestureRecognizer&) {
                if (auto round = self.lock()) round->tierTap();
            });
            tap->setNumberOfTapsRequired(1);
            tap->setNumberOfTouchesRequired(1);
            overlay->addGestureRecognizer(tap);
            propView_->addSubview(overlay);
        }
    }
}

template <class Skin>
std::shared_ptr<ui::Button> ZelInfiniteRecharge<Skin>::makeTier(long index, const Value& amount) {
    auto tier = ZelJHInfiniteBtn::create();
    tier->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/Infinite_propsimg"));
    propView_->addSubview(tier);
    tier->setUserInteractionEnabled(false);
    // When the money formatter gives a text, the tier shows it followed by 元; otherwise the name
    // stays empty.
    const auto price = foundation::money::text(std::optional<std::string>(amount.stringValue()), "money_list");
    tier->name()->setText(price ? *price + "元" : std::string());
    tier->setFrame(tierFrame(index));
    return tier;
}

template <class Skin>
ui::Rect ZelInfiniteRecharge<Skin>::tierFrame(long i) const {
    const Look& s = look();
    // Portrait example: tier 3 lies in column 1, row 1, so at (145, 118).
    if (s.portrait) return s.rect(145.0 * (i % 2), 118.0 * (i / 2), 104, 115);
    // Four on the first row; every later amount continues the second row.
    if (i < 4) return s.rect(109.0 * i, 0, 104, 115);
    // Example: tier 5 gives 109 × 5 − 436 = 109, the second slot of the second row, at y 120.
    return s.rect(109.0 * i - 436, 120, 104, 115);
}

template <class Skin>
void ZelInfiniteRecharge<Skin>::pointAt(long i) {
    const Look& s = look();
    ui::Rect frame;
    double lowered = 0;
    if (s.portrait) {
        // The pointer lives in the content view, not the tiers' view, so its offsets add the
        // tiers' place to the tier's slot.
        frame = s.rect(145.0 * (i % 2) + 162, 118.0 * (i / 2) + 190, 60, 55);
    } else if (i < 4) {
        frame = s.rect(109.0 * i + 129, 200, 60, 55);
    } else {
        frame = s.rect(109.0 * i - 307, 200, 60, 55);
        lowered = s.scale(115);
    }
    // Removing the pointer and adding it again moves the single pointer above the other content
    // views.
    pointImg_->removeFromSuperview();
    this->contentView()->addSubview(pointImg_);
    pointImg_->setFrame(frame);
    // The animation starts at the frame's origin, lowered by 115 scaled units for second-row
    // landscape tiers, and moves it 3 units right and down every 0.3 s.
    const ui::Point from{frame.origin.x, frame.origin.y + lowered};
    pointImg_->layer().addAnimation(endless("position", from, ui::Point{from.x + 3, from.y + 3}, 0.3),
                                    "positionAnimation");
}

template <class Skin>
void ZelInfiniteRecharge<Skin>::layoutProgress() {
    const Look& s = look();
    if (s.portrait) {
        if (process_ < kFullBar) {
            // Example: 12 taps give 12 / 30 × 315 = 126 units of width at x 12 − 4.8 = 7.2. From
            // 30 taps on, the bar has its full width.
            const float width = static_cast<float>(process_) / kFullBar * static_cast<float>(s.progressWidth);
            progressImg_->setFrame(s.rect(12 - 0.4 * process_, 0, width, 20));
        } else {
            progressImg_->setFrame(s.rect(0, 0, s.progressWidth, 20));
        }
    } else {
        // Landscape gives 10 units per tap, so 12 taps give 120; from 30 taps on, the bar is the
        // full 326.
        progressImg_->setFrame(s.rect(0, 0, process_ < kFullBar ? 10.0 * process_ : s.progressWidth, 20));
    }
}

// The round

template <class Skin>
void ZelInfiniteRecharge<Skin>::tierTap() {
    const IRConfig* config = configOf(model_.get());
    const long nums = config ? config->nums : 0;
    // No chances (a count below 0 is none either): the tap goes to where chances are won.
    if (nums <= 0 && step_ == 1 && !isStart_) {
        buyButtonClick();
        return;
    }
    // At step 1 with chances, the first tap opens the confirmation and marks the round as started.
    // isStart_ goes back to false only through the popup's close, a refused start or reset.
    if (step_ == 1) {
        // Taps while confirming, starting or counting down change nothing.
        if (!isStart_) {
            delayMethod();
            isStart_ = true;
        }
        return;
    }
    // Taps in steps 2 and 3 are counted; the first one moves step 2 to 3.
    if (step_ == 2) step_ = 3;
    tipsImg_->setHidden(false);
    // Each counted tap shows the tip for 0.2 s; the weak capture skips a cell that is already
    // gone.
    foundation::dispatch::after(kTipSeconds, foundation::dispatch::mainQueue(), [self = weak()] {
        if (auto round = self.lock()) round->tipsImg_->setHidden(true);
    });
    ++process_;
    layoutProgress();
}

template <class Skin>
void ZelInfiniteRecharge<Skin>::delayMethod() {
    // Closing the popup clears isStart_, so the tier can be tried again. Confirming starts the
    // round on a later turn of the main queue.
    auto tips = ZelJHPopTipsView::create();
    tips->setContentString("倒计时5秒之后, 点击充值档位5秒, 确认是否开始! ");
    tips->setCloseBlock([self = weak()] {
        if (auto round = self.lock()) round->isStart_ = false;
    });
    tips->setSureBlock([self = weak()] {
        foundation::dispatch::mainQueue()->async([self] {
            if (auto round = self.lock()) round->startRound();
        });
    });
    tips->show();
}

template <class Skin>
void ZelInfiniteRecharge<Skin>::startRound() {
    // The tier stays disabled while the start request is out, so it takes no taps.
    enableTier(false);
    auto self = weak();
    // Both replies are handled on the main queue, and only while the cell still exists.
    this->viewModel()->infinitebrushStartWithRemarkInfoModelUrlSuccessBlockFailureBlock(
        "1", this->userInfo(), "/infinitebrush/start",
        [self](const Value&) {
            foundation::dispatch::mainQueue()->async([self] {
                if (auto round = self.lock()) round->startAccepted();
            });
        },
        [self](const Value&) {
            // A refused start gives the tier back, as a refused end does.
            foundation::dispatch::mainQueue()->async([self] {
                if (auto round = self.lock()) round->reset();
            });
        });
}

template <class Skin>
void ZelInfiniteRecharge<Skin>::startAccepted() {
    enableTier(false);
    // Reports a reload of menu 20 through the event block when one is set, as the purchase popup's
    // get block does.
    if (const auto& report = this->eventHandlerBlock())
        report(ZelPropsEventReload, {Value(kInfiniteRechargeMenuId), {}});
    startImg_->setHidden(false);
    auto self = weak();
    ZelJHCountdown::shareInstance().countdown(
        kCountdownSeconds,
        [self](double remaining) {
            auto round = self.lock();
            if (!round) return;
            // Truncates toward zero: with 5.7 seconds left, picture 5 shows.
            const int left = static_cast<int>(remaining);
            round->startImg_->setImage(
                ui::Image::named("ZelFUNSDK.bundle/gifts/Infinite_start" + std::to_string(left)));
        },
        [self](const std::string&) {
            foundation::dispatch::mainQueue()->async([self] {
                if (auto round = self.lock()) round->countdownOver();
            });
        },
        kCountdownKey);
}

template <class Skin>
void ZelInfiniteRecharge<Skin>::countdownOver() {
    startImg_->setHidden(true);
    enableTier(true);
    // Step 2 marks the tap phase; the first counted tap moves it to 3.
    step_ = 2;
    startPlay();
}

template <class Skin>
void ZelInfiniteRecharge<Skin>::startPlay() {
    // The cell is held until the end's reply: a window closed during the tap phase still
    // sends the count and shows the result.
    foundation::dispatch::after(kTapPhaseSeconds, foundation::dispatch::mainQueue(), [round = weak().lock()] {
        if (!round) return;
        round->enableTier(false);
        // A phase with no taps still reports one.
        if (round->process_ == 0) round->process_ = 1;
        // The end request carries the tap count as its remark; its replies also hold the cell.
        round->viewModel()->infinitebrushStartWithRemarkInfoModelUrlSuccessBlockFailureBlock(
            std::to_string(round->process_), round->userInfo(), "/infinitebrush/end",
            [round](const Value& reply) {
                foundation::dispatch::mainQueue()->async([round, reply] { round->endReplied(reply); });
            },
            [round](const Value&) {
                foundation::dispatch::mainQueue()->async([round] {
                    // A refused end enables the tier again and returns the round to step 1.
                    round->enableTier(true);
                    round->reset();
                });
            });
    });
}

template <class Skin>
void ZelInfiniteRecharge<Skin>::endReplied(const Value& reply) {
    // Only a code that reads "200" shows a result; any other code resets the round.
    if (reply["code"].description() != "200") {
        reset();
        return;
    }
    const IRConfig* config = configOf(model_.get());
    // Both factors are the server's: their product is held to what a long long holds.
    const long long money = config ? config->select_money : 0, times = reply["msg"].intValue();
    long long amount = 0;
    // Example: select_money 50 and msg 3 give 150. A product past the long long range is clamped
    // to the largest value, or to the smallest when exactly one factor is negative.
    if (__builtin_mul_overflow(money, times, &amount))
        amount = (money < 0) != (times < 0) ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    auto success = ZelJHInfiniteSuccessView::create();
    success->bindModel(std::to_string(amount));
    success->setCloseBlock([self = weak()] {
        // Closing the result returns the round to step 1.
        if (auto round = self.lock()) round->reset();
    });
    success->show();
}

template <class Skin>
void ZelInfiniteRecharge<Skin>::reset() {
    // Clears all round state and empties the bar, so the next tap on the tier starts over.
    isStart_ = false;
    step_ = 1;
    process_ = 0;
    progressImg_->setFrame(look().rect(0, 0, 0, 20));
    enableTier(true);
}

template <class Skin>
void ZelInfiniteRecharge<Skin>::enableTier(bool enabled) {
    // With no chosen tier, there is nothing to enable or disable.
    if (selectedBtn_) selectedBtn_->setUserInteractionEnabled(enabled);
}

template <class Skin>
void ZelInfiniteRecharge<Skin>::buyButtonClick() {
    // The popup shares this cell's model, user and view model.
    auto popup = ZelJHInfiniteRechargePopView::create();
    popup->bindModel(model_);
    popup->setUserInfo(this->userInfo());
    popup->setViewModel(this->viewModel());
    popup->setGetBlock([self = weak()] {
        auto round = self.lock();
        if (!round) return;
        if (const auto& report = round->eventHandlerBlock())
            report(ZelPropsEventReload, {Value(kInfiniteRechargeMenuId), {}});
    });
    popup->show();
}

template <class Skin>
void ZelInfiniteRecharge<Skin>::rulebuttonClick() {
    const IRConfig* config = configOf(model_.get());
    auto rules = ZelJHVoucherRuleView::create();
    // Empty text when the config or its rules are missing.
    rules->setContentString(config ? config->rules.value_or("") : "");
    rules->show();
}

// The template's members are defined only in this file, so both skins are instantiated here for
// the other files that use them.
template class ZelInfiniteRecharge<ZelRightViewCell>;
template class ZelInfiniteRecharge<ZelPorContentGiftCell>;

// Skins

const ZelJHInfiniteRechargeCell::Look& ZelJHInfiniteRechargeCell::look() const {
    // Built on the first call and kept; the frames are design units, scaled by the landscape
    // functions.
    static const Look kLandscape{
        .scale = &ZelJHLandscapeScale,
        .rect = &publisher::ZelJHLandscapeRect,
        .countsBgView = {15, 58, 80, 26},
        .countsIcon = {0, 58, 34, 26},
        .buyButton = {75, 58, 26, 26},
        .progressBg = {135, 74, 326, 20},
        // The design's place (0, 342) lies in the home indicator's band, and the tiers' second
        // row (down to 335) leaves no room above it: right of that row's four tiers (which
        // end at 456), level with their foot.
        .ruleBtn = {462, 326, 72, 18},
        .propView = {25, 100, 461, 240},
        .startImg = {200, 180, 94, 50},
        .tipsImg = {150, 80, 140, 50},
        .ruleImage = "ZelFUNSDK.bundle/gifts/card_rulebg",
        .progressWidth = 326,
        .portrait = false,
    };
    return kLandscape;
}

void ZelJHInfiniteRechargeCell::showTexts(const ZelJHInfiniteRechargeModel& model) {
    // The landscape skin hides the title's side and bottom lines and shows rule_1 as the top tip.
    titleLeftLine()->setHidden(true);
    titleBottomLine()->setHidden(true);
    topTipLabel()->setText(model.rule_1.value_or(""));
}

const ZelJHPorInfiniteRechargeCell::Look& ZelJHPorInfiniteRechargeCell::look() const {
    // Portrait frames, scaled by the portrait functions; the tiers' view is taller to hold the
    // two-column grid.
    static const Look kPortrait{
        .scale = &ZelJHPortraitScale,
        .rect = &publisher::ZelJHPortraitRect,
        .countsBgView = {260, 35, 80, 26},
        .countsIcon = {255, 35, 34, 26},
        .buyButton = {320, 35, 26, 26},
        .progressBg = {30, 455, 315, 20},
        .ruleBtn = {273, 3, 72, 18},
        .propView = {68, 95, 362, 354},
        .startImg = {135, 180, 94, 50},
        .tipsImg = {112, 138, 140, 50},
        .ruleImage = "ZelFUNSDK.bundle/portrait/card_rulebg",
        .progressWidth = 315,
        .portrait = true,
    };
    return kPortrait;
}

void ZelJHPorInfiniteRechargeCell::showTexts(const ZelJHInfiniteRechargeModel& model) {
    // A missing title or rule shows empty text.
    titleLabel()->setText(model.title.value_or(""));
    ruleLabel()->setText(model.rule_1.value_or(""));
    // A deep purple: the rule lies on the page's light face.
    ruleLabel()->setTextColor(ui::Color::rgb255(58, 32, 120));
}

void registerInfiniteRechargeCells() {
    // These names equal menu 20's pair in the feature table, so makerFor finds these makers. Until
    // this runs, that menu gets the skin's base cell.
    ZelFeatureCellClasses::registerCell<ZelJHInfiniteRechargeCell>("ZelJHInfiniteRechargeCell");
    ZelFeatureCellClasses::registerCell<ZelJHPorInfiniteRechargeCell>("ZelJHPorInfiniteRechargeCell");
}

}  // namespace mall
