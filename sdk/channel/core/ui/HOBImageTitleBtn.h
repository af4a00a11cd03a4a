#pragma once
// A button from a nib that shows its image above its title, 5 points apart.
#include "platform/ui/Button.h"

namespace channel {

class HOBImageTitleBtn : public ui::Button {
public:
    UI_VIEW_CLASS(HOBImageTitleBtn, ui::Button)
    using ui::Button::Button;

    void awakeFromNib() override;
};

}  // namespace channel
