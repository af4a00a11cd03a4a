#pragma once
// The resource cabinet's buttons: the entry buttons of its offer list (ZelResourceBtn in
// landscape, ZelPorResourceBtn in portrait: picture, name, price, and the badge of a
// claim waiting; selected, they show the selected background) and the portrait reward
// tile ZelPorPropsBtn (picture with its amount, name).
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/mall/core/models/ResourceHallModels.h"

namespace mall {

class ZelResourceItemBtn : public ui::Button {
public:
    UI_VIEW_CLASS(ZelResourceItemBtn, ui::Button)
    explicit ZelResourceItemBtn(const ui::Rect& frame = {}) : ui::Button(frame) {}

    const std::shared_ptr<RPList>& model() const { return model_; }
    // Shows the entry: its picture, texts, and the badge while today's claim waits.
    void setModel(std::shared_ptr<RPList> entry);

    const std::shared_ptr<ui::ImageView>& icon() const { return icon_; }
    const std::shared_ptr<ui::ImageView>& prop_getImg() const { return prop_getImg_; }
    const std::shared_ptr<ui::Label>& name() const { return name_; }
    const std::shared_ptr<ui::Label>& money() const { return money_; }

protected:
    struct Layout {
        double (*scale)(double);
        const char* normalImage;
        const char* selectedImage;
        const char* badgeImage;
        ui::Rect badge, icon, name, money;  // design units
    };
    // Builds the subviews at the layout's frames.
    void build(const Layout& layout);
    virtual void showTexts(const RPList& entry) = 0;

private:
    std::shared_ptr<RPList> model_;
    std::shared_ptr<ui::ImageView> icon_, prop_getImg_;
    std::shared_ptr<ui::Label> name_, money_;
};

// 98 x 105 design units.
class ZelResourceBtn : public ZelResourceItemBtn {
public:
    UI_VIEW_CLASS(ZelResourceBtn, ZelResourceItemBtn)
    using ZelResourceItemBtn::ZelResourceItemBtn;

protected:
    void showTexts(const RPList& entry) override;

private:
    void didInit();
};

// 98 x 95 design units.
class ZelPorResourceBtn : public ZelResourceItemBtn {
public:
    UI_VIEW_CLASS(ZelPorResourceBtn, ZelResourceItemBtn)
    using ZelResourceItemBtn::ZelResourceItemBtn;

protected:
    void showTexts(const RPList& entry) override;

private:
    void didInit();
};

// A reward tile, 52 x 65 design units; touches off.
class ZelPorPropsBtn : public ui::Button {
public:
    UI_VIEW_CLASS(ZelPorPropsBtn, ui::Button)
    explicit ZelPorPropsBtn(const ui::Rect& frame = {}) : ui::Button(frame) {}

    const std::shared_ptr<Items>& model() const { return model_; }
    void setModel(std::shared_ptr<Items> item);

    const std::shared_ptr<ui::ImageView>& iconBg() const { return iconBg_; }
    const std::shared_ptr<ui::ImageView>& icon() const { return icon_; }
    const std::shared_ptr<ui::Label>& name() const { return name_; }
    const std::shared_ptr<ui::Label>& num() const { return num_; }

private:
    void didInit();

    std::shared_ptr<Items> model_;
    std::shared_ptr<ui::ImageView> iconBg_, icon_;
    std::shared_ptr<ui::Label> name_, num_;
};

}  // namespace mall
