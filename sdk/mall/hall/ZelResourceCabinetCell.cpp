/*
 * Drives the resource cabinet in both skins. ZelResourceCabinet<Skin> builds four entry buttons in
 * drawIt and has the skin lay them out. On each bind of menu "11" it fills the buttons from the
 * reply's list, reselects the kept entry, and starts a shared countdown for each entry that counts
 * down. A tap shows the entry through the skin's showRule and showRewards and through the state
 * views. Ticks store each entry's remaining time in remaining_, which a later selection reads
 * back. The state button orders or claims, and a finished countdown or a claim asks for a reload.
 */
#include "sdk/mall/hall/ZelResourceCabinetCell.h"

#include <cmath>
#include <type_traits>

#include "platform/ui/HUD.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/hall/ZelHallCellClasses.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

namespace {

// The menu this cell binds; the claim falls back to it when no model is bound.
constexpr const char* kCabinetMenuId = "11";
constexpr const char* kCabinetClaimPath = "/getprop/infinite";

// A reload request carrying the given value (an entry ID or a menu id), with no extra data and no
// entry.
ZelPropsEventData cabinetReload(const std::string& value) {
    return {foundation::Value(value), {}, nullptr};
}

}  // namespace

// ---- what both skins share

template <class Skin>
ZelOfferStateViews& ZelResourceCabinet<Skin>::stateViews() {
    // Built on first use with the skin's stateLook; that first call comes from the skin's
    // layoutCabinet during drawIt.
    if (!stateViews_) stateViews_ = std::make_unique<ZelOfferStateViews>(stateLook());
    return *stateViews_;
}

template <class Skin>
const std::shared_ptr<ui::ImageView>& ZelResourceCabinet<Skin>::descBg() {
    if (!descBg_) {
        descBg_ = ui::make<ui::ImageView>();
        // Interaction stays on so the views placed inside the panel can take touches.
        descBg_->setUserInteractionEnabled(true);
    }
    return descBg_;
}

template <class Skin>
const std::shared_ptr<ui::ImageView>& ZelResourceCabinet<Skin>::propsImg() {
    if (!propsImg_) propsImg_ = ui::make<ui::ImageView>();
    return propsImg_;
}

template <class Skin>
const std::shared_ptr<ui::Label>& ZelResourceCabinet<Skin>::propsName() {
    if (!propsName_) {
        // Uses the skin's scale, so the font size follows the landscape or portrait design.
        propsName_ = makeLabel(ui::Font::boldSystemFont(this->scale(10)), ui::Color::rgb255(132, 68, 8),
                               ui::TextAlignment::Center, 0);
    }
    return propsName_;
}

template <class Skin>
void ZelResourceCabinet<Skin>::drawIt() {
    // The skin draws first, because the landscape layoutCabinet reads the content picture's frame
    // that the base sets.
    Skin::drawIt();
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        // All four buttons exist from here on, whatever later lists hold; binding only shows,
        // hides and fills them.
        auto button = makeEntryButton();
        // Registered once per button, so a bind again never doubles a tap.
        button->addTarget(
            [weak = this->template weakSelf<ZelResourceCabinet>()](ui::Control& sender) {
                auto self = weak.lock();
                auto* tapped = dynamic_cast<ZelResourceItemBtn*>(&sender);
                // The weak reference keeps the button's target from holding the cell alive, and
                // the cast skips senders that are not entry buttons.
                if (self && tapped) self->tapResourcePropsView(*tapped);
            },
            ui::ControlEventTouchUpInside);
        welfarecellArray_.push_back(button);
    }
    descBg()->addSubview(propsName());
    propsName()->setFrame(this->scaledRect(48, 12, 100, 20));
    descBg()->addSubview(propsImg());
    propsImg()->setFrame(this->scaledRect(75, 34, 53, 53));
    // Needs the buttons made above; it also creates the state views whose button is wired next.
    layoutCabinet();
    stateBtn()->addTarget(
        [weak = this->template weakSelf<ZelResourceCabinet>()](ui::Control&) {
            if (auto self = weak.lock()) self->stateBtnClick();
        },
        ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside);
    // A new cell starts on entry 0, and every button stays hidden until a bind shows the ones its
    // list fills.
    welfarecellArray_.front()->setSelected(true);
    for (const auto& button : welfarecellArray_) button->setHidden(true);
}

template <class Skin>
void ZelResourceCabinet<Skin>::binDataWithEventData(const std::string& menuId,
                                                    const ZelHallCell::ModelCache& data) {
    // Any other menu id leaves the cell untouched.
    if (menuId != kCabinetMenuId) return;
    auto found = data.find(menuId);
    // A missing key and a model of another type both bind null, which leads to the notice path
    // below.
    model_ = found == data.end() ? nullptr : std::dynamic_pointer_cast<ZelResourcesPropsModel>(found->second);
    this->bindDayGift(model_);
    // Only the landscape base has the rule tip; the check is resolved at compile time, so the
    // portrait instantiation never names topTipLabel.
    if constexpr (std::is_same_v<Skin, ZelPropsRightBaseCell>)
        this->topTipLabel()->setText(model_ ? model_->rule_1.value_or("") : "");

    // A static empty list to refer to when there is no model or no menu_info, so the reference
    // below always has something to bind.
    static const std::vector<std::shared_ptr<RPList>> kNone;
    const auto& list = model_ && model_->menu_info ? model_->menu_info->list : kNone;
    // Times recorded for an earlier list are dropped here; countdowns started below refill it as
    // they tick.
    remaining_.clear();
    // Five entries, for example, exceed the four buttons, so the whole list is refused rather than
    // cut to four.
    if (list.empty() || list.size() > welfarecellArray_.size()) {
        this->nosetLabel()->setHidden(false);
        showPanel(false);
        // The cell shows and sells only what this reply lists: nothing of the entries shown
        // before (their buttons, rule, price and countdown) stays to see or tap. The buttons
        // keep their selection for the next list.
        for (const auto& button : welfarecellArray_) button->setHidden(true);
        stateViews().hide();
        showRule("");
        selectmodel_ = nullptr;
        timecellArray_.clear();
        return;
    }
    this->nosetLabel()->setHidden(true);
    showPanel(true);

    // The entry that stays selected; when the list has shrunk below it, the first.
    std::size_t selected = 0;
    // The last selected button wins, and with none selected it stays at 0. For example, if entry 3
    // was selected and the new list has two entries, selected falls back to 0.
    for (std::size_t i = 0; i < welfarecellArray_.size(); ++i)
        if (welfarecellArray_[i]->isSelected()) selected = i;
    if (selected >= list.size()) selected = 0;

    // Read at each list index below, one key per entry.
    const std::vector<std::string> keys = offerCountdownKeys(kCabinetMenuId, list);
    std::vector<std::shared_ptr<ZelResourceItemBtn>> waiting;
    std::vector<std::string> waitingKeys;
    for (std::size_t i = 0; i < welfarecellArray_.size(); ++i) {
        const auto& button = welfarecellArray_[i];
        // Buttons past the list's end are hidden but keep their earlier model.
        if (i >= list.size()) {
            button->setHidden(true);
            continue;
        }
        button->setHidden(false);
        button->setModel(list[i]);
        // A null entry gets a visible button but never a countdown.
        if (list[i] && offerCountsDown(*list[i])) {
            waiting.push_back(button);
            waitingKeys.push_back(keys[i]);
        }
        // Selecting inside the loop fills the panel as soon as the kept entry's button has its
        // model.
        if (i == selected) tapResourcePropsView(*button);
    }
    // Countdowns start only after the selection is shown, so a tick already sees which button is
    // selected.
    timecellArray_ = std::move(waiting);
    for (std::size_t i = 0; i < timecellArray_.size(); ++i) startCountdown(timecellArray_[i], waitingKeys[i]);
}

template <class Skin>
void ZelResourceCabinet<Skin>::startCountdown(const std::shared_ptr<ZelResourceItemBtn>& button,
                                              const std::string& key) {
    // The entry is captured now, so a tick compares against this entry even after the button is
    // given another model.
    auto entry = button->model();
    auto weak = this->template weakSelf<ZelResourceCabinet>();
    ZelJHCountdown::shareInstance().countdown(
        static_cast<double>(entry->free_times),
        [weak, button, entry](double remaining) {
            auto self = weak.lock();
            if (!self) return;
            self->remaining_[entry.get()] = remaining;
            // Only the entry on show writes the label.
            if (button->isSelected() && button->model() == entry)
                self->countLabel()->setText(offerCountdownText(remaining));
        },
        [weak, id = entry->ID.value_or("")](const std::string&) {
            // When the countdown ends, the window is asked to reload with this entry's ID.
            if (auto self = weak.lock()) self->report(ZelPropsEventReload, cabinetReload(id));
        },
        key);
}

template <class Skin>
void ZelResourceCabinet<Skin>::tapResourcePropsView(ZelResourceItemBtn& button) {
    // The portrait skin scrolls its list here, before the selection changes; the landscape skin
    // does nothing.
    willSelect(button);
    // Exactly this button ends up selected.
    for (const auto& other : welfarecellArray_) other->setSelected(other.get() == &button);
    selectmodel_ = button.model();
    // A button with a null model still takes the selection but leaves the panel as it was.
    if (!selectmodel_) return;
    const RPList& entry = *selectmodel_;
    showRule(entry.rule_content.value_or(""));
    propsImg()->setImageWithURL(entry.prop_img.value_or(""));
    propsName()->setText(entry.title.value_or(""));
    showRewards(entry);
    // Places this entry's state buttons and countdown at the skin's frames; the stored tick time
    // is restored after this only while the countdown label is visible.
    stateViews().show(entry, stateFrames());
    // An entry picked again shows the time its countdown has reached, not its start.
    auto ticked = remaining_.find(selectmodel_.get());
    // remaining_ is keyed by entry address, so entries from a newly bound list find nothing here
    // until they tick.
    if (ticked != remaining_.end() && !countLabel()->isHidden())
        countLabel()->setText(offerCountdownText(ticked->second));
}

template <class Skin>
void ZelResourceCabinet<Skin>::stateBtnClick() {
    // With nothing selected, as after an empty list, the tap does nothing.
    if (!selectmodel_) return;
    // Any title other than the claim title is taken as the price button; the order event carries
    // the selected entry and the state button as its sender.
    if (stateBtn()->titleForState(ui::ControlStateNormal) != kOfferClaimTitle) {
        ZelPropsEventData data{foundation::Value(), {}, selectmodel_};
        data.sender = stateBtn();
        this->report(ZelPropsEventOrder, data);
        return;
    }
    // The reply's menu_id is used even when it is empty; only a null model falls back to "11".
    std::string menuId = model_ ? model_->menu_id.value_or("") : kCabinetMenuId;
    // One claim at a time: the button stays off until the answer is applied.
    this->viewModel()->sendGuarded(this->tapGuard(), {stateBtn()}, [&] {
        // The claim names the menu, the user, the selected entry's ID and the claim path. Success
        // shows a HUD status and asks for a reload of the whole menu, and failure does nothing.
        this->viewModel()->getpropInfiniteWithMenuIDInfoModelModelUrlSuccessBlockFailureBlock(
            menuId, this->userInfo(), selectmodel_->ID.value_or(""), kCabinetClaimPath,
            [weak = this->template weakSelf<ZelHallCell>(), menuId](const foundation::Value&) {
                ui::HUD::showErrorWithStatus("领取成功");
                // The success block holds the cell weakly and its own copy of menuId, so it
                // reloads the menu that was bound at the tap.
                if (auto self = weak.lock()) self->report(ZelPropsEventReload, cabinetReload(menuId));
            },
            [](const foundation::Value&) {});
    });
}

// Explicit instantiations for the two skins, paired with the extern declarations in the header so
// the template bodies are compiled only here.
template class ZelResourceCabinet<ZelPropsRightBaseCell>;
template class ZelResourceCabinet<ZelPorContentMallCell>;

// ---- landscape: a 2 x 2 grid and the rewards as text

const std::shared_ptr<ui::Label>& ZelResourceCabinetCell::ruleContent() {
    // The rule wraps onto as many lines as it needs (0 lines).
    if (!ruleContent_)
        ruleContent_ = makeLabel(ui::Font::named("FZZhengHeiS-B-GB", scale(9)),
                                 ui::Color::rgb255(140, 89, 56), ui::TextAlignment::Left, 0);
    return ruleContent_;
}

const std::shared_ptr<ui::ScrollView>& ZelResourceCabinetCell::scrollView() {
    if (!scrollView_) scrollView_ = ui::make<ui::ScrollView>();
    return scrollView_;
}

const std::shared_ptr<ui::Label>& ZelResourceCabinetCell::getnowTitle() {
    // The heading and list labels come from shared helpers at the landscape 9-unit size.
    if (!getnowTitle_) getnowTitle_ = offerRewardHeading(scale(9));
    return getnowTitle_;
}

const std::shared_ptr<ui::Label>& ZelResourceCabinetCell::getnowDesc() {
    if (!getnowDesc_) getnowDesc_ = offerRewardList(scale(9));
    return getnowDesc_;
}

const std::shared_ptr<ui::Label>& ZelResourceCabinetCell::getdayTitle() {
    if (!getdayTitle_) getdayTitle_ = offerRewardHeading(scale(9));
    return getdayTitle_;
}

const std::shared_ptr<ui::Label>& ZelResourceCabinetCell::getdayDesc() {
    if (!getdayDesc_) getdayDesc_ = offerRewardList(scale(9));
    return getdayDesc_;
}

std::shared_ptr<ZelResourceItemBtn> ZelResourceCabinetCell::makeEntryButton() {
    // Created at the landscape entry size; layoutCabinet moves each one to its grid place.
    return ui::make<ZelResourceBtn>(scaledRect(0, 0, 98, 105));
}

void ZelResourceCabinetCell::layoutCabinet() {
    const auto& content = cellContentImage();
    content->setImage(ui::Image::named("ZelFUNSDK.bundle/mall/bg_content"));
    content->setUserInteractionEnabled(true);
    // A 2 x 2 grid in design units: columns at 18 and 126 (98 wide, 10 apart) and rows at 7 and
    // 117 (105 tall, 5 apart).
    const ui::Point origins[] = {{18, 7}, {126, 7}, {18, 117}, {126, 117}};
    // origins has four places, one per button, matching the kEntryCount buttons that drawIt makes.
    for (std::size_t i = 0; i < welfarecellArray().size(); ++i) {
        const auto& button = welfarecellArray()[i];
        button->setFrame(scaledRect(origins[i].x, origins[i].y, 98, 105));
        button->setUserInteractionEnabled(true);
        content->addSubview(button);
    }
    // W and H are the content picture's scaled size, set by the base's drawIt before this runs.
    double W = content->frame().size.width, H = content->frame().size.height;
    content->addSubview(ruleContent());
    // The rule runs along the bottom 26 units of the content picture, left of the panel.
    ruleContent()->setFrame({scale(20), H - scale(26), scale(206), scale(26)});

    content->addSubview(descBg());
    descBg()->setImage(ui::Image::named("ZelFUNSDK.bundle/mall/bg_shopprop"));
    // The panel is right-aligned: it starts 206 units from the right edge and is 192 wide, which
    // leaves 14 units at the right.
    descBg()->setFrame({W - scale(206), scale(7), scale(192), scale(235)});
    ui::Size panel = descBg()->frame().size;

    descBg()->addSubview(scrollView());
    // Inset 23 units from the left, 20 from the right, 112 from the top and 60 from the bottom of
    // the panel, which leaves the lower band for the state buttons.
    scrollView()->setFrame({scale(23), scale(112), panel.width - scale(43), panel.height - scale(172)});
    scrollView()->setContentSize(scrollView()->frame().size);
    layoutOfferRewards(*scrollView(), rewardLabels(), {5, 8, 12, 24}, &ZelJHLandscapeScale);

    // The state buttons and countdown go inside the panel, so stateFrames gives their frames in
    // the panel's coordinates.
    stateViews().addTo(*descBg());
}

void ZelResourceCabinetCell::showPanel(bool shown) {
    // Landscape hides only the panel; the bind hides the grid's buttons separately.
    descBg()->setHidden(!shown);
}

void ZelResourceCabinetCell::showRule(const std::string& rule) {
    ruleContent()->setText(rule);
}

ZelOfferRewardLabels ZelResourceCabinetCell::rewardLabels() {
    return {getnowTitle(), getnowDesc(), getdayTitle(), getdayDesc()};
}

void ZelResourceCabinetCell::showRewards(const RPList& entry) {
    showOfferRewards(entry, rewardLabels(), *scrollView(), scrollView()->frame().size.width);
}

ZelOfferStateViews::Frames ZelResourceCabinetCell::stateFrames() {
    ui::Size panel = descBg()->frame().size;
    // The buttons sit 46 units above the panel's bottom and are 26 tall.
    double y = panel.height - scale(46);
    ui::Rect price{scale(27), y, scale(68), scale(26)};
    // With price at x 27 and 68 wide, the free button starts at 27 + 68 + 13 = 108 units.
    ui::Rect free{price.maxX() + scale(13), y, scale(68), scale(26)};
    // The single button is centred: half the panel's width, less half of its 68 units.
    return {.single = {panel.width / 2 - scale(34), y, scale(68), scale(26)},
            .price = price,
            .free = free,
            // The countdown a little above the buttons, clear of their rims.
            .count = {free.origin.x - scale(60), free.origin.y - scale(15), scale(128), scale(12)}};
}

// The landscape look uses 11-unit button text, a 10-unit countdown and plain titles.
ZelOfferStateViews::Look ZelResourceCabinetCell::stateLook() const {
    return {
        .scale = &ZelJHLandscapeScale,
        .portrait = false,
        .buttonFontSize = 11,
        .countFontSize = 10,
        .attributedStateTitle = false,
    };
}

// ---- portrait: a scrolling list and the rewards as tiles

const std::shared_ptr<ui::ImageView>& ZelPorResourceCabinetCell::leftBg() {
    if (!leftBg_) {
        leftBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/bg_resource"));
        leftBg_->setUserInteractionEnabled(true);
    }
    return leftBg_;
}

const std::shared_ptr<ui::ScrollView>& ZelPorResourceCabinetCell::leftScrollView() {
    if (!leftScrollView_) leftScrollView_ = ui::make<ui::ScrollView>();
    return leftScrollView_;
}

const std::shared_ptr<ZelItemStrip>& ZelPorResourceCabinetCell::getnowScrollView() {
    if (!getnowScrollView_) getnowScrollView_ = ui::make<ZelItemStrip>();
    return getnowScrollView_;
}

const std::shared_ptr<ZelItemStrip>& ZelPorResourceCabinetCell::getdayScrollView() {
    if (!getdayScrollView_) getdayScrollView_ = ui::make<ZelItemStrip>();
    return getdayScrollView_;
}

std::shared_ptr<ZelResourceItemBtn> ZelPorResourceCabinetCell::makeEntryButton() {
    return ui::make<ZelPorResourceBtn>(scaledRect(0, 0, 98, 95));
}

void ZelPorResourceCabinetCell::layoutCabinet() {
    const auto& content = contentView();
    content->addSubview(leftBg());
    // The backing is 374 units tall, while the scroll view shows 324 of its 380-unit content.
    leftBg()->setFrame(scaledRect(36, 5, 95, 374));
    content->addSubview(leftScrollView());
    leftScrollView()->setFrame(scaledRect(36, 5, 98, 324));
    leftScrollView()->setContentSize({scale(98), scale(380)});
    for (std::size_t i = 0; i < welfarecellArray().size(); ++i) {
        const auto& button = welfarecellArray()[i];
        // The buttons are stacked 95 apart, at y 0, 95, 190 and 285, so the fourth ends at 380,
        // the content height.
        button->setFrame(scaledRect(0, 95.0 * static_cast<double>(i), 98, 95));
        leftScrollView()->addSubview(button);
    }
    content->addSubview(descBg());
    descBg()->setImage(ui::Image::named("ZelFUNSDK.bundle/portrait/bg_shopprop"));
    descBg()->setFrame(scaledRect(135, 28, 205, 280));
    descBg()->addSubview(getnowScrollView());
    getnowScrollView()->setFrame(scaledRect(32, 30, 160, 68));
    descBg()->addSubview(getdayScrollView());
    getdayScrollView()->setFrame(scaledRect(32, 125, 160, 135));
    // Portrait places the state views on the content view, so its stateFrames are in content-view
    // coordinates.
    stateViews().addTo(*content);
}

void ZelPorResourceCabinetCell::showPanel(bool shown) {
    descBg()->setHidden(!shown);
    leftBg()->setHidden(!shown);
}

void ZelPorResourceCabinetCell::willSelect(ZelResourceItemBtn& button) {
    // A lower entry pulls the list up so that it shows whole.
    bool below = button.frame().maxY() > scale(324);
    leftScrollView()->setContentOffset({0, below ? scale(58) : 0}, true);
}

void ZelPorResourceCabinetCell::showRule(const std::string& rule) {
    // Portrait shows the rule in the base's bottom tip.
    bottomTips()->setText(rule);
}

void ZelPorResourceCabinetCell::showRewards(const RPList& entry) {
    auto fill = [this](ZelItemStrip& grid, const std::vector<std::shared_ptr<Items>>& rewards) {
        // The tile factory keeps its own copy of the reward list, so it does not rely on the entry
        // staying alive.
        auto shown = std::make_shared<const std::vector<std::shared_ptr<Items>>>(rewards);
        // Tiles are 52 x 65 units, three to a line.
        grid.setTiles(rewards.size(), {{0, 0, 52, 65}, 52, 65, 3, &ZelJHPortraitScale}, [shown](std::size_t i) {
            auto tile = ui::make<ZelPorPropsBtn>();
            tile->setModel((*shown)[i]);
            return tile;
        });
        // The height is one 65-unit row per three tiles, plus one more row. For example, 4 rewards
        // give 4 / 3 = 1, so 65 + 65 = 130 units.
        grid.setContentSize({scale(160), scale(static_cast<double>(rewards.size() / 3) * 65 + 65)});
    };
    // free_items fill the upper grid and items fill the lower one.
    fill(*getnowScrollView(), entry.free_items);
    fill(*getdayScrollView(), entry.items);
}

ZelOfferStateViews::Frames ZelPorResourceCabinetCell::stateFrames() {
    // Design-unit frames on the content view: free at 135 and price at 238 on one line, with
    // single at 190 between them.
    return {.single = scaledRect(190, 325, 88, 34),
            .price = scaledRect(238, 325, 88, 34),
            .free = scaledRect(135, 325, 88, 34),
            .count = scaledRect(130, 308, 90, 18)};
}

ZelOfferStateViews::Look ZelPorResourceCabinetCell::stateLook() const {
    return {
        .scale = &ZelJHPortraitScale,
        .portrait = true,
        .buttonFontSize = 13,
        .countFontSize = 13,
        .attributedStateTitle = false,
    };
}

void registerResourceCabinet() {
    // Registers both cells for menu 11, the landscape cell with false and the portrait cell with
    // true, each under its class name.
    ZelHallCellClasses::registerFeature<ZelResourceCabinetCell>(11, false, "ZelResourceCabinetCell");
    ZelHallCellClasses::registerFeature<ZelPorResourceCabinetCell>(11, true, "ZelPorResourceCabinetCell");
}

}  // namespace mall
