#pragma once
// The lucky-bag boot popup: a picture with one button that claims the bag and closes
// the popup; there is no other way out but the mall's logout, which closes it unclaimed.
#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "sdk/mall/core/ZelLogoutWatch.h"

namespace mall {

class ZelJHLuckyGiftView : public ui::View {
public:
    UI_VIEW_CLASS(ZelJHLuckyGiftView, ui::View)
    using ui::View::View;

    // A popup with its picture and button, framed for the artwork's shape and the
    // orientation.
    static std::shared_ptr<ZelJHLuckyGiftView> create();

    void setCloseBlock(std::function<void()> block) { closeBlock_ = std::move(block); }
    // Adds the cover to the key window and the popup, centred, above it.
    void show();
    // The button: runs the close block, then dismisses.
    void luckyGiftBtnClick();
    // Removes the cover, the button and the popup on the main queue.
    void dissmiss();

    const std::shared_ptr<ui::Button>& coverView() const { return coverView_; }
    const std::shared_ptr<ui::Button>& getBtn();
    const std::shared_ptr<ui::ImageView>& backBg();

private:
    std::shared_ptr<ui::Button> coverView_;
    std::shared_ptr<ui::Button> getBtn_;
    std::shared_ptr<ui::ImageView> backBg_;
    std::function<void()> closeBlock_;
    ZelLogoutWatch logoutWatch_;
};

}  // namespace mall
