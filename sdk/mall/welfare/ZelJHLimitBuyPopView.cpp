#include "sdk/mall/welfare/ZelJHLimitBuyPopView.h"

#include <algorithm>

#include "platform/foundation/Dispatch.h"
#include "platform/ui/Application.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"
#include "sdk/mall/core/ZelJHTool.h"
#include "sdk/mall/core/ZelPropsSDK.h"
#include "sdk/mall/core/views/ZelButtonTitle.h"
#include "sdk/mall/core/views/ZelJHNoSetPopView.h"
#include "sdk/mall/core/views/ZelJHPropsButton.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {

using publisher::ZelJHIsLandscape;
using publisher::ZelJHScale;
using publisher::ZelJHScaledRect;

namespace {

// A picture of the skin's folder.
std::shared_ptr<ui::Image> skinImage(const char* name) {
    std::string folder = ZelJHIsLandscape() ? "ZelFUNSDK.bundle/gifts/" : "ZelFUNSDK.bundle/portrait/";
    return ui::Image::named(folder + name);
}

ui::Rect limitBuySkinRect(const ui::Rect& landscape, const ui::Rect& portrait) {
    const ui::Rect& r = ZelJHIsLandscape() ? landscape : portrait;
    return ZelJHScaledRect(r.origin.x, r.origin.y, r.size.width, r.size.height);
}

}  // namespace

void ZelJHLimitBuyPopView::didInit() { drawIt(); }

const std::shared_ptr<ui::Button>& ZelJHLimitBuyPopView::closeBtn() {
    if (!closeBtn_) {
        closeBtn_ = ui::make<ui::Button>();
        closeBtn_->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/pop_limitbuy_closebtn"));
        closeBtn_->addTarget(
            [weak = weakSelf<ZelJHLimitBuyPopView>()](ui::Control&) {
                if (auto self = weak.lock()) self->dissmiss();
            },
            ui::ControlEventTouchUpInside);
    }
    return closeBtn_;
}

const std::shared_ptr<ui::Button>& ZelJHLimitBuyPopView::toLimitBuyView() {
    if (!toLimitBuyView_) {
        toLimitBuyView_ = ui::make<ui::Button>();
        toLimitBuyView_->setBackgroundImage(ui::Image::named("ZelFUNSDK.bundle/gifts/time_btn_normal"));
        toLimitBuyView_->setAttributedTitle(
            ui::AttributedString("前往", plateTitleStyle(ui::Font::named("YouSheBiaoTiHei", ZelJHScale(14)))));
        toLimitBuyView_->addTarget(
            [weak = weakSelf<ZelJHLimitBuyPopView>()](ui::Control&) {
                if (auto self = weak.lock()) self->toLimitBuyViewClick();
            },
            ui::ControlEventTouchUpInside);
    }
    return toLimitBuyView_;
}

const std::shared_ptr<ui::ImageView>& ZelJHLimitBuyPopView::backBg() {
    if (!backBg_) backBg_ = ui::make<ui::ImageView>();
    return backBg_;
}

const std::shared_ptr<ui::ImageView>& ZelJHLimitBuyPopView::titleBg() {
    if (!titleBg_) titleBg_ = ui::make<ui::ImageView>();
    return titleBg_;
}

const std::shared_ptr<ui::ImageView>& ZelJHLimitBuyPopView::contentBg() {
    if (!contentBg_) contentBg_ = ui::make<ui::ImageView>();
    return contentBg_;
}

const std::shared_ptr<ZelItemStrip>& ZelJHLimitBuyPopView::scrollView() {
    if (!scrollView_) scrollView_ = ui::make<ZelItemStrip>();
    return scrollView_;
}

void ZelJHLimitBuyPopView::drawIt() {
    for (const ui::ViewPtr& sub : std::initializer_list<ui::ViewPtr>{backBg(), closeBtn(), titleBg(), contentBg(),
                                                                     scrollView(), toLimitBuyView()})
        addSubview(sub);
    bool landscape = ZelJHIsLandscape();
    setFrame(limitBuySkinRect({0, 0, 550, 248}, {0, 0, 375, 300}));
    backBg()->setFrame(limitBuySkinRect({0, 26, 550, 221}, {0, 26, 375, 274}));
    backBg()->setImage(skinImage("pop_limitbuy_bg"));
    closeBtn()->setFrame(limitBuySkinRect({510, 20, 36, 36}, {335, 20, 36, 36}));
    titleBg()->setFrame(limitBuySkinRect({327, 0, 175, 48}, {160, 0, 175, 48}));
    titleBg()->setImage(skinImage("pop_limitbuytitle_bg"));
    contentBg()->setFrame(limitBuySkinRect({98, 58, 354, 54}, {60, 60, 280, 54}));
    contentBg()->setImage(skinImage("pop_limitconten_bg"));
    if (landscape) {
        const ui::Rect content = contentBg()->frame();
        scrollView()->setFrame({content.origin.x, content.origin.y + content.size.height + ZelJHScale(10),
                                content.size.width, ZelJHScale(65)});
        scrollView()->setContentSize({ZelJHScale(445), ZelJHScale(65)});
    } else {
        scrollView()->setFrame(ZelJHScaledRect(60, 144, 280, 65));
        scrollView()->setContentSize({ZelJHScale(280), ZelJHScale(65)});
    }
    toLimitBuyView()->setFrame(limitBuySkinRect({284, 194, 75, 26}, {150, 230, 75, 26}));
}

void ZelJHLimitBuyPopView::binData(const std::vector<std::shared_ptr<ZelJHTLFitems>>& items) {
    const double strip = scrollView()->bounds().size.width;
    const double step = ZelJHScale(60);
    const std::size_t count = items.size();
    const double needed = step * static_cast<double>(count);
    // The first item stands at the right end and the others leftwards; a list longer than
    // the strip starts at its left edge so that every item can be scrolled to. The strip's
    // places run left to right, so place p shows item count - 1 - p.
    const double right = std::max(strip, needed);
    ZelItemStrip::Grid grid;
    grid.first = {right - needed, 0, ZelJHScale(56), ZelJHScale(65)};
    grid.stepX = step;
    scrollView()->setTiles(count, grid, [list = items](std::size_t place) -> ui::ViewPtr {
        auto button = ZelJHPropsButton::create();
        button->setUserInteractionEnabled(false);
        button->setModel(list[list.size() - 1 - place]);
        return button;
    });
    scrollView()->setContentSize({needed, ZelJHScale(65)});
    scrollView()->setContentOffset({needed > strip ? needed - strip : 0, 0});
}

void ZelJHLimitBuyPopView::show() {
    // The mall's windows' host, not the key window: at login the key window is the
    // channel's login window, which goes away and would take the popup with it.
    auto host = zelHostWindow();
    if (!host) host = ui::Application::shared().keyWindow();
    if (!host) return;
    coverView_ = makeZelPopupCover(host->bounds());
    host->addSubview(coverView_);
    setFrame(limitBuySkinRect({0, 0, 550, 248}, {0, 0, 375, 300}));
    setCenter(host->center());
    host->addSubview(shared_from_this());
    shown_ = true;
    // A logout ends it as its close button does.
    logoutWatch_.arm([weak = weakSelf<ZelJHLimitBuyPopView>()] {
        if (auto self = weak.lock()) self->dissmiss();
    });
}

void ZelJHLimitBuyPopView::toLimitBuyViewClick() { leave(popBlock_); }

void ZelJHLimitBuyPopView::dissmiss() { leave(closeBlock_); }

void ZelJHLimitBuyPopView::willMoveToWindow(ui::Window* newWindow) {
    ui::View::willMoveToWindow(newWindow);
    if (newWindow || leaving_ || !shown_) return;
    // Taken off the screen with its window: it ends as its close button ends it, so the
    // boot-popup scheduler does not wait for it for good.
    leaving_ = true;
    if (!ZelJHTool::popQueue().empty()) ZelJHTool::removeFromPopQueue("7");
    foundation::dispatch::mainQueue()->async([cover = coverView_, block = closeBlock_] {
        if (cover) cover->removeFromSuperview();
        if (block) block();
    });
}

void ZelJHLimitBuyPopView::leave(std::function<void()> block) {
    // Its two buttons end it once: a second tap (on either) runs no second block.
    if (leaving_) return;
    leaving_ = true;
    // The queue is written before the block runs, so the scheduler does not show this
    // popup again for the same entry.
    if (!ZelJHTool::popQueue().empty()) ZelJHTool::removeFromPopQueue("7");
    foundation::dispatch::mainQueue()->async([self = sharedSelf<ZelJHLimitBuyPopView>(), block = std::move(block)] {
        if (!self) return;
        if (self->coverView_) self->coverView_->removeFromSuperview();
        if (self->closeBtn_) self->closeBtn_->removeFromSuperview();
        self->removeFromSuperview();
        if (block) block();
    });
}

}  // namespace mall
