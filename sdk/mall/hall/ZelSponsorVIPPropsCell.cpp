/*
 * Shows the sponsor VIP offers of menu 14 as cards. ZelSponsorCard builds one offer's views on
 * first use and fills them from an RPList entry, while ZelSponsorItemsView (landscape card) and
 * ZelPorSponsorItemsCell (portrait row) give its scale, layout, rule band and button frames.
 * ZelSponsorVIP, shared by both cells, takes the menu's model from the cache, gives each offer a
 * countdown key, and wires each card's blocks for claiming, buying, countdown ends, keys and
 * reloads. The landscape cell lays cards side by side in a scroll view, and the portrait cell
 * gives each offer a table row. takeModel must run before cards are filled, and a card must be
 * wired before it is filled, so that its keys and countdown ends come from the cell.
 */
#include "sdk/mall/hall/ZelSponsorVIPPropsCell.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/core/views/ZelPlainTable.h"
#include "sdk/mall/hall/ZelHallCellClasses.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

namespace {

// The only menu takeModel accepts, and the prefix of every offer's countdown key.
constexpr const char* kSponsorMenuId = "14";
constexpr const char* kSponsorClaimPath = "/getprop/supportpower";
// The reuse identifier the table registers and dequeues the portrait rows under.
constexpr const char* kRowClass = "ZelPorSponsorItemsCell";
// How far above the landscape card's foot its countdown stands (design units): 15 above the
// buttons, which stand 40 above it.
constexpr double kCountdownAboveFoot = 55;

}  // namespace

// ---- a card

template <class Base>
ZelOfferStateViews& ZelSponsorCard<Base>::stateViews() {
    // Built once per card. The pictures always come from the mall folder because portrait is
    // false, while the scale and font size follow the card's skin.
    if (!stateViews_) {
        double (*s)(double) = isPortrait() ? &ZelJHPortraitScale : &ZelJHLandscapeScale;
        // Nine points at least in the landscape card's small buttons, so their titles read.
        double font = isPortrait() ? 10 : 9;
        // The claim and price titles are drawn as attributed text in kOfferStateTitleInk.
        stateViews_ = std::make_unique<ZelOfferStateViews>(ZelOfferStateViews::Look{
            .scale = s,
            .portrait = false,
            .buttonFontSize = font,
            .countFontSize = font,
            .attributedStateTitle = true,
        });
    }
    return *stateViews_;
}

template <class Base>
const std::shared_ptr<ui::ImageView>& ZelSponsorCard<Base>::descBg() {
    if (!descBg_) {
        descBg_ =
            ui::make<ui::ImageView>(ui::Image::named(isPortrait() ? "ZelFUNSDK.bundle/portrait/img_sponsorBg"
                                                                  : "ZelFUNSDK.bundle/mall/img_sponsorBg"));
        // The state buttons are added to this view in layoutRewardsAndState, so it takes touches
        // so that they can reach them.
        descBg_->setUserInteractionEnabled(true);
    }
    return descBg_;
}

template <class Base>
const std::shared_ptr<ui::ImageView>& ZelSponsorCard<Base>::propsImg() {
    if (!propsImg_) propsImg_ = ui::make<ui::ImageView>();
    return propsImg_;
}

template <class Base>
const std::shared_ptr<ui::Label>& ZelSponsorCard<Base>::propsName() {
    // Zero lines lets the title wrap onto as many lines as it needs.
    if (!propsName_)
        propsName_ = makeLabel(ui::Font::named("FZLanTingHeiS-H-GB", scale(10)),
                               ui::Color::rgb255(132, 68, 8), ui::TextAlignment::Center, 0);
    return propsName_;
}

template <class Base>
const std::shared_ptr<ui::Label>& ZelSponsorCard<Base>::ruleContent() {
    if (!ruleContent_)
        ruleContent_ = makeLabel(ui::Font::named("FZLanTingHeiS-H-GB", scale(9)),
                                 ui::Color::rgb255(132, 68, 8), ui::TextAlignment::Center, 0);
    return ruleContent_;
}

template <class Base>
const std::shared_ptr<ui::ScrollView>& ZelSponsorCard<Base>::scrollView() {
    if (!scrollView_) scrollView_ = ui::make<ui::ScrollView>();
    return scrollView_;
}

template <class Base>
const std::shared_ptr<ui::Label>& ZelSponsorCard<Base>::getnowTitle() {
    if (!getnowTitle_) getnowTitle_ = offerRewardHeading(scale(9));
    return getnowTitle_;
}

template <class Base>
const std::shared_ptr<ui::Label>& ZelSponsorCard<Base>::getnowDesc() {
    if (!getnowDesc_) getnowDesc_ = offerRewardList(scale(9));
    return getnowDesc_;
}

template <class Base>
const std::shared_ptr<ui::Label>& ZelSponsorCard<Base>::getdayTitle() {
    if (!getdayTitle_) getdayTitle_ = offerRewardHeading(scale(9));
    return getdayTitle_;
}

template <class Base>
const std::shared_ptr<ui::Label>& ZelSponsorCard<Base>::getdayDesc() {
    if (!getdayDesc_) getdayDesc_ = offerRewardList(scale(9));
    return getdayDesc_;
}

template <class Base>
void ZelSponsorCard<Base>::layoutRewardsAndState() {
    // In design units, the headings sit 2 in from the left and 4 narrower than the scroll view,
    // and the lists sit 5 in and 10 narrower.
    layoutOfferRewards(*scrollView(), {getnowTitle(), getnowDesc(), getdayTitle(), getdayDesc()}, {2, 4, 5, 10},
                       isPortrait() ? &ZelJHPortraitScale : &ZelJHLandscapeScale);

    // The buttons go onto the card's background, so descBg must already be in place, as both
    // drawIt methods arrange. The target holds the card weakly, so the button does not keep the
    // card alive.
    stateViews().addTo(*descBg());
    stateBtn()->addTarget(
        [weak = this->template weakSelf<ZelSponsorCard>()](ui::Control&) {
            if (auto self = weak.lock()) self->stateBtnClick();
        },
        ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside);
}

template <class Base>
void ZelSponsorCard<Base>::fill(std::shared_ptr<RPList> entry) {
    // A null entry is still stored, so a later tap does nothing, but the views keep the text they
    // showed.
    model_ = std::move(entry);
    if (!model_) return;
    const RPList& e = *model_;
    propsImg()->setImageWithURL(e.prop_img.value_or(""));
    propsName()->setText(e.title.value_or(""));
    ruleContent()->setText(e.rule_content.value_or(""));
    fitRule();

    // The cell's key block gives the list-unique key (with "#1", "#2" for repeats). Without the
    // block the card falls back to the plain key.
    std::string key = countdownKeyBlock_ ? countdownKeyBlock_(e) : offerCountdownKey(kSponsorMenuId, e);
    // The end an earlier fill of this offer set: its countdown goes on from where it is.
    std::optional<double> goesOn;
    if (offerCountsDown(e)) {
        const double now = foundation::now();
        // The first fill of an offer records now plus free_times and gets nullopt back, and later
        // fills get that first end. For example, free_times 3600 at time 1000 records 4600; a
        // refill at 1600 goes on to 4600 with 3000 seconds left, instead of starting again at
        // 3600.
        if (countdownEndBlock_) goesOn = countdownEndBlock_(e, now + static_cast<double>(e.free_times));
        auto weak = this->template weakSelf<ZelSponsorCard>();
        // The tick holds the entry it was started for, so a reused card compares it with its
        // current model before it writes.
        ZelJHCountdown::Progress tick = [weak, entry = model_](double remaining) {
            auto self = weak.lock();
            // A row the table has since given another offer keeps that offer's text.
            if (self && self->model() == entry) self->countLabel()->setText(offerCountdownText(remaining));
        };
        // The end reports a reload with the offer's ID, which the cell's handler turns into a
        // reload of the whole menu.
        ZelJHCountdown::Finish finish = [weak, id = e.ID.value_or("")](const std::string&) {
            auto self = weak.lock();
            if (self && self->eventHandlerBlock())
                self->eventHandlerBlock()(ZelPropsEventReload, {foundation::Value(id), {}, nullptr});
        };
        // With no earlier end, the countdown runs the full free_times under the key.
        if (!goesOn)
            ZelJHCountdown::shareInstance().countdown(static_cast<double>(e.free_times), std::move(tick),
                                                      std::move(finish), key);
        // A countdown that ended has reported it; the reload it asked for brings the new state.
        else if (*goesOn > now)
            ZelJHCountdown::shareInstance().countdownTo(*goesOn, std::move(tick), std::move(finish), key);
    } else {
        // An offer that does not count down stops any timer still running under its key.
        countLabel()->setHidden(true);
        ZelJHCountdown::shareInstance().cancelTimer(key);
    }

    showRewards(e);
    // show writes the full free_times into the label, so the rewrite below must come after it.
    stateViews().show(e, stateFrames());
    // When the countdown goes on, the label shows what is left, so a refill does not flash the
    // full time. At time 1600.4 with an end of 4600, ceil(2999.6) gives 3000 seconds.
    if (goesOn)
        countLabel()->setText(offerCountdownText(std::max(0.0, std::ceil(*goesOn - foundation::now()))));
}

template <class Base>
void ZelSponsorCard<Base>::fitRule() {
    ui::Label& rule = *ruleContent();
    const ui::Rect band = ruleBand();
    // Half a point at a time, down to two thirds of the full size but not below the size a
    // player reads.
    const double full = scale(9), least = std::min(full, std::max(scale(6), kZelReadableTextSize)),
                 step = scale(0.5);
    // For example, with a full size of 9, a step of 0.5 and a least of 7, the sizes tried are 9,
    // 8.5, 8, 7.5 and 7.
    double size = full;
    rule.setNumberOfLines(0);
    rule.setFont(rule.font().withSize(size));
    double height = rule.sizeThatFits({band.size.width, 0}).height;
    // The 1e-9 keeps the last size equal to least from being skipped by rounding in the repeated
    // subtraction.
    while (height > band.size.height && size - step >= least - 1e-9) {
        size -= step;
        rule.setFont(rule.font().withSize(size));
        height = rule.sizeThatFits({band.size.width, 0}).height;
    }
    if (height > band.size.height) {
        // A rule too long even then keeps to the lines the band holds, its last one cut.
        const double line = ui::TextMeasurer::current().lineHeight(rule.font());
        // For example, a band 30 points high with 11-point lines gives floor(2.7) = 2 lines. The
        // max keeps at least one line even when the band is shorter than a line.
        const int lines = std::max(1, static_cast<int>(std::floor(band.size.height / line)));
        rule.setNumberOfLines(lines);
        height = rule.sizeThatFits({band.size.width, 0}).height;
    }
    // The lines stand in the middle of the band; a single line keeps the label's 12 points.
    height = std::max(height, scale(12));
    // For example, a band 40 high with text 24 high puts the label 8 below the band's top. Text
    // taller than the band starts at its top.
    rule.setFrame({band.origin.x, band.origin.y + std::max(0.0, band.size.height - height) / 2, band.size.width,
                   height});
}

template <class Base>
void ZelSponsorCard<Base>::showRewards(const RPList& e) {
    // The content width matches each skin's scroll view, so the lists fill it.
    showOfferRewards(e, {getnowTitle(), getnowDesc(), getdayTitle(), getdayDesc()}, *scrollView(),
                     rewardContentWidth());
}

template <class Base>
void ZelSponsorCard<Base>::stateBtnClick() {
    if (!model_) return;
    // The tap does what the button shows: "一键领取" claims, the price buys. An odd flag
    // ("is_open": 2, "is_buy": -1) shows the price, and so buys.
    const bool claims = offerState(*model_) == ZelOfferState::ClaimWaiting;
    // The claim and buy blocks are set by the cell's wire method. If no block is set, the tap does
    // nothing.
    const auto& block = claims ? eventpropsBlock_ : eventbuypropsBlock_;
    if (block) block(model_);
}

// Instantiated for the two bases used here: the landscape card is a view and the portrait row is a
// table cell.
template class ZelSponsorCard<ui::View>;
template class ZelSponsorCard<ui::TableViewCell>;

// ---- landscape card

double ZelSponsorItemsView::scale(double x) const {
    return ZelJHLandscapeScale(x);
}

void ZelSponsorItemsView::didInit() {
    // drawIt lays out at the frame the card was made with, so the card must be created at its
    // final size.
    drawIt();
}

void ZelSponsorItemsView::drawIt() {
    double W = frame().size.width, H = frame().size.height;
    addSubview(descBg());
    descBg()->setFrame({0, 0, W, H});
    descBg()->addSubview(propsName());
    propsName()->setFrame({scale(5), scale(12), W - scale(10), scale(18)});
    descBg()->addSubview(ruleContent());
    // A starting frame only: fill's fitRule moves the rule into ruleBand and sizes it.
    ruleContent()->setFrame(scaledRect(25, 36, 60, 12));
    descBg()->addSubview(propsImg());
    propsImg()->setFrame(scaledRect(36, 50, 32, 32));
    descBg()->addSubview(scrollView());
    // The rewards end where the free activation's countdown begins, so that a long list
    // scrolls under nothing.
    scrollView()->setFrame({scale(5), scale(96), W - scale(10), H - scale(96 + kCountdownAboveFoot)});
    // The content size starts at the frame, and showOfferRewards replaces it with the list's
    // height.
    scrollView()->setContentSize(scrollView()->frame().size);
    // Must follow adding the scroll view and descBg, because the labels and buttons go into them.
    layoutRewardsAndState();
}

ui::Rect ZelSponsorItemsView::ruleBand() {
    // Across the card as the title, between the title and the picture.
    const double top = propsName()->frame().maxY();
    return {scale(5), top, frame().size.width - scale(10), propsImg()->frame().origin.y - top};
}

double ZelSponsorItemsView::rewardContentWidth() const {
    // The same width as the scroll view, W less 10 design units.
    return frame().size.width - scale(10);
}

ZelOfferStateViews::Frames ZelSponsorItemsView::stateFrames() {
    double W = descBg()->frame().size.width, H = descBg()->frame().size.height;
    double y = H - scale(40);
    // The buttons sit 40 design units above the foot: the price 6 in, the free button 5 to its
    // right, each 44 by 16.
    ui::Rect price{scale(6), y, scale(44), scale(16)};
    ui::Rect free{price.maxX() + scale(5), y, scale(44), scale(16)};
    return {.single = {W / 2 - scale(22), y, scale(44), scale(16)},
            .price = price,
            .free = free,
            // The countdown a little above the buttons, clear of their rims.
            .count = {free.origin.x - scale(60), H - scale(kCountdownAboveFoot), scale(100), scale(12)}};
}

// ---- portrait row

double ZelPorSponsorItemsCell::scale(double x) const {
    return ZelJHPortraitScale(x);
}

const std::shared_ptr<ui::ImageView>& ZelPorSponsorItemsCell::propsImgBg() {
    if (!propsImgBg_)
        propsImgBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/bg_propsImg"));
    return propsImgBg_;
}

const std::shared_ptr<ui::ImageView>& ZelPorSponsorItemsCell::propsNameBg() {
    if (!propsNameBg_)
        propsNameBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/bg_propsname"));
    return propsNameBg_;
}

void ZelPorSponsorItemsCell::didInit() {
    // The row draws no selection and no ground of its own, so the table's parent shows through.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    drawIt();
}

void ZelPorSponsorItemsCell::drawIt() {
    addSubview(descBg());
    descBg()->setFrame(scaledRect(0, 0, 296, 120));
    descBg()->addSubview(propsNameBg());
    propsNameBg()->setFrame(scaledRect(2, 8, 100, 19));
    propsNameBg()->addSubview(propsName());
    propsName()->setFrame(scaledRect(0, 0, 100, 19));
    descBg()->addSubview(propsImgBg());
    propsImgBg()->setFrame(scaledRect(12, 32, 77, 74));
    propsImgBg()->addSubview(propsImg());
    propsImg()->setFrame(scaledRect(20, 20, 39, 39));
    // The rule lies in the picture frame's coordinates, which is why ruleBand subtracts that
    // frame's origin.
    propsImgBg()->addSubview(ruleContent());
    ruleContent()->setFrame(scaledRect(0, 3, 78, 10));
    descBg()->addSubview(scrollView());
    scrollView()->setFrame(scaledRect(95, 32, 105, 78));
    scrollView()->setContentSize({scale(105), scale(78)});
    layoutRewardsAndState();
}

ui::Rect ZelPorSponsorItemsCell::ruleBand() {
    // Across the picture's frame, from below the title's plate to the picture (the rule
    // hangs on the frame, so the band starts above the frame's top).
    const double top = propsNameBg()->frame().maxY() - propsImgBg()->frame().origin.y;
    // In design units the band's top is 8 + 19 − 32 = −5, and it runs down to the picture at 20,
    // so it is 25 high.
    return {0, top, scale(78), propsImg()->frame().origin.y - top};
}

double ZelPorSponsorItemsCell::rewardContentWidth() const {
    return scale(105);
}

ZelOfferStateViews::Frames ZelPorSponsorItemsCell::stateFrames() {
    double W = descBg()->frame().size.width, H = descBg()->frame().size.height;
    // The buttons stand in a column 80 in from the right, each 68 wide: the free button above the
    // price, and the single button centred.
    double x = W - scale(80);
    return {.single = {x, H / 2 - scale(13), scale(68), scale(26)},
            .price = {x, H - scale(45), scale(68), scale(26)},
            .free = {x, H - scale(80), scale(68), scale(26)},
            .count = {x, scale(25), scale(68), scale(12)}};
}

// ---- what both cells share

template <class Skin>
bool ZelSponsorVIP<Skin>::takeModel(const std::string& menuId, const ZelHallCell::ModelCache& data) {
    // Other menus leave the cell untouched, and the bind methods return early.
    if (menuId != kSponsorMenuId) return false;
    auto found = data.find(menuId);
    // A missing model, or one of another type, gives null, and offers() is then empty.
    auto model = found == data.end() ? nullptr : std::dynamic_pointer_cast<ZelResourcesPropsModel>(found->second);
    // Another load's offers count down from the times their data gives.
    if (model != model_) countdownEnds_.clear();
    model_ = std::move(model);
    countdownKeys_.clear();
    const auto& list = offers();
    const std::vector<std::string> keys = offerCountdownKeys(kSponsorMenuId, list);
    // Keys line up with the list by index. Null entries get an empty key and are skipped.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]) countdownKeys_[list[i].get()] = keys[i];
    this->bindDayGift(model_);
    return true;
}

template <class Skin>
const std::vector<std::shared_ptr<RPList>>& ZelSponsorVIP<Skin>::offers() const {
    // A static empty list lets offers() return by reference when there is no model.
    static const std::vector<std::shared_ptr<RPList>> kNone;
    return model_ && model_->menu_info ? model_->menu_info->list : kNone;
}

template <class Skin>
std::string ZelSponsorVIP<Skin>::menuId() const {
    return model_ ? model_->menu_id.value_or(kSponsorMenuId) : kSponsorMenuId;
}

template <class Skin>
template <class Card>
void ZelSponsorVIP<Skin>::wire(Card& card) {
    // The blocks hold the cell weakly, so cards that it owns do not keep it alive.
    auto weak = this->template weakSelf<ZelSponsorVIP>();
    card.setEventpropsBlock([weak](const std::shared_ptr<RPList>& entry) {
        if (auto self = weak.lock()) self->claim(entry);
    });
    card.setEventbuypropsBlock([weak](const std::shared_ptr<RPList>& entry) {
        if (auto self = weak.lock()) self->report(ZelPropsEventOrder, {foundation::Value(), {}, entry});
    });
    card.setCountdownEndBlock([weak](const RPList& entry, double fresh) -> std::optional<double> {
        auto self = weak.lock();
        if (!self) return std::nullopt;
        // try_emplace stores the fresh end only the first time. After that the stored end is
        // returned, and the fresh value is ignored.
        const auto [end, first] = self->countdownEnds_.try_emplace(&entry, fresh);
        if (first) return std::nullopt;
        return end->second;
    });
    card.setCountdownKeyBlock([weak](const RPList& entry) -> std::string {
        if (auto self = weak.lock()) {
            // An offer not in the current model's list gets the plain key without a suffix.
            auto found = self->countdownKeys_.find(&entry);
            if (found != self->countdownKeys_.end()) return found->second;
        }
        return offerCountdownKey(kSponsorMenuId, entry);
    });
    // A card's countdown end reloads the whole menu.
    card.setEventHandlerBlock([weak](long, const ZelPropsEventData&) {
        if (auto self = weak.lock())
            self->report(ZelPropsEventReload, {foundation::Value(self->menuId()), {}, nullptr});
    });
}

template <class Skin>
void ZelSponsorVIP<Skin>::claim(const std::shared_ptr<RPList>& entry) {
    if (!entry) return;
    std::string menu = menuId();
    // One claim at a time from the cell's cards.
    this->viewModel()->sendGuarded(this->tapGuard(), {}, [&] {
        this->viewModel()->getpropInfiniteWithMenuIDInfoModelModelUrlSuccessBlockFailureBlock(
            menu, this->userInfo(), entry->ID.value_or(""), kSponsorClaimPath,
            [weak = this->template weakSelf<ZelHallCell>(), menu](const foundation::Value&) {
                // Success shows "领取成功" and reloads the menu. Failure shows nothing and reloads
                // nothing.
                ui::HUD::showErrorWithStatus("领取成功");
                if (auto self = weak.lock())
                    self->report(ZelPropsEventReload, {foundation::Value(menu), {}, nullptr});
            },
            [](const foundation::Value&) {});
    });
}

// One instantiation for each cell base, landscape and portrait.
template class ZelSponsorVIP<ZelPropsRightBaseCell>;
template class ZelSponsorVIP<ZelPorContentMallCell>;

// ---- landscape cell: four cards side by side

const std::shared_ptr<ui::ScrollView>& ZelSponsorVIPPropsCell::scrollView() {
    if (!scrollView_) scrollView_ = ui::make<ui::ScrollView>();
    return scrollView_;
}

const std::shared_ptr<ui::Label>& ZelSponsorVIPPropsCell::ruleContent() {
    if (!ruleContent_)
        ruleContent_ = makeLabel(ui::Font::named("FZZhengHeiS-B-GB", scale(9)),
                                 ui::Color::rgb255(231, 146, 92), ui::TextAlignment::Left, 0);
    return ruleContent_;
}

void ZelSponsorVIPPropsCell::drawIt() {
    // The base layout comes first, then its content image is hidden and the notice is moved onto
    // the dark face.
    ZelPropsRightBaseCell::drawIt();
    cellContentImage()->setHidden(true);
    showNoticeOnDarkFace();
    contentView()->addSubview(scrollView());
    scrollView()->setFrame(scaledRect(15, 88, 445, 226));
    scrollView()->setContentSize(scrollView()->frame().size);
    for (std::size_t i = 0; i < kCardCount; ++i) {
        // Each card is 108 design units wide, at 108 × i across the scroll view. It is made with
        // its frame because drawIt runs at init.
        auto card = ui::make<ZelSponsorItemsView>(scaledRect(108.0 * static_cast<double>(i), 0, 108, 226));
        scrollView()->addSubview(card);
        // Each card is wired once, when it is created.
        wire(*card);
        welfarecellArray_.push_back(card);
    }
    contentView()->addSubview(ruleContent());
    // A few points lower than the design's place: clear of the cards' feet.
    ruleContent()->setFrame({scale(20), scrollView()->frame().maxY() - scale(4), scale(445), scale(26)});
}

void ZelSponsorVIPPropsCell::binDataWithEventData(const std::string& menuId,
                                                  const ZelHallCell::ModelCache& data) {
    // takeModel first records the countdown keys, and setModel on the cards then uses them.
    if (!takeModel(menuId, data)) return;
    topTipLabel()->setText(model() ? model()->rule_1.value_or("") : "");
    ruleContent()->setText(model() ? model()->rule_2.value_or("") : "");
    const auto& list = offers();
    // Offers beyond the number of cards are not shown, and no offers shows the empty notice.
    std::size_t count = std::min(list.size(), welfarecellArray_.size());
    if (count == 0) {
        nosetLabel()->setHidden(false);
        scrollView()->setHidden(true);
        return;
    }
    nosetLabel()->setHidden(true);
    scrollView()->setHidden(false);
    for (std::size_t i = 0; i < welfarecellArray_.size(); ++i) {
        const auto& card = welfarecellArray_[i];
        // Surplus cards are only hidden, so they keep the model they last showed.
        card->setHidden(i >= count);
        if (i < count) card->setModel(list[i]);
    }
}

// ---- portrait cell: a row per offer

const std::shared_ptr<ui::TableView>& ZelPorSponsorVIPPropsCell::tableView() {
    if (!tableView_) {
        tableView_ = ui::make<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
        zelPlainTable(*tableView_);
        // The estimate equals the fixed row height that heightForRowAtIndexPath returns.
        tableView_->setEstimatedRowHeight(scale(120));
        tableView_->registerClass<ZelPorSponsorItemsCell>(kRowClass);
    }
    return tableView_;
}

void ZelPorSponsorVIPPropsCell::drawIt() {
    ZelPorContentMallCell::drawIt();
    contentView()->addSubview(tableView());
    tableView()->setFrame(scaledRect(40, 2, 300, 380));
    auto self = sharedSelf<ZelPorSponsorVIPPropsCell>();
    // The table holds the cell only weakly as its data source and delegate.
    tableView()->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView()->setTableDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
}

void ZelPorSponsorVIPPropsCell::binDataWithEventData(const std::string& menuId,
                                                     const ZelHallCell::ModelCache& data) {
    if (!takeModel(menuId, data)) return;
    bottomTips()->setText(model() ? model()->rule_2.value_or("") : "");
    // A copy of the list, so that rows index into the offers as they were at this bind.
    welfarecellArray_ = offers();
    bool empty = welfarecellArray_.empty();
    nosetLabel()->setHidden(!empty);
    tableView()->setHidden(empty);
    tableView()->reloadData();
}

std::shared_ptr<ui::TableViewCell> ZelPorSponsorVIPPropsCell::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(kRowClass, indexPath);
    auto row = std::dynamic_pointer_cast<ZelPorSponsorItemsCell>(cell);
    // A cell of another class is returned unwired and unbound.
    if (!row) return cell;
    // Wired again on every dequeue, before the bind, so that fill finds the key and countdown-end
    // blocks in place.
    wire(*row);
    // Rows outside the list keep whatever they last showed.
    if (indexPath.row >= 0 && indexPath.row < static_cast<long>(welfarecellArray_.size()))
        row->bindWithModel(welfarecellArray_[indexPath.row]);
    return row;
}

std::optional<double> ZelPorSponsorVIPPropsCell::heightForRowAtIndexPath(ui::TableView&,
                                                                         const ui::IndexPath&) {
    // 120 design units, the height of the row's background.
    return scale(120);
}

void registerSponsorVIP() {
    // Feature 14 for each value of the flag: the card cell for false, the table cell for true.
    ZelHallCellClasses::registerFeature<ZelSponsorVIPPropsCell>(14, false, "ZelSponsorVIPPropsCell");
    ZelHallCellClasses::registerFeature<ZelPorSponsorVIPPropsCell>(14, true, "ZelPorSponsorVIPPropsCell");
}

}  // namespace mall
