#pragma once
// The time-limited gift's boot popup: an invitation to menu 2 over a dimmed host window,
// with a go button "立即前往", a close button and a 5 s auto-close whose seconds it shows
// ("5秒后关闭" … "1秒后关闭", under the countdown key "LimitTimePopClose"). Go and close
// both take every "2" off the boot-popup queue "kPopViewMenu", remove the popup on the
// next main turn and then run `viewBlock` (go) or `closeBlock` (close); the popup ends
// once, so a countdown that outlives a go or a close does nothing. A logout ends it as its
// close button does: its go never opens a window for the account that left.
#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "sdk/mall/core/ZelPropsWindows.h"
#include "sdk/mall/core/ZelLogoutWatch.h"

namespace mall {

class ZelJHLimitTimePopView : public ui::View, public ZelJHLimitTimePopup {
public:
    UI_VIEW_CLASS(ZelJHLimitTimePopView, ui::View)
    using ui::View::View;

    static constexpr const char* kCountdownKey = "LimitTimePopClose";
    static constexpr double kLifetime = 5;

    void setViewBlock(std::function<void()> block) override { viewBlock_ = std::move(block); }
    void setCloseBlock(std::function<void()> block) override { closeBlock_ = std::move(block); }
    // Lays the cover and the popup on the host window and starts the auto-close.
    void show() override;

    // The go button.
    void toLimitTimeBtnClick();
    // The close button and the auto-close.
    void dissmiss();

    const std::shared_ptr<ui::Button>& coverView() const { return coverView_; }
    const std::shared_ptr<ui::Button>& closeBtn() const { return closeBtn_; }
    const std::shared_ptr<ui::Button>& toLimitTimeBtn() const { return toLimitTimeBtn_; }
    const std::shared_ptr<ui::Label>& countLabel() const { return countLabel_; }

private:
    void didInit();
    // Takes "2" off the queue, then removes the popup and runs the block on the next turn.
    void finish(std::function<void()> block);

    std::function<void()> viewBlock_, closeBlock_;
    std::shared_ptr<ui::Button> coverView_, closeBtn_, toLimitTimeBtn_;
    std::shared_ptr<ui::Label> countLabel_;
    bool ended_ = false;
    ZelLogoutWatch logoutWatch_;
};

}  // namespace mall
