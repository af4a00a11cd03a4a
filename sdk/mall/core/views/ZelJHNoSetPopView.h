#pragma once
// The small popup saying that nothing is configured for the window the player asked
// for: a picture over a dimmed, blurred cover on the host window, closed by its close
// button or the mall's logout.
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "sdk/mall/core/ZelLogoutWatch.h"

namespace mall {

class ZelJHNoSetPopView : public ui::View {
public:
    UI_VIEW_CLASS(ZelJHNoSetPopView, ui::View)
    using ui::View::View;

    // A popup with its picture and close button.
    static std::shared_ptr<ZelJHNoSetPopView> create();

    void show();
    // Removes the cover and the popup on the main queue.
    void dissmiss();

    const std::shared_ptr<ui::Button>& coverView() const { return coverView_; }
    const std::shared_ptr<ui::Button>& closeBtn();
    const std::shared_ptr<ui::ImageView>& backBg();

private:
    std::shared_ptr<ui::Button> coverView_;
    std::shared_ptr<ui::Button> closeBtn_;
    std::shared_ptr<ui::ImageView> backBg_;
    ZelLogoutWatch logoutWatch_;
};

// A clear, inert cover over the whole host window with a dark blur at half strength:
// what the mall's popups lie on.
std::shared_ptr<ui::Button> makeZelPopupCover(const ui::Rect& bounds);

}  // namespace mall
