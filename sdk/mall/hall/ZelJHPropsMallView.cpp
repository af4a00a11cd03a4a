/*
 * Implements the landscape skin of the hall window. It fits the 667×375 design canvas to the
 * screen and lays out the background, the menu table, the content table and the close button in
 * design units. It swaps the background image by menu id. The background view and both child
 * controllers are made on first access and then kept, so drawIt and later calls work on the same
 * instances.
 */
#include "sdk/mall/hall/ZelJHPropsMallView.h"

#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "sdk/publisher/core/ZelJHDesignScale.h"

namespace mall {
namespace {

// The design canvas's aspect ratio (667 / 375).
constexpr double kMallCanvasRatio = 1.7786666666666666;

}  // namespace

double ZelJHPropsMallView::scale(double x) const { return publisher::ZelJHLandscapeScale(x); }

ui::Rect ZelJHPropsMallView::windowFrame() const {
    ui::Size screen = ui::Screen::main().bounds().size;
    double w = screen.width, h = screen.height;
    // Wide screens fill the height and centre horizontally. For example, 2000×1000 gives a width
    // of 1778.67 at x 110.67. Other screens fill the width and centre vertically: 1024×768 gives a
    // height of 575.7 at y 96.1.
    if (h > 0 && w / h > 1.7) return {(w - kMallCanvasRatio * h) / 2, 0, kMallCanvasRatio * h, h};
    return {0, (h - w / kMallCanvasRatio) / 2, w, w / kMallCanvasRatio};
}

// Only ids "14" and "15" have their own backgrounds; every other id falls back to the default one.
const char* ZelJHPropsMallView::backgroundImageFor(const std::string& menuId) {
    if (menuId == "14") return "ZelFUNSDK.bundle/mall/bgcon_sponsovipr";
    if (menuId == "15") return "ZelFUNSDK.bundle/mall/bgcon_bugturnable";
    return "ZelFUNSDK.bundle/mall/bgcon_supermall";
}

const std::shared_ptr<ui::ImageView>& ZelJHPropsMallView::backBgView() {
    if (!backBgView_) {
        backBgView_ = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/mall/bgcon_supermall"));
        backBgView_->setUserInteractionEnabled(true);
    }
    return backBgView_;
}

const std::shared_ptr<ZelJHPropsMenuController>& ZelJHPropsMallView::propsMenuVC() {
    if (!propsMenuVC_) propsMenuVC_ = ui::make<ZelJHPropsMenuController>();
    return propsMenuVC_;
}

const std::shared_ptr<ZelPropsMallRightBaseController>& ZelJHPropsMallView::rightDataVC() {
    if (!rightDataVC_) rightDataVC_ = ui::make<ZelPropsMallRightBaseController>();
    return rightDataVC_;
}

void ZelJHPropsMallView::drawIt() {
    setFrame(windowFrame());
    addSubview(backBgView());
    // Sized from bounds, so this must come after the setFrame above; the children below are placed
    // in the background's coordinates.
    backBgView()->setFrame({{0, 0}, bounds().size});
    auto sash = ui::make<ui::ImageView>(ui::Image::named("ZelFUNSDK.bundle/mall/image_sash"));
    sash->setFrame(scaledRect(48, 215, 190, 160));
    backBgView()->addSubview(sash);
    auto menuTable = propsMenuVC()->tableView();
    menuTable->setFrame(scaledRect(28, 66, 75, 260));
    backBgView()->addSubview(menuTable);
    auto contentTable = rightDataVC()->tableView();
    contentTable->setFrame(scaledRect(105, 0, 562, 375));
    backBgView()->addSubview(contentTable);
    backBgView()->addSubview(makeCloseButton("ZelFUNSDK.bundle/mall/main_close", {539, 30, 60, 60}));
}

ui::Point ZelJHPropsMallView::versionLabelOrigin() const { return {scale(10), bounds().size.height - scale(15)}; }

// The data is ignored here; the landscape look changes only the background image.
void ZelJHPropsMallView::showMenuLook(const std::string& menuId, const ModelCache&) {
    backBgView()->setImage(ui::Image::named(backgroundImageFor(menuId)));
}

}  // namespace mall
