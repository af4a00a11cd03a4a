#pragma once
// The prop button: one reward item as the mall windows show it, its picture (loaded from
// the item's icon URL) on a framed background, the amount as a small badge over the
// picture's lower right corner and the name below. An amount too long for the badge shrinks
// to a readable size, then reads in its units (fitCount), never cut; a button bound to no
// item shows no badge. Lengths are design units of the mall's canvas, scaled by the
// orientation of the moment (`bindModel` always by the portrait scale of the upright screen).
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/mall/core/models/Items.h"

namespace mall {

class ZelJHPropsButton : public ui::Button {
public:
    UI_VIEW_CLASS(ZelJHPropsButton, ui::Button)
    using ui::Button::Button;

    // Lines a prop's name shows at most under its picture (a longer name ends with "…"),
    // in this button and in the other prop tiles: a tile 65 units tall holds its 40-unit
    // picture and two lines of the 9-point name, and the strips and grids that hold the
    // tiles give them no more room before the next row or their own edge.
    static constexpr int kNameLines = 2;
    // The colour of a prop's name, in this button and in the other prop tiles: darker than
    // the design's RGB (101, 80, 46), so that a second line that meets a row's rim or the
    // next row's band below it still reads at 4.5:1.
    static ui::Color nameColor() { return ui::Color::rgb255(88, 68, 38); }
    // The height of a name in the font laid out at the width, on kNameLines lines at most.
    static double nameHeight(const std::string& name, const ui::Font& font, double width);

    // A button with its view tree laid out.
    static std::shared_ptr<ZelJHPropsButton> create(const ui::Rect& frame = {});

    // Binds an item: picture, name and amount, with the name's and the badge's frames
    // fitted to their texts.
    void setModel(std::shared_ptr<Items> item);
    // The compact layout, on the upright portrait scale whatever the orientation.
    void bindModel(std::shared_ptr<Items> item);
    // Holds the bound name to `width` points around the picture's middle, on the lines that
    // width takes: for a strip whose buttons stand closer together than their names are wide.
    void setNameWidth(double width);
    // The item last bound.
    const std::shared_ptr<Items>& model() const { return model_; }

    const std::shared_ptr<ui::ImageView>& icon();
    const std::shared_ptr<ui::Label>& num();
    const std::shared_ptr<ui::Label>& name();
    const std::shared_ptr<ui::ImageView>& iconBg();
    // A cover over the picture; stays hidden.
    const std::shared_ptr<ui::ImageView>& maskingIcon();

private:
    // Binds the item's texts and picture; the frames are the caller's.
    void bindTexts(const std::shared_ptr<Items>& item);

    std::shared_ptr<ui::ImageView> icon_;
    std::shared_ptr<ui::Label> num_;
    std::shared_ptr<ui::Label> name_;
    std::shared_ptr<ui::ImageView> iconBg_;
    std::shared_ptr<ui::ImageView> maskingIcon_;
    std::shared_ptr<Items> model_;
    // The amount's font as the button was made: a binding shrinks from it anew.
    std::optional<ui::Font> amountFont_;
};

}  // namespace mall
