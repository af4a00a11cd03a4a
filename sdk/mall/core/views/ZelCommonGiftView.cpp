#include "sdk/mall/core/views/ZelCommonGiftView.h"

#include "platform/ui/Image.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHScale;
using publisher::ZelJHScaledRect;

std::shared_ptr<ZelCommonGiftView> ZelCommonGiftView::create() {
    auto view = ui::make<ZelCommonGiftView>();
    for (const ui::ViewPtr& sub : std::initializer_list<ui::ViewPtr>{view->backBg(), view->closeBtn(), view->contentBg(),
                                                                     view->content(), view->scrollView(), view->sureBtn()})
        view->addSubview(sub);
    view->placeCloseButton(view->backBg());
    view->backBg()->setFrame(ZelJHScaledRect(0, 0, 360, 286));
    view->closeBtn()->setFrame(ZelJHScaledRect(315, 20, 36, 36));
    view->contentBg()->setFrame(ZelJHScaledRect(40, 70, 280, 70));
    view->content()->setFrame(view->contentBg()->frame());
    view->scrollView()->setFrame(ZelJHScaledRect(30, 155, 300, 65));
    view->scrollView()->setContentSize({ZelJHScale(300), ZelJHScale(65)});
    view->sureBtn()->setFrame(ZelJHScaledRect(145, 248, 75, 26));
    view->content()->setFont(ui::Font::named("FZLanTingKanHei-R-GBK", ZelJHScale(14)));
    return view;
}

const std::shared_ptr<ui::ImageView>& ZelCommonGiftView::backBg() {
    if (!backBg_) {
        backBg_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/portrait/frame_propsbg"));
        backBg_->setUserInteractionEnabled(true);
    }
    return backBg_;
}

const std::shared_ptr<ui::View>& ZelCommonGiftView::contentBg() {
    if (!contentBg_) {
        contentBg_ = ui::make<ui::View>();
        contentBg_->setBackgroundColor(ui::Color::rgb255(250, 235, 211));
        contentBg_->layer().setCornerRadius(4);
        contentBg_->layer().setMasksToBounds(true);
    }
    return contentBg_;
}

const std::shared_ptr<ui::Label>& ZelCommonGiftView::content() {
    if (!content_) {
        content_ = makeLabel(ui::Color::rgb255(127, 95, 69), ui::TextAlignment::Center, 0);
        content_->setText("恭喜获得丰厚奖励, 请前往邮件查收。");
    }
    return content_;
}

const std::shared_ptr<ZelItemStrip>& ZelCommonGiftView::scrollView() {
    if (!scrollView_) scrollView_ = ui::make<ZelItemStrip>();
    return scrollView_;
}

const std::shared_ptr<ui::Button>& ZelCommonGiftView::sureBtn() {
    if (!sureBtn_) {
        sureBtn_ = makeConfirmButton(ZelJHScale(14));
        sureBtn_->addTarget(
            [weak = weakSelf<ZelCommonGiftView>()](ui::Control&) {
                if (auto self = weak.lock()) self->toLimitBuyViewClick();
            },
            ui::ControlEventTouchUpInside);
    }
    return sureBtn_;
}

void ZelCommonGiftView::binData(const std::vector<std::shared_ptr<Items>>& items) {
    auto shared = std::make_shared<const std::vector<std::shared_ptr<Items>>>(items);
    scrollView()->setTiles(items.size(),
                           {{0, 0, 56, 65}, 60, 0, 0,
                            publisher::ZelJHIsLandscape() ? publisher::ZelJHLandscapeScale : publisher::ZelJHPortraitScale},
                           [shared](std::size_t i) {
                               auto button = ZelJHPropsButton::create();
                               button->setUserInteractionEnabled(false);
                               button->setModel((*shared)[i]);
                               return button;
                           });
    scrollView()->setContentSize({ZelJHScale(60) * static_cast<double>(items.size()), ZelJHScale(65)});
}

void ZelCommonGiftView::toLimitBuyViewClick() {
    dissmiss();
    if (closeBlock()) closeBlock()();
}

}  // namespace mall
