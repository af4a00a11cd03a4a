#include "sdk/publisher/ui/ZelJHNoticeView.h"

#include "platform/ui/Image.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"
#include "sdk/publisher/ui/ZelJHPopup.h"

namespace publisher {

void ZelJHNoticeView::didInit() {
    background_ = ui::make<ui::ImageView>();
    background_->setUserInteractionEnabled(true);
    addSubview(background_);

    titleBackground_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/gifts/bg_notice_title"));
    addSubview(titleBackground_);

    closeBtn_ = makeZelJHImageButton("ZelFUNSDK.bundle/gifts/notice_close", [weak = weakSelf<ZelJHNoticeView>()] {
        if (auto self = weak.lock()) self->dissmiss();
    });
    addSubview(closeBtn_);

    titleLabel_ = ui::make<ui::Label>();
    titleLabel_->setTextColor(ui::Color::rgb255(234, 203, 162));
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    addSubview(titleLabel_);

    textView_ = ui::make<ui::TextView>();
    textView_->setTextColor(ui::Color::rgb255(130, 89, 73));
    textView_->setBackgroundColor(ui::Color::clear());
    textView_->setEditable(false);
    textView_->setTextAlignment(ui::TextAlignment::Left);
    addSubview(textView_);

    layoutForOrientation();
}

// The design frames and images of the portrait or the landscape popup, scaled; the two
// fonts are scaled too (the system face stands in where the app does not carry them).
void ZelJHNoticeView::layoutForOrientation() {
    const bool landscape = ZelJHIsLandscape();
    ui::Rect popup = landscape ? ZelJHScaledRect(0, 0, 435, 360) : ZelJHScaledRect(0, 0, 360, 520);
    setBounds({0, 0, popup.width(), popup.height()});
    background_->setImage(
        ui::Image::named(landscape ? "ZelFUNSDK.bundle/gifts/bg_notice" : "ZelFUNSDK.bundle/portrait/bg_notice"));
    background_->setFrame(popup);
    titleBackground_->setFrame(landscape ? ZelJHScaledRect(100, 15, 230, 30) : ZelJHScaledRect(60, 5, 230, 30));
    closeBtn_->setFrame(landscape ? ZelJHScaledRect(365, 0, 65, 65) : ZelJHScaledRect(290, 0, 65, 65));
    titleLabel_->setFrame(landscape ? ZelJHScaledRect(0, 15, 435, 30) : ZelJHScaledRect(0, 5, 360, 30));
    titleLabel_->setFont(ui::Font::named("FZCuYuan-M03S", ZelJHScale(18)));
    textView_->setFrame(landscape ? ZelJHScaledRect(30, 78, 375, 260) : ZelJHScaledRect(30, 78, 300, 420));
    textView_->setFont(ui::Font::named("FZLanTingKanHei-R-GBK", ZelJHScale(16)));
    fitTitleToPlate();
}

// The light title reads on its dark plate only: a title wider than the plate (between the
// gold marks at its ends) keeps within it, cut with "…", instead of running past the plate
// onto the light page.
void ZelJHNoticeView::fitTitleToPlate() {
    const ui::Rect plate = titleBackground_->frame();
    const double inset = ZelJHScale(16);
    const double width = ui::TextMeasurer::current().lineWidth(titleLabel_->text(), titleLabel_->font());
    if (width > plate.width() - 2 * inset)
        titleLabel_->setFrame({plate.minX() + inset, titleLabel_->frame().minY(), plate.width() - 2 * inset,
                               titleLabel_->frame().height()});
}

void ZelJHNoticeView::binData(const foundation::Value& data) {
    titleLabel_->setText(data["title"].stringValue());
    textView_->setText(data["content"].stringValue());
    fitTitleToPlate();
}

void ZelJHNoticeView::show() {
    layoutForOrientation();
    cover_ = presentZelJHPopup(sharedSelf(), bounds().size);
}

void ZelJHNoticeView::dissmiss() { dismissZelJHPopup({cover_, closeBtn_, sharedSelf()}); }

}  // namespace publisher
