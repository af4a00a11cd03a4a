#include "sdk/mall/welfare/ZelJHLimitTimePopView.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "sdk/mall/core/ZelJHCountdown.h"
#include "sdk/mall/core/ZelJHTool.h"
#include "sdk/mall/core/ZelPropsSDK.h"
#include "sdk/mall/core/views/ZelJHNoSetPopView.h"
#include "sdk/mall/core/views/ZelLabel.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHLandscapeScale;
using publisher::ZelJHPortraitScale;
using publisher::ZelJHScaledRect;

namespace {

std::shared_ptr<ui::ImageView> popPicture(const char* name, const ui::Rect& frame) {
    auto view = ui::make<ui::ImageView>(ui::Image::named(name));
    view->setFrame(frame);
    return view;
}

}  // namespace

void ZelJHLimitTimePopView::didInit() {
    auto weak = weakSelf<ZelJHLimitTimePopView>();
    addSubview(popPicture("ZelFUNSDK.bundle/gifts/pop_litime_bg", ZelJHScaledRect(0, 12, 280, 115)));
    closeBtn_ = ui::make<ui::Button>(ZelJHScaledRect(235, 0, 36, 36));
    closeBtn_->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/pop_limitbuy_closebtn"));
    closeBtn_->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->dissmiss();
        },
        ui::ControlEventTouchUpInside);
    addSubview(closeBtn_);
    addSubview(popPicture("ZelFUNSDK.bundle/gifts/pop_litime_title", ZelJHScaledRect(10, 0, 110, 41)));
    addSubview(popPicture("ZelFUNSDK.bundle/gifts/pop_litime_con1", ZelJHScaledRect(50, 40, 142, 25)));
    addSubview(popPicture("ZelFUNSDK.bundle/gifts/pop_litime_con2", ZelJHScaledRect(100, 65, 134, 22)));
    addSubview(popPicture("ZelFUNSDK.bundle/gifts/pop_litime_right", ZelJHScaledRect(240, 97, 48, 36)));
    toLimitTimeBtn_ = ui::make<ui::Button>(ZelJHScaledRect(115, 95, 54, 22));
    toLimitTimeBtn_->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/pop_litime_btn"));
    toLimitTimeBtn_->setTitle("立即前往");
    toLimitTimeBtn_->setTitleColor(ui::Color::rgb255(0x8F, 0x3E, 0x0D));
    toLimitTimeBtn_->titleLabel()->setFont(ui::Font::named("FZZhengHeiS-B-GB", publisher::ZelJHScale(10)));
    toLimitTimeBtn_->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->toLimitTimeBtnClick();
        },
        ui::ControlEventTouchUpInside);
    addSubview(toLimitTimeBtn_);
    countLabel_ = makeLabel(ui::Font::named("FZZhengHeiS-B-GB", publisher::ZelJHScale(9)),
                            ui::Color::rgb255(0x8D, 0x46, 0x07), ui::TextAlignment::Left);
    countLabel_->setFrame(ZelJHScaledRect(35, 103, 80, 15));
    addSubview(countLabel_);
}

void ZelJHLimitTimePopView::show() {
    auto host = zelHostWindow();
    if (!host) host = ui::Application::shared().keyWindow();
    if (!host) return;
    coverView_ = makeZelPopupCover(host->bounds());
    host->addSubview(coverView_);
    if (publisher::ZelJHIsLandscape()) {
        auto L = ZelJHLandscapeScale;
        setFrame({ui::Screen::main().bounds().size.width * 0.5 - L(147), L(75), L(295), L(133)});
    } else {
        auto P = ZelJHPortraitScale;
        setFrame({P(375) * 0.5 - P(147), P(260), P(295), P(133)});
    }
    host->addSubview(shared_from_this());

    auto weak = weakSelf<ZelJHLimitTimePopView>();
    // A logout ends it as its close button does.
    logoutWatch_.arm([weak] {
        if (auto self = weak.lock()) self->dissmiss();
    });
    ZelJHCountdown::shareInstance().countdown(
        kLifetime,
        [weak](double remaining) {
            if (auto self = weak.lock())
                self->countLabel_->setText(std::to_string(static_cast<long>(remaining)) + "秒后关闭");
        },
        [weak](const std::string&) {
            if (auto self = weak.lock()) self->dissmiss();
        },
        kCountdownKey);
}

void ZelJHLimitTimePopView::toLimitTimeBtnClick() { finish(viewBlock_); }

void ZelJHLimitTimePopView::dissmiss() { finish(closeBlock_); }

void ZelJHLimitTimePopView::finish(std::function<void()> block) {
    if (ended_) return;
    ended_ = true;
    if (!ZelJHTool::popQueue().empty()) ZelJHTool::removeFromPopQueue("2");
    foundation::dispatch::mainQueue()->async(
        [self = sharedSelf<ZelJHLimitTimePopView>(), block = std::move(block)] {
            if (self) {
                if (self->coverView_) self->coverView_->removeFromSuperview();
                self->removeFromSuperview();
            }
            if (block) block();
        });
}

}  // namespace mall
