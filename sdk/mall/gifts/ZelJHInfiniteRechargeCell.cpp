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
#include "sdk/mall/core/views/ZelJHVoucherRuleView.h"
#include "sdk/mall/gifts/ZelFeatureCellClasses.h"
#include "sdk/mall/gifts/ZelJHInfiniteRechargePopView.h"
#include "sdk/mall/gifts/ZelJHInfiniteViews.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using foundation::Value;
using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

namespace {

constexpr const char* kInfiniteRechargeMenuId = "20";
constexpr const char* kCountdownKey = "InfiniteRecharge";
constexpr double kCountdownSeconds = 6;
constexpr double kTapPhaseSeconds = 5;
constexpr double kTipSeconds = 0.2;
// Taps that fill the progress bar.
constexpr long kFullBar = 30;
// Tiers drawn at most: the list comes from the server, and each tier is a view.
constexpr long kMaxTiers = 100;

std::shared_ptr<ui::ImageView> imageView(const char* name) {
    return ui::make<ui::ImageView>(name ? ui::Image::named(name) : nullptr);
}

std::shared_ptr<ui::Animation> endless(const std::string& keyPath, ui::AnimationValue from, ui::AnimationValue to,
                                   double duration) {
    auto animation = ui::Animation::basic(keyPath);
    animation->fromValue = std::move(from);
    animation->toValue = std::move(to);
    animation->duration = duration;
    animation->repeatCount = FLT_MAX;
    return animation;
}

const IRConfig* configOf(const ZelJHInfiniteRechargeModel* model) {
    return model && model->menu_info ? model->menu_info->config.get() : nullptr;
}

}  // namespace

// Views and binding

void ZelInfiniteRecharge::drawRound(const std::weak_ptr<ZelInfiniteRecharge>& self) {
    self_ = self;
    const Skin& s = skin();
    const ui::ViewPtr& content = featureCell().contentView();

    countsBgView_ = imageView("ZelFUNSDK.bundle/gifts/Infinite_countbg");
    countsBgView_->setFrame(s.countsBgView);
    content->addSubview(countsBgView_);
    countsIcon_ = imageView("ZelFUNSDK.bundle/gifts/Infinite_counticon");
    countsIcon_->setFrame(s.countsIcon);
    content->addSubview(countsIcon_);
    buyButton_ = ui::make<ui::Button>();
    buyButton_->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/Infinite_buy"));
    buyButton_->addTarget(
        [self](ui::Control&) {
            if (auto round = self.lock()) round->buyButtonClick();
        },
        ui::ControlEventTouchUpInside);
    buyButton_->setFrame(s.buyButton);
    content->addSubview(buyButton_);
    countLabel_ = ui::make<ui::Label>();
    countLabel_->setFont(ui::Font::boldSystemFont(s.scale(12)));
    countLabel_->setTextColor(ui::Color::whiteColor());
    countLabel_->setTextAlignment(ui::TextAlignment::Center);
    countLabel_->setFrame(s.rect(20, 2, 40, 24));
    countsBgView_->addSubview(countLabel_);

    progressBg_ = imageView("ZelFUNSDK.bundle/gifts/Infinite_processimg");
    progressBg_->setFrame(s.progressBg);
    content->addSubview(progressBg_);
    progressImg_ = imageView("ZelFUNSDK.bundle/gifts/Infinite_process");
    progressImg_->setFrame(s.rect(0, 0, 0, 20));
    progressBg_->addSubview(progressImg_);

    ruleBtn_ = ui::make<ui::Button>();
    ruleBtn_->setBackgroundImage(ui::Image::named(s.ruleImage));
    ruleBtn_->addTarget(
        [self](ui::Control&) {
            if (auto round = self.lock()) round->rulebuttonClick();
        },
        ui::ControlEventTouchUpInside);
    ruleBtn_->setFrame(s.ruleBtn);

    propView_ = ui::make<ui::View>();
    propView_->setFrame(s.propView);
    content->addSubview(propView_);
    // Over the tiers' view, whose foot it shares below the last row of tiers.
    content->addSubview(ruleBtn_);
    startImg_ = imageView(nullptr);
    startImg_->setFrame(s.startImg);
    startImg_->setHidden(true);
    content->addSubview(startImg_);
    tipsImg_ = imageView("ZelFUNSDK.bundle/gifts/Infinite_chooseimage");
    tipsImg_->setFrame(s.tipsImg);
    tipsImg_->setHidden(true);
    content->addSubview(tipsImg_);
    pointImg_ = imageView("ZelFUNSDK.bundle/gifts/card_choosepointbg");

    step_ = 1;
    process_ = 0;
    isStart_ = false;
}

bool ZelInfiniteRecharge::bindRound(const std::string& menuId, const ZelFeatureCell::ModelCache& data) {
    auto it = data.find(menuId);
    auto model = it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelJHInfiniteRechargeModel>(it->second);
    if (!model) return false;
    model_ = std::move(model);
    const Skin& s = skin();
    const IRConfig* config = configOf(model_.get());

    ui::TextAttributes count;
    count.font = ui::Font::named("FZLanTingHeiS-H-GB", s.scale(12));
    count.foregroundColor = ui::Color::rgb255(254, 254, 254);
    count.strokeWidth = -2;
    count.strokeColor = ui::Color::rgb255(106, 38, 16);
    countLabel_->setAttributedText(ui::AttributedString(std::to_string(config ? config->nums : 0), count));

    for (const auto& sub : std::vector<ui::ViewPtr>(propView_->subviews())) sub->removeFromSuperview();
    if (!config) return true;
    long shown = std::min(static_cast<long>(config->money_list.size()), kMaxTiers);
    if (s.portrait) shown = std::min(shown, 6L);
    for (long i = 0; i < shown; ++i) {
        const Value& amount = config->money_list[static_cast<std::size_t>(i)];
        auto tier = makeTier(i, amount);
        // A tier whose amount is no number is shown without it and never chosen.
        if (!foundation::money::text(amount.stringValue()) || amount.integerValue() != config->select_money) continue;

        auto light = imageView("ZelFUNSDK.bundle/gifts/Infinite_chooselight");
        light->setFrame(s.rect(10, 12, 82, 82));
        tier->addSubview(light);
        light->layer().addAnimation(endless("transform.rotation.z", 0.0, static_cast<double>(static_cast<float>(M_PI)), 0.4),
                                    "rotateAnimation");
        tier->setUserInteractionEnabled(true);
        if (s.portrait) {
            light->setUserInteractionEnabled(true);
            selectedBtn_ = light;
        } else {
            selectedBtn_ = tier;
            tier->addTarget(
                [self = self_](ui::Control&) {
                    if (auto round = self.lock()) round->tierTap();
                },
                ui::ControlEventTouchUpInside);
        }
        pointAt(i);
        if (s.portrait) {
            auto overlay = ui::make<ui::View>();
            overlay->setBackgroundColor(ui::Color::clear());
            overlay->setUserInteractionEnabled(true);
            overlay->setFrame(tier->frame());
            auto tap = std::make_shared<ui::TapGestureRecognizer>([self = self_](ui::GestureRecognizer&) {
                if (auto round = self.lock()) round->tierTap();
            });
            tap->setNumberOfTapsRequired(1);
            tap->setNumberOfTouchesRequired(1);
            overlay->addGestureRecognizer(tap);
            propView_->addSubview(overlay);
        }
    }
    return true;
}

std::shared_ptr<ui::Button> ZelInfiniteRecharge::makeTier(long index, const Value& amount) {
    auto tier = ZelJHInfiniteBtn::create();
    tier->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/Infinite_propsimg"));
    propView_->addSubview(tier);
    tier->setUserInteractionEnabled(false);
    const auto price = foundation::money::text(std::optional<std::string>(amount.stringValue()), "money_list");
    tier->name()->setText(price ? *price + "元" : std::string());
    tier->setFrame(tierFrame(index));
    return tier;
}

ui::Rect ZelInfiniteRecharge::tierFrame(long i) const {
    const Skin& s = skin();
    if (s.portrait) return s.rect(145.0 * (i % 2), 118.0 * (i / 2), 104, 115);
    // Four on the first row; every later amount continues the second row.
    if (i < 4) return s.rect(109.0 * i, 0, 104, 115);
    return s.rect(109.0 * i - 436, 120, 104, 115);
}

void ZelInfiniteRecharge::pointAt(long i) {
    const Skin& s = skin();
    ui::Rect frame;
    double lowered = 0;
    if (s.portrait) {
        frame = s.rect(145.0 * (i % 2) + 162, 118.0 * (i / 2) + 190, 60, 55);
    } else if (i < 4) {
        frame = s.rect(109.0 * i + 129, 200, 60, 55);
    } else {
        frame = s.rect(109.0 * i - 307, 200, 60, 55);
        lowered = s.scale(115);
    }
    pointImg_->removeFromSuperview();
    featureCell().contentView()->addSubview(pointImg_);
    pointImg_->setFrame(frame);
    const ui::Point from{frame.origin.x, frame.origin.y + lowered};
    pointImg_->layer().addAnimation(endless("position", from, ui::Point{from.x + 3, from.y + 3}, 0.3),
                                    "positionAnimation");
}

void ZelInfiniteRecharge::layoutProgress() {
    const Skin& s = skin();
    if (s.portrait) {
        if (process_ < kFullBar) {
            const float width = static_cast<float>(process_) / kFullBar * 315.0f;
            progressImg_->setFrame(s.rect(12 - 0.4 * process_, 0, width, 20));
        } else {
            progressImg_->setFrame(s.rect(0, 0, 315, 20));
        }
    } else {
        progressImg_->setFrame(s.rect(0, 0, process_ < kFullBar ? 10.0 * process_ : 326, 20));
    }
}

// The round

void ZelInfiniteRecharge::tierTap() {
    const IRConfig* config = configOf(model_.get());
    const long nums = config ? config->nums : 0;
    if (nums == 0 && step_ == 1 && !isStart_) {
        buyButtonClick();
        return;
    }
    if (step_ == 1) {
        // Taps while confirming, starting or counting down change nothing.
        if (!isStart_) {
            delayMethod();
            isStart_ = true;
        }
        return;
    }
    if (step_ == 2) step_ = 3;
    tipsImg_->setHidden(false);
    foundation::dispatch::after(kTipSeconds, foundation::dispatch::mainQueue(), [self = self_] {
        if (auto round = self.lock()) round->tipsImg_->setHidden(true);
    });
    ++process_;
    layoutProgress();
}

void ZelInfiniteRecharge::delayMethod() {
    auto tips = ZelJHPopTipsView::create();
    tips->setContentString("倒计时5秒之后, 点击充值档位5秒, 确认是否开始! ");
    tips->setCloseBlock([self = self_] {
        if (auto round = self.lock()) round->isStart_ = false;
    });
    tips->setSureBlock([self = self_] {
        foundation::dispatch::mainQueue()->async([self] {
            if (auto round = self.lock()) round->startRound();
        });
    });
    tips->show();
}

void ZelInfiniteRecharge::startRound() {
    enableTier(false);
    auto self = self_;
    featureCell().viewModel()->infinitebrushStartWithRemarkInfoModelUrlSuccessBlockFailureBlock(
        "1", featureCell().userInfo(), "/infinitebrush/start",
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

void ZelInfiniteRecharge::startAccepted() {
    enableTier(false);
    if (const auto& report = featureCell().eventHandlerBlock())
        report(ZelPropsEventReload, {Value(kInfiniteRechargeMenuId), {}});
    startImg_->setHidden(false);
    auto self = self_;
    ZelJHCountdown::shareInstance().countdown(
        kCountdownSeconds,
        [self](double remaining) {
            auto round = self.lock();
            if (!round) return;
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

void ZelInfiniteRecharge::countdownOver() {
    startImg_->setHidden(true);
    enableTier(true);
    step_ = 2;
    startPlay();
}

void ZelInfiniteRecharge::startPlay() {
    // The cell is held until the end's reply: a window closed during the tap phase still
    // sends the count and shows the result.
    foundation::dispatch::after(kTapPhaseSeconds, foundation::dispatch::mainQueue(), [round = self_.lock()] {
        if (!round) return;
        round->enableTier(false);
        if (round->process_ == 0) round->process_ = 1;
        round->featureCell().viewModel()->infinitebrushStartWithRemarkInfoModelUrlSuccessBlockFailureBlock(
            std::to_string(round->process_), round->featureCell().userInfo(), "/infinitebrush/end",
            [round](const Value& reply) {
                foundation::dispatch::mainQueue()->async([round, reply] { round->endReplied(reply); });
            },
            [round](const Value&) {
                foundation::dispatch::mainQueue()->async([round] {
                    round->enableTier(true);
                    round->reset();
                });
            });
    });
}

void ZelInfiniteRecharge::endReplied(const Value& reply) {
    if (reply["code"].description() != "200") {
        reset();
        return;
    }
    const IRConfig* config = configOf(model_.get());
    // Both factors are the server's: their product is held to what a long long holds.
    const long long money = config ? config->select_money : 0, times = reply["msg"].intValue();
    long long amount = 0;
    if (__builtin_mul_overflow(money, times, &amount))
        amount = (money < 0) != (times < 0) ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    auto success = ZelJHInfiniteSuccessView::create();
    success->bindModel(std::to_string(amount));
    success->setCloseBlock([self = self_] {
        if (auto round = self.lock()) round->reset();
    });
    success->show();
}

void ZelInfiniteRecharge::reset() {
    isStart_ = false;
    step_ = 1;
    process_ = 0;
    progressImg_->setFrame(skin().rect(0, 0, 0, 20));
    enableTier(true);
}

void ZelInfiniteRecharge::enableTier(bool enabled) {
    if (selectedBtn_) selectedBtn_->setUserInteractionEnabled(enabled);
}

void ZelInfiniteRecharge::buyButtonClick() {
    auto popup = ZelJHInfiniteRechargePopView::create();
    popup->bindModel(model_);
    popup->setUserInfo(featureCell().userInfo());
    popup->setViewModel(featureCell().viewModel());
    popup->setGetBlock([self = self_] {
        auto round = self.lock();
        if (!round) return;
        if (const auto& report = round->featureCell().eventHandlerBlock())
            report(ZelPropsEventReload, {Value(kInfiniteRechargeMenuId), {}});
    });
    popup->show();
}

void ZelInfiniteRecharge::rulebuttonClick() {
    const IRConfig* config = configOf(model_.get());
    auto rules = ZelJHVoucherRuleView::create();
    rules->setContentString(config ? config->rules.value_or("") : "");
    rules->show();
}

// Skins

const ZelInfiniteRecharge::Skin& ZelJHInfiniteRechargeCell::skin() const {
    static const Skin s = [] {
        auto k = &ZelJHLandscapeScale;
        auto r = &publisher::ZelJHLandscapeRect;
        return Skin{k,
                    r,
                    r(15, 58, 80, 26),
                    r(0, 58, 34, 26),
                    r(75, 58, 26, 26),
                    r(135, 74, 326, 20),
                    r(0, 326, 72, 18),  // above the design's place (342): clear of the home indicator
                    r(25, 100, 461, 240),
                    r(200, 180, 94, 50),
                    r(150, 80, 140, 50),
                    "ZelFUNSDK.bundle/gifts/card_rulebg",
                    326,
                    false};
    }();
    return s;
}

void ZelJHInfiniteRechargeCell::drawIt() {
    ZelRightViewCell::drawIt();
    drawRound(std::weak_ptr<ZelInfiniteRecharge>(sharedSelf<ZelJHInfiniteRechargeCell>()));
}

void ZelJHInfiniteRechargeCell::binDataWithEvent(const std::string& menuId, const ModelCache& data, long) {
    if (!bindRound(menuId, data)) return;
    titleLeftLine()->setHidden(true);
    titleBottomLine()->setHidden(true);
    topTipLabel()->setText(model()->rule_1.value_or(""));
}

const ZelInfiniteRecharge::Skin& ZelJHPorInfiniteRechargeCell::skin() const {
    static const Skin s = [] {
        auto k = &ZelJHPortraitScale;
        auto r = &publisher::ZelJHPortraitRect;
        return Skin{k,
                    r,
                    r(260, 35, 80, 26),
                    r(255, 35, 34, 26),
                    r(320, 35, 26, 26),
                    r(30, 455, 315, 20),
                    r(273, 3, 72, 18),
                    r(68, 95, 362, 354),
                    r(135, 180, 94, 50),
                    r(112, 138, 140, 50),
                    "ZelFUNSDK.bundle/portrait/card_rulebg",
                    315,
                    true};
    }();
    return s;
}

void ZelJHPorInfiniteRechargeCell::drawIt() {
    ZelPorContentGiftCell::drawIt();
    drawRound(std::weak_ptr<ZelInfiniteRecharge>(sharedSelf<ZelJHPorInfiniteRechargeCell>()));
}

void ZelJHPorInfiniteRechargeCell::binDataWithEvent(const std::string& menuId, const ModelCache& data, long) {
    if (!bindRound(menuId, data)) return;
    titleLabel()->setText(model()->title.value_or(""));
    ruleLabel()->setText(model()->rule_1.value_or(""));
    // A deep purple: the rule lies on the page's light face.
    ruleLabel()->setTextColor(ui::Color::rgb255(58, 32, 120));
}

void registerInfiniteRechargeCells() {
    ZelFeatureCellClasses::registerCell<ZelJHInfiniteRechargeCell>("ZelJHInfiniteRechargeCell");
    ZelFeatureCellClasses::registerCell<ZelJHPorInfiniteRechargeCell>("ZelJHPorInfiniteRechargeCell");
}

}  // namespace mall
