#pragma once
// A prop tile of the time-limited gift: a package's prop, a slot for an optional prop, or
// a choice in the optional-gift chooser. Its look follows the prop's `state`: 1 (a prop
// the package gives) and 2 (a chosen optional prop) show the prop with its count, 4 the
// same under a mask, anything else (3 an empty slot, or no prop) the add sign without a
// count. Lengths follow the skin of the moment; `bindModel` lays it out at the chooser's
// larger portrait sizes.
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/mall/core/models/WelfareModels.h"

namespace mall {

class ZelJHFixButton : public ui::Button {
public:
    UI_VIEW_CLASS(ZelJHFixButton, ui::Button)
    using ui::Button::Button;

    // Shows the prop in the skin of the moment.
    void setModel(std::shared_ptr<Optional_Gift> item);
    // Lays the shown prop out at the chooser's portrait sizes.
    void bindModel(const std::shared_ptr<Optional_Gift>& item);
    const std::shared_ptr<Optional_Gift>& model() const { return model_; }

    const std::shared_ptr<ui::ImageView>& iconBg() const { return iconBg_; }
    const std::shared_ptr<ui::ImageView>& icon() const { return icon_; }
    const std::shared_ptr<ui::Label>& num() const { return num_; }
    const std::shared_ptr<ui::ImageView>& maskingIcon() const { return maskingIcon_; }
    const std::shared_ptr<ui::Label>& name() const { return name_; }

private:
    void didInit();

    std::shared_ptr<Optional_Gift> model_;
    std::shared_ptr<ui::ImageView> iconBg_, icon_, maskingIcon_;
    std::shared_ptr<ui::Label> num_, name_;
};

}  // namespace mall
