#pragma once
// What the mall's reward and rule popups share: a panel (360 x 286 design units unless
// the popup says otherwise) centred on the key window over a dimming cover, a close button, a confirm button titled "确 定"
// and an optional close block. Touches on the cover do nothing; only the buttons end the
// popup, which leaves one turn of the main queue after the tap. A popup belongs to the login
// it was shown in: the mall's logout takes it off the screen at once, and no block of it
// runs from then on, not even one a tap just before asked for.
#include <functional>
#include <memory>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "sdk/mall/core/ZelLogoutWatch.h"

namespace mall {

class ZelCenteredPopup : public ui::View {
public:
    UI_VIEW_CLASS(ZelCenteredPopup, ui::View)
    using ui::View::View;

    // Puts the cover and the popup on the key window; nothing without one.
    void show();
    // Whether the mall's logout ended the popup since it was last shown.
    bool endedByLogout() const { return endedByLogout_; }
    // Removes the cover, the close button and the popup on the next turn of the main queue.
    virtual void dissmiss();

    const std::shared_ptr<ui::Button>& coverView() const { return coverView_; }
    const std::shared_ptr<ui::Button>& closeBtn();
    const std::function<void()>& closeBlock() const { return closeBlock_; }
    void setCloseBlock(std::function<void()> block) { closeBlock_ = std::move(block); }

protected:
    // Takes the cover, the close button and the popup off the screen at once.
    void removeAll();
    // On the next turn of the main queue: runs the close block (none once a logout ended
    // the popup), then removeAll. A popup whose close reports to its opener makes this its
    // dissmiss.
    void closeAndRemove();
    // The cover's own colour under its blur.
    virtual ui::Color coverColor() const { return ui::Color::clear(); }
    // The popup's size in design units.
    virtual ui::Size designSize() const { return {360, 286}; }
    // The confirm button's title "确 定" at the font size.
    static ui::AttributedString confirmTitle(double fontSize);
    // A confirm button on the popups' button artwork.
    static std::shared_ptr<ui::Button> makeConfirmButton(double fontSize);
    // Brings the close button to the front: on the popup in landscape, inside the panel
    // in portrait.
    void placeCloseButton(const std::shared_ptr<ui::View>& panel);

private:
    std::shared_ptr<ui::Button> coverView_;
    std::shared_ptr<ui::Button> closeBtn_;
    std::function<void()> closeBlock_;
    ZelLogoutWatch logoutWatch_;
    bool endedByLogout_ = false;
};

}  // namespace mall
