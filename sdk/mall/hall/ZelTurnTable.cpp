/*
 * Runs the prize wheel shared by the hall's menus 12 and 13, with a ZelTurnTableConfig choosing
 * the draw URL, images, popup kind and the optional advert, centre gift and progress bar. It
 * builds its views lazily and lays them out for the landscape or portrait cell it serves. bind
 * takes the menu's model, fills the slots, badge, texts and bar, and shows or hides the whole
 * wheel. A draw button sends the draw request, and the prizes won start a timed spin in wheel_; at
 * its end the buttons take draws again, the cell reports a reload of the menu and a popup shows
 * the prizes. drawing_ blocks further draws from the request until the spin ends, and each
 * callback acts only while the cell is still alive.
 */
#include "sdk/mall/hall/ZelTurnTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/Dispatch.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelFloatTipView.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/hall/ZelHallCellClasses.h"
#include "sdk/mall/hall/ZelTurnTableGiftView.h"

namespace mall {

// Menu 12's wheel shows an advert banner in landscape and has no centre gift or progress bar.
const ZelTurnTableConfig kZelWelfareTurnTable{
    .menuId = "12",
    .drawUrl = "/getprop/welfare",
    .popupKind = 12,
    .wheelImage = "ZelFUNSDK.bundle/mall/turnable_welfare",
    .centerPropsImage = "ZelFUNSDK.bundle/mall/bg_welfareitem",
    .centerMaskingOrigin = {92, 90},
    .welfareBgRightInset = 21,
    .giftContentSize = {138, 134},
    .hasAdvert = true,
    .hasCentreGift = false,
};
// Menu 13's wheel has a centre gift and a progress bar and no advert; its popup kind is 13.
const ZelTurnTableConfig kZelSuperTurnTable{
    .menuId = "13",
    .drawUrl = "/getprop/superwelfare",
    .popupKind = 13,
    .wheelImage = "ZelFUNSDK.bundle/mall/turnable_super",
    .centerPropsImage = "ZelFUNSDK.bundle/mall/bg_superwelfareitem",
    .centerMaskingOrigin = {94, 88},
    .welfareBgRightInset = 17,
    .giftContentSize = {145, 128},
    .hasAdvert = false,
    .hasCentreGift = true,
};

namespace {

// Right edge of a rect: a rect at x 34 with width 265 gives 299.
double maxX(const ui::Rect& r) { return r.origin.x + r.size.width; }
double maxY(const ui::Rect& r) { return r.origin.y + r.size.height; }

// Reload payload that carries only the menu id as its value.
ZelPropsEventData turnTableReload(const std::string& menuId) {
    return {foundation::Value(menuId), {}, nullptr};
}

}  // namespace

// Orientation is fixed here from the cell's type. Every frame choice and every portrait image
// below reads portrait_.
ZelTurnTable::ZelTurnTable(ZelHallCell& cell, const ZelTurnTableConfig& config)
    : cell_(cell), config_(config), portrait_(dynamic_cast<ZelPorContentMallCell*>(&cell) != nullptr) {}

// ---- views

std::shared_ptr<ui::ImageView> ZelTurnTable::image(const char* name, bool interactive) const {
    // A null name gives an empty image view; the centre views use this and are filled later from a
    // URL.
    auto view = ui::make<ui::ImageView>(name ? ui::Image::named(name) : nullptr);
    view->setUserInteractionEnabled(interactive);
    return view;
}

// Each view getter builds its view on the first call and then returns the same object, so drawIt,
// bind and the tap handlers all touch one instance.
const std::shared_ptr<ui::ImageView>& ZelTurnTable::turnableBg() {
    if (!turnableBg_) turnableBg_ = image(config_.wheelImage, true);
    return turnableBg_;
}

const std::shared_ptr<ui::ImageView>& ZelTurnTable::advertBg() {
    if (!advertBg_) advertBg_ = image("ZelFUNSDK.bundle/mall/bg_welfareadvi", true);
    return advertBg_;
}

const std::shared_ptr<ui::ImageView>& ZelTurnTable::welfareBg() {
    if (!welfareBg_)
        welfareBg_ = image(portrait_ ? "ZelFUNSDK.bundle/portrait/frame_welfaregift"
                                     : "ZelFUNSDK.bundle/mall/frame_welfaregift",
                           true);
    return welfareBg_;
}

const std::shared_ptr<ui::ImageView>& ZelTurnTable::welfare_numsBg() {
    if (!welfare_numsBg_) welfare_numsBg_ = image("ZelFUNSDK.bundle/mall/frame_welfare_key");
    return welfare_numsBg_;
}

const std::shared_ptr<ui::Label>& ZelTurnTable::welfare_nums() {
    if (!welfare_nums_) {
        welfare_nums_ = makeLabel(ui::Font::named("FZLanTingKanHei-R-GBK", s(12)),
                                  ui::Color::rgb255(164, 70, 56), ui::TextAlignment::Center);
    }
    return welfare_nums_;
}

// The button keeps its own draw count (1 or 5). The weak cell is checked so that lottery never
// runs after the cell is gone.
std::shared_ptr<ui::Button> ZelTurnTable::drawButton(const char* title, int draws) {
    auto button = ui::make<ui::Button>();
    button->setTitle(title);
    button->setTitleColor(ui::Color::rgb255(143, 62, 13));
    button->titleLabel()->setFont(ui::Font::named("FZZhengHeiS-B-GB", s(11)));
    auto background = ui::Image::named("ZelFUNSDK.bundle/mall/btn_lottery_normal");
    button->setBackgroundImage(background, ui::ControlStateNormal);
    // The same background image is used for the highlighted state, so a press does not swap the
    // image.
    button->setBackgroundImage(background, ui::ControlStateHighlighted);
    // A press that ends outside the button draws too.
    button->addTarget(
        [weak = cell_.weakSelf<ZelHallCell>(), this, draws](ui::Control&) {
            if (weak.lock()) lottery(draws);
        },
        ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside);
    return button;
}

const std::shared_ptr<ui::Button>& ZelTurnTable::lotteryBtnOne() {
    if (!lotteryBtnOne_) lotteryBtnOne_ = drawButton("点击单抽", 1);
    return lotteryBtnOne_;
}

const std::shared_ptr<ui::Button>& ZelTurnTable::lotteryBtnfive() {
    if (!lotteryBtnfive_) lotteryBtnfive_ = drawButton("点击五连抽", 5);
    return lotteryBtnfive_;
}

const std::shared_ptr<ui::ImageView>& ZelTurnTable::centerPropsBg() {
    if (!centerPropsBg_) centerPropsBg_ = image(config_.centerPropsImage, true);
    return centerPropsBg_;
}

// A tap on the centre plate opens a tip for the centre item. A recognizer with no view is ignored.
const std::shared_ptr<ui::ImageView>& ZelTurnTable::centerImg() {
    if (!centerImg_) {
        centerImg_ = image(nullptr, true);
        centerImg_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
            [weak = cell_.weakSelf<ZelHallCell>(), this](ui::GestureRecognizer& tap) {
                if (weak.lock() && tap.view()) tapCenterImg(*tap.view());
            }));
    }
    return centerImg_;
}

const std::shared_ptr<ui::ImageView>& ZelTurnTable::centerMasking() {
    if (!centerMasking_) centerMasking_ = image("ZelFUNSDK.bundle/mall/bg_turmable_cmasking", true);
    return centerMasking_;
}

const std::shared_ptr<ui::ImageView>& ZelTurnTable::floatImg() {
    if (!floatImg_) floatImg_ = image("ZelFUNSDK.bundle/mall/img_handshank");
    return floatImg_;
}

const std::shared_ptr<ui::Label>& ZelTurnTable::giftTitle() {
    if (!giftTitle_) {
        giftTitle_ = makeLabel(ui::Font::named("FZLanTingKanHei-R-GBK", s(13)),
                               ui::Color::rgb255(160, 66, 36), ui::TextAlignment::Left, 0);
    }
    return giftTitle_;
}

const std::shared_ptr<ui::TextView>& ZelTurnTable::giftContent() {
    if (!giftContent_) {
        giftContent_ = ui::make<ui::TextView>();
        giftContent_->setBackgroundColor(ui::Color::clear());
        giftContent_->setFont(ui::Font::named("FZLanTingKanHei-R-GBK", s(10)));
        giftContent_->setTextColor(ui::Color::rgb255(164, 70, 56));
        giftContent_->setTextAlignment(ui::TextAlignment::Left);
        giftContent_->setEditable(false);
    }
    return giftContent_;
}

// A tap on the centre gift (menu 13 only) claims the super gift through tapCenterGift.
const std::shared_ptr<ui::ImageView>& ZelTurnTable::centerGift() {
    if (!centerGift_) {
        centerGift_ = image(nullptr, true);
        centerGift_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
            [weak = cell_.weakSelf<ZelHallCell>(), this](ui::GestureRecognizer&) {
                if (weak.lock()) tapCenterGift();
            }));
    }
    return centerGift_;
}

// Portrait uses its own bar images because the bar there stands upright (14 wide, 146 high).
const std::shared_ptr<ui::ImageView>& ZelTurnTable::progressBg() {
    if (!progressBg_)
        progressBg_ = image(portrait_ ? "ZelFUNSDK.bundle/portrait/progress_super_bg"
                                      : "ZelFUNSDK.bundle/mall/progress_super_bg");
    return progressBg_;
}

const std::shared_ptr<ui::ImageView>& ZelTurnTable::progress() {
    if (!progress_)
        progress_ = image(portrait_ ? "ZelFUNSDK.bundle/portrait/progress_super" : "ZelFUNSDK.bundle/mall/progress_super");
    return progress_;
}

const std::shared_ptr<ui::Label>& ZelTurnTable::progressLabel() {
    if (!progressLabel_) {
        progressLabel_ = makeLabel(ui::Font::named("FZZhengHeiS-B-GB", s(10)),
                                   ui::Color::rgb255(255, 253, 251), ui::TextAlignment::Center);
    }
    return progressLabel_;
}

// ---- layout

void ZelTurnTable::drawIt() {
    // In landscape, the cell's content image frame (cci) anchors the badge, advert, gift panel and
    // buttons. In portrait, cci stays an empty rect and the fixed portrait frames are used
    // instead.
    const auto& content = cell_.contentView();
    std::shared_ptr<ui::ImageView> contentImage;
    if (auto landscape = dynamic_cast<ZelPropsRightBaseCell*>(&cell_)) {
        contentImage = landscape->cellContentImage();
        contentImage->setImage(ui::Image::named("ZelFUNSDK.bundle/mall/bg_con_turnable"));
    }
    ui::Rect cci = contentImage ? contentImage->frame() : ui::Rect{};

    content->addSubview(turnableBg());
    turnableBg()->setFrame(portrait_ ? sr(30, 5, 265, 285) : sr(34, 80, 265, 285));
    ui::Rect wheel = turnableBg()->frame();

    content->addSubview(floatImg());
    // The float image sits near the wheel's top-right corner, 80 units in from its right edge and
    // 12 down.
    floatImg()->setFrame({maxX(wheel) - s(80), wheel.origin.y + s(12), s(58), s(52)});

    content->addSubview(welfare_numsBg());
    welfare_numsBg()->setFrame(portrait_ ? ui::Rect{s(266), 5, s(70), s(27)}
                                         : ui::Rect{cci.origin.x + 2, cci.origin.y + 2, s(70), s(27)});
    welfare_numsBg()->addSubview(welfare_nums());
    ui::Rect badge = welfare_numsBg()->frame();
    // The count text starts 26 units into the badge, leaving the badge's left part clear.
    welfare_nums()->setFrame({s(26), 0, badge.size.width - s(26), badge.size.height});

    if (config_.hasAdvert && !portrait_) {
        content->addSubview(advertBg());
        advertBg()->setFrame({maxX(cci) - s(156), cci.origin.y + s(2), s(146), s(43)});
    }

    content->addSubview(welfareBg());
    welfareBg()->setFrame(portrait_ ? sr(40, 268, 208, 115)
                                    : ui::Rect{maxX(wheel) - s(config_.welfareBgRightInset), cci.origin.y + s(20),
                                               s(186), s(198)});
    welfareBg()->addSubview(giftTitle());
    giftTitle()->setFrame(portrait_ ? sr(12, 8, 190, 15) : sr(24, 37, 135, 15));
    welfareBg()->addSubview(giftContent());
    ui::Rect title = giftTitle()->frame();
    // This first content frame is replaced in bindTexts, which sizes it from
    // config_.giftContentSize and the measured title.
    ui::Size contentSize = portrait_ ? ui::Size{190, 100}
                           : config_.hasCentreGift ? ui::Size{140, 130}
                                                   : ui::Size{135, 134};
    giftContent()->setFrame({title.origin.x, maxY(title), s(contentSize.width), s(contentSize.height)});

    content->addSubview(lotteryBtnfive());
    // In portrait, the five-draw button sits at x 260 (375 − 115), 5 units under the wheel, and
    // the single draw goes 25 units under it. In landscape both sit 30 units above the content
    // image's bottom, the single draw 86 units left of the five-draw button.
    lotteryBtnfive()->setFrame(portrait_ ? ui::Rect{s(375 - 115), maxY(wheel) + s(5), s(68), s(26)}
                                         : ui::Rect{maxX(cci) - s(76), maxY(cci) - s(30), s(68), s(26)});
    ui::Rect five = lotteryBtnfive()->frame();
    content->addSubview(lotteryBtnOne());
    lotteryBtnOne()->setFrame(portrait_ ? ui::Rect{five.origin.x, maxY(five) + s(25), s(68), s(26)}
                                        : ui::Rect{five.origin.x - s(86), maxY(cci) - s(30), s(68), s(26)});

    wheel_.buildRing(*turnableBg(),
                     {sr(0, 0, 93, 118), s(16), "ZelFUNSDK.bundle/mall/arrow_welfare", -std::numbers::pi});

    turnableBg()->addSubview(centerMasking());
    // The 77 × 77 centre plate sits at a per-config origin. The prop background fills it, and the
    // 30 × 30 centre icon sits at 23, 22 inside it.
    centerMasking()->setFrame(sr(config_.centerMaskingOrigin.x, config_.centerMaskingOrigin.y, 77, 77));
    centerMasking()->addSubview(centerPropsBg());
    centerPropsBg()->setFrame({0, 0, centerMasking()->frame().size.width, centerMasking()->frame().size.height});
    centerMasking()->addSubview(centerImg());
    centerImg()->setFrame(sr(23, 22, 30, 30));

    // Menu 12 stops here; only a config with a centre gift gets the progress bar and the gift
    // button.
    if (!config_.hasCentreGift) return;
    content->addSubview(progressBg());
    progressBg()->setFrame(portrait_ ? sr(307, 105, 14, 146)
                                     : ui::Rect{welfareBg()->frame().origin.x + s(18), cci.origin.y + s(23), s(146),
                                                s(14)});
    progressBg()->addSubview(progress());
    progress()->setFrame(portrait_ ? sr(0, 0, 14, 146) : sr(0, 0, 146, 14));
    progressBg()->addSubview(progressLabel());
    progressLabel()->setFrame(sr(0, 0, 146, 14));
    if (portrait_) {
        // Laid along the vertical bar, reading upwards.
        progressLabel()->setAnchorPoint({1, 1});
        progressLabel()->setCenter({0, progressBg()->frame().size.height});
        progressLabel()->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
    }
    content->addSubview(centerGift());
    centerGift()->setFrame(portrait_ ? ui::Rect{maxX(wheel), s(230), s(38), s(38)}
                                     : ui::Rect{welfareBg()->frame().origin.x, cci.origin.y + s(10), s(38), s(38)});
}

// ---- binding

ZelTurnTable::Info ZelTurnTable::info() const {
    // Picks fields by model type. The welfare model gives its rare item as the centre and zero
    // used/needed counts. The super model gives select_extra_items as the centre and its used and
    // extra counts for the bar. Any other model, or one without menu_info, leaves Info with no
    // items.
    Info info;
    if (auto welfare = std::dynamic_pointer_cast<ZelTurnTablePropsModel>(model_); welfare && welfare->menu_info) {
        const auto& m = *welfare->menu_info;
        info = {&m.items, m.welfare_nums, m.title, m.rule_content, m.rare_items, 0, 0};
    } else if (auto super = std::dynamic_pointer_cast<ZelSuperTurnTableModel>(model_); super && super->menu_info) {
        const auto& m = *super->menu_info;
        info = {&m.items, m.super_welfare_nums, m.title, m.rule_content, m.select_extra_items,
                m.super_welfare_nums_use, m.extra_items_nums};
    }
    return info;
}

// These views are shown or hidden together by bind. The advert joins only for a landscape advert
// config, and the progress bar only for a centre-gift config.
std::vector<std::shared_ptr<ui::View>> ZelTurnTable::wheelViews() {
    std::vector<std::shared_ptr<ui::View>> views{turnableBg(),     floatImg(),      welfareBg(),
                                                 welfare_numsBg(), lotteryBtnOne(), lotteryBtnfive()};
    if (config_.hasAdvert && !portrait_) views.push_back(advertBg());
    if (config_.hasCentreGift) views.push_back(progressBg());
    return views;
}

// Other menu ids are ignored. When the menu's model is missing, the model is cleared and the views
// keep what they last showed.
void ZelTurnTable::bind(const std::string& menuId, const ZelHallCell::ModelCache& data) {
    if (menuId != config_.menuId) return;
    auto found = data.find(menuId);
    model_ = found == data.end() ? nullptr : found->second;
    if (!model_) return;
    // The daily gift and the tip text are bound before the item check, so they show even when the
    // wheel is empty.
    cell_.bindDayGift(model_);
    if (auto landscape = dynamic_cast<ZelPropsRightBaseCell*>(&cell_))
        landscape->topTipLabel()->setText(model_->rule_1.value_or(""));
    else if (auto portrait = dynamic_cast<ZelPorContentMallCell*>(&cell_))
        portrait->bottomTips()->setText(model_->rule_2.value_or(""));
    // A reused cell with no draw under way takes draws again.
    if (!drawing_) setDrawButtonsEnabled(true);

    Info wheel = info();
    // With no items, the empty label is shown and the wheel views are hidden; the texts and slots
    // are left as they were.
    if (!wheel.items || wheel.items->empty()) {
        cell_.nosetLabel()->setHidden(false);
        for (const auto& view : wheelViews()) view->setHidden(true);
        return;
    }
    for (const auto& view : wheelViews()) view->setHidden(false);
    welfare_nums()->setText(std::to_string(wheel.count));

    // Slots are filled only when the prize count equals the slot count; for example, 8 slots take
    // 8 items. A null prize is still handed to its slot, but its name label is not touched.
    if (welfarecellArray().size() == wheel.items->size()) {
        for (std::size_t k = 0; k < welfarecellArray().size(); ++k) {
            const auto& prize = (*wheel.items)[k];
            const auto& slot = welfarecellArray()[k];
            slot->setItem(prize);
            if (!prize) continue;
            // Shows text such as "Gold * 3". Middle truncation keeps the amount visible on a long
            // name.
            slot->name()->setText(prize->name.value_or("") + " * " + std::to_string(prize->amount));
            slot->name()->setLineBreakMode(ui::LineBreakMode::TruncateMiddle);
        }
    }
    // The same icon URL goes to the centre plate and, for menu 13, to the centre gift. An absent
    // centre item gives an empty URL.
    std::string centreIcon = wheel.centre ? wheel.centre->icon.value_or("") : "";
    centerImg()->setImageWithURL(centreIcon);
    if (config_.hasCentreGift) {
        centerGift()->setImageWithURL(centreIcon);
        bindProgress(wheel.used, wheel.needed);
    }
    bindTexts(wheel);
}

// Fill is measured in design units along kProgressLength. Used 3 of needed 10 gives 0.3 of the
// length and "3/10"; used 12 of 10 gives the full length and "10/10"; needed 0 gives an empty bar
// and "0/0" for a positive count.
ZelTurnTableProgress ZelTurnTable::progressFor(long used, long needed) {
    float fill = 0;
    if (needed != 0) {
        float ratio = static_cast<float>(used) / static_cast<float>(needed);
        fill = ratio >= 1 ? static_cast<float>(kProgressLength) : ratio * static_cast<float>(kProgressLength);
    }
    // A negative count never gives a negative width.
    fill = std::clamp(fill, 0.0f, static_cast<float>(kProgressLength));
    return {fill, std::to_string(std::min(used, needed)) + "/" + std::to_string(needed)};
}

// In portrait the bar grows upward, so its top sits at the scaled length minus the fill. In
// landscape it grows from the left.
void ZelTurnTable::bindProgress(long used, long needed) {
    auto bar = progressFor(used, needed);
    double f = s(bar.fill);
    if (portrait_) {
        progress()->setFrame({0, s(kProgressLength) - f, s(14), f});
        ui::TextAttributes style;
        style.font = ui::Font::named("FZZhengHeiS-B-GB", s(12));
        style.foregroundColor = ui::Color::rgb255(255, 253, 251);
        style.strokeWidth = -2;
        style.strokeColor = ui::Color::rgb255(178, 110, 70);
        progressLabel()->setAttributedText(ui::AttributedString(bar.text, style));
    } else {
        progress()->setFrame({0, 0, f, s(14)});
        progressLabel()->setText(bar.text);
    }
}

// The title is measured at width 135, with three lines at most, and its frame is that height
// rounded up plus 5.
void ZelTurnTable::bindTexts(const Info& wheel) {
    std::string title = wheel.title.value_or("");
    giftTitle()->setText(title);
    giftContent()->setText(wheel.ruleContent.value_or(""));
    // A title of three lines at most: the rule text below keeps its place.
    double h = ui::measureText(title, giftTitle()->font(), s(135), 3).height;
    if (portrait_) giftTitle()->setFrame({s(12), s(8), s(190), std::ceil(h) + 5});
    else giftTitle()->setFrame({s(24), s(34), s(135), std::ceil(h) + 5});
    ui::Rect t = giftTitle()->frame();
    ui::Size box = portrait_ ? ui::Size{190, 100} : config_.giftContentSize;
    // The rule text starts under the title and ends where it ends under a one-line title:
    // a longer title leaves the rule less room (it scrolls), not the draw buttons below.
    const double oneLine = std::ceil(ui::measureText(title.empty() ? " " : title, giftTitle()->font(), 0, 1).height) + 5;
    const double taller = std::max(0.0, t.size.height - oneLine);
    giftContent()->setFrame(
        {t.origin.x - s(4), maxY(t) - s(4), s(box.width), std::max(s(box.height) - taller, s(box.height) / 3)});
}

// ---- draws and spin

void ZelTurnTable::setDrawButtonsEnabled(bool enabled) {
    // Only touch handling is switched, on both buttons together.
    lotteryBtnOne()->setUserInteractionEnabled(enabled);
    lotteryBtnfive()->setUserInteractionEnabled(enabled);
}

// Ignored without a model or while a draw or spin is under way. drawing_ is set before the
// request, so a second tap during the request is dropped. The last draw's prizes are cleared, and
// the request sends "5" or "1".
void ZelTurnTable::lottery(int draws) {
    if (!model_ || drawing_) return;
    drawing_ = true;
    setDrawButtonsEnabled(false);
    tempGiftArray_.clear();
    auto weak = cell_.weakSelf<ZelHallCell>();
    cell_.handleModel()->getpropWelfareWithMenuIDTurnTimeInfoModelUrlSuccessBlockFailureBlock(
        model_->menu_id.value_or(""), draws == 5 ? "5" : "1", cell_.userInfo(), config_.drawUrl,
        [weak, this, draws](const std::vector<std::shared_ptr<Items>>& prizes) {
            if (!weak.lock()) return;
            tempGiftArray_ = prizes;
            if (prizes.empty()) {
                // Nothing won: no spin, the wheel takes draws again.
                drawing_ = false;
                setDrawButtonsEnabled(true);
                return;
            }
            // Five draws spin for kFiveStopTime and a single draw for kSingleStopTime.
            lotteryActionWithStopTime(draws == 5 ? kFiveStopTime : kSingleStopTime);
        },
        [weak, this](const foundation::Value& reason) {
            // On failure, the wheel takes draws again and the server's reason is shown as an
            // error.
            if (!weak.lock()) return;
            drawing_ = false;
            setDrawButtonsEnabled(true);
            ui::HUD::showErrorWithStatus(reason.stringValue());
        });
}

void ZelTurnTable::lotteryActionWithStopTime(int stopTime) {
    drawing_ = true;
    // The timer keeps the cell until the spin ends.
    wheel_.spin(kStepInterval, stopTime, [cell = cell_.sharedSelf<ZelHallCell>(), this] { startAnimation(); });
}

// Each timer tick advances the wheel one step; the spin ends when step reports that it has reached
// its stop.
void ZelTurnTable::startAnimation() {
    if (wheel_.step()) endSpin();
}

// The timer stops and the buttons take draws again. The reload lets the window refresh the menu's
// counts, and the popup shows this draw's prizes with the config's popup kind.
void ZelTurnTable::endSpin() {
    wheel_.stop();
    drawing_ = false;
    setDrawButtonsEnabled(true);
    if (model_) cell_.report(ZelPropsEventReload, turnTableReload(model_->menu_id.value_or("")));
    auto popup = ui::make<ZelTurnTableGiftView>();
    popup->binData(tempGiftArray_, config_.popupKind);
    popup->setMoreBlock([] {});
    popup->show();
}

// ---- centre and daily gift

void ZelTurnTable::tapCenterImg(const ui::View& tapped) {
    // centre plate, wheel, content view, the cell
    ui::View* host = tapped.superview();
    for (int i = 1; i < 4 && host; ++i) host = host->superview();
    // If the view chain is shorter than the expected four levels, no tip is shown.
    if (!host) return;
    auto tip = ZelFloatTipView::create();
    tip->setModel(info().centre);
    tip->showInHost(host->sharedSelf<ui::View>(), tapped, ZelFloatTipView::Placement::Beside);
}

// The claim sends the centre item's mid, or an empty mid when there is no centre item.
void ZelTurnTable::tapCenterGift() {
    Info wheel = info();
    std::string mid = wheel.centre ? wheel.centre->mid.value_or("") : "";
    // One claim at a time, whatever its answer.
    const auto ticket = cell_.tapGuard().begin();
    // While an earlier claim is still unanswered, begin gives no ticket and the tap does nothing.
    if (!ticket) return;
    // answered runs on both success and failure, so the guard always reopens after the server
    // replies.
    auto answered = cell_.tapGuard().ending(ticket);
    cell_.handleModel()->getsuperpropWelfareWithMIDInfoModelSuccessBlockFailureBlock(
        mid, cell_.userInfo(),
        [weak = cell_.weakSelf<ZelHallCell>(), menuId = std::string(config_.menuId),
         answered](const foundation::Value&) {
            answered();
            // The reload is posted to the main queue and skipped if the cell is gone by the time
            // it runs.
            foundation::dispatch::mainQueue()->async([weak, menuId] {
                if (auto cell = weak.lock()) cell->report(ZelPropsEventReload, turnTableReload(menuId));
            });
        },
        [answered](const foundation::Value&) { answered(); });
}

// The claim uses whatever model bind last set, which is null before any bind.
void ZelTurnTable::dayGiftImageClick() { cell_.claimDayGift(model_); }

void registerTurnTables() {
    // Each menu registers a landscape cell (false) and a portrait cell (true), four cells in all.
    ZelHallCellClasses::registerFeature<ZelWelfareTurnTableCell>(12, false, "ZelWelfareTurnTableCell");
    ZelHallCellClasses::registerFeature<ZelPorWelfareTurnTableCell>(12, true, "ZelPorWelfareTurnTableCell");
    ZelHallCellClasses::registerFeature<ZelSuperTurnTableCell>(13, false, "ZelSuperTurnTableCell");
    ZelHallCellClasses::registerFeature<ZelPorSuperTurnTableCell>(13, true, "ZelPorSuperTurnTableCell");
}

}  // namespace mall
