/*
 * Runs the two-card flip game as a full-screen board laid over the key window. After show(), a
 * chain of delayed steps runs, each through later(), which drops its step once a logout has been
 * seen: both faces flip up, flip back down, and the cards shuffle. A card tap sends one draw
 * through the view model. handleReply then flips the chosen card, shows the badge and the button,
 * and, for a win with items, opens the prize popup. drawing_ allows one draw at a time, and
 * goOnGuard_ allows one shuffle per go started from the button.
 */
#include "sdk/mall/welfare/ZelJHThumbCardView.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "sdk/mall/core/PUXSafe.h"
#include "sdk/mall/core/ZelPropsSDK.h"
#include "sdk/mall/core/views/ZelJHNoSetPopView.h"
#include "sdk/mall/hall/ZelTurnTableGiftView.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using foundation::Value;
using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;

namespace {

// Seconds from show() to the first flip. Each flip and each one-way slide lasts 0.5 s, so the five
// slides end 2.5 s after cardStart begins.
constexpr double kRevealDelay = 0.5;
constexpr double kFlipDuration = 0.5;
constexpr double kSlideDuration = 0.5;
constexpr int kSlides = 5;
constexpr double kResultDelay = 1.5;
constexpr double kPrizeDelay = 3.0;
// Passed to the prize popup's binData together with the won items.
constexpr long kLuckFlopPrizeKind = 19;

// Centre of a rect, used as the layer position the shuffle animates between; {10, 20, 100, 40}
// gives {60, 40}.
ui::Point centerOf(const ui::Rect& r) { return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2}; }

}  // namespace

// drawIt sets no image on the cards, so startWithType must still run to give them their backs.
void ZelJHThumbCardView::didInit() { drawIt(); }

// The frame is worked out again from the current screen and orientation on every call; cardStart
// reuses these, so the shuffle's end points match drawIt's cards only while the orientation has
// not changed.
ui::Rect ZelJHThumbCardView::leftCardFrame() const {
    const ui::Rect screen = ui::Screen::main().bounds();
    const double W = screen.size.width, H = screen.size.height;
    if (publisher::ZelJHIsLandscape()) {
        auto s = ZelJHLandscapeScale;
        return {W / 2 - s(188), s(96), s(107), s(188)};
    }
    auto s = ZelJHPortraitScale;
    return {s(45), H / 2 - s(107), s(107), s(188)};
}

ui::Rect ZelJHThumbCardView::rightCardFrame() const {
    const ui::Rect screen = ui::Screen::main().bounds();
    const double W = screen.size.width, H = screen.size.height;
    if (publisher::ZelJHIsLandscape()) {
        auto s = ZelJHLandscapeScale;
        return {W / 2 + s(107), s(96), s(107), s(188)};
    }
    auto s = ZelJHPortraitScale;
    return {s(220), H / 2 - s(107), s(107), s(188)};
}

// landscape_ is read once here and chooses every layout below; the badge and the button are placed
// from the left card's frame in portrait.
void ZelJHThumbCardView::drawIt() {
    landscape_ = publisher::ZelJHIsLandscape();
    const ui::Rect screen = ui::Screen::main().bounds();
    const double W = screen.size.width, H = screen.size.height;
    auto s = landscape_ ? ZelJHLandscapeScale : ZelJHPortraitScale;

    auto makeCard = [this](const ui::Rect& frame) {
        auto card = ui::make<ui::Button>(frame);
        // The cards take no taps until a shuffle ends, when setCardsTappable(true) turns them on.
        card->setUserInteractionEnabled(false);
        card->addTarget(
            [weak = weakSelf<ZelJHThumbCardView>()](ui::Control& control) {
                auto self = weak.lock();
                if (!self) return;
                // The tapped card is found by address: cardLeft_ if it is the control, otherwise
                // cardRight_.
                self->cardButtonClick(self->cardLeft_.get() == &control ? self->cardLeft_ : self->cardRight_);
            },
            ui::ControlEventTouchUpInside);
        addSubview(card);
        return card;
    };
    cardLeft_ = makeCard(leftCardFrame());
    cardRight_ = makeCard(rightCardFrame());

    resultImage_ = ui::make<ui::ImageView>();
    resultImage_->setHidden(true);
    const ui::Rect left = cardLeft_->frame();
    resultImage_->setFrame(landscape_ ? ui::Rect{W / 2 - s(105), s(36), s(210), s(48)}
                                      : ui::Rect{(W - s(210)) / 2, left.origin.y - s(80), s(210), s(48)});
    addSubview(resultImage_);

    restartButton_ = ui::make<ui::Button>();
    restartButton_->setHidden(true);
    restartButton_->setFrame(landscape_ ? ui::Rect{W / 2 - s(40), H - s(80), s(80), s(40)}
                                        : ui::Rect{(W - s(80)) / 2, left.origin.y + left.size.height + s(50), s(80),
                                                   s(40)});
    // restartButtonClick reads this title to choose between going on and closing, so the title is
    // the button's state.
    restartButton_->setTitle(kGoOn);
    restartButton_->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/pop_litime_btn"));
    restartButton_->setTitleColor(ui::Color::rgb255(143, 62, 13));
    restartButton_->titleLabel()->setFont(ui::Font::named("FZZhengHeiS-B-GB", publisher::ZelJHScale(16)));
    restartButton_->addTarget(
        [weak = weakSelf<ZelJHThumbCardView>()](ui::Control&) {
            if (auto self = weak.lock()) self->restartButtonClick();
        },
        ui::ControlEventTouchUpInside);
    addSubview(restartButton_);
}

// A cardtype_ of 1 picks one picture set; any other value, including 0 before startWithType, picks
// the other.
std::string ZelJHThumbCardView::prizeFace() const {
    return cardtype_ == 1 ? "ZelFUNSDK.bundle/gifts/card_baijin" : "ZelFUNSDK.bundle/gifts/card_zhizun";
}
std::string ZelJHThumbCardView::emptyFace() const {
    return cardtype_ == 1 ? "ZelFUNSDK.bundle/gifts/card_baijin_emptybg" : "ZelFUNSDK.bundle/gifts/card_zhizun_emptybg";
}
std::string ZelJHThumbCardView::backFace() const {
    return cardtype_ == 1 ? "ZelFUNSDK.bundle/gifts/card_baijin_backbg" : "ZelFUNSDK.bundle/gifts/card_zhizun_backbg";
}

// The property list is read again on every flip; any reading of "roation" other than "1" gives
// "fromRight".
std::string ZelJHThumbCardView::flipSubtype() {
    Value plist = foundation::Bundle::mainBundle().propertyListForResource("ZelJHPLIST", "plist");
    return plist["roation"].description() == "1" ? "fromBottom" : "fromRight";
}

// Must run after construction, because drawIt made the cards; the type also picks the draw's
// remarks in cardButtonClick.
void ZelJHThumbCardView::startWithType(int type) {
    cardtype_ = type;
    auto back = ui::Image::named(backFace());
    cardLeft_->setBackgroundImage(back);
    cardRight_->setBackgroundImage(back);
}

void ZelJHThumbCardView::show() {
    auto key = ui::Application::shared().keyWindow();
    // Without a key window nothing is added and no step is scheduled.
    if (!key) return;
    coverView_ = makeZelPopupCover(key->bounds());
    coverView_->setBackgroundColor(ui::Color::black().withAlpha(0.5));
    key->addSubview(coverView_);

    setFrame(key->bounds());
    setCenter(key->center());
    key->addSubview(shared_from_this());

    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak = weakSelf<ZelJHThumbCardView>()](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->dissmiss();
    });
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    addGestureRecognizer(tap);
    // Cleared so that a board shown again runs its steps; the logout handler sets it before
    // closing, so queued later() steps see it.
    loggedOut_ = false;
    logoutWatch_.arm([weak = weakSelf<ZelJHThumbCardView>()] {
        auto self = weak.lock();
        if (!self) return;
        self->loggedOut_ = true;
        self->dissmiss();
    });

    later(kRevealDelay, [](ZelJHThumbCardView& self) { self.startAnimation(); });
}

void ZelJHThumbCardView::dissmiss() {
    // The strong capture keeps the board alive until the removal runs on the next turn of the main
    // queue.
    foundation::dispatch::mainQueue()->async([self = sharedSelf<ZelJHThumbCardView>()] {
        if (!self) return;
        if (self->coverView_) self->coverView_->removeFromSuperview();
        self->removeFromSuperview();
    });
}

void ZelJHThumbCardView::later(double seconds, std::function<void(ZelJHThumbCardView&)> step) {
    foundation::dispatch::after(seconds, foundation::dispatch::mainQueue(),
                                [self = sharedSelf<ZelJHThumbCardView>(), step = std::move(step)] {
                                    // loggedOut_ is checked when the step runs, not when it is
                                    // scheduled, so steps queued before a logout do nothing.
                                    if (self && !self->loggedOut_) step(*self);
                                });
}

void ZelJHThumbCardView::animationWithView(const std::shared_ptr<ui::Button>& card, const std::string& image) {
    auto flip = std::make_shared<ui::Animation>();
    flip->kind = ui::Animation::Kind::Transition;
    flip->keyPath = "transition";
    flip->transitionType = "oglFlip";
    flip->transitionSubtype = flipSubtype();
    flip->duration = kFlipDuration;
    // The transition is added before the image changes, so it animates from the old picture to the
    // new one.
    card->layer().addAnimation(flip, kFlipKey);
    card->setBackgroundImage(ui::Image::named(image));
}

void ZelJHThumbCardView::startAnimation() {
    animationWithView(cardLeft_, emptyFace());
    animationWithView(cardRight_, prizeFace());
    later(1.0, [](ZelJHThumbCardView& self) {
        self.animationWithView(self.cardLeft_, self.backFace());
        self.animationWithView(self.cardRight_, self.backFace());
    });
    later(2.0, [](ZelJHThumbCardView& self) { self.cardStart(); });
}

// The slides are layer animations only; the buttons' frames never change, so cardLeft_ stays the
// left button. Without autoreverse, each of the five repeats runs from its start point to its end
// point again.
void ZelJHThumbCardView::cardStart(ui::RequestGuard::Ticket shuffle) {
    const ui::Point left = centerOf(leftCardFrame()), right = centerOf(rightCardFrame());
    auto slide = [](const std::shared_ptr<ui::Button>& card, ui::Point from, ui::Point to) {
        auto a = ui::Animation::basic("position");
        a->fromValue = from;
        a->toValue = to;
        a->duration = kSlideDuration;
        a->repeatCount = kSlides;
        a->autoreverses = false;
        card->layer().addAnimation(a, kShuffleKey);
    };
    slide(cardLeft_, left, right);
    slide(cardRight_, right, left);
    // The ticket is empty when the shuffle comes from startAnimation, and filled when it comes
    // from the go-on button.
    later(kSlideDuration * kSlides, [shuffle](ZelJHThumbCardView& self) {
        self.goOnGuard_.end(shuffle);
        self.setCardsTappable(true);
    });
}

void ZelJHThumbCardView::setCardsTappable(bool tappable) {
    cardLeft_->setUserInteractionEnabled(tappable);
    cardRight_->setUserInteractionEnabled(tappable);
}

void ZelJHThumbCardView::cardButtonClick(const std::shared_ptr<ui::Button>& card) {
    // drawing_ stays true from here until the result step, 1.5 s after the reply, or until the
    // failure callback, so further taps are ignored.
    if (drawing_ || !card) return;
    drawing_ = true;
    chooseButton_ = card;
    // Created on first use when the opener set no view model.
    if (!viewModel_) viewModel_ = ZelJHPropsGiftsViewModel::create();
    // The reply keeps the board: its flop block and prize popup follow a closed board too.
    viewModel_->luckFlopGetByRemarkInfoModelSuccessBlockFailureBlock(
        cardtype_ == 1 ? "1" : "2", userInfo_,
        [self = sharedSelf<ZelJHThumbCardView>()](const Value& reply) {
            if (self) self->handleReply(reply);
        },
        [self = sharedSelf<ZelJHThumbCardView>()](const Value&) {
            if (self) self->drawing_ = false;
        });
}

void ZelJHThumbCardView::handleReply(const Value& reply) {
    if (flopBlock_) flopBlock_();
    // Only a code that reads "200" counts as a win; any other reply shows the empty face.
    const bool won = reply["code"].description() == "200";
    animationWithView(chooseButton_ == cardLeft_ ? cardLeft_ : cardRight_, won ? prizeFace() : emptyFace());

    // drawing_ is cleared only here, after the flip, and the cards are turned off in the same
    // step, so no pick slips in between. The title set here decides what restartButtonClick does.
    later(kResultDelay, [won](ZelJHThumbCardView& self) {
        self.restartButton_->setHidden(false);
        self.resultImage_->setHidden(false);
        self.setCardsTappable(false);
        self.drawing_ = false;
        self.resultImage_->setImage(ui::Image::named(won ? "ZelFUNSDK.bundle/gifts/card_guesscorrect"
                                                         : "ZelFUNSDK.bundle/gifts/card_guesserror"));
        self.restartButton_->setTitle(won ? kGoOn : kStartAgain);
    });
    if (!won) return;

    std::vector<std::shared_ptr<Items>> prizes;
    // Only dictionary elements of "data.list" become items; a missing, non-array or empty list
    // means no popup.
    const Value list = PUXSafe::pux_safeArrayForKeyPath(reply, "data.list");
    if (list.isArray())
        for (const Value& element : list.asArray())
            if (element.isDictionary()) prizes.push_back(modelWithJSON<Items>(element));
    if (prizes.empty()) return;
    // Scheduled through later(), so a logout within the 3 s drops the popup, while dissmiss() does
    // not.
    later(kPrizeDelay, [prizes = std::move(prizes)](ZelJHThumbCardView&) {
        auto popup = ui::make<ZelTurnTableGiftView>();
        popup->binData(prizes, kLuckFlopPrizeKind);
        popup->show();
    });
}

void ZelJHThumbCardView::restartButtonClick() {
    // Any title other than the go-on title, meaning after a loss, closes the board.
    if (restartButton_->titleForState(ui::ControlStateNormal) != kGoOn) {
        dissmiss();
        return;
    }
    // One shuffle per go: the button stays off until the cards can be picked again.
    const auto shuffle = goOnGuard_.begin({restartButton_});
    // An empty ticket stops here, so the tap does nothing.
    if (!shuffle) return;
    foundation::dispatch::mainQueue()->async([self = sharedSelf<ZelJHThumbCardView>(), shuffle] {
        if (!self) return;
        self->animationWithView(self->chooseButton_ == self->cardLeft_ ? self->cardLeft_ : self->cardRight_,
                                self->backFace());
        self->restartButton_->setHidden(true);
        self->resultImage_->setHidden(true);
        // The ticket travels to cardStart, which ends it 2.5 s into the shuffle, so it is held for
        // about 3.5 s after this step runs.
        self->later(1.0, [shuffle](ZelJHThumbCardView& board) { board.cardStart(shuffle); });
    });
}

}  // namespace mall
