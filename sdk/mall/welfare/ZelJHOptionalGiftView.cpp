#include "sdk/mall/welfare/ZelJHOptionalGiftView.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"
#include "sdk/mall/core/ZelPropsSDK.h"
#include "sdk/mall/core/views/ZelJHNoSetPopView.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHScale;
using publisher::ZelJHScaledRect;

void ZelJHOptionalGiftView::didInit() {
    giftView_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/time_gift_selectbg"));
    giftView_->setUserInteractionEnabled(true);
    addSubview(giftView_);
    scrollView_ = ui::make<ZelItemStrip>();
    giftView_->addSubview(scrollView_);
    placeForSkin();
    scrollView_->setContentSize({ZelJHScale(260), ZelJHScale(145)});
}

void ZelJHOptionalGiftView::placeForSkin() {
    giftView_->setFrame(ZelJHScaledRect(0, 0, 320, 230));
    scrollView_->setFrame(ZelJHScaledRect(43, 40, 260, publisher::ZelJHIsLandscape() ? 150 : 145));
}

void ZelJHOptionalGiftView::setGiftArray(Gifts gifts) {
    giftArray_ = std::move(gifts);
    const bool portrait = !publisher::ZelJHIsLandscape();
    // A row reuses its chooser: each opening starts at the first line, in the skin of the
    // moment, whatever the last one was scrolled to (its first line out of view).
    placeForSkin();
    scrollView_->setContentOffset({0, 0});
    auto shown = std::make_shared<Gifts>();
    for (const auto& prop : giftArray_) {
        if (!prop) continue;
        prop->state = 2;
        shown->push_back(prop);
    }
    scrollView_->setTiles(
        shown->size(), {{0, 0, 50, 65}, 93, 75, 3, portrait ? publisher::ZelJHPortraitScale : publisher::ZelJHLandscapeScale},
        [weak = weakSelf<ZelJHOptionalGiftView>(), shown, portrait](std::size_t i) {
            auto button = ui::make<ZelJHFixButton>();
            button->setModel((*shown)[i]);
            if (portrait) button->bindModel((*shown)[i]);
            button->addTarget(
                [weak](ui::Control& control) {
                    auto self = weak.lock();
                    if (auto* tapped = dynamic_cast<ZelJHFixButton*>(&control); self && tapped)
                        self->ClickFixView(*tapped);
                },
                ui::ControlEventTouchUpInside);
            return button;
        });
    const double lines = static_cast<double>(shown->size() / 3 + 1);
    scrollView_->setContentSize({ZelJHScale(260), ZelJHScale(lines * (portrait ? 72 : 93))});
}

void ZelJHOptionalGiftView::show() {
    auto key = ui::Application::shared().keyWindow();
    if (!key) return;
    coverView_ = makeZelPopupCover(key->bounds());
    coverView_->setBackgroundColor(ui::Color::black().withAlpha(0.5));
    key->addSubview(coverView_);

    setFrame(ZelJHScaledRect(0, 0, 320, 230));
    setCenter(key->center());
    key->addSubview(shared_from_this());

    if (!closeBtn_) {
        closeBtn_ = ui::make<ui::Button>();
        closeBtn_->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/time_gift_selectclose"));
        closeBtn_->addTarget(
            [weak = weakSelf<ZelJHOptionalGiftView>()](ui::Control&) {
                if (auto self = weak.lock()) self->dissmiss();
            },
            ui::ControlEventTouchUpInside);
    }
    const ui::Rect f = frame();
    closeBtn_->setFrame({f.origin.x + f.size.width - ZelJHScale(40), f.origin.y - ZelJHScale(10), ZelJHScale(36),
                         ZelJHScale(36)});
    key->addSubview(closeBtn_);
    logoutWatch_.arm([weak = weakSelf<ZelJHOptionalGiftView>()] {
        if (auto self = weak.lock()) self->dissmiss();
    });
}

void ZelJHOptionalGiftView::removeAll() {
    if (coverView_) coverView_->removeFromSuperview();
    if (closeBtn_) closeBtn_->removeFromSuperview();
    removeFromSuperview();
}

void ZelJHOptionalGiftView::ClickFixView(const ZelJHFixButton& button) {
    // The button goes with the grid; its prop is kept for the hand-back.
    auto prop = button.model();
    auto keep = sharedSelf<ZelJHOptionalGiftView>();
    removeAll();
    if (chooseBlock_) chooseBlock_(prop);
}

void ZelJHOptionalGiftView::dissmiss() { removeAll(); }

bool ZelJHOptionalGiftView::allChosen(const TLList& package) {
    return package.is_all_fixed == 1 && package.temporaryDic.size() == package.optional_gift.size();
}

ZelJHOptionalGiftView::Gifts ZelJHOptionalGiftView::freeGifts(const TLList& package) {
    Gifts free;
    for (const auto& prop : package.optional_gift) {
        if (!prop) continue;
        const bool taken = std::any_of(package.temporaryDic.begin(), package.temporaryDic.end(), [&](const auto& entry) {
            return entry.second && entry.second->mid == prop->mid;
        });
        if (!taken) free.push_back(prop);
    }
    return free;
}

void ZelJHOptionalGiftView::recordChoice(TLList& package, long tag, const std::shared_ptr<Optional_Gift>& prop) {
    if (!prop) return;
    prop->state = 2;
    package.temporaryDic[std::to_string(tag)] = prop;
}

}  // namespace mall
