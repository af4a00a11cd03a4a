/*
 * Runs the lucky card flip page over a skin cell: two token kinds, platinum and supreme, each with
 * a token counter, a card button, prizes and a progress bar of three marks. drawIt builds every
 * view once and must come before binDataWithEvent. binDataWithEvent stores the reply's model,
 * resizes the counters, picks the chosen kind through setSelectButtons and refills the prize
 * strip. A tap on start, or on the already chosen card, opens the flip board when the kind has
 * tokens or a run under way, and the token popup otherwise. Popup purchases go to the window as
 * buy events through buyWithListModel. Board flips and popup collections go out as reload events
 * through report.
 */
#include "sdk/mall/welfare/ZelLuckyCardPage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "sdk/mall/core/views/ZelJHVoucherRuleView.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/welfare/ZelJHBuyLuckFlopView.h"
#include "sdk/mall/welfare/ZelJHThumbCardView.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using foundation::Value;

namespace {

// The number of progress marks: progress clamps to 0..kMarks and the fill grows by a third of the
// bar per step.
constexpr long kMarks = 3;
const char* const kPlatinumFrame = "ZelFUNSDK.bundle/gifts/card_frame_baiijin";
const char* const kSupremeFrame = "ZelFUNSDK.bundle/gifts/card_frame_zhizun";

std::shared_ptr<ui::ImageView> namedImageView(const char* name, const ui::Rect& frame) {
    auto view = ui::make<ui::ImageView>(ui::Image::named(name));
    view->setFrame(frame);
    return view;
}

std::shared_ptr<ui::Label> tipLabel(const char* text, const ui::Font& font, const ui::Rect& frame) {
    // Dark brown: the tips lie on the page's light face.
    auto label = makeLabel(font, ui::Color::rgb255(90, 58, 28), ui::TextAlignment::Center);
    label->setFrame(frame);
    label->setText(text);
    return label;
}

// A token counter: the kind's token picture, then the count (in the font, when given).
ui::AttributedString counterText(const char* image, const ui::Rect& bounds, const std::string& count,
                                 const std::optional<ui::Font>& font = std::nullopt) {
    // The attachment is appended to an empty string, so the picture comes first and the count
    // follows it.
    ui::AttributedString text("");
    text.append(ui::AttributedString::withAttachment({ui::Image::named(image), bounds}));
    ui::TextAttributes style;
    // An empty optional leaves the font in the count's style unset.
    style.font = font;
    text.append(ui::AttributedString(count, style));
    return text;
}

// The token counters' font, which a long count shrinks from.
ui::Font tokenFont() { return ui::Font::boldSystemFont(12); }

// Shows the kind's token count in its counter: " x " and the count, shrunk or shortened by
// its units where the digits do not fit `room` (fitCount), measured with the picture as it
// is drawn. Returns the width the counter needs: more than the room only when no form fits.
double showTokens(ui::Label& label, double room, const char* image, const ui::Rect& bounds, long tokens) {
    const ui::Font font = tokenFont();
    // show draws one form of the count on the label and returns its drawn width, rounded up to
    // whole points. The width is measured from the attributed text, so the picture's bounds count
    // toward it.
    auto show = [&](const std::string& count, double size) {
        label.setFont(font.withSize(size));
        label.setAttributedText(counterText(image, bounds, " x " + count, font.withSize(size)));
        return std::ceil(ui::TextMeasurer::current().attributedSize(*label.attributedText(), 0, label.font()).width);
    };
    // fitCount gets the base point size and a test that draws each form it proposes, accepting a
    // form when its width fits within room.
    const FittedCount fitted = fitCount(tokens, font.pointSize, [&](const std::string& count, double size) {
        return show(count, size) <= room;
    });
    // The chosen form is drawn again, since the last form tested may not be it. Taking the max
    // never reports less than room: a counter 40 wide in a room of 55 reports 55, and one 70 wide
    // reports 70.
    return std::max(room, show(fitted.text, fitted.size));
}

// The pointer's nudge toward its card, repeated without end.
void addNudge(const std::shared_ptr<ui::ImageView>& pointer, const ui::Rect& card, double (*s)(double)) {
    // The pointer moves from 108,95 to 113,100 design units past the card's origin, 5 units along
    // each axis, in 0.3 s. Without autoreverse it jumps back to the start at each repeat.
    auto a = ui::Animation::basic("position");
    a->fromValue = ui::Point{card.origin.x + s(108), card.origin.y + s(95)};
    a->toValue = ui::Point{card.origin.x + s(113), card.origin.y + s(100)};
    a->duration = 0.3;
    a->repeatCount = FLT_MAX;
    a->autoreverses = false;
    pointer->layer().addAnimation(a, "positionAnimation");
}

}  // namespace

template <class Skin>
typename ZelLuckyCardPage<Skin>::TokenPackage ZelLuckyCardPage<Skin>::tokenPackage(long code) {
    // Popup codes 0..3 map to these title and price pairs in order; for example, code 2 asks for
    // the package titled 至尊令牌 priced 10.
    static const TokenPackage kPackages[] = {
        {"白金令牌", "1"}, {"白金令牌", "10"}, {"至尊令牌", "10"}, {"至尊令牌", "100"}};
    // Codes outside 0..3 return empty fields instead of indexing past the table.
    if (code < 0 || code > 3) return {"", ""};
    return kPackages[code];
}

template <class Skin>
void ZelLuckyCardPage<Skin>::drawIt() {
    // The skin's base views and drawSkin come before the page adds its own views to the content
    // view.
    Skin::drawIt();
    drawSkin();
    const Layout& layout = this->layout();
    ui::View& container = *this->contentView();
    auto s = layout.scale;
    auto scaled = [s](const ui::Rect& r) { return publisher::ZelJHRectByScale(s, r); };
    auto weak = this->template weakSelf<ZelLuckyCardPage>();
    // action wraps a member function into a button target that holds the page weakly, so a tap
    // after the page is gone does nothing.
    auto action = [weak](void (ZelLuckyCardPage::*method)()) {
        return [weak, method](ui::Control&) {
            if (auto page = weak.lock()) (page.get()->*method)();
        };
    };

    countsBgView_ = namedImageView("ZelFUNSDK.bundle/gifts/card_countbg", scaled(layout.countsBg));
    countsBgView_->setUserInteractionEnabled(true);
    container.addSubview(countsBgView_);
    auto counter = [this](const ui::Rect& frame, const char* image) {
        auto label = makeLabel(tokenFont(), ui::Color::whiteColor(), ui::TextAlignment::Left);
        label->setFrame(frame);
        // Each counter starts at a placeholder zero with a 12 × 12 icon until binDataWithEvent
        // shows the real counts with the scaled icon.
        label->setAttributedText(counterText(image, {0, 0, 12, 12}, " X0"));
        // The counters, the buy mark and the buy button are subviews of the strip, so their frames
        // are in its coordinates; showTokenCounts relies on this when it moves the strip.
        countsBgView_->addSubview(label);
        return label;
    };
    baijinLabel_ = counter(scaled(layout.baijinLabel), "ZelFUNSDK.bundle/gifts/card_count_baijin");
    zhizunLabel_ = counter(scaled(layout.zhizunLabel), "ZelFUNSDK.bundle/gifts/card_count_zhizun");
    addimge_ = namedImageView("ZelFUNSDK.bundle/gifts/card_buybg", scaled(layout.addimge));
    countsBgView_->addSubview(addimge_);
    buyButton_ = ui::make<ui::Button>(scaled(layout.buyButton));
    buyButton_->addTarget(action(&ZelLuckyCardPage::buyButtonClick), ui::ControlEventTouchUpInside);
    countsBgView_->addSubview(buyButton_);

    ruleBtn_ = ui::make<ui::Button>(scaled(layout.ruleBtn));
    ruleBtn_->setBackgroundImage(ui::Image::named(layout.ruleImage));
    ruleBtn_->addTarget(action(&ZelLuckyCardPage::rulebuttonClick), ui::ControlEventTouchUpInside);
    container.addSubview(ruleBtn_);

    auto card = [&](const ui::Rect& frame, const char* image) {
        auto button = ui::make<ui::Button>(scaled(frame));
        button->setBackgroundImage(ui::Image::named(image));
        button->addTarget(
            [weak](ui::Control& control) {
                auto page = weak.lock();
                if (!page) return;
                // Both cards share one target, which tells them apart by comparing the tapped
                // control with the stored platinum button.
                page->cardButtonClick(&control == page->baijinButton_.get() ? page->baijinButton_
                                                                            : page->zhizunButton_);
            },
            ui::ControlEventTouchUpInside);
        return button;
    };
    baijinButton_ = card(layout.baijinButton, "ZelFUNSDK.bundle/gifts/card_baijin");
    // Platinum starts selected, with its choose frame and pointer shown, while the supreme ones
    // start hidden; this is the same state setSelectButtons(baijinButton_) produces.
    baijinButton_->setSelected(true);
    container.addSubview(baijinButton_);
    baijinChooseImage_ = namedImageView("ZelFUNSDK.bundle/gifts/card_choosebg", scaled(layout.baijinChoose));
    container.addSubview(baijinChooseImage_);
    zhizunButton_ = card(layout.zhizunButton, "ZelFUNSDK.bundle/gifts/card_zhizun");
    container.addSubview(zhizunButton_);
    zhizunChooseImage_ = namedImageView("ZelFUNSDK.bundle/gifts/card_choosebg", scaled(layout.zhizunChoose));
    zhizunChooseImage_->setHidden(true);
    container.addSubview(zhizunChooseImage_);
    auto pointer = [&](const std::shared_ptr<ui::Button>& button) {
        const ui::Rect f = button->frame();
        auto view = namedImageView("ZelFUNSDK.bundle/gifts/card_choosepointbg",
                                   {f.origin.x + s(86), f.origin.y + s(66), s(60), s(55)});
        container.addSubview(view);
        return view;
    };
    baijinpointImage_ = pointer(baijinButton_);
    zhizunpointImage_ = pointer(zhizunButton_);
    zhizunpointImage_->setHidden(true);
    // The nudges are added after both pointers exist, since each reads its card's frame.
    addNudgeAnimations();

    startBtn_ = ui::make<ui::Button>(scaled(layout.startBtn));
    startBtn_->setBackgroundImage(ui::Image::named(layout.startImage));
    startBtn_->addTarget(action(&ZelLuckyCardPage::startButtonClick), ui::ControlEventTouchUpInside);
    container.addSubview(startBtn_);
    starttips_ = tipLabel("翻牌猜中后可获得指定奖励", ui::Font::systemFont(9), scaled(layout.starttips));
    container.addSubview(starttips_);
    giftItemBg_ = namedImageView("ZelFUNSDK.bundle/gifts/card_itembg", scaled(layout.giftItemBg));
    container.addSubview(giftItemBg_);
    progresstips_ = tipLabel("猜中后可继续投注，连续猜中3次可获得终极大奖", ui::Font::boldSystemFont(10),
                             scaled(layout.progresstips));
    container.addSubview(progresstips_);

    progressBg_ = namedImageView("ZelFUNSDK.bundle/gifts/card_processbg", scaled(layout.progressBg));
    container.addSubview(progressBg_);
    // The fill starts at the bar's full size; setSelectButtons later cuts its width to the chosen
    // kind's progress.
    const ui::Size bar = progressBg_->frame().size;
    progressImg_ = namedImageView("ZelFUNSDK.bundle/gifts/card_process", {0, 0, bar.width, bar.height});
    progressBg_->addSubview(progressImg_);
    // Each mark sits at the right end of a third: with a 300-point bar and s(12) of 12, the marks
    // are at x 88, 188 and 288.
    for (long i = 1; i <= kMarks; ++i)
        progressBg_->addSubview(namedImageView("ZelFUNSDK.bundle/gifts/card_process_circle",
                                               {i * bar.width / kMarks - s(12), 0, s(12), s(12)}));

    // The fixed prize button is display only: touches are off and its name is hidden.
    // setSelectButtons fills it with the chosen kind's current prize.
    fixBtn_ = ZelJHPropsButton::create({s(layout.fixBtn.x), s(layout.fixBtn.y), s(38), s(38)});
    fixBtn_->setUserInteractionEnabled(false);
    fixBtn_->name()->setHidden(true);
    container.addSubview(fixBtn_);
}

template <class Skin>
void ZelLuckyCardPage<Skin>::addNudgeAnimations() {
    addNudge(baijinpointImage_, baijinButton_->frame(), layout().scale);
    addNudge(zhizunpointImage_, zhizunButton_->frame(), layout().scale);
}

template <class Skin>
const LFConfig* ZelLuckyCardPage<Skin>::config() const {
    // Returns null without a model or menu_info, so every reader below must handle having no
    // config.
    return model_ && model_->menu_info ? model_->menu_info->config.get() : nullptr;
}

template <class Skin>
const LFCoin* ZelLuckyCardPage<Skin>::coin() const {
    return model_ && model_->menu_info ? model_->menu_info->coin.get() : nullptr;
}

template <class Skin>
long ZelLuckyCardPage<Skin>::bjProgress() const {
    // Having no config counts as no progress, so neither kind locks the choice.
    return config() ? config()->bj_progress_bar : 0;
}

template <class Skin>
long ZelLuckyCardPage<Skin>::zzProgress() const {
    return config() ? config()->zz_progress_bar : 0;
}

template <class Skin>
void ZelLuckyCardPage<Skin>::binDataWithEvent(const std::string& menuId,
                                              const ZelFeatureCell::ModelCache& data, long) {
    auto it = data.find(menuId);
    auto model = it == data.end() ? nullptr : std::dynamic_pointer_cast<ZelJHLuckFlopModel>(it->second);
    // Any menu id is accepted, and only the entry's type decides. A missing entry or another model
    // type keeps the previous model and views as they are.
    if (!model) return;
    model_ = model;
    auto s = layout().scale;
    // The counter icon, 16 design units square, replaces the 12 × 12 placeholder bounds set in
    // drawIt.
    const ui::Rect icon{0, s(-3), s(16), s(16)};
    showTokenCounts(icon);

    // A run under way chooses its kind; otherwise the chosen kind stays, drawn anew.
    const long bj = bjProgress(), zz = zzProgress();
    // For example, bj 2 with zz 0 forces platinum, while bj and zz both 0, or both above 0, keep
    // whichever card is selected.
    if (bj >= 1 && zz == 0) setSelectButtons(baijinButton_);
    else if (bj == 0 && zz >= 1) setSelectButtons(zhizunButton_);
    else setSelectButtons(zhizunButton_->isSelected() ? zhizunButton_ : baijinButton_);
    // The pointers get their nudges again after the selection is drawn anew.
    addNudgeAnimations();

    // The loop walks a copy of the subviews, so taking views out does not disturb the walk.
    for (const auto& sub : std::vector<ui::ViewPtr>(giftItemBg_->subviews())) sub->removeFromSuperview();
    std::vector<std::shared_ptr<Items>> prizes;
    if (const LFConfig* c = config()) {
        // At most two prizes come from each kind, platinum first and then supreme, so the strip
        // holds up to four.
        for (std::size_t i = 0; i < std::min<std::size_t>(2, c->bj_items.size()); ++i) prizes.push_back(c->bj_items[i]);
        for (std::size_t i = 0; i < std::min<std::size_t>(2, c->zz_items.size()); ++i) prizes.push_back(c->zz_items[i]);
    }
    for (std::size_t i = 0; i < prizes.size(); ++i) {
        // Buttons step 50 design units from x 30, landing at 30, 80, 130 and 180.
        auto button = ZelJHPropsButton::create({s(30 + 50.0 * i), s(10), s(50), s(65)});
        button->setUserInteractionEnabled(false);
        button->setModel(prizes[i]);
        button->name()->setHidden(true);
        // The frame follows the place in the strip: the first two are drawn as platinum.
        button->iconBg()->setImage(ui::Image::named(i < 2 ? kPlatinumFrame : kSupremeFrame));
        giftItemBg_->addSubview(button);
    }
    // The skin shows the model its own way last, after the page's own views reflect it.
    showModel(*model_);
}

template <class Skin>
void ZelLuckyCardPage<Skin>::showTokenCounts(const ui::Rect& icon) {
    const Layout& l = layout();
    auto scaled = [s = l.scale](const ui::Rect& r) { return publisher::ZelJHRectByScale(s, r); };
    const ui::Rect strip = scaled(l.countsBg), bj = scaled(l.baijinLabel), zz = scaled(l.zhizunLabel),
                   add = scaled(l.addimge), buy = scaled(l.buyButton);
    // Each count's room ends where the next piece of the strip begins (the second counter,
    // the buy mark): the design lays them over each other's ends.
    const double bjRoom = zz.minX() - bj.minX(), zzRoom = add.minX() - zz.minX();
    const double bjWidth =
        showTokens(*baijinLabel_, bjRoom, "ZelFUNSDK.bundle/gifts/card_count_baijin", icon, coin() ? coin()->bj_coin : 0);
    const double zzWidth =
        showTokens(*zhizunLabel_, zzRoom, "ZelFUNSDK.bundle/gifts/card_count_zhizun", icon, coin() ? coin()->zz_coin : 0);
    // Counts too long for their rooms in every form widen their counters, and the strip grows
    // to the left by as much, over the free space beside the page's title: nothing is cut,
    // and the buy mark keeps its place at the strip's right end.
    const double grow = (bjWidth - bjRoom) + (zzWidth - zzRoom);
    // Rooms of 50 and 40 with widths of 50 and 58 give a grow of 18. The strip starts 18 points
    // further left and is 18 wider. The supreme counter keeps its x in the strip and now ends 18
    // past its old room, which is where the buy mark, shifted 18 within the strip, now begins.
    countsBgView_->setFrame({strip.minX() - grow, strip.minY(), strip.size.width + grow, strip.size.height});
    baijinLabel_->setFrame({bj.minX(), bj.minY(), bjWidth, bj.size.height});
    zhizunLabel_->setFrame({zz.minX() + bjWidth - bjRoom, zz.minY(), zzWidth, zz.size.height});
    addimge_->setFrame(add.offsetBy(grow, 0));
    // The buy button widens by the same grow as the strip, keeping its x in the strip.
    buyButton_->setFrame({buy.minX(), buy.minY(), buy.size.width + grow, buy.size.height});
}

template <class Skin>
void ZelLuckyCardPage<Skin>::setSelectButtons(const std::shared_ptr<ui::Button>& card) {
    // Any button other than the platinum one selects supreme.
    const bool platinum = card == baijinButton_;
    baijinButton_->setSelected(platinum);
    zhizunButton_->setSelected(!platinum);
    baijinChooseImage_->setHidden(!platinum);
    baijinpointImage_->setHidden(!platinum);
    zhizunChooseImage_->setHidden(platinum);
    zhizunpointImage_->setHidden(platinum);

    const LFConfig* c = config();
    fixBtn_->iconBg()->setImage(ui::Image::named(platinum ? kPlatinumFrame : kSupremeFrame));
    // The kind's top prize; without one in the data there is none to show.
    const std::shared_ptr<Items> prize = c ? (platinum ? c->bj_items_curr : c->zz_items_curr) : nullptr;
    fixBtn_->setModel(prize);
    fixBtn_->name()->setHidden(true);
    // The fixed prize is hidden when there is no config or the chosen kind has no current prize.
    fixBtn_->setHidden(!prize);

    const ui::Size bar = progressBg_->frame().size;
    // For example, a 300-point bar with progress 2 fills 200 points; a progress of 5 fills all
    // 300, and a negative one fills none.
    const long progress = std::clamp(platinum ? bjProgress() : zzProgress(), 0L, kMarks);
    progressImg_->setFrame({0, 0, bar.width / kMarks * progress, bar.height});

    // These flags mirror the selection as 1 and 0 for cardButtonClick.
    isChoosebj_ = platinum ? 1 : 0;
    isChoosezz_ = platinum ? 0 : 1;
}

template <class Skin>
void ZelLuckyCardPage<Skin>::cardButtonClick(const std::shared_ptr<ui::Button>& card) {
    const bool platinum = card == baijinButton_;
    // A run under way in the other kind locks the choice: tapping platinum while supreme progress
    // is above 0 does nothing, and the same holds the other way round.
    if (platinum ? zzProgress() > 0 : bjProgress() > 0) return;
    // Tapping the card that is already chosen starts the flip, just as the start button does.
    if (platinum ? isChoosebj_ == 1 : isChoosezz_ == 1) {
        startButtonClick();
        return;
    }
    setSelectButtons(card);
}

template <class Skin>
void ZelLuckyCardPage<Skin>::startButtonClick() {
    const bool platinum = baijinButton_->isSelected();
    const long tokens = coin() ? (platinum ? coin()->bj_coin : coin()->zz_coin) : 0;
    const long progress = platinum ? bjProgress() : zzProgress();
    // With no tokens and no run to resume, the token popup opens instead of the flip board.
    if (tokens == 0 && progress == 0) {
        openTokenPopup();
        return;
    }
    auto board = ui::make<ZelJHThumbCardView>();
    board->setUserInfo(this->userInfo());
    board->setViewModel(this->viewModel());
    // The board is started with 1 for platinum and 0 for supreme.
    board->startWithType(platinum ? 1 : 0);
    board->setFlopBlock([weak = this->template weakSelf<ZelLuckyCardPage>()] {
        auto page = weak.lock();
        if (!page) return;
        // Each flip asks the window to reload this page's menu id, or an empty id when there is no
        // model.
        page->report(ZelPropsEventReload, page->model_ ? page->model_->menu_id.value_or("") : "");
    });
    board->show();
}

template <class Skin>
void ZelLuckyCardPage<Skin>::buyButtonClick() {
    openTokenPopup();
}

template <class Skin>
void ZelLuckyCardPage<Skin>::openTokenPopup() {
    auto weak = this->template weakSelf<ZelLuckyCardPage>();
    auto popup = ui::make<ZelJHBuyLuckFlopView>();
    popup->setBuyBlock([weak](long code) {
        auto page = weak.lock();
        if (!page || !page->model_ || !page->model_->menu_info) return;
        const TokenPackage wanted = tokenPackage(code);
        // One tap buys one package: the first whose title and price match.
        for (const auto& package : page->model_->menu_info->list) {
            // Packages are matched by their title and price strings, not by ID.
            if (package && package->title.value_or("") == wanted.title && package->money.value_or("") == wanted.money) {
                page->buyWithListModel(*package);
                return;
            }
        }
    });
    // Without a config the popup is given no rule list.
    if (const LFConfig* c = config()) popup->setRuleArray(c->online_time_rules);
    popup->setGetBlock([weak] {
        // A collection from the popup reports a reload with the fixed id "19", not with the
        // model's menu id.
        if (auto page = weak.lock()) page->report(ZelPropsEventReload, "19");
    });
    popup->setUserInfo(this->userInfo());
    popup->setViewModel(this->viewModel());
    popup->show();
}

template <class Skin>
void ZelLuckyCardPage<Skin>::buyWithListModel(const LFList& package) {
    // Without a window handler the purchase is dropped.
    if (!this->eventHandlerBlock()) return;
    const std::string id = package.ID.value_or("");
    // remarks and good_id both carry the package ID; missing fields go out as empty strings.
    Value data = Value::dictionary({{"remarks", id},
                                    {"good_id", id},
                                    {"money", package.money.value_or("")},
                                    {"title", package.title.value_or("")}});
    this->eventHandlerBlock()(ZelPropsEventBuy, {data, {}, {}});
}

template <class Skin>
void ZelLuckyCardPage<Skin>::report(long type, const std::string& value) const {
    // The value travels as the event's first field, and the other two are left empty.
    if (this->eventHandlerBlock()) this->eventHandlerBlock()(type, {Value(value), {}, {}});
}

template <class Skin>
void ZelLuckyCardPage<Skin>::rulebuttonClick() {
    auto rules = ZelJHVoucherRuleView::create();
    // Without a config, or without rules, the rule view shows an empty text.
    rules->setContentString(config() ? config()->rules.value_or("") : "");
    rules->show();
}

// Explicit instantiations for the landscape and portrait skins, matching the two skins the page is
// built for.
template class ZelLuckyCardPage<ZelRightViewCell>;
template class ZelLuckyCardPage<ZelPorContentGiftCell>;

}  // namespace mall
