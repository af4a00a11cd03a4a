#include "sdk/mall/welfare/ZelJHPorLuckyCardCell.h"

#include <algorithm>
#include <cfloat>

#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "sdk/mall/core/views/ZelJHVoucherRuleView.h"
#include "sdk/mall/welfare/ZelJHBuyLuckFlopView.h"
#include "sdk/mall/welfare/ZelJHThumbCardView.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using foundation::Value;
using publisher::ZelJHPortraitScale;

namespace {

constexpr long kMarks = 3;
const char* const kPlatinumFrame = "ZelFUNSDK.bundle/gifts/card_frame_baiijin";
const char* const kSupremeFrame = "ZelFUNSDK.bundle/gifts/card_frame_zhizun";

ui::Rect scaled(double x, double y, double width, double height) {
    return {ZelJHPortraitScale(x), ZelJHPortraitScale(y), ZelJHPortraitScale(width), ZelJHPortraitScale(height)};
}

std::shared_ptr<ui::ImageView> namedImageView(const char* name, const ui::Rect& frame) {
    auto view = ui::make<ui::ImageView>(ui::Image::named(name));
    view->setFrame(frame);
    return view;
}

std::shared_ptr<ui::Label> tipLabel(const char* text, const ui::Font& font, const ui::Rect& frame) {
    auto label = ui::make<ui::Label>(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(ui::Color::whiteColor());
    label->setTextAlignment(ui::TextAlignment::Center);
    return label;
}

// A token counter: the kind's token picture, then the count.
ui::AttributedString counterText(const char* image, const ui::Rect& bounds, const std::string& count) {
    ui::AttributedString text("");
    text.append(ui::AttributedString::withAttachment({ui::Image::named(image), bounds}));
    text.append(ui::AttributedString(count));
    return text;
}

// The pointer's nudge toward its card, repeated without end.
void addNudge(const std::shared_ptr<ui::ImageView>& pointer, const ui::Rect& card) {
    auto a = ui::Animation::basic("position");
    a->fromValue = ui::Point{card.origin.x + ZelJHPortraitScale(108), card.origin.y + ZelJHPortraitScale(95)};
    a->toValue = ui::Point{card.origin.x + ZelJHPortraitScale(113), card.origin.y + ZelJHPortraitScale(100)};
    a->duration = 0.3;
    a->repeatCount = FLT_MAX;
    a->autoreverses = false;
    pointer->layer().addAnimation(a, "positionAnimation");
}

}  // namespace

ZelJHPorLuckyCardCell::TokenPackage ZelJHPorLuckyCardCell::tokenPackage(long code) {
    static const TokenPackage kPackages[] = {
        {"白金令牌", "1"}, {"白金令牌", "10"}, {"至尊令牌", "10"}, {"至尊令牌", "100"}};
    if (code < 0 || code > 3) return {"", ""};
    return kPackages[code];
}

void ZelJHPorLuckyCardCell::drawIt() {
    ZelPorContentGiftCell::drawIt();
    const ui::ViewPtr& content = contentView();
    auto weak = weakSelf<ZelJHPorLuckyCardCell>();

    countsBgView_ = namedImageView("ZelFUNSDK.bundle/gifts/card_countbg", scaled(230, 35, 120, 20));
    countsBgView_->setUserInteractionEnabled(true);
    content->addSubview(countsBgView_);
    auto counter = [this](const ui::Rect& frame, const char* image) {
        auto label = ui::make<ui::Label>(frame);
        label->setFont(ui::Font::boldSystemFont(12));
        label->setTextColor(ui::Color::whiteColor());
        label->setTextAlignment(ui::TextAlignment::Left);
        label->setAttributedText(counterText(image, {0, 0, 12, 12}, " X0"));
        countsBgView_->addSubview(label);
        return label;
    };
    baijinLabel_ = counter(scaled(5, 0, 50, 20), "ZelFUNSDK.bundle/gifts/card_count_baijin");
    zhizunLabel_ = counter(scaled(55, 0, 50, 20), "ZelFUNSDK.bundle/gifts/card_count_zhizun");
    addimge_ = namedImageView("ZelFUNSDK.bundle/gifts/card_buybg", scaled(98, 0, 20, 20));
    countsBgView_->addSubview(addimge_);
    buyButton_ = ui::make<ui::Button>(scaled(0, 0, 120, 20));
    buyButton_->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->buyButtonClick();
        },
        ui::ControlEventTouchUpInside);
    countsBgView_->addSubview(buyButton_);

    ruleBtn_ = ui::make<ui::Button>(scaled(273, 3, 72, 18));
    ruleBtn_->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/portrait/card_rulebg"));
    ruleBtn_->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->rulebuttonClick();
        },
        ui::ControlEventTouchUpInside);
    content->addSubview(ruleBtn_);

    auto card = [&](const ui::Rect& frame, const char* image) {
        auto button = ui::make<ui::Button>(frame);
        button->setBackgroundImage(ui::Image::named(image));
        button->addTarget(
            [weak](ui::Control& control) {
                auto self = weak.lock();
                if (!self) return;
                self->cardButtonClick(&control == self->baijinButton_.get() ? self->baijinButton_
                                                                             : self->zhizunButton_);
            },
            ui::ControlEventTouchUpInside);
        return button;
    };
    baijinButton_ = card(scaled(50, 104, 107, 188), "ZelFUNSDK.bundle/gifts/card_baijin");
    baijinButton_->setSelected(true);
    content->addSubview(baijinButton_);
    baijinChooseImage_ = namedImageView("ZelFUNSDK.bundle/gifts/card_choosebg", scaled(32, 90, 138, 216));
    content->addSubview(baijinChooseImage_);
    zhizunButton_ = card(scaled(214, 104, 107, 188), "ZelFUNSDK.bundle/gifts/card_zhizun");
    content->addSubview(zhizunButton_);
    zhizunChooseImage_ = namedImageView("ZelFUNSDK.bundle/gifts/card_choosebg", scaled(196, 90, 138, 216));
    zhizunChooseImage_->setHidden(true);
    content->addSubview(zhizunChooseImage_);
    auto pointer = [&](const std::shared_ptr<ui::Button>& button) {
        const ui::Rect f = button->frame();
        auto view = namedImageView("ZelFUNSDK.bundle/gifts/card_choosepointbg",
                              {f.origin.x + ZelJHPortraitScale(86), f.origin.y + ZelJHPortraitScale(66),
                               ZelJHPortraitScale(60), ZelJHPortraitScale(55)});
        content->addSubview(view);
        return view;
    };
    baijinpointImage_ = pointer(baijinButton_);
    zhizunpointImage_ = pointer(zhizunButton_);
    zhizunpointImage_->setHidden(true);
    addNudgeAnimations();

    startBtn_ = ui::make<ui::Button>(scaled(138, 392, 92, 30));
    startBtn_->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/portrait/card_start"));
    startBtn_->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->startButtonClick();
        },
        ui::ControlEventTouchUpInside);
    content->addSubview(startBtn_);
    starttips_ = tipLabel("翻牌猜中后可获得指定奖励", ui::Font::systemFont(8), scaled(0, 300, 365, 10));
    content->addSubview(starttips_);
    giftItemBg_ = namedImageView("ZelFUNSDK.bundle/gifts/card_itembg", scaled(50, 322, 260, 58));
    content->addSubview(giftItemBg_);
    progresstips_ = tipLabel("猜中后可继续投注，连续猜中3次可获得终极大奖", ui::Font::boldSystemFont(10),
                             scaled(0, 428, 365, 15));
    content->addSubview(progresstips_);

    progressBg_ = namedImageView("ZelFUNSDK.bundle/gifts/card_processbg", scaled(35, 450, 265, 10));
    content->addSubview(progressBg_);
    const ui::Size bar = progressBg_->frame().size;
    progressImg_ = namedImageView("ZelFUNSDK.bundle/gifts/card_process", {0, 0, bar.width, bar.height});
    progressBg_->addSubview(progressImg_);
    for (long i = 1; i <= kMarks; ++i)
        progressBg_->addSubview(namedImageView("ZelFUNSDK.bundle/gifts/card_process_circle",
                                          {i * bar.width / kMarks - ZelJHPortraitScale(12), 0,
                                           ZelJHPortraitScale(12), ZelJHPortraitScale(12)}));

    const ui::Rect barFrame = progressBg_->frame();
    fixBtn_ = ZelJHPropsButton::create({barFrame.origin.x + barFrame.size.width, barFrame.origin.y - ZelJHPortraitScale(15),
                                        ZelJHPortraitScale(38), ZelJHPortraitScale(38)});
    fixBtn_->setUserInteractionEnabled(false);
    fixBtn_->name()->setHidden(true);
    content->addSubview(fixBtn_);
}

void ZelJHPorLuckyCardCell::addNudgeAnimations() {
    addNudge(baijinpointImage_, baijinButton_->frame());
    addNudge(zhizunpointImage_, zhizunButton_->frame());
}

const LFConfig* ZelJHPorLuckyCardCell::config() const {
    return model_ && model_->menu_info ? model_->menu_info->config.get() : nullptr;
}

const LFCoin* ZelJHPorLuckyCardCell::coin() const {
    return model_ && model_->menu_info ? model_->menu_info->coin.get() : nullptr;
}

long ZelJHPorLuckyCardCell::bjProgress() const { return config() ? config()->bj_progress_bar : 0; }
long ZelJHPorLuckyCardCell::zzProgress() const { return config() ? config()->zz_progress_bar : 0; }

void ZelJHPorLuckyCardCell::binDataWithEvent(const std::string& menuId, const ModelCache& data, long) {
    auto it = data.find(menuId);
    model_ = it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelJHLuckFlopModel>(it->second);
    if (!model_) return;
    titleLabel()->setText(model_->title.value_or(""));
    dayGiftImage()->setHidden(true);

    const ui::Rect icon = scaled(0, -3, 16, 16);
    baijinLabel_->setAttributedText(counterText("ZelFUNSDK.bundle/gifts/card_count_baijin", icon,
                                                " x " + std::to_string(coin() ? coin()->bj_coin : 0)));
    zhizunLabel_->setAttributedText(counterText("ZelFUNSDK.bundle/gifts/card_count_zhizun", icon,
                                                " x " + std::to_string(coin() ? coin()->zz_coin : 0)));

    // A run under way chooses its kind; otherwise the chosen kind stays, drawn anew.
    const long bj = bjProgress(), zz = zzProgress();
    if (bj >= 1 && zz == 0) setSelectButtons(baijinButton_);
    else if (bj == 0 && zz >= 1) setSelectButtons(zhizunButton_);
    else setSelectButtons(zhizunButton_->isSelected() ? zhizunButton_ : baijinButton_);
    addNudgeAnimations();

    for (const auto& sub : std::vector<ui::ViewPtr>(giftItemBg_->subviews())) sub->removeFromSuperview();
    std::vector<std::shared_ptr<Items>> prizes;
    if (const LFConfig* c = config()) {
        for (std::size_t i = 0; i < std::min<std::size_t>(2, c->bj_items.size()); ++i) prizes.push_back(c->bj_items[i]);
        for (std::size_t i = 0; i < std::min<std::size_t>(2, c->zz_items.size()); ++i) prizes.push_back(c->zz_items[i]);
    }
    for (std::size_t i = 0; i < prizes.size(); ++i) {
        auto button = ZelJHPropsButton::create(scaled(30 + 50.0 * i, 10, 50, 65));
        button->setUserInteractionEnabled(false);
        button->setModel(prizes[i]);
        button->name()->setHidden(true);
        // The frame follows the place in the strip: the first two are drawn as platinum.
        button->iconBg()->setImage(ui::Image::named(i < 2 ? kPlatinumFrame : kSupremeFrame));
        giftItemBg_->addSubview(button);
    }
}

void ZelJHPorLuckyCardCell::setSelectButtons(const std::shared_ptr<ui::Button>& card) {
    const bool platinum = card == baijinButton_;
    baijinButton_->setSelected(platinum);
    zhizunButton_->setSelected(!platinum);
    baijinChooseImage_->setHidden(!platinum);
    baijinpointImage_->setHidden(!platinum);
    zhizunChooseImage_->setHidden(platinum);
    zhizunpointImage_->setHidden(platinum);

    const LFConfig* c = config();
    fixBtn_->iconBg()->setImage(ui::Image::named(platinum ? kPlatinumFrame : kSupremeFrame));
    fixBtn_->setModel(c ? (platinum ? c->bj_items_curr : c->zz_items_curr) : nullptr);
    fixBtn_->name()->setHidden(true);

    const ui::Size bar = progressBg_->frame().size;
    const long progress = std::clamp(platinum ? bjProgress() : zzProgress(), 0L, kMarks);
    progressImg_->setFrame({0, 0, bar.width / kMarks * progress, bar.height});

    isChoosebj_ = platinum ? 1 : 0;
    isChoosezz_ = platinum ? 0 : 1;
}

void ZelJHPorLuckyCardCell::cardButtonClick(const std::shared_ptr<ui::Button>& card) {
    const bool platinum = card == baijinButton_;
    if (platinum ? zzProgress() > 0 : bjProgress() > 0) return;
    if (platinum ? isChoosebj_ == 1 : isChoosezz_ == 1) {
        startButtonClick();
        return;
    }
    setSelectButtons(card);
}

void ZelJHPorLuckyCardCell::startButtonClick() {
    const bool platinum = baijinButton_->isSelected();
    const long tokens = coin() ? (platinum ? coin()->bj_coin : coin()->zz_coin) : 0;
    const long progress = platinum ? bjProgress() : zzProgress();
    if (tokens == 0 && progress == 0) {
        openTokenPopup();
        return;
    }
    auto board = ui::make<ZelJHThumbCardView>();
    board->setUserInfo(userInfo());
    board->setViewModel(viewModel());
    board->startWithType(platinum ? 1 : 0);
    board->setFlopBlock([weak = weakSelf<ZelJHPorLuckyCardCell>()] {
        auto self = weak.lock();
        if (!self || !self->eventHandlerBlock()) return;
        const std::string menuId = self->model_ ? self->model_->menu_id.value_or("") : "";
        self->eventHandlerBlock()(ZelPropsEventReload, {Value(menuId), {}, {}});
    });
    board->show();
}

void ZelJHPorLuckyCardCell::buyButtonClick() { openTokenPopup(); }

void ZelJHPorLuckyCardCell::openTokenPopup() {
    auto popup = ui::make<ZelJHBuyLuckFlopView>();
    auto weak = weakSelf<ZelJHPorLuckyCardCell>();
    popup->setBuyBlock([weak](long code) {
        auto self = weak.lock();
        if (!self || !self->model_ || !self->model_->menu_info) return;
        const TokenPackage wanted = tokenPackage(code);
        // One tap buys one package: the first whose title and price match.
        for (const auto& package : self->model_->menu_info->list) {
            if (package && package->title.value_or("") == wanted.title && package->money.value_or("") == wanted.money) {
                self->buyWithListModel(*package);
                return;
            }
        }
    });
    if (const LFConfig* c = config()) popup->setRuleArray(c->online_time_rules);
    popup->setGetBlock([weak] {
        auto self = weak.lock();
        if (self && self->eventHandlerBlock()) self->eventHandlerBlock()(ZelPropsEventReload, {Value("19"), {}, {}});
    });
    popup->setUserInfo(userInfo());
    popup->setViewModel(viewModel());
    popup->show();
}

void ZelJHPorLuckyCardCell::buyWithListModel(const LFList& package) {
    if (!eventHandlerBlock()) return;
    const std::string id = package.ID.value_or("");
    Value data = Value::dictionary({{"remarks", id},
                                    {"good_id", id},
                                    {"money", package.money.value_or("")},
                                    {"title", package.title.value_or("")}});
    eventHandlerBlock()(ZelPropsEventBuy, {data, {}, {}});
}

void ZelJHPorLuckyCardCell::rulebuttonClick() {
    auto rules = ZelJHVoucherRuleView::create();
    rules->setContentString(config() ? config()->rules.value_or("") : "");
    rules->show();
}

}  // namespace mall
