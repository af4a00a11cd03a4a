/*
 * Builds the buy-gift turntable (menu 15) for both skins from one template: lazily made views that
 * each skin's layoutViews places, a ring of prize slots around a tappable rare prize, the
 * remaining-draw count and a panel of count-reward rows. Binding takes the menu's model and fills
 * the slots, the centre and the rows. A draw, from the lottery button or from the prize popup's
 * "more", passes drawGuard_, spins the wheel, reports a reload of menu 15 and shows the won prizes
 * in a popup. Closing that popup runs the mail progress bar. Both cells register under feature 15.
 */
#include "sdk/mall/hall/ZelBugTurnTableCell.h"

#include <numbers>

#include "platform/foundation/Dispatch.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Image.h"
#include "sdk/mall/core/UIViewFrame.h"
#include "sdk/mall/core/views/ZelFloatTipView.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/mall/hall/ZelBugDescView.h"
#include "sdk/mall/hall/ZelHallCellClasses.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

namespace {

constexpr const char* kTurnTableMenuId = "15";

// The reload event that both the spin's end and the reward rows send to the owner: type
// ZelPropsEventReload with the menu id "15" as its value.
ZelPropsEventData bugTurnTableReload() {
    return {foundation::Value(kTurnTableMenuId), {}, nullptr};
}

}  // namespace

// ---- views

template <class Skin>
std::shared_ptr<ui::ImageView> ZelBugTurnTable<Skin>::image(const char* name, bool interactive) const {
    // A null name gives an image view with no image; the centre image uses this and gets its
    // picture from a URL at binding.
    auto view = ui::make<ui::ImageView>(name ? ui::Image::named(name) : nullptr);
    view->setUserInteractionEnabled(interactive);
    return view;
}

template <class Skin>
const std::shared_ptr<ui::Label>& ZelBugTurnTable<Skin>::topTipRuleLabel() {
    if (!topTipRuleLabel_) {
        // Each accessor below builds its view on first call and returns the same one afterwards,
        // so layout, binding and callbacks may call them in any order.
        topTipRuleLabel_ = makeLabel(ui::Font::named("FZLanTingHeiS-H-GB", this->scale(9)),
                                     ui::Color::rgb255(218, 214, 211), ui::TextAlignment::Left, 0);
    }
    return topTipRuleLabel_;
}

template <class Skin>
const std::shared_ptr<ZelItemStrip>& ZelBugTurnTable<Skin>::scrollView() {
    if (!scrollView_) scrollView_ = ui::make<ZelItemStrip>();
    return scrollView_;
}

template <class Skin>
const std::shared_ptr<ui::ImageView>& ZelBugTurnTable<Skin>::turnableBg() {
    if (!turnableBg_) turnableBg_ = image("ZelFUNSDK.bundle/mall/turnable_bug", true);
    return turnableBg_;
}

template <class Skin>
const std::shared_ptr<ui::ImageView>& ZelBugTurnTable<Skin>::buggiftBg() {
    // Each skin has its own gift-panel frame; kPortrait picks it at compile time.
    if (!buggiftBg_)
        buggiftBg_ = image(
            kPortrait ? "ZelFUNSDK.bundle/portrait/frame_welfaregift" : "ZelFUNSDK.bundle/mall/frame_buggift",
            true);
    return buggiftBg_;
}

template <class Skin>
const std::shared_ptr<ui::ImageView>& ZelBugTurnTable<Skin>::welfare_numsBg() {
    if (!welfare_numsBg_)
        welfare_numsBg_ = image(kPortrait ? "ZelFUNSDK.bundle/mall/frame_welfare_key"
                                          : "ZelFUNSDK.bundle/mall/frame_welfare_nums");
    return welfare_numsBg_;
}

template <class Skin>
const std::shared_ptr<ui::Label>& ZelBugTurnTable<Skin>::welfare_nums() {
    if (!welfare_nums_) {
        welfare_nums_ = makeLabel(ui::Font::named("FZLanTingKanHei-R-GBK", this->scale(12)),
                                  ui::Color::rgb255(164, 70, 56), ui::TextAlignment::Center);
    }
    return welfare_nums_;
}

template <class Skin>
const std::shared_ptr<ui::Button>& ZelBugTurnTable<Skin>::lotteryBtn() {
    if (!lotteryBtn_) {
        lotteryBtn_ = ui::make<ui::Button>();
        // The same image is set for the normal and highlighted states, so a press does not change
        // the picture.
        auto background = ui::Image::named("ZelFUNSDK.bundle/mall/btn_lottery_click");
        lotteryBtn_->setBackgroundImage(background, ui::ControlStateNormal);
        lotteryBtn_->setBackgroundImage(background, ui::ControlStateHighlighted);
        // In portrait a press that ends outside the button draws too.
        unsigned events = ui::ControlEventTouchUpInside;
        if constexpr (kPortrait) events |= ui::ControlEventTouchUpOutside;
        lotteryBtn_->addTarget(
            [weak = this->template weakSelf<ZelBugTurnTable>()](ui::Control&) {
                // Holds the cell weakly, so the button does not keep a removed cell alive.
                if (auto self = weak.lock()) self->lotteryBtnClick();
            },
            events);
    }
    return lotteryBtn_;
}

template <class Skin>
const std::shared_ptr<ui::Label>& ZelBugTurnTable<Skin>::bugGiftTitle() {
    if (!bugGiftTitle_) {
        bugGiftTitle_ = makeLabel(ui::Font::named("FZLanTingKanHei-R-GBK", this->scale(12)),
                                  ui::Color::rgb255(160, 66, 36), ui::TextAlignment::Left);
    }
    return bugGiftTitle_;
}

template <class Skin>
const std::shared_ptr<ui::Label>& ZelBugTurnTable<Skin>::bugGiftTips() {
    if (!bugGiftTips_) {
        if constexpr (kPortrait) {
            bugGiftTips_ = makeLabel(ui::Font::named("FZZhengHeiS-B-GB", this->scale(10)),
                                     ui::Color::rgb255(158, 79, 45), ui::TextAlignment::Left, 0);
            // Portrait shows the tip on one line, with a space; landscape breaks it into two
            // lines.
            bugGiftTips_->setText("每隔15秒系统将为您自动领取一次奖励 请注意查收邮件");
        } else {
            bugGiftTips_ = makeLabel(ui::Font::named("FZLanTingKanHei-R-GBK", this->scale(9)),
                                     ui::Color::rgb255(164, 70, 56), ui::TextAlignment::Left, 0);
            bugGiftTips_->setText("每隔15秒系统将为您自动领取一次奖励\n请注意查收邮件");
        }
    }
    return bugGiftTips_;
}

template <class Skin>
const std::shared_ptr<ui::Label>& ZelBugTurnTable<Skin>::mailTips() {
    if (!mailTips_) {
        mailTips_ = makeLabel(ui::Font::named("FZLanTingKanHei-R-GBK", this->scale(9)),
                              ui::Color::rgb255(164, 70, 56), ui::TextAlignment::Center);
        mailTips_->setText("邮件发送中...");
        // Hidden until a prize popup is closed; animationMail hides it again after its last run.
        mailTips_->setHidden(true);
    }
    return mailTips_;
}

template <class Skin>
const std::shared_ptr<ui::ImageView>& ZelBugTurnTable<Skin>::mailBg() {
    if (!mailBg_) {
        mailBg_ = image("ZelFUNSDK.bundle/mall/progress_bug");
        // Clipping keeps the progress bar, which grows to the full width, inside the frame.
        mailBg_->setClipsToBounds(true);
        mailBg_->setHidden(true);
    }
    return mailBg_;
}

template <class Skin>
const std::shared_ptr<ui::ImageView>& ZelBugTurnTable<Skin>::progressBg() {
    if (!progressBg_) progressBg_ = image("ZelFUNSDK.bundle/mall/progress_bug_send");
    return progressBg_;
}

template <class Skin>
const std::shared_ptr<ui::ImageView>& ZelBugTurnTable<Skin>::centerPropsBg() {
    if (!centerPropsBg_) centerPropsBg_ = image("ZelFUNSDK.bundle/mall/bg_bugwelfareitem", true);
    return centerPropsBg_;
}

template <class Skin>
const std::shared_ptr<ui::ImageView>& ZelBugTurnTable<Skin>::centerImg() {
    if (!centerImg_) {
        centerImg_ = image(nullptr, true);
        centerImg_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
            [weak = this->template weakSelf<ZelBugTurnTable>()](ui::GestureRecognizer& tap) {
                auto self = weak.lock();
                // The tap goes to tapCenterImg with the view that was tapped, which finds the
                // tip's host from there.
                if (self && tap.view()) self->tapCenterImg(*tap.view());
            }));
    }
    return centerImg_;
}

template <class Skin>
const std::shared_ptr<ui::ImageView>& ZelBugTurnTable<Skin>::centerMasking() {
    if (!centerMasking_) centerMasking_ = image("ZelFUNSDK.bundle/mall/bg_turmable_cmasking", true);
    return centerMasking_;
}

// ---- layout

template <class Skin>
void ZelBugTurnTable<Skin>::drawIt() {
    // The base draws first; the skin layouts add to its content view and use its labels and
    // images. The wheel is built after layout, so the turntable background is already in place.
    Skin::drawIt();
    layoutViews();
    buildWheel();
}

template <class Skin>
void ZelBugTurnTable<Skin>::buildWheel() {
    // The slots pivot 5 points above the wheel's middle and keep their own arrows.
    wheel_.buildRing(*turnableBg(), {this->scaledRect(0, 0, 95, 118), 5, nullptr, std::numbers::pi});
    turnableBg()->addSubview(centerMasking());
    // In design units the 77-point masking at 92 is centred on the 260-wide wheel (92 + 38.5 ≈
    // 130), and the 30-point image at 23 sits in its middle (23 + 30 + 23 = 76).
    centerMasking()->setFrame(this->scaledRect(92, 92, 77, 77));
    centerMasking()->addSubview(centerPropsBg());
    centerPropsBg()->setFrame({0, 0, Frame::width(*centerMasking()), Frame::height(*centerMasking())});
    centerMasking()->addSubview(centerImg());
    centerImg()->setFrame(this->scaledRect(23, 23, 30, 30));
}

// ---- binding

template <class Skin>
const BTList* ZelBugTurnTable<Skin>::list() const {
    // A raw pointer into model_, valid only while model_ holds that model; null when there is no
    // model or no menu_info.
    return model_ && model_->menu_info ? model_->menu_info->list.get() : nullptr;
}

template <class Skin>
void ZelBugTurnTable<Skin>::binDataWithEventData(const std::string& menuId,
                                                 const ZelHallCell::ModelCache& data) {
    // This menu's daily gift always shows as claimed.
    this->showDayGiftState(true);
    if (menuId != kTurnTableMenuId) return;
    auto found = data.find(menuId);
    // The cached entry is cast to the turntable model; a missing entry or an entry of another type
    // leaves model_ null, so the "no offer" state is shown below.
    model_ = found == data.end() ? nullptr : std::dynamic_pointer_cast<ZelBugTurnTableModel>(found->second);
    if constexpr (!kPortrait) {
        this->topTipLabel()->setText(model_ ? model_->rule_1.value_or("") : "");
        topTipRuleLabel()->setText(model_ ? model_->rule_2.value_or("") : "");
    }

    const BTList* info = list();
    bool offers = info && !info->items.empty();
    // With no items the "nothing set" label shows and the wheel, the count, the lottery button and
    // the gift panel are hidden.
    this->nosetLabel()->setHidden(offers);
    for (const auto& view :
         std::vector<ui::ViewPtr>{turnableBg(), welfare_numsBg(), lotteryBtn(), buggiftBg()})
        view->setHidden(!offers);
    if (!offers) return;

    std::string draws = std::to_string(info->bugs_nums);
    welfare_nums()->setText(kPortrait ? draws : "剩余抽奖次数: " + draws);
    bugGiftTitle()->setText(info->title.value_or(""));
    // Slots are filled only when their count matches the items exactly; otherwise they keep what
    // they showed before.
    if (welfarecellArray().size() == info->items.size()) {
        for (std::size_t i = 0; i < welfarecellArray().size(); ++i) {
            welfarecellArray()[i]->setType(15);
            welfarecellArray()[i]->setItem(info->items[i]);
        }
    }
    // Without a rare item the centre loads from an empty URL.
    centerImg()->setImageWithURL(info->rare_items ? info->rare_items->icon.value_or("") : "");

    const double width = Frame::width(*buggiftBg()), height = this->scale(25);
    // The rows are built lazily by the strip, so the rules are copied once into a shared vector
    // that the tile builder keeps, apart from later changes to the model.
    const auto rules = std::make_shared<const std::vector<std::shared_ptr<BTRules>>>(info->rules);
    scrollView()->setTiles(
        rules->size(), {{0, 0, width, height}, 0, height, 1, nullptr},
        [weak = this->template weakSelf<ZelHallCell>(), rules](std::size_t i) -> ui::ViewPtr {
            auto self = weak.lock();
            if (!self) return nullptr;
            auto row = ui::make<ZelBugDescView>();
            row->setUserInfo(self->userInfo());
            row->setRule((*rules)[i]);
            // Each row's claim reload goes through the cell's report; once the cell is gone it is
            // dropped.
            row->setEventHandlerBlock([weak](long type, const ZelPropsEventData& data) {
                if (auto cell = weak.lock()) cell->report(type, data);
            });
            return row;
        });
    // The content height is 10 plus one tile per rule: with 4 rules, scale(10) + 4 × scale(25).
    scrollView()->setContentSize(
        {width, this->scale(10) + height * static_cast<double>(rules->size())});
}

// ---- draws, spin and mail bar

template <class Skin>
std::vector<std::shared_ptr<Items>> ZelBugTurnTable<Skin>::expandPrizes(
    const std::vector<std::shared_ptr<Items>>& won) {
    std::vector<std::shared_ptr<Items>> entries;
    for (const auto& item : won) {
        // Null items and amounts of zero or less add nothing, so a win made only of them leaves
        // the list empty and endSpin shows no popup.
        if (!item || item->amount <= 0) continue;
        auto amount = static_cast<std::size_t>(item->amount);
        // Example: won {A with amount 3, B with amount 0}, with room for 3 more entries under
        // kMaxPrizeEntries: three entries, all the same amount-1 copy of A; B is dropped.
        if (entries.size() + amount <= kMaxPrizeEntries) {
            auto unit = std::make_shared<Items>(*item);
            unit->amount = 1;
            entries.insert(entries.end(), amount, unit);
        } else {
            // Beyond the cap a popup of single units would be unbounded: one entry with
            // the whole amount instead.
            entries.push_back(std::make_shared<Items>(*item));
        }
    }
    return entries;
}

template <class Skin>
void ZelBugTurnTable<Skin>::setDrawButtonsEnabled(bool enabled) {
    lotteryBtn()->setUserInteractionEnabled(enabled);
    // The open popup's confirm button is switched with the lottery button, so neither can start a
    // second draw while one is running.
    if (popView_) popView_->sureBtn()->setUserInteractionEnabled(enabled);
}

template <class Skin>
void ZelBugTurnTable<Skin>::lotteryBtnClick() {
    // The draw starts on a later main-queue turn, after the touch has been handled.
    foundation::dispatch::mainQueue()->async([weak = this->template weakSelf<ZelBugTurnTable>()] {
        if (auto self = weak.lock()) self->loadlotteryActionData();
    });
}

template <class Skin>
void ZelBugTurnTable<Skin>::loadlotteryActionData() {
    // One draw at a time: taps queued before the first draw went out send nothing.
    const auto ticket = drawGuard_.begin();
    if (!ticket) return;
    // Cleared before sending, so a failed draw leaves no prizes from an earlier one.
    tempGiftArray_.clear();
    setDrawButtonsEnabled(false);
    auto weak = this->template weakSelf<ZelBugTurnTable>();
    this->handleModel()->getpropBugWelfareWithMenuIDInfoModelSuccessBlockFailureBlock(
        kTurnTableMenuId, this->userInfo(),
        [weak, ticket](const std::vector<std::shared_ptr<Items>>& prizes) {
            auto self = weak.lock();
            if (!self) return;
            // The ticket ends as the answer arrives, but the buttons stay off until the spin ends.
            self->drawGuard_.end(ticket);
            if (prizes.empty()) {
                // Nothing won: no spin, the player can draw again.
                self->setDrawButtonsEnabled(true);
                return;
            }
            self->tempGiftArray_ = expandPrizes(prizes);
            // The spin starts on a later main-queue turn, with the expanded prizes already stored
            // for endSpin.
            foundation::dispatch::mainQueue()->async([weak] {
                if (auto cell = weak.lock()) cell->lotteryAction();
            });
        },
        [weak, ticket](const foundation::Value& message) {
            if (auto self = weak.lock()) self->drawGuard_.end(ticket);
            // The message is copied to a string so the error can show even after the cell is gone;
            // only the re-enable needs the cell.
            std::string text = message.stringValue();
            foundation::dispatch::mainQueue()->async([weak, text] {
                if (auto self = weak.lock()) self->setDrawButtonsEnabled(true);
                ui::HUD::showErrorWithStatus(text);
            });
        });
}

template <class Skin>
void ZelBugTurnTable<Skin>::lotteryAction() {
    // The timer keeps the cell until the spin ends.
    wheel_.spin(kStepInterval, kStopTime, [cell = this->template sharedSelf<ZelBugTurnTable>()] {
        // Each tick advances the wheel once; when step reports the end, endSpin runs.
        if (cell) cell->startAnimation();
    });
}

template <class Skin>
void ZelBugTurnTable<Skin>::startAnimation() {
    if (wheel_.step()) endSpin();
}

template <class Skin>
void ZelBugTurnTable<Skin>::endSpin() {
    wheel_.stop();
    // Turns back on the confirm button of a popup still open from an earlier draw, which the draw
    // switched off.
    if (popView_) popView_->sureBtn()->setUserInteractionEnabled(true);
    // The reload of menu 15 is asked for after every spin, whether or not a popup follows.
    this->report(ZelPropsEventReload, bugTurnTableReload());
    if (tempGiftArray_.empty()) {
        lotteryBtn()->setUserInteractionEnabled(true);
        return;
    }
    auto weak = this->template weakSelf<ZelBugTurnTable>();
    // A new popup is made for each win and replaces any earlier one in popView_. The lottery
    // button stays off until it is closed.
    popView_ = ui::make<ZelTurnTableGiftView>();
    popView_->binData(tempGiftArray_, 15);
    popView_->setCloseBlock([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->lotteryBtn()->setUserInteractionEnabled(true);
        self->mailBg()->setHidden(false);
        self->mailTips()->setHidden(false);
        // Closing the popup shows the mail bar and runs it kMailRuns times.
        self->animationMail(kMailRuns);
    });
    popView_->setMoreBlock([weak] {
        // "More" starts the next draw from the popup; the guard still refuses one while a draw is
        // in flight.
        if (auto self = weak.lock()) self->loadlotteryActionData();
    });
    popView_->show();
}

template <class Skin>
void ZelBugTurnTable<Skin>::animationMail(int count) {
    auto bar = progressBg();
    double full = Frame::width(*mailBg());
    // One run grows the bar from 0 to the frame's width, sets it back to 0 and repeats while runs
    // remain. For count 2: run, run, then the bar and its label hide. A count of 0 or 1 still
    // gives one run.
    ui::View::animate(
        kMailRunDuration, [bar, full] { Frame::setWidth(*bar, full); },
        [weak = this->template weakSelf<ZelBugTurnTable>(), count](bool) {
            auto self = weak.lock();
            if (!self) return;
            Frame::setWidth(*self->progressBg(), 0);
            if (count - 1 >= 1) {
                self->animationMail(count - 1);
                return;
            }
            self->mailBg()->setHidden(true);
            self->mailTips()->setHidden(true);
        });
}

template <class Skin>
void ZelBugTurnTable<Skin>::tapCenterImg(const ui::View& tapped) {
    // centre, ring, wheel, content view, the cell
    ui::View* host = tapped.superview();
    // The host is four levels above the tapped view (from the centre image: masking, wheel,
    // content view, cell); if the chain is shorter, or there is no list, no tip shows.
    for (int i = 1; i < 4 && host; ++i) host = host->superview();
    const BTList* info = list();
    if (!host || !info) return;
    auto tip = ZelFloatTipView::create();
    tip->setModel(info->rare_items);
    tip->showInHost(host->sharedSelf<ui::View>(), tapped, ZelFloatTipView::Placement::Beside);
}

// The members of the template are defined in this file, so both skins' bases are instantiated
// here.
template class ZelBugTurnTable<ZelPropsRightBaseCell>;
template class ZelBugTurnTable<ZelPorContentMallCell>;

// ---- landscape

void ZelBugTurnTableCell::layoutViews() {
    const auto& content = contentView();
    topTipLabel()->setFrame(scaledRect(15, 50, 150, 10));
    content->addSubview(topTipRuleLabel());
    topTipRuleLabel()->setFrame(scaledRect(15, 60, 150, 10));
    const auto& back = cellContentImage();
    back->setImage(ui::Image::named("ZelFUNSDK.bundle/mall/bg_conbug_turnable"));
    // The right-hand column and the lottery button are placed against this frame.
    ui::Rect cci = back->frame();

    content->addSubview(turnableBg());
    turnableBg()->setFrame(scaledRect(12, 76, 260, 269));
    // The count and the gift panel start at the wheel's right edge.
    double right = turnableBg()->frame().maxX();
    content->addSubview(welfare_numsBg());
    welfare_numsBg()->setFrame({right, cci.origin.y + 10, scale(145), scale(27)});
    content->addSubview(buggiftBg());
    buggiftBg()->setFrame({right, Frame::bottom(*welfare_numsBg()) + scale(8), scale(180), scale(152)});
    welfare_numsBg()->addSubview(welfare_nums());
    welfare_nums()->setFrame(scaledRect(0, 0, 145, 27));
    content->addSubview(lotteryBtn());
    // The button's bottom lines up with the bottom of the content image.
    lotteryBtn()->setFrame({Frame::x(*buggiftBg()) + 52, cci.maxY() - scale(40), scale(74), scale(40)});

    const auto& panel = buggiftBg();
    double w = Frame::width(*panel), h = Frame::height(*panel);
    panel->addSubview(bugGiftTitle());
    bugGiftTitle()->setFrame({scale(6), scale(2), w - scale(8), scale(18)});
    panel->addSubview(scrollView());
    // In design units the panel is 152 high; after the 18-point title this leaves 152 − 65 − 18 =
    // 69 for rows and 65 below them for the tips and the mail bar.
    scrollView()->setFrame({0, scale(18), w, h - scale(65) - scale(18)});
    // A first content size only; binding sets it again from the number of rules.
    scrollView()->setContentSize(panel->frame().size);
    panel->addSubview(bugGiftTips());
    bugGiftTips()->setFrame({scale(8), Frame::bottom(*scrollView()) + scale(10), w - scale(16), scale(22)});
    panel->addSubview(mailBg());
    mailBg()->setFrame({scale(8), h - scale(22), w - scale(23), scale(11)});
    mailBg()->addSubview(progressBg());
    progressBg()->setFrame({0, 0, 0, Frame::height(*mailBg())});
    panel->addSubview(mailTips());
    // Clear of the bar under it, so its letters read against the panel.
    mailTips()->setFrame({0, Frame::y(*mailBg()) - scale(12), w, scale(10)});
}

// ---- portrait

void ZelPorBugTurnTableCell::layoutViews() {
    const auto& content = contentView();
    content->addSubview(turnableBg());
    turnableBg()->setFrame(scaledRect(30, 5, 260, 269));
    content->addSubview(welfare_numsBg());
    // The count's right edge stays 39 design points from the right of the 375-point width.
    welfare_numsBg()->setFrame({scale(375 - 39 - 80), 5, scale(80), scale(27)});
    welfare_numsBg()->addSubview(welfare_nums());
    welfare_nums()->setFrame(
        {scale(26), 0, Frame::width(*welfare_numsBg()) - scale(26), Frame::height(*welfare_numsBg())});
    content->addSubview(buggiftBg());
    buggiftBg()->setFrame(scaledRect(40, 268, 208, 115));
    content->addSubview(lotteryBtn());
    lotteryBtn()->setFrame(scaledRect(255, 340, 74, 40));

    const auto& panel = buggiftBg();
    double w = Frame::width(*panel), h = Frame::height(*panel);
    panel->addSubview(bugGiftTitle());
    bugGiftTitle()->setFrame({scale(6), scale(2), w - scale(8), scale(18)});
    panel->addSubview(scrollView());
    // With no tips or mail bar in the portrait panel, the rows take everything below the title
    // except 20 points.
    scrollView()->setFrame({0, scale(18), w, h - scale(20)});
    scrollView()->setContentSize(panel->frame().size);

    const auto& bar = bottomBg();
    // The turntable's auto-claim tip and mail bar take the place of the bottom bar's own tips.
    bottomTips()->setHidden(true);
    bar->addSubview(bugGiftTips());
    bugGiftTips()->setFrame(scaledRect(32, 30, 270, 20));
    bar->addSubview(mailBg());
    mailBg()->setFrame(scaledRect(60, 58, 155, 12));
    mailBg()->addSubview(progressBg());
    progressBg()->setFrame({0, 0, 0, Frame::height(*mailBg())});
    bar->addSubview(mailTips());
    mailTips()->setFrame(
        {Frame::x(*mailBg()), Frame::y(*mailBg()) - scale(12), Frame::width(*mailBg()), scale(10)});
}

void registerBugTurnTable() {
    // Feature 15 is registered twice, with false for the landscape cell and true for the portrait
    // cell.
    ZelHallCellClasses::registerFeature<ZelBugTurnTableCell>(15, false, "ZelBugTurnTableCell");
    ZelHallCellClasses::registerFeature<ZelPorBugTurnTableCell>(15, true, "ZelPorBugTurnTableCell");
}

}  // namespace mall
