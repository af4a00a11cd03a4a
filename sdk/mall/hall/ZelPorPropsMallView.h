#pragma once
// The portrait skin of the resource hall: a background holding the menu's title image,
// the rule tip, the horizontal menu strip and the content table, with the close button
// below it; the title follows the menu and the tip shows the menu model's rule_1 for the
// hall's own menus (11 to 15); the version label sits bottom right.
#include "platform/ui/ImageView.h"
#include "sdk/mall/hall/ZelHallWindow.h"
#include "sdk/mall/hall/ZelPorMallMenuView.h"

namespace mall {

class ZelPorPropsMallView : public ZelHallWindow {
public:
    UI_VIEW_CLASS(ZelPorPropsMallView, ZelHallWindow)

    // The title image of a menu id.
    static const char* titleImageFor(const std::string& menuId);

    bool isPortraitSkin() const override { return true; }
    std::shared_ptr<ZelHallMenu> menuController() override { return propsMenuVC(); }
    std::shared_ptr<ZelHallContentController> contentController() override { return dataVC(); }
    ui::Rect windowFrame() const override;
    double scale(double x) const override;

    const std::shared_ptr<ui::ImageView>& titleBg();
    const std::shared_ptr<ui::Label>& topTipLabel();
    const std::shared_ptr<ui::ImageView>& mainBg();
    const std::shared_ptr<ZelPorMallMenuView>& propsMenuVC();
    const std::shared_ptr<ZelPorMallContentController>& dataVC();

protected:
    void drawIt() override;
    ui::Point versionLabelOrigin() const override;
    ui::TextAlignment versionLabelAlignment() const override { return ui::TextAlignment::Right; }
    void showMenuLook(const std::string& menuId, const ModelCache& data) override;

private:
    std::shared_ptr<ui::ImageView> titleBg_;
    std::shared_ptr<ui::Label> topTipLabel_;
    std::shared_ptr<ui::ImageView> mainBg_;
    std::shared_ptr<ZelPorMallMenuView> propsMenuVC_;
    std::shared_ptr<ZelPorMallContentController> dataVC_;
};

}  // namespace mall
