#pragma once
// The landscape skin of the resource hall: a background image holding the vertical menu,
// the content table, the sash image and the close button; the background follows the
// menu (sponsor VIP and buy-gift turntable have their own); the version label sits
// bottom left. Each feature cell shows its own rule tip.
#include "platform/ui/ImageView.h"
#include "sdk/mall/hall/ZelHallWindow.h"
#include "sdk/mall/hall/ZelJHPropsMenuController.h"

namespace mall {

class ZelJHPropsMallView : public ZelHallWindow {
public:
    UI_VIEW_CLASS(ZelJHPropsMallView, ZelHallWindow)

    // The background of a menu id.
    static const char* backgroundImageFor(const std::string& menuId);

    bool isPortraitSkin() const override { return false; }
    std::shared_ptr<ZelHallMenu> menuController() override { return propsMenuVC(); }
    std::shared_ptr<ZelHallContentController> contentController() override { return rightDataVC(); }
    ui::Rect windowFrame() const override;
    double scale(double x) const override;

    const std::shared_ptr<ui::ImageView>& backBgView();
    const std::shared_ptr<ZelJHPropsMenuController>& propsMenuVC();
    const std::shared_ptr<ZelPropsMallRightBaseController>& rightDataVC();

protected:
    void drawIt() override;
    ui::Point versionLabelOrigin() const override;
    ui::TextAlignment versionLabelAlignment() const override { return ui::TextAlignment::Left; }
    void showMenuLook(const std::string& menuId, const ModelCache& data) override;

private:
    std::shared_ptr<ui::ImageView> backBgView_;
    std::shared_ptr<ZelJHPropsMenuController> propsMenuVC_;
    std::shared_ptr<ZelPropsMallRightBaseController> rightDataVC_;
};

}  // namespace mall
